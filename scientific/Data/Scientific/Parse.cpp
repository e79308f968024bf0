// Reading a decimal number from text.
#include "Data/Scientific/Parse.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Data/Scientific/Utils.hpp"

#include "qxbase/NoDestroy.hpp"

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

// Coefficients of up to this many limbs (19 digits each) are built in machine words.
constexpr std::size_t wordLimbs = 4;

// The coefficient of the digit runs s[a, b) and s[c, d) (the integer and fraction digits),
// negated when `negative`, or nothing when it is too large for base::Integer. Leading zeros
// are skipped; up to wordLimbs * 19 significant digits accumulate in machine words, 19 at a
// time, and more go to base::Integer's conversion.
std::optional<Integer> coefficientOf(std::string_view s, std::size_t a, std::size_t b,
                                     std::size_t c, std::size_t d, bool negative) {
  while (a < b && s[a] == '0') ++a;
  if (a == b)
    while (c < d && s[c] == '0') ++c;
  const std::size_t count = (b - a) + (d - c);
  if (count > wordLimbs * 19) {
    std::string digits(s.substr(a, b - a));
    digits.append(s.substr(c, d - c));
    try {
      auto v = Integer::fromString(digits);
      if (v && negative) *v = -*v;
      return v;
    } catch (const std::length_error&) {
      return std::nullopt;
    }
  }
  std::uint64_t limbs[wordLimbs] = {};
  std::size_t used = 0;     // limbs in use
  std::uint64_t chunk = 0;  // the digits since the last limb step
  std::size_t inChunk = 0;
  // Folds the chunk in: limbs = limbs * 10^inChunk + chunk.
  const auto fold = [&] {
    std::uint64_t carry = chunk;
    for (std::size_t i = 0; i < used; ++i) {
      const unsigned __int128 t =
          static_cast<unsigned __int128>(limbs[i]) * Utils::wordPowers[inChunk] + carry;
      limbs[i] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    if (carry != 0) limbs[used++] = carry;
    chunk = 0;
    inChunk = 0;
  };
  const auto take = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      chunk = chunk * 10 + static_cast<std::uint64_t>(s[i] - '0');
      if (++inChunk == 19) fold();
    }
  };
  take(a, b);
  take(c, d);
  if (used == 0) {
    // At most 19 digits: the chunk alone.
    if (chunk <= static_cast<std::uint64_t>(INT64_MAX)) {
      const auto v = static_cast<std::int64_t>(chunk);
      return Integer(negative ? -v : v);
    }
    const Integer v(chunk);
    return negative ? -v : v;
  }
  if (inChunk > 0) fold();
  return Integer::fromLimbs(std::span<const std::uint64_t>(limbs, used), negative);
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
  std::size_t fracBegin = intEnd, end = intEnd;
  std::int64_t e = 0;
  if (end + 1 < s.size() && s[end] == '.' && isDigit(s[end + 1])) {
    fracBegin = end + 1;
    end = digitsEnd(s, fracBegin);
    e = -static_cast<std::int64_t>(end - fracBegin);
  }
  std::optional<Integer> c = coefficientOf(s, at, intEnd, fracBegin, end, negative);
  if (!c) return;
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
  static const base::NoDestroy<read::Parser<Scientific>> p(
      read::make<Scientific>([](read::Input& in, std::size_t pos, int, read::Sink<Scientific> k) {
        parseAt(in, pos, k);
      }));
  return *p;
}

}  // namespace Data::Scientific

// Any parentheses around white space and the number. A number that follows its white space
// directly (no "(" first) is read by the rule at once, which is all that the general form
// does with it; only a text that opens a parenthesis goes through the general form.
base::read::Parser<Data::Scientific::Scientific>
base::Read<Data::Scientific::Scientific>::readPrec() {
  using Data::Scientific::Scientific;
  static const base::NoDestroy<read::Parser<Scientific>> p(read::make<Scientific>(
      [general = read::parens(read::skipSpaces().then(Data::Scientific::scientificP()))](
          read::Input& in, std::size_t pos, int d, read::Sink<Scientific> k) {
        const std::size_t start = read::skipSpace(in.text(), pos);
        if (start < in.size() && in.text()[start] == '(')
          general.run(in, pos, d, k);
        else
          Data::Scientific::parseAt(in, start, k);
      }));
  return *p;
}
