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
  const auto vecFirst = [](const V& v) { return v[0]; };
  const auto vec = [] { return V::singleton(1); };
  onBothSides<V>(cases, "Vector zipWith", vec, zip, vecFirst);
  onBothSides<V>(cases, "Vector alignWith", vec, align, vecFirst);
  onBothSides<V>(
      cases, "Vector izipWith", vec,
      [](const V& a, const V& b) {
        return P::izipWith([](std::size_t, I x, I y) { return x + y; }, a, b);
      },
      vecFirst);
  onBothSides<V>(
      cases, "Vector ialignWith", vec,
      [](const V& a, const V& b) {
        return P::ialignWith([](std::size_t, const base::These<I, I>& t) { return theseSum(t); }, a,
                             b);
      },
      vecFirst);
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

// An alignment that runs past the shorter vector reads only that vector's own places: of a
// slice of a longer array still pending, no place beyond the slice is computed, whichever
// side it is on and whichever side is read first.
TEST(VectorPairs, ReadNoPlacePastTheShorterVector) {
  using V = base::Vector<I>;
  for (const bool shortLeft : {true, false}) {
    SCOPED_TRACE(shortLeft ? "shorter on the left" : "shorter on the right");
    long computed = 0;
    const V big = V::generate(10, [&computed](std::size_t i) { return ++computed, I(i); });
    const V shorter = big.take(3);
    const V longer = V::generate(5, [](std::size_t i) { return I(10 * i); });
    const V aligned = shortLeft ? P::alignWith(theseSum, shorter, longer)
                                : P::alignWith(theseSum, longer, shorter);
    const V indexed =
        shortLeft
            ? P::ialignWith([](std::size_t, const base::These<I, I>& t) { return theseSum(t); },
                            shorter, longer)
            : P::ialignWith([](std::size_t, const base::These<I, I>& t) { return theseSum(t); },
                            longer, shorter);
    EXPECT_EQ(aligned[4], 40);
    EXPECT_EQ(indexed[3], 30);
    EXPECT_EQ(aligned.toVector(), (std::vector<I>{0, 11, 22, 30, 40}));
    EXPECT_EQ(indexed.toVector(), aligned.toVector());
    EXPECT_EQ(computed, 3);
  }
}

}  // namespace
