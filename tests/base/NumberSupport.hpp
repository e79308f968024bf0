// Generators and printers shared by the Integer and Rational tests.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "qxbase/Integer.hpp"
#include "qxbase/Rational.hpp"

namespace base {

inline void PrintTo(const Integer& x, std::ostream* os) { *os << x.toString(); }
inline void showValue(const Integer& x, std::ostream& os) { os << x.toString(); }
inline void PrintTo(const Rational& x, std::ostream* os) {
  *os << x.numerator().toString() << '/' << x.denominator().toString();
}
inline void showValue(const Rational& x, std::ostream& os) { PrintTo(x, &os); }

}  // namespace base

namespace numtest {

using base::Integer;
using base::Rational;
using i128 = __int128;

inline std::string toString(i128 v) {
  if (v == 0) return "0";
  const bool neg = v < 0;
  unsigned __int128 m =
      neg ? 0 - static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string s;
  while (m != 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  return neg ? "-" + s : s;
}

// 2^n as an Integer.
inline Integer pow2(std::int64_t n) { return Integer(1).shiftL(n); }

// An Integer from 64-bit limbs, least significant first.
inline Integer fromLimbs(const std::vector<std::uint64_t>& limbs, bool negative) {
  Integer r;
  for (std::size_t i = limbs.size(); i-- > 0;) r = r.shiftL(64) + Integer(limbs[i]);
  return negative ? -r : r;
}

// Small values, the edges of the 64-bit range, and multi-limb values (NumberSupport.cpp).
rc::Gen<Integer> genInteger();
// As genInteger, never zero.
rc::Gen<Integer> genNonZero();

}  // namespace numtest
