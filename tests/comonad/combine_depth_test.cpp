// Long chains of combined environments and stores read on a small stack: liftA2 and <@> of
// EnvT, and <@ and @> of StoreT, repeated a million times with the chain through either
// operand. Each combined field names the two fields it reads as its prerequisites, so reading
// the last one forces the chain in Lazy's loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Control/Comonad/Interface.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Monoids.hpp"
#include "support/Faults.hpp"
#include "support/SmallStack.hpp"

namespace {

namespace C = Control::Comonad;
namespace E = Control::Comonad::Trans::Env;
namespace St = Control::Comonad::Trans::Store;
using base::Hole;
using I = std::int64_t;
using Add = base::Additive<I>;
using EnvI = E::EnvT<Add, base::Identity<Hole>, I>;
using StoreI = St::StoreT<Add, base::Identity<Hole>, I>;

constexpr I kLinks = testsupport::deepOfBuild(1000000);
constexpr std::size_t kStack = 256 * 1024;

const auto plus = [](I x, I y) { return x + y; };

struct ChainCase {
  const char* what;
  std::function<I()> run;  // builds the chain, reads the combined field
};

std::vector<ChainCase> chainCases() {
  const auto env1 = [] { return E::env(Add{1}, I{1}); };
  const auto store1 = [] { return St::store([](Add q) { return q.value; }, Add{1}); };
  return {
      {"EnvT liftA2, value and environment, chain on the left",
       [=] {
         EnvI t = env1();
         for (I i = 0; i < kLinks; ++i) t = base::liftA2(plus, t, env1());
         return C::extract(t) + E::ask(t).value;
       }},
      {"EnvT liftA2, value and environment, chain on the right",
       [=] {
         EnvI t = env1();
         for (I i = 0; i < kLinks; ++i) t = base::liftA2(plus, env1(), t);
         return C::extract(t) + E::ask(t).value;
       }},
      {"EnvT <@, environment, chain on the left",
       [=] {
         EnvI t = env1();
         for (I i = 0; i < kLinks; ++i) t = C::coApplyLeft(t, env1());
         return 2 * E::ask(t).value;
       }},
      {"EnvT @>, environment, chain on the right",
       [=] {
         EnvI t = env1();
         for (I i = 0; i < kLinks; ++i) t = C::coApplyRight(env1(), t);
         return 2 * E::ask(t).value;
       }},
      // <@ and @> keep one side's function, so the value is that function at the position,
      // a deferred chain of <>.
      {"StoreT <@, function and position, chain on the left",
       [=] {
         StoreI t = store1();
         for (I i = 0; i < kLinks; ++i) t = C::coApplyLeft(t, store1());
         return C::extract(t) + St::pos(t).value;
       }},
      {"StoreT @>, function and position, chain on the right",
       [=] {
         StoreI t = store1();
         for (I i = 0; i < kLinks; ++i) t = C::coApplyRight(store1(), t);
         return C::extract(t) + St::pos(t).value;
       }},
  };
}

// One case per row, so that the rows run in separate test shards.
class CombineChain : public ::testing::TestWithParam<std::size_t> {};
TEST_P(CombineChain, ReadsOnASmallStack) {
  const ChainCase c = chainCases()[GetParam()];
  I got = 0;
  testsupport::onSmallStackOfBuild(kStack, [&] { got = c.run(); });
  EXPECT_EQ(got, 2 * (kLinks + 1));
}
INSTANTIATE_TEST_SUITE_P(CombineDepth, CombineChain,
                         ::testing::Range<std::size_t>(0, chainCases().size()), [](const auto& i) {
                           return faults::testName(std::string(chainCases()[i.param].what).c_str());
                         });

}  // namespace
