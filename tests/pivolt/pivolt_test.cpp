// Regrouping and swapping: round trips, exact results per constructor, and that no component
// is ever computed (components are deferred values that fail when forced).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "Data/Bifunctor/Pivolt.hpp"
#include "Data/Bifunctor/Swap.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "support/Property.hpp"

using base::Either;
using base::Lazy;
using base::Left;
using base::Right;
using Data::Bifunctor::Pivolt::pivolt;
using Data::Bifunctor::Pivolt::unpivolt;
using Data::Bifunctor::Swap::swap;

namespace {

// A component whose computation fails: forcing it would throw.
Lazy<int> failing() {
  // The explicit return type is needed: a lambda that only throws would deduce void, not the int
  // that Lazy<int> holds.
  return Lazy<int>::defer([]() -> int { throw std::runtime_error("component forced"); });
}

// base::Hole fills the component positions, so each assertion asks about a type constructor, not
// about one choice of components. Pairs, Either and Const qualify for regrouping; the
// two-component tuple on the last of these lines does not.
static_assert(Data::Bifunctor::Pivolt::PivoltType<std::pair<base::Hole, base::Hole>>);
static_assert(Data::Bifunctor::Pivolt::PivoltType<Either<base::Hole, base::Hole>>);
static_assert(Data::Bifunctor::Pivolt::PivoltType<base::Const<base::Hole, base::Hole>>);
static_assert(!Data::Bifunctor::Pivolt::PivoltType<std::tuple<base::Hole, base::Hole>>);
// For swapping, a tuple needs at least one leading component ahead of the two exchanged ones, so
// three elements qualify and the bare two-element tuple does not.
static_assert(Data::Bifunctor::Swap::SwapType<std::tuple<int, base::Hole, base::Hole>>);
static_assert(!Data::Bifunctor::Swap::SwapType<std::tuple<base::Hole, base::Hole>>);
// Eight elements, six leading and two exchanged, are past the upper limit; seven is the largest
// size swapped in the tests below.
static_assert(!Data::Bifunctor::Swap::SwapType<
              std::tuple<int, int, int, int, int, int, base::Hole, base::Hole>>);

TEST(Pivolt, Pair) {
  const std::pair<std::pair<int, std::string>, char> x{{1, "b"}, 'c'};
  // Only the grouping moves: ((1, "b"), 'c') becomes (1, ("b", 'c')), with the components in the
  // same order.
  const auto y = pivolt(x);
  // The const in the expected type comes from declaring y as const auto; decltype reports it as
  // well.
  static_assert(std::is_same_v<decltype(y), const std::pair<int, std::pair<std::string, char>>>);
  EXPECT_EQ(y, (std::pair<int, std::pair<std::string, char>>{1, {"b", 'c'}}));
  EXPECT_EQ(unpivolt(y), x);
}

TEST(Pivolt, EitherTable) {
  using In = Either<Either<int, std::string>, char>;
  using Out = Either<int, Either<std::string, char>>;
  using Mid = Either<std::string, char>;
  // One row for each way to build the nested Either. Left(Left 1) loses a layer and becomes Left
  // 1, Left(Right "b") becomes Right(Left "b"), and Right 'c' gains a layer as Right(Right 'c').
  const std::pair<In, Out> cases[] = {
      {In(Left(Either<int, std::string>(Left(1)))), Out(Left(1))},
      {In(Left(Either<int, std::string>(Right(std::string("b"))))),
       Out(Right(Mid(Left(std::string("b")))))},
      {In(Right('c')), Out(Right(Mid(Right('c'))))},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(pivolt(in), out);
    EXPECT_EQ(unpivolt(out), in);
  }
}

TEST(Pivolt, ConstKeepsTheHeldValue) {
  // The outer Const is built from an inner Const built from the string. The int and char
  // parameters appear only in the type, which is why no value is given for them.
  const base::Const<base::Const<std::string, int>, char> x{{"held"}};
  const auto y = pivolt(x);
  static_assert(
      std::is_same_v<decltype(y), const base::Const<std::string, base::Const<int, char>>>);
  EXPECT_EQ(y.getConst(), "held");
  EXPECT_EQ(unpivolt(y), x);
}

TEST(Pivolt, ComponentsAreNeverForced) {
  // Three separate deferrals, so that identical can tell a component in the wrong place from the
  // right one. Comparing computed values is not possible here, since computing any of them throws.
  const Lazy<int> a = failing(), b = failing(), c = failing();
  const auto p = pivolt(std::pair(std::pair(a, b), c));
  EXPECT_TRUE(base::identical(p.first, a));
  EXPECT_TRUE(base::identical(p.second.first, b));
  EXPECT_TRUE(base::identical(p.second.second, c));
  const auto q = unpivolt(p);
  EXPECT_TRUE(base::identical(q.first.first, a));
  // Placed after the identity checks, so it covers both regroupings and the comparisons
  // themselves.
  EXPECT_FALSE(a.isEvaluated());

  using E = Either<Either<Lazy<int>, Lazy<int>>, Lazy<int>>;
  const E lefts[] = {E(Left(Either<Lazy<int>, Lazy<int>>(Left(a)))),
                     E(Left(Either<Lazy<int>, Lazy<int>>(Right(b)))), E(Right(c))};
  for (const E& e : lefts) EXPECT_NO_THROW(unpivolt(pivolt(e)));
  // The accessors follow the regrouped shape: Left(Left a) is now Left a, one step deep, while
  // Right c is now Right(Right c) and needs two steps.
  EXPECT_TRUE(base::identical(*pivolt(lefts[0]).leftValue(), a));
  EXPECT_TRUE(base::identical(*pivolt(lefts[2]).rightValue()->rightValue(), c));

  const base::Const<base::Const<Lazy<int>, int>, int> k{{a}};
  EXPECT_TRUE(base::identical(pivolt(k).getConst(), a));
  // b and c are checked last, so that the Either round trips above are covered as well.
  EXPECT_FALSE(b.isEvaluated());
  EXPECT_FALSE(c.isEvaluated());
}

QX_PROPERTY(Pivolt, InverseOnPairs) {
  const int a = *rc::gen::arbitrary<int>();
  const std::string b = *rc::gen::arbitrary<std::string>();
  const char c = *rc::gen::arbitrary<char>();
  const std::pair<std::pair<int, std::string>, char> x{{a, b}, c};
  // Each direction needs its own check, because unpivolt undoing pivolt does not by itself show
  // that pivolt undoes unpivolt.
  RC_ASSERT(unpivolt(pivolt(x)) == x);
  const std::pair<int, std::pair<std::string, char>> y{a, {b, c}};
  RC_ASSERT(pivolt(unpivolt(y)) == y);
}

TEST(Swap, PairAndEither) {
  EXPECT_EQ(swap(std::pair<int, std::string>(1, "x")), (std::pair<std::string, int>("x", 1)));
  using E = Either<int, std::string>;
  using S = Either<std::string, int>;
  // The held value stays and only the side changes: Left 3 of Either<int, std::string> becomes
  // Right 3 of Either<std::string, int>.
  EXPECT_EQ(swap(E(Left(3))), S(Right(3)));
  EXPECT_EQ(swap(E(Right(std::string("y")))), S(Left(std::string("y"))));
  EXPECT_EQ(swap(swap(E(Left(3)))), E(Left(3)));
}

TEST(Swap, TuplesExchangeTheLastTwo) {
  EXPECT_EQ(swap(std::tuple(1, 2, 3)), std::tuple(1, 3, 2));
  EXPECT_EQ(swap(std::tuple(1, 2, 3, 'd')), std::tuple(1, 2, 'd', 3));
  EXPECT_EQ(swap(std::tuple(1, 2, 3, 4, std::string("e"))),
            std::tuple(1, 2, 3, std::string("e"), 4));
  EXPECT_EQ(swap(std::tuple(1, 2, 3, 4, 5, 'f')), std::tuple(1, 2, 3, 4, 'f', 5));
  EXPECT_EQ(swap(std::tuple(1, 2, 3, 4, 5, 6, 7.5)), std::tuple(1, 2, 3, 4, 5, 7.5, 6));
  // The last two components differ in type, so one swap yields another tuple type, ending in 7,
  // 6U. Only the second swap brings back both the order and the type of t.
  const auto t = std::tuple(1, 'b', std::string("c"), 4L, 5.0, 6U, 7);
  EXPECT_EQ(swap(swap(t)), t);
}

TEST(Swap, ComponentsAreNeverForced) {
  const Lazy<int> a = failing(), b = failing(), c = failing();
  const auto t = swap(std::tuple(a, b, c));
  EXPECT_TRUE(base::identical(std::get<0>(t), a));
  EXPECT_TRUE(base::identical(std::get<1>(t), c));
  EXPECT_TRUE(base::identical(std::get<2>(t), b));
  const auto p = swap(std::pair(a, b));
  EXPECT_TRUE(base::identical(p.first, b));
  // The lazy component moves from the left side to the right, so it is read back through
  // rightValue.
  const auto e = swap(Either<Lazy<int>, int>(Left(a)));
  EXPECT_TRUE(base::identical(*e.rightValue(), a));
  EXPECT_FALSE(a.isEvaluated());
}

}  // namespace
