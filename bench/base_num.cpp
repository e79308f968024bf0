// The Num table on base::Integer with small values against raw int64_t: one multiply-add
// kernel written over the free functions base::plus / minus / times / signum, run at Integer
// and at int64_t through the tables, and the same kernel as a plain int64_t loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "qxbase/Num.hpp"

namespace {

constexpr std::size_t N = 1024;

std::vector<std::int64_t> smallValues(std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::vector<std::int64_t> v(N);
  for (auto& x : v) x = static_cast<std::int64_t>(g() % (1u << 20)) - (1 << 19);
  return v;
}

// One step per pair: acc = x * y - acc + signum(x). With |x|, |y| < 2^19 the accumulator stays
// below 2^48, so every value fits the inline 64-bit form of Integer and int64_t never overflows.
template <class T>
T kernel(const std::vector<T>& xs, const std::vector<T>& ys) {
  T acc = base::fromInteger<T>(0);
  for (std::size_t i = 0; i < xs.size(); ++i)
    acc = base::plus(base::minus(base::times(xs[i], ys[i]), acc), base::signum(xs[i]));
  return acc;
}

std::int64_t rawKernel(const std::vector<std::int64_t>& xs, const std::vector<std::int64_t>& ys) {
  std::int64_t acc = 0;
  for (std::size_t i = 0; i < xs.size(); ++i)
    acc = xs[i] * ys[i] - acc + ((xs[i] > 0) - (xs[i] < 0));
  return acc;
}

void BM_Num_Integer(benchmark::State& state) {
  std::vector<base::Integer> xs, ys;
  for (auto v : smallValues(1)) xs.emplace_back(v);
  for (auto v : smallValues(2)) ys.emplace_back(v);
  for (auto _ : state) benchmark::DoNotOptimize(kernel(xs, ys));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_Num_Int64(benchmark::State& state) {
  const auto xs = smallValues(1), ys = smallValues(2);
  for (auto _ : state) benchmark::DoNotOptimize(kernel(xs, ys));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_Raw_Int64(benchmark::State& state) {
  const auto xs = smallValues(1), ys = smallValues(2);
  for (auto _ : state) benchmark::DoNotOptimize(rawKernel(xs, ys));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

BENCHMARK(BM_Num_Integer);
BENCHMARK(BM_Num_Int64);
BENCHMARK(BM_Raw_Int64);

}  // namespace

BENCHMARK_MAIN();
