// Decimal arithmetic side by side with base::Rational holding the same numbers: addition,
// multiplication and comparison, over pools of values with small coefficients (prices and
// measurements, exponents -6 to 2) and with coefficients of about 200 bits. Comparison also
// side by side with GMP's own rationals (mpq_cmp) of the same numbers.
#include <benchmark/benchmark.h>

#include <gmp.h>

#include <memory>
#include <random>
#include <vector>

#include "Data/Scientific.hpp"
#include "qxbase/Rational.hpp"

namespace {

using base::Integer;
using base::Rational;
using Data::Scientific::Scientific;

// Must remain a power of two: indices are wrapped with & (poolSize - 1), which equals a remainder
// only then.
constexpr std::size_t poolSize = 1024;

// GMP rationals, cleared with their pool.
struct MpqDeleter {
  std::size_t n;
  // mpq_t is a plain C array type without a destructor, so delete[] alone would leak the limbs.
  // Every one of the n entries must have been through mpq_init, which makePool does.
  void operator()(mpq_t* qs) const {
    for (std::size_t i = 0; i < n; ++i) mpq_clear(qs[i]);
    delete[] qs;
  }
};

// Index i denotes the same number in all three members. The unique_ptr makes a Pool movable but
// not copyable.
struct Pool {
  std::vector<Scientific> sci;
  std::vector<Rational> rat;
  std::unique_ptr<mpq_t[], MpqDeleter> mpq{new mpq_t[poolSize], MpqDeleter{poolSize}};
};

Pool makePool(bool wide) {
  Pool out;
  // Fixed seeds, one for each width, keep the inputs the same from run to run.
  std::mt19937_64 rng(wide ? 8 : 7);
  for (std::size_t i = 0; i < poolSize; ++i) {
    // The remainder is made signed before subtracting, since unsigned arithmetic would wrap below
    // zero; 0 gives -1000000 and 2000000 gives 1000000.
    Integer c(static_cast<std::int64_t>(rng() % 2000001) - 1000000);
    // Three rounds of multiplying by a 64-bit number take a coefficient of about 20 bits to
    // roughly 20 + 3 * 64 = 212.
    if (wide)
      for (int limb = 0; limb < 3; ++limb) c = c * Integer(rng()) + Integer(rng() >> 1);
    const auto e = static_cast<std::int64_t>(rng() % 9) - 6;
    out.sci.emplace_back(c, e);
    out.rat.push_back(Data::Scientific::toRational(out.sci.back()));
    mpq_init(out.mpq[i]);
    // The parts are copied as they are, with no mpq_canonicalize afterwards, so mpq_cmp relies on
    // the Rational being in lowest terms with a positive denominator.
    out.rat.back().numerator().withMpz([&](mpz_srcptr z) { mpq_set_num(out.mpq[i], z); });
    out.rat.back().denominator().withMpz([&](mpz_srcptr z) { mpq_set_den(out.mpq[i], z); });
  }
  return out;
}

// range(0): 0 for small coefficients, 1 for wide ones.
const Pool& pool(const benchmark::State& st) {
  // Both pools are built on the first call, whichever is asked for. Callers fetch their pool
  // before the timing loop, so this cost is not measured.
  static const Pool small = makePool(false), wide = makePool(true);
  return st.range(0) ? wide : small;
}

// Operands pair entry i with entry 7i + 3, modulo 1024: 0 with 3, 1 with 10. As 7 is odd, the
// second index also visits every entry once per 1024 steps, and as 6i + 3 is odd, no entry meets
// itself.
template <class T, class Op>
void run(benchmark::State& st, const std::vector<T>& xs, Op op) {
  std::size_t i = 0;
  for (auto _ : st) {
    auto r = op(xs[i & (poolSize - 1)], xs[(i * 7 + 3) & (poolSize - 1)]);
    benchmark::DoNotOptimize(r);
    ++i;
  }
}

void BM_Add_Scientific(benchmark::State& st) {
  run(st, pool(st).sci, [](const Scientific& a, const Scientific& b) { return a + b; });
}
void BM_Add_Rational(benchmark::State& st) {
  run(st, pool(st).rat, [](const Rational& a, const Rational& b) { return a + b; });
}
void BM_Mul_Scientific(benchmark::State& st) {
  run(st, pool(st).sci, [](const Scientific& a, const Scientific& b) { return a * b; });
}
void BM_Mul_Rational(benchmark::State& st) {
  run(st, pool(st).rat, [](const Rational& a, const Rational& b) { return a * b; });
}
void BM_Compare_Scientific(benchmark::State& st) {
  run(st, pool(st).sci, [](const Scientific& a, const Scientific& b) { return a < b; });
}
void BM_Compare_Rational(benchmark::State& st) {
  run(st, pool(st).rat, [](const Rational& a, const Rational& b) { return a < b; });
}
// The GMP pool is an array rather than a vector, so the loop of run is repeated here; its index
// pattern must match for the same pairs to be compared.
void BM_Compare_Mpq(benchmark::State& st) {
  const auto& qs = pool(st).mpq;
  std::size_t i = 0;
  for (auto _ : st) {
    bool r = mpq_cmp(qs[i & (poolSize - 1)], qs[(i * 7 + 3) & (poolSize - 1)]) < 0;
    benchmark::DoNotOptimize(r);
    ++i;
  }
}

BENCHMARK(BM_Add_Scientific)->Arg(0)->Arg(1);
BENCHMARK(BM_Add_Rational)->Arg(0)->Arg(1);
BENCHMARK(BM_Mul_Scientific)->Arg(0)->Arg(1);
BENCHMARK(BM_Mul_Rational)->Arg(0)->Arg(1);
BENCHMARK(BM_Compare_Scientific)->Arg(0)->Arg(1);
BENCHMARK(BM_Compare_Rational)->Arg(0)->Arg(1);
BENCHMARK(BM_Compare_Mpq)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
