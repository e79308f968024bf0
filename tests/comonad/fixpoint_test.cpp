// wfix over every comonad: it gives its function's result when the function does not need its
// own value, and a broken contract (never a crash or a hang) when it does. Over comonads whose
// extend computes its results at once (Identity, pairs, ...) the values handed to the function
// stay deferred until read. loop, cfix and kfix have theirs in knot_test.cpp.
#include <gtest/gtest.h>
#include <pthread.h>
#include <rapidcheck.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "comonad/FixedPoints.hpp"
#include "qxbase/Monoids.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace C = Control::Comonad;
using base::Hole;
using base::Lazy;
using comonadtest::expectBroken;
using comonadtest::expectBrokenOnStack;
using comonadtest::kAtOnce;
using comonadtest::kOwnValue;
using comonadtest::kTooDeep;

namespace {

struct Tag;

// How a comonad's extend treats its function, and so what wfix does with functions that take
// plain results.
enum class Extend {
  AtOnce,  // calls it before returning: plain results are refused at the first nested call
  OnRead,  // calls it when a result is read: plain results work
};

// wfix over the kind WH, with containers made by make(f) (every position holding f):
//   - a function that ignores the results gives its own result, called once;
//   - one that reads the result at the focus (its own) is refused with ownText: at once
//     where the focus is one cell or a position compared with ==, by the stack guard where
//     each read makes it anew;
//   - functions that take plain results work where extend calls its function on read, and
//     are refused before any is called where it calls it at once; one that reads its own
//     plain result is refused with plainOwnText.
template <class WH, class Make>
void checkWfix(const char* name, Make make, Extend extend, const std::string& ownText,
               const std::string& plainOwnText = kTooDeep) {
  SCOPED_TRACE(name);
  using Results = base::Rebind<WH, Lazy<int>>;
  using F = base::Fn<int(const Results&)>;
  auto calls = std::make_shared<int>(0);
  EXPECT_EQ(C::wfix(make(F([calls](const Results&) { return ++*calls, 5; }))), 5);
  EXPECT_EQ(*calls, 1);
  const auto own = make(F([](const Results& r) { return C::extract(r).force() + 1; }));
  expectBroken([own] { (void)C::wfix(own); }, ownText);

  using Plain = base::Rebind<WH, int>;
  using G = base::Fn<int(const Plain&)>;
  *calls = 0;
  const auto plain = make(G([calls](const Plain&) { return ++*calls, 7; }));
  if (extend == Extend::OnRead) {
    EXPECT_EQ(C::wfix(plain), 7);
    EXPECT_EQ(*calls, 1);
    const auto plainOwn = make(G([](const Plain& r) { return C::extract(r) + 1; }));
    expectBroken([plainOwn] { (void)C::wfix(plainOwn); }, plainOwnText);
  } else {
    expectBroken([plain] { (void)C::wfix(plain); }, kAtOnce);
    EXPECT_EQ(*calls, 0);
  }
}

TEST(FixedPoints, WfixOverEveryComonad) {
  checkWfix<base::Identity<Hole>>(
      "Identity", [](auto f) { return base::Identity<decltype(f)>{f}; }, Extend::AtOnce, kOwnValue);
  checkWfix<base::Tagged<Tag, Hole>>(
      "Tagged", [](auto f) { return base::Tagged<Tag, decltype(f)>{f}; }, Extend::AtOnce,
      kOwnValue);
  checkWfix<std::pair<std::string, Hole>>(
      "pair", [](auto f) { return std::pair<std::string, decltype(f)>("e", f); }, Extend::AtOnce,
      kOwnValue);
  checkWfix<base::Arg<int, Hole>>(
      "Arg",
      [](auto f) {
        return base::Arg<int, decltype(f)>{1, f};
      },
      Extend::AtOnce, kOwnValue);
  checkWfix<base::IdentityT<base::Identity<Hole>, Hole>>(
      "IdentityT over Identity",
      [](auto f) {
        using X = decltype(f);
        return base::IdentityT<base::Identity<Hole>, X>{base::Identity<X>{f}};
      },
      Extend::AtOnce, kOwnValue);
  checkWfix<base::Sum<base::Identity<Hole>, base::NonEmpty<Hole>, Hole>>(
      "Sum, InL of Identity",
      [](auto f) {
        using X = decltype(f);
        return base::Sum<base::Identity<Hole>, base::NonEmpty<Hole>, X>(
            base::InL(base::Identity<X>{f}));
      },
      Extend::AtOnce, kOwnValue);
  checkWfix<base::NonEmpty<Hole>>(
      "NonEmpty",
      [](auto f) {
        using X = decltype(f);
        return base::NonEmpty<X>(f, base::List<X>::fromVector({f, f}));
      },
      Extend::OnRead, kOwnValue);
  checkWfix<base::Tree<Hole>>(
      "Tree",
      [](auto f) {
        using X = decltype(f);
        const base::Tree<X> leaf{Lazy<X>(f), base::List<base::Tree<X>>{}};
        return base::Tree<X>(Lazy<X>(f),
                             base::List<base::Tree<X>>::fromVector(std::vector{leaf, leaf}));
      },
      Extend::OnRead, kOwnValue);
  checkWfix<C::Trans::Env::EnvT<std::string, base::Identity<Hole>, Hole>>(
      "EnvT over Identity", [](auto f) { return C::Trans::Env::env(std::string("e"), f); },
      Extend::OnRead, kOwnValue);
  // Positions that are values of a monoid: reading p <> mempty from p is reading p.
  checkWfix<base::Fn<Hole(std::string)>>(
      "functions from strings",
      [](auto f) { return base::Fn<decltype(f)(std::string)>([f](std::string) { return f; }); },
      Extend::OnRead, kOwnValue, kOwnValue);
  checkWfix<C::Trans::Traced::TracedT<std::string, base::Identity<Hole>, Hole>>(
      "TracedT over Identity",
      [](auto f) { return C::Trans::Traced::traced<std::string>([f](std::string) { return f; }); },
      Extend::OnRead, kOwnValue, kOwnValue);
  // Each read of the focus of a store makes its value anew: the stack guard stops the reads.
  checkWfix<C::Trans::Store::StoreT<int, base::Identity<Hole>, Hole>>(
      "StoreT over Identity",
      [](auto f) { return C::Trans::Store::store([f](int) { return f; }, 0); }, Extend::OnRead,
      kTooDeep);
}

// The value at the focus read after the function has returned is computed anew (the
// function is called again), not refused: only a read while it runs needs the value before
// it exists.
TEST(FixedPoints, TheFocusReadAfterTheFunctionReturnsIsComputed) {
  using P = std::pair<Lazy<int>, int>;
  using Results = base::Identity<Lazy<P>>;
  auto calls = std::make_shared<int>(0);
  const base::Identity<base::Fn<P(const Results&)>> w{[calls](const Results& r) {
    ++*calls;
    return P(Lazy<int>::defer([r] { return r.value.force().second * 2; }), 21);
  }};
  const P p = C::wfix(w);
  EXPECT_EQ(p.second, 21);
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(p.first.force(), 42);
  EXPECT_EQ(*calls, 2);
}

// Other positions are read when asked, each computed once per read of its cell: a chain
// whose function at position i adds x_i to the result one position on, when flag i says so,
// equals the sum from the right; the functions called are exactly those of the positions the
// chain reaches, for both the deferred and the plain form.
QX_PROPERTY(FixedPoints, WfixOverAListIsTheSumFromTheRight) {
  const int x0 = testsupport::anyInt();
  const std::vector<std::pair<int, bool>> rest = testsupport::anyIntBoolPairs();
  const bool read0 = testsupport::anyBool();
  std::vector<std::pair<std::int64_t, bool>> xs{{x0, read0}};
  for (const auto& [x, r] : rest) xs.push_back({x, r});
  std::int64_t expected = 0;
  std::size_t reached = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    expected += xs[i].first;
    reached = i + 1;
    if (!xs[i].second) break;
  }

