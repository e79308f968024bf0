// Building a sequence by many appends, then reading it: the difference list against
// std::vector and std::deque, and walking its lazy conversion against walking a base::List.
// Each build is measured twice: keeping the old value (d = snoc(d, x)), and handing it on
// (d = snoc(std::move(d), x)), which spares the copy's reference count update.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"

namespace {

namespace DL = Data::Holmcat;

void BM_HolmcatSnocToVector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DL::Holmcat<int> d;
    for (int i = 0; i < n; ++i) d = DL::snoc(d, i);
    std::vector<int> v = DL::toVector(d);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same, handing the old value on (it is not used again).
void BM_HolmcatSnocMovedToVector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DL::Holmcat<int> d;
    for (int i = 0; i < n; ++i) d = DL::snoc(std::move(d), i);
    std::vector<int> v = DL::toVector(d);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorPushBack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DequePushBack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::deque<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    benchmark::DoNotOptimize(&v.back());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// ((s1 ++ s2) ++ s3) ++ ... of singletons, then toVector.
void BM_HolmcatLeftAppendToVector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DL::Holmcat<int> d;
    for (int i = 0; i < n; ++i) d = DL::append(d, DL::singleton(i));
    std::vector<int> v = DL::toVector(d);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same, handing the old value on.
void BM_HolmcatLeftAppendMovedToVector(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DL::Holmcat<int> d;
    for (int i = 0; i < n; ++i) d = DL::append(std::move(d), DL::singleton(i));
    std::vector<int> v = DL::toVector(d);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same joins on one vector.
void BM_VectorAppendSingletons(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) {
      const std::vector<int> one{i};
      v.insert(v.end(), one.begin(), one.end());
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_HolmcatWalkToList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DL::Holmcat<int> d;
  for (int i = 0; i < n; ++i) d = DL::snoc(d, i);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int x : DL::toList(d)) sum += x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Mapping a snoc-built value and walking the images: the conversion follows a list that is
// made as it is read.
void BM_HolmcatMapWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DL::Holmcat<int> d;
  for (int i = 0; i < n; ++i) d = DL::snoc(d, i);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int x : DL::toList(DL::map([](int x) { return x + 1; }, d))) sum += x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Walking a list whose cells are made as they are read (as the conversion's are).
void BM_ListWalkLazy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::int64_t sum = 0;
    auto from = [n](auto self, int i) -> base::List<int> {
      if (i >= n) return base::List<int>();
      return base::List<int>::cons(i, [self, i] { return self(self, i + 1); });
    };
    for (int x : from(from, 0)) sum += x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_HolmcatSnocToVector)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_HolmcatSnocMovedToVector)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_VectorPushBack)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_DequePushBack)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_HolmcatLeftAppendToVector)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_HolmcatLeftAppendMovedToVector)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_VectorAppendSingletons)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_HolmcatWalkToList)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_HolmcatMapWalk)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_ListWalkLazy)->RangeMultiplier(10)->Range(10000, 1000000);

BENCHMARK_MAIN();
