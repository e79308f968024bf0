// Decimal text: reading into a Scientific (whole-text read and the bare rule) side by side with
// reading into a double with fast_float and strtod, and rendering a Scientific side by side
// with std::to_chars of a double, over a pool of numbers of 1 to 17 significant digits.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fast_float/fast_float.h>

#include "Data/ByteString/Builder/Scientific.hpp"
#include "Data/Scientific.hpp"

namespace {

namespace DS = Data::Scientific;
constexpr std::size_t poolSize = 1024;

// Shortest texts of random doubles in both notations: "0.1", "12345.678", "1.5e-7".
const std::vector<std::string>& texts() {
  static const std::vector<std::string> pool = [] {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> ex(-12, 12), digits(1, 17);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < poolSize; ++i) {
      char buf[64];
      const double x = mant(rng) * std::pow(10.0, ex(rng));
      const auto r =
          std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits(rng));
      out.emplace_back(buf, r.ptr);
    }
    return out;
  }();
  return pool;
}

void BM_ReadScientific(benchmark::State& state) {
  const auto& pool = texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(base::readMaybe<DS::Scientific>(pool[i++ % poolSize]));
  }
}
BENCHMARK(BM_ReadScientific);

void BM_ScientificRule(benchmark::State& state) {
  const auto& pool = texts();
  const auto rule = DS::scientificP();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(base::read::toReadS(rule, 0, pool[i++ % poolSize]));
  }
}
BENCHMARK(BM_ScientificRule);

void BM_ReadScientificToDouble(benchmark::State& state) {
  const auto& pool = texts();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto s = base::readMaybe<DS::Scientific>(pool[i++ % poolSize]);
    benchmark::DoNotOptimize(DS::toRealFloat<double>(*s));
  }
}
BENCHMARK(BM_ReadScientificToDouble);

void BM_FastFloat(benchmark::State& state) {
  const auto& pool = texts();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& s = pool[i++ % poolSize];
    double x = 0;
    fast_float::from_chars(s.data(), s.data() + s.size(), x);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_FastFloat);

void BM_Strtod(benchmark::State& state) {
  const auto& pool = texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(pool[i++ % poolSize].c_str(), nullptr));
  }
}
BENCHMARK(BM_Strtod);

const std::vector<DS::Scientific>& values() {
  static const std::vector<DS::Scientific> pool = [] {
    std::vector<DS::Scientific> out;
    for (const auto& t : texts()) out.push_back(*base::readMaybe<DS::Scientific>(t));
    return out;
  }();
  return pool;
}

void BM_ShowScientific(benchmark::State& state) {
  const auto& pool = values();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(base::show(pool[i++ % poolSize]));
}
BENCHMARK(BM_ShowScientific);

void BM_ScientificBuilder(benchmark::State& state) {
  const auto& pool = values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Data::ByteString::Builder::Scientific::scientificBuilder(pool[i++ % poolSize])
            .toByteString());
  }
}
BENCHMARK(BM_ScientificBuilder);

void BM_ToCharsDouble(benchmark::State& state) {
  std::vector<double> pool;
  for (const auto& t : texts()) pool.push_back(std::strtod(t.c_str(), nullptr));
  std::size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    const auto r = std::to_chars(buf, buf + sizeof buf, pool[i++ % poolSize]);
    benchmark::DoNotOptimize(std::string(buf, r.ptr));
  }
}
BENCHMARK(BM_ToCharsDouble);

}  // namespace

BENCHMARK_MAIN();
