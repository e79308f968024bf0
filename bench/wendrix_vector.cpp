// Indexed mapping and traversal of a boxed vector of 10^6 elements (imap, itraverse in the
// identity context) against std::transform into a std::vector, with the same function. imap
// defers each element, so its pass reads every element of the result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "qxbase/Identity.hpp"

namespace {

constexpr std::size_t N = 1000000;

// Over the input below, where element i is i + 7, this gives 4i + 21: 21 for i = 0 and 25 for i =
// 1.
std::int64_t step(std::size_t i, std::int64_t x) { return x * 3 + static_cast<std::int64_t>(i); }

// Built on the first call and kept for the whole run. The benchmarks call it before their loops,
// so filling it is not timed.
const std::vector<std::int64_t>& plain() {
  static const std::vector<std::int64_t> xs = [] {
    std::vector<std::int64_t> v(N);
    std::iota(v.begin(), v.end(), 7);
    return v;
  }();
  return xs;
}
// Made from plain(), so the boxed and the plain benchmarks read the same numbers.
const base::Vector<std::int64_t>& boxed() {
  static const base::Vector<std::int64_t> v = base::Vector<std::int64_t>::fromRange(plain());
  return v;
}

void BM_Imap(benchmark::State& state) {
  const auto& v = boxed();
  for (auto _ : state) {
    auto ys = base::imap([](std::size_t i, std::int64_t x) { return step(i, x); }, v);
    std::int64_t s = 0;
    for (std::int64_t y : ys) s += y;
    benchmark::DoNotOptimize(s);
  }
  // N is unsigned, which makes the product unsigned; the cast brings it back to the signed count
  // expected here.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_Itraverse(benchmark::State& state) {
  const auto& v = boxed();
  for (auto _ : state) {
    // Only the length of the result is read, so unlike the other two benchmarks this pass has no
    // summing loop.
    auto ys = base::itraverse(
        [](std::size_t i, std::int64_t x) { return base::Identity<std::int64_t>{step(i, x)}; }, v);
    benchmark::DoNotOptimize(ys.value.length());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

void BM_Transform(benchmark::State& state) {
  const auto& xs = plain();
  for (auto _ : state) {
    std::vector<std::int64_t> ys(xs.size());
    // std::transform hands over no index, so the lambda counts in i, which has to restart at 0 in
    // every pass.
    std::size_t i = 0;
    std::transform(xs.begin(), xs.end(), ys.begin(), [&i](std::int64_t x) { return step(i++, x); });
    std::int64_t s = 0;
    for (std::int64_t y : ys) s += y;
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

BENCHMARK(BM_Imap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Itraverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transform)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
