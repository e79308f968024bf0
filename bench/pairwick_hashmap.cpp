// Hash-map and vector alignment against their nearest peers:
//   HashMapAlign     align of two hash maps of n int64 keys sharing half of them (n = 10^5 and
//                    10^6), against the value-strict unionWith of the same two maps;
//   HashMapUnalign   both halves of unalign of the aligned map, against two filter calls that
//                    keep the same entries of it;
//   VectorAlignWith  alignWith of two 10^6-element vectors, every result element read,
//                    against a hand loop filling a std::vector of These; ...Build is the
//                    operation alone (the result built, its elements left deferred);
//   VectorIzipWith   izipWith of the same vectors, read, against a hand loop; ...Build alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <ranges>
#include <utility>
#include <vector>

#include "Data/HashMap/Strict.hpp"
#include "Data/Pairwick.hpp"

namespace {

namespace P = Data::Pairwick;
namespace HM = Data::HashMap::Internal;
using base::These;
using I = std::int64_t;
using T = These<I, I>;
using HMap = HM::HashMap<I, I>;

// Two maps of n keys each, sharing n / 2 of them.
std::pair<HMap, HMap> halfShared(std::size_t n) {
  std::mt19937_64 gen(7);
  std::vector<std::pair<I, I>> a, b;
  for (std::size_t i = 0; i < n; ++i) {
    const I k = static_cast<I>(gen());
    a.emplace_back(k, static_cast<I>(i));
    if (i % 2 == 0)
      b.emplace_back(k, static_cast<I>(i));
    else
      b.emplace_back(static_cast<I>(gen()), static_cast<I>(i));
  }
  return {HM::fromList(a), HM::fromList(b)};
}

void HashMapAlign(benchmark::State& st) {
  const auto [a, b] = halfShared(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(P::align(a, b));
}
void HashMapUnionWith(benchmark::State& st) {
  const auto [a, b] = halfShared(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st)
    benchmark::DoNotOptimize(
        Data::HashMap::Strict::unionWith([](I x, I y) { return x + y; }, a, b));
}
BENCHMARK(HashMapAlign)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(HashMapUnionWith)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void HashMapUnalign(benchmark::State& st) {
  const auto [a, b] = halfShared(static_cast<std::size_t>(st.range(0)));
  const auto t = P::align(a, b);
  for (auto _ : st) {
    auto [l, r] = P::unalign(t);
    benchmark::DoNotOptimize(l.force());
    benchmark::DoNotOptimize(r.force());
  }
}
void HashMapTwoFilters(benchmark::State& st) {
  const auto [a, b] = halfShared(static_cast<std::size_t>(st.range(0)));
  const auto t = P::align(a, b);
  for (auto _ : st) {
    benchmark::DoNotOptimize(HM::filter([](const T& x) { return x.here() != nullptr; }, t));
    benchmark::DoNotOptimize(HM::filter([](const T& x) { return x.there() != nullptr; }, t));
  }
}
BENCHMARK(HashMapUnalign)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(HashMapTwoFilters)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr std::size_t kVec = 1000000;
base::Vector<I> iota(std::size_t n, I from) {
  return base::Vector<I>::fromRange(std::views::iota(from, from + static_cast<I>(n)));
}

constexpr auto sumThese = [](const T& t) {
  return t.these([](I x) { return x; }, [](I y) { return y; }, [](I x, I y) { return x + y; });
};
constexpr auto izipCell = [](std::size_t i, I x, I y) { return static_cast<I>(i) + x * y; };

void VectorAlignWithBuild(benchmark::State& st) {
  const auto a = iota(kVec, 0), b = iota(kVec / 2, 7);
  for (auto _ : st) benchmark::DoNotOptimize(P::alignWith(sumThese, a, b).length());
}
void VectorAlignWith(benchmark::State& st) {
  const auto a = iota(kVec, 0), b = iota(kVec / 2, 7);
  for (auto _ : st) {
    const auto v = P::alignWith(sumThese, a, b);
    I s = 0;
    for (std::size_t i = 0; i < v.length(); ++i) s += v[i];
    benchmark::DoNotOptimize(s);
  }
}
void VectorAlignHandLoop(benchmark::State& st) {
  std::vector<I> a(kVec), b(kVec / 2);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<I>(i);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<I>(i) + 7;
  for (auto _ : st) {
    std::vector<T> out;
    out.reserve(std::max(a.size(), b.size()));
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      if (i < a.size() && i < b.size())
        out.emplace_back(a[i], b[i]);
      else if (i < a.size())
        out.emplace_back(base::This(a[i]));
      else
        out.emplace_back(base::That(b[i]));
    }
    I s = 0;
    for (const auto& t : out) s += sumThese(t);
    benchmark::DoNotOptimize(s);
  }
}
void VectorIzipWithBuild(benchmark::State& st) {
  const auto a = iota(kVec, 0), b = iota(kVec, 7);
  for (auto _ : st) benchmark::DoNotOptimize(P::izipWith(izipCell, a, b).length());
}
void VectorIzipWith(benchmark::State& st) {
  const auto a = iota(kVec, 0), b = iota(kVec, 7);
  for (auto _ : st) {
    const auto v = P::izipWith(izipCell, a, b);
    I s = 0;
    for (std::size_t i = 0; i < v.length(); ++i) s += v[i];
    benchmark::DoNotOptimize(s);
  }
}
void VectorIzipHandLoop(benchmark::State& st) {
  std::vector<I> a(kVec), b(kVec);
  for (std::size_t i = 0; i < kVec; ++i) a[i] = static_cast<I>(i), b[i] = static_cast<I>(i) + 7;
  for (auto _ : st) {
    std::vector<I> out(kVec);
    for (std::size_t i = 0; i < kVec; ++i) out[i] = izipCell(i, a[i], b[i]);
    I s = 0;
    for (I x : out) s += x;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(VectorAlignWithBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorAlignWith)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorAlignHandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorIzipWithBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorIzipWith)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorIzipHandLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
