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

// Small values, the edges of the 64-bit range, and multi-limb values.
inline rc::Gen<Integer> genInteger() {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::arbitrary<std::int64_t>(), [](std::int64_t v) { return Integer(v); }),
      rc::gen::map(rc::gen::element<std::int64_t>(INT64_MIN, INT64_MIN + 1, -2, -1, 0, 1, 2,
                                                  INT64_MAX - 1, INT64_MAX),
                   [](std::int64_t v) { return Integer(v); }),
      rc::gen::map(rc::gen::pair(rc::gen::element<std::int64_t>(INT64_MIN, INT64_MAX, 0, -1),
                                 rc::gen::inRange<std::int64_t>(-3, 4)),
                   [](std::pair<std::int64_t, std::int64_t> p) {
                     return Integer(p.first) + Integer(p.second);
                   }),
      rc::gen::map(rc::gen::pair(rc::gen::resize(20, rc::gen::container<std::vector<std::uint64_t>>(
                                                         rc::gen::arbitrary<std::uint64_t>())),
                                 rc::gen::arbitrary<bool>()),
                   [](const std::pair<std::vector<std::uint64_t>, bool>& p) {
                     return fromLimbs(p.first, p.second);
                   }));
}

inline rc::Gen<Integer> genNonZero() {
  return rc::gen::suchThat(genInteger(), [](const Integer& x) { return x.signum() != 0; });
}

}  // namespace numtest
