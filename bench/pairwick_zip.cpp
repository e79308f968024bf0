// List zip against range-v3's views::zip, each read into a std::vector of pairs:
//   ListZip_Pairwick         zip of two base::List of 10^6 int64, read to the end into the vector;
//   ListZip_RangeV3Lists     range-v3 views::zip over the same two base::Lists;
//   ListZip_RangeV3Vectors   range-v3 views::zip over two std::vectors of the same elements.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <range/v3/view/zip.hpp>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"

namespace {

namespace P = Data::Pairwick;
using I = std::int64_t;
using Pairs = std::vector<std::pair<I, I>>;

std::vector<I> valuesOf(std::size_t n, I from) {
  std::vector<I> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = from + static_cast<I>(i);
  return v;
}

// Times zipInto(xs, ys, out) over two inputs of state.range(0) elements, made by `make` from
// 0, 1, ... and 1, 2, ...; out is reserved for every pair.
template <class Make, class ZipInto>
void timeZip(benchmark::State& state, const Make& make, const ZipInto& zipInto) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto xs = make(valuesOf(n, 0));
  const auto ys = make(valuesOf(n, 1));
  for (auto _ : state) {
    Pairs out;
    out.reserve(n);
    zipInto(xs, ys, out);
    benchmark::DoNotOptimize(out.data());
  }
}

const auto asList = [](const std::vector<I>& v) { return base::List<I>::fromVector(v); };
const auto asVector = [](const std::vector<I>& v) { return v; };
const auto rangeV3Zip = [](const auto& xs, const auto& ys, Pairs& out) {
  for (auto&& [a, b] : ranges::views::zip(xs, ys)) out.emplace_back(a, b);
};

void BM_ListZip_Pairwick(benchmark::State& state) {
  timeZip(state, asList, [](const base::List<I>& xs, const base::List<I>& ys, Pairs& out) {
    for (const auto& p : P::zip(xs, ys)) out.push_back(p);
  });
}
void BM_ListZip_RangeV3Lists(benchmark::State& state) { timeZip(state, asList, rangeV3Zip); }
void BM_ListZip_RangeV3Vectors(benchmark::State& state) { timeZip(state, asVector, rangeV3Zip); }

}  // namespace

BENCHMARK(BM_ListZip_Pairwick)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListZip_RangeV3Lists)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListZip_RangeV3Vectors)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
