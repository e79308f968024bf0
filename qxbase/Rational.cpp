#include "qxbase/Rational.hpp"

#include <bit>
#include <cmath>

#include "qxbase/Error.hpp"
#include "qxbase/GmpMemory.hpp"

namespace base {

Rational::Rational(Integer n, Integer d) {
  if (d.signum() == 0) divideByZero();
  if (d.signum() < 0) {
    n = -n;
    d = -d;
  }
  const Integer g = gcd(n, d);
  if (g != 1) {
    n = n.quot(g);
    d = d.quot(g);
  }
  num_ = std::move(n);
  den_ = std::move(d);
}

Rational Rational::fromDouble(double d) {
  if (!std::isfinite(d)) raise("base::Rational::fromDouble: argument not finite");
  if (d == 0) return Rational();
  int e = 0;
  const double m = std::frexp(d, &e);  // d = m * 2^e, 0.5 <= |m| < 1
  auto mant = static_cast<std::int64_t>(std::ldexp(m, 53));
  std::int64_t exp2 = e - 53;
  // An odd mantissa over a power of two is in lowest terms.
  const int tz = std::countr_zero(static_cast<std::uint64_t>(mant));
  mant >>= tz;
  exp2 += tz;
  if (exp2 >= 0) return Rational(Integer(mant).shiftL(exp2));
  return Rational(Integer(mant), Integer(1).shiftL(-exp2), Reduced{});
}

// a/b + c/d and a/b - c/d in lowest terms: with g = gcd(b, d), the sum is
// (a (d/g) ± c (b/g)) / (b/g * d), and only gcd(numerator, g) can be left to cancel.
static Rational addOrSub(const Integer& a, const Integer& b, const Integer& c, const Integer& d,
                         bool sub) {
  if (b == 1 && d == 1) return Rational(sub ? a - c : a + c);
  const Integer g = gcd(b, d);
  if (g == 1) return Rational(sub ? a * d - c * b : a * d + c * b, b * d);
  const Integer bg = b.quot(g);
  const Integer t = sub ? a * d.quot(g) - c * bg : a * d.quot(g) + c * bg;
  const Integer g2 = gcd(t, g);
  return Rational(t.quot(g2), bg * d.quot(g2));
}

Rational operator+(const Rational& x, const Rational& y) {
  return addOrSub(x.num_, x.den_, y.num_, y.den_, false);
}
Rational operator-(const Rational& x, const Rational& y) {
  return addOrSub(x.num_, x.den_, y.num_, y.den_, true);
}

// Cross-cancelling before multiplying keeps the factors small and the result reduced.
Rational operator*(const Rational& x, const Rational& y) {
  if (x.den_ == 1 && y.den_ == 1) return Rational(x.num_ * y.num_);
  const Integer g1 = gcd(x.num_, y.den_), g2 = gcd(y.num_, x.den_);
  return Rational(x.num_.quot(g1) * y.num_.quot(g2), x.den_.quot(g2) * y.den_.quot(g1),
                  Rational::Reduced{});
}

Rational operator/(const Rational& x, const Rational& y) {
  if (y.num_.signum() == 0) divideByZero();
  const Integer g1 = gcd(x.num_, y.num_), g2 = gcd(x.den_, y.den_);
  Integer n = x.num_.quot(g1) * y.den_.quot(g2);
  Integer d = x.den_.quot(g2) * y.num_.quot(g1);
  if (d.signum() < 0) {
    n = -n;
    d = -d;
  }
  return Rational(std::move(n), std::move(d), Rational::Reduced{});
}

Rational Rational::recip() const {
  if (num_.signum() == 0) divideByZero();
  if (num_.signum() < 0) return Rational(-den_, -num_, Reduced{});
  return Rational(den_, num_, Reduced{});
}

std::strong_ordering operator<=>(const Rational& a, const Rational& b) {
  if (a.den_ == b.den_) return a.num_ <=> b.num_;
  const int sa = a.num_.signum(), sb = b.num_.signum();
  if (sa != sb) return sa <=> sb;
  return a.num_ * b.den_ <=> b.num_ * a.den_;
}

Integer Rational::round() const {
  auto [q, r] = num_.divMod(den_);  // 0 <= r < den
  const auto c = r.shiftL(1) <=> den_;
  if (c > 0 || (c == 0 && q.testBit(0))) return q + 1;
  return q;
}

double Rational::toBinary(detail::BinaryFormat fmt) const {
  if (num_.signum() == 0) return 0.0;
  const bool negative = num_.signum() < 0;
  std::uint64_t top = 0;
  bool sticky = false;
  std::int64_t shift = 0;
  // With s = 64 - bits(p) + bits(q), floor(p 2^s / q) lies in [2^63, 2^65): its leading 64
  // bits, a sticky bit for everything below them and the scale are all the rounding needs.
  // Computed directly in GMP: the shifted operands may exceed Integer::maxBits by 64 bits.
  num_.withMpz([&](mpz_srcptr n) {
    den_.withMpz([&](mpz_srcptr q) {
      // GMP calls only, as a recoverable call: running out of memory throws std::bad_alloc.
      detail::gmpRecoverably([&] {
        mpz_t p, d, quo, rem;
        mpz_init(p);
        mpz_init_set(d, q);
        mpz_init(quo);
        mpz_init(rem);
        mpz_abs(p, n);
        shift = 64 - static_cast<std::int64_t>(detail::mpzBitLength(p)) +
                static_cast<std::int64_t>(detail::mpzBitLength(d));
        if (shift >= 0)
          mpz_mul_2exp(p, p, static_cast<mp_bitcnt_t>(shift));
        else
          mpz_mul_2exp(d, d, static_cast<mp_bitcnt_t>(-shift));
        mpz_tdiv_qr(quo, rem, p, d);
        sticky = mpz_sgn(rem) != 0;
        if (detail::mpzBitLength(quo) > 64) {
          sticky = sticky || mpz_tstbit(quo, 0);
          mpz_fdiv_q_2exp(quo, quo, 1);
          shift -= 1;
        }
        top = mpz_getlimbn(quo, 0);
        mpz_clear(p);
        mpz_clear(d);
        mpz_clear(quo);
        mpz_clear(rem);
      });
    });
  });
  return detail::roundToBinary(top, sticky, -shift, negative, fmt);
}

double Rational::toDouble() const { return toBinary(detail::doubleFormat); }
float Rational::toFloat() const { return static_cast<float>(toBinary(detail::floatFormat)); }

}  // namespace base
