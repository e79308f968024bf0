// refold over 10^6 list layers (the sum of a countdown) against the same walk written by hand
// as plain recursion over the same layers; and a strict foldFix of a built 10^6-layer list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "Tarnel.hpp"
#include "base/Functor.hpp"

namespace {

// A list cell: nothing, or a value and a tail slot.
template <class R>
struct Cell {
  std::optional<std::pair<std::int64_t, R>> c;
};

}  // namespace

template <class R>
struct base::Functor<Cell<R>> : base::FunctorDefaults<Cell<R>> {
  template <class F>
  static auto fmap(F&& f, const Cell<R>& l) {
    using B = std::decay_t<std::invoke_result_t<F&, const R&>>;
    if (!l.c) return Cell<B>{};
    return Cell<B>{std::pair<std::int64_t, B>(l.c->first, f(l.c->second))};
  }
};

namespace {

constexpr std::int64_t N = 1000000;

Cell<std::int64_t> countdown(std::int64_t n) {
  if (n == 0) return {};
  return {std::pair<std::int64_t, std::int64_t>(n, n - 1)};
}
std::int64_t sum(const Cell<std::int64_t>& l) { return l.c ? l.c->first + l.c->second : 0; }

[[gnu::noinline]] std::int64_t byHand(std::int64_t n) {
  const Cell<std::int64_t> l = countdown(n);
  if (!l.c) return 0;
  return l.c->first + byHand(l.c->second);
}

void BM_Refold(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Tarnel::refold(sum, countdown, N));
  state.SetItemsProcessed(state.iterations() * N);
}

void BM_HandRecursion(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(byHand(N));
  state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK(BM_Refold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandRecursion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
