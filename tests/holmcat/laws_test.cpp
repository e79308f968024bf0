// The shared law checks on both difference lists, over values built in several ways (one
// list, conses, snocs, appends of two halves) so that the laws meet every kind of piece.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "support/Laws.hpp"
#include "support/MoreLaws.hpp"
#include "support/SmallGenerators.hpp"

namespace {

namespace D = Data::Holmcat;
namespace NE = Data::Holmcat::HolmcatNonEmpty;
using H = D::Holmcat<int>;
using N = NE::HolmcatNonEmpty<int>;
using lawgen::smallInt;
using lawgen::smallVector;

// The contents xs, built the way `shape` picks.
H build(const std::vector<int>& xs, int shape) {
  const auto half = xs.begin() + static_cast<std::ptrdiff_t>(xs.size() / 2);
  switch (shape) {
    case 0: {
      H d = D::empty<int>();
      for (int x : xs) d = D::snoc(std::move(d), x);
      return d;
    }
    case 1: {
      H d = D::empty<int>();
      for (auto it = xs.rbegin(); it != xs.rend(); ++it) d = D::cons(*it, d);
      return d;
    }
    case 2:
      return D::append(D::fromList(base::List<int>::fromRange(std::vector<int>(xs.begin(), half))),
                       D::fromList(base::List<int>::fromRange(std::vector<int>(half, xs.end()))));
    default:
      return D::fromList(base::List<int>::fromRange(xs));
  }
}

rc::Gen<H> lists() {
  return rc::gen::map(rc::gen::pair(smallVector(), rc::gen::inRange(0, 4)),
                      [](const auto& p) { return build(p.first, p.second); });
}

// x then xs, snocked one by one (shape 0), appended as singletons (1) or as one list (2).
rc::Gen<N> nonEmptyLists() {
  return rc::gen::map(rc::gen::tuple(smallInt(), smallVector(), rc::gen::inRange(0, 3)),
                      [](const auto& t) {
                        const auto& [x, xs, shape] = t;
                        if (shape == 2) {
                          std::vector<int> all{x};
                          all.insert(all.end(), xs.begin(), xs.end());
                          return NE::fromList(base::List<int>::fromRange(all));
                        }
                        N n = NE::singleton(x);
                        for (int y : xs)
                          n = shape == 0 ? NE::snoc(n, y) : NE::append(n, NE::singleton(y));
                        return n;
                      });
}

const auto halve = [](int x) { return x / 2; };
const auto shift = [](int x) { return x * 3 - 1; };

TEST(HolmcatLaws, TextOrderingAndCombining) {
  testsupport::checkShowRead(lists());
  testsupport::checkOrdAgreesWithEq(lists());
  testsupport::checkSemigroupAssoc(lists());
}

TEST(HolmcatLaws, MappingFoldingTraversal) {
  testsupport::checkFunctorLaws(lists(), halve, shift);
  testsupport::checkFoldableLaws(lists());
  testsupport::checkTraversableLaws(lists(), halve);
}

TEST(HolmcatLaws, ApplicativeMonadAndChoice) {
  testsupport::checkApplicativeLaws(lists());
  const auto k = [](int x) { return D::fromList({x, x * 10}); };
  const auto g = [](int x) { return x > 0 ? D::empty<int>() : D::singleton(-x); };
  testsupport::checkMonadLaws(lists(), k, g);
  testsupport::checkAlternativeLaws(lists());
  static_assert(base::PlusType<H>);
}

TEST(HolmcatLaws, DeepEvaluationForcesADeferredElement) {
  testsupport::checkRnfForcesFailure(
      [](base::Lazy<int> part) { return D::cons(1, D::snoc(D::singleton(part), 3)); });
}

// The non-empty list's text form does not read back (reading wants the list in parentheses),
// so it has no round trip here; its tables without one are checked as the list's.
TEST(HolmcatNonEmptyLaws, Tables) {
  testsupport::checkOrdAgreesWithEq(nonEmptyLists());
  testsupport::checkSemigroupAssoc(nonEmptyLists());
  testsupport::checkFunctorLaws(nonEmptyLists(), halve, shift);
  testsupport::checkFoldableLaws(nonEmptyLists());
  testsupport::checkApplicativeLaws(nonEmptyLists());
  const auto k = [](int x) { return NE::cons(x, NE::singleton(x * 10)); };
  const auto g = [](int x) { return NE::singleton(-x); };
  testsupport::checkMonadLaws(nonEmptyLists(), k, g);
}

}  // namespace
