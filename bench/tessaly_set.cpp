// The persistent hash set against std::unordered_set and absl::flat_hash_set: membership
// tests that hit and miss, building by inserting one element at a time, deleting every
// element one at a time, building from a list, the union of two sets and a walk over every
// element, for random 64-bit elements and for string elements. Names are
// <Operation>/<Implementation>/<size>; the per-operation time is the time per item.
//
// Insert/HashSet is the persistent insertion: each step keeps the previous version alive
// while it builds the next (s = insert(x, s)), so every step copies its path.
// InsertRvalue/HashSet hands the set over (s = insert(x, std::move(s))), which lets the
// insertion write the nodes it alone holds. Delete/HashSet likewise keeps the previous
// version alive. Union builds a new set from two sets of n elements that share half of
// them, leaving both inputs intact; for the mutable tables that is a copy of the first
// followed by inserting the second, and the items are the 2n elements handed in.
//
// The counter bytes_per_element is the memory per element of a built set. For the mutable
// tables it is the heap in use after building (glibc's allocator statistics, allocator
// overhead included). The persistent set takes its nodes from per-thread block pools that
// keep freed blocks for reuse, so the heap in use does not move once the pools are warm;
// its figure is instead the sum over the trie of each node's storage block, plus the heap
// chunk of every string element whose characters live out of line, and the counters
// leaf_bytes, slot_bytes, header_bytes, spare_bytes and key_heap_bytes split it (HashBench.hpp).
#include <benchmark/benchmark.h>
#include "HashBench.hpp"

#include <cstddef>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal/Node.hpp"
#include "Data/HashSet/Internal.hpp"

#ifdef QX_HAVE_ABSL
#include <absl/container/flat_hash_set.h>
#endif

namespace {

namespace HS = Data::HashSet::Internal;
namespace HM = Data::HashMap::Internal;

using namespace hashbench;

// ---------------------------------------------------------------------------------------
// Implementations.

template <class K>
struct PersistentSet {
  using Set = HS::HashSet<K>;
  static Set build(const std::vector<K>& ks) {
    Set s;
    for (const K& k : ks) s = HS::insert<K>(k, std::move(s));
    return s;
  }
  static bool member(const Set& s, const K& k) { return HS::member<K>(k, s); }
  static Set unite(const Set& a, const Set& b) { return HS::union_(a, b); }
  static std::uint64_t visit(const Set& s) {
    std::uint64_t acc = 0;
    for (const K& x : s) acc += touch(x);
    return acc;
  }
  static double bytesPerElement(benchmark::State& state, const std::vector<K>& ks) {
    return bytesOf(state, build(ks), ks.size());
  }
  // The bytes per element of s (n elements), with the split counters.
  static double bytesOf(benchmark::State& state, const Set& s, std::size_t n) {
    countTrieBytes(state, s.asMap.root(), n);
    return static_cast<double>(trieBytes(s.asMap.root())) / static_cast<double>(n);
  }
};

template <class K, class Table>
struct MutableSet {
  using Set = Table;
  static Set build(const std::vector<K>& ks) {
    Set s;
    for (const K& k : ks) s.insert(k);
    return s;
  }
  static bool member(const Set& s, const K& k) { return s.find(k) != s.end(); }
  static Set unite(const Set& a, const Set& b) {
    Set r = a;
    r.insert(b.begin(), b.end());
    return r;
  }
  static std::uint64_t visit(const Set& s) {
    std::uint64_t acc = 0;
    for (const K& x : s) acc += touch(x);
    return acc;
  }
  static double bytesPerElement(benchmark::State&, const std::vector<K>& ks) {
    const std::size_t before = heapInUse();
    Set s = build(ks);
    const std::size_t bytes = heapInUse() - before;
    benchmark::DoNotOptimize(s);
    return static_cast<double>(bytes) / static_cast<double>(ks.size());
  }
};

template <class K>
using StdSet = MutableSet<K, std::unordered_set<K>>;
#ifdef QX_HAVE_ABSL
template <class K>
using AbslSet = MutableSet<K, absl::flat_hash_set<K>>;
#endif

// ---------------------------------------------------------------------------------------
// Operations.

template <class Impl, class K>
void member(benchmark::State& state, bool hit) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto s = Impl::build(keys.present);
  const std::vector<K> probes = hit ? keys.probeOrder() : keys.absent;
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const bool b = Impl::member(s, probes[i]);
    benchmark::DoNotOptimize(b);
    found += b;
    if (++i == probes.size()) i = 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}