  using Deferred = base::NonEmpty<Lazy<std::int64_t>>;
  using Plain = base::NonEmpty<std::int64_t>;
  using F = base::Fn<std::int64_t(const Deferred&)>;
  using G = base::Fn<std::int64_t(const Plain&)>;
  auto calls = std::make_shared<std::size_t>(0);
  std::vector<F> fs;
  std::vector<G> gs;
  for (const auto& [x, r] : xs) {
    fs.push_back(F([calls, x, r](const Deferred& w) {
      ++*calls;
      return r && !w.tail().null() ? x + w.tail().head().force() : x;
    }));
    gs.push_back(G([calls, x, r](const Plain& w) {
      ++*calls;
      return r && !w.tail().null() ? x + w.tail().head() : x;
    }));
  }
  auto list = [](auto v) {
    auto h = v.front();
    v.erase(v.begin());
    return base::NonEmpty<decltype(h)>(h, base::List<decltype(h)>::fromVector(v));
  };
  RC_ASSERT(C::wfix(list(fs)) == expected);
  RC_ASSERT(*calls == reached);
  *calls = 0;
  RC_ASSERT(C::wfix(list(gs)) == expected);
  RC_ASSERT(*calls == reached);
}

// The same over functions from a monoid, position by position: the value at position p
// (a count of steps) adds x_p to the value at p + 1 when flag p says so; positions past the
// last read 0. Every read is one call of the function at its position.
QX_PROPERTY(FixedPoints, WfixOverFunctionsIsTheSumFromTheRight) {
  const std::vector<std::pair<int, bool>> xs = testsupport::anyIntBoolPairs();
  using M = base::Additive<int>;
  std::int64_t expected = 0;
  std::size_t reached = 1;  // positions called: each read one further on, up to past the last
  for (std::size_t i = 0; i < xs.size() && (expected += xs[i].first, xs[i].second); ++i) ++reached;

  using Deferred = base::Fn<Lazy<std::int64_t>(M)>;
  using Plain = base::Fn<std::int64_t(M)>;
  using F = base::Fn<std::int64_t(const Deferred&)>;
  using G = base::Fn<std::int64_t(const Plain&)>;
  auto calls = std::make_shared<std::size_t>(0);
  const auto at = [&xs](M p) -> std::pair<std::int64_t, bool> {
    const auto i = static_cast<std::size_t>(p.value);
    return i < xs.size() ? std::pair<std::int64_t, bool>(xs[i].first, xs[i].second)
                         : std::pair<std::int64_t, bool>(0, false);
  };
  const base::Fn<F(M)> fs([calls, at](M p) {
    return F([calls, x = at(p)](const Deferred& v) {
      ++*calls;
      return x.second ? x.first + v(M{1}).force() : x.first;
    });
  });
  const base::Fn<G(M)> gs([calls, at](M p) {
    return G([calls, x = at(p)](const Plain& v) {
      ++*calls;
      return x.second ? x.first + v(M{1}) : x.first;
    });
  });
  RC_ASSERT(C::wfix(fs) == expected);
  RC_ASSERT(*calls == reached);
  *calls = 0;
  RC_ASSERT(C::wfix(gs) == expected);
  RC_ASSERT(*calls == reached);
}

