// Fuzz targets of libardentine: digit strings of every form, and the character string with a
// claimed length, against Horner's rule over the digit values (code point - 48). Any bytes
// are valid input; nothing may throw except the refusal of a claimed length too large to hold.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Data/Ardentine.hpp"
#include "qxbase/Text.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

namespace A = Data::Ardentine;
using base::Integer;
using qxfuzz::Bytes;
using qxfuzz::check;

Integer hornerBytes(Bytes in) {
  Integer v;
  for (std::uint8_t b : in) v = v * Integer(10) + Integer(std::int64_t{b} - 48);
  return v;
}

// The code points of a character string, an ill-formed sequence counting as U+FFFD.
std::vector<std::int64_t> codePoints(std::string_view s) {
  std::vector<std::int64_t> out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    const auto d = base::utf8::decode(p + i, s.size() - i);
    out.push_back(static_cast<std::int64_t>(d.c) - 48);
    i += d.len;
  }
  return out;
}

Integer horner(const std::vector<std::int64_t>& digits, std::size_t from, std::size_t to) {
  Integer v;
  for (std::size_t i = from; i < to; ++i) v = v * Integer(10) + Integer(digits[i]);
  return v;
}

void digitForms(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("converting digits", s, [&] {
    check(A::byteStringToInteger(base::ByteString(s)) == hornerBytes(in),
          "byteStringToInteger differs from Horner's rule", s);
    const auto chars = codePoints(s);
    check(A::stringToInteger(s) == horner(chars, 0, chars.size()),
          "stringToInteger differs from Horner's rule", s);
    if (auto t = base::Text::fromUtf8(base::ByteString(s)))
      check(A::textToInteger(*t) == horner(chars, 0, chars.size()),
            "textToInteger differs from Horner's rule", s);
  });
}

// The first two bytes give the claimed length (0 to 65535, beyond the input more often than
// not); the rest is the string.
void claimedLength(Bytes in) {
  if (in.size() < 2) return;
  const std::int64_t len = in[0] << 8 | in[1];
  const std::string_view s = qxfuzz::asText(in.subspan(2));
  qxfuzz::noThrow("converting digits with a claimed length", s, [&] {
    const auto chars = codePoints(s);
    Integer want;
    if (len < 40) {
      want = horner(chars, 0, chars.size());
    } else {
      // The chunks the string fills, then zero chunks up to the claimed count.
      const std::int64_t slots = (len + 1) / 2;
      const std::size_t first = len % 2;
      const std::size_t usable =
          chars.size() < first
              ? 0
              : first + std::min<std::size_t>((chars.size() - first) / 2 * 2, (slots - first) * 2);
      want = horner(chars, 0, usable);
      const std::int64_t filled = static_cast<std::int64_t>(first + (usable - first) / 2);
      if (usable > 0) want = want * Integer(100).pow(slots - filled);
    }
    check(A::stringToIntegerWithLen(s, len) == want,
          "stringToIntegerWithLen differs from the chunk model", s);
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"digits", digitForms},
    {"claimed-length", claimedLength},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
