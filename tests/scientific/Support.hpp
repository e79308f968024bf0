// Shared helpers of the decimal number tests: printing of big numbers, random values for property
// tests, and the exact rational of a value computed independently of the library.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <ostream>
#include <string>

#include "Data/Scientific.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Rational.hpp"

namespace base {
inline void PrintTo(const Integer& x, std::ostream* os) { *os << x.toString(); }
inline void PrintTo(const Rational& x, std::ostream* os) {
  *os << x.numerator().toString() << "/" << x.denominator().toString();
}
}  // namespace base

namespace scientific_test {

using base::Integer;
using base::Rational;
using Data::Scientific::Scientific;

inline Integer big(const char* digits) { return *Integer::fromString(digits); }
inline Scientific sci(const Integer& c, std::int64_t e) { return Scientific(c, e); }

// Field by field: the stored representation, not the number.
inline bool same(const Scientific& a, const Scientific& b) {
  return a.coefficient() == b.coefficient() && a.base10Exponent() == b.base10Exponent();
}

inline Integer tenTo(std::int64_t n) { return Integer(10).pow(n); }

// c * 10^e by plain rational arithmetic.
inline Rational model(const Scientific& s) {
  const std::int64_t e = s.base10Exponent();
  if (e >= 0) return Rational(s.coefficient() * tenTo(e));
  return Rational(s.coefficient(), tenTo(-e));
}

// Coefficients of every size class (small, near the 64-bit limit, several limbs) with
// trailing zeros often enough that many values have several representations.
inline rc::Gen<Integer> genCoefficient() {
  return rc::gen::apply(
      [](std::int64_t small, int zeros, bool wide, std::uint64_t hi) {
        Integer c(small);
        if (wide) c = c * Integer(hi) + Integer(hi);
        return c * tenTo(zeros);
      },
      rc::gen::oneOf(rc::gen::inRange<std::int64_t>(-1000, 1000),
                     rc::gen::arbitrary<std::int64_t>()),
      rc::gen::oneOf(rc::gen::just(0), rc::gen::inRange(0, 25)), rc::gen::arbitrary<bool>(),
      rc::gen::arbitrary<std::uint64_t>());
}

// What a rendering too long to hold fails with: a std::length_error naming the operation.
inline void expectTooLong(const std::function<void()>& render, const std::string& operation) {
  try {
    render();
    ADD_FAILURE() << operation << ": rendered";
  } catch (const std::length_error& e) {
    EXPECT_EQ(std::string(e.what()),
              operation + ": rendering too long (more than 2^60 characters)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << operation << ": " << e.what();
  }
}

inline rc::Gen<Scientific> genScientific(int exponentRange = 40) {
  return rc::gen::apply([](Integer c, std::int64_t e) { return Scientific(std::move(c), e); },
                        genCoefficient(),
                        rc::gen::inRange<std::int64_t>(-exponentRange, exponentRange + 1));
}

}  // namespace scientific_test
