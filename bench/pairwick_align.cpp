// Alignment against hand-written peers:
//   MapAlign     alignWith of two base::Map of 10^5 int64 keys sharing half of them (the
//                result's values deferred; ...Read also reads every value), against a merge of
//                two std::map into a std::vector of (key, These) pairs;
//   ListAlign    align of two 10^6-element lists, read to the end, against base::List's own
//                zipWith over the same lists, read to the end;
//   SeqAlign     align of two base::Seq of 10^5 and 10^5 / 2 elements, read to the end,
//                against a loop over two std::deque filling a std::vector of These.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"

namespace {

namespace P = Data::Pairwick;
using base::These;
using T = These<std::int64_t, std::int64_t>;
using OMap = base::Map<std::int64_t, std::int64_t>;
using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Two key sets of n keys each, sharing n / 2 of them.
std::pair<Pairs, Pairs> halfShared(std::size_t n) {
  std::mt19937_64 gen(7);
  std::vector<std::int64_t> ks(n + n / 2 + n / 8 + 16);
  for (auto& k : ks) k = static_cast<std::int64_t>(gen());
  std::sort(ks.begin(), ks.end());
  ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  ks.resize(n + n / 2);
  std::shuffle(ks.begin(), ks.end(), gen);
  Pairs a, b;
  for (std::size_t i = 0; i < n; ++i) a.emplace_back(ks[i], static_cast<std::int64_t>(i));
  for (std::size_t i = n / 2; i < n + n / 2; ++i)
    b.emplace_back(ks[i], static_cast<std::int64_t>(i));
  return {a, b};
}

std::int64_t sumOf(const T& t) {
  return t.these([](std::int64_t a) { return a; }, [](std::int64_t b) { return b; },
                 [](std::int64_t a, std::int64_t b) { return a + b; });
}

void BM_MapAlign_Pairwick(benchmark::State& state) {
  const auto [a, b] = halfShared(static_cast<std::size_t>(state.range(0)));
  const OMap ma = OMap::fromList(a);
  const OMap mb = OMap::fromList(b);
  for (auto _ : state) {
    auto r = P::alignWith(sumOf, ma, mb);
    benchmark::DoNotOptimize(r.size());
  }
}

void BM_MapAlignRead_Pairwick(benchmark::State& state) {
  const auto [a, b] = halfShared(static_cast<std::size_t>(state.range(0)));
  const OMap ma = OMap::fromList(a);
  const OMap mb = OMap::fromList(b);
  for (auto _ : state) {
    auto r = P::alignWith(sumOf, ma, mb);
    std::int64_t s = 0;
    for (const auto& e : r) s += e.value.force();
    benchmark::DoNotOptimize(s);
  }
}

void BM_MapAlign_StdMapMerge(benchmark::State& state) {
  const auto [a, b] = halfShared(static_cast<std::size_t>(state.range(0)));
  const std::map<std::int64_t, std::int64_t> ma(a.begin(), a.end());
  const std::map<std::int64_t, std::int64_t> mb(b.begin(), b.end());
  for (auto _ : state) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    auto i = ma.begin();
    auto j = mb.begin();
    while (i != ma.end() || j != mb.end()) {
      if (j == mb.end() || (i != ma.end() && i->first < j->first)) {
        out.emplace_back(i->first, sumOf(T(base::This(i->second))));
        ++i;
      } else if (i == ma.end() || j->first < i->first) {
        out.emplace_back(j->first, sumOf(T(base::That(j->second))));
        ++j;
      } else {
        out.emplace_back(i->first, sumOf(T(i->second, j->second)));
        ++i;
        ++j;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}

base::List<std::int64_t> listOf(std::size_t n, std::int64_t from) {
  std::vector<std::int64_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = from + static_cast<std::int64_t>(i);
  return base::List<std::int64_t>::fromVector(v);
}

void BM_ListAlign_Pairwick(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = listOf(n, 0);
  const auto ys = listOf(n, 1);
  for (auto _ : state) {
    std::int64_t s = 0;
    for (const T& t : P::align(xs, ys)) s += *t.here();
    benchmark::DoNotOptimize(s);
  }
}

void BM_ListAlign_ListZipWith(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = listOf(n, 0);
  const auto ys = listOf(n, 1);
  for (auto _ : state) {
    std::int64_t s = 0;
    for (const T& t : xs.zipWith([](std::int64_t a, std::int64_t b) { return T(a, b); }, ys))
      s += *t.here();
    benchmark::DoNotOptimize(s);
  }
}

void BM_SeqAlign_Pairwick(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::int64_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int64_t>(i);
  const auto xs = base::Seq<std::int64_t>::fromVector(v);
  const auto ys =
      base::Seq<std::int64_t>::fromVector(std::vector<std::int64_t>(v.begin(), v.begin() + n / 2));
  for (auto _ : state) {
    std::int64_t s = 0;
    for (const T& t : P::align(xs, ys)) s += *t.here();
    benchmark::DoNotOptimize(s);
  }
}

void BM_SeqAlign_StdDeque(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::deque<std::int64_t> xs, ys;
  for (std::size_t i = 0; i < n; ++i) xs.push_back(static_cast<std::int64_t>(i));
  for (std::size_t i = 0; i < n / 2; ++i) ys.push_back(static_cast<std::int64_t>(i));
  for (auto _ : state) {
    std::vector<T> out;
    out.reserve(std::max(xs.size(), ys.size()));
    for (std::size_t i = 0; i < std::max(xs.size(), ys.size()); ++i) {
      if (i < xs.size() && i < ys.size())
        out.emplace_back(xs[i], ys[i]);
      else if (i < xs.size())
        out.emplace_back(base::This(xs[i]));
      else
        out.emplace_back(base::That(ys[i]));
    }
    std::int64_t s = 0;
    for (const T& t : out) s += *t.here();
    benchmark::DoNotOptimize(s);
  }
}

BENCHMARK(BM_MapAlign_Pairwick)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAlignRead_Pairwick)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAlign_StdMapMerge)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAlign_Pairwick)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAlign_ListZipWith)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeqAlign_Pairwick)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeqAlign_StdDeque)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
