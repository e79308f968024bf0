/*
 * Checks, partly at compile time, how element types are replaced in containers and which types
 * belong to which class, then how structures are folded and values combined. OnlyFoldr supplies
 * nothing but a right fold, so the other folds on it run through the library's defaults and can be
 * compared with the containers' own. Nest writes brackets and a visible identity into its text, so
 * the nesting of a combination can be read from the result. Elements that throw when forced and
 * endless lists show what is left unread. Comparisons of Key go to a shared log, which must be
 * cleared before each measured call.
 */
#include <gtest/gtest.h>
#include <rapidcheck.h>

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
#include "support/Draws.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"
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

// Specializations of a template in base cannot be written inside the unnamed namespace, so this
// one, the Nest ones and the types they serve stand before it opens.
template <class A>
struct base::Foldable<OnlyFoldr<A>> : base::FoldableDefaults<OnlyFoldr<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const OnlyFoldr<A>& t) {
    // The work goes to the vector's own fold, so the rest handed to f is deferred in the same way
    // and the defaults can stop early.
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
  // The brackets record each combination: a with b gives "(a b)", and adding c on the right gives
  // "((a b) c)", not "(a (b c))".
  static Nest sappend(const Nest& a, const Nest& b) { return Nest{"(" + a.s + " " + b.s + ")"}; }
};
template <>
struct base::Monoid<Nest> : base::MonoidDefaults<Nest> {
  // A visible letter instead of an empty text, so that results show where the identity was put in.
  // It is deliberately not neutral under ==: a with it gives "(a e)".
  static Nest mempty() { return Nest{"e"}; }
};

namespace {

using testsupport::contractText;

using IntList = List<int>;

// ---- Rebind --------------------------------------------------------------------------------

static_assert(std::is_same_v<base::Rebind<std::optional<Hole>, int>, std::optional<int>>);
// The argument need not contain Hole: an element type already filled in is replaced just the same.
static_assert(
    std::is_same_v<base::Rebind<std::vector<int>, std::string>, std::vector<std::string>>);
// Only the second type of a pair or a Const counts as the element; the first is carried over.
static_assert(std::is_same_v<base::Rebind<std::pair<std::string, int>, double>,
                             std::pair<std::string, double>>);
static_assert(
    std::is_same_v<base::Rebind<Const<std::string, int>, char>, Const<std::string, char>>);
static_assert(std::is_same_v<base::ElementOf<std::vector<int>>, int>);
static_assert(std::is_same_v<base::ElementOf<std::pair<std::string, int>>, int>);
static_assert(base::TraversableType<List<int>> && base::MonadType<NonEmpty<int>> &&
              base::AlternativeType<std::vector<int>>);
// Const combines its first parts when it is applied, and int has no combination of its own, so
// Const<int, int> cannot be applicative.
static_assert(!base::SemigroupType<int> && !base::FunctorType<int> &&
              !base::ApplicativeType<Const<int, int>>);
// An optional can be combined only if its content can, so the string form qualifies and the int
// form does not.
static_assert(base::MonoidType<std::optional<std::string>> &&
              !base::MonoidType<std::optional<int>>);
// Two non-empty lists can be joined, but no empty one exists to serve as the identity.
static_assert(base::SemigroupType<NonEmpty<int>> && !base::MonoidType<NonEmpty<int>>);

// ---- Foldable defaults ---------------------------------------------------------------------

TEST(Foldable, EmptyStructureFailuresCarryTheBareTexts) {
  // The deferred argument is on the side where the fold's remaining work lies: on the right for
  // foldr1, on the left for minusL and foldl1.
  auto minus = [](int a, const Lazy<int>& b) { return a - b.force(); };
  auto minusL = [](const Lazy<int>& a, int b) { return a.force() - b; };
  struct Case {
    const char* what;
    // Held as a function so that the failure happens inside the try block below and not while the
    // table is being built.
    std::function<void()> run;
    const char* text;
  };
  const OnlyFoldr<int> none{};
  // The first four cases reach the defaults through OnlyFoldr; the others call the containers' own
  // instances and must fail with the same words. Const has no element whatever its text, so its
  // maximum fails even with "x" inside.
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
      // Reached only if nothing was thrown; it records the failure and the loop goes on to the
      // next case.
      ADD_FAILURE() << "no failure";
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), c.text);
      // The text has to arrive bare, with no call site attached to the error.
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
  // Digits appended after the accumulator show the visiting order: from the front here, ">31415",
  // and from the back in the strict right fold below, "<51413".
  EXPECT_EQ(base::foldl_([](std::string acc, int x) { return acc + std::to_string(x); },
                         std::string(">"), t),
            ">31415");
  EXPECT_EQ(base::foldr_([](int x, std::string acc) { return acc + std::to_string(x); },
                         std::string("<"), t),
            "<51413");
  // Each step shifts the digits so far and adds the next: 3, 31, 314, 3141, 31415.
  EXPECT_EQ(base::foldl([](const Lazy<int>& acc, int x) { return acc.force() * 10 + x; }, 0, t),
            31415);
  // Subtraction gives a different number for each grouping. To the right, 1 - 5 = -4, 4 + 4 = 8, 1
  // - 8 = -7 and 3 + 7 = 10; the left fold below gives -8.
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
  // The lazy form nests to the right and ends in the identity, while foldMap_ starts from the
  // identity and nests to the left, so the two agree only for a lawful monoid.
  EXPECT_EQ(base::foldMap(wrap, t).s, "(a (b (c e)))");
  EXPECT_EQ(base::foldMap_(wrap, t).s, "(((e a) b) c)");
  EXPECT_EQ(base::foldMap(wrap, OnlyFoldr<std::string>{}).s, "e");
  // foldMap calls f in element order.
  std::string order;
  // The comma operator logs the element before the Nest is made; the folded result is dropped,
  // since only the order of calls matters here.
  base::foldMap([&](const std::string& s) { return order += s, Nest{s}; },
                std::vector<std::string>{"x", "y", "z"});
  EXPECT_EQ(order, "xyz");
}

