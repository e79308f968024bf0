// Decimal digit strings to big integers: Ardentine's byte-string, character-string and text
// conversions of 10^3 to 10^6 digits side by side with GMP's mpz_set_str, and the pairing
// algorithm itself over two-digit chunks.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>
#include <string>
#include <vector>

#include "Data/Ardentine.hpp"

namespace {

namespace A = Data::Ardentine;

// Returns the same n digits for the same n, made once and then found by a linear search over the
// few lengths in use. The reference points into a growing vector, so it holds only until a call
// with a new length; each benchmark calls this once, before its loop.
const std::string& digits(std::size_t n) {
  static std::vector<std::pair<std::size_t, std::string>> made;
  for (const auto& [k, s] : made)
    if (k == n) return s;
  std::mt19937_64 rng(n);
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  // A leading digit other than zero makes the number exactly n digits long. This write needs n to
  // be at least 1.
  s[0] = '7';
  made.emplace_back(n, std::move(s));
  return made.back().second;
}

// One digit is one byte, so the reported byte rate is also digits converted per second.
void setCounters(benchmark::State& st, std::size_t n) {
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * n));
}

void BM_Digits_GMP_mpz_set_str(benchmark::State& st) {
  const std::string& s = digits(static_cast<std::size_t>(st.range(0)));
  mpz_t z;
  // One z serves all iterations, so GMP can reuse its storage, whereas the Ardentine rows create
  // and destroy a result each time.
  mpz_init(z);
  for (auto _ : st) {
    mpz_set_str(z, s.c_str(), 10);
    benchmark::DoNotOptimize(z);
  }
  mpz_clear(z);
  setCounters(st, s.size());
}

void BM_Digits_Ardentine_byteStringToInteger(benchmark::State& st) {
  const base::ByteString b(digits(static_cast<std::size_t>(st.range(0))));
  for (auto _ : st) {
    auto v = A::byteStringToInteger(b);
    benchmark::DoNotOptimize(v);
  }
  setCounters(st, b.size());
}

void BM_Digits_Ardentine_stringToInteger(benchmark::State& st) {
  const std::string& s = digits(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) {
    auto v = A::stringToInteger(s);
    benchmark::DoNotOptimize(v);
  }
  setCounters(st, s.size());
}

void BM_Digits_Ardentine_textToInteger(benchmark::State& st) {
  const base::Text t(digits(static_cast<std::size_t>(st.range(0))));
  for (auto _ : st) {
    auto v = A::textToInteger(t);
    benchmark::DoNotOptimize(v);
  }
  setCounters(st, t.bytes().size());
}

// The pairing rounds over two-digit chunks, as a long input with a non-digit would take.
void BM_Digits_Ardentine_algorithm(benchmark::State& st) {
  const std::string& s = digits(static_cast<std::size_t>(st.range(0)));
  // Two digits to a slot, so 1000 digits fill 500 slots. The digit count has to be even for every
  // digit to be used, as all the registered sizes are.
  std::vector<base::Integer> slots(s.size() / 2);
  for (auto _ : st) {
    // Runs inside the timed loop, so the measurement covers making the chunks as well as combining
    // them. The most significant chunk comes first: "73" at the front gives slots[0] = 73.
    for (std::size_t i = 0; i < slots.size(); ++i)
      slots[i] = base::Integer((s[2 * i] - '0') * 10 + (s[2 * i + 1] - '0'));
    // The base 100 follows from two digits per slot and must change together with the chunk width.
    auto v = A::algorithm(slots, static_cast<std::int64_t>(slots.size()), 100);
    benchmark::DoNotOptimize(v);
  }
  setCounters(st, s.size());
}

// Shared by all rows so that they are compared at equal lengths; the argument is the digit count
// read through st.range(0). The semicolon is left to each use.
#define QX_DIGIT_SIZES \
  ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Digits_GMP_mpz_set_str) QX_DIGIT_SIZES;
BENCHMARK(BM_Digits_Ardentine_byteStringToInteger) QX_DIGIT_SIZES;
BENCHMARK(BM_Digits_Ardentine_stringToInteger) QX_DIGIT_SIZES;
BENCHMARK(BM_Digits_Ardentine_textToInteger) QX_DIGIT_SIZES;
BENCHMARK(BM_Digits_Ardentine_algorithm) QX_DIGIT_SIZES;

}  // namespace

BENCHMARK_MAIN();
