#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Semigroup.hpp"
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

// A container that supplies only the lazy right fold, so every other Foldable operation comes
// from the defaults.
template <class A>
struct OnlyFoldr {
  std::vector<A> items;
};

template <class A>
struct base::Foldable<OnlyFoldr<A>> : base::FoldableDefaults<OnlyFoldr<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const OnlyFoldr<A>& t) {
    return base::foldr(std::forward<F>(f), std::move(z), t.items);
  }
};

// A semigroup that shows how its combinations were nested.
struct Nest {
  std::string s;
  bool operator==(const Nest&) const = default;
};
template <>
struct base::Semigroup<Nest> : base::SemigroupDefaults<Nest> {
  static Nest sappend(const Nest& a, const Nest& b) { return Nest{"(" + a.s + " " + b.s + ")"}; }
};
template <>
struct base::Monoid<Nest> : base::MonoidDefaults<Nest> {
  static Nest mempty() { return Nest{"e"}; }
};

namespace {

using testsupport::contractText;

using IntList = List<int>;

// ---- Rebind --------------------------------------------------------------------------------

static_assert(std::is_same_v<base::Rebind<std::optional<Hole>, int>, std::optional<int>>);
static_assert(
    std::is_same_v<base::Rebind<std::vector<int>, std::string>, std::vector<std::string>>);
static_assert(std::is_same_v<base::Rebind<std::pair<std::string, int>, double>,
                             std::pair<std::string, double>>);
static_assert(
    std::is_same_v<base::Rebind<Const<std::string, int>, char>, Const<std::string, char>>);
static_assert(std::is_same_v<base::ElementOf<std::vector<int>>, int>);
static_assert(std::is_same_v<base::ElementOf<std::pair<std::string, int>>, int>);
static_assert(base::TraversableType<List<int>> && base::MonadType<NonEmpty<int>> &&
              base::AlternativeType<std::vector<int>>);
static_assert(!base::SemigroupType<int> && !base::FunctorType<int> &&
              !base::ApplicativeType<Const<int, int>>);
static_assert(base::MonoidType<std::optional<std::string>> &&
              !base::MonoidType<std::optional<int>>);
static_assert(base::SemigroupType<NonEmpty<int>> && !base::MonoidType<NonEmpty<int>>);

// ---- Foldable defaults ---------------------------------------------------------------------

TEST(Foldable, EmptyStructureFailuresCarryTheBareTexts) {
  auto minus = [](int a, const Lazy<int>& b) { return a - b.force(); };
  auto minusL = [](const Lazy<int>& a, int b) { return a.force() - b; };
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* text;
  };
  const OnlyFoldr<int> none{};
  const Case cases[] = {
      {"defaults foldr1", [&] { (void)base::foldr1(minus, none); }, "foldr1: empty structure"},
      {"defaults foldl1", [&] { (void)base::foldl1(minusL, none); }, "foldl1: empty structure"},
      {"defaults maximum", [&] { (void)base::maximum(none); }, "maximum: empty structure"},
      {"defaults minimum", [&] { (void)base::minimum(none); }, "minimum: empty structure"},
      {"vector maximum", [] { (void)base::maximum(std::vector<int>{}); },
       "maximum: empty structure"},
      {"list minimum", [] { (void)base::minimum(IntList{}); }, "minimum: empty structure"},
      {"list foldr1", [&] { (void)base::foldr1(minus, IntList{}); }, "foldr1: empty structure"},
      {"optional foldl1", [&] { (void)base::foldl1(minusL, std::optional<int>{}); },
       "foldl1: empty structure"},
      {"const maximum", [] { (void)base::maximum(Const<std::string, int>{"x"}); },
       "maximum: empty structure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.run();
      ADD_FAILURE() << "no failure";
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), c.text);
      EXPECT_TRUE(e.sites().empty());
    }
  }
}

