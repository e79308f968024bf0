// Two-sided mapping and folding (qxbase/Bifunctor.hpp) and the one-sided container tables of
// Either and These, through the free functions.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "qxbase/Bifunctor.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/These.hpp"
#include "support/Laws.hpp"

namespace {

using base::Either;
using base::These;

// inRange excludes its upper end, so values run from -3 to 3. Negative numbers are included, and
// the arithmetic in the laws stays far from overflow.
rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }
rc::Gen<Either<int, int>> genEither() {
  return rc::gen::oneOf(
      rc::gen::map(smallInt(), [](int x) { return Either<int, int>(base::Left(x)); }),
      rc::gen::map(smallInt(), [](int x) { return Either<int, int>(base::Right(x)); }));
}
// The three shapes are drawn with equal weight, so values with one side missing come up as well as
// values with both.
rc::Gen<These<int, int>> genThese() {
  return rc::gen::oneOf(
      rc::gen::map(smallInt(), [](int x) { return These<int, int>(base::This(x)); }),
      rc::gen::map(smallInt(), [](int x) { return These<int, int>(base::That(x)); }),
      rc::gen::map(rc::gen::pair(smallInt(), smallInt()),
                   [](const auto& p) { return These<int, int>(p.first, p.second); }));
}
rc::Gen<std::pair<int, int>> genPair() { return rc::gen::pair(smallInt(), smallInt()); }
rc::Gen<base::Const<int, int>> genConst() {
  return rc::gen::map(smallInt(), [](int x) { return base::Const<int, int>{x}; });
}

// halve and shift do not commute, so a law that mixes up their order or their sides can fail: for
// 3, halve(shift(3)) is 8 / 2 = 4, while shift(halve(3)) is 1 * 3 - 1 = 2. Division truncates
// toward zero, so halve(-3) is -1.
const auto halve = [](int x) { return x / 2; };
const auto shift = [](int x) { return x * 3 - 1; };
// Changes the type as well as the value, so mapping one side with it also checks that the result
// type changes on that side alone.
const auto tag = [](int x) { return std::to_string(x); };

// Bifunctor laws, and the three folds agree on the values in order, tagged by side.
template <class P>
void checkBiLaws(const rc::Gen<P>& gen) {
  using Tagged = std::vector<std::string>;
  testsupport::expectProperty("bifunctor and bifoldable laws", [gen] {
    const P p = *gen;
    const auto id = [](int x) { return x; };
    RC_ASSERT((base::bimap(id, id, p) == p));
    // Composition, with a different order on each side. For the pair (3, 3) the inner bimap gives
    // (8, 1) and the outer one (4, 2), the same as the single pass on the left.
    RC_ASSERT(
        (base::bimap([](int x) { return halve(shift(x)); }, [](int x) { return shift(halve(x)); },
                     p) == base::bimap(halve, shift, base::bimap(shift, halve, p))));
    // The two sides are independent: mapping them one after the other, in either order, equals one
    // bimap. For (3, 3) both routes give ("3", 8).
    RC_ASSERT((base::bimap(tag, shift, p) == base::first(tag, base::second(shift, p))));
    RC_ASSERT((base::bimap(tag, shift, p) == base::second(shift, base::first(tag, p))));

    // The letter records which function handled a value. Without it a fold that swapped its two
    // functions would go unnoticed.
    const auto l = [](int x) { return Tagged{"L" + std::to_string(x)}; };
    const auto r = [](int x) { return Tagged{"R" + std::to_string(x)}; };
    const Tagged viaMap = base::bifoldMap(l, r, p);
    // Each step puts its own tag in front of the forced rest. For (1, 2) the right step makes
    // {"R2"} from the empty start, and the left step then makes {"L1", "R2"}.
    const Tagged viaRight = base::bifoldr(
        [&](int x, const base::Lazy<Tagged>& rest) {
          Tagged out = l(x);
          // Both force() calls have to yield the same stored vector, since the two iterators must
          // belong to one container.
          out.insert(out.end(), rest.force().begin(), rest.force().end());
          return out;
        },
        [&](int x, const base::Lazy<Tagged>& rest) {
          Tagged out = r(x);
          out.insert(out.end(), rest.force().begin(), rest.force().end());
          return out;
        },
        Tagged{}, p);
    // Here the accumulator holds what lies to the left, so each step appends. l and r return
    // exactly one tag, which is why taking element 0 loses nothing.
    const Tagged viaLeft = base::bifoldl(
        [&](const base::Lazy<Tagged>& acc, int x) {
          Tagged out = acc.force();
          out.push_back(l(x)[0]);
          return out;
        },
        [&](const base::Lazy<Tagged>& acc, int x) {
          Tagged out = acc.force();
          out.push_back(r(x)[0]);
          return out;
        },
        Tagged{}, p);
    RC_ASSERT((viaMap == viaRight));
    RC_ASSERT((viaMap == viaLeft));
  });
}

// Between them the instances cover both sides always present (pair), exactly one (Either), one or
// both (These), and the left alone (Const).
TEST(Bifunctor, LawsPerInstance) {
  checkBiLaws(genPair());
  checkBiLaws(genEither());
  checkBiLaws(genThese());
  checkBiLaws(genConst());
}

