// Big-integer draws and the text forms of the generators, for both widths.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "System/Random/SplitMix.hpp"
#include "System/Random/SplitMix32.hpp"
#include "qxbase/Identical.hpp"
#include "kestrand/Support.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"
#include "support/Laws.hpp"
#include "support/MemoryLimit.hpp"
#include "support/TestTypes.hpp"

namespace SM = System::Random::SplitMix;
namespace SM32 = System::Random::SplitMix32;
using base::Integer;
using kestrand_test::drawsBetween;

namespace {

// The k-th draw (k from 1) of a generator, as a word of its width.
std::uint64_t kth(SM::SMGen g, std::uint64_t k) { return SM::outputMix64(g.seed + k * g.gamma); }
std::uint32_t kth(SM32::SMGen g, std::uint64_t k) {
  return SM32::outputMix32(static_cast<std::uint32_t>(g.seed + k * g.gamma));
}

// The range draw written from its definition with Integer arithmetic: returns the value and
// the number of draws used.
template <class G>
std::pair<Integer, std::uint64_t> integerModel(const Integer& lo, const Integer& hi, G g) {
  constexpr int bits = 8 * sizeof(g.seed);
  if (lo == hi) return {lo, 0};
  const Integer from = lo < hi ? lo : hi;
  const Integer r = lo < hi ? hi - lo : lo - hi;
  const Integer limb = Integer(1).shiftL(bits);
  int n = 0;
  Integer x = r;
  while (x >= limb) {
    x = x.shiftR(bits);
    ++n;
  }
  // The leading mask: all ones of the width down to x's highest bit.
  const Integer mask = Integer(1).shiftL(static_cast<std::int64_t>(x.bitLength())) - 1;
  for (std::uint64_t k = 0;;) {
    Integer acc = Integer(kth(g, ++k)) & mask;
    for (int i = 0; i < n; ++i) acc = acc.shiftL(bits) + Integer(kth(g, ++k));
    if (acc <= r) return {from + acc, k};
  }
}

// An integer of up to four 64-bit limbs, of either sign.
Integer fromLimbs(const std::vector<std::uint64_t>& limbs, bool negative) {
  Integer x;
  for (auto w : limbs) x = x.shiftL(64) + Integer(w);
  return negative ? -x : x;
}

template <class G>
void checkAgainstModel(G g, const Integer& lo, const Integer& hi) {
  auto [x, next] = nextInteger(lo, hi, g);
  const auto [mx, draws] = integerModel(lo, hi, g);
  RC_ASSERT(x == mx);
  RC_ASSERT(static_cast<std::uint64_t>(drawsBetween(g, next)) == draws);
  RC_ASSERT(x >= (lo < hi ? lo : hi));
  RC_ASSERT(x <= (lo < hi ? hi : lo));
}

QX_PROPERTY(NextInteger, MatchesTheModel) {
  const auto limbsGen = rc::gen::container<std::vector<std::uint64_t>>(
      *rc::gen::inRange(0, 4), rc::gen::arbitrary<std::uint64_t>());
  const Integer lo = fromLimbs(*limbsGen, *rc::gen::arbitrary<bool>());
  const Integer hi = *rc::gen::arbitrary<bool>()
                         ? lo + Integer(*rc::gen::inRange(0, 1000))
                         : fromLimbs(*limbsGen, *rc::gen::arbitrary<bool>());
  checkAgainstModel(
      SM::seedSMGen(*rc::gen::arbitrary<std::uint64_t>(), *rc::gen::arbitrary<std::uint64_t>()), lo,
      hi);
  checkAgainstModel(
      SM32::seedSMGen(*rc::gen::arbitrary<std::uint32_t>(), *rc::gen::arbitrary<std::uint32_t>()),
      lo, hi);
}

TEST(NextInteger, EqualBoundsDrawNothing) {
  const SM::SMGen g = SM::mkSMGen(3);
  auto [x, next] = nextInteger(5, 5, g);
  EXPECT_EQ(x, 5);
  EXPECT_TRUE(base::identical(next, g));
  const SM32::SMGen h = SM32::mkSMGen(3);
  auto [y, next32] = nextInteger(5, 5, h);
  EXPECT_EQ(y, 5);
  EXPECT_TRUE(base::identical(next32, h));
}

TEST(NextInteger, BoundsInEitherOrderDrawTheSame) {
  SM::SMGen g = SM::mkSMGen(11);
  std::vector<int> counts(11);
  for (int i = 0; i < 5000; ++i) {
    auto [a, ga] = nextInteger(10, 1, g);
    auto [b, gb] = nextInteger(1, 10, g);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ga.seed, gb.seed);
    ASSERT_TRUE(a >= 1 && a <= 10);
    ++counts[static_cast<std::size_t>(a.lowWord())];
    g = ga;
  }
  for (int v = 1; v <= 10; ++v) EXPECT_GT(counts[static_cast<std::size_t>(v)], 400) << v;
}

