// The shared function handle and the tables of functions: calls, sharing, composition,
// release of long chains, the functor, applicative and monad laws of Fn<A(E)>, and
// distribution through Identity and functions.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qxbase/Distributive.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/FnInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "support/Property.hpp"

namespace {

using base::Fn;
using base::Hole;
using base::Identity;
using base::List;
using IntFn = Fn<int(int)>;

// A few functions to draw from: x -> a*x + b.
rc::Gen<IntFn> genFn() {
  // The upper bound of inRange is exclusive, so a runs from -3 to 3 and b from -5 to 5. At x = 13,
  // the largest argument sameOn tries, the result is at most 3 * 13 + 5 = 44, which leaves the
  // laws below room to nest and multiply these functions within int.
  return rc::gen::map(rc::gen::pair(rc::gen::inRange(-3, 4), rc::gen::inRange(-5, 6)),
                      [](std::pair<int, int> p) {
                        return IntFn([a = p.first, b = p.second](int x) { return a * x + b; });
                      });
}

// Functions compare by their values on a few arguments.
bool sameOn(const IntFn& f, const IntFn& g) {
  // Two points would settle equality for straight lines, but the laws also compare results of x /
  // 2 and e * y, which are not linear, hence both signs, zero and odd values.
  for (int x : {-7, -1, 0, 1, 2, 13})
    if (f(x) != g(x)) return false;
  return true;
}

TEST(Fn, CallsAndSharesItsClosure) {
  auto counter = std::make_shared<int>(0);
  const Fn<int(int)> f([counter](int x) { return x + ++*counter; });
  // One owner is the local variable, the other is the closure inside f.
  EXPECT_EQ(counter.use_count(), 2);
  const Fn<int(int)> g = f;  // one handle more, not one closure more
  EXPECT_EQ(counter.use_count(), 2);
  EXPECT_TRUE(base::identical(f, g));
  // The order of these two calls matters: the first raises the counter to 1 and gives 10 + 1, the
  // second raises the same counter to 2 and gives 10 + 2.
  EXPECT_EQ(f(10), 11);
  EXPECT_EQ(g(10), 12) << "both handles call the one closure";
  EXPECT_FALSE(base::identical(f, Fn<int(int)>([](int x) { return x; })));
}

TEST(Fn, TakesReferencesAndReturnsVoid) {
  std::string seen;
  // The closure holds a reference to seen, so seen has to outlive record.
  const Fn<void(const std::string&)> record([&seen](const std::string& s) { seen += s; });
  record("ab");
  record("c");
  EXPECT_EQ(seen, "abc");
  const Fn<std::size_t(const std::string&, int)> two(
      [](const std::string& s, int n) { return s.size() * n; });
  EXPECT_EQ(two("abc", 2), 6u);
}

TEST(Fn, ComposeRunsTheInnerFunctionFirst) {
  const IntFn twice([](int x) { return 2 * x; });
  const IntFn inc([](int x) { return x + 1; });
  // This is twice(6) = 12, while the swapped pair below is inc(10) = 11, so a reversed order would
  // fail both checks.
  EXPECT_EQ(base::compose(twice, inc)(5), 12);
  EXPECT_EQ(base::compose(inc, twice)(5), 11);
  EXPECT_EQ(base::constFn<int>(std::string("k"))(3), "k");
}

TEST(Fn, ALongChainIsCalledAndDroppedWithoutStackGrowth) {
  // A million composed handles: each closure holds the previous handle. Dropping the last
  // one releases them all through the iterative release.
  IntFn f([](int x) { return x; });
  const IntFn inc([](int x) { return x + 1; });
  // The new closure takes its own handle to the old f before the assignment replaces it, so no
  // link is released inside the loop.
  for (int i = 0; i < 1'000'000; ++i) f = base::compose(inc, f);
  // This drops the only handle to the outermost link, and with it the whole chain; a recursive
  // release would nest a million deep. The long chain is not called first, because a call needs
  // one frame per link.
  f = IntFn([](int x) { return -x; });
  EXPECT_EQ(f(4), -4);
  // A shorter chain is still called correctly (calling is recursive, one frame per link).
  IntFn g([](int x) { return x; });
  for (int i = 0; i < 1000; ++i) g = base::compose(inc, g);
  EXPECT_EQ(g(0), 1000);
}

TEST(Fn, IsAFunctorApplicativeAndMonadOverItsResult) {
  const IntFn g([](int x) { return x * 10; });
  EXPECT_EQ(base::fmap([](int y) { return std::to_string(y); }, g)(4), "40");
  EXPECT_EQ(base::as(std::string("c"), g)(4), "c");
  // Hole marks the result position, and the type of 7 fills it. The const in the type check comes
  // from the declaration of p.
  const auto p = base::pure<Fn<Hole(int)>>(7);
  static_assert(std::is_same_v<decltype(p), const Fn<int(int)>>);
  EXPECT_EQ(p(100), 7);
  const IntFn h([](int x) { return x + 1; });
  // Both functions get the same argument: g(3) = 30 and h(3) = 4, so the difference is 26.
  EXPECT_EQ(base::liftA2([](int a, int b) { return a - b; }, g, h)(3), 26);
  const Fn<IntFn(int)> fg([](int e) { return IntFn([e](int y) { return e * 100 + y; }); });
  // fg(2) gives y -> 200 + y and h(2) gives 3, hence 203.
  EXPECT_EQ(base::ap(fg, h)(2), 203);
  // bind reads the environment twice: once for g, once for the function k gives.
  const auto b = base::bind(g, [](int y) { return IntFn([y](int e) { return y + e; }); });
  // g(5) is 50, and the function built from 50 then adds the same environment: 50 + 5.
  EXPECT_EQ(b(5), 55);
  EXPECT_EQ(base::apply(fg, h)(2), 203);
  EXPECT_EQ(base::liftF2([](int a, int b) { return a * b; }, g, h)(2), 60);
  // join passes 3 twice: fg(3) gives y -> 300 + y, which is then called with 3.
  EXPECT_EQ(base::join(Fn<IntFn(int)>(fg))(3), 303);
}

TEST(Fn, NothingRunsBeforeTheResultIsCalled) {
  int calls = 0;
  const IntFn g([&calls](int x) {
    ++calls;
    return x;
  });
  const auto m = base::fmap([](int y) { return y + 1; }, g);
  const auto l = base::liftA2([](int a, int b) { return a + b; }, g, m);
  const auto b = base::bind(l, [&g](int) { return g; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(b(1), 1);
  // l calls g once directly and once through m, and bind then calls the g that its function
  // returned, so one call of b runs the counter three times.
  EXPECT_EQ(calls, 3);
}

TEST(Fn, Laws) {
  testsupport::expectProperty("functor laws", [] {
    const IntFn g = *genFn();
    const auto f1 = [](int x) { return x / 2; };
    const auto f2 = [](int x) { return x * 3 - 1; };
    RC_ASSERT(sameOn(base::fmap([](int x) { return x; }, g), g));
    // f1 and f2 do not commute, so a swapped order shows: f1(f2(1)) = 1, but f2(f1(1)) = -1.
    RC_ASSERT(
        sameOn(base::fmap([&](int x) { return f1(f2(x)); }, g), base::fmap(f1, base::fmap(f2, g))));
  });
  testsupport::expectProperty("applicative laws", [] {
    const IntFn g = *genFn();
    const IntFn h = *genFn();
    const int k = *rc::gen::inRange(-4, 5);
    const auto idf = base::pure<Fn<Hole(int)>>(IntFn([](int x) { return x; }));
    RC_ASSERT(sameOn(base::ap(idf, g), g));
    const auto addK = [k](int x) { return x + k; };
    RC_ASSERT(sameOn(base::ap(base::pure<Fn<Hole(int)>>(IntFn(addK)), base::pure<Fn<Hole(int)>>(3)),
                     base::pure<Fn<Hole(int)>>(addK(3))));
    // Subtraction is not commutative, so exchanging the results of g and h would be noticed.
    const auto sub = [](int a, int b) { return a - b; };
    RC_ASSERT(sameOn(
        base::liftA2(sub, g, h),
        base::ap(base::fmap([sub](int a) { return IntFn([=](int b) { return sub(a, b); }); }, g),
                 h)));
    RC_ASSERT(sameOn(base::apRight(g, h), h));
    RC_ASSERT(sameOn(base::apLeft(g, h), g));
  });
  testsupport::expectProperty("monad laws", [] {
    const IntFn m = *genFn();
    const IntFn g = *genFn();
    // k1(y) is the function e -> g(e) + y; it depends on both the value and the environment, so
    // bind cannot pass by dropping either.
    const auto k1 = [g](int y) { return base::fmap([y](int r) { return r + y; }, g); };
    const auto k2 = [](int y) { return IntFn([y](int e) { return e * y; }); };
    const int a = *rc::gen::inRange(-4, 5);
    RC_ASSERT(sameOn(base::bind(base::return_<Fn<Hole(int)>>(a), k1), k1(a)));
    RC_ASSERT(sameOn(base::bind(m, [](int y) { return base::return_<Fn<Hole(int)>>(y); }), m));
    RC_ASSERT(sameOn(base::bind(base::bind(m, k1), k2),
                     base::bind(m, [&](int y) { return base::bind(k1(y), k2); })));
  });
}

TEST(Distributive, FunctionsReadEveryElementAtTheArgument) {
  const std::vector<IntFn> fs{IntFn([](int x) { return x + 1; }),
                              IntFn([](int x) { return x * x; })};
  const Fn<std::vector<int>(int)> d = base::distribute(fs);
  EXPECT_EQ(d(3), (std::vector<int>{4, 9}));
  EXPECT_EQ(d(-2), (std::vector<int>{-1, 4}));
  const auto c = base::collect([](int k) { return IntFn([k](int x) { return k * x; }); },
                               std::optional<int>(5));
  EXPECT_EQ(c(2), std::optional<int>(10));
  // Over a lazy list, each element is read only when the result's element is.
  int calls = 0;
  const List<IntFn> lf = List<IntFn>::repeat(IntFn([&calls](int x) {
    ++calls;
    return x;
  }));
  // The list has no end, so distribute and the call ld(8) must both return without walking it.
  const auto ld = base::distribute(lf);
  const List<int> firstThree = ld(8).take(3);
  EXPECT_EQ(firstThree.toVector(), (std::vector<int>{8, 8, 8}));
  // Each of the three positions calls the shared function once, and no position past take(3) is
  // read.
  EXPECT_EQ(calls, 3);
}

TEST(Distributive, Identity) {
  const std::vector<Identity<int>> xs{{1}, {2}};
  EXPECT_EQ(base::distribute(xs), (Identity<std::vector<int>>{{1, 2}}));
  EXPECT_EQ(base::distributeM(xs), (Identity<std::vector<int>>{{1, 2}}));
  const auto c = base::collect([](int x) { return Identity<std::string>{std::string(x, 'a')}; },
                               std::optional<int>(2));
  EXPECT_EQ(c, (Identity<std::optional<std::string>>{std::string("aa")}));
  EXPECT_EQ(base::collectM([](int x) { return Identity<int>{x + 1}; }, std::vector<int>{1}),
            (Identity<std::vector<int>>{{2}}));
  // Identity holds the outer container of every element's value, in order.
  testsupport::expectProperty("distribute unwraps every element", [] {
    // Empty vectors can be drawn too; they must give an Identity holding an empty vector.
    const auto v = *rc::gen::container<std::vector<int>>(rc::gen::inRange(-9, 9));
    std::vector<Identity<int>> wrapped;
    for (int x : v) wrapped.push_back({x});
    RC_ASSERT((base::distribute(wrapped).value == v));
  });
}

}  // namespace
