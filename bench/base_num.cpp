// The Num table on base::Integer with small values against raw int64_t: a generic
// multiply-add kernel (acc = acc * 3 + x, folded back toward zero by 2^24 whenever it grows
// past it) written once over the free functions base::plus / times / minus and run at
// Integer, at int64_t through the same table, and as a plain int64_t loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/Num.hpp"

namespace {

constexpr std::size_t N = 1024;

std::vector<std::int64_t> smallValues() {
  std::mt19937_64 g(7);
  std::vector<std::int64_t> v(N);
  for (auto& x : v) x = static_cast<std::int64_t>(g() % (1u << 20)) - (1 << 19);
  return v;
}

// A Horner-style sum over the table: every step is one times and one plus, and a compare
// with a subtraction that keeps the accumulator in the small range.
template <class T>
T kernel(const std::vector<T>& xs) {
  const T three = base::fromInteger<T>(3), bound = base::fromInteger<T>(1 << 24);
  T acc = base::fromInteger<T>(0);
  for (const T& x : xs) {
    acc = base::plus(base::times(acc, three), x);
    if (bound < base::abs(acc)) acc = base::minus(acc, base::times(base::signum(acc), bound));
  }
  return acc;
}

std::int64_t rawKernel(const std::vector<std::int64_t>& xs) {
  const std::int64_t bound = 1 << 24;
  std::int64_t acc = 0;
  for (std::int64_t x : xs) {
    acc = acc * 3 + x;
    if (bound < (acc < 0 ? -acc : acc)) acc -= (acc > 0 ? bound : -bound);
  }
  return acc;
}

void BM_Num_Integer(benchmark::State& state) {
  std::vector<base::Integer> xs;
  for (auto v : smallValues()) xs.emplace_back(v);
  for (auto _ : state) benchmark::DoNotOptimize(kernel(xs));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_Num_Int64(benchmark::State& state) {
  const auto xs = smallValues();
  for (auto _ : state) benchmark::DoNotOptimize(kernel(xs));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_Raw_Int64(benchmark::State& state) {
  const auto xs = smallValues();
  for (auto _ : state) benchmark::DoNotOptimize(rawKernel(xs));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

BENCHMARK(BM_Num_Integer);
BENCHMARK(BM_Num_Int64);
BENCHMARK(BM_Raw_Int64);

}  // namespace

BENCHMARK_MAIN();
