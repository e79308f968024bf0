// Fuzz targets of libcolour: the "#rrggbb" reader against a model of its grammar (an
// optional "#", then six hexadecimal digits of either case, the rest handed back), the
// readers of RGB triples, chromaticities, gamuts, colours and colours with opacity, the 3x3
// inverse of matrices of small exact fractions, and the colour keyword lookup.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Data/Colour.hpp"
#include "Data/Colour/Matrix.hpp"
#include "Data/Colour/Names.hpp"
#include "Data/Colour/RGB.hpp"
#include "Data/Colour/SRGB.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

namespace SRGB = Data::Colour::SRGB;
namespace M = Data::Colour::Matrix;
using Data::Colour::CIE::Chromaticity::Chromaticity;
using Data::Colour::RGB::RGB;
using Data::Colour::RGB::RGBGamut;
using qxfuzz::Bytes;
using qxfuzz::check;

// The length of the "#rrggbb" prefix of s, or nothing.
std::optional<std::size_t> hexPrefix(std::string_view s) {
  std::size_t i = !s.empty() && s[0] == '#' ? 1 : 0;
  if (s.size() < i + 6) return std::nullopt;
  for (std::size_t k = i; k < i + 6; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
  return i + 6;
}

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void srgb24(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("reading #rrggbb", s, [&] {
    const auto parses = SRGB::sRGB24reads<double>(s);
    const std::optional<std::size_t> n = hexPrefix(s);
    check(parses.size() == (n ? 1u : 0u), "sRGB24reads disagrees with the grammar", s);
    bool whole = false;
    if (n) {
      const std::string_view rest = parses[0].second;
      check(rest.data() == s.data() + *n && rest.size() == s.size() - *n,
            "sRGB24reads leaves another rest", s);
      const std::string shown = SRGB::sRGB24show(parses[0].first);
      check(shown == "#" + lowerCase(s.substr(*n - 6, 6)),
            "a colour read renders other than its digits", s);
      whole = rest.empty();
    }
    try {
      const auto c = SRGB::sRGB24read<double>(s);
      check(whole && c == parses[0].first, "sRGB24read accepts what it should refuse", s);
    } catch (const base::ContractError& e) {
      check(!whole && e.text() == "Data.Colour.SRGB.sRGB24read: no parse",
            "sRGB24read refuses what it should accept", s);
    }
  });
}

// NaN reads and renders, but is not equal to itself: values are compared by their text.
void readRGB(Bytes in) { qxfuzz::readBack<RGB<double>, false>(qxfuzz::asText(in)); }

void readChromaticity(Bytes in) {
  qxfuzz::readBack<Chromaticity<base::Rational>>(qxfuzz::asText(in));
}

void readGamut(Bytes in) {
  const auto g = qxfuzz::readBack<RGBGamut>(qxfuzz::asText(in));
  if (!g) return;
  // The matrices of any gamut are exact or fail with division by zero, never otherwise.
  qxfuzz::noThrow("gamut matrices", qxfuzz::asText(in), [&] {
    try {
      (void)M::toRows(Data::Colour::RGB::xyz2rgb(*g));
    } catch (const base::ArithmeticError&) {
    }
  });
}

// Nine fractions (signed numerator byte, denominator 1 to 4) make a matrix: its inverse times
// it is the identity, or reading the inverse fails with division by zero when singular.
void inverse(Bytes in) {
  if (in.size() < 9) return;
  std::vector<std::vector<base::Rational>> rows(3);
  for (std::size_t k = 0; k < 9; ++k)
    rows[k / 3].push_back(base::Rational(static_cast<std::int8_t>(in[k]) >> 2, (in[k] & 3) + 1));
  const M::Matrix<base::Rational> m = M::fromRows(rows);
  qxfuzz::noThrow("inverting", qxfuzz::asText(in), [&] {
    const base::Rational det = M::determinant(m);
    const M::Matrix<base::Rational> inv = M::inverse(m);
    if (det == 0) {
      bool failed = false;
      try {
        (void)M::toRows(inv);
      } catch (const base::ArithmeticError&) {
        failed = true;
      }
      check(failed, "the inverse of a singular matrix did not fail");
      return;
    }
    const auto id = M::toRows(M::matrixMult(inv, m));
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c)
        check(id[r][c] == base::Rational(r == c ? 1 : 0), "inverse times matrix is not identity");
  });
}

void readColour(Bytes in) {
  qxfuzz::readBack<Data::Colour::Colour<double>, false>(qxfuzz::asText(in));
}

void readAlphaColour(Bytes in) {
  qxfuzz::readBack<Data::Colour::AlphaColour<base::Rational>>(qxfuzz::asText(in));
}

// The lookup finds exactly the keywords of its table, and reports every other text.
void colourName(Bytes in) {
  namespace N = Data::Colour::Names;
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("looking up a colour name", s, [&] {
    bool known = false;
    for (const auto& k : N::detail::keywords()) known = known || k.name == s;
    const auto c = N::readColourName<std::optional<Data::Colour::Colour<double>>>(s);
    check(c.has_value() == known, "readColourName disagrees with its table", s);
    if (!known) {
      const std::string m = N::detail::unknownColourName(s);
      check(m.starts_with("Data.Colour.Names.readColourName: Unknown colour name \"") &&
                m.ends_with("\""),
            "unknown colour name message malformed", s);
    }
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"srgb24", srgb24},
    {"read-rgb", readRGB},
    {"read-chromaticity", readChromaticity},
    {"read-gamut", readGamut},
    {"inverse", inverse},
    {"read-colour", readColour},
    {"read-alpha-colour", readAlphaColour},
    {"colour-name", colourName},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
