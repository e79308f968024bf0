// Test helpers for the generators: inverses of the output mixers, so a test can build a
// generator whose next draw is a chosen word, and the number of draws between two generators
// of one gamma.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "System/Random/SplitMix.hpp"
#include "System/Random/SplitMix32.hpp"

namespace kestrand_test {

// The inverse of an odd word modulo 2^N (Newton's iteration doubles the correct bits).
template <class W>
constexpr W oddInverse(W a) {
  W x = a;  // correct to 3 bits
  for (int i = 0; i < 5; ++i) x = static_cast<W>(x * static_cast<W>(2 - a * x));
  return x;
}

// x ^= x >> k undone, for any k >= 1.
template <class W>
constexpr W unxorshift(W y, int k) {
  W x = y;
  for (int i = 0; i < 64; i += k) x = static_cast<W>(y ^ (x >> k));
  return x;
}

constexpr std::uint64_t invOutputMix64(std::uint64_t z) {
  z = unxorshift(z, 33) * oddInverse(0xc4ceb9fe1a85ec53ULL);
  z = unxorshift(z, 33) * oddInverse(0xff51afd7ed558ccdULL);
  return unxorshift(z, 33);
}

constexpr std::uint32_t invOutputMix32(std::uint32_t z) {
  z = unxorshift(z, 16) * oddInverse(0xc2b2ae35u);
  z = unxorshift(z, 13) * oddInverse(0x85ebca6bu);
  return unxorshift(z, 16);
}

static_assert(invOutputMix64(System::Random::SplitMix::outputMix64(0x0123456789abcdefULL)) ==
              0x0123456789abcdefULL);
static_assert(invOutputMix32(System::Random::SplitMix32::outputMix32(0x89abcdefu)) == 0x89abcdefu);

// A 64-bit generator of the given gamma whose next draw is w.
constexpr System::Random::SplitMix::SMGen drawingNext(std::uint64_t w, std::uint64_t gamma = 1) {
  return {invOutputMix64(w) - gamma, gamma};
}

// A 32-bit generator of the given gamma whose next draw is w.
constexpr System::Random::SplitMix32::SMGen drawingNext32(std::uint32_t w,
                                                          std::uint32_t gamma = 1) {
  return {invOutputMix32(w) - gamma, gamma};
}

// How many draws lead from a to b (both of a's odd gamma), modulo the word size.
constexpr std::uint64_t drawsBetween(System::Random::SplitMix::SMGen a,
                                     System::Random::SplitMix::SMGen b) {
  return (b.seed - a.seed) * oddInverse(a.gamma);
}
constexpr std::uint32_t drawsBetween(System::Random::SplitMix32::SMGen a,
                                     System::Random::SplitMix32::SMGen b) {
  return static_cast<std::uint32_t>((b.seed - a.seed) * oddInverse(a.gamma));
}

template <class G>
constexpr bool sameGen(G a, G b) {
  return a.seed == b.seed && a.gamma == b.gamma;
}

// Eight threads split generators off a process-wide cell at once: every one differs, and
// every gamma is odd.
template <class Draw>
void expectDistinctSplits(Draw draw) {
  using G = decltype(draw());
  constexpr int threads = 8, each = 2000;
  std::vector<std::vector<G>> got(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; i < each; ++i) got[static_cast<std::size_t>(t)].push_back(draw());
    });
  for (auto& th : pool) th.join();
  std::set<std::pair<decltype(G::seed), decltype(G::seed)>> gens;
  for (const auto& v : got)
    for (G g : v) {
      EXPECT_EQ(g.gamma % 2, 1u);
      gens.insert({g.seed, g.gamma});
    }
  EXPECT_EQ(gens.size(), static_cast<std::size_t>(threads * each));
}

}  // namespace kestrand_test
