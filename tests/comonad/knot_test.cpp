// loop, cfix and kfix over the comonads: they give their function's result when it does not
// need its own value, and a broken contract (never a crash or a hang) when it does; a chain of
// shifts deeper than the stack is refused too. wfix has its tests in fixpoint_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Control/Comonad.hpp"
#include "comonad/FixedPoints.hpp"
#include "qxbase/Monoids.hpp"

namespace C = Control::Comonad;
namespace Ar = Control::Arrow;
using base::Hole;
using base::Lazy;
using comonadtest::expectBroken;
using comonadtest::kOwnValue;
using comonadtest::kTooDeep;

namespace {

struct Tag;

// loop over every comonad with ComonadApply: k (a, d) = (a + d, 10) at a focus holding 5
// gives 15 once its first output is read; reading the fed-back value at its own position
// before k returns is refused.
template <class WH, class Make>
void checkLoop(const char* name, Make make, const std::string& ownText) {
  SCOPED_TRACE(name);
  using In = std::pair<int, Lazy<int>>;
  using Out = std::pair<Lazy<int>, Lazy<int>>;
  auto k = C::cokleisli<WH, In>([](const base::Rebind<WH, In>& w) {
    const In& p = C::extract(w);
    return Out(Lazy<int>::defer([p] { return p.first + p.second.force(); }), Lazy<int>(10));
  });
  EXPECT_EQ(Ar::loop(k)(make(5)).force(), 15);

  auto eager = C::cokleisli<WH, In>([](const base::Rebind<WH, In>& w) {
    const In& p = C::extract(w);
    return Out(Lazy<int>(p.first + p.second.force()), Lazy<int>(10));
  });
  expectBroken([eager, w = make(5)] { (void)Ar::loop(eager)(w); }, ownText);
}

TEST(FixedPoints, LoopOverEveryComonadApply) {
  checkLoop<base::Identity<Hole>>(
      "Identity", [](int x) { return base::Identity<int>{x}; }, kOwnValue);
  checkLoop<std::pair<std::string, Hole>>(
      "pair", [](int x) { return std::pair<std::string, int>("e", x); }, kOwnValue);
  checkLoop<base::NonEmpty<Hole>>(
      "NonEmpty",
      [](int x) {
        return base::NonEmpty<int>(x, base::List<int>::fromVector({1, 2}));
      },
      kOwnValue);
  checkLoop<base::Tree<Hole>>(
      "Tree",
      [](int x) {
        return base::Tree<int>(Lazy<int>(x),
                               base::List<base::Tree<int>>::fromVector({base::Tree<int>(1)}));
      },
      kOwnValue);
  checkLoop<base::Fn<Hole(std::string)>>(
      "functions from strings",
      [](int x) { return base::Fn<int(std::string)>([x](std::string) { return x; }); }, kOwnValue);
}

// cfix and kfix: a function that reads the value being defined is refused (the deferred
// cell's re-entrance error, or the read of its own position over functions); one that reads
// the other positions in a cycle recurses until the stack guard stops it.
TEST(FixedPoints, CfixAndKfixRefuseAFunctionThatNeedsItsOwnValue) {
  using LI = base::Identity<Lazy<int>>;
  using TI = base::Tagged<Tag, Lazy<int>>;
  using KF = base::Fn<int(const LI&)>;
  const std::string reentered = "forced from inside its own computation";
  const auto reads =
      C::cfix<base::Identity<Hole>, int>([](const LI& x) { return x.value.force(); });
  expectBroken([reads] { (void)reads.value.force(); }, reentered);
  const auto tagged =
      C::cfix<base::Tagged<Tag, Hole>, int>([](const TI& x) { return x.value.force(); });
  expectBroken([tagged] { (void)tagged.value.force(); }, reentered);
  const auto kreads =
      C::kfix<int>(base::Identity<KF>{KF([](const LI& x) { return x.value.force(); })});
  expectBroken([kreads] { (void)kreads.value.force(); }, reentered);

  using S = base::Fn<int(std::string)>;
  using G = base::Fn<int(const S&)>;
  const auto fnReads = C::cfixFn<int, std::string>([](const S& x) { return x(std::string()); });
  expectBroken([fnReads] { (void)fnReads(std::string("a")); }, kOwnValue);
  const auto fnKreads = C::kfix<int>(base::Fn<G(std::string)>(
      [](std::string) { return G([](const S& u) { return u(std::string()) + 1; }); }));
  expectBroken([fnKreads] { (void)fnKreads(std::string("b")); }, kOwnValue);

  // Over functions from the integers under addition: the value at p reads p + 1 and p - 1.
  using Z = base::Additive<int>;
  using SZ = base::Fn<int(Z)>;
  const auto cycle = C::cfixFn<int, Z>([](const SZ& x) { return x(Z{1}) + x(Z{-1}); });
  expectBroken([cycle] { (void)cycle(Z{0}); }, kTooDeep);
}

// A chain of shifts of a function from a monoid deeper than the stack allows is refused, not
// a crash: each shift nests one call. (The chain is built and released on this thread's
// larger stack: its release nests too.)
TEST(FixedPoints, AChainOfShiftsDeeperThanTheStackIsRefused) {
  base::Fn<int(std::string)> f([](std::string s) { return int(s.size()); });
  for (int i = 0; i < 20'000; ++i) f = C::duplicate(f)(std::string());
  expectBroken([f] { (void)C::extract(f); }, kTooDeep);
}

}  // namespace
