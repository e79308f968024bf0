// The functor, applicative, monad, alternative and traversable tables over base's and the
// standard containers; Identity, Const and the test support types. (Rebind, Foldable and
// Semigroup are in classes_test.cpp.)
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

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
#include "support/Failures.hpp"
#include "support/TestTypes.hpp"

using base::Const;
using base::Hole;
using base::Identity;
using base::Lazy;
using base::List;
using base::NonEmpty;
using testsupport::Key;

namespace {

using testsupport::contractText;

using IntList = List<int>;

// ---- Functor -------------------------------------------------------------------------------

TEST(Functor, MapsEveryInstance) {
  auto inc = [](int x) { return x + 1; };
  EXPECT_EQ(base::fmap(inc, std::optional<int>(1)), std::optional<int>(2));
  EXPECT_EQ(base::fmap(inc, std::optional<int>()), std::nullopt);
  EXPECT_EQ(base::fmap(inc, std::vector<int>{1, 2}), (std::vector<int>{2, 3}));
  EXPECT_EQ(base::fmap(inc, IntList{1, 2}), (IntList{2, 3}));
  EXPECT_EQ(base::fmap(inc, NonEmpty<int>(1, {2})), NonEmpty<int>(2, {3}));
  EXPECT_EQ(base::fmap(inc, std::pair<std::string, int>("e", 1)),
            (std::pair<std::string, int>("e", 2)));
  EXPECT_EQ(base::fmap(inc, Identity<int>{1}), Identity<int>{2});
  EXPECT_EQ((base::fmap(inc, Const<std::string, int>{"c"})), (Const<std::string, int>{"c"}));
  auto str = [](int x) { return std::to_string(x); };
  EXPECT_EQ(base::fmap(str, std::vector<int>{7}), std::vector<std::string>{"7"});
}

TEST(Functor, AsReplacesEveryElement) {
  EXPECT_EQ(base::as(0, std::vector<std::string>{"a", "b"}), (std::vector<int>{0, 0}));
  EXPECT_EQ(base::as(std::string("z"), std::optional<int>(1)), std::optional<std::string>("z"));
  EXPECT_EQ(base::as(9, std::pair<char, int>('c', 1)), (std::pair<char, int>('c', 9)));
  EXPECT_EQ(base::as('q', NonEmpty<int>(1, {2, 3})), NonEmpty<char>('q', {'q', 'q'}));
  // The list form reads no element of its argument.
  IntList failing =
      IntList::cons(Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); }), IntList{});
  EXPECT_EQ(base::as(5, failing), IntList{5});
  EXPECT_EQ(base::as(5, IntList::repeat(1)).take(2), (IntList{5, 5}));
}

// The laws themselves are checked in laws_test.cpp.
RC_GTEST_PROP(Functor, ListAndVectorAgree, (const std::vector<int>& v)) {
  auto f = [](int x) { return x / 2; };
  RC_ASSERT(base::fmap(f, IntList::fromVector(v)).toVector() == base::fmap(f, v));
}

// ---- Applicative, Monad, Alternative -------------------------------------------------------

TEST(Applicative, PureNamesTheContainerWithHole) {
  EXPECT_EQ(base::pure<std::optional<Hole>>(3), std::optional<int>(3));
  EXPECT_EQ(base::pure<std::vector<Hole>>(std::string("s")), std::vector<std::string>{"s"});
  EXPECT_EQ(base::pure<List<Hole>>(4), IntList{4});
  EXPECT_EQ(base::pure<NonEmpty<Hole>>(5), NonEmpty<int>(5));
  EXPECT_EQ(base::pure<Identity<Hole>>(6), Identity<int>{6});
  EXPECT_EQ((base::pure<std::pair<std::string, Hole>>(7)), (std::pair<std::string, int>("", 7)));
  EXPECT_EQ((base::pure<Const<std::string, Hole>>(8)), (Const<std::string, int>{""}));
  EXPECT_EQ(base::return_<std::optional<Hole>>(9), std::optional<int>(9));
}