TEST(Foldable, DefaultsDerivedFromTheRightFold) {
  const OnlyFoldr<int> t{{3, 1, 4, 1, 5}};
  EXPECT_EQ(base::toList(t), (IntList{3, 1, 4, 1, 5}));
  EXPECT_EQ(base::length(t), 5u);
  EXPECT_FALSE(base::null(t));
  EXPECT_TRUE(base::null(OnlyFoldr<int>{}));
  EXPECT_EQ(base::sum(t), 14);
  EXPECT_EQ(base::product(t), 60);
  EXPECT_EQ(base::maximum(t), 5);
  EXPECT_EQ(base::minimum(t), 1);
  EXPECT_TRUE(base::elem(4, t));
  EXPECT_FALSE(base::elem(9, t));
  EXPECT_EQ(base::foldl_([](std::string acc, int x) { return acc + std::to_string(x); },
                         std::string(">"), t),
            ">31415");
  EXPECT_EQ(base::foldr_([](int x, std::string acc) { return acc + std::to_string(x); },
                         std::string("<"), t),
            "<51413");
  EXPECT_EQ(base::foldl([](const Lazy<int>& acc, int x) { return acc.force() * 10 + x; }, 0, t),
            31415);
  EXPECT_EQ(base::foldr1([](int x, const Lazy<int>& r) { return x - r.force(); }, t),
            3 - (1 - (4 - (1 - 5))));
  EXPECT_EQ(base::foldl1([](const Lazy<int>& a, int x) { return a.force() - x; }, t),
            (((3 - 1) - 4) - 1) - 5);
  EXPECT_EQ(base::foldMap([](int x) { return std::to_string(x); }, t), "31415");
  EXPECT_EQ(base::fold(OnlyFoldr<std::string>{{"ab", "c"}}), "abc");
}

TEST(Foldable, MonoidalFoldsNestAsDocumented) {
  const OnlyFoldr<std::string> t{{"a", "b", "c"}};
  auto wrap = [](const std::string& s) { return Nest{s}; };
  EXPECT_EQ(base::foldMap(wrap, t).s, "(a (b (c e)))");
  EXPECT_EQ(base::foldMap_(wrap, t).s, "(((e a) b) c)");
  EXPECT_EQ(base::foldMap(wrap, OnlyFoldr<std::string>{}).s, "e");
  // foldMap calls f in element order.
  std::string order;
  base::foldMap([&](const std::string& s) { return order += s, Nest{s}; },
                std::vector<std::string>{"x", "y", "z"});
  EXPECT_EQ(order, "xyz");
}

TEST(Foldable, ExtremesKeepTheFirstOfEqualElements) {
  const std::vector<Key> keys{{1, 0, 10}, {3, 0, 11}, {3, 0, 12}, {1, 0, 13}};
  for (const auto& ks : {keys}) {
    EXPECT_EQ(base::maximum(ks).tag, 11);
    EXPECT_EQ(base::minimum(ks).tag, 10);
    EXPECT_EQ(base::maximum(List<Key>::fromVector(ks)).tag, 11);
    EXPECT_EQ(base::minimum(OnlyFoldr<Key>{ks}).tag, 10);
  }
}

TEST(Foldable, ElemPutsTheValueOnTheLeftAndStopsAtTheFirstMatch) {
  const std::vector<Key> keys{{1, 0}, {2, 0}, {3, 0}};
  testsupport::keyLog().clear();
  EXPECT_TRUE(base::elem(Key{2, 0}, keys));
  EXPECT_EQ(testsupport::equalityIds(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 1}, {2, 2}}));
  testsupport::keyLog().clear();
  EXPECT_FALSE(base::elem(Key{4, 0}, List<Key>::fromVector(keys)));
  EXPECT_EQ(testsupport::equalityIds(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{4, 1}, {4, 2}, {4, 3}}));
  testsupport::keyLog().clear();
  EXPECT_TRUE(base::elem(Key{1, 0}, OnlyFoldr<Key>{keys}));
  EXPECT_EQ(testsupport::equalityIds(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}}));
}

