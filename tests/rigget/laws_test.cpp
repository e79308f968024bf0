// The shared law checks on the strict list: text form, hashing, ordering, combining, mapping,
// folding, traversal, applicative combination, sequencing, choice and deep evaluation.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <vector>

#include "Rigget.hpp"
#include "rigget/Support.hpp"
#include "support/Laws.hpp"
#include "support/MoreLaws.hpp"
#include "support/SmallGenerators.hpp"

namespace {

using rigget_test::fromVec;
using L = Rigget::List<int>;

// Short lists of a few values, so that independently drawn lists are often equal, and
// lists of any ints.
rc::Gen<L> lists() {
  return rc::gen::map(rc::gen::oneOf(lawgen::smallVector(), rc::gen::arbitrary<std::vector<int>>()),
                      [](const std::vector<int>& v) { return fromVec(v); });
}
rc::Gen<L> shortLists() {
  return rc::gen::map(lawgen::smallVector(), [](const std::vector<int>& v) { return fromVec(v); });
}

const auto halve = [](int x) { return x / 2; };
const auto shift = [](int x) { return x % 1000 * 3 - 1; };

TEST(RiggetLaws, TextHashingOrderingAndCombining) {
  testsupport::checkShowRead(lists());
  testsupport::checkHashAgreesWithEq(lists());
  testsupport::checkOrdAgreesWithEq(lists());
  testsupport::checkSemigroupAssoc(lists());
}

TEST(RiggetLaws, MappingFoldingTraversal) {
  testsupport::checkFunctorLaws(lists(), halve, shift);
  testsupport::checkFoldableLaws(lists());
  testsupport::checkTraversableLaws(lists(), halve);
}

TEST(RiggetLaws, ApplicativeMonadAndChoice) {
  testsupport::checkApplicativeLaws(shortLists());
  const auto k = [](int x) { return L{x, x * 10}; };
  const auto g = [](int x) { return x > 0 ? L() : L{-x}; };
  testsupport::checkMonadLaws(shortLists(), k, g);
  testsupport::checkAlternativeLaws(lists());
}

TEST(RiggetLaws, DeepEvaluationForcesADeferredElement) {
  testsupport::checkRnfForcesFailure([](base::Lazy<int> part) {
    return Rigget::List<base::Lazy<int>>{base::Lazy<int>::value(1), part,
                                         base::Lazy<int>::value(3)};
  });
}

}  // namespace
