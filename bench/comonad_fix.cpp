// wfix over non-empty lists of n functions, each adding its number to the result one position
// on (a chain of n nested fixed points), with functions that take plain results and with
// functions that take deferred results; the same chain over functions from a monoid; wfix and
// loop over Identity, whose extend calls its function at once, against calling the function
// directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Control/Comonad.hpp"
#include "qxbase/Monoids.hpp"

namespace {

namespace C = Control::Comonad;
namespace Ar = Control::Arrow;
using I = std::int64_t;

template <class F>
base::NonEmpty<F> chain(I n, F (*make)(I)) {
  std::vector<F> rest;
  for (I i = 1; i < n; ++i) rest.push_back(make(i));
  return base::NonEmpty<F>(make(0), base::List<F>::fromVector(rest));
}

using Plain = base::Fn<I(const base::NonEmpty<I>&)>;
Plain plainStep(I x) {
  return Plain(
      [x](const base::NonEmpty<I>& w) { return w.tail().null() ? x : x + w.tail().head(); });
}

using Deferred = base::Fn<I(const base::NonEmpty<base::Lazy<I>>&)>;
Deferred deferredStep(I x) {
  return Deferred([x](const base::NonEmpty<base::Lazy<I>>& w) {
    return w.tail().null() ? x : x + w.tail().head().force();
  });
}

void wfixListPlain(benchmark::State& state) {
  const auto w = chain(state.range(0), plainStep);
  for (auto _ : state) benchmark::DoNotOptimize(C::wfix(w));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(wfixListPlain)->Arg(10)->Arg(1000);

void wfixListDeferred(benchmark::State& state) {
  const auto w = chain(state.range(0), deferredStep);
  for (auto _ : state) benchmark::DoNotOptimize(C::wfix(w));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(wfixListDeferred)->Arg(10)->Arg(1000);

// The same chain over functions from a monoid: position p reads p + 1 up to n.
void wfixFunctions(benchmark::State& state) {
  using M = base::Additive<I>;
  using F = base::Fn<I(const base::Fn<I(M)>&)>;
  const I n = state.range(0);
  const base::Fn<F(M)> w([n](M p) {
    return F(
        [n, p](const base::Fn<I(M)>& v) { return p.value + 1 < n ? p.value + v(M{1}) : p.value; });
  });
  for (auto _ : state) benchmark::DoNotOptimize(C::wfix(w));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(wfixFunctions)->Arg(10)->Arg(1000);

I work(I x) { return x * 7 + 1; }

void directCall(benchmark::State& state) {
  I x = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(work(x));
  }
}
BENCHMARK(directCall);

void wfixIdentity(benchmark::State& state) {
  using F = base::Fn<I(const base::Identity<base::Lazy<I>>&)>;
  const base::Identity<F> w{F([](const base::Identity<base::Lazy<I>>&) { return work(5); })};
  for (auto _ : state) benchmark::DoNotOptimize(C::wfix(w));
}
BENCHMARK(wfixIdentity);

void loopIdentity(benchmark::State& state) {
  using WH = base::Identity<base::Hole>;
  using In = std::pair<I, base::Lazy<I>>;
  using Out = std::pair<base::Lazy<I>, base::Lazy<I>>;
  const auto k = C::cokleisli<WH, In>([](const base::Identity<In>& w) {
    const In p = w.value;
    return Out(base::Lazy<I>::defer([p] { return p.first + p.second.force(); }), base::Lazy<I>(10));
  });
  const auto l = Ar::loop(k);
  const base::Identity<I> five{5};
  for (auto _ : state) benchmark::DoNotOptimize(l(five).force());
}
BENCHMARK(loopIdentity);

}  // namespace

BENCHMARK_MAIN();