TEST(Applicative, CombinesEveryPairingInOrder) {
  std::vector<std::function<int(int)>> fs{[](int x) { return x + 1; }, [](int x) { return x * 2; }};
  EXPECT_EQ(base::ap(fs, std::vector<int>{10, 20}), (std::vector<int>{11, 21, 20, 40}));
  List<std::function<int(int)>> lfs = List<std::function<int(int)>>::fromVector(fs);
  EXPECT_EQ(base::ap(lfs, IntList{10, 20}), (IntList{11, 21, 20, 40}));
  EXPECT_EQ(base::liftA2([](int a, int b) { return a * 10 + b; }, NonEmpty<int>(1, {2}),
                         NonEmpty<int>(3, {4})),
            NonEmpty<int>(13, {14, 23, 24}));
  EXPECT_EQ(base::apRight(IntList{1, 2}, List<char>{'a', 'b'}), (List<char>{'a', 'b', 'a', 'b'}));
  EXPECT_EQ(base::apLeft(IntList{1, 2}, List<char>{'a', 'b', 'c'}), (IntList{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(base::apRight(std::vector<int>{1, 2, 3}, std::vector<char>{'a', 'b'}),
            (std::vector<char>{'a', 'b', 'a', 'b', 'a', 'b'}));
  EXPECT_EQ(base::apLeft(std::vector<int>{1, 2}, std::vector<char>{'a', 'b', 'c'}),
            (std::vector<int>{1, 1, 1, 2, 2, 2}));
  EXPECT_TRUE(base::apRight(IntList{}, List<char>{'a'}).null());
  EXPECT_TRUE(base::apLeft(IntList{1}, List<char>{}).null());
  EXPECT_EQ(base::apRight(std::optional<int>(1), std::optional<char>('a')),
            std::optional<char>('a'));
  EXPECT_EQ(base::apLeft(std::optional<int>(1), std::optional<char>()), std::nullopt);
  EXPECT_EQ(base::liftA2(std::plus<>(), std::optional<int>(1), std::optional<int>()), std::nullopt);
}

TEST(Applicative, ListCombinationReadsOnlyWhatItNeeds) {
  IntList failing =
      IntList::cons(Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); }), IntList{});
  // *> never reads the first argument's elements.
  EXPECT_EQ(base::apRight(failing, List<char>{'a', 'b'}), (List<char>{'a', 'b'}));
  // <* keeps them as stored, unread, until its result's elements are read.
  auto kept = base::apLeft(failing, List<char>{'a', 'b'});
  EXPECT_EQ(kept.length(), 2u);
  EXPECT_THROW((void)kept.head(), std::runtime_error);
  auto endless = base::liftA2([](int a, int b) { return a + b; }, IntList{100}, IntList::repeat(1));
  EXPECT_EQ(endless.take(3), (IntList{101, 101, 101}));
}

TEST(Applicative, PairsAndConstCombineTheirFirstPartsLeftFirst) {
  using W = std::pair<std::string, int>;
  EXPECT_EQ(base::liftA2(std::plus<>(), W("a", 1), W("b", 2)), W("ab", 3));
  EXPECT_EQ(base::apRight(W("a", 1), std::pair<std::string, char>("b", 'c')),
            (std::pair<std::string, char>("ab", 'c')));
  auto step = [](int x) { return W(std::to_string(x), x + 1); };
  EXPECT_EQ(base::bind(W("a", 1), step), W("a1", 2));
  EXPECT_EQ(base::then(W("a", 1), W("b", 2)), W("ab", 2));
  using C = Const<std::string, int>;
  EXPECT_EQ((base::liftA2(std::plus<>(), C{"x"}, C{"y"})), C{"xy"});
}