TEST(Foldable, ListFoldsLeaveDeferredElementsAlone) {
  IntList xs = IntList::cons(Lazy<int>::defer([]() -> int { throw std::runtime_error("element"); }),
                             IntList{2});
  EXPECT_EQ(base::length(xs), 2u);
  EXPECT_FALSE(base::null(xs));
  EXPECT_TRUE(base::identical(base::toList(xs), xs));
  EXPECT_EQ(base::length(NonEmpty<int>(
                Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); }), IntList{})),
            1u);
  EXPECT_THROW((void)base::sum(xs), std::runtime_error);
}

TEST(Foldable, LazyRightFoldsStopEarlyOnEveryInstance) {
  auto first = [](int x, const Lazy<int>&) { return x; };
  EXPECT_EQ(base::foldr(first, 0, std::vector<int>{7, 8}), 7);
  EXPECT_EQ(base::foldr(first, 0, IntList::repeat(6)), 6);
  EXPECT_EQ(base::foldr(first, 0, NonEmpty<int>(5, IntList::repeat(1))), 5);
  EXPECT_EQ(base::foldr(first, 0, std::optional<int>(4)), 4);
  EXPECT_EQ(base::foldr(first, 0, std::pair<std::string, int>("e", 3)), 3);
  EXPECT_EQ(base::foldr(first, 0, Identity<int>{2}), 2);
  EXPECT_EQ(base::foldr(first, 1, Const<std::string, int>{"c"}), 1);
  // The deferred rest of a vector fold stays valid after the vector is gone.
  Lazy<int> rest;
  {
    std::vector<int> v{1, 2, 3};
    base::foldr(
        [&](int x, const Lazy<int>& r) {
          if (x == 1) rest = r;
          return x + 0;
        },
        0, v);
  }
  EXPECT_EQ(rest.force(), 2);
}

TEST(Foldable, WholeStructureFoldsOfOneElementContainers) {
  EXPECT_EQ(base::sum(std::pair<std::string, int>("e", 3)), 3);
  EXPECT_EQ(base::toList(Identity<int>{2}), IntList{2});
  EXPECT_EQ(base::length(Const<std::string, int>{"c"}), 0u);
  EXPECT_EQ(base::product(std::optional<int>()), 1);
  EXPECT_EQ(base::toList(std::optional<int>(5)), IntList{5});
  EXPECT_EQ(base::foldr1([](int x, const Lazy<int>&) { return x * 100; }, NonEmpty<int>(8)), 8);
}

RC_GTEST_PROP(Foldable, DefaultsAgreeWithTheVectorInstance, (const std::vector<int>& v)) {
  const OnlyFoldr<int> t{v};
  RC_ASSERT(base::toList(t).toVector() == v);
  RC_ASSERT(base::length(t) == v.size());
  RC_ASSERT(base::null(t) == v.empty());
  auto step = [](std::uint64_t acc, int x) { return acc * 7 + static_cast<std::uint64_t>(x); };
  RC_ASSERT(base::foldl_(step, std::uint64_t{1}, t) == base::foldl_(step, std::uint64_t{1}, v));
  auto rstep = [](int x, std::uint64_t acc) { return acc * 7 + static_cast<std::uint64_t>(x); };
  RC_ASSERT(base::foldr_(rstep, std::uint64_t{1}, t) == base::foldr_(rstep, std::uint64_t{1}, v));
  auto show = [](int x) { return std::to_string(x) + ","; };
  RC_ASSERT(base::foldMap(show, t) == base::foldMap(show, v));
  RC_ASSERT(base::foldMap_(show, t) == base::foldMap(show, IntList::fromVector(v)));
  if (!v.empty()) {
    RC_ASSERT(base::maximum(t) == *std::max_element(v.begin(), v.end()));
    RC_ASSERT(base::minimum(t) == *std::min_element(v.begin(), v.end()));
    const int probe = *rc::gen::elementOf(v);
    RC_ASSERT(base::elem(probe, t));
  }
}

// ---- Semigroup and Monoid ------------------------------------------------------------------