TEST(Bifunctor, ValuesPerConstructor) {
  using V = std::vector<std::string>;
  const auto l = [](int x) { return V{"L" + std::to_string(x)}; };
  const auto r = [](int x) { return V{"R" + std::to_string(x)}; };
  EXPECT_EQ(base::bifoldMap(l, r, std::pair(1, 2)), (V{"L1", "R2"}));
  EXPECT_EQ(base::bifoldMap(l, r, Either<int, int>(base::Left(1))), (V{"L1"}));
  EXPECT_EQ(base::bifoldMap(l, r, Either<int, int>(base::Right(2))), (V{"R2"}));
  EXPECT_EQ(base::bifoldMap(l, r, These<int, int>(base::This(1))), (V{"L1"}));
  EXPECT_EQ(base::bifoldMap(l, r, These<int, int>(base::That(2))), (V{"R2"}));
  EXPECT_EQ(base::bifoldMap(l, r, These<int, int>(1, 2)), (V{"L1", "R2"}));
  EXPECT_EQ(base::bifoldMap(l, r, base::Const<int, int>{1}), (V{"L1"}));

  EXPECT_EQ(base::bimap(tag, halve, std::pair(3, 9)), std::pair(std::string("3"), 4));
  // The function for the left is not applied to a Right: 9 stays as it is and only the left type
  // becomes std::string.
  EXPECT_EQ(base::first(tag, Either<int, int>(base::Right(9))),
            (Either<std::string, int>(base::Right(9))));
  // Const stores no value for its second side, so second changes just the type and 5 stays an int;
  // first, below, does reach the stored value.
  EXPECT_EQ(base::second(tag, base::Const<int, int>{5}), (base::Const<int, std::string>{5}));
  EXPECT_EQ(base::first(tag, base::Const<int, int>{5}), (base::Const<std::string, int>{"5"}));
}

TEST(Bifunctor, LazyRightFoldStopsAfterTheFirstValue) {
  int seconds = 0;
  // The left function returns without forcing its rest argument, so the right function, which
  // counts its calls, must not run at all.
  const int r = base::bifoldr([](int x, const base::Lazy<int>&) { return x; },
                              [&seconds](int x, const base::Lazy<int>&) { return ++seconds, x; }, 0,
                              These<int, int>(1, 2));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(seconds, 0);
}

// A table with only first and second gets bimap, and one with only bimap gets both sides.
struct OnlySides {
  int a;
  int b;
  bool operator==(const OnlySides&) const = default;
};

}  // namespace

// The specialization has to stand outside the unnamed namespace, which is closed above and
// reopened below, and ahead of the first use with OnlySides. It writes no bimap, so that one comes
// from BifunctorDefaults.
template <>
struct base::Bifunctor<OnlySides> : base::BifunctorDefaults<OnlySides> {
  template <class F>
  static OnlySides first(F&& f, const OnlySides& p) {
    return {f(p.a), p.b};
  }
  template <class G>
  static OnlySides second(G&& g, const OnlySides& p) {
    return {p.a, g(p.b)};
  }
};

namespace {

TEST(Bifunctor, DefaultsFromEitherMemberOfThePair) {
  // The inherited bimap must use both members: halve(8) is 4 and shift(2) is 5.
  EXPECT_EQ(base::bimap(halve, shift, OnlySides{8, 2}), (OnlySides{4, 5}));
  EXPECT_EQ(base::first(halve, std::pair(8, 2)), std::pair(4, 2));
  EXPECT_EQ(base::second(shift, std::pair(8, 2)), std::pair(8, 5));
}

TEST(Bifunctor, EitherAndTheseAsContainers) {
  using testsupport::checkFoldableLaws;
  using testsupport::checkFunctorLaws;
  using testsupport::checkTraversableLaws;
  // As one-sided containers, both types hold their right value as the element; the left value is
  // carried along untouched.
  checkFunctorLaws(genEither(), halve, shift);
  checkFunctorLaws(genThese(), halve, shift);
  checkFoldableLaws(genEither());
  checkFoldableLaws(genThese());
  checkTraversableLaws(genEither(), halve);
  checkTraversableLaws(genThese(), halve);

  EXPECT_EQ(base::fmap(tag, Either<int, int>(base::Left(4))),
            (Either<int, std::string>(base::Left(4))));
  EXPECT_EQ(base::fmap(tag, These<int, int>(1, 2)), (These<int, std::string>(1, "2")));
  // This has a left value and no right one, so it counts as an empty container.
  EXPECT_EQ(base::length(These<int, int>(base::This(1))), 0u);
  int calls = 0;
  // With no element to visit the function is never called, yet the untouched Left still comes back
  // wrapped in an engaged optional.
  const auto t = base::traverse([&calls](int x) { return ++calls, std::optional<int>(x); },
                                Either<int, int>(base::Left(4)));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(t, (std::optional<Either<int, int>>(Either<int, int>(base::Left(4)))));
  // The vector effect yields one result per choice: the element 1 gives {1, 2}, so there are two
  // These values, in that order, each keeping 7 on the left.
  EXPECT_EQ(base::traverse(
                [](int x) {
                  return std::vector<int>{x, x + 1};
                },
                These<int, int>(7, 1)),
            (std::vector<These<int, int>>{These<int, int>(7, 1), These<int, int>(7, 2)}));
}

}  // namespace
