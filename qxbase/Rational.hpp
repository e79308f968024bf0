// base::Rational: an exact fraction of two Integers, always in lowest terms with a positive
// denominator (zero is 0/1). A zero denominator, a division by zero and the reciprocal of zero
// throw base::ArithmeticError ("divide by zero"). Conversions to double and float round the
// exact value once, to nearest with ties to even, subnormals and overflow to infinity included.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <utility>

#include "qxbase/Interop.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/NFData.hpp"

namespace base {

class Rational {
 public:
  Rational() = default;
  Rational(Integer n) : num_(std::move(n)) {}  // NOLINT: integers convert implicitly
  template <IntegerSource T>
  Rational(T n) : num_(n) {}  // NOLINT
  // n / d reduced to lowest terms; d == 0 throws ArithmeticError (divide by zero).
  Rational(Integer n, Integer d);

  static Rational fromInteger(Integer n) { return Rational(std::move(n)); }
  // The exact value of a finite double or float; NaN and the infinities are a broken
  // contract. -0.0 gives 0.
  static Rational fromDouble(double d);
  static Rational fromFloat(float f) { return fromDouble(static_cast<double>(f)); }

  const Integer& numerator() const noexcept { return num_; }
  const Integer& denominator() const noexcept { return den_; }

  friend Rational operator+(const Rational& a, const Rational& b);
  friend Rational operator-(const Rational& a, const Rational& b);
  friend Rational operator*(const Rational& a, const Rational& b);
  // Division by zero throws ArithmeticError (divide by zero).
  friend Rational operator/(const Rational& a, const Rational& b);
  Rational operator-() const { return Rational(-num_, den_, Reduced{}); }
  Rational& operator+=(const Rational& b) { return *this = *this + b; }
  Rational& operator-=(const Rational& b) { return *this = *this - b; }
  Rational& operator*=(const Rational& b) { return *this = *this * b; }
  Rational& operator/=(const Rational& b) { return *this = *this / b; }
  // 1 / this; zero throws ArithmeticError (divide by zero).
  Rational recip() const;
  Rational abs() const { return Rational(num_.abs(), den_, Reduced{}); }
  int signum() const noexcept { return num_.signum(); }

  friend bool operator==(const Rational& a, const Rational& b) noexcept {
    return a.num_ == b.num_ && a.den_ == b.den_;
  }
  friend std::strong_ordering operator<=>(const Rational& a, const Rational& b);

  // Rounding to integers: toward zero, toward negative infinity, toward positive infinity,
  // and to the nearest integer with halves going to the even neighbour.
  Integer truncate() const { return num_.quot(den_); }
  Integer floor() const { return num_.div(den_); }
  Integer ceiling() const { return -((-num_).div(den_)); }
  Integer round() const;

  // The nearest double / float to the exact value, ties to even; values beyond the range give
  // an infinity, values below half the smallest subnormal a zero of the value's sign.
  double toDouble() const;
  float toFloat() const;

  // Numerator then denominator.
  std::int64_t hashWithSalt(std::int64_t salt) const noexcept {
    return den_.hashWithSalt(num_.hashWithSalt(salt));
  }

 private:
  struct Reduced {};
  // A fraction already in lowest terms with a positive denominator.
  Rational(Integer n, Integer d, Reduced) : num_(std::move(n)), den_(std::move(d)) {}
  double toBinary(detail::BinaryFormat fmt) const;

  Integer num_;
  Integer den_{1};
};

template <>
struct Hashable<Rational> {
  static std::int64_t hashWithSalt(std::int64_t s, const Rational& x) noexcept {
    return x.hashWithSalt(s);
  }
};
template <>
struct NFData<Rational> : NFDataNothing<Rational> {};

// The infix form "n % d" (compiled in ShowReadInteger.cpp, with the reader of
// qxbase/ShowReadInteger.hpp).
template <>
struct Show<Rational> : ShowDefaults<Rational> {
  static void showsPrec(int d, const Rational& x, std::string& out);
};

template <>
inline constexpr bool enableInterop<Rational> = true;

}  // namespace base
