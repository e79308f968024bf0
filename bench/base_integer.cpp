// base::Integer against raw GMP: addition and multiplication of small values (the inline
// 64-bit path against mpz_add / mpz_mul into preallocated numbers), and of 256-bit values
// (where Integer allocates each result and GMP writes into a preallocated one).
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "qxbase/Integer.hpp"

namespace {

constexpr std::size_t N = 1024;

// Values run from -2^29 to 2^29 - 1. A given seed repeats its sequence, so the Integer and GMP
// loops, both using seeds 1 and 2, work on equal operands.
std::vector<std::int64_t> smallValues(std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::vector<std::int64_t> v(N);
  for (auto& x : v) x = static_cast<std::int64_t>(g() % (1u << 30)) - (1 << 29);
  return v;
}

// Each result is x * 2^shift + x: x = 5 gives 10 at shift 0, and 5 * 2^226 + 5 at shift 226.
std::vector<base::Integer> integers(const std::vector<std::int64_t>& v, int shift) {
  std::vector<base::Integer> out;
  for (auto x : v) out.push_back(base::Integer(x).shiftL(shift) + x);
  return out;
}

// Owns GMP copies of the given Integers: the constructor initialises each element and the
// destructor clears it.
struct Mpzs {
  std::vector<__mpz_struct> z;
  Mpzs(const std::vector<base::Integer>& v) : z(v.size()) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      mpz_init(&z[i]);
      // mpz_set copies the value, so z does not depend on v afterwards; mpzLoop passes a
      // temporary.
      v[i].withMpz([&](mpz_srcptr p) { mpz_set(&z[i], p); });
    }
  }
  ~Mpzs() {
    for (auto& x : z) mpz_clear(&x);
  }
};

template <class Op>
void integerLoop(benchmark::State& state, int shift, Op op) {
  const auto a = integers(smallValues(1), shift), b = integers(smallValues(2), shift);
  for (auto _ : state) {
    for (std::size_t i = 0; i < N; ++i) {
      base::Integer r = op(a[i], b[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

template <class Op>
void mpzLoop(benchmark::State& state, int shift, Op op) {
  Mpzs a(integers(smallValues(1), shift)), b(integers(smallValues(2), shift));
  mpz_t r;
  // Room for 1024 bits covers the largest result, a product of about 511 bits, so GMP need not
  // grow r while the loop is timed.
  mpz_init2(r, 1024);
  for (auto _ : state) {
    for (std::size_t i = 0; i < N; ++i) {
      op(r, &a.z[i], &b.z[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  mpz_clear(r);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * N));
}

const auto add = [](const base::Integer& x, const base::Integer& y) { return x + y; };
const auto mul = [](const base::Integer& x, const base::Integer& y) { return x * y; };

void BM_Integer_AddSmall(benchmark::State& s) { integerLoop(s, 0, add); }
void BM_Mpz_AddSmall(benchmark::State& s) { mpzLoop(s, 0, mpz_add); }
// At shift 0 the operands stay within 2^30 in magnitude, so products stay within 2^60 and fit 64
// bits.
void BM_Integer_MulSmall(benchmark::State& s) { integerLoop(s, 0, mul); }
void BM_Mpz_MulSmall(benchmark::State& s) { mpzLoop(s, 0, mpz_mul); }
// The shift of 226 lifts a magnitude of up to 2^29 to about 2^255, giving operands of up to 256
// bits.
void BM_Integer_Add256(benchmark::State& s) { integerLoop(s, 226, add); }
void BM_Mpz_Add256(benchmark::State& s) { mpzLoop(s, 226, mpz_add); }
void BM_Integer_Mul256(benchmark::State& s) { integerLoop(s, 226, mul); }
void BM_Mpz_Mul256(benchmark::State& s) { mpzLoop(s, 226, mpz_mul); }

BENCHMARK(BM_Integer_AddSmall);
BENCHMARK(BM_Mpz_AddSmall);
BENCHMARK(BM_Integer_MulSmall);
BENCHMARK(BM_Mpz_MulSmall);
BENCHMARK(BM_Integer_Add256);
BENCHMARK(BM_Mpz_Add256);
BENCHMARK(BM_Integer_Mul256);
BENCHMARK(BM_Mpz_Mul256);

}  // namespace

BENCHMARK_MAIN();
