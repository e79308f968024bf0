// Decimal text: reading into a Scientific (whole-text read and the bare rule) side by side with
// reading into a double with fast_float and strtod, and rendering a Scientific side by side
// with std::to_chars of a double, over a pool of numbers of 1 to 17 significant digits.
// Reading and rendering also side by side with GMP over that pool and one of 25 to 40 digits:
// an exact parse (the digits into a buffer, mpz_set_str, the exponent by hand) and
// mpz_get_str of the coefficient into a string.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fast_float/fast_float.h>
#include <gmp.h>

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

// Texts of 25 to 40 significant digits in both notations: "1234567890123456789012345.678",
// "0.000123456789012345678901234567", "1.23456789012345678901234567e-9".
const std::vector<std::string>& longTexts() {
  static const std::vector<std::string> pool = [] {
    std::mt19937_64 rng(12);
    std::uniform_int_distribution<int> count(25, 40), digit(0, 9), ex(-12, 12), form(0, 2);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < poolSize; ++i) {
      const int n = count(rng);
      std::string ds(1, static_cast<char>('1' + digit(rng) % 9));
      while (static_cast<int>(ds.size()) < n) ds.push_back(static_cast<char>('0' + digit(rng)));
      switch (form(rng)) {
        case 0:  // a point inside the digits
          ds.insert(ds.begin() + 1 + static_cast<std::ptrdiff_t>(rng() % (ds.size() - 1)), '.');
          out.push_back(ds);
          break;
        case 1:  // leading zeros after the point
          out.push_back("0." + std::string(rng() % 6, '0') + ds);
          break;
        default:  // one digit before the point and an exponent
          out.push_back(ds.substr(0, 1) + "." + ds.substr(1) + "e" + std::to_string(ex(rng)));
      }
    }
    return out;
  }();
  return pool;
}

// range(0): 0 for the pool of 1 to 17 digits, 1 for the one of 25 to 40.
const std::vector<std::string>& textPool(const benchmark::State& state) {
  return state.range(0) ? longTexts() : texts();
}

void readAll(benchmark::State& state, const std::vector<std::string>& pool) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(base::readMaybe<DS::Scientific>(pool[i++ % poolSize]));
  }
}

void BM_ReadScientific(benchmark::State& state) { readAll(state, texts()); }
BENCHMARK(BM_ReadScientific);

void BM_ReadScientificLong(benchmark::State& state) { readAll(state, longTexts()); }
BENCHMARK(BM_ReadScientificLong);

// The peer: an exact parse into a GMP integer and an exponent.
void BM_GmpParse(benchmark::State& state) {
  const auto& pool = textPool(state);
  std::size_t i = 0;
  char buf[128];
  for (auto _ : state) {
    const std::string& s = pool[i++ % poolSize];
    std::size_t n = 0, at = 0;
    std::int64_t frac = 0, exp = 0;
    if (s[at] == '-' || s[at] == '+') buf[n++] = s[at++];
    bool point = false;
    for (; at < s.size() && s[at] != 'e' && s[at] != 'E'; ++at) {
      if (s[at] == '.') {
        point = true;
        continue;
      }
      buf[n++] = s[at];
      frac += point;
    }
    buf[n] = '\0';
    if (at < s.size()) {
      ++at;
      const bool negative = s[at] == '-';
      if (s[at] == '-' || s[at] == '+') ++at;
      for (; at < s.size(); ++at) exp = exp * 10 + (s[at] - '0');
      if (negative) exp = -exp;
    }
    mpz_t z;
    mpz_init(z);
    mpz_set_str(z, buf, 10);
    benchmark::DoNotOptimize(z);
    benchmark::DoNotOptimize(exp - frac);
    mpz_clear(z);
  }
}
BENCHMARK(BM_GmpParse)->Arg(0)->Arg(1);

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

std::vector<DS::Scientific> readEach(const std::vector<std::string>& pool) {
  std::vector<DS::Scientific> out;
  for (const auto& t : pool) out.push_back(*base::readMaybe<DS::Scientific>(t));
  return out;
}

const std::vector<DS::Scientific>& values() {
  static const std::vector<DS::Scientific> pool = readEach(texts());
  return pool;
}

const std::vector<DS::Scientific>& longValues() {
  static const std::vector<DS::Scientific> pool = readEach(longTexts());
  return pool;
}

void showAll(benchmark::State& state, const std::vector<DS::Scientific>& pool) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(base::show(pool[i++ % poolSize]));
}

void BM_ShowScientific(benchmark::State& state) { showAll(state, values()); }
BENCHMARK(BM_ShowScientific);

void BM_ShowScientificLong(benchmark::State& state) { showAll(state, longValues()); }
BENCHMARK(BM_ShowScientificLong);

// The peer: the coefficient's digits by GMP, into a string.
void BM_MpzGetStr(benchmark::State& state) {
  const auto& xs = state.range(0) ? longValues() : values();
  std::vector<__mpz_struct> pool(poolSize);
  for (std::size_t j = 0; j < poolSize; ++j) {
    mpz_init(&pool[j]);
    xs[j].coefficient().withMpz([&](mpz_srcptr z) { mpz_set(&pool[j], z); });
  }
  std::size_t i = 0;
  char buf[128];
  for (auto _ : state) {
    mpz_get_str(buf, 10, &pool[i++ % poolSize]);
    benchmark::DoNotOptimize(std::string(buf));
  }
  for (auto& z : pool) mpz_clear(&z);
}
BENCHMARK(BM_MpzGetStr)->Arg(0)->Arg(1);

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
