// The comonad transformers.
// Rule 110 on 10^3 cells (cells outside are 0), 20 steps:
//   rule110Vector          a std::vector loop, the peer;
//   rule110StoreTabulated  each step extend over StoreT on Identity, then the new generation
//                          read back into a vector that the next store looks up;
//   rule110StoreChained/k  k chained extends without reading back, then every cell read: each
//                          step peeks three neighbours and nothing is memoised, so the time
//                          grows about threefold per step.
// extract and extend of EnvT and TracedT over Identity against the bare inner operation
// (Identity, and the function from a monoid that TracedT over Identity holds).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "qxbase/Monoids.hpp"

namespace {

namespace C = Control::Comonad;
namespace E = Control::Comonad::Trans::Env;
namespace St = Control::Comonad::Trans::Store;
namespace Tr = Control::Comonad::Trans::Traced;
using I = std::int64_t;

constexpr int kCells = 1000;
constexpr int kSteps = 20;

int rule110(int l, int c, int r) { return (110 >> (l * 4 + c * 2 + r)) & 1; }

std::vector<int> seedCells() {
  std::vector<int> v(kCells, 0);
  for (int i = 0; i < kCells; i += 7) v[static_cast<std::size_t>(i)] = 1;
  v[kCells - 1] = 1;
  return v;
}

using Board = St::StoreT<int, base::Identity<base::Hole>, int>;

Board boardOf(std::vector<int> cells) {
  auto shared = std::make_shared<const std::vector<int>>(std::move(cells));
  return St::store(
      [shared](int q) { return q < 0 || q >= kCells ? 0 : (*shared)[static_cast<std::size_t>(q)]; },
      0);
}

int step(const Board& w) {
  int p = St::pos(w);
  return rule110(St::peek(p - 1, w), C::extract(w), St::peek(p + 1, w));
}

void rule110Vector(benchmark::State& state) {
  const std::vector<int> seed = seedCells();
  for (auto _ : state) {
    std::vector<int> cur = seed, next(kCells);
    for (int s = 0; s < kSteps; ++s) {
      for (int i = 0; i < kCells; ++i) {
        int l = i > 0 ? cur[static_cast<std::size_t>(i - 1)] : 0;
        int r = i + 1 < kCells ? cur[static_cast<std::size_t>(i + 1)] : 0;
        next[static_cast<std::size_t>(i)] = rule110(l, cur[static_cast<std::size_t>(i)], r);
      }
      cur.swap(next);
    }
    benchmark::DoNotOptimize(cur.data());
  }
}
BENCHMARK(rule110Vector);

void rule110StoreTabulated(benchmark::State& state) {
  const std::vector<int> seed = seedCells();
  for (auto _ : state) {
    Board w = boardOf(seed);
    for (int s = 0; s < kSteps; ++s) {
      Board next = C::extend(step, w);
      std::vector<int> cells(kCells);
      for (int i = 0; i < kCells; ++i) cells[static_cast<std::size_t>(i)] = St::peek(i, next);
      w = boardOf(std::move(cells));
    }
    benchmark::DoNotOptimize(C::extract(w));
  }
}
BENCHMARK(rule110StoreTabulated);

void rule110StoreChained(benchmark::State& state) {
  const Board seed = boardOf(seedCells());
  const auto k = state.range(0);
  for (auto _ : state) {
    Board w = seed;
    for (int s = 0; s < k; ++s) w = C::extend(step, w);
    int live = 0;
    for (int i = 0; i < kCells; ++i) live += St::peek(i, w);
    benchmark::DoNotOptimize(live);
  }
}
BENCHMARK(rule110StoreChained)->DenseRange(1, 7, 2);

I work(I x) { return x * 7 + 1; }

void identityExtract(benchmark::State& state) {
  base::Identity<I> w{5};
  for (auto _ : state) {
    benchmark::DoNotOptimize(w);
    I r = C::extract(w);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(identityExtract);

void envTExtract(benchmark::State& state) {
  auto t = E::env(I{1}, I{5});
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    I r = C::extract(t);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(envTExtract);

void identityExtendExtract(benchmark::State& state) {
  base::Identity<I> w{5};
  for (auto _ : state) {
    benchmark::DoNotOptimize(w);
    auto e = C::extend([](const base::Identity<I>& v) { return work(C::extract(v)); }, w);
    I r = C::extract(e);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(identityExtendExtract);

void envTExtendExtract(benchmark::State& state) {
  using T = E::EnvT<I, base::Identity<base::Hole>, I>;
  T t = E::env(I{1}, I{5});
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    auto e = C::extend([](const T& v) { return work(C::extract(v)); }, t);
    I r = C::extract(e);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(envTExtendExtract);

using M = base::Additive<I>;
base::Fn<I(M)> reader() {
  return base::Fn<I(M)>([](M m) { return m.value * 3; });
}

void functionExtract(benchmark::State& state) {
  auto g = reader();
  for (auto _ : state) {
    benchmark::DoNotOptimize(g);
    I r = C::extract(g);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(functionExtract);

void tracedTExtract(benchmark::State& state) {
  auto t = Tr::traced(reader());
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    I r = C::extract(t);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(tracedTExtract);

void functionExtendExtract(benchmark::State& state) {
  auto g = reader();
  for (auto _ : state) {
    benchmark::DoNotOptimize(g);
    auto e = C::extend([](const base::Fn<I(M)>& v) { return work(C::extract(v)); }, g);
    I r = C::extract(e);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(functionExtendExtract);

void tracedTExtendExtract(benchmark::State& state) {
  using T = Tr::TracedT<M, base::Identity<base::Hole>, I>;
  T t = Tr::traced(reader());
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    auto e = C::extend([](const T& v) { return work(C::extract(v)); }, t);
    I r = C::extract(e);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(tracedTExtendExtract);

}  // namespace

BENCHMARK_MAIN();
