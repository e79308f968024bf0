// Equality, ordering, hashing and the text form of a Fix of optional layers (a natural number)
// through the walks with a stack on the heap, against the same operations written as
// recursion (each layer handed to the layer type's lifted operation with a recursive element
// operation), at 10^4 layers (where recursion fits the stack) and at 10^6 (walks only).
#include <benchmark/benchmark.h>

#include <compare>
#include <map>
#include <cstdint>
#include <optional>
#include <string>

#include "Tarnel.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/Show.hpp"

namespace {

using Nat = Tarnel::Fix<std::optional<base::Hole>>;

Nat nat(std::int64_t n) {
  Nat v(std::optional<Nat>{});
  for (std::int64_t i = 0; i < n; ++i) v = Nat(std::optional<Nat>(v));
  return v;
}

bool recEq(const Nat& a, const Nat& b) {
  auto eq = [](const Nat& x, const Nat& y) { return recEq(x, y); };
  return base::Eq1<std::optional<Nat>>::liftEq(eq, a.unFix(), b.unFix());
}
std::strong_ordering recCompare(const Nat& a, const Nat& b) {
  auto cmp = [](const Nat& x, const Nat& y) { return recCompare(x, y); };
  return base::Ord1<std::optional<Nat>>::liftCompare(cmp, a.unFix(), b.unFix());
}
std::int64_t recHash(std::int64_t s, const Nat& v) {
  auto h = [](std::int64_t t, const Nat& x) { return recHash(t, x); };
  return base::Hashable1<std::optional<Nat>>::liftHashWithSalt(h, s, v.unFix());
}
void recShow(int d, const Nat& v, std::string& out) {
  auto sp = [](int p, const Nat& x, std::string& o) { recShow(p, x, o); };
  base::showParen(d > base::appPrec, out, [&](std::string& o) {
    o.append("Fix ");
    base::Show1<std::optional<Nat>>::liftShowsPrec(sp, base::ShowListFn{}, base::appPrec1,
                                                   v.unFix(), o);
  });
}

struct Pair {
  Nat a, b;
};
// Built on first use, so that a run of the small cases alone never builds the large one.
const Pair& pairOf(std::int64_t n) {
  static std::map<std::int64_t, Pair> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, Pair{nat(n), nat(n)}).first;
  return it->second;
}

// Runs op on the pair of naturals of state.range(0) layers.
template <class Op>
void onPair(benchmark::State& state, Op op) {
  const Pair& p = pairOf(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(op(p));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
std::string shown(const Nat& v) {
  std::string out;
  base::showsPrec(0, v, out);
  return out;
}
std::string shownRecursive(const Nat& v) {
  std::string out;
  recShow(0, v, out);
  return out;
}

void BM_Equal(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return p.a == p.b; });
}
void BM_EqualRecursive(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return recEq(p.a, p.b); });
}
void BM_Compare(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return p.a <=> p.b; });
}
void BM_CompareRecursive(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return recCompare(p.a, p.b); });
}
void BM_Hash(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return base::hashWithSalt(7, p.a); });
}
void BM_HashRecursive(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return recHash(7, p.a); });
}
void BM_Show(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return shown(p.a); });
}
void BM_ShowRecursive(benchmark::State& s) {
  onPair(s, [](const Pair& p) { return shownRecursive(p.a); });
}

BENCHMARK(BM_Equal)->Arg(8)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqualRecursive)->Arg(8)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compare)->Arg(8)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompareRecursive)->Arg(8)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hash)->Arg(8)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HashRecursive)->Arg(8)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Show)->Arg(8)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowRecursive)->Arg(8)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
