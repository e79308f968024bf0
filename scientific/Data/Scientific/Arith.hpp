// Ring operations of the decimal number and its exact conversion to a rational. Results are
// exact and not normalised: addition and subtraction take the smaller exponent and scale only
// the operand with the larger one. A power of ten too large to hold throws std::length_error.
#pragma once

#include <cstdint>

#include "Data/Scientific/Value.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"

namespace Data::Scientific {

Scientific operator+(const Scientific& a, const Scientific& b);
Scientific operator-(const Scientific& a, const Scientific& b);
// (c1 * c2, e1 + e2), the exponents added with 64-bit wrapping.
Scientific operator*(const Scientific& a, const Scientific& b);
inline Scientific operator-(const Scientific& a) {
  return Scientific(-a.coefficient(), a.base10Exponent());
}

inline Scientific negate(const Scientific& a) { return -a; }
inline Scientific abs(const Scientific& a) {
  return Scientific(a.coefficient().abs(), a.base10Exponent());
}
// (1, 0), (-1, 0) or (0, 0) by the sign.
inline Scientific signum(const Scientific& a) {
  return Scientific(base::Integer(a.coefficient().signum()), 0);
}
inline Scientific fromInteger(base::Integer i) { return Scientific(std::move(i), 0); }

// c * 10^e exactly, in lowest terms. An exponent of -2^63 throws std::length_error.
base::Rational toRational(const Scientific& s);

}  // namespace Data::Scientific

template <>
struct base::Num<Data::Scientific::Scientific> {
  using S = Data::Scientific::Scientific;
  static S plus(const S& a, const S& b) { return a + b; }
  static S minus(const S& a, const S& b) { return a - b; }
  static S times(const S& a, const S& b) { return a * b; }
  static S negate(const S& a) { return -a; }
  static S abs(const S& a) { return Data::Scientific::abs(a); }
  static S signum(const S& a) { return Data::Scientific::signum(a); }
  static S fromInteger(const base::Integer& n) { return S(n, 0); }
};

template <>
struct base::Real<Data::Scientific::Scientific> {
  static base::Rational toRational(const Data::Scientific::Scientific& a) {
    return Data::Scientific::toRational(a);
  }
};
