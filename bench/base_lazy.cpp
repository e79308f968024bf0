// Lazy values and the lazy list against their strict peers: forcing an inline value, an
// already evaluated cell and a cell on its first use; walking a List against a std::vector.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"

namespace {

using base::Lazy;
using base::List;

void BM_LazyForceInline(benchmark::State& state) {
  Lazy<std::int64_t> v(42);
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(v.force());
  }
}
BENCHMARK(BM_LazyForceInline);

void BM_LazyForceEvaluatedCell(benchmark::State& state) {
  auto v = Lazy<std::int64_t>::defer([] { return std::int64_t{42}; });
  v.force();
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(v.force());
  }
}
BENCHMARK(BM_LazyForceEvaluatedCell);

// Making a deferred value alone, and making it and forcing it once: the difference is the
// cost of the first force.
void BM_LazyDeferOnly(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    auto v = Lazy<std::int64_t>::defer([i] { return i + 1; });
    benchmark::DoNotOptimize(v);
    ++i;
  }
}
BENCHMARK(BM_LazyDeferOnly);

void BM_LazyDeferAndFirstForce(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    auto v = Lazy<std::int64_t>::defer([i] { return i + 1; });
    benchmark::DoNotOptimize(v.force());
    ++i;
  }
}
BENCHMARK(BM_LazyDeferAndFirstForce);

// Sums a range element by element, keeping every step observable.
template <class R>
void sumAll(const R& xs) {
  std::int64_t s = 0;
  for (std::int64_t x : xs) {
    s += x;
    benchmark::DoNotOptimize(s);
  }
}

std::vector<std::int64_t> numbers(std::int64_t n) {
  std::vector<std::int64_t> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

void BM_VectorSum(benchmark::State& state) {
  const auto v = numbers(state.range(0));
  for (auto _ : state) sumAll(v);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VectorSum)->Arg(1000)->Arg(1'000'000);

// A list whose cells and elements are all evaluated (built from a vector).
void BM_ListSumEvaluated(benchmark::State& state) {
  const auto xs = List<std::int64_t>::fromVector(numbers(state.range(0)));
  for (auto _ : state) sumAll(xs);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSumEvaluated)->Arg(1000)->Arg(1'000'000);

// The same list mapped lazily, walked for the first time: each step makes its cell and runs
// its element's computation.
void BM_ListSumMappedFirstWalk(benchmark::State& state) {
  const auto xs = List<std::int64_t>::fromVector(numbers(state.range(0)));
  for (auto _ : state) sumAll(xs.map([](std::int64_t x) { return x + 1; }));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSumMappedFirstWalk)->Arg(1000)->Arg(1'000'000);

void BM_VectorMapAndSum(benchmark::State& state) {
  const auto v = numbers(state.range(0));
  for (auto _ : state) {
    std::vector<std::int64_t> w;
    w.reserve(v.size());
    for (std::int64_t x : v) w.push_back(x + 1);
    sumAll(w);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VectorMapAndSum)->Arg(1000)->Arg(1'000'000);

}  // namespace

BENCHMARK_MAIN();
