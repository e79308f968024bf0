// Rendering doubles through base::showsPrec against the bare shortest digits of
// std::to_chars, and reading them back through base::readMaybe against std::from_chars.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace {

// Finite doubles of every magnitude, and a share of the everyday range.
std::vector<double> sampleDoubles() {
  std::mt19937_64 g(42);
  std::vector<double> xs;
  // The parity of the current size picks the kind of sample: even places take a multiple of 1/64
  // from 0 to 1562.484375, odd places take 64 random bits read as a double. A rejected infinity or
  // NaN leaves the size unchanged, so the same kind is drawn again and each kind fills 2048
  // places.
  while (xs.size() < 4096) {
    const double x =
        xs.size() % 2 ? std::bit_cast<double>(g()) : static_cast<double>(g() % 100000) / 64.0;
    if (std::isfinite(x)) xs.push_back(x);
  }
  return xs;
}

const std::vector<double>& doubles() {
  static const std::vector<double> xs = sampleDoubles();
  return xs;
}

void BM_ShowDouble(benchmark::State& state) {
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    // The mask wraps the index at the sample count, so 4096 reads element 0 again; this needs the
    // count to be a power of two.
    base::showsPrec(0, doubles()[i++ & 4095], out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ShowDouble);

void BM_ToCharsDouble(benchmark::State& state) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the conversion has room to spare.
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = std::to_chars(buf, buf + sizeof buf, doubles()[i++ & 4095]);
    benchmark::DoNotOptimize(r.ptr);
  }
}
BENCHMARK(BM_ToCharsDouble);

// Both readers parse the text base::show gives for the same samples, rendered once on the first
// call.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> ts = [] {
    std::vector<std::string> v;
    for (double x : doubles()) v.push_back(base::show(x));
    return v;
  }();
  return ts;
}

void BM_ReadDouble(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = base::readMaybe<double>(texts()[i++ & 4095]);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadDouble);

void BM_FromCharsDouble(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts()[i++ & 4095];
    const char* first = t.data() + (t[0] == '(');  // negative values are written bare at 0
    double x = 0;
    auto r = std::from_chars(first, t.data() + t.size(), x);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_FromCharsDouble);

// A list of 100000 integers: linear in the length.
void BM_ReadIntList(benchmark::State& state) {
  std::vector<int> xs(static_cast<std::size_t>(state.range(0)));
  // The product is cut to its low 32 bits, which spreads the values over both signs: i = 1 gives
  // 2654435761 - 2^32 = -1640531535.
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<int>(i * 2654435761u);
  const std::string s = base::show(xs);
  for (auto _ : state) {
    auto r = base::readMaybe<std::vector<int>>(s);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadIntList)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
