// Long chains of combined values read on a small stack: a word count folded with insertWith,
// and each combining operation of the value-lazy map repeated a million times on one key,
// with the chain through either operand. Each combination names the values it reads as its
// prerequisites, so reading the last one forces the chain in Lazy's loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Array.hpp"
#include "Data/HashMap/Internal/Merge.hpp"
#include "support/Faults.hpp"
#include "support/SmallStack.hpp"

namespace {

namespace HM = Data::HashMap::Internal;
using base::Lazy;
using Counts = HM::HashMap<std::string, std::int64_t>;
using M = HM::HashMap<std::int64_t, std::int64_t>;

constexpr std::int64_t kLinks = testsupport::deepOfBuild(1000000);
constexpr std::size_t kStack = 256 * 1024;

const auto plus = [](std::int64_t x, std::int64_t y) { return x + y; };

TEST(CombineDepth, WordCountReadsOnASmallStack) {
  testsupport::onSmallStackOfBuild(kStack, [] {
    const std::string others[] = {"cat", "sat", "on", "mat"};
    Counts counts;
    for (std::int64_t i = 0; i < kLinks; ++i) {
      counts = HM::insertWith(plus, std::string("the"), Lazy<std::int64_t>(1), counts);
      if (i % 1000 == 0)
        counts = HM::insertWith(plus, others[(i / 1000) % 4], Lazy<std::int64_t>(1), counts);
    }
    ASSERT_TRUE(HM::lookup(std::string("the"), counts).has_value());
    EXPECT_EQ(HM::lookup(std::string("the"), counts)->force(), kLinks);
    std::int64_t rest = 0;
    for (const std::string& w : others) rest += HM::lookup(w, counts)->force();
    EXPECT_EQ(rest, kLinks / 1000);
  });
}

struct ChainCase {
  const char* what;
  std::function<M(const M& acc)> step;  // one combination on key 7
};

M one() { return HM::singleton<std::int64_t, std::int64_t>(7, 1); }

std::vector<ChainCase> chainCases() {
  const auto keyed = [](const std::int64_t& k, std::int64_t x, std::int64_t y) {
    return x + y + k - 7;
  };
  const auto succ = [](std::int64_t x) { return x + 1; };
  // A deferred value that names its input, as a caller's function of alter would return.
  const auto later = [succ](const Lazy<std::int64_t>& v) { return v.map(succ); };
  return {
      {"insertWith", [](const M& m) { return HM::insertWith(plus, 7, Lazy<std::int64_t>(1), m); }},
      {"insertWith, chain in the new value",
       [](const M& m) { return HM::insertWith(plus, 7, *HM::lookup(7, m), one()); }},
      {"adjust", [succ](const M& m) { return HM::adjust(succ, 7, m); }},
      {"alter",
       [later](const M& m) {
         return HM::alter(
             [later](const std::optional<Lazy<std::int64_t>>& o) {
               return std::optional<Lazy<std::int64_t>>(later(*o));
             },
             7, m);
       }},
      {"update",
       [later](const M& m) {
         return HM::update(
             [later](const Lazy<std::int64_t>& v) {
               return std::optional<Lazy<std::int64_t>>(later(v));
             },
             7, m);
       }},
      {"unionWith, chain on the left", [](const M& m) { return HM::unionWith(plus, m, one()); }},
      {"unionWith, chain on the right", [](const M& m) { return HM::unionWith(plus, one(), m); }},
      {"unionWithKey, chain on the left",
       [keyed](const M& m) { return HM::unionWithKey(keyed, m, one()); }},
      {"unionWithKey, chain on the right",
       [keyed](const M& m) { return HM::unionWithKey(keyed, one(), m); }},
      {"intersectionWith, chain on the left",
       [](const M& m) { return HM::intersectionWith(plus, m, one()); }},
      {"intersectionWith, chain on the right",
       [](const M& m) { return HM::intersectionWith(plus, one(), m); }},
      {"intersectionWithKey, chain on the left",
       [keyed](const M& m) { return HM::intersectionWithKey(keyed, m, one()); }},
      {"intersectionWithKey, chain on the right",
       [keyed](const M& m) { return HM::intersectionWithKey(keyed, one(), m); }},
      // The later pair's value is the chain: f(later, so far) reads it as its new value.
      {"fromListWith, chain in the later pair",
       [](const M& m) {
         const std::vector<std::pair<std::int64_t, Lazy<std::int64_t>>> ps{
             {7, Lazy<std::int64_t>(1)}, {7, *HM::lookup(7, m)}};
         return HM::fromListWith<std::int64_t, std::int64_t>(plus, ps);
       }},
      {"map", [succ](const M& m) { return HM::map(succ, m); }},
  };
}

// One case per row, so that the rows run in separate test shards.
class CombineChain : public ::testing::TestWithParam<std::size_t> {};
TEST_P(CombineChain, ReadsOnASmallStack) {
  const ChainCase c = chainCases()[GetParam()];
  std::int64_t got = 0;
  testsupport::onSmallStackOfBuild(kStack, [&] {
    M m = one();
    for (std::int64_t i = 0; i < kLinks; ++i) m = c.step(m);
    got = HM::lookup(7, m)->force();
  });
  EXPECT_EQ(got, kLinks + 1);
}
INSTANTIATE_TEST_SUITE_P(CombineDepth, CombineChain,
                         ::testing::Range<std::size_t>(0, chainCases().size()), [](const auto& i) {
                           return faults::testName(std::string(chainCases()[i.param].what).c_str());
                         });

// The arrays under the map: each slot of a mapped array waits on the slot it maps.
TEST(CombineDepth, ArrayMapChainReadsOnASmallStack) {
  namespace A = HM::Array;
  std::int64_t got = 0;
  testsupport::onSmallStackOfBuild(kStack, [&] {
    A::Array<std::int64_t> a = A::singleton<std::int64_t>(Lazy<std::int64_t>(1));
    for (std::int64_t i = 0; i < kLinks; ++i) a = A::map([](std::int64_t x) { return x + 1; }, a);
    got = A::index(a, 0);
  });
  EXPECT_EQ(got, kLinks + 1);
}

}  // namespace
