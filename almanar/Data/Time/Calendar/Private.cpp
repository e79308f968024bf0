// Padded renderings, two-digit seconds and the exact truncated quotient.
#include "Data/Time/Calendar/Private.hpp"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "qxbase/Error.hpp"
#include "qxbase/Show.hpp"

namespace Data::Time::Calendar::Private {

namespace {
// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte letter takes one
// place of the width.
std::size_t codePoints(const std::string& s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

std::string showPadded(const PadOption& pad, std::string s) {
  const Pad* p = std::get_if<Pad>(&pad);
  if (!p) return s;
  const auto len = static_cast<std::int64_t>(codePoints(s));
  // Zero and negative widths leave here too, which keeps the difference cast to unsigned below
  // positive.
  if (p->width <= len) return s;
  if (p->fill > 0x10FFFF) base::raise("showPadded: fill character beyond U+10FFFF");
  std::string fill;
  base::detail::appendUtf8(p->fill, fill);
  std::string out;
  const auto count = static_cast<std::uint64_t>(p->width - len);
  // Dividing the remaining room avoids the overflow that count * fill.size() could have before it
  // is compared.
  if (count > (out.max_size() - s.size()) / fill.size())
    throw std::length_error("showPadded: width too large");
  out.reserve(count * fill.size() + s.size());
  for (std::size_t i = 0; i < count; ++i) out += fill;
  out += s;
  return out;
}

std::string ShowPadded<std::int64_t>::showPaddedNum(const PadOption& pad, std::int64_t x) {
  if (std::holds_alternative<NoPad>(pad) || x == std::numeric_limits<std::int64_t>::min())
    return std::to_string(x);
  // The least value has already returned, so -x exists and the recursion goes one level deep: -5
  // at width 2 gives "-05".
  if (x < 0) return "-" + showPaddedNum(pad, -x);
  return showPadded(pad, std::to_string(x));
}

std::string ShowPadded<base::Integer>::showPaddedNum(const PadOption& pad, const base::Integer& x) {
  if (std::holds_alternative<NoPad>(pad)) return x.toString();
  if (x.signum() < 0) return "-" + showPadded(pad, (-x).toString());
  return showPadded(pad, x.toString());
}

std::string show2Fixed(const base::Pico& x) {
  if (x.count().signum() < 0) return "-" + show2Fixed(-x);
  std::string s = base::showFixed(true, x);
  // The test is on the value, not the text length, because a fraction lengthens the text: 5.25
  // must still become "05.25".
  if (x < base::Pico::fromInteger(10)) return "0" + s;
  return s;
}

namespace detail {
// The division is exact and only its result is cut, toward zero: d = 2 and n = -7 give -7/2, then
// -3.
base::Integer truncatedQuotient(const base::Rational& d, const base::Rational& n) {
  if (d.signum() == 0) base::divideByZero();
  return (n / d).truncate();
}
}  // namespace detail

}  // namespace Data::Time::Calendar::Private
