// refold over 10^6 list layers (the sum of a countdown) against the same walk written by hand
// as plain recursion over the same layers: once as the compiler turns it into a loop (a sum),
// once kept a recursion (a combination that is no accumulator; run with ulimit -s 131072).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "Tarnel.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"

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

// Counting its elements lets the strict walk check the mapping without sharing its state.
template <class R>
struct base::Foldable<Cell<R>> : base::FoldableDefaults<Cell<R>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const Cell<R>& l) {
    if (!l.c) return z;
    return f(l.c->second, base::Lazy<B>(std::move(z)));
  }
  static std::size_t length(const Cell<R>& l) noexcept { return l.c ? 1 : 0; }
};

namespace {

constexpr std::int64_t N = 1000000;

Cell<std::int64_t> countdown(std::int64_t n) {
  if (n == 0) return {};
  return {std::pair<std::int64_t, std::int64_t>(n, n - 1)};
}
std::int64_t sum(const Cell<std::int64_t>& l) { return l.c ? l.c->first + l.c->second : 0; }

// The walk written by hand: the compiler turns this recursion into a loop (the sum is an
// accumulator), so it needs no stack.
[[gnu::noinline]] std::int64_t byHand(std::int64_t n) {
  const Cell<std::int64_t> l = countdown(n);
  if (!l.c) return 0;
  return l.c->first + byHand(l.c->second);
}

// A hand-written recursion that stays one: the combination is not an accumulator, so every
// layer keeps its frame.
[[gnu::noinline]] std::int64_t byHandDeep(std::int64_t n) {
  const Cell<std::int64_t> l = countdown(n);
  if (!l.c) return 0;
  return l.c->first + (byHandDeep(l.c->second) ^ 1);
}
std::int64_t mixed(const Cell<std::int64_t>& l) { return l.c ? l.c->first + (l.c->second ^ 1) : 0; }

std::int64_t size() {
  std::int64_t n = N;
  benchmark::DoNotOptimize(n);
  return n;
}

void BM_Refold(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Tarnel::refold(sum, countdown, size()));
  state.SetItemsProcessed(state.iterations() * N);
}

// On the main thread: needs a stack limit of at least 128 MiB (ulimit -s 131072); skipped
// below that.
void BM_HandRecursionDeep(benchmark::State& state) {
  rlimit lim{};
  getrlimit(RLIMIT_STACK, &lim);
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < (rlim_t{128} << 20)) {
    state.SkipWithError("needs ulimit -s 131072");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(byHandDeep(size()));
  state.SetItemsProcessed(state.iterations() * N);
}

void BM_RefoldMixed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Tarnel::refold(mixed, countdown, size()));
  state.SetItemsProcessed(state.iterations() * N);
}

void BM_HandRecursion(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(byHand(size()));
  state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK(BM_Refold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandRecursion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefoldMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandRecursionDeep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