TEST(NextInteger, LimbCounts) {
  const Integer word = Integer(~std::uint64_t{0});  // 2^64 - 1
  const Integer twoTo64 = word + 1;
  for (std::uint64_t s = 0; s < 200; ++s) {
    const SM::SMGen g = SM::mkSMGen(s);
    // 2^64 - 1: a full leading limb, never rejected, one draw.
    auto [a, ga] = nextInteger(0, word, g);
    EXPECT_EQ(drawsBetween(g, ga), 1u);
    EXPECT_EQ(a, Integer(kth(g, 1)));
    // 2^64: a leading limb of 1 with mask 1, then one more limb: two draws per attempt.
    auto [b, gb] = nextInteger(0, twoTo64, g);
    EXPECT_EQ(drawsBetween(g, gb) % 2, 0u);
    EXPECT_TRUE(b <= twoTo64);
    if ((kth(g, 1) & 1) == 0) {
      EXPECT_EQ(drawsBetween(g, gb), 2u);
      EXPECT_EQ(b, Integer(kth(g, 2)));
    }
  }
  // Negative ranges far from zero.
  const Integer lo = -twoTo64.shiftL(100);
  auto [c, gc] = nextInteger(lo, lo + 3, SM::mkSMGen(1));
  EXPECT_TRUE(c >= lo && c <= lo + 3);
  EXPECT_GE(drawsBetween(SM::mkSMGen(1), gc), 1u);
}

