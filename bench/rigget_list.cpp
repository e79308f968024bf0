// The strict list against std::forward_list (and std::vector with std::ranges where it has
// the operation) on a million 64-bit integers: building and dropping, the reversed and the
// in-order mapping and filtering, appending, strict folds and hashing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <forward_list>
#include <numeric>
#include <ranges>
#include <vector>

#include "Rigget.hpp"
#include "qxbase/Hash.hpp"

namespace {

using I = std::int64_t;
using L = Rigget::List<I>;
using FL = std::forward_list<I>;
// The length is held in the signed element type, so the count-down loops can start from it and
// stop at 0 without a conversion.
constexpr I n = 1000000;

// Consing prepends, so the loop counts down to leave the list in ascending order: after 3, 2 and 1
// it reads 1, 2, 3.
L makeList() {
  L l;
  // The current list is offered as the tail of the new cell; l is assigned again in the same
  // statement, so its moved-from state is never read.
  for (I i = n; i > 0; --i) l = Rigget::Cons(i, std::move(l));
  return l;
}
// Holds the same sequence 1 to n as makeList, again by prepending from the largest down, so
// results of the two lists can be compared.
FL makeForward() {
  FL f;
  for (I i = n; i > 0; --i) f.push_front(i);
  return f;
}
std::vector<I> makeVector() {
  // The parentheses matter: braces would give a vector holding the single element 1000000.
  std::vector<I> v(n);
  std::iota(v.begin(), v.end(), I{1});
  return v;
}

// The largest result is 2000000, far from overflowing.
const auto twice = [](I x) { return 2 * x; };
// Keeps 500000 of the million inputs.
const auto odd = [](I x) { return (x & 1) != 0; };

// Call it after the timing loop, when iterations() is the final count: 20 iterations report
// 20000000 items. The rate counts n per iteration whatever the size of the result, so the filters
// are rated by elements examined, not kept.
void items(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * n); }

// ---- Building and dropping -----------------------------------------------------------------

