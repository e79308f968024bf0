// Co-Kleisli arrows and the combinators: the reader tables, the arrow tables with call
// counters, the fixed points over Identity and functions, liftW2/liftW3 orders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "comonad/Observe.hpp"

namespace C = Control::Comonad;
namespace Ar = Control::Arrow;
namespace Cat = Control::Category;
using base::Hole;
using comonadtest::Observe;

namespace {

using NE = base::NonEmpty<Hole>;

template <class A>
base::NonEmpty<A> ne(std::vector<A> xs) {
  A h = xs.front();
  xs.erase(xs.begin());
  return base::NonEmpty<A>(h, base::List<A>::fromVector(xs));
}

int sum(const base::NonEmpty<int>& w) {
  int s = 0;
  for (int x : w) s += x;
  return s;
}

}  // namespace

TEST(Cokleisli, ReaderTables) {
  int calls = 0;
  auto k = C::cokleisli<NE, int>([&calls](const base::NonEmpty<int>& w) {
    ++calls;
    return sum(w);
  });
  auto w = ne<int>({1, 2, 3});
  EXPECT_EQ(base::fmap([](int s) { return s * 2; }, k)(w), 12);
  EXPECT_EQ(base::as(std::string("x"), k)(w), "x");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ((base::pure<C::Cokleisli<NE, int, Hole>>(7)(w)), 7);
  auto len = C::cokleisli<NE, int>([](const base::NonEmpty<int>& v) { return int(v.length()); });
  EXPECT_EQ(base::liftA2([](int a, int b) { return a * 10 + b; }, k, len)(w), 63);
  calls = 0;
  EXPECT_EQ(base::Applicative<decltype(k)>::apRight(k, len)(w), 3);
  EXPECT_EQ(calls, 0);
  auto bound = base::Monad<decltype(k)>::bind(k, [](int s) {
    return C::cokleisli<NE, int>([s](const base::NonEmpty<int>& v) { return s + v.head(); });
  });
  EXPECT_EQ(bound(w), 7);
}

TEST(Cokleisli, CategoryAndArrow) {
  auto w = ne<int>({1, 2, 3});
  using K = C::Cokleisli<NE, int, int>;
  EXPECT_EQ(Cat::id<K>()(w), 1);
  EXPECT_EQ(Ar::pureArrow<K>([](int x) { return x + 5; })(w), 6);
  auto s = C::cokleisli<NE, int>(sum);
  // s after s: sums of the suffix sums 6, 5, 3.
  EXPECT_EQ(Cat::compose(s, s)(w), 14);
  using P = std::pair<int, std::string>;
  auto wp = ne<P>({{1, "a"}, {2, "b"}});
  EXPECT_EQ(Ar::first<std::string>(s)(wp), (P(3, "a")));
  auto len = C::cokleisli<NE, std::string>(
      [](const base::NonEmpty<std::string>& v) { return v.head().size() + v.length(); });
  EXPECT_EQ(Ar::second<int>(len)(ne<std::pair<int, std::string>>({{4, "abc"}})),
            (std::pair<int, std::size_t>(4, 4)));
  EXPECT_EQ(Ar::split(s, len)(wp), (std::pair<int, std::size_t>(3, 3)));
  EXPECT_EQ(Ar::fanout(s, Cat::id<K>())(w), (std::pair<int, int>(6, 1)));
}

