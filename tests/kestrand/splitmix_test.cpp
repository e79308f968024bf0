/*
 * Checks a splittable 64-bit generator, a value made of a seed and a gamma, against fixed vectors,
 * direct arithmetic and the interfaces built on it. A draw returns a word together with the next
 * generator and leaves its argument alone, so several kinds of draw can start from one g and be
 * compared. The central rule is that draw k equals outputMix64(seed + k * gamma), modulo 2^64;
 * kthDraw computes it in one step while the tests advance real generators draw by draw. Bounded
 * draws are compared with maskModel, which returns the accepted value and the number of words
 * used, and drawsBetween checks that the generator moved by that number.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "System/Random/SplitMix.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/List.hpp"
#include "kestrand/Support.hpp"
#include "support/Property.hpp"

using kestrand_test::drawingNext;
using kestrand_test::drawsBetween;
using Words = std::pair<std::uint64_t, std::uint64_t>;

// The generator's names are used unqualified in this file only.
namespace splitmix_test {
using namespace System::Random::SplitMix;
namespace {

constexpr std::uint64_t ones = ~std::uint64_t{0};

// The k-th draw (k from 1) of a generator.
std::uint64_t kthDraw(SMGen g, std::uint64_t k) { return outputMix64(g.seed + k * g.gamma); }

TEST(SplitMix, SeedingVectors) {
  EXPECT_EQ(unseedSMGen(mkSMGen(0)), Words(0, 0xe220a8397b1dcdafULL));
  // A draw adds gamma to the seed before mixing. The seed here is 0, so the new seed equals gamma,
  // which is why both words of the second pair are the same.
  auto [w, g] = nextWord64(mkSMGen(0));
  EXPECT_EQ(w, 0x9474f0eb06d79fd8ULL);
  EXPECT_EQ(unseedSMGen(g), Words(0xe220a8397b1dcdafULL, 0xe220a8397b1dcdafULL));

  // mkSMGen 12: the mixed gamma 0x943ff9fc99de8f03 has 23 transitions, so it is replaced.
  constexpr std::uint64_t mixed = 0x943ff9fc99de8f03ULL;
  // The count covers adjacent bits that differ, plus the top bit. XOR with the alternating pattern
  // 0xaa... inverts each of those 64 positions, so 23 becomes 64 - 23 = 41, above the minimum of
  // 24 that the split property asserts.
  EXPECT_EQ(std::popcount(mixed ^ (mixed >> 1)), 23);
  EXPECT_EQ(mixed ^ 0xaaaaaaaaaaaaaaaaULL, 0x3e955356337425a9ULL);
  EXPECT_EQ(mkSMGen(12).gamma, 0x3e955356337425a9ULL);
  EXPECT_EQ(mkSMGen(12).seed, outputMix64(12));

  // The low bit of gamma is forced on, so 4 becomes 5. An odd gamma makes seed + k * gamma pass
  // through all 2^64 values before repeating. Building SMGen{6, 4} directly skips this step.
  EXPECT_EQ(unseedSMGen(seedSMGen(5, 4)), Words(5, 5));
  EXPECT_EQ(unseedSMGen(seedSMGen_({5, 4})), Words(5, 5));
  EXPECT_EQ(unseedSMGen(SMGen{6, 4}), Words(6, 4));  // stored words come back unchanged
}

// A generator has a text form but no hashing table: it streams and formats, and has no
// std::hash.
static_assert(base::InteropShow<SMGen> && !base::InteropHashable<SMGen>);

TEST(SplitMix, StreamAndFormatWriteTheTextForm) {
  const SMGen g{6, 4};
  std::ostringstream os;
  os << g;
  EXPECT_EQ(os.str(), base::show(g));
  EXPECT_EQ(fmt::format("{}", g), base::show(g));
  EXPECT_EQ(base::show(g), "SMGen 6 4");
}

TEST(SplitMix, SplitVector) {
  // With seed 0, the first half's seed is twice gamma modulo 2^64: the doubling of
  // 0xe220a8397b1dcdaf loses its top carry and leaves 0xc4415072f63b9b5e. The second half's seed
  // is the parent's first draw, the word pinned in SeedingVectors.
  auto [a, b] = splitSMGen(mkSMGen(0));
  EXPECT_EQ(unseedSMGen(a), Words(0xc4415072f63b9b5eULL, 0xe220a8397b1dcdafULL));
  EXPECT_EQ(unseedSMGen(b), Words(0x9474f0eb06d79fd8ULL, 0xd49ffe2f0ef90131ULL));
}

QX_PROPERTY(SplitMix, DrawsFollowSeedPlusKGamma) {
  const std::uint64_t seed = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint64_t gamma = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint8_t n = *rc::gen::arbitrary<std::uint8_t>();
  SMGen g0 = seedSMGen(seed, gamma), g = g0;
  // For n = 0 the loop is skipped and drawsBetween must report 0. The expected words come from
  // g0.gamma, not from the raw gamma, because seeding may have changed its low bit.
  for (std::uint64_t k = 1; k <= n; ++k) {
    auto [w, next] = nextWord64(g);
    RC_ASSERT(w == kthDraw(g0, k));
    g = next;
  }
  RC_ASSERT(drawsBetween(g0, g) == n);
  RC_ASSERT(g.gamma == g0.gamma);
}

QX_PROPERTY(SplitMix, SplitIsTwoDrawsAndANewGenerator) {
  const std::uint64_t seed = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint64_t gamma = *rc::gen::arbitrary<std::uint64_t>();
  const SMGen g = seedSMGen(seed, gamma);
  auto [a, b] = splitSMGen(g);
  RC_ASSERT(a.gamma == g.gamma);
  RC_ASSERT(drawsBetween(g, a) == 2u);
  // The first step's output seeds the new generator; the second step's unmixed position goes
  // through gammaMix64 to give its gamma. Swapping the two roles would change every stream made by
  // splitting.
  RC_ASSERT(b.seed == kthDraw(g, 1));
  RC_ASSERT(b.gamma == gammaMix64(g.seed + 2 * g.gamma));
  RC_ASSERT(b.gamma % 2 == 1);
  RC_ASSERT(std::popcount(b.gamma ^ (b.gamma >> 1)) >= 24);
}

QX_PROPERTY(SplitMix, DerivedDrawsTakeOneWord) {
  const std::uint64_t seed = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint64_t gamma = *rc::gen::arbitrary<std::uint64_t>();
  const SMGen g = seedSMGen(seed, gamma);
  const std::uint64_t w = kthDraw(g, 1);
  // Each form below starts again from the same g, so all of them must be functions of the single
  // word w.
  auto [w32, g1] = nextWord32(g);
  RC_ASSERT(w32 == static_cast<std::uint32_t>(w));
  auto [hi, lo, g2] = nextTwoWord32(g);
  RC_ASSERT(hi == static_cast<std::uint32_t>(w >> 32));
  RC_ASSERT(lo == static_cast<std::uint32_t>(w));
  auto [i, g3] = nextInt(g);
  RC_ASSERT(static_cast<std::uint64_t>(i) == w);
  auto [d, g4] = nextDouble(g);
  // Dropping 11 bits leaves 53, the precision of a double, and the divisor is 2^53. Both steps are
  // exact, so equality is the right comparison and the result stays below 1.
  RC_ASSERT(d == static_cast<double>(w >> 11) / 9007199254740992.0);
  RC_ASSERT(d >= 0.0 && d < 1.0);
  auto [f, g5] = nextFloat(g);
  // The float uses only the low half of the word: 32 bits less 8 leaves 24, divided by 2^24.
  RC_ASSERT(f == static_cast<float>((w & 0xffffffffu) >> 8) / 16777216.0f);
  RC_ASSERT(f >= 0.0f && f < 1.0f);
  for (SMGen next : {g1, g2, g3, g4, g5}) RC_ASSERT(drawsBetween(g, next) == 1u);
}

TEST(SplitMix, FloatingExtremes) {
  EXPECT_EQ(nextDouble(drawingNext(ones)).first, 1.0 - 0x1.0p-53);
  // 0x7ff fills just the 11 bits that are discarded, so a nonzero word still gives 0.0.
  EXPECT_EQ(nextDouble(drawingNext(0x7ff)).first, 0.0);
  EXPECT_EQ(nextFloat(drawingNext(0xffffffffULL)).first, 1.0f - 0x1.0p-24f);
  // The set high half must have no effect, and the low half 0xff vanishes in the shift by 8.
  EXPECT_EQ(nextFloat(drawingNext(0xffffffff000000ffULL)).first, 0.0f);
  EXPECT_EQ(nextInt(drawingNext(ones)).first, -1);
}

// Mask and rejection, written from the definition with the mask built by smearing bits.
std::pair<std::uint64_t, std::uint64_t> maskModel(std::uint64_t r, SMGen g, bool low32) {
  // For r = 9 (binary 1001) the shifts by 1 and 2 give 1101 and then 1111, so the mask is 15 and
  // masked draws from 10 to 15 are rejected. At least half of the masked values are accepted, so
  // the unbounded loop is expected to end within a few draws.
  std::uint64_t mask = low32 ? (r | 1) : r;
  for (int s = 1; s < 64; s *= 2) mask |= mask >> s;
  for (std::uint64_t k = 1;; ++k) {
    std::uint64_t w = kthDraw(g, k);
    if (low32) w &= 0xffffffffu;
    if ((w & mask) <= r) return {w & mask, k};
  }
}

QX_PROPERTY(SplitMix, BoundedWordsMatchTheModel) {
  const std::uint64_t seed = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint64_t gamma = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint64_t r0 = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint8_t bits = *rc::gen::arbitrary<std::uint8_t>();
  const SMGen g = seedSMGen(seed, gamma);
  const std::uint64_t r = r0 >> (bits % 64);  // ranges of every width
  auto [x, g1] = bitmaskWithRejection64_(r, g);
  const auto [mx, mk] = maskModel(r, g, false);
  RC_ASSERT(x == mx);
  RC_ASSERT(drawsBetween(g, g1) == mk);

  const auto r32 = static_cast<std::uint32_t>(r);
  auto [y, g2] = bitmaskWithRejection32_(r32, g);
  const auto [my, mk32] = maskModel(r32, g, true);
  RC_ASSERT(y == my);
  RC_ASSERT(drawsBetween(g, g2) == mk32);

  // The forms without the underscore take the exclusive bound r + 1. For r = 2^64 - 1 that would
  // wrap to 0, which is a broken contract, so the case is left out; the 32-bit check below does
  // the same.
  if (r != ones) {
    auto [z, g3] = bitmaskWithRejection64(r + 1, g);
    RC_ASSERT(z == x);
    RC_ASSERT(g3.seed == g1.seed);
  }
  if (r32 != 0xffffffffu) {
    auto [z, g4] = bitmaskWithRejection32(r32 + 1, g);
    RC_ASSERT(z == y);
    RC_ASSERT(g4.seed == g2.seed);
  }
}

TEST(SplitMix, BoundedWordEdges) {
  // n = 1 (r = 0): mask 0, so 0 after exactly one draw, whatever the draw.
  for (std::uint64_t w : {std::uint64_t{0}, std::uint64_t{1}, ones}) {
    const SMGen g = drawingNext(w);
    auto [x, g1] = bitmaskWithRejection64(1, g);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(drawsBetween(g, g1), 1u);
  }
  // The 32-bit form takes its mask from r | 1 and so draws until a low bit is 0.
  const SMGen odd = drawingNext(3, 5);
  // The later bound of two draws depends on this: with r = 0 the mask is 1, so an odd first word
  // is rejected.
  ASSERT_EQ(kthDraw(odd, 1) & 1, 1u);
  auto [y, g2] = bitmaskWithRejection32(1, odd);
  EXPECT_EQ(y, 0u);
  EXPECT_EQ(drawsBetween(odd, g2), maskModel(0, odd, true).second);
  EXPECT_GE(drawsBetween(odd, g2), 2u);
  // r = 2^64 - 1 returns the draw itself.
  EXPECT_EQ(bitmaskWithRejection64_(ones, drawingNext(0x0123456789abcdefULL)).first,
            0x0123456789abcdefULL);
  EXPECT_EQ(bitmaskWithRejection32_(0xffffffffu, drawingNext(0x0123456789abcdefULL)).first,
            0x89abcdefu);
}

TEST(SplitMix, BoundedWordOfZeroIsABrokenContract) {
  namespace SM32 = System::Random::SplitMix32;
  struct Case {
    std::function<void()> call;
    const char* text;
    const char* module;
    int line;
  };
  const Case cases[] = {
      {[] { (void)bitmaskWithRejection64(0, mkSMGen(1)); }, "bitmaskWithRejection64 0", "SplitMix",
       302},
      {[] { (void)bitmaskWithRejection32(0, mkSMGen(1)); }, "bitmaskWithRejection32 0", "SplitMix",
       288},
      {[] { (void)SM32::bitmaskWithRejection64(0, SM32::mkSMGen(1)); }, "bitmaskWithRejection64 0",
       "SplitMix32", 283},
      {[] { (void)SM32::bitmaskWithRejection32(0, SM32::mkSMGen(1)); }, "bitmaskWithRejection32 0",
       "SplitMix32", 270},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call returns normally, so a missing exception fails the test.
      ADD_FAILURE() << c.text;
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), c.text);
      const base::CallSite site{.function = "error",
                                .package = "kestrand",
                                .module = std::string("System.Random.") + c.module,
                                .file = std::string("src/System/Random/") + c.module,
                                .startLine = c.line,
                                .startCol = 28,
                                .endLine = c.line,
                                .endCol = 33};
      // The size must be asserted before element 0 is read; a failure here leaves the whole test,
      // including the remaining cases.
      ASSERT_EQ(e.sites().size(), 1u);
      EXPECT_EQ(e.sites()[0], site);
    }
  }
}

TEST(SplitMix, ServesTheRandomValueInterface) {
  const SMGen g = mkSMGen(99);
  auto [w, g1] = base::random<std::uint64_t>(g);
  EXPECT_EQ(w, nextWord64(g).first);
  EXPECT_EQ(drawsBetween(g, g1), 1u);
  auto [d, g2] = base::random<double>(g);
  EXPECT_EQ(d, nextDouble(g).first);
  // The range includes both ends, so {0, 9} corresponds to r = 9 in the underscore form.
  auto [x, g3] = base::randomR<std::uint64_t>({0, 9}, g);
  EXPECT_EQ(x, bitmaskWithRejection64_(9, g).first);
  EXPECT_EQ(g3.seed, bitmaskWithRejection64_(9, g).second.seed);
  // The endless sequence of draws: the k-th element is the k-th draw.
  const auto ws = base::randoms<std::uint64_t>(g).take(4).toVector();
  for (std::uint64_t k = 1; k <= 4; ++k) EXPECT_EQ(ws[k - 1], kthDraw(g, k));
  auto [a, b] = base::splitGen(g);
  EXPECT_EQ(unseedSMGen(a), unseedSMGen(splitSMGen(g).first));
  EXPECT_EQ(unseedSMGen(b), unseedSMGen(splitSMGen(g).second));
}

TEST(SplitMix, EngineDrawsTheSameWords) {
  static_assert(std::uniform_random_bit_generator<SMGenEngine>);
  SMGenEngine e(mkSMGen(7));
  SMGen g = mkSMGen(7);
  for (int i = 0; i < 5; ++i) {
    auto [w, next] = nextWord64(g);
    // The engine advances its own state on each call, whereas g has to be replaced by hand; both
    // must stay in step.
    EXPECT_EQ(e(), w);
    g = next;
  }
  EXPECT_EQ(e.generator().seed, g.seed);
  std::uniform_int_distribution<int> die(1, 6);
  // Seven slots let the faces 1 to 6 index directly, leaving slot 0 unused.
  std::vector<int> counts(7);
  for (int i = 0; i < 6000; ++i) ++counts.at(static_cast<std::size_t>(die(e)));
  // A fair die gives about 1000 per face with a standard deviation near 29, so 800 leaves wide
  // room for standard libraries that map words to faces differently.
  for (int k = 1; k <= 6; ++k) EXPECT_GT(counts[static_cast<std::size_t>(k)], 800);
}

TEST(SplitMix, SplitGeneratorsLookIndependent) {
  // Long streams from the two halves of a split share no word, and neither repeats the parent.
  auto [a, b] = splitSMGen(mkSMGen(2024));
  std::set<std::uint64_t> seen;
  SMGen ga = a, gb = b;
  for (int i = 0; i < 10000; ++i) {
    auto [wa, na] = nextWord64(ga);
    auto [wb, nb] = nextWord64(gb);
    // insert reports false for a word already present, so the 20000 words from both streams must
    // all differ.
    EXPECT_TRUE(seen.insert(wa).second);
    EXPECT_TRUE(seen.insert(wb).second);
    ga = na;
    gb = nb;
  }
  EXPECT_NE(a.gamma, b.gamma);
}

TEST(SplitMix, ProcessWideGeneratorUnderThreads) {
  kestrand_test::expectDistinctSplits([] { return newSMGen(); });
}

TEST(SplitMix, EntropySeedingGivesFreshGenerators) {
  // Two kernel draws coincide with probability 2^-64.
  EXPECT_NE(initSMGen().seed, initSMGen().seed);
  EXPECT_EQ(initSMGen().gamma % 2, 1u);
}

}  // namespace
}  // namespace splitmix_test