void BM_RiggetBuildDrop(benchmark::State& state) {
  // The list is declared inside the loop body, so its destruction falls within the timed region
  // along with the building.
  for (auto _ : state) {
    L l = makeList();
    benchmark::DoNotOptimize(l.cell());
  }
  items(state);
}
void BM_ForwardListBuildDrop(benchmark::State& state) {
  for (auto _ : state) {
    FL f = makeForward();
    // front() needs a non-empty list, which n > 0 guarantees.
    benchmark::DoNotOptimize(&f.front());
  }
  items(state);
}
void BM_VectorBuildDrop(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<I> v;
    // Nothing is reserved, so the reallocations and moves of a growing vector are part of the
    // measured cost.
    for (I i = 1; i <= n; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  items(state);
}

// ---- Reversed mapping and filtering: one pass, prepending -----------------------------------

void BM_RiggetMapReversed(benchmark::State& state) {
  // The input is built once, before timing starts, and is only read by the iterations; each
  // iteration pays for making and dropping its result.
  const L l = makeList();
  for (auto _ : state) {
    L r = Rigget::mapReversed(twice, l);
    benchmark::DoNotOptimize(r.cell());
  }
  items(state);
}
void BM_ForwardListMapFront(benchmark::State& state) {
  const FL f = makeForward();
  for (auto _ : state) {
    FL r;
    // Prepending while walking forwards reverses the order: 1, 2, 3 becomes 6, 4, 2.
    for (I x : f) r.push_front(twice(x));
    benchmark::DoNotOptimize(&r.front());
  }
  items(state);
}
void BM_RiggetFilterReversed(benchmark::State& state) {
  const L l = makeList();
  for (auto _ : state) {
    L r = Rigget::filterReversed(odd, l);
    benchmark::DoNotOptimize(r.cell());
  }
  items(state);
}
void BM_ForwardListFilterFront(benchmark::State& state) {
  const FL f = makeForward();
  for (auto _ : state) {
    FL r;
    for (I x : f)
      if (odd(x)) r.push_front(x);
    // Taking front() is valid because the input contains odd numbers; a predicate that rejected
    // everything would leave r empty and make this call undefined.
    benchmark::DoNotOptimize(&r.front());
  }
  items(state);
}

// ---- In-order mapping and appending ------------------------------------------------------

void BM_RiggetFmap(benchmark::State& state) {
  const L l = makeList();
  for (auto _ : state) {
    L r = base::fmap(twice, l);
    benchmark::DoNotOptimize(r.cell());
  }
  items(state);
}
void BM_ForwardListMapInOrder(benchmark::State& state) {
  const FL f = makeForward();
  for (auto _ : state) {
    FL r;
    // A singly linked list can only insert after a position, and before_begin() supplies one even
    // when the list is empty. insert_after returns the new element, so `at` stays on the last one
    // and each append takes constant time.
    auto at = r.before_begin();
    for (I x : f) at = r.insert_after(at, twice(x));
    benchmark::DoNotOptimize(&r.front());
  }
  items(state);
}
void BM_VectorTransform(benchmark::State& state) {
  const std::vector<I> v = makeVector();
  for (auto _ : state) {
    // transform writes through r.begin() into existing elements, so r must have its full size
    // beforehand; the zero-filling this implies is timed too.
    std::vector<I> r(v.size());
    std::ranges::transform(v, r.begin(), twice);
    benchmark::DoNotOptimize(r.data());
  }
  items(state);
}

// a <> b copies a and shares b: the peers copy a million elements in order.
void BM_RiggetAppend(benchmark::State& state) {
  const L a = makeList();
  // b outlives every result, so dropping r leaves the shared cells in place.
  const L b = makeList();
  for (auto _ : state) {
    L r = base::sappend(a, b);
    benchmark::DoNotOptimize(r.cell());
  }
  items(state);
}
// Copies only one list, the counterpart of the part of the append that has to be rebuilt.
void BM_ForwardListCopyInOrder(benchmark::State& state) {
  const FL a = makeForward();
  for (auto _ : state) {
    FL r;
    auto at = r.before_begin();
    for (I x : a) at = r.insert_after(at, x);
    benchmark::DoNotOptimize(&r.front());
  }
  items(state);
}
void BM_VectorConcat(benchmark::State& state) {
  const std::vector<I> a = makeVector(), b = makeVector();
  for (auto _ : state) {
    std::vector<I> r;
    // Room for all 2000000 elements is taken at once, so the two back_inserter copies never
    // reallocate.
    r.reserve(a.size() + b.size());
    std::ranges::copy(a, std::back_inserter(r));
    std::ranges::copy(b, std::back_inserter(r));
    benchmark::DoNotOptimize(r.data());
  }
  items(state);
}

// ---- Strict folds ------------------------------------------------------------------------

void BM_RiggetFoldl(benchmark::State& state) {
  const L l = makeList();
  for (auto _ : state)
    benchmark::DoNotOptimize(base::foldl_([](I acc, I x) { return acc ^ (x * 3); }, I{0}, l));
  items(state);
}
void BM_ForwardListFoldl(benchmark::State& state) {
  const FL f = makeForward();
  for (auto _ : state) {
    I acc = 0;
    // This step must stay the same as the lambda in BM_RiggetFoldl for the two timings to be
    // comparable. Over 1, 2, 3 the accumulator goes 0, 3, 5, 12.
    for (I x : f) acc = acc ^ (x * 3);
    benchmark::DoNotOptimize(acc);
  }
  items(state);
}
void BM_RiggetSum(benchmark::State& state) {
  const L l = makeList();
  // The sum of 1 to n is 500000500000, which needs the 64-bit element type.
  for (auto _ : state) benchmark::DoNotOptimize(base::sum(l));
  items(state);
}
void BM_ForwardListAccumulate(benchmark::State& state) {
  const FL f = makeForward();
  // accumulate takes its running type from the initial value, so I{0} is needed: a plain 0 would
  // add up in int, too narrow for this sum.
  for (auto _ : state) benchmark::DoNotOptimize(std::accumulate(f.begin(), f.end(), I{0}));
  items(state);
}
void BM_VectorAccumulate(benchmark::State& state) {
  const std::vector<I> v = makeVector();
  for (auto _ : state) benchmark::DoNotOptimize(std::accumulate(v.begin(), v.end(), I{0}));
  items(state);
}

// ---- Hashing: the list's own hashing, and the same mixing over a forward_list -------------

void BM_RiggetHash(benchmark::State& state) {
  const L l = makeList();
  for (auto _ : state) benchmark::DoNotOptimize(base::hash(l));
  items(state);
}
void BM_ForwardListSameMixing(benchmark::State& state) {
  const FL f = makeForward();
  for (auto _ : state) {
    std::int64_t s = base::defaultSalt;
    // Each element is preceded by a mixed-in 0, and the end is marked by a 1 followed by a 0. A
    // list holding just 5 therefore mixes 0, 5, 1, 0 in that order. The sequence has to follow the
    // list's own hashing, or the comparison no longer measures equal work.
    for (I x : f) s = base::hashWithSalt(base::mixWord(s, 0), x);
    benchmark::DoNotOptimize(base::mixWord(base::mixWord(s, 1), 0));
  }
  items(state);
}
void BM_VectorHash(benchmark::State& state) {
  const std::vector<I> v = makeVector();
  for (auto _ : state) benchmark::DoNotOptimize(base::hash(v));
  items(state);
}

}  // namespace

// Results are reported in registration order, so each operation is followed directly by its peers.
// The unit changes only how times are displayed.
BENCHMARK(BM_RiggetBuildDrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListBuildDrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorBuildDrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggetMapReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListMapFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggetFilterReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListFilterFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggetFmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListMapInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggetAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListCopyInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorConcat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggetFoldl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListFoldl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggetSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListAccumulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAccumulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggetHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardListSameMixing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorHash)->Unit(benchmark::kMillisecond);
// Expands to a definition of main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