// Where the focus is made anew at each read (a traced value over a list), a function that
// reads its own value recurses until the stack guard stops it with the broken contract.
TEST(FixedPoints, TheStackGuardStopsARecursionWithoutEnd) {
  using WH = C::Trans::Traced::TracedT<std::string, base::NonEmpty<Hole>, Hole>;
  using Results = base::Rebind<WH, Lazy<int>>;
  using F = base::Fn<int(const Results&)>;
  using G = base::Fn<F(std::string)>;
  const G g([](std::string) { return F([](const Results& r) { return C::extract(r).force(); }); });
  const base::Rebind<WH, F> w{base::NonEmpty<G>(g, base::List<G>::fromVector(std::vector{g}))};
  expectBroken([w] { (void)C::wfix(w); }, kTooDeep);
}

// On small thread stacks too, every recursion without end is stopped with the broken
// contract, never an overflow: the guard keeps a least room free besides a quarter of the
// stack, and refuses at once on a stack smaller than that room.
TEST(FixedPoints, TheStackGuardHoldsOnSmallThreadStacks) {
  using Traced = C::Trans::Traced::TracedT<std::string, base::NonEmpty<Hole>, Hole>;
  using TracedResults = base::Rebind<Traced, Lazy<int>>;
  using TracedF = base::Fn<int(const TracedResults&)>;
  using TracedG = base::Fn<TracedF(std::string)>;
  const TracedG tracedOwn([](std::string) {
    return TracedF([](const TracedResults& r) { return C::extract(r).force(); });
  });
  const base::Rebind<Traced, TracedF> traced{
      base::NonEmpty<TracedG>(tracedOwn, base::List<TracedG>::fromVector(std::vector{tracedOwn}))};

  using Z = base::Additive<int>;
  using SZ = base::Fn<int(Z)>;
  const auto cycle = C::cfixFn<int, Z>([](const SZ& x) { return x(Z{1}) + x(Z{-1}); });

  using Store = C::Trans::Store::StoreT<int, base::Identity<Hole>, Hole>;
  using StoreResults = base::Rebind<Store, Lazy<int>>;
  using StoreF = base::Fn<int(const StoreResults&)>;
  const auto store = C::Trans::Store::store(
      [](int) { return StoreF([](const StoreResults& r) { return C::extract(r).force() + 1; }); },
      0);
  using StorePlain = base::Rebind<Store, int>;
  using StoreG = base::Fn<int(const StorePlain&)>;
  const auto storePlain = C::Trans::Store::store(
      [](int) { return StoreG([](const StorePlain& r) { return C::extract(r) + 1; }); }, 0);

  // Built and released on this thread's larger stack: the release nests too.
  base::Fn<int(std::string)> shifts([](std::string s) { return int(s.size()); });
  for (int i = 0; i < 20'000; ++i) shifts = C::duplicate(shifts)(std::string());

  const struct {
    const char* name;
    std::function<void()> body;
  } cases[] = {
      {"wfix over a traced list reading its own value", [traced] { (void)C::wfix(traced); }},
      {"cfixFn whose positions read each other", [cycle] { (void)cycle(Z{0}); }},
      {"wfix over a store reading its own deferred value", [store] { (void)C::wfix(store); }},
      {"wfix over a store reading its own value", [storePlain] { (void)C::wfix(storePlain); }},
      {"extract of 20000 nested shifts", [shifts] { (void)C::extract(shifts); }},
  };
  for (const std::size_t kib : {16, 20, 32, 64}) {
    const std::size_t bytes = kib * 1024;
    if (bytes < std::size_t(PTHREAD_STACK_MIN)) continue;  // no thread has so small a stack
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on a stack of " + std::to_string(kib) + " KiB");
      expectBrokenOnStack(bytes, c.body, kTooDeep);
    }
  }
}

}  // namespace
