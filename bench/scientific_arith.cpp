// Decimal arithmetic side by side with base::Rational holding the same numbers: addition,
// multiplication and comparison, over pools of values with small coefficients (prices and
// measurements, exponents -6 to 2) and with coefficients of about 200 bits.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Data/Scientific.hpp"
#include "qxbase/Rational.hpp"

namespace {

using base::Integer;
using base::Rational;
using Data::Scientific::Scientific;

constexpr std::size_t poolSize = 1024;

struct Pool {
  std::vector<Scientific> sci;
  std::vector<Rational> rat;
};

Pool makePool(bool wide) {
  Pool out;
  std::mt19937_64 rng(wide ? 8 : 7);
  for (std::size_t i = 0; i < poolSize; ++i) {
    Integer c(static_cast<std::int64_t>(rng() % 2000001) - 1000000);
    if (wide)
      for (int limb = 0; limb < 3; ++limb) c = c * Integer(rng()) + Integer(rng() >> 1);
    const auto e = static_cast<std::int64_t>(rng() % 9) - 6;
    out.sci.emplace_back(c, e);
    out.rat.push_back(Data::Scientific::toRational(out.sci.back()));
  }
  return out;
}

// range(0): 0 for small coefficients, 1 for wide ones.
const Pool& pool(const benchmark::State& st) {
  static const Pool small = makePool(false), wide = makePool(true);
  return st.range(0) ? wide : small;
}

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

BENCHMARK(BM_Add_Scientific)->Arg(0)->Arg(1);
BENCHMARK(BM_Add_Rational)->Arg(0)->Arg(1);
BENCHMARK(BM_Mul_Scientific)->Arg(0)->Arg(1);
BENCHMARK(BM_Mul_Rational)->Arg(0)->Arg(1);
BENCHMARK(BM_Compare_Scientific)->Arg(0)->Arg(1);
BENCHMARK(BM_Compare_Rational)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