TEST(Foldable, ExtremesKeepTheFirstOfEqualElements) {
  // Two keys tie for the greatest (tags 11 and 12) and two for the least (tags 10 and 13), so the
  // tag tells which of the equals was kept. A maximum that replaced on ties would return 12.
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
  // The pairs read as left and right operand: 2 is compared with 1, then with itself, and the 3
  // behind the match is never looked at.
  EXPECT_TRUE(base::elem(Key{2, 0}, keys));
  EXPECT_EQ(testsupport::equalityIds(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 1}, {2, 2}}));
  testsupport::keyLog().clear();
  // Without a match the search runs through all three elements, still with the sought value on the
  // left.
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
  // Neither the conversion nor the comparison may force the first element, since its exception
  // would end the test.
  EXPECT_TRUE(base::identical(base::toList(xs), xs));
  EXPECT_EQ(base::length(NonEmpty<int>(
                Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); }), IntList{})),
            1u);
  // Adding needs the values, so here the deferred failure does come out; this shows that the
  // element really was unread until now.
  EXPECT_THROW((void)base::sum(xs), std::runtime_error);
}

TEST(Foldable, LazyRightFoldsStopEarlyOnEveryInstance) {
  // Ignores the deferred rest, so a fold that evaluated it anyway would never return on the
  // endless lists below.
  auto first = [](int x, const Lazy<int>&) { return x; };
  EXPECT_EQ(base::foldr(first, 0, std::vector<int>{7, 8}), 7);
  EXPECT_EQ(base::foldr(first, 0, IntList::repeat(6)), 6);
  EXPECT_EQ(base::foldr(first, 0, NonEmpty<int>(5, IntList::repeat(1))), 5);
  EXPECT_EQ(base::foldr(first, 0, std::optional<int>(4)), 4);
  EXPECT_EQ(base::foldr(first, 0, std::pair<std::string, int>("e", 3)), 3);
  EXPECT_EQ(base::foldr(first, 0, Identity<int>{2}), 2);
  // There is no element to hand to the function, so the starting value, 1, is the answer.
  EXPECT_EQ(base::foldr(first, 1, Const<std::string, int>{"c"}), 1);
  // The deferred rest of a vector fold stays valid after the vector is gone.
  Lazy<int> rest;
  {
    std::vector<int> v{1, 2, 3};
    base::foldr(
        [&](int x, const Lazy<int>& r) {
          // Keeps the work remaining after the first element, a fold over {2, 3}. Both the vector
          // and this lambda are gone when it is forced, so it must own what it needs; forcing it
          // calls the function with 2, which gives 2 and leaves rest alone.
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
  // With a single element there is nothing to combine, so the function is not called: the result
  // is 8, not 800.
  EXPECT_EQ(base::foldr1([](int x, const Lazy<int>&) { return x * 100; }, NonEmpty<int>(8)), 8);
}

QX_PROPERTY(Foldable, DefaultsAgreeWithTheVectorInstance) {
  const auto v = testsupport::anyIntVector();
  const OnlyFoldr<int> t{v};
  RC_ASSERT(base::toList(t).toVector() == v);
  RC_ASSERT(base::length(t) == v.size());
  RC_ASSERT(base::null(t) == v.empty());
  // Multiplying before adding makes the result depend on order: from 1 over {2, 3}, the left fold
  // gives 9, then 66, and the right fold 10, then 72. Unsigned arithmetic wraps, so long or
  // negative input is still well defined.
  auto step = [](std::uint64_t acc, int x) { return acc * 7 + static_cast<std::uint64_t>(x); };
  RC_ASSERT(base::foldl_(step, std::uint64_t{1}, t) == base::foldl_(step, std::uint64_t{1}, v));
  auto rstep = [](int x, std::uint64_t acc) { return acc * 7 + static_cast<std::uint64_t>(x); };
  RC_ASSERT(base::foldr_(rstep, std::uint64_t{1}, t) == base::foldr_(rstep, std::uint64_t{1}, v));
  // The comma keeps element borders visible: {1, 23} and {12, 3} would otherwise both give "123".
  auto show = [](int x) { return std::to_string(x) + ","; };
  RC_ASSERT(base::foldMap(show, t) == base::foldMap(show, v));
  RC_ASSERT(base::foldMap_(show, t) == base::foldMap(show, IntList::fromVector(v)));
  // An empty vector has no extremes and no element to draw as the probe.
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
  // The count may be of any integer type, here a single byte; the expected vector is five ones.
  EXPECT_EQ(base::stimes(std::uint8_t{5}, std::vector<int>{1}), std::vector<int>(5, 1));
  EXPECT_EQ(base::stimes(3L, IntList{1, 2}), (IntList{1, 2, 1, 2, 1, 2}));
  // Zero is refused too, although a string has an empty value to offer: a semigroup alone promises
  // no identity.
  for (long n : {0L, -1L, -100L}) {
    EXPECT_EQ(contractText([n] { (void)base::stimes(n, std::string("x")); }),
              "stimes: positive multiplier expected");
  }
  EXPECT_EQ(contractText([] { (void)base::stimes(0u, base::unit); }),
            "stimes: positive multiplier expected");
  EXPECT_EQ(contractText([] { (void)base::stimes(-2, NonEmpty<int>(1)); }),
            "stimes: positive multiplier expected");
}

QX_PROPERTY(Semigroup, StimesEqualsRepeatedCombination) {
  const auto s = testsupport::anyString();
  // The upper bound is excluded, so counts run from 1 to 69, and a plain loop of appends gives the
  // text to match.
  const int n = *rc::gen::inRange(1, 70);
  std::string expected;
  for (int i = 0; i < n; ++i) expected += s;
  RC_ASSERT(base::stimes(n, s) == expected);
  RC_ASSERT(base::stimesMonoid(n, s) == expected);
}

TEST(Semigroup, MonoidRepetitionHelpers) {
  // With a monoid, zero repetitions have an answer, the identity; only negative counts are
  // refused.
  EXPECT_EQ(base::stimesMonoid(0, std::string("ab")), "");
  EXPECT_EQ(base::stimesIdempotentMonoid(0, std::string("ab")), "");
  // For an idempotent value one copy equals many, so the count is not acted on. The string is not
  // idempotent, which makes this visible: 7 gives "ab" once.
  EXPECT_EQ(base::stimesIdempotentMonoid(7, std::string("ab")), "ab");
  EXPECT_EQ(contractText([] { (void)base::stimesMonoid(-1, std::string("x")); }),
            "stimesMonoid: negative multiplier");
  EXPECT_EQ(contractText([] { (void)base::stimesIdempotentMonoid(-1, std::string("x")); }),
            "stimesIdempotentMonoid: negative multiplier");
}

TEST(Semigroup, SconcatAndMconcatNestToTheRight) {
  // A non-empty list needs no identity, so the last element closes the nesting; mconcat below ends
  // in "e" because its list may be empty.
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
  // Absent entries drop out without cutting the chain: "x" and "y" are joined across the gap.
  EXPECT_EQ(base::mconcat(std::vector<OS>{std::nullopt, "x", std::nullopt, "y"}), OS("xy"));
}

TEST(Semigroup, ListAppendStaysLazy) {
  auto endless = IntList::repeat(1);
  // The second list never ends, so an append that copied it would not return; its cells are
  // reached only as take asks for them.
  EXPECT_EQ(base::sappend(IntList{0}, endless).take(3), (IntList{0, 1, 1}));
  // Here the outer list is endless as well, so the pieces must also be joined on demand: five
  // elements need only the first three copies of {2, 3}.
  EXPECT_EQ(base::mconcat(List<IntList>::repeat(IntList{2, 3})).take(5), (IntList{2, 3, 2, 3, 2}));
}

}  // namespace
