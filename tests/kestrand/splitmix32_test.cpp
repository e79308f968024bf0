/*
 * Checks the 32-bit generator against fixed vectors and against small models computed from a seed
 * and gamma alone. kthDraw gives the word at a chosen position without stepping, and maskModel
 * builds on it to predict both the value of a bounded draw and the number of draws it uses. The
 * tests compare these with the returned value and, through drawsBetween, with the returned
 * generator, so one draw too many fails even when the value is right. Corner cases are reached by
 * inverting the output mixer to choose a coming word.
 */
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <functional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "System/Random/SplitMix32.hpp"
#include "qxbase/Error.hpp"
#include "kestrand/Support.hpp"
#include "support/Property.hpp"

using kestrand_test::drawingNext32;
using kestrand_test::drawsBetween;
using Words32 = std::pair<std::uint32_t, std::uint32_t>;

// The generator's names are used unqualified in this file only.
namespace splitmix32_test {
using namespace System::Random::SplitMix32;
namespace {

// Draws count from 1, because the seed advances by gamma before it is mixed; the sum wraps modulo
// 2^32.
std::uint32_t kthDraw(SMGen g, std::uint32_t k) { return outputMix32(g.seed + k * g.gamma); }

TEST(SplitMix32, SeedingVectors) {
  EXPECT_EQ(unseedSMGen(mkSMGen(0)), Words32(0, 0x7452d6d9u));
  auto [w, g] = nextWord32(mkSMGen(0));
  EXPECT_EQ(w, 0xa937c296u);
  EXPECT_EQ(unseedSMGen(g), Words32(0x7452d6d9u, 0x7452d6d9u));
  EXPECT_EQ(nextWord64(mkSMGen(0)).first, 0xa937c296bc48f3b1ULL);

  // mkSMGen 10: the mixed gamma 0x7e21dc27 has 11 transitions, so it is replaced.
  constexpr std::uint32_t mixed = 0x7e21dc27u;
  EXPECT_EQ(std::popcount(mixed ^ (mixed >> 1)), 11);
  // The XOR flips alternate bits, which turns n transitions into 32 - n, here 11 into 21, and
  // leaves bit 0 set, so the gamma stays odd.
  EXPECT_EQ(mixed ^ 0xaaaaaaaau, 0xd48b768du);
  EXPECT_EQ(mkSMGen(10).gamma, 0xd48b768du);
  EXPECT_EQ(mkSMGen(10).seed, outputMix32(10));

  // Seeding sets the lowest bit of gamma, so 4 becomes 5, while building the struct directly keeps
  // the 4.
  EXPECT_EQ(unseedSMGen(seedSMGen(5, 4)), Words32(5, 5));
  EXPECT_EQ(unseedSMGen(seedSMGen_({5, 4})), Words32(5, 5));
  EXPECT_EQ(unseedSMGen(SMGen{6, 4}), Words32(6, 4));
}

TEST(SplitMix32, SplitVector) {
  auto [a, b] = splitSMGen(mkSMGen(0));
  // The left generator moves two steps on, 2 * 0x7452d6d9 = 0xe8a5adb2 from seed 0, and the right
  // one takes the first draw as its seed.
  EXPECT_EQ(unseedSMGen(a), Words32(0xe8a5adb2u, 0x7452d6d9u));
  EXPECT_EQ(unseedSMGen(b), Words32(0xa937c296u, 0x49ee9fe5u));
}

QX_PROPERTY(SplitMix32, DrawsAndTheirCounts) {
  const std::uint32_t seed = *rc::gen::arbitrary<std::uint32_t>();
  const std::uint32_t gamma = *rc::gen::arbitrary<std::uint32_t>();
  // seedSMGen makes the gamma odd, which drawsBetween relies on: an even gamma has no inverse
  // modulo 2^32.
  const SMGen g = seedSMGen(seed, gamma);
  const std::uint32_t a = kthDraw(g, 1), b = kthDraw(g, 2);
  const std::uint64_t ab = (std::uint64_t{a} << 32) | b;

  auto [w32, g1] = nextWord32(g);
  RC_ASSERT(w32 == a);
  RC_ASSERT(drawsBetween(g, g1) == 1u);
  auto [x, y, g2] = nextTwoWord32(g);
  RC_ASSERT(x == a);
  RC_ASSERT(y == b);
  RC_ASSERT(drawsBetween(g, g2) == 2u);
  auto [w64, g3] = nextWord64(g);
  RC_ASSERT(w64 == ab);
  RC_ASSERT(drawsBetween(g, g3) == 2u);
  auto [i, g4] = nextInt(g);
  RC_ASSERT(static_cast<std::uint64_t>(i) == ab);
  RC_ASSERT(drawsBetween(g, g4) == 2u);
  auto [d, g5] = nextDouble(g);
  // The top 53 bits over 2^53 are exact in a double, so equality needs no tolerance.
  RC_ASSERT(d == static_cast<double>(ab >> 11) / 9007199254740992.0);
  RC_ASSERT(drawsBetween(g, g5) == 2u);
  auto [f, g6] = nextFloat(g);
  RC_ASSERT(f == static_cast<float>(a >> 8) / 16777216.0f);
  RC_ASSERT(drawsBetween(g, g6) == 1u);

  auto [l, r] = splitSMGen(g);
  RC_ASSERT(l.gamma == g.gamma);
  RC_ASSERT(drawsBetween(g, l) == 2u);
  RC_ASSERT(r.seed == a);
  RC_ASSERT(r.gamma == gammaMix32(g.seed + 2 * g.gamma));
  RC_ASSERT(r.gamma % 2 == 1);
  RC_ASSERT(std::popcount(r.gamma ^ (r.gamma >> 1)) >= 12);
}

TEST(SplitMix32, FloatingExtremes) {
  // nextDouble's first draw is the high half of its word.
  const SMGen top = seedSMGen(kestrand_test::invOutputMix32(0xffffffffu) - 1, 1);
  ASSERT_EQ(kthDraw(top, 1), 0xffffffffu);
  EXPECT_EQ(nextFloat(drawingNext32(0xffffffffu)).first, 1.0f - 0x1.0p-24f);
  EXPECT_EQ(nextFloat(drawingNext32(0xffu)).first, 0.0f);
  EXPECT_LT(nextDouble(top).first, 1.0);
  // Only the high half is all ones here; the low half can add less than 2^-32.
  EXPECT_GE(nextDouble(top).first, 1.0 - 0x1.0p-32);
  // A gamma of 0 (never made by the operations) repeats one draw: both halves all ones.
  const SMGen still{kestrand_test::invOutputMix32(0xffffffffu), 0};
  EXPECT_EQ(nextDouble(still).first, 1.0 - 0x1.0p-53);
  EXPECT_EQ(nextInt(still).first, -1);
}

// Mask and rejection from the definition, with the mask built by smearing bits of r | 1.
template <class W>
std::pair<W, std::uint32_t> maskModel(W r, SMGen g) {
  // The | 1 keeps the mask at least 1: r = 9 gives 15, but r = 0 gives 1, so odd words are
  // rejected even for a single possible value.
  W mask = r | 1;
  for (unsigned s = 1; s < 8 * sizeof(W); s *= 2) mask |= mask >> s;
  const std::uint32_t step = sizeof(W) == 8 ? 2 : 1;
  // k is the position of an attempt's last draw, hence also the total used when that attempt is
  // accepted.
  for (std::uint32_t k = step;; k += step) {
    W w = kthDraw(g, k);
    if constexpr (sizeof(W) == 8) w = (std::uint64_t{kthDraw(g, k - 1)} << 32) | w;
    if ((w & mask) <= r) return {static_cast<W>(w & mask), k};
  }
}

QX_PROPERTY(SplitMix32, BoundedWordsMatchTheModel) {
  const std::uint32_t seed = *rc::gen::arbitrary<std::uint32_t>();
  const std::uint32_t gamma = *rc::gen::arbitrary<std::uint32_t>();
  const std::uint64_t r0 = *rc::gen::arbitrary<std::uint64_t>();
  const std::uint8_t bits = *rc::gen::arbitrary<std::uint8_t>();
  const SMGen g = seedSMGen(seed, gamma);
  // Shifting by 0 to 63 varies the magnitude of r, down to 0, and stays below the word width.
  const std::uint64_t r = r0 >> (bits % 64);
  auto [x, g1] = bitmaskWithRejection64_(r, g);
  const auto [mx, mk] = maskModel<std::uint64_t>(r, g);
  RC_ASSERT(x == mx);
  RC_ASSERT(drawsBetween(g, g1) == mk);

  const auto r32 = static_cast<std::uint32_t>(r);
  auto [y, g2] = bitmaskWithRejection32_(r32, g);
  const auto [my, mk32] = maskModel<std::uint32_t>(r32, g);
  RC_ASSERT(y == my);
  RC_ASSERT(drawsBetween(g, g2) == mk32);

  // The unsuffixed form takes an exclusive bound, and r + 1 would wrap to 0 for the largest r.
  if (r != ~std::uint64_t{0}) {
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

TEST(SplitMix32, BoundOfOneDrawsUntilEven) {
  // Both masks are 1 here, so each form draws until its word is even.
  const SMGen odd = drawingNext32(3, 5);
  auto [y, g1] = bitmaskWithRejection32(1, odd);
  EXPECT_EQ(y, 0u);
  EXPECT_GE(drawsBetween(odd, g1), 2u);
  EXPECT_EQ(drawsBetween(odd, g1), maskModel<std::uint32_t>(0, odd).second);
  // nextWord64's low half is its second draw.
  const SMGen oddSecond = seedSMGen(kestrand_test::invOutputMix32(3) - 2 * 5, 5);
  auto [x, g2] = bitmaskWithRejection64(1, oddSecond);
  EXPECT_EQ(x, 0u);
  // The first attempt's low half is 3, which is odd, so at least one more pair of draws follows.
  EXPECT_GE(drawsBetween(oddSecond, g2), 4u);
  EXPECT_EQ(drawsBetween(oddSecond, g2) % 2, 0u);
  // r = 2^32 - 1 returns the draw itself.
  EXPECT_EQ(bitmaskWithRejection32_(0xffffffffu, drawingNext32(0x89abcdefu)).first, 0x89abcdefu);
}

TEST(SplitMix32, ServesTheRandomValueInterface) {
  const SMGen g = mkSMGen(99);
  // A 32-bit value takes one native draw, a 64-bit value two.
  auto [w, g1] = base::random<std::uint32_t>(g);
  EXPECT_EQ(w, nextWord32(g).first);
  EXPECT_EQ(drawsBetween(g, g1), 1u);
  auto [v, g2] = base::random<std::uint64_t>(g);
  EXPECT_EQ(v, nextWord64(g).first);
  EXPECT_EQ(drawsBetween(g, g2), 2u);
  auto [x, g3] = base::randomR<std::uint16_t>({10, 19}, g);
  // The range 10 to 19 becomes an inclusive bound of 9 plus an offset of 10.
  EXPECT_EQ(x, 10 + bitmaskWithRejection32_(9, g).first);
  EXPECT_EQ(g3.seed, bitmaskWithRejection32_(9, g).second.seed);

  static_assert(std::uniform_random_bit_generator<SMGenEngine>);
  SMGenEngine e(g);
  EXPECT_EQ(e(), nextWord64(g).first);
  // The engine keeps its position between calls, so this is the third draw from g.
  EXPECT_EQ(base::uniformWord32(e), nextWord32(nextWord64(g).second).first);
}

TEST(SplitMix32, ProcessWideGeneratorUnderThreads) {
  kestrand_test::expectDistinctSplits([] { return newSMGen(); });
}

}  // namespace
}  // namespace splitmix32_test
