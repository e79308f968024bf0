// Indexed folds of a hash map of 10^6 entries (ifoldl_, ifoldMap_) against a range-for over
// the same map, each summing key + value; the allocations per pass are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/HashMap/Internal.hpp"
#include "qxbase/Monoids.hpp"

namespace {
std::atomic<std::int64_t> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined: where the compiler sees this free meet a pointer from the new above, it warns
// of a mismatched pair, though both replacements use malloc and free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace HM = Data::HashMap::Internal;
using Map = HM::HashMap<std::int64_t, std::int64_t>;
constexpr std::int64_t N = 1000000;

const Map& input() {
  static const Map m = [] {
    Map out;
    for (std::int64_t i = 0; i < N; ++i)
      out = HM::insert<std::int64_t, std::int64_t>(i * 7919, base::Lazy<std::int64_t>(i),
                                                   std::move(out));
    return out;
  }();
  return m;
}

template <class Body>
void run(benchmark::State& state, Body body) {
  const Map& m = input();
  std::int64_t allocs = 0;
  for (auto _ : state) {
    const std::int64_t before = allocations.load();
    benchmark::DoNotOptimize(body(m));
    allocs += allocations.load() - before;
  }
  state.counters["allocs/pass"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * N);
}

void BM_Ifoldl_(benchmark::State& state) {
  run(state, [](const Map& m) {
    return base::ifoldl_(
        [](std::int64_t k, std::int64_t acc, std::int64_t v) { return acc + k + v; },
        std::int64_t{0}, m);
  });
}

void BM_IfoldMap_(benchmark::State& state) {
  run(state, [](const Map& m) {
    return base::ifoldMap_(
               [](std::int64_t k, std::int64_t v) { return base::Additive<std::int64_t>{k + v}; },
               m)
        .getAdditive();
  });
}

void BM_RangeFor(benchmark::State& state) {
  run(state, [](const Map& m) {
    std::int64_t acc = 0;
    for (const auto& e : m) acc += e.key + e.value.force();
    return acc;
  });
}

BENCHMARK(BM_Ifoldl_)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IfoldMap_)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeFor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
