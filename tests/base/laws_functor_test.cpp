// The shared law checks on base's own types: mapping, folding, traversal and deep evaluation.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Either.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "support/Laws.hpp"
#include "support/SmallGenerators.hpp"

namespace {

using base::Lazy;
using base::List;
using base::NonEmpty;
using namespace testsupport;
using namespace lawgen;

// Integer division maps neighbouring values to the same result, 6 and 7 both to 3.
const auto halve = [](int x) { return x / 2; };
// The remainder is taken first, so the result stays within -2998..2996 and cannot overflow for any
// int. The two functions do not commute: 7 gives 10 when shifted and then halved, but 8 the other
// way round, so a swapped composition shows.
const auto shift = [](int x) { return x % 1000 * 3 - 1; };

TEST(Laws, Functor) {
  checkFunctorLaws(smallVector(), halve, shift);
  checkFunctorLaws(smallList(), halve, shift);
  checkFunctorLaws(smallNonEmpty(), halve, shift);
  checkFunctorLaws(smallOptional(), halve, shift);
  checkFunctorLaws(rc::gen::map(smallInt(), [](int x) { return base::Identity<int>{x}; }), halve,
                   shift);
  // The functions take an int, so mapping a pair can apply them only to its second part; the
  // string is carried along.
  checkFunctorLaws(
      rc::gen::map(smallInt(), [](int x) { return std::pair<std::string, int>("e", x); }), halve,
      shift);
}

TEST(Laws, Foldable) {
  checkFoldableLaws(smallVector());
  checkFoldableLaws(smallList());
  checkFoldableLaws(smallNonEmpty());
  checkFoldableLaws(smallOptional());
}

TEST(Laws, Traversable) {
  checkTraversableLaws(smallVector(), halve);
  checkTraversableLaws(smallList(), halve);
  checkTraversableLaws(smallNonEmpty(), halve);
  checkTraversableLaws(smallOptional(), halve);
}

TEST(Laws, DeepEvaluationForcesAFailingPart) {
  checkRnfForcesFailure([](Lazy<int> part) {
    // The deferred part sits between two ordinary elements, so evaluation has to go past the first
    // cell and into the tail to reach it.
    return List<int>::cons(Lazy<int>(1), List<int>::cons(std::move(part), List<int>{3}));
  });
  checkRnfForcesFailure([](Lazy<int> part) {
    return std::vector<Lazy<int>>{Lazy<int>(1), std::move(part)};
  });
  // Each builder must store the part without forcing it, or the failure would come from the
  // building and not from the deep evaluation.
  checkRnfForcesFailure([](Lazy<int> part) { return std::optional<Lazy<int>>(std::move(part)); });
  checkRnfForcesFailure([](Lazy<int> part) { return std::make_pair(std::string("k"), part); });
}

}  // namespace
