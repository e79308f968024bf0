// The 64-bit generator's hot draws side by side with std::mt19937_64 and with a plain inline
// loop of the same mixing steps (the floor any generator of this kind can reach): words,
// doubles in [0, 1) and bounded words by mask and rejection. Each iteration makes 1024 draws,
// folded into one word so that none can be dropped. Big-integer range draws of either word
// width, one draw an iteration, over ranges of 128 bits to a million.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>

#include "System/Random/SplitMix.hpp"
#include "System/Random/SplitMix32.hpp"

namespace {

namespace SM = System::Random::SplitMix;
namespace SM32 = System::Random::SplitMix32;

constexpr int drawsPerIteration = 1024;
// A bound whose mask rejects about a third of the draws.
constexpr std::uint64_t bound = 0x5555555555555555ULL;

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * drawsPerIteration);
}

// ---- words ------------------------------------------------------------------------------

void BM_Word64_SMGen(benchmark::State& state) {
  SM::SMGen g = SM::mkSMGen(42);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) {
      const auto [w, next] = SM::nextWord64(g);
      acc ^= w;
      g = next;
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

void BM_Word64_Reference(benchmark::State& state) {
  std::uint64_t seed = SM::mkSMGen(42).seed, gamma = SM::mkSMGen(42).gamma;
  benchmark::DoNotOptimize(gamma);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) {
      seed += gamma;
      std::uint64_t z = seed;
      z = (z ^ (z >> 33)) * 0xff51afd7ed558ccdULL;
      z = (z ^ (z >> 33)) * 0xc4ceb9fe1a85ec53ULL;
      acc ^= z ^ (z >> 33);
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

void BM_Word64_Mt19937_64(benchmark::State& state) {
  std::mt19937_64 e(42);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) acc ^= e();
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

// Through the C++ engine wrapper and the 32-bit generator, for comparison.
void BM_Word64_SMGenEngine(benchmark::State& state) {
  SM::SMGenEngine e(SM::mkSMGen(42));
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) acc ^= e();
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

void BM_Word64_SMGen32(benchmark::State& state) {
  SM32::SMGen g = SM32::mkSMGen(42);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) {
      const auto [w, next] = SM32::nextWord64(g);
      acc ^= w;
      g = next;
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

// ---- doubles ----------------------------------------------------------------------------

void BM_Double_SMGen(benchmark::State& state) {
  SM::SMGen g = SM::mkSMGen(42);
  for (auto _ : state) {
    double acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) {
      const auto [d, next] = SM::nextDouble(g);
      acc += d;
      g = next;
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

void BM_Double_Reference(benchmark::State& state) {
  std::uint64_t seed = SM::mkSMGen(42).seed, gamma = SM::mkSMGen(42).gamma;
  benchmark::DoNotOptimize(gamma);
  for (auto _ : state) {
    double acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) {
      seed += gamma;
      std::uint64_t z = seed;
      z = (z ^ (z >> 33)) * 0xff51afd7ed558ccdULL;
      z = (z ^ (z >> 33)) * 0xc4ceb9fe1a85ec53ULL;
      z ^= z >> 33;
      acc += static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

void BM_Double_Mt19937_64(benchmark::State& state) {
  std::mt19937_64 e(42);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (auto _ : state) {
    double acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) acc += unit(e);
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

// ---- bounded words ----------------------------------------------------------------------

void BM_Bounded_SMGen(benchmark::State& state) {
  SM::SMGen g = SM::mkSMGen(42);
  std::uint64_t n = bound;
  benchmark::DoNotOptimize(n);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) {
      const auto [x, next] = SM::bitmaskWithRejection64(n, g);
      acc ^= x;
      g = next;
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

void BM_Bounded_Reference(benchmark::State& state) {
  std::uint64_t seed = SM::mkSMGen(42).seed, gamma = SM::mkSMGen(42).gamma;
  std::uint64_t n = bound;
  benchmark::DoNotOptimize(gamma);
  benchmark::DoNotOptimize(n);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) {
      const std::uint64_t r = n - 1;
      const std::uint64_t mask = r == 0 ? 0 : ~std::uint64_t{0} >> std::countl_zero(r);
      std::uint64_t x;
      do {
        seed += gamma;
        std::uint64_t z = seed;
        z = (z ^ (z >> 33)) * 0xff51afd7ed558ccdULL;
        z = (z ^ (z >> 33)) * 0xc4ceb9fe1a85ec53ULL;
        x = (z ^ (z >> 33)) & mask;
      } while (x > r);
      acc ^= x;
    }
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

void BM_Bounded_Mt19937_64(benchmark::State& state) {
  std::mt19937_64 e(42);
  std::uint64_t n = bound;
  benchmark::DoNotOptimize(n);
  std::uniform_int_distribution<std::uint64_t> dist(0, n - 1);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) acc ^= dist(e);
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

// The same bound through the random-value interface of base over the engine wrapper.
void BM_Bounded_BaseUniformRM(benchmark::State& state) {
  SM::SMGenEngine e(SM::mkSMGen(42));
  std::uint64_t n = bound;
  benchmark::DoNotOptimize(n);
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i)
      acc ^= base::uniformRM<std::uint64_t>({0, n - 1}, e);
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

// The process-wide generator: one atomic addition and a split per call.
void BM_NewSMGen(benchmark::State& state) {
  for (auto _ : state) {
    std::uint64_t acc = 0;
    for (int i = 0; i < drawsPerIteration; ++i) acc ^= SM::newSMGen().seed;
    benchmark::DoNotOptimize(acc);
  }
  finish(state);
}

// ---- big-integer ranges -----------------------------------------------------------------

// [0, (2^bits - 1) / 3]: a leading mask that rejects about a third of the attempts.
template <class G>
void integerRange(benchmark::State& state, G g) {
  const base::Integer hi = (base::Integer(1).shiftL(state.range(0)) - 1).quot(3);
  for (auto _ : state) {
    auto [x, next] = nextInteger(base::Integer(0), hi, g);
    benchmark::DoNotOptimize(x);
    g = next;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Integer_SMGen(benchmark::State& state) { integerRange(state, SM::mkSMGen(42)); }
void BM_Integer_SMGen32(benchmark::State& state) { integerRange(state, SM32::mkSMGen(42)); }

BENCHMARK(BM_Word64_SMGen);
BENCHMARK(BM_Word64_Reference);
BENCHMARK(BM_Word64_Mt19937_64);
BENCHMARK(BM_Word64_SMGenEngine);
BENCHMARK(BM_Word64_SMGen32);
BENCHMARK(BM_Double_SMGen);
BENCHMARK(BM_Double_Reference);
BENCHMARK(BM_Double_Mt19937_64);
BENCHMARK(BM_Bounded_SMGen);
BENCHMARK(BM_Bounded_Reference);
BENCHMARK(BM_Bounded_Mt19937_64);
BENCHMARK(BM_Bounded_BaseUniformRM);
BENCHMARK(BM_NewSMGen);
BENCHMARK(BM_Integer_SMGen)->Arg(128)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_Integer_SMGen32)->Arg(128)->Arg(4096)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
