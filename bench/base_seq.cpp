// base::Seq against the standard containers, at 10^3 to 10^6 int64 elements:
// - index: the same pseudo-random positions read from a Seq and from a std::deque, once as
//   independent reads (the processor overlaps the deque's cache misses) and once as a chain
//   where each position comes from the element read before (the latency of one read);
// - splitAt at the middle against copying the two halves of a std::vector into two new ones;
// - append of two halves against copying two half vectors into one new vector;
// - cons and snoc of n elements against std::deque's push_front and push_back.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <numeric>
#include <vector>

#include "qxbase/Seq.hpp"

namespace {

using I64 = std::int64_t;

std::vector<I64> iota(std::int64_t n) {
  std::vector<I64> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// 4096 positions in [0, n) from a fixed linear congruential sequence.
std::vector<I64> positions(std::int64_t n) {
  std::vector<I64> out(4096);
  std::uint64_t x = 88172645463325252ull;
  for (auto& p : out) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    p = static_cast<I64>((x >> 17) % static_cast<std::uint64_t>(n));
  }
  return out;
}

void BM_SeqIndex(benchmark::State& state) {
  const auto n = state.range(0);
  const auto s = base::Seq<I64>::fromVector(iota(n));
  const auto ps = positions(n);
  for (auto _ : state) {
    I64 sum = 0;
    for (I64 p : ps) sum += s.index(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<I64>(ps.size()));
}

void BM_DequeIndex(benchmark::State& state) {
  const auto n = state.range(0);
  const auto v = iota(n);
  const std::deque<I64> d(v.begin(), v.end());
  const auto ps = positions(n);
  for (auto _ : state) {
    I64 sum = 0;
    for (I64 p : ps) sum += d[static_cast<std::size_t>(p)];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<I64>(ps.size()));
}

// The next position of a chain from the element just read (elements equal their positions).
inline I64 nextPosition(I64 value, I64 n) {
  return static_cast<I64>((static_cast<std::uint64_t>(value) * 2654435761u + 40503u) %
                          static_cast<std::uint64_t>(n));
}

void BM_SeqIndexChain(benchmark::State& state) {
  const auto n = state.range(0);
  const auto s = base::Seq<I64>::fromVector(iota(n));
  I64 p = 0;
  for (auto _ : state) {
    for (int k = 0; k < 4096; ++k) p = nextPosition(s.index(p), n);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}

void BM_DequeIndexChain(benchmark::State& state) {
  const auto n = state.range(0);
  const auto v = iota(n);
  const std::deque<I64> d(v.begin(), v.end());
  I64 p = 0;
  for (auto _ : state) {
    for (int k = 0; k < 4096; ++k) p = nextPosition(d[static_cast<std::size_t>(p)], n);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}

void BM_SeqSplitAt(benchmark::State& state) {
  const auto n = state.range(0);
  const auto s = base::Seq<I64>::fromVector(iota(n));
  for (auto _ : state) {
    auto halves = s.splitAt(n / 2);
    benchmark::DoNotOptimize(halves.first.root());
    benchmark::DoNotOptimize(halves.second.root());
  }
}

void BM_VectorCopyHalves(benchmark::State& state) {
  const auto n = state.range(0);
  const auto v = iota(n);
  for (auto _ : state) {
    std::vector<I64> a(v.begin(), v.begin() + n / 2);
    std::vector<I64> b(v.begin() + n / 2, v.end());
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
}

void BM_SeqAppend(benchmark::State& state) {
  const auto n = state.range(0);
  const auto v = iota(n);
  const auto a = base::Seq<I64>::fromRange(std::vector<I64>(v.begin(), v.begin() + n / 2));
  const auto b = base::Seq<I64>::fromRange(std::vector<I64>(v.begin() + n / 2, v.end()));
  for (auto _ : state) {
    auto s = a.append(b);
    benchmark::DoNotOptimize(s.root());
  }
}

void BM_VectorAppendHalves(benchmark::State& state) {
  const auto n = state.range(0);
  const auto v = iota(n);
  const std::vector<I64> a(v.begin(), v.begin() + n / 2);
  const std::vector<I64> b(v.begin() + n / 2, v.end());
  for (auto _ : state) {
    std::vector<I64> s;
    s.reserve(a.size() + b.size());
    s.insert(s.end(), a.begin(), a.end());
    s.insert(s.end(), b.begin(), b.end());
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_SeqConsSnoc(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    base::Seq<I64> s;
    for (I64 i = 0; i < n; ++i) s = (i % 2 ? std::move(s).cons(i) : std::move(s).snoc(i));
    benchmark::DoNotOptimize(s.root());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DequePushFrontBack(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    std::deque<I64> d;
    for (I64 i = 0; i < n; ++i) i % 2 ? d.push_front(i) : d.push_back(i);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

#define SIZES RangeMultiplier(10)->Range(1000, 1000000)
BENCHMARK(BM_SeqIndex)->SIZES;
BENCHMARK(BM_DequeIndex)->SIZES;
BENCHMARK(BM_SeqIndexChain)->SIZES;
BENCHMARK(BM_DequeIndexChain)->SIZES;
BENCHMARK(BM_SeqSplitAt)->SIZES;
BENCHMARK(BM_VectorCopyHalves)->SIZES;
BENCHMARK(BM_SeqAppend)->SIZES;
BENCHMARK(BM_VectorAppendHalves)->SIZES;
BENCHMARK(BM_SeqConsSnoc)->SIZES;
BENCHMARK(BM_DequePushFrontBack)->SIZES;

}  // namespace

BENCHMARK_MAIN();
