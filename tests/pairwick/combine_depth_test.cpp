// Long chains of zipped and aligned values read on a small stack: zipWith and alignWith
// repeated a million times over one key or position, with the chain through either side.
// Each result names the elements it reads as its prerequisites, so reading the last one
// forces the chain in Lazy's loop, not one computation inside another.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Data/Pairwick.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Vector.hpp"
#include "support/Faults.hpp"
#include "support/SmallStack.hpp"

namespace {

namespace P = Data::Pairwick;
using I = std::int64_t;

constexpr I kLinks = testsupport::deepOfBuild(1000000);
constexpr std::size_t kStack = 256 * 1024;

const auto plus = [](I x, I y) { return x + y; };
// The sum of what is there.
const auto theseSum = [](const base::These<I, I>& t) {
  return (t.here() ? *t.here() : 0) + (t.there() ? *t.there() : 0);
};

struct ChainCase {
  std::string what;
  std::function<I(I links)> run;  // builds the chain of `links` combinations, reads the value
};

// Two cases of the operation op over containers of type C: c = op(c, start()) and
// c = op(start(), c), each `links` times from start(), then read(c).
template <class C, class Start, class Op, class Read>
void onBothSides(std::vector<ChainCase>& cases, const std::string& what, Start start, Op op,
                 Read read) {
  for (const bool left : {true, false})
    cases.push_back({what + (left ? ", chain on the left" : ", chain on the right"), [=](I links) {
                       C c = start();
                       for (I i = 0; i < links; ++i) c = left ? op(c, start()) : op(start(), c);
                       return read(c);
                     }});
}

std::vector<ChainCase> chainCases() {
  using OM = base::Map<I, I>;
  using IM = base::IntMap<I>;
  using S = base::Seq<I>;
  using V = base::Vector<I>;
  using NE = base::NonEmpty<I>;
  const auto zip = [](const auto& a, const auto& b) { return P::zipWith(plus, a, b); };
  const auto align = [](const auto& a, const auto& b) { return P::alignWith(theseSum, a, b); };
  const auto atKey = [](const auto& m) { return *m.lookup(7); };
  const auto om = [] { return OM::singleton(7, 1); };
  const auto im = [] { return IM::singleton(7, 1); };
  const auto sq = [] { return S::singleton(I{1}); };
  const auto ne = [] { return NE(I{1}); };
  const auto seqFirst = [](const S& s) { return s.index(0); };
  const auto neFirst = [](const NE& n) { return n.head(); };
  std::vector<ChainCase> cases;
  onBothSides<OM>(cases, "Map zipWith", om, zip, atKey);
  onBothSides<OM>(cases, "Map alignWith", om, align, atKey);
  onBothSides<IM>(cases, "IntMap zipWith", im, zip, atKey);
  onBothSides<IM>(cases, "IntMap alignWith", im, align, atKey);
  onBothSides<S>(cases, "Seq zipWith", sq, zip, seqFirst);
  onBothSides<S>(cases, "Seq alignWith", sq, align, seqFirst);
  onBothSides<NE>(cases, "NonEmpty zipWith", ne, zip, neFirst);
  // A vector's places wait on the places of the first operand only (Vector.hpp).
  const V one = V::singleton(1);
  cases.push_back({"Vector zipWith, chain on the left", [one](I links) {
                     V v = one;
                     for (I i = 0; i < links; ++i) v = P::zipWith(plus, v, one);
                     return v[0];
                   }});
  return cases;
}

// One case per row, so that the rows run in separate test shards.
class CombineChain : public ::testing::TestWithParam<std::size_t> {};
TEST_P(CombineChain, ReadsOnASmallStack) {
  const ChainCase c = chainCases()[GetParam()];
  I got = 0;
  testsupport::onSmallStackOfBuild(kStack, [&] { got = c.run(kLinks); });
  EXPECT_EQ(got, kLinks + 1);
}
INSTANTIATE_TEST_SUITE_P(CombineDepth, CombineChain,
                         ::testing::Range<std::size_t>(0, chainCases().size()), [](const auto& i) {
                           return faults::testName(std::string(chainCases()[i.param].what).c_str());
                         });

}  // namespace
