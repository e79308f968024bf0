// base::Vector's imap against std::transform over the same int64 elements with the same
// index-aware function, from 10^3 to 10^6 elements. imap defers every application: it
// allocates the result array and marks its places pending (BM_VectorImap); reading every
// result once adds the applications (BM_VectorImapRead). std::transform writes a fresh
// std::vector of the results (BM_Transform).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "qxbase/Vector.hpp"

namespace {

std::int64_t step(std::size_t i, std::int64_t x) { return x * 3 + static_cast<std::int64_t>(i); }

std::vector<std::int64_t> stdInput(std::size_t n) {
  std::vector<std::int64_t> v(n);
  std::iota(v.begin(), v.end(), 7);
  return v;
}

base::Vector<std::int64_t> vectorInput(std::size_t n) {
  auto v = base::Vector<std::int64_t>::fromRange(stdInput(n));
  return v;
}

void BM_VectorImap(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = vectorInput(n);
  for (auto _ : state) {
    auto ys = xs.imap([](std::size_t i, std::int64_t x) { return step(i, x); });
    benchmark::DoNotOptimize(ys.array());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_VectorImapRead(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = vectorInput(n);
  for (auto _ : state) {
    auto ys = xs.imap([](std::size_t i, std::int64_t x) { return step(i, x); });
    std::int64_t sum = 0;
    for (std::int64_t y : ys) sum += y;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Transform(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = stdInput(n);
  for (auto _ : state) {
    std::vector<std::int64_t> ys(xs.size());
    std::size_t i = 0;
    std::transform(xs.begin(), xs.end(), ys.begin(), [&i](std::int64_t x) { return step(i++, x); });
    benchmark::DoNotOptimize(ys.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

BENCHMARK(BM_VectorImap)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_VectorImapRead)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_Transform)->RangeMultiplier(10)->Range(1000, 1000000);

}  // namespace

BENCHMARK_MAIN();