TEST(Cokleisli, LeftCallsKOnCopiesOfTheFocusOnly) {
  using E = base::Either<int, std::string>;
  std::vector<std::vector<int>> seen;
  auto k = C::cokleisli<NE, int>([&seen](const base::NonEmpty<int>& v) {
    seen.push_back(Observe{}(v));
    return sum(v);
  });
  auto l = Ar::left<std::string>(k);
  auto r = l(ne<E>({E(base::Left(4)), E(base::Right(std::string("z"))), E(base::Left(9))}));
  ASSERT_TRUE(r.isLeft());
  EXPECT_EQ(r, (base::Either<int, std::string>(base::Left(12))));
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{4, 4, 4}}));
  seen.clear();
  auto r2 = l(ne<E>({E(base::Right(std::string("d"))), E(base::Left(1))}));
  EXPECT_EQ(r2, (base::Either<int, std::string>(base::Right(std::string("d")))));
  EXPECT_TRUE(seen.empty());
  // right, +++ and ||| over the same arrow.
  auto rr = Ar::right<std::string>(k);
  using E2 = base::Either<std::string, int>;
  EXPECT_EQ(rr(ne<E2>({E2(base::Right(2)), E2(base::Right(5))})),
            (base::Either<std::string, int>(base::Right(4))));
  auto neg = C::cokleisli<NE, int>([](const base::NonEmpty<int>& v) { return -v.head(); });
  using E3 = base::Either<int, int>;
  auto both = Ar::fanin(k, neg);
  EXPECT_EQ(both(ne<E3>({E3(base::Left(3)), E3(base::Right(1))})), 6);
  EXPECT_EQ(both(ne<E3>({E3(base::Right(3)), E3(base::Left(1))})), -3);
}

TEST(Cokleisli, ApplyArrowRunsTheArrowAtTheFocus) {
  using K = C::Cokleisli<NE, int, int>;
  auto s = C::cokleisli<NE, int>(sum);
  auto app = Ar::applyArrow<K>();
  using P = std::pair<K, int>;
  EXPECT_EQ(app(ne<P>({P(s, 1), P(Cat::id<K>(), 10)})), 11);
}

TEST(Cokleisli, LoopFeedsSecondOutputsBack) {
  // Over functions from strings: d at a trace is 10 * its length; b reads d one step on.
  using FH = base::Fn<Hole(std::string)>;
  using LI = base::Lazy<int>;
  using In = std::pair<int, LI>;
  using WIn = base::Fn<In(std::string)>;
  auto k = C::cokleisli<FH, In>([](const WIn& w) {
    int a = w(std::string()).first;
    int b = a < 3 ? w(std::string("x")).second.force() + a : a;
    return std::pair<int, LI>(b, LI((a + 1) * 10));
  });
  auto l = Ar::loop(k);
  base::Fn<int(std::string)> input([](std::string m) { return int(m.size()); });
  EXPECT_EQ(l(input), 20);  // a = 0; d at "x" is (1 + 1) * 10.
  EXPECT_EQ(C::extend(l, input)("ab"), 40 + 2);
  EXPECT_EQ(C::extend(l, input)("abcd"), 4);
}

TEST(Combinators, LiftAndCompose) {
  auto w = ne<int>({1, 2, 3});
  EXPECT_EQ(Observe{}(C::liftW([](int x) { return x * x; }, w)), (std::vector<int>{1, 4, 9}));
  EXPECT_EQ(Observe{}(C::extendFlipped(w, sum)), Observe{}(C::extend(sum, w)));
  auto len = [](const base::NonEmpty<int>& v) { return int(v.length()); };
  EXPECT_EQ(C::coKleisliThen(sum, len)(w), 3);
  EXPECT_EQ(C::coKleisliAfter(len, sum)(w), 3);
  EXPECT_EQ(C::coKleisliAfter(sum, len)(w), 6);  // 3 + 2 + 1
}

TEST(Combinators, LiftW2AndLiftW3OnPairs) {
  using P = std::pair<std::string, int>;
  auto r2 = C::liftW2([](int a, int b) { return a - b; }, P("a", 5), P("b", 2));
  EXPECT_EQ(r2, P("ab", 3));
  auto r3 = C::liftW3([](int a, int b, int c) { return a * 100 + b * 10 + c; }, P("x", 1),
                      P("y", 2), P("z", 3));
  EXPECT_EQ(r3, P("xyz", 123));
  using F = base::Fn<int(int)>;
  auto flipped =
      C::coApplyFlipped(P("p", 4), std::pair<std::string, F>("q", F([](int x) { return x * 3; })));
  EXPECT_EQ(flipped, P("pq", 12));
}