TEST(Monad, BindAndThen) {
  auto twice = [](int x) { return IntList{x, 10 * x}; };
  EXPECT_EQ(base::bind(IntList{1, 2}, twice), (IntList{1, 10, 2, 20}));
  EXPECT_EQ(base::bind(std::vector<int>{1, 2}, [](int x) { return std::vector<int>(x, x); }),
            (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(base::bind(NonEmpty<int>(1, {2}), [](int x) { return NonEmpty<int>(x, {-x}); }),
            NonEmpty<int>(1, {-1, 2, -2}));
  auto half = [](int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; };
  EXPECT_EQ(base::bind(std::optional<int>(8), half), std::optional<int>(4));
  EXPECT_EQ(base::bind(std::optional<int>(3), half), std::nullopt);
  EXPECT_EQ(base::bind(std::optional<int>(), half), std::nullopt);
  EXPECT_EQ(base::bind(Identity<int>{2}, [](int x) { return Identity<int>{x + 1}; }),
            Identity<int>{3});
  EXPECT_EQ(base::then(IntList{1, 2, 3}, List<char>{'a'}), (List<char>{'a', 'a', 'a'}));
  EXPECT_TRUE(base::then(IntList{}, List<char>{'a'}).null());
  EXPECT_EQ(base::then(std::optional<int>(1), std::optional<char>('x')), std::optional<char>('x'));
  // The list bind makes each piece only when it is read.
  int calls = 0;
  auto counted = base::bind(IntList::repeat(1), [&](int x) { return ++calls, IntList{x}; });
  EXPECT_EQ(counted.take(3).length(), 3u);
  EXPECT_EQ(calls, 3);
}

TEST(Monad, LawsOnAFewCases) {
  auto k = [](int x) { return IntList{x, x + 1}; };
  auto h = [](int x) { return x > 2 ? IntList{} : IntList{x * 10}; };
  for (int a : {0, 1, 5}) EXPECT_EQ(base::bind(base::return_<List<Hole>>(a), k), k(a));
  for (const IntList& m : {IntList{}, IntList{1}, IntList{1, 2, 3}}) {
    EXPECT_EQ(base::bind(m, [](int x) { return base::return_<List<Hole>>(x); }), m);
    EXPECT_EQ(base::bind(base::bind(m, k), h),
              base::bind(m, [&](int x) { return base::bind(k(x), h); }));
  }
  auto ko = [](int x) { return x < 3 ? std::optional<int>(x + 1) : std::nullopt; };
  for (std::optional<int> m :
       {std::optional<int>(), std::optional<int>(1), std::optional<int>(3)}) {
    EXPECT_EQ(base::bind(m, [](int x) { return base::return_<std::optional<Hole>>(x); }), m);
    EXPECT_EQ(base::bind(base::bind(m, ko), ko),
              base::bind(m, [&](int x) { return base::bind(ko(x), ko); }));
  }
}

TEST(Applicative, LawsOnAFewCases) {
  auto id = [](int x) { return x; };
  auto f = [](int x) { return x * 3 + 1; };
  for (const std::vector<int>& v : {std::vector<int>{}, std::vector<int>{1, 2}}) {
    EXPECT_EQ(base::ap(base::pure<std::vector<Hole>>(std::function<int(int)>(id)), v), v);
  }
  for (const IntList& v : {IntList{}, IntList{4, 5}}) {
    EXPECT_EQ(base::ap(base::pure<List<Hole>>(std::function<int(int)>(id)), v), v);
  }
  EXPECT_EQ(base::ap(base::pure<std::optional<Hole>>(std::function<int(int)>(f)),
                     base::pure<std::optional<Hole>>(2)),
            base::pure<std::optional<Hole>>(f(2)));
  // Interchange: u <*> pure y == pure ($ y) <*> u.
  std::vector<std::function<int(int)>> u{f, id};
  auto applyTo2 = std::function<int(std::function<int(int)>)>(
      [](const std::function<int(int)>& g) { return g(2); });
  EXPECT_EQ(base::ap(u, base::pure<std::vector<Hole>>(2)),
            base::ap(base::pure<std::vector<Hole>>(applyTo2), u));
}

TEST(Alternative, ChoiceAndEmpty) {
  EXPECT_EQ(base::alt(std::optional<int>(), std::optional<int>(2)), std::optional<int>(2));
  EXPECT_EQ(base::alt(std::optional<int>(1), std::optional<int>(2)), std::optional<int>(1));
  EXPECT_EQ(base::alt(std::vector<int>{1}, std::vector<int>{2}), (std::vector<int>{1, 2}));
  EXPECT_EQ(base::alt(IntList{1}, IntList{2}), (IntList{1, 2}));
  EXPECT_EQ(base::empty<std::optional<int>>(), std::nullopt);
  EXPECT_TRUE(base::empty<IntList>().null());
  EXPECT_TRUE(base::empty<std::vector<int>>().empty());
}

TEST(Alternative, SomeAndManyEndOnlyForAnEmptyArgument) {
  EXPECT_EQ(base::some(std::optional<int>()), std::nullopt);
  EXPECT_EQ(base::many(std::optional<int>()), std::optional<IntList>(IntList{}));
  EXPECT_TRUE(base::some(IntList{}).null());
  EXPECT_EQ(base::many(IntList{}), List<IntList>{IntList{}});
  EXPECT_TRUE(base::some(std::vector<int>{}).empty());
  EXPECT_EQ(base::many(std::vector<int>{}), std::vector<IntList>{IntList{}});
  EXPECT_EQ(contractText([] { (void)base::some(std::optional<int>(1)); }),
            "some: no finite result for a non-empty argument");
  EXPECT_EQ(contractText([] { (void)base::many(IntList{1}); }),
            "many: no finite result for a non-empty argument");
}

// ---- Traversable ---------------------------------------------------------------------------

TEST(Traversable, OptionalEffectsOverEverySequence) {
  auto positive = [](int x) { return x > 0 ? std::optional<int>(x * 2) : std::nullopt; };
  EXPECT_EQ(base::traverse(positive, std::vector<int>{1, 2, 3}),
            std::optional<std::vector<int>>({2, 4, 6}));
  EXPECT_EQ(base::traverse(positive, std::vector<int>{1, -2, 3}), std::nullopt);
  EXPECT_EQ(base::traverse(positive, std::vector<int>{}),
            std::optional<std::vector<int>>(std::vector<int>{}));
  EXPECT_EQ(base::traverse(positive, IntList{1, 2}), std::optional<IntList>({2, 4}));
  EXPECT_EQ(base::traverse(positive, IntList{0}), std::nullopt);
  EXPECT_EQ(base::traverse(positive, NonEmpty<int>(1, {5})),
            std::optional<NonEmpty<int>>(NonEmpty<int>(2, {10})));
  EXPECT_EQ(base::traverse(positive, std::optional<int>(3)), std::optional<std::optional<int>>(6));
  EXPECT_EQ(base::traverse(positive, std::optional<int>()),
            std::optional<std::optional<int>>(std::optional<int>()));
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
  EXPECT_EQ(base::traverse(both, std::vector<int>{1, 2}),
            (std::vector<std::vector<int>>{{1, 2}, {1, -2}, {-1, 2}, {-1, -2}}));
  EXPECT_EQ(base::sequenceA(IntList{}.map([](int x) { return std::vector<int>{x}; })),
            std::vector<IntList>{IntList{}});
  EXPECT_EQ(base::sequenceA(std::vector<std::vector<int>>{{1, 2}, {}}),
            std::vector<std::vector<int>>{});
  EXPECT_EQ(base::sequenceA(List<IntList>{{1, 2}, {3}}), (List<IntList>{{1, 3}, {2, 3}}));
}

TEST(Traversable, EffectsRunInElementOrder) {
  std::vector<int> calls;
  auto logged = [&](int x) {
    calls.push_back(x);
    return Const<std::string, int>{std::to_string(x)};
  };
  EXPECT_EQ(base::traverse(logged, std::vector<int>{3, 1, 2}).getConst(), "312");
  EXPECT_EQ(calls, (std::vector<int>{3, 1, 2}));
  // A container without elements makes no call and gives pure of itself.
  EXPECT_EQ(base::traverse(logged, Const<std::string, int>{"held"}).getConst(), "");
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(
      base::traverse([](int x) { return std::optional<int>(x); }, Const<std::string, int>{"held"}),
      (std::optional<Const<std::string, int>>(Const<std::string, int>{"held"})));
  auto writer = [](int x) { return std::pair<std::string, int>(std::to_string(x), x * x); };
  EXPECT_EQ(base::traverse(writer, IntList{1, 2, 3}),
            (std::pair<std::string, IntList>("123", {1, 4, 9})));
  EXPECT_EQ(base::traverse([](int x) { return Identity<int>{x + 1}; }, NonEmpty<int>(1, {2})),
            Identity<NonEmpty<int>>{NonEmpty<int>(2, {3})});
}

TEST(Traversable, LongTraversalsAreLoops) {
  const int n = 200'000;
  IntList xs = IntList::repeat(1).take(n);
  auto r = base::traverse([](int x) { return std::optional<int>(x); }, xs);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->length(), static_cast<std::size_t>(n));
  auto singletons = base::traverse([](int x) { return IntList{x}; }, xs.take(20'000));
  EXPECT_EQ(singletons.length(), 1u);
  EXPECT_EQ(singletons.head().length(), 20'000u);
}

RC_GTEST_PROP(Traversable, OptionalTraversalMatchesTheModel, (const std::vector<int>& v)) {
  auto f = [](int x) { return x % 5 != 0 ? std::optional<int>(x / 2 + 1) : std::nullopt; };
  std::optional<std::vector<int>> model = std::vector<int>{};
  for (int x : v) {
    if (!f(x)) {
      model.reset();
      break;
    }
    model->push_back(*f(x));
  }
  RC_ASSERT(base::traverse(f, v) == model);
  auto viaList = base::traverse(f, IntList::fromVector(v));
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
  Key a{1, 42}, b{2, 42}, c{1, 7, 99};
  EXPECT_EQ(base::hash(a), 42);
  EXPECT_EQ(base::hashWithSalt(base::defaultSalt, a), 42);
  EXPECT_EQ(base::hashWithSalt(5, a), 42 ^ 5 ^ base::defaultSalt);
  EXPECT_EQ(base::hashWithSalt(5, a), base::hashWithSalt(5, b));
  EXPECT_NE(base::hashWithSalt(5, a), base::hashWithSalt(5, c));
  testsupport::keyLog().clear();
  (void)base::hash(a);
  (void)base::hashWithSalt(3, a);  // only hash() is counted
  EXPECT_EQ(testsupport::keyLog().hashes, 1);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(c == a);  // the tag is not compared
  EXPECT_EQ(testsupport::equalityIds(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {1, 1}}));
  EXPECT_EQ(testsupport::keyLog().equalities.at(1).first.tag, 99);
  testsupport::keyLog().clear();
  EXPECT_TRUE(testsupport::equalityIds().empty());
}

TEST(TestSupport, HandlesCompareContentsButIdentityIsTheObject) {
  testsupport::Handle<std::string> h(std::string("v")), same = h, other(std::string("v"));
  EXPECT_EQ(h, other);
  EXPECT_TRUE(base::identical(h, same));
  EXPECT_FALSE(base::identical(h, other));
  EXPECT_EQ(base::hash(h), base::hash(std::string("v")));
  EXPECT_EQ(*h, "v");
}

}  // namespace
