// Lifted equality, ordering, hashing and deep evaluation (qxbase/Lifted.hpp): with the
// elements' own operations they agree with ==, <=>, hashWithSalt and rnf on random values of
// every instance; with another relation they compare containers of different element types.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/These.hpp"
#include "support/Laws.hpp"
#include "support/LiftedLaws.hpp"

namespace {

using base::Hole;
using base::List;
using base::NonEmpty;
using testsupport::checkLiftedAgree;
using Vec = std::vector<Hole>;
using Opt = std::optional<Hole>;

// The upper bound is exclusive, so this gives -2 to 2. With five possible values, separate draws
// often coincide, so equal elements come up as well as different ones.
rc::Gen<int> smallInt() { return rc::gen::inRange(-2, 3); }
rc::Gen<std::vector<int>> smallVector() {
  // Size 3 keeps the vectors short, so empty vectors and vectors that are equal or share a prefix
  // stay likely.
  return rc::gen::resize(3, rc::gen::container<std::vector<int>>(smallInt()));
}
rc::Gen<std::optional<int>> smallOptional() {
  // An empty optional and a present one are drawn with equal weight, so neither case is rare.
  return rc::gen::oneOf(rc::gen::just(std::optional<int>()),
                        rc::gen::map(smallInt(), [](int x) { return std::optional<int>(x); }));
}
// T appears in the return type alone, so callers must name it, while F is deduced from the
// argument.
template <class T, class F>
rc::Gen<T> from(F f) {
  return rc::gen::map(smallVector(), f);
}

TEST(Lifted, AgreeWithTheTypesOwnOperations) {
  checkLiftedAgree(smallVector());
  checkLiftedAgree(from<List<int>>([](const auto& v) { return List<int>::fromRange(v); }));
  // The head is drawn apart from the rest, so an empty vector still gives a valid one-element
  // NonEmpty.
  checkLiftedAgree(rc::gen::map(rc::gen::pair(smallInt(), smallVector()), [](const auto& p) {
    return NonEmpty<int>(p.first, List<int>::fromRange(p.second));
  }));
  checkLiftedAgree(smallOptional());
  checkLiftedAgree(rc::gen::pair(smallInt(), smallInt()));
  checkLiftedAgree(rc::gen::arbitrary<base::Either<bool, int>>());
  checkLiftedAgree(rc::gen::arbitrary<base::These<bool, int>>());
  // There is no int to vary here, so repeated draws give the same value.
  checkLiftedAgree(rc::gen::just(base::Proxy<int>{}));
  checkLiftedAgree(rc::gen::map(smallInt(), [](int x) { return base::Tagged<Hole, int>{x}; }));
  checkLiftedAgree(rc::gen::map(smallInt(), [](int x) { return base::Solo<int>{x}; }));
  // Vec and Opt carry Hole where the element type goes. Compose<Vec, Opt, int> is therefore built
  // from a vector of optional ints, with Vec outside and Opt inside.
  checkLiftedAgree(rc::gen::map(
      rc::gen::resize(3, rc::gen::container<std::vector<std::optional<int>>>(smallOptional())),
      [](const auto& v) { return base::Compose<Vec, Opt, int>{v}; }));
  // Both halves hold ints, so one element operation has to serve the vector and the optional
  // alike.
  checkLiftedAgree(rc::gen::map(rc::gen::pair(smallVector(), smallOptional()), [](const auto& p) {
    return base::Product<Vec, Opt, int>{p.first, p.second};
  }));
  checkLiftedAgree(
      rc::gen::map(rc::gen::pair(rc::gen::arbitrary<bool>(), smallVector()), [](const auto& p) {
        using S = base::Sum<Opt, Vec, int>;
        // The bool picks the side, so both alternatives of the sum are drawn.
        if (p.first) return S(base::InR(p.second));
        // The optional is made from the first element: {2, -1} gives 2 and {} gives an empty
        // optional. The empty test must come first, since p.second[0] needs an element.
        return S(
            base::InL(p.second.empty() ? std::optional<int>() : std::optional<int>(p.second[0])));
      }));
}

TEST(Lifted, RelationsBetweenElementTypes) {
  // The left container's element is the first argument and the right one's the second. The cast
  // keeps the comparison unsigned on both sides, so n should not be negative.
  const auto sameLength = [](int n, const std::string& s) {
    return static_cast<std::size_t>(n) == s.size();
  };
  EXPECT_TRUE(
      base::liftEq(sameLength, std::vector<int>{1, 2}, std::vector<std::string>{"a", "bb"}));
  // The first pair matches, 1 against "a", so the result is false because of the second string,
  // which has no partner.
  EXPECT_FALSE(base::liftEq(sameLength, std::vector<int>{1}, std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(base::liftEq(sameLength, List<int>{3}, List<std::string>{"abc"}));
  // A present value against an empty optional is unequal, with no pair of elements to give to the
  // relation.
  EXPECT_FALSE(base::liftEq(sameLength, std::optional<int>(1), std::optional<std::string>()));
  // Here 'x' is compared with 'x' by ==, and 2 with the length of "ab" by the relation.
  EXPECT_TRUE(base::liftEq(sameLength, std::pair<char, int>('x', 2),
                           std::pair<char, std::string>('x', "ab")));
  // The fixed side compares with its own ==, the element side with the relation.
  EXPECT_FALSE(base::liftEq(sameLength, base::Either<int, int>(base::Left(2)),
                            base::Either<int, std::string>(base::Left(3))));

  const auto byLength = [](int n, const std::string& s) {
    return static_cast<std::size_t>(n) <=> s.size();
  };
  // 1 against "a" is a tie, so 5 against the length 1 of "b" decides.
  EXPECT_EQ(base::liftCompare(byLength, std::vector<int>{1, 5}, std::vector<std::string>{"a", "b"}),
            std::strong_ordering::greater);
  // The shared prefix ties and the left side runs out first, which makes it less.
  EXPECT_EQ(base::liftCompare(byLength, std::vector<int>{1}, std::vector<std::string>{"a", "b"}),
            std::strong_ordering::less);
  EXPECT_EQ(base::liftCompare(byLength, base::These<int, int>(base::That(9)),
                              base::These<int, std::string>(0, "")),
            std::strong_ordering::less)
      << "That comes before These whatever the values";
  // A weaker element ordering gives a weaker result.
  const auto partial = [](double x, double y) { return x <=> y; };
  // The comparison of doubles is partial because of NaN. The call sits inside decltype, so its
  // type is checked and it is not run.
  static_assert(std::is_same_v<decltype(base::liftCompare(partial, std::vector<double>{},
                                                          std::vector<double>{})),
                               std::partial_ordering>);
}

TEST(Lifted, ElementOperationsRunInOrder) {
  std::vector<int> seen;
  // The vector half is visited before the optional half, and the vector from front to back.
  base::liftRnf([&seen](int x) { seen.push_back(x); },
                base::Product<Vec, Opt, int>{{1, 2}, std::optional<int>(3)});
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // liftRnf evaluates a deferred element before handing it over, and deep-evaluates the
  // fixed side of a pair.
  const List<int> xs = List<int>::cons(base::Lazy<int>::defer([] { return 4; }), List<int>());
  // The values of the first run must go, or the next comparison would see 1, 2, 3 in front of 4.
  seen.clear();
  base::liftRnf([&seen](int x) { seen.push_back(x); }, xs);
  EXPECT_EQ(seen, (std::vector<int>{4}));
  // The element function does nothing and the element is a plain 1, so the exception can come only
  // from the deferred first member.
  EXPECT_THROW(
      base::liftRnf([](int) {}, std::pair<base::Lazy<int>, int>(testsupport::failing<int>(), 1)),
      testsupport::Boom);

  std::vector<std::int64_t> salts;
  // Records the salt it is given, then hashes as usual, so the chain of salts is the ordinary one.
  const auto h = [&salts](std::int64_t s, int x) {
    salts.push_back(s);
    return base::hashWithSalt(s, x);
  };
  (void)base::liftHashWithSalt(h, 5, std::vector<int>{1, 2});
  // One call per element: a step for the length, if it went through h, would show up as a third
  // salt. The assertion also guards the indexing below.
  ASSERT_EQ(salts.size(), 2u);
  EXPECT_EQ(salts[0], 5);
  // The result for the first element is the salt for the second.
  EXPECT_EQ(salts[1], base::hashWithSalt(std::int64_t{5}, 1));
}

TEST(Lifted, ConceptsNameTheInstances) {
  // These checks happen at compile time, so the test body has nothing to do when it runs.
  static_assert(base::Eq1Type<std::vector<int>> && base::Ord1Type<List<int>> &&
                base::Hashable1Type<base::Solo<int>> && base::NFData1Type<base::Proxy<int>>);
  // A plain int has no element position, and a string does not count as a container to lift over.
  static_assert(!base::Eq1Type<int> && !base::Hashable1Type<std::string>);
  // The fixed side needs its own table.
  struct NoHash {};
  // The element type int is hashable, so it is the first member that rules the pair out.
  static_assert(!base::Hashable1Type<std::pair<NoHash, int>>);
}

}  // namespace