TEST(Combinators, WfixSuffixSums) {
  using R = int;
  using F = base::Fn<R(const base::NonEmpty<R>&)>;
  // Each position adds its own number to the result one position on.
  std::vector<F> fs;
  for (int x : {1, 2, 3})
    fs.push_back(F(
        [x](const base::NonEmpty<R>& rs) { return rs.tail().null() ? x : x + rs.tail().head(); }));
  EXPECT_EQ(C::wfix(ne<F>(fs)), 6);
}

// A fixed point over Identity that is never read, or whose function fails, is released with
// its function.
TEST(Combinators, AnUnreadFixedPointIsReleased) {
  using LI = base::Identity<base::Lazy<int>>;
  auto token = std::make_shared<int>(3);
  {
    auto x = C::cfix<base::Identity<Hole>, int>([token](const LI&) { return *token; });
    auto u =
        C::kfix<int>(base::Identity<base::Fn<int(const LI&)>>{[token](const LI&) { return 1; }});
    auto bad = C::cfix<base::Identity<Hole>, int>(
        [token](const LI& self) { return self.value.force() + *token; });
    EXPECT_EQ(token.use_count(), 4);
    EXPECT_ANY_THROW(bad.value.force());
  }
  EXPECT_EQ(token.use_count(), 1);
  auto y = C::cfix<base::Identity<Hole>, int>([token](const LI&) { return *token + 1; });
  EXPECT_EQ(y.value.force(), 4);
}

TEST(Combinators, FixedPointsOverIdentityAndFunctions) {
  using L = base::Lazy<std::vector<int>>;
  // x == extend f x: f builds a value without needing its own.
  auto x = C::cfix<base::Identity<Hole>, std::vector<int>>([](const base::Identity<L>& self) {
    return L::defer([self] {
      (void)self;
      return std::vector<int>{1, 2};
    });
  });
  EXPECT_EQ(x.value.force(), (std::vector<int>{1, 2}));
  // A function that needs the value being defined gets the re-entrance error.
  auto bad = C::cfix<base::Identity<Hole>, int>(
      [](const base::Identity<base::Lazy<int>>& self) { return self.value.force() + 1; });
  EXPECT_ANY_THROW(bad.value.force());
  auto tagged = C::cfix<base::Tagged<struct T, Hole>, int>(
      [](const base::Tagged<T, base::Lazy<int>>&) { return 5; });
  EXPECT_EQ(tagged.value.force(), 5);
  auto u = C::kfix<int>(base::Identity<base::Fn<int(const base::Identity<base::Lazy<int>>&)>>{
      [](const base::Identity<base::Lazy<int>>&) { return 41; }});
  EXPECT_EQ(u.value.force(), 41);

  // Over functions from strings: x(m) is the length of m plus the value one "a" further,
  // stopping at length 3.
  // Over functions from strings: f gets the fixed point itself, shifted by the trace.
  std::vector<base::Fn<int(std::string)>> shifted;
  auto fx = C::cfixFn<int, std::string>([&shifted](const base::Fn<int(std::string)>& d) {
    shifted.push_back(d);
    return 7;
  });
  EXPECT_EQ(fx(std::string("q")), 7);
  ASSERT_EQ(shifted.size(), 1u);
  EXPECT_EQ(shifted[0](std::string("r")), 7);
  EXPECT_EQ(shifted.size(), 2u);
  // kfix: the function at trace m counts the "a"s to add until the trace is 3 long.
  auto count = C::kfix<int>(
      base::Fn<base::Fn<int(const base::Fn<int(std::string)>&)>(std::string)>([](std::string m) {
        return base::Fn<int(const base::Fn<int(std::string)>&)>(
            [n = m.size()](const base::Fn<int(std::string)>& u) {
              return n >= 3 ? 0 : 1 + u(std::string("a"));
            });
      }));
  EXPECT_EQ(count(std::string()), 3);
  EXPECT_EQ(count(std::string("bb")), 1);
}
