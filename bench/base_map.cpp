// The persistent ordered map (base::Map) and integer-keyed map (base::IntMap) against
// std::map on int64 keys drawn at random, 10^3 to 10^6 of them:
//   Lookup      every key once, in a shuffled order;
//   Insert      a map built by successive inserts in random order (each insert leaves the
//               previous version intact; std::map inserts in place);
//   Merge       two maps of 10^5 keys sharing half of them, merged key-wise with the
//               per-key functions the alignment uses (a deferred combination for shared
//               keys), and the left-biased union; std::map: the same map built by inserting
//               both key sets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "qxbase/IntMap.hpp"
#include "qxbase/Map.hpp"

namespace {

using OMap = base::Map<std::int64_t, std::int64_t>;
using IMap = base::IntMap<std::int64_t>;
using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

// n distinct random keys with values, in random order.
Pairs randomPairs(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<std::int64_t> ks(n + n / 8 + 16);
  for (auto& k : ks) k = static_cast<std::int64_t>(gen());
  std::sort(ks.begin(), ks.end());
  ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  ks.resize(n);
  std::shuffle(ks.begin(), ks.end(), gen);
  Pairs ps;
  ps.reserve(n);
  for (std::size_t i = 0; i < n; ++i) ps.emplace_back(ks[i], static_cast<std::int64_t>(i));
  return ps;
}

template <class M>
void BM_Lookup(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Pairs ps = randomPairs(n, 1);
  const M m = M::fromList(ps);
  Pairs probe = ps;
  std::shuffle(probe.begin(), probe.end(), std::mt19937_64(2));
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& p : probe) sum += *m.lookup(p.first);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Lookup_StdMap(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Pairs ps = randomPairs(n, 1);
  const std::map<std::int64_t, std::int64_t> m(ps.begin(), ps.end());
  Pairs probe = ps;
  std::shuffle(probe.begin(), probe.end(), std::mt19937_64(2));
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& p : probe) sum += m.find(p.first)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

template <class M>
void BM_Insert(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Pairs ps = randomPairs(n, 3);
  for (auto _ : state) {
    M m;
    for (const auto& p : ps) m = m.insert(p.first, p.second);
    benchmark::DoNotOptimize(m.root());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Insert_StdMap(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Pairs ps = randomPairs(n, 3);
  for (auto _ : state) {
    std::map<std::int64_t, std::int64_t> m;
    for (const auto& p : ps) m.insert(p);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

constexpr std::size_t kMergeN = 100000;

// Two key sets of kMergeN keys, the second sharing half of the first.
std::pair<Pairs, Pairs> mergeInputs() {
  Pairs all = randomPairs(kMergeN + kMergeN / 2, 4);
  Pairs a(all.begin(), all.begin() + kMergeN);
  Pairs b(all.begin() + kMergeN / 2, all.end());
  return {a, b};
}

template <class M>
void BM_Merge(benchmark::State& state) {
  const auto [pa, pb] = mergeInputs();
  const M a = M::fromList(pa), b = M::fromList(pb);
  using L = base::Lazy<std::int64_t>;
  for (auto _ : state) {
    M m = M::merge([](const std::int64_t&, const L& x) { return std::optional<L>(x); },
                   [](const std::int64_t&, const L& y) { return std::optional<L>(y); },
                   [](const std::int64_t&, const L& x, const L& y) {
                     return std::optional<L>(L::defer([x, y] { return x.force() + y.force(); }));
                   },
                   a, b);
    benchmark::DoNotOptimize(m.root());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (pa.size() + pb.size())));
}

template <class M>
void BM_Union(benchmark::State& state) {
  const auto [pa, pb] = mergeInputs();
  const M a = M::fromList(pa), b = M::fromList(pb);
  for (auto _ : state) {
    M m = M::union_(a, b);
    benchmark::DoNotOptimize(m.root());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (pa.size() + pb.size())));
}

void BM_Merge_StdMapByInsertion(benchmark::State& state) {
  const auto [pa, pb] = mergeInputs();
  for (auto _ : state) {
    std::map<std::int64_t, std::int64_t> m;
    for (const auto& p : pa) m.insert(p);
    for (const auto& p : pb) m.insert(p);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (pa.size() + pb.size())));
}

#define QX_SIZES RangeMultiplier(10)->Range(1000, 1000000)
BENCHMARK(BM_Lookup<OMap>)->QX_SIZES;
BENCHMARK(BM_Lookup<IMap>)->QX_SIZES;
BENCHMARK(BM_Lookup_StdMap)->QX_SIZES;
BENCHMARK(BM_Insert<OMap>)->QX_SIZES;
BENCHMARK(BM_Insert<IMap>)->QX_SIZES;
BENCHMARK(BM_Insert_StdMap)->QX_SIZES;
BENCHMARK(BM_Merge<OMap>);
BENCHMARK(BM_Merge<IMap>);
BENCHMARK(BM_Union<OMap>);
BENCHMARK(BM_Union<IMap>);
BENCHMARK(BM_Merge_StdMapByInsertion);

}  // namespace

BENCHMARK_MAIN();