// A range of a million bits when memory runs out: the draw, for either word width, completes
// with the value it gives without a limit or throws std::bad_alloc with its bounds intact and
// nothing leaked, wherever the limit falls (the drawn limbs, the result); it never ends the
// process.
TEST(NextInteger, RunningOutOfMemoryThrowsBadAlloc) {
  if (!testsupport::memoryLimitsApply()) GTEST_SKIP() << "address-space limits do not apply";
  const Integer lo = -Integer(1).shiftL(999'999);
  const Integer hi = Integer(1).shiftL(999'999) - 1;
  const Integer want64 = nextInteger(lo, hi, SM::mkSMGen(5)).first;
  const Integer want32 = nextInteger(lo, hi, SM32::mkSMGen(5)).first;
  const auto intact = [&] { return hi.bitLength() == 999'999 && hi + lo == -1; };
  const std::vector<testsupport::MemoryProbe> probes = {
      {"SplitMix", [&] { return nextInteger(lo, hi, SM::mkSMGen(5)).first == want64; }, intact},
      {"SplitMix32", [&] { return nextInteger(lo, hi, SM32::mkSMGen(5)).first == want32; }, intact},
  };
  testsupport::expectCleanFailureWhereverMemoryEnds(probes, std::size_t{64} << 10,
                                                    std::size_t{1} << 20);
}

using testsupport::showAt;

TEST(GeneratorText, Renders) {
  const std::pair<std::string, std::string> cases[] = {
      {base::show(SM::SMGen{1, 3}), "SMGen 1 3"},
      {showAt(10, SM::SMGen{1, 3}), "SMGen 1 3"},
      {showAt(11, SM::SMGen{1, 3}), "(SMGen 1 3)"},
      {base::show(SM::SMGen{~0ULL, 0}), "SMGen 18446744073709551615 0"},
      {base::show(SM32::SMGen{1, 3}), "SMGen 1 3"},
      {showAt(11, SM32::SMGen{1, 3}), "(SMGen 1 3)"},
      {base::show(SM32::SMGen{0xffffffffu, 7}), "SMGen 4294967295 7"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  std::string out;
  base::showList(std::vector<SM::SMGen>{{1, 3}, {5, 7}}, out);
  EXPECT_EQ(out, "[SMGen 1 3,SMGen 5 7]");
}

// Every parse of text at precedence d, as (seed, gamma, rest).
template <class G>
std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> readsAt(int d,
                                                                           std::string_view text) {
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> out;
  for (const auto& [g, rest] : base::readsPrec<G>(d, text))
    out.emplace_back(g.seed, g.gamma, std::string(rest));
  return out;
}

TEST(GeneratorText, Reads) {
  using Parses = std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>>;
  struct Case {
    int d;
    std::string text;
    Parses parses64, parses32;
  };
  const Parses none;
  const Parses oneThree = {{1, 3, ""}};
  const Case cases[] = {
      {0, "SMGen 1 3", oneThree, oneThree},
      {10, "SMGen 1 3", oneThree, oneThree},
      {0, "SMGen 1 2", none, none},  // an even gamma is refused, not made odd
      {11, "SMGen 1 3", none, none},
      {11, "(SMGen 1 3)", oneThree, oneThree},
      {11, " ( (SMGen\t1  3) ) ", {{1, 3, " "}}, {{1, 3, " "}}},
      {0, "SMGen 1 3 tail", {{1, 3, " tail"}}, {{1, 3, " tail"}}},
      {0, "SMGen 4294967295 7", {{4294967295u, 7, ""}}, {{4294967295u, 7, ""}}},
      {0, "SMGen 4294967296 7", {{4294967296u, 7, ""}}, none},
      {0, "SMGen 18446744073709551615 1", {{~0ULL, 1, ""}}, none},
      {0, "SMGen 18446744073709551616 1", none, none},
      {0, "SMGen (-1) 3", none, none},
      {0, "SMGen 1", none, none},
      {0, "SMGen1 3", none, none},
      {0, "SMGen 1 3.0", none, none},
      {0, "smgen 1 3", none, none},
      {0, "", none, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readsAt<SM::SMGen>(c.d, c.text), c.parses64) << c.d << " " << c.text;
    EXPECT_EQ(readsAt<SM32::SMGen>(c.d, c.text), c.parses32) << c.d << " " << c.text;
  }
}

TEST(GeneratorText, RendersThenReadsBack) {
  const auto seedAndGamma = rc::gen::arbitrary<std::pair<std::uint64_t, std::uint64_t>>();
  testsupport::checkShowRead(
      rc::gen::map(seedAndGamma, [](const auto& p) { return SM::seedSMGen(p.first, p.second); }),
      kestrand_test::sameGen<SM::SMGen>);
  testsupport::checkShowRead(rc::gen::map(seedAndGamma,
                                          [](const auto& p) {
                                            return SM32::seedSMGen(
                                                static_cast<std::uint32_t>(p.first),
                                                static_cast<std::uint32_t>(p.second));
                                          }),
                             kestrand_test::sameGen<SM32::SMGen>);
}

// Reading generators in a static object's destructor: the parsers (made on the first reading)
// are never destroyed.
bool readsGenerators() {
  const auto g = base::readMaybe<SM::SMGen>("SMGen 1 3");
  const auto g32 = base::readMaybe<SM32::SMGen>("(SMGen 4294967295 7)");
  return g && g->seed == 1 && g->gamma == 3 && g32 && g32->seed == 4294967295u && g32->gamma == 7 &&
         !base::readMaybe<SM::SMGen>("SMGen 1 2");
}

TEST(GeneratorText, ReadsInAStaticObjectsDestructor) {
  testsupport::expectRightInStaticDestructor("generators", readsGenerators);
}

}  // namespace
