#include "Data/Scientific/Division.hpp"

#include <gmp.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "Data/Scientific/Exponent.hpp"
#include "Data/Scientific/Normal.hpp"
#include "Data/Scientific/Utils.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/GmpMemory.hpp"

namespace Data::Scientific {

namespace {

using base::Integer;
using base::Rational;

base::CallSite site(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "scientific", "Data.Scientific", "src/Data/Scientific", line, startCol,
      line,    endCol};
}

[[noreturn]] void repeatingDecimal() {
  base::raise(
      "fromRational has been applied to a repeating decimal which can't be represented as a "
      "Scientific! It's better to avoid performing fractional operations on Scientifics and "
      "convert them to other fractional types like Double as early as possible.",
      site(326, 23, 28));
}

// The most decimal digits an Integer can hold.
constexpr std::int64_t maxDigits =
    static_cast<std::int64_t>(static_cast<double>(Integer::maxBits) * 0.30102999566398120);

// A positive denominator d as 2^twos * 5^fives * rest, rest prime to 10.
struct Split {
  Integer rest;
  std::int64_t twos = 0;
  std::int64_t fives = 0;
  // The fraction digits before the period (all of them when the expansion terminates).
  std::int64_t preperiod() const { return twos > fives ? twos : fives; }
  bool terminates() const { return rest == 1; }
};

Split split(const Integer& d) {
  Split s;
  if (d.fitsInt64()) {
    auto v = d.lowWord();
    while (v % 2 == 0) v /= 2, ++s.twos;
    while (v % 5 == 0) v /= 5, ++s.fives;
    s.rest = Integer(v);
    return s;
  }
  s.twos = static_cast<std::int64_t>(d.withMpz([](mpz_srcptr z) { return mpz_scan1(z, 0); }));
  detail::Removed r = detail::removeFactor(d.shiftR(s.twos), 5);
  s.rest = std::move(r.rest);
  s.fives = r.count;
  return s;
}

// x / d = coefficient * 10^-preperiod for a terminating expansion: x * 2^(k - twos) *
// 5^(k - fives), which is what the long division produces digit by digit.
Scientific terminating(const Integer& x, const Split& s) {
  const std::int64_t k = s.preperiod();
  Integer c = x;
  if (k > s.twos) c = c.shiftL(k - s.twos);
  if (k > s.fives) c = c * Integer(5).pow(k - s.fives);
  return Scientific(std::move(c), -k);
}

// The period length: the least L >= 1 with 10^L = 1 modulo m (m > 1, prime to 10), or
// nothing when it exceeds `limit`. Each step is one multiplication by ten modulo m, so the
// work is the length of the period and no remainder is kept.
std::optional<std::int64_t> periodLength(const Integer& m, std::int64_t limit) {
  if (m.fitsUint64()) {
    const std::uint64_t mod = m.lowWord();
    std::uint64_t t = 10 % mod;
    for (std::int64_t L = 1; L <= limit; ++L) {
      if (t == 1) return L;
      t = static_cast<std::uint64_t>(static_cast<unsigned __int128>(t) * 10 % mod);
    }
    return std::nullopt;
  }
  return m.withMpz([&](mpz_srcptr mod) -> std::optional<std::int64_t> {
    std::int64_t found = 0;
    // GMP calls only, as a recoverable call: running out of memory throws std::bad_alloc.
    base::detail::gmpRecoverably([&] {
      mpz_t t;
      mpz_init_set_ui(t, 10);
      for (std::int64_t L = 1; L <= limit; ++L) {
        if (mpz_cmp_ui(t, 1) == 0) {
          found = L;
          break;
        }
        mpz_mul_ui(t, t, 10);
        mpz_tdiv_r(t, t, mod);
      }
      mpz_clear(t);
    });
    return found == 0 ? std::nullopt : std::optional<std::int64_t>(found);
  });
}

// floor(|x| * 10^j / d) with the sign of x: the coefficient after j fraction digits.
Integer digitsAfter(const Integer& x, const Integer& d, std::int64_t j) {
  const Integer q = detail::scaleUp(x.abs(), j).quot(d);
  return x.signum() < 0 ? -q : q;
}

}  // namespace

Repetend fromRationalRepetendUnlimited(const Rational& r) {
  const Integer& x = r.numerator();
  const Integer& d = r.denominator();
  const Split s = split(d);
  if (s.terminates()) return {terminating(x, s), std::nullopt};
  const std::int64_t k = s.preperiod();
  const auto L = periodLength(s.rest, maxDigits - k);
  if (!L) detail::powerTooLarge();
  return {Scientific(digitsAfter(x, d, k + *L), -(k + *L)), k};
}

