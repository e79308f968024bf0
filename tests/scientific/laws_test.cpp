// The shared law checks on the decimal number: text form, hashing (equal numbers stored with
// different coefficients and exponents hash equal) and ordering.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <utility>

#include "scientific/Support.hpp"
#include "support/Laws.hpp"

namespace {

using namespace scientific_test;

// A number and the same number with its coefficient scaled up by 10^k, k >= 0.
rc::Gen<std::pair<Scientific, Scientific>> sameNumberTwoWays() {
  return rc::gen::apply(
      [](const Scientific& a, int k) {
        return std::make_pair(a, Scientific(a.coefficient() * tenTo(k), a.base10Exponent() - k));
      },
      genScientific(), rc::gen::inRange(0, 30));
}

// Values of every size, and small ones of few digits so that drawn values often coincide.
rc::Gen<Scientific> numbers() {
  return rc::gen::oneOf(genScientific(),
                        rc::gen::apply([](int c, int e) { return Scientific(Integer(c), e); },
                                       rc::gen::inRange(-20, 21), rc::gen::inRange(-2, 3)));
}

TEST(ScientificLaws, TextHashingAndOrdering) {
  testsupport::checkShowRead(numbers());
  testsupport::checkHashAgreesWithEq(numbers(), sameNumberTwoWays());
  testsupport::checkOrdAgreesWithEq(numbers());
}

}  // namespace
