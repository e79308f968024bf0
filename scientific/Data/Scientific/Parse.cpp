// Reading a decimal number from text.
#include "Data/Scientific/Parse.hpp"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Data::Scientific {

namespace {

using base::Integer;
namespace read = base::read;

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

std::size_t digitsEnd(std::string_view s, std::size_t pos) noexcept {
  while (pos < s.size() && isDigit(s[pos])) ++pos;
  return pos;
}

// The exponent e + x (or e - x when `negative`) for the exponent digits x of s from `from` to
// `to`, or nothing when it leaves the signed 64-bit range. The digits are read as a magnitude,
// so that -9223372036854775808 is in range, and the sum is exact.
std::optional<std::int64_t> withExponentDigits(std::int64_t e, bool negative, std::string_view s,
                                               std::size_t from, std::size_t to) {
  std::uint64_t x = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (__builtin_mul_overflow(x, 10, &x) ||
        __builtin_add_overflow(x, static_cast<std::uint64_t>(s[i] - '0'), &x))
      return std::nullopt;
  }
  const __int128 sum = negative ? static_cast<__int128>(e) - x : static_cast<__int128>(e) + x;
  if (sum < INT64_MIN || sum > INT64_MAX) return std::nullopt;
  return static_cast<std::int64_t>(sum);
}

// The number at pos: the parse without an exponent, then the one with it when there is one.
// The digit runs are read whole and converted at once, with the value the digit-by-digit
// accumulation gives.
void parseAt(read::Input& in, std::size_t pos, read::Sink<Scientific> k) {
  const std::string_view s = in.text();
  std::size_t at = pos;
  bool negative = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    negative = s[at] == '-';
    ++at;
  }
  const std::size_t intEnd = digitsEnd(s, at);
  if (intEnd == at) return;
  std::string digits(s.substr(at, intEnd - at));
  std::size_t end = intEnd;
  std::int64_t e = 0;
  if (end + 1 < s.size() && s[end] == '.' && isDigit(s[end + 1])) {
    const std::size_t fracEnd = digitsEnd(s, end + 1);
    digits.append(s.substr(end + 1, fracEnd - end - 1));
    e = -static_cast<std::int64_t>(fracEnd - end - 1);
    end = fracEnd;
  }
  std::optional<Integer> c;
  try {
    c = Integer::fromString(digits);
  } catch (const std::length_error&) {
    return;
  }
  if (!c) return;
  if (negative) *c = -*c;
  // With an exponent: the mark, an optional sign and at least one digit.
  std::optional<std::int64_t> withExp;
  std::size_t expEnd = end;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    std::size_t p = end + 1;
    bool expNegative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
      expNegative = s[p] == '-';
      ++p;
    }
    const std::size_t q = digitsEnd(s, p);
    if (q > p) {
      withExp = withExponentDigits(e, expNegative, s, p, q);
      if (withExp) expEnd = q;
    }
  }
  if (withExp) {
    Integer copy = *c;
    k(Scientific(std::move(copy), e), end);
    k(Scientific(std::move(*c), *withExp), expEnd);
  } else {
    k(Scientific(std::move(*c), e), end);
  }
}

}  // namespace

read::Parser<Scientific> scientificP() {
  static const read::Parser<Scientific> p = read::make<Scientific>(
      [](read::Input& in, std::size_t pos, int, read::Sink<Scientific> k) { parseAt(in, pos, k); });
  return p;
}

}  // namespace Data::Scientific

base::read::Parser<Data::Scientific::Scientific>
base::Read<Data::Scientific::Scientific>::readPrec() {
  static const read::Parser<Data::Scientific::Scientific> p =
      read::parens(read::skipSpaces().then(Data::Scientific::scientificP()));
  return p;
}
