// The shared function handle against std::function holding the same three-capture closure:
// copying (one reference increment against a copy of the closure) and calling (one virtual
// call against std::function's indirect call); and composing a chain of handles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "qxbase/Fn.hpp"

namespace {

struct Captures {
  std::int64_t a = 3;
  std::int64_t b = 5;
  double c = 0.5;
};

auto closure(const Captures& k) {
  return [a = k.a, b = k.b, c = k.c](std::int64_t x) {
    return static_cast<std::int64_t>(a * x + b + c);
  };
}

void BM_FnCopy(benchmark::State& state) {
  const base::Fn<std::int64_t(std::int64_t)> f(closure(Captures{}));
  for (auto _ : state) {
    base::Fn<std::int64_t(std::int64_t)> g = f;
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_FnCopy);

void BM_StdFunctionCopy(benchmark::State& state) {
  const std::function<std::int64_t(std::int64_t)> f(closure(Captures{}));
  for (auto _ : state) {
    std::function<std::int64_t(std::int64_t)> g = f;
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_StdFunctionCopy);

void BM_FnCall(benchmark::State& state) {
  const base::Fn<std::int64_t(std::int64_t)> f(closure(Captures{}));
  std::int64_t x = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f);
    x = f(x) & 0xffff;
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_FnCall);

void BM_StdFunctionCall(benchmark::State& state) {
  const std::function<std::int64_t(std::int64_t)> f(closure(Captures{}));
  std::int64_t x = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f);
    x = f(x) & 0xffff;
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_StdFunctionCall);

// Composing n handles: each step makes one node and shares the previous chain.
void BM_FnComposeChain(benchmark::State& state) {
  const base::Fn<std::int64_t(std::int64_t)> inc([](std::int64_t x) { return x + 1; });
  for (auto _ : state) {
    base::Fn<std::int64_t(std::int64_t)> f = inc;
    for (std::int64_t i = 0; i < state.range(0); ++i) f = base::compose(inc, f);
    benchmark::DoNotOptimize(f(0));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FnComposeChain)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