TEST(Semigroup, StimesRepeatsAndRefusesNonPositiveCounts) {
  EXPECT_EQ(base::stimes(3, std::string("ab")), "ababab");
  EXPECT_EQ(base::stimes(1, std::string("ab")), "ab");
  EXPECT_EQ(base::stimes(std::uint8_t{5}, std::vector<int>{1}), std::vector<int>(5, 1));
  EXPECT_EQ(base::stimes(3L, IntList{1, 2}), (IntList{1, 2, 1, 2, 1, 2}));
  for (long n : {0L, -1L, -100L}) {
    EXPECT_EQ(contractText([n] { (void)base::stimes(n, std::string("x")); }),
              "stimes: positive multiplier expected");
  }
  EXPECT_EQ(contractText([] { (void)base::stimes(0u, base::unit); }),
            "stimes: positive multiplier expected");
  EXPECT_EQ(contractText([] { (void)base::stimes(-2, NonEmpty<int>(1)); }),
            "stimes: positive multiplier expected");
}

RC_GTEST_PROP(Semigroup, StimesEqualsRepeatedCombination, (const std::string& s)) {
  const int n = *rc::gen::inRange(1, 70);
  std::string expected;
  for (int i = 0; i < n; ++i) expected += s;
  RC_ASSERT(base::stimes(n, s) == expected);
  RC_ASSERT(base::stimesMonoid(n, s) == expected);
}

TEST(Semigroup, MonoidRepetitionHelpers) {
  EXPECT_EQ(base::stimesMonoid(0, std::string("ab")), "");
  EXPECT_EQ(base::stimesIdempotentMonoid(0, std::string("ab")), "");
  EXPECT_EQ(base::stimesIdempotentMonoid(7, std::string("ab")), "ab");
  EXPECT_EQ(contractText([] { (void)base::stimesMonoid(-1, std::string("x")); }),
            "stimesMonoid: negative multiplier");
  EXPECT_EQ(contractText([] { (void)base::stimesIdempotentMonoid(-1, std::string("x")); }),
            "stimesIdempotentMonoid: negative multiplier");
}

TEST(Semigroup, SconcatAndMconcatNestToTheRight) {
  EXPECT_EQ(base::sconcat(NonEmpty<Nest>(Nest{"a"}, {Nest{"b"}, Nest{"c"}})).s, "(a (b c))");
  EXPECT_EQ(base::sconcat(NonEmpty<Nest>(Nest{"a"})).s, "a");
  EXPECT_EQ(base::mconcat(List<Nest>{Nest{"a"}, Nest{"b"}}).s, "(a (b e))");
  EXPECT_EQ(base::mconcat(List<Nest>{}).s, "e");
  EXPECT_EQ(base::mappend(Nest{"a"}, Nest{"b"}).s, "(a b)");
  EXPECT_EQ(base::mconcat(std::vector<std::string>{"x", "", "yz"}), "xyz");
  EXPECT_EQ(base::mconcat(List<std::vector<int>>{{1}, {}, {2, 3}}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(base::mconcat(List<IntList>{{1}, {}, {2, 3}}), (IntList{1, 2, 3}));
  EXPECT_EQ(base::sconcat(NonEmpty<IntList>(IntList{}, {IntList{4}})), IntList{4});
  EXPECT_EQ(base::mempty<base::Unit>(), base::unit);
  EXPECT_EQ(base::sappend(NonEmpty<int>(1, {2}), NonEmpty<int>(3)), NonEmpty<int>(1, {2, 3}));
}

TEST(Semigroup, OptionalTreatsAbsentAsIdentity) {
  using OS = std::optional<std::string>;
  struct Case {
    OS a, b, expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"a", std::nullopt, "a"},
      {std::nullopt, "b", "b"},
      {"a", "b", "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::sappend(c.a, c.b), c.expected);
  EXPECT_EQ(base::mempty<OS>(), std::nullopt);
  EXPECT_EQ(base::mconcat(std::vector<OS>{std::nullopt, "x", std::nullopt, "y"}), OS("xy"));
}

TEST(Semigroup, ListAppendStaysLazy) {
  auto endless = IntList::repeat(1);
  EXPECT_EQ(base::sappend(IntList{0}, endless).take(3), (IntList{0, 1, 1}));
  EXPECT_EQ(base::mconcat(List<IntList>::repeat(IntList{2, 3})).take(5), (IntList{2, 3, 2, 3, 2}));
}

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
