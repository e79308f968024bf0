// Fixed-point numbers: base::Fixed<R> holds an exact count of units of 1 / R::resolution as an
// Integer, so its range is unbounded. The resolutions here are the powers of ten E0 (Uni), E1
// (Deci), E2 (Centi), E3 (Milli), E6 (Micro), E9 (Nano) and E12 (Pico); a resolution type is
// any type with a static constexpr std::int64_t `resolution` that is a positive power of ten.
//
// Arithmetic: addition, subtraction and negation are exact. Multiplication, division, recip
// and fromRational compute the exact value and round it down (toward negative infinity) to a
// whole unit: for Milli, 0.001 * 0.5 is 0.000 and -0.001 * 0.5 is -0.001. Division by zero
// throws ArithmeticError ("divide by zero"). divMod_ (qxbase/Num.hpp) divides with a flooring
// quotient and a remainder that has the divisor's sign.
//
// Text: showFixed(chopTrailingZeros, x) writes "-" and the magnitude for a negative value;
// otherwise the whole part in decimal, then "." and the fractional part as exactly as many
// digits as the resolution has (E12: twelve, leading zeros kept). With chopTrailingZeros the
// fraction loses its trailing zeros, and a value without fraction has no "." at all: Pico 1.5
// gives "1.5", 2 gives "2", 0.01 gives "0.01"; without it they give "1.500000000000",
// "2.000000000000" and "0.010000000000". Uni has no fractional digits and never a ".".
// show / showsPrec (qxbase/Show.hpp) give the form without chopping, a negative value
// parenthesised above precedence 6.
//
// Tables: Num, Fractional, Real.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <utility>

#include "qxbase/Integer.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/Show.hpp"

namespace base {

namespace detail {
constexpr bool isPowerOfTen(std::int64_t r) {
  if (r <= 0) return false;
  while (r % 10 == 0) r /= 10;
  return r == 1;
}
constexpr int decimalDigitsOf(std::int64_t r) {
  int d = 0;
  for (; r > 1; r /= 10) ++d;
  return d;
}
// Appends the text form of count / resolution, resolution being 10^digits.
void showFixedCount(bool chopTrailingZeros, const Integer& count, std::int64_t resolution,
                    int digits, std::string& out);
}  // namespace detail

template <class R>
concept FixedResolution = requires {
  { R::resolution } -> std::convertible_to<std::int64_t>;
}
&&detail::isPowerOfTen(R::resolution);

// A resolution of n units per one.
template <std::int64_t n>
struct Resolution {
  static constexpr std::int64_t resolution = n;
};
using E0 = Resolution<1>;
using E1 = Resolution<10>;
using E2 = Resolution<100>;
using E3 = Resolution<1000>;
using E6 = Resolution<1000000>;
using E9 = Resolution<1000000000>;
using E12 = Resolution<1000000000000>;

template <FixedResolution R>
class Fixed {
 public:
  static constexpr std::int64_t resolution = R::resolution;
  static constexpr int decimals = detail::decimalDigitsOf(R::resolution);

  // Zero.
  Fixed() = default;
  // count units of 1 / resolution: Fixed<E3>(1500) is 1.5.
  explicit Fixed(Integer count) : count_(std::move(count)) {}

  // The number of units of 1 / resolution.
  const Integer& count() const noexcept { return count_; }

  // n whole units.
  static Fixed fromInteger(const Integer& n) { return Fixed(n * resolution); }
  // The exact value r rounded down to a whole unit.
  static Fixed fromRational(const Rational& r) { return Fixed((r * Rational(resolution)).floor()); }
  // The exact value: count / resolution in lowest terms.
  Rational toRational() const { return Rational(count_, Integer(resolution)); }

  friend Fixed operator+(const Fixed& a, const Fixed& b) { return Fixed(a.count_ + b.count_); }
  friend Fixed operator-(const Fixed& a, const Fixed& b) { return Fixed(a.count_ - b.count_); }
  friend Fixed operator*(const Fixed& a, const Fixed& b) {
    return Fixed((a.count_ * b.count_).div(Integer(resolution)));
  }
  // Division by zero throws ArithmeticError (divide by zero).
  friend Fixed operator/(const Fixed& a, const Fixed& b) {
    return Fixed((a.count_ * resolution).div(b.count_));
  }
  Fixed operator-() const { return Fixed(-count_); }
  // 1 / this rounded down; zero throws ArithmeticError (divide by zero).
  Fixed recip() const { return Fixed((Integer(resolution) * resolution).div(count_)); }

  friend bool operator==(const Fixed& a, const Fixed& b) noexcept = default;
  friend std::strong_ordering operator<=>(const Fixed& a, const Fixed& b) noexcept {
    return a.count_ <=> b.count_;
  }

 private:
  Integer count_;
};

using Uni = Fixed<E0>;
using Deci = Fixed<E1>;
using Centi = Fixed<E2>;
using Milli = Fixed<E3>;
using Micro = Fixed<E6>;
using Nano = Fixed<E9>;
using Pico = Fixed<E12>;

template <class R>
std::string showFixed(bool chopTrailingZeros, const Fixed<R>& x) {
  std::string out;
  detail::showFixedCount(chopTrailingZeros, x.count(), Fixed<R>::resolution, Fixed<R>::decimals,
                         out);
  return out;
}

template <class R>
struct Num<Fixed<R>> : NumDefaults<Fixed<R>> {
  static Fixed<R> plus(const Fixed<R>& a, const Fixed<R>& b) { return a + b; }
  static Fixed<R> minus(const Fixed<R>& a, const Fixed<R>& b) { return a - b; }
  static Fixed<R> times(const Fixed<R>& a, const Fixed<R>& b) { return a * b; }
  static Fixed<R> negate(const Fixed<R>& a) { return -a; }
  static Fixed<R> abs(const Fixed<R>& a) { return Fixed<R>(a.count().abs()); }
  static Fixed<R> signum(const Fixed<R>& a) {
    return Fixed<R>::fromInteger(Integer(a.count().signum()));
  }
  static Fixed<R> fromInteger(const Integer& n) { return Fixed<R>::fromInteger(n); }
};

template <class R>
struct Fractional<Fixed<R>> {
  static Fixed<R> divide(const Fixed<R>& a, const Fixed<R>& b) { return a / b; }
  static Fixed<R> recip(const Fixed<R>& a) { return a.recip(); }
  static Fixed<R> fromRational(const Rational& r) { return Fixed<R>::fromRational(r); }
};

template <class R>
struct Real<Fixed<R>> {
  static Rational toRational(const Fixed<R>& a) { return a.toRational(); }
};

template <class R>
struct Show<Fixed<R>> {
  static void showsPrec(int d, const Fixed<R>& x, std::string& out) {
    const bool paren = d > 6 && x.count().signum() < 0;
    if (paren) out.push_back('(');
    detail::showFixedCount(false, x.count(), Fixed<R>::resolution, Fixed<R>::decimals, out);
    if (paren) out.push_back(')');
  }
  static std::string show(const Fixed<R>& x) { return base::showFixed(false, x); }
};

// The C++ spellings of its text form (qxbase/Interop.hpp).
template <class R>
inline constexpr bool enableInterop<Fixed<R>> = true;

}  // namespace base
