// The shared law checks on base's own types: text forms, hashing, ordering and combining.
// Mapping, folding, traversal and deep evaluation are in laws_functor_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/NumberSupport.hpp"
#include "base/TextSupport.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rational.hpp"
#include "support/Laws.hpp"
#include "support/SmallGenerators.hpp"

namespace {

using base::Integer;
using base::List;
using base::NonEmpty;
using base::Rational;
using namespace testsupport;
using namespace lawgen;

// The denominator comes from the non-zero generator, since a fraction over zero has no value.
rc::Gen<Rational> genRational() {
  return rc::gen::map(rc::gen::pair(numtest::genInteger(), numtest::genNonZero()),
                      [](const auto& p) { return Rational(p.first, p.second); });
}
// Small values are mixed in so that equal and neighbouring integers turn up often enough to
// exercise the equal cases.
rc::Gen<Integer> integerOrSmall() {
  return rc::gen::oneOf(numtest::genInteger(),
                        rc::gen::map(smallInt(), [](int x) { return Integer(x); }));
}

TEST(Laws, ShowRead) {
  checkShowRead(numtest::genInteger());
  checkShowRead(genRational());
  checkShowRead(smallList());
  checkShowRead(smallNonEmpty());
  checkShowRead(rc::gen::arbitrary<base::Either<int, std::string>>());
}

TEST(Laws, HashAgreesWithEq) {
  // The same number built from one word and through arithmetic on wide values.
  checkHashAgreesWithEq(integerOrSmall(), rc::gen::map(numtest::genInteger(), [](const Integer& x) {
                          // Adding and then subtracting 2^130 leaves the number unchanged, but
                          // takes it through a value wider than two 64-bit words. If the result
                          // kept a trace of that width, it could compare equal to x and still hash
                          // differently.
                          const Integer wide = Integer(1).shiftL(130);
                          return std::make_pair(x, (x + wide) - wide);
                        }));
  // A fraction and the same fraction before reduction.
  checkHashAgreesWithEq(
      genRational(),
      rc::gen::map(rc::gen::pair(genRational(), numtest::genNonZero()), [](const auto& p) {
        // Both parts are multiplied by the same non-zero k, so the two fractions are equal. For
        // 1/2 and k = -3 the second is built from -3 and -6, which tests the sign as well as the
        // common factor.
        const auto& [r, k] = p;
        return std::make_pair(r, Rational(r.numerator() * k, r.denominator() * k));
      }));
  checkHashAgreesWithEq(smallList());
  checkHashAgreesWithEq(smallVector());
  // An alphabet of two letters makes equal strings likely, and unequal pairs alone would say
  // nothing about equal hashes.
  checkHashAgreesWithEq(rc::gen::container<std::string>(rc::gen::element('a', 'b')));
}

TEST(Laws, OrdAgreesWithEq) {
  // The mixed generator is used here too, because purely wide random integers would seldom be
  // equal and the ordering must agree with equality in that case as well.
  checkOrdAgreesWithEq(integerOrSmall());
  checkOrdAgreesWithEq(genRational());
  checkOrdAgreesWithEq(smallList());
  checkOrdAgreesWithEq(smallNonEmpty());
  checkOrdAgreesWithEq(smallOptional());
}

TEST(Laws, SemigroupAssoc) {
  checkSemigroupAssoc(rc::gen::arbitrary<std::string>());
  checkSemigroupAssoc(rc::gen::container<std::vector<char>>(rc::gen::arbitrary<char>()));
  checkSemigroupAssoc(smallList());
  checkSemigroupAssoc(smallNonEmpty());
  // Optional strings bring in the empty optional as an operand in any of the three positions of
  // the law.
  checkSemigroupAssoc(rc::gen::arbitrary<std::optional<std::string>>());
}

}  // namespace
