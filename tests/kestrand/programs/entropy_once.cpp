// The process-wide generators are created once, on first use, even when threads race for
// them: this program supplies its own getentropy (it takes the place of the C library's for
// the whole process), counts its calls and hands out a known word, so every generator the
// cells give out can be predicted. The cases run in any order: each counts the calls it makes
// from where it starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <latch>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "System/Random/SplitMix.hpp"
#include "System/Random/SplitMix/Init.hpp"
#include "System/Random/SplitMix32.hpp"

namespace {
std::atomic<int> kernelCalls{0};
constexpr std::uint64_t entropy = 0x0123456789abcdefULL;
// The calls made while the program and the libraries it links were loaded: this program's
// own initialisation runs after that of the libraries.
const int callsAtLoad = kernelCalls.load();
}  // namespace

extern "C" int getentropy(void* buf, std::size_t len) {
  kernelCalls.fetch_add(1);
  // Linger, so that racing threads arrive while the first one is still seeding.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  if (len != sizeof entropy) return -1;
  std::memcpy(buf, &entropy, sizeof entropy);
  return 0;
}

namespace {

namespace SM = System::Random::SplitMix;
namespace SM32 = System::Random::SplitMix32;

// The k-th split (k from 0) of a cell that started at g.
template <class G>
std::pair<decltype(G::seed), decltype(G::seed)> kthSplit(G g, std::uint64_t k) {
  using W = decltype(G::seed);
  const G at{static_cast<W>(g.seed + 2 * k * g.gamma), g.gamma};
  const G out = splitSMGen(at).second;
  return {out.seed, out.gamma};
}

// Threads wait at a latch and then all draw from the cell at once, first use included.
template <class Draw>
auto raceOn(Draw draw, int threads, int each) {
  using G = decltype(draw());
  std::vector<std::vector<G>> got(static_cast<std::size_t>(threads));
  std::latch start(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < each; ++i) got[static_cast<std::size_t>(t)].push_back(draw());
    });
  for (auto& th : pool) th.join();
  std::set<std::pair<decltype(G::seed), decltype(G::seed)>> seen;
  for (const auto& v : got)
    for (G g : v) seen.insert({g.seed, g.gamma});
  return seen;
}

// Every split given out is one of the first n splits of the cell, none twice, none lost;
// afterwards the cell holds its start advanced by 2n draws, so the next two splits follow.
template <class G, class Draw>
void checkCell(G start, Draw draw) {
  constexpr int threads = 8, each = 500;
  constexpr std::uint64_t n = threads * each;
  const auto seen = raceOn(draw, threads, each);
  std::set<std::pair<decltype(G::seed), decltype(G::seed)>> expected;
  for (std::uint64_t k = 0; k < n; ++k) expected.insert(kthSplit(start, k));
  EXPECT_EQ(seen.size(), n);
  EXPECT_EQ(seen, expected);

  // With the cell at SMGen(s, g): SMGen(mix(s + g), gammaMix(s + 2g)), then the same at s + 2g.
  using W = decltype(G::seed);
  const W s = static_cast<W>(start.seed + 2 * n * start.gamma), g = start.gamma;
  const G first = draw(), second = draw();
  EXPECT_EQ(first.seed, kthSplit(start, n).first);
  EXPECT_EQ(second.seed, kthSplit(start, n + 1).first);
  EXPECT_EQ(first.gamma, kthSplit(start, n).second);
  EXPECT_EQ(second.gamma, kthSplit(start, n + 1).second);
  if constexpr (sizeof(W) == 8) {
    EXPECT_EQ(first.seed, SM::outputMix64(s + g));
    EXPECT_EQ(first.gamma, SM::gammaMix64(s + 2 * g));
    EXPECT_EQ(second.seed, SM::outputMix64(s + 3 * g));
    EXPECT_EQ(second.gamma, SM::gammaMix64(s + 4 * g));
  }
}

TEST(ProcessWideGenerators, CreatedOnceUnderARaceAndKeptConsistent) {
  // The cells are created once in a process: a repeated run (--gtest_repeat) finds them made.
  static bool ranBefore = false;
  if (std::exchange(ranBefore, true)) GTEST_SKIP() << "the cells were created by the first run";
  ASSERT_EQ(callsAtLoad, 0);  // nothing is seeded at load time
  // Seeding from entropy directly (the other case, when it ran first) leaves the cells unmade.
  const int before = kernelCalls.load();

  checkCell(SM::mkSMGen(entropy), [] { return SM::newSMGen(); });
  EXPECT_EQ(kernelCalls.load(), before + 1);

  // The 32-bit cell is separate, seeded from the folded word.
  const std::uint32_t folded = 0x01234567u ^ 0x89abcdefu;
  checkCell(SM32::mkSMGen(folded), [] { return SM32::newSMGen(); });
  EXPECT_EQ(kernelCalls.load(), before + 2);

  // Later splits never ask the kernel again.
  for (int i = 0; i < 100; ++i) (void)SM::newSMGen(), (void)SM32::newSMGen();
  EXPECT_EQ(kernelCalls.load(), before + 2);
}

TEST(ProcessWideGenerators, SeedingFromEntropyAsksEveryTime) {
  const int before = kernelCalls.load();
  EXPECT_EQ(splitmix_init(), entropy);
  EXPECT_EQ(SM::Init::initialSeed(), entropy);
  const auto g = SM::initSMGen();
  EXPECT_EQ(g.seed, SM::mkSMGen(entropy).seed);
  EXPECT_EQ(g.gamma, SM::mkSMGen(entropy).gamma);
  // e = 2^32 a + b folds to a XOR b.
  const auto h = SM32::initSMGen();
  EXPECT_EQ(h.seed, SM32::mkSMGen(0x01234567u ^ 0x89abcdefu).seed);
  EXPECT_EQ(h.gamma, SM32::mkSMGen(0x01234567u ^ 0x89abcdefu).gamma);
  EXPECT_EQ(kernelCalls.load(), before + 4);
}

}  // namespace