template <class Impl, class K>
void build(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  state.counters["bytes_per_element"] = Impl::bytesPerElement(state, keys.present);
  for (auto _ : state) {
    auto s = Impl::build(keys.present);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <class K>
void insertPersistent(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  for (auto _ : state) {
    HS::HashSet<K> s;
    for (const K& k : keys.present) s = HS::insert<K>(k, s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <class K>
void fromList(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  // The set fromList builds, which may lay out its nodes differently from insertion.
  state.counters["bytes_per_element"] =
      PersistentSet<K>::bytesOf(state, HS::fromList<K>(keys.present), n);
  for (auto _ : state) {
    auto s = HS::fromList<K>(keys.present);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <class K>
void deletePersistent(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto full = PersistentSet<K>::build(keys.present);
  const std::vector<K> order = keys.probeOrder();
  for (auto _ : state) {
    auto s = full;  // shares every node: each deletion copies its path
    for (const K& k : order) s = HS::delete_<K>(k, s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// ---------------------------------------------------------------------------------------
// Registration.

template <class K>
void registerAll(const std::string& prefix, const std::vector<std::int64_t>& sizes) {
  const auto reg = [&](const std::string& name, auto fn) {
    auto* b = benchmark::RegisterBenchmark((prefix + name).c_str(), fn);
    for (auto n : sizes) b->Arg(n);
    b->Unit(benchmark::kNanosecond);
  };
  reg("MemberHit/HashSet", [](benchmark::State& s) { member<PersistentSet<K>, K>(s, true); });
  reg("MemberHit/StdUnorderedSet", [](benchmark::State& s) { member<StdSet<K>, K>(s, true); });
  reg("MemberMiss/HashSet", [](benchmark::State& s) { member<PersistentSet<K>, K>(s, false); });
  reg("MemberMiss/StdUnorderedSet", [](benchmark::State& s) { member<StdSet<K>, K>(s, false); });
  reg("Insert/HashSet", [](benchmark::State& s) { insertPersistent<K>(s); });
  reg("InsertRvalue/HashSet", [](benchmark::State& s) { build<PersistentSet<K>, K>(s); });
  reg("Insert/StdUnorderedSet", [](benchmark::State& s) { build<StdSet<K>, K>(s); });
  reg("Delete/HashSet", [](benchmark::State& s) { deletePersistent<K>(s); });
  reg("Delete/StdUnorderedSet", [](benchmark::State& s) { deleteMutable<StdSet<K>, K>(s); });
  reg("FromList/HashSet", [](benchmark::State& s) { fromList<K>(s); });
  reg("Union/HashSet", [](benchmark::State& s) { unite<PersistentSet<K>, K>(s); });
  reg("Union/StdUnorderedSet", [](benchmark::State& s) { unite<StdSet<K>, K>(s); });
  reg("Iterate/HashSet", [](benchmark::State& s) { iterate<PersistentSet<K>, K>(s); });
  reg("Iterate/StdUnorderedSet", [](benchmark::State& s) { iterate<StdSet<K>, K>(s); });
#ifdef QX_HAVE_ABSL
  reg("MemberHit/AbslFlatHashSet", [](benchmark::State& s) { member<AbslSet<K>, K>(s, true); });
  reg("MemberMiss/AbslFlatHashSet", [](benchmark::State& s) { member<AbslSet<K>, K>(s, false); });
  reg("Insert/AbslFlatHashSet", [](benchmark::State& s) { build<AbslSet<K>, K>(s); });
  reg("Delete/AbslFlatHashSet", [](benchmark::State& s) { deleteMutable<AbslSet<K>, K>(s); });
  reg("Union/AbslFlatHashSet", [](benchmark::State& s) { unite<AbslSet<K>, K>(s); });
  reg("Iterate/AbslFlatHashSet", [](benchmark::State& s) { iterate<AbslSet<K>, K>(s); });
#endif
}

const bool registered = [] {
  registerAll<std::int64_t>("", {1000, 100000, 1000000});
  registerAll<std::string>("String", {100000});
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
