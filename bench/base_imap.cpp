// Indexed mapping of a std::vector (base::imap) against std::transform over the same 10^6
// elements with the same index-aware function: both write a fresh vector of the results.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "qxbase/WithIndex.hpp"

namespace {

constexpr std::size_t N = 1000000;

// The vector is built on the first call and kept for the rest of the program, holding 7 up to
// 1000006. Both benchmarks call this before their timing loop, so filling it is not measured.
const std::vector<std::int64_t>& input() {
  static const std::vector<std::int64_t> xs = [] {
    std::vector<std::int64_t> v(N);
    std::iota(v.begin(), v.end(), 7);
    return v;
  }();
  return xs;
}

std::int64_t step(std::size_t i, std::int64_t x) { return x * 3 + static_cast<std::int64_t>(i); }

void BM_Imap_Vector(benchmark::State& state) {
  const auto& xs = input();
  for (auto _ : state) {
    auto ys = base::imap([](std::size_t i, std::int64_t x) { return step(i, x); }, xs);
    // Exposing the data pointer and then clobbering memory makes the results count as used;
    // without the pair the compiler could drop the stores.
    benchmark::DoNotOptimize(ys.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_Transform_Vector(benchmark::State& state) {
  const auto& xs = input();
  for (auto _ : state) {
    std::vector<std::int64_t> ys(xs.size());
    // std::transform passes only the element, so the index is counted here, from 0 again in each
    // iteration, and relies on a front-to-back visit.
    std::size_t i = 0;
    std::transform(xs.begin(), xs.end(), ys.begin(), [&i](std::int64_t x) { return step(i++, x); });
    benchmark::DoNotOptimize(ys.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

BENCHMARK(BM_Imap_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transform_Vector)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
