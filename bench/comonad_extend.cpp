// extend over non-empty lists of 10^3 to 10^7 elements, then the first 10 results: the time
// should not depend on the length. extract and extend through Identity and IdentityT against
// calling the function directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Control/Comonad.hpp"

namespace {

namespace C = Control::Comonad;
using I = std::int64_t;

// Holds 0 to n - 1, with 0 as the head: n = 4 gives 0 and the tail 1, 2, 3. n must be at least 1,
// because n - 1 is converted to an unsigned size.
base::NonEmpty<I> makeList(I n) {
  std::vector<I> v(static_cast<std::size_t>(n - 1));
  for (I i = 0; i < n - 1; ++i) v[static_cast<std::size_t>(i)] = i + 1;
  return base::NonEmpty<I>(0, base::List<I>::fromVector(v));
}

void extendTake10(benchmark::State& state) {
  const base::NonEmpty<I> xs = makeList(state.range(0));
  // Reads only the head, so the cost of one result doesn't depend on how much list follows.
  auto f = [](const base::NonEmpty<I>& w) { return w.head() * 3; };
  for (auto _ : state) {
    I s = 0;
    // Sums 0, 3, ... 27, which is 135 at every length. Computing all results up front would make
    // the time grow with n.
    for (I x : C::extend(f, xs).toList().take(10)) s += x;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(extendTake10)->RangeMultiplier(10)->Range(1000, 10000000);

I work(I x) { return x * 7 + 1; }

void directCall(benchmark::State& state) {
  I x = 5;
  for (auto _ : state) {
    // Makes the compiler treat x as possibly changed; otherwise work(work(5)), 36 and then 253,
    // could be folded into a constant.
    benchmark::DoNotOptimize(x);
    I r = work(work(x));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(directCall);

void throughIdentity(benchmark::State& state) {
  base::Identity<I> w{5};
  for (auto _ : state) {
    benchmark::DoNotOptimize(w);
    // One work call runs inside extend and one on the extracted result, matching directCall, so
    // any extra time comes from the wrapper.
    auto e = C::extend([](const base::Identity<I>& v) { return work(C::extract(v)); }, w);
    I r = work(C::extract(e));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(throughIdentity);

void throughIdentityT(benchmark::State& state) {
  using W = base::IdentityT<base::Identity<base::Hole>, I>;
  W w{base::Identity<I>{5}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(w);
    auto e = C::extend([](const W& v) { return work(C::extract(v)); }, w);
    I r = work(C::extract(e));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(throughIdentityT);

}  // namespace

BENCHMARK_MAIN();
