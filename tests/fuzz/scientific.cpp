// Fuzz targets of libscientific: the text reader (every parse checked by the common read-back
// rules), the byte decoder, and the renderings of a value read from the input, each checked to
// read back as the same number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Data/Scientific.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

namespace DS = Data::Scientific;
using qxfuzz::Bytes;
using qxfuzz::check;

// Exponents within a few thousand units of the 64-bit limits wrap when the digit count is
// added (outside the supported range): such values are only parsed, not rendered back.
bool renderable(const DS::Scientific& x) {
  const std::int64_t e = x.base10Exponent();
  return e > -(std::int64_t{1} << 62) && e < (std::int64_t{1} << 62);
}

void readText(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  std::optional<DS::Scientific> x;
  qxfuzz::noThrow("reading", s, [&] { x = base::readMaybe<DS::Scientific>(s); });
  if (x && !renderable(*x)) return;
  qxfuzz::readBack<DS::Scientific>(s);
}

void decodeBytes(Bytes in) { qxfuzz::decodeBack<DS::Scientific>(in, false); }

// The first byte picks the number of decimals (or none); the rest is the number's text.
void formats(Bytes in) {
  if (in.empty()) return;
  const int pick = in[0];
  const std::string_view s = qxfuzz::asText(in.subspan(1));
  std::optional<DS::Scientific> x;
  qxfuzz::noThrow("reading", s, [&] { x = base::readMaybe<DS::Scientific>(s); });
  if (!x || !renderable(*x)) return;
  // Plain notation writes |e| characters: keep it to small exponents.
  const bool fixedOk = x->base10Exponent() > -20000 && x->base10Exponent() < 20000;
  const std::optional<std::int64_t> k =
      pick < 200 ? std::nullopt : std::optional<std::int64_t>(pick - 210);
  qxfuzz::noThrow("rendering", s, [&] {
    for (auto f : {DS::FPFormat::Exponent, DS::FPFormat::Fixed, DS::FPFormat::Generic}) {
      if (f != DS::FPFormat::Exponent && !fixedOk) continue;
      const std::string shown = DS::formatScientific(f, k, *x);
      const auto back = base::readMaybe<DS::Scientific>(shown);
      check(back.has_value(), "a rendering does not read back", shown);
      if (!k) check(*back == *x, "a rendering with all digits reads back as another number", shown);
    }
    check(DS::toRealFloat<double>(*x) == DS::toRealFloat<double>(DS::normalize(*x)),
          "the conversion to double depends on the representation", s);
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"read", readText},
    {"get", decodeBytes},
    {"format", formats},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