// The long division stops naturally after J fraction digits (J = preperiod, plus one period
// when the expansion repeats). With a limit l it stops at l digits first unless J < l, or
// J == l with the last digit of the period a zero (the remainder is then met again before
// the limit is looked at). At the limit the value holds l - 1 digits and a zero, and the
// rest is what the l - 1 digits leave over.
Limited fromRationalRepetendLimited(std::int64_t l, const Rational& r) {
  const Integer& x = r.numerator();
  const Integer& d = r.denominator();
  if (x.signum() == 0) return Limited::right({Scientific(), std::nullopt});
  if (l <= 0) return Limited::left({Scientific(), r});
  const Split s = split(d);
  const std::int64_t k = s.preperiod();
  std::optional<std::int64_t> J;
  if (s.terminates()) {
    J = k;
  } else if (k < l) {
    // Past maxDigits neither the value at the limit nor the whole period could be held.
    const std::int64_t reach = std::min(l, maxDigits);
    if (auto L = periodLength(s.rest, reach - k))
      J = k + *L;
    else if (l > maxDigits)
      detail::powerTooLarge();
  }
  const std::optional<std::int64_t> index =
      s.terminates() ? std::nullopt : std::optional<std::int64_t>(k);
  if (J && *J < l) return Limited::right({Scientific(digitsAfter(x, d, *J), -*J), index});
  const Integer before = detail::scaleUp(x.abs(), l - 1);
  const auto [q, rem] = before.quotRem(d);
  if (J && *J == l && !s.terminates() && rem * Integer(10) < d) {
    return Limited::right({Scientific(digitsAfter(x, d, l), -l), index});
  }
  const Integer c = q * Integer(10);
  const Rational rest(rem, d * Utils::magnitude<Integer>(l - 1));
  if (x.signum() < 0) return Limited::left({Scientific(-c, -l), -rest});
  return Limited::left({Scientific(c, -l), rest});
}

Limited fromRationalRepetend(std::optional<std::int64_t> l, const Rational& r) {
  if (l) return fromRationalRepetendLimited(*l, r);
  return Limited::right(fromRationalRepetendUnlimited(r));
}

Scientific unsafeFromRational(const Rational& r) {
  const Split s = split(r.denominator());
  if (!s.terminates())
    base::raise("Data.Scientific.unsafeFromRational: the decimal expansion does not terminate");
  return terminating(r.numerator(), s);
}

Scientific fromRational(const Rational& r) {
  const Split s = split(r.denominator());
  if (!s.terminates()) repeatingDecimal();
  return terminating(r.numerator(), s);
}

// (c1 / c2) * 10^(e1 - e2). Whether the quotient repeats depends on c1 / c2 alone, and its
// terminating digits P * 10^-k are shifted by the exponent difference without building the
// rational of the whole quotient: the result is the long division's, the fewest fraction
// digits that hold the value exactly.
Scientific operator/(const Scientific& a, const Scientific& b) {
  const Rational q(a.coefficient(), b.coefficient());
  const Split s = split(q.denominator());
  if (!s.terminates()) repeatingDecimal();
  if (q.signum() == 0) return Scientific();
  const Scientific digits = terminating(q.numerator(), s);
  const __int128 E =
      static_cast<__int128>(a.base10Exponent()) - b.base10Exponent() + digits.base10Exponent();
  if (E >= 0) {
    if (E > std::numeric_limits<std::int64_t>::max()) detail::powerTooLarge();
    return Scientific(detail::scaleUp(digits.coefficient(), static_cast<std::int64_t>(E)), 0);
  }
  // Drop trailing zeros of the digits, at most -E of them.
  const detail::Normal n = detail::normalParts(digits.coefficient(), 0);
  const __int128 zeros = n.e < -E ? n.e : -E;
  const __int128 e = E + zeros;
  if (e < std::numeric_limits<std::int64_t>::min()) detail::powerTooLarge();
  Integer c =
      zeros == n.e ? n.c : n.c * Utils::magnitude<Integer>(static_cast<std::int64_t>(n.e - zeros));
  return Scientific(std::move(c), static_cast<std::int64_t>(e));
}

Scientific recip(const Scientific& s) { return Scientific(Integer(1), 0) / s; }

base::Rational toRationalRepetend(const Scientific& s, std::int64_t k) {
  if (k < 0) base::raise("toRationalRepetend: Negative repetend index!", site(518, 16, 21));
  const __int128 f = -static_cast<__int128>(s.base10Exponent());
  if (k >= f)
    base::raise(
        "toRationalRepetend: Repetend index >= than number of digits in the fractional part!",
        site(519, 16, 21));
  const __int128 m = f - k;
  if (m > std::numeric_limits<std::int64_t>::max()) detail::powerTooLarge();
  const Integer period = Utils::magnitude<Integer>(static_cast<std::int64_t>(m));
  const auto [a, b] = s.coefficient().quotRem(period);
  return (Rational(a) + Rational(b, period - Integer(1))) / Rational(Utils::magnitude<Integer>(k));
}

}  // namespace Data::Scientific
