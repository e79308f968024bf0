// The unit-free tables (Apply, Bind), basic choice and choice with an empty case (Alt, Plus),
// failure with a message (MonadFail) and input-side mapping (Contravariant), through the
// free functions on the standard containers.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Alt.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Contravariant.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/MonadFail.hpp"
#include "qxbase/NonEmpty.hpp"
#include "support/Property.hpp"

namespace {

using base::Const;
using base::Identity;
using base::List;
using base::NonEmpty;

const auto add = [](int a, int b) { return a + b; };
// Pairs keep both arguments visible, so a wrong pairing or a swapped order shows up where a sum
// could hide it.
const auto pairUp = [](int a, int b) { return std::make_pair(a, b); };

TEST(Apply, AgreesWithTheApplicativeOnEveryPairing) {
  const std::vector<int> a{1, 2};
  const std::vector<int> b{10, 20, 30};
  EXPECT_EQ(base::liftF2(pairUp, a, b), base::liftA2(pairUp, a, b));
  // Dropping a side's values keeps its shape: the two places of `a` repeat the whole of `b` twice,
  // and below, the three places of `b` repeat each element of `a` three times.
  EXPECT_EQ(base::applyRight(a, b), (std::vector<int>{10, 20, 30, 10, 20, 30}));
  EXPECT_EQ(base::applyLeft(a, b), (std::vector<int>{1, 1, 1, 2, 2, 2}));
  const std::vector<std::function<int(int)>> fs{[](int x) { return x + 1; },
                                                [](int x) { return 2 * x; }};
  // The functions vary slowest: x + 1 over 10 and 20 gives 11, 21, then 2 * x gives 20, 40.
  EXPECT_EQ(base::apply(fs, std::vector<int>{10, 20}), (std::vector<int>{11, 21, 20, 40}));
  EXPECT_EQ(base::liftF2(add, std::optional<int>(1), std::optional<int>()), std::nullopt);
  EXPECT_EQ(base::liftF2(add, std::optional<int>(1), std::optional<int>(2)), 3);
  EXPECT_EQ(base::liftF2(add, Identity<int>{1}, Identity<int>{2}), Identity<int>{3});
  const auto la = List<int>::fromRange(a);
  EXPECT_EQ(base::liftF2(add, la, List<int>::fromRange(b)).toVector(),
            (std::vector<int>{11, 21, 31, 12, 22, 32}));
  EXPECT_EQ(base::liftF2(add, NonEmpty<int>(1, List<int>::singleton(2)), NonEmpty<int>(5))
                .toList()
                .toVector(),
            (std::vector<int>{6, 7}));
  testsupport::expectProperty("liftF2 is fmap then apply, and keeps the sides it says", [] {
    // The range excludes its upper end, so elements run from -3 to 3. The size of 4 keeps the
    // vectors short, since results grow with the product of the lengths, and empty vectors can be
    // drawn too.
    const auto u =
        *rc::gen::resize(4, rc::gen::container<std::vector<int>>(rc::gen::inRange(-3, 4)));
    const auto v =
        *rc::gen::resize(4, rc::gen::container<std::vector<int>>(rc::gen::inRange(-3, 4)));
    // The inner lambda is wrapped in std::function to give the elements a nameable function type,
    // and holds `x` by value because it runs after the outer call has returned. Subtraction is not
    // commutative, so swapped arguments would fail the check.
    const auto curried =
        base::fmap([](int x) { return std::function<int(int)>([x](int y) { return x - y; }); }, u);
    RC_ASSERT((base::apply(curried, v) == base::liftF2([](int x, int y) { return x - y; }, u, v)));
    RC_ASSERT((base::applyRight(u, v) == base::liftF2([](int, int y) { return y; }, u, v)));
    RC_ASSERT((base::applyLeft(u, v) == base::liftF2([](int x, int) { return x; }, u, v)));
  });
}

TEST(Apply, ASemigroupFirstComponentNeedsNoUnit) {
  // NonEmpty is a Semigroup without mempty: the pair and Const combine it left first.
  using NE = NonEmpty<int>;
  // A pure for this pair would need an empty NonEmpty for its first component, and there is none.
  // The calls below must therefore work without a unit.
  static_assert(!base::ApplicativeType<std::pair<NE, int>>);
  const std::pair<NE, int> p{NE(1), 5};
  const std::pair<NE, int> q{NE(2), 7};
  const auto r = base::liftF2(add, p, q);
  EXPECT_EQ(r.first.toList().toVector(), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.second, 12);
  // Only the value 5 is dropped here, and only 7 in the next line; the first components are still
  // combined, as the 1, 2 there shows.
  EXPECT_EQ(base::applyRight(p, q).second, 7);
  EXPECT_EQ(base::applyLeft(p, q).first.toList().toVector(), (std::vector<int>{1, 2}));
  // The function receives 5 and returns ({9}, 10). The first component of `p` goes in front of the
  // returned one, giving 1, 9.
  const auto k = base::chain(p, [](int x) { return std::pair<NE, int>{NE(9), x * 2}; });
  EXPECT_EQ(k.first.toList().toVector(), (std::vector<int>{1, 9}));
  EXPECT_EQ(k.second, 10);
  // Const holds no int, so `add` has nothing to work on and only the held lists are joined.
  const Const<NE, int> c1{NE(3)};
  const Const<NE, int> c2{NE(4)};
  EXPECT_EQ(base::liftF2(add, c1, c2).value.toList().toVector(), (std::vector<int>{3, 4}));
  EXPECT_EQ(base::applyRight(c1, c2).value.toList().toVector(), (std::vector<int>{3, 4}));
}

TEST(Bind, ChainAndJoin) {
  const auto dup = [](int x) { return std::vector<int>{x, 10 * x}; };
  EXPECT_EQ(base::chain(std::vector<int>{1, 2}, dup), (std::vector<int>{1, 10, 2, 20}));
  EXPECT_EQ(base::join(std::vector<std::vector<int>>{{1, 2}, {}, {3}}),
            (std::vector<int>{1, 2, 3}));
  // The outer optional is engaged and holds an empty one, so this is the case of an inner failure,
  // not of an empty outer container.
  EXPECT_EQ(base::join(std::optional<std::optional<int>>(std::optional<int>())), std::nullopt);
  EXPECT_EQ(base::join(std::optional<std::optional<int>>(4)), 4);
  EXPECT_EQ(base::join(Identity<Identity<int>>{{3}}), Identity<int>{3});
  // The empty list in the middle must add nothing and must not end the walk before 2 and 3.
  const auto nested = List<List<int>>::fromRange(std::vector<List<int>>{
      List<int>::singleton(1), List<int>(), List<int>::fromRange(std::vector<int>{2, 3})});
  EXPECT_EQ(base::join(nested).toVector(), (std::vector<int>{1, 2, 3}));
  // join of a list enters the inner lists on demand: an unbounded outer list is fine.
  EXPECT_EQ(base::join(List<List<int>>::repeat(List<int>::singleton(7))).take(3).toVector(),
            (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(base::chain(NonEmpty<int>(1, List<int>::singleton(2)),
                        [](int x) { return NonEmpty<int>(x, List<int>::singleton(-x)); })
                .toList()
                .toVector(),
            (std::vector<int>{1, -1, 2, -2}));
  testsupport::expectProperty("join is chain with the identity; chain is associative", [dup] {
    const auto m =
        *rc::gen::resize(4, rc::gen::container<std::vector<int>>(rc::gen::inRange(-3, 4)));
    // Returning an empty vector for some inputs brings dropped elements into the associativity
    // check: for m = {1, -2}, both groupings give 1, 10.
    const auto g = [](int x) { return x > 0 ? std::vector<int>{x} : std::vector<int>{}; };
    RC_ASSERT((base::join(base::fmap(dup, m)) == base::chain(m, dup)));
    RC_ASSERT((base::chain(base::chain(m, dup), g) ==
               base::chain(m, [&](int x) { return base::chain(dup(x), g); })));
  });
}

TEST(AltPlus, ChoiceAndTheEmptyCase) {
  // The right side counts only when the left is empty; the next line has both present and keeps
  // the left.
  EXPECT_EQ(base::alt(std::optional<int>(), std::optional<int>(2)), 2);
  EXPECT_EQ(base::alt(std::optional<int>(1), std::optional<int>(2)), 1);
  // There is no argument to deduce from, so the caller names the container type.
  EXPECT_EQ(base::zero<std::optional<int>>(), std::nullopt);
  EXPECT_EQ(base::zero<std::vector<int>>(), std::vector<int>{});
  EXPECT_TRUE(base::zero<List<int>>().null());
  // A non-empty list chooses by appending and has no empty case.
  static_assert(base::AltType<NonEmpty<int>> && !base::PlusType<NonEmpty<int>>);
  static_assert(!base::AlternativeType<NonEmpty<int>>);
  const auto ne = base::alt(NonEmpty<int>(1), NonEmpty<int>(2, List<int>::singleton(3)));
  EXPECT_EQ(ne.toList().toVector(), (std::vector<int>{1, 2, 3}));
  // Repetition comes from the Alternative table where there is one.
  EXPECT_EQ(base::many(std::optional<int>()), std::optional<List<int>>(List<int>()));
  static_assert(!base::AltType<Identity<int>>);
}

TEST(MonadFail, DropsTheMessageAndGivesTheEmptyContainer) {
  EXPECT_EQ(base::fail<std::optional<int>>("no parse"), std::nullopt);
  EXPECT_EQ(base::fail<std::vector<std::string>>("x"), std::vector<std::string>{});
  EXPECT_TRUE(base::fail<List<int>>("x").null());
  // A sequencing step that fails part-way through a list drops only its own results.
  const auto r = base::bind(std::vector<int>{1, -1, 2}, [](int x) {
    // Both branches of the conditional need one type, so `fail` is told to give a vector. The -1
    // yields an empty vector, which adds nothing between 1 and 2.
    return x < 0 ? base::fail<std::vector<int>>("negative") : std::vector<int>{x};
  });
  EXPECT_EQ(r, (std::vector<int>{1, 2}));
  static_assert(!base::MonadFailType<Identity<int>>);
}

// A consumer of A values: a predicate.
template <class A>
struct Predicate {
  // Calling an empty std::function throws std::bad_function_call, so a Predicate needs a callable
  // before it is tested.
  std::function<bool(const A&)> test;
};

}  // namespace

// A specialization must be declared in a scope that encloses `base`, which is why the unnamed
// namespace is closed before it and reopened after. It must also come before the first use of the
// table for Predicate.
template <class A>
struct base::Contravariant<Predicate<A>> : base::ContravariantDefaults<Predicate<A>> {
  // `B` appears in no parameter, so it cannot be deduced and comes first to be named explicitly,
  // while `F` is deduced.
  template <class B, class F>
  static Predicate<B> contramap(F&& f, const Predicate<A>& p) {
    // The new predicate owns the function and a copy of the test, so it does not depend on the
    // lifetime of `p`.
    return {[f = std::forward<F>(f), t = p.test](const B& b) { return t(f(b)); }};
  }
};

namespace {
TEST(Contravariant, MapsTheInputSide) {
  const Predicate<int> positive{[](const int& x) { return x > 0; }};
  // The size is cast to int before the subtraction, so short strings go negative instead of
  // wrapping round. "abcd" maps to 1, which is positive; "abc" maps to 0, which is not.
  const auto longWord = base::contramap<std::string>(
      [](const std::string& s) { return int(s.size()) - 3; }, positive);
  EXPECT_TRUE(longWord.test("abcd"));
  EXPECT_FALSE(longWord.test("abc"));
  // The constant form ignores its input.
  const auto always = base::contraAs<std::string>(5, positive);
  // The test sees 5 whatever the string is; with 0 in the next line it fails even for a long one.
  EXPECT_TRUE(always.test(""));
  EXPECT_FALSE(base::contraAs<std::string>(0, positive).test("abcdef"));
  // Phantom consumers keep what they hold.
  const Const<std::string, int> c{"kept"};
  // No int is stored, so the mapping has no value to act on: only the type parameter changes, from
  // int to double.
  const auto c2 = base::contramap<double>([](double d) { return int(d); }, c);
  static_assert(std::is_same_v<decltype(c2), const Const<std::string, double>>);
  EXPECT_EQ(c2.value, "kept");
  EXPECT_EQ(base::contraAs<char>(1, c).value, "kept");
  // The call sits inside decltype and is not run; only its result type is checked.
  static_assert(
      std::is_same_v<decltype(base::contramap<char>([](char) { return 0; }, base::Proxy<int>{})),
                     base::Proxy<char>>);
  static_assert(!base::ContravariantType<std::vector<int>>);
}
}  // namespace
