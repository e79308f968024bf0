// The traversable table over base's and the standard containers; Identity, Const and the test
// support types. (The functor, applicative, monad and alternative tables are in
// classes_monad_test.cpp.)
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Types.hpp"
#include "support/Draws.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"
#include "support/TestTypes.hpp"

namespace {

using base::Const;
using base::Identity;
using base::List;
using base::NonEmpty;
using testsupport::Key;
using IntList = List<int>;

// ---- Traversable ---------------------------------------------------------------------------

TEST(Traversable, OptionalEffectsOverEverySequence) {
  // Zero fails the test as well as negatives, and doubling makes a mapped element differ from its
  // source.
  auto positive = [](int x) { return x > 0 ? std::optional<int>(x * 2) : std::nullopt; };
  EXPECT_EQ(base::traverse(positive, std::vector<int>{1, 2, 3}),
            std::optional<std::vector<int>>({2, 4, 6}));
  // One nullopt at any position empties the whole result, so the 2 already computed for the first
  // element is dropped.
  EXPECT_EQ(base::traverse(positive, std::vector<int>{1, -2, 3}), std::nullopt);
  // With no elements nothing can fail: the result is an engaged optional holding an empty vector,
  // not nullopt.
  EXPECT_EQ(base::traverse(positive, std::vector<int>{}),
            std::optional<std::vector<int>>(std::vector<int>{}));
  EXPECT_EQ(base::traverse(positive, IntList{1, 2}), std::optional<IntList>({2, 4}));
  EXPECT_EQ(base::traverse(positive, IntList{0}), std::nullopt);
  EXPECT_EQ(base::traverse(positive, NonEmpty<int>(1, {5})),
            std::optional<NonEmpty<int>>(NonEmpty<int>(2, {10})));
  EXPECT_EQ(base::traverse(positive, std::optional<int>(3)), std::optional<std::optional<int>>(6));
  // The outer optional is the effect and the inner one the container, so an empty container still
  // succeeds and the outer stays engaged.
  EXPECT_EQ(base::traverse(positive, std::optional<int>()),
            std::optional<std::optional<int>>(std::optional<int>()));
  // Only the second component is traversed; 'k' is carried along. The extra parentheses keep the
  // comma in the template arguments from splitting the macro's arguments.
  EXPECT_EQ(base::traverse(positive, std::pair<char, int>('k', 4)),
            (std::optional<std::pair<char, int>>({'k', 8})));
  EXPECT_EQ(base::traverse(positive, Identity<int>{-1}), std::nullopt);
  EXPECT_EQ(base::sequenceA(std::vector<std::optional<int>>{1, 2}),
            std::optional<std::vector<int>>({1, 2}));
  EXPECT_EQ(base::sequence(List<std::optional<int>>{1, std::nullopt}), std::nullopt);
  EXPECT_EQ(base::mapM(positive, std::vector<int>{4}),
            std::optional<std::vector<int>>(std::vector<int>{8}));
}

TEST(Traversable, VectorEffectsEnumerateInOrder) {
  auto both = [](int x) { return std::vector<int>{x, -x}; };
  // The first element's choice varies slowest: 1 is combined with 2 and -2 before -1 is taken up.
  EXPECT_EQ(base::traverse(both, std::vector<int>{1, 2}),
            (std::vector<std::vector<int>>{{1, 2}, {1, -2}, {-1, 2}, {-1, -2}}));
  // Mapping the empty list only sets the element type to a vector; the result is one combination,
  // the empty list, rather than none.
  EXPECT_EQ(base::sequenceA(IntList{}.map([](int x) { return std::vector<int>{x}; })),
            std::vector<IntList>{IntList{}});
  // The number of results is the product of the choices, here 2 * 0 = 0.
  EXPECT_EQ(base::sequenceA(std::vector<std::vector<int>>{{1, 2}, {}}),
            std::vector<std::vector<int>>{});
  EXPECT_EQ(base::sequenceA(List<IntList>{{1, 2}, {3}}), (List<IntList>{{1, 3}, {2, 3}}));
}

TEST(Traversable, EffectsRunInElementOrder) {
  std::vector<int> calls;
  // The call order goes into calls and the order of combining into the Const string, so a
  // traversal that got just one of them right would still fail.
  auto logged = [&](int x) {
    calls.push_back(x);
    return Const<std::string, int>{std::to_string(x)};
  };
  EXPECT_EQ(base::traverse(logged, std::vector<int>{3, 1, 2}).getConst(), "312");
  EXPECT_EQ(calls, (std::vector<int>{3, 1, 2}));
  // A container without elements makes no call and gives pure of itself.
  EXPECT_EQ(base::traverse(logged, Const<std::string, int>{"held"}).getConst(), "");
  // Still the three calls of the first traversal.
  EXPECT_EQ(calls.size(), 3u);
  // Here "held" survives because it belongs to the container; above, the effect was itself a Const
  // and pure gave the empty string.
  EXPECT_EQ(
      base::traverse([](int x) { return std::optional<int>(x); }, Const<std::string, int>{"held"}),
      (std::optional<Const<std::string, int>>(Const<std::string, int>{"held"})));
  // As an effect, a pair joins its first components and hands on the second ones: "1", "2", "3"
  // become "123" beside the squares.
  auto writer = [](int x) { return std::pair<std::string, int>(std::to_string(x), x * x); };
  EXPECT_EQ(base::traverse(writer, IntList{1, 2, 3}),
            (std::pair<std::string, IntList>("123", {1, 4, 9})));
  EXPECT_EQ(base::traverse([](int x) { return Identity<int>{x + 1}; }, NonEmpty<int>(1, {2})),
            Identity<NonEmpty<int>>{NonEmpty<int>(2, {3})});
}

TEST(Traversable, LongTraversalsAreLoops) {
  // Long enough that recursion once per element would risk exhausting the stack.
  const int n = 200'000;
  IntList xs = IntList::repeat(1).take(n);
  auto r = base::traverse([](int x) { return std::optional<int>(x); }, xs);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->length(), static_cast<std::size_t>(n));
  // One choice per element gives 1 * 1 * ... = 1 combination; two choices each would give 2^20000.
  auto singletons = base::traverse([](int x) { return IntList{x}; }, xs.take(20'000));
  EXPECT_EQ(singletons.length(), 1u);
  EXPECT_EQ(singletons.head().length(), 20'000u);
}

QX_PROPERTY(Traversable, OptionalTraversalMatchesTheModel) {
  const auto v = testsupport::anyIntVector();
  // Multiples of 5, zero included, fail; 7 gives 7 / 2 + 1 = 4.
  auto f = [](int x) { return x % 5 != 0 ? std::optional<int>(x / 2 + 1) : std::nullopt; };
  // Starts engaged, so that empty input expects an empty vector rather than nullopt.
  std::optional<std::vector<int>> model = std::vector<int>{};
  for (int x : v) {
    // Stops at the first failure, since push_back must not go through a disengaged optional.
    if (!f(x)) {
      model.reset();
      break;
    }
    model->push_back(*f(x));
  }
  RC_ASSERT(base::traverse(f, v) == model);
  auto viaList = base::traverse(f, IntList::fromVector(v));
  // Engagement is compared first, so viaList is dereferenced below only when it holds a value.
  RC_ASSERT(viaList.has_value() == model.has_value());
  if (model) RC_ASSERT(viaList->toVector() == *model);
}

// ---- Identity, Const and the test support types --------------------------------------------

TEST(Wrappers, CompareAndHashAsTheHeldValue) {
  EXPECT_EQ(Identity<int>{1}, Identity<int>{1});
  EXPECT_LT(Identity<int>{1}, Identity<int>{2});
  EXPECT_EQ(base::hash(Identity<int>{7}), base::hash(7));
  EXPECT_EQ((base::hash(Const<std::string, int>{"k"})), base::hash(std::string("k")));
  EXPECT_LT((Const<std::string, int>{"a"}), (Const<std::string, int>{"b"}));
  EXPECT_EQ(Identity<int>{3}.runIdentity(), 3);
}

TEST(TestSupport, KeysHashAsChosenAndLogEquality) {
  // a and b share the hash 42 under different ids; c shares a's id but has another hash and a tag.
  Key a{1, 42}, b{2, 42}, c{1, 7, 99};
  EXPECT_EQ(base::hash(a), 42);
  EXPECT_EQ(base::hashWithSalt(base::defaultSalt, a), 42);
  // With the default salt the last two terms cancel, which leaves the bare 42 expected above.
  EXPECT_EQ(base::hashWithSalt(5, a), 42 ^ 5 ^ base::defaultSalt);
  // Equal chosen hashes collide under another salt too, so tests can force collisions.
  EXPECT_EQ(base::hashWithSalt(5, a), base::hashWithSalt(5, b));
  EXPECT_NE(base::hashWithSalt(5, a), base::hashWithSalt(5, c));
  // The hash calls above were logged too, so the counts below need a fresh log.
  testsupport::keyLog().clear();
  (void)base::hash(a);
  (void)base::hashWithSalt(3, a);  // only hash() is counted
  EXPECT_EQ(testsupport::keyLog().hashes, 1);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(c == a);  // the tag is not compared
  // Ids are logged in operand order, one pair per comparison: a == b, then c == a.
  EXPECT_EQ(testsupport::equalityIds(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {1, 1}}));
  // The tag tells which of two equal keys was the left operand: 99 is c, though a has the same id.
  EXPECT_EQ(testsupport::keyLog().equalities.at(1).first.tag, 99);
  testsupport::keyLog().clear();
  EXPECT_TRUE(testsupport::equalityIds().empty());
}

TEST(TestSupport, HandlesCompareContentsButIdentityIsTheObject) {
  // same is a copy of h and shares its object, while other holds an equal string in an object of
  // its own.
  testsupport::Handle<std::string> h(std::string("v")), same = h, other(std::string("v"));
  EXPECT_EQ(h, other);
  EXPECT_TRUE(base::identical(h, same));
  EXPECT_FALSE(base::identical(h, other));
  EXPECT_EQ(base::hash(h), base::hash(std::string("v")));
  EXPECT_EQ(*h, "v");
}

}  // namespace
