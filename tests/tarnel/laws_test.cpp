// The shared law checks on the fixed points: the text form of Fix, Mu and Nu, and hashing,
// ordering and deep evaluation of Fix.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <vector>

#include "support/Laws.hpp"
#include "support/SmallGenerators.hpp"
#include "tarnel/Layers.hpp"

namespace {

using namespace tarnel_test;

// Lists of any ints, and short lists of a few values so that drawn lists are often equal.
rc::Gen<std::vector<int>> vectors() {
  return rc::gen::oneOf(rc::gen::arbitrary<std::vector<int>>(), lawgen::smallVector());
}
rc::Gen<IntList> lists() { return rc::gen::map(vectors(), fromVector); }

TEST(FixLaws, TextHashingAndOrdering) {
  testsupport::checkShowRead(lists());
  testsupport::checkHashAgreesWithEq(lists());
  testsupport::checkOrdAgreesWithEq(lists());
}

TEST(MuNuLaws, Text) {
  testsupport::checkShowRead(
      rc::gen::map(lists(), [](const IntList& l) { return Tarnel::muFromFix(l); }));
  testsupport::checkShowRead(
      rc::gen::map(lists(), [](const IntList& l) { return Tarnel::nuFromFix(l); }));
}

// The layers of an unfolded list are made when first read; the last one reads the part.
TEST(FixLaws, DeepEvaluationForcesADeferredLayer) {
  testsupport::checkRnfForcesFailure([](base::Lazy<int> part) {
    return Tarnel::unfoldFix(
        [part](int n) { return n == 0 ? Nil<int, int>() : Cons(n == 1 ? part.force() : n, n - 1); },
        3);
  });
}

}  // namespace
