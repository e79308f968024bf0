// The persistent hash map against std::unordered_map and absl::flat_hash_map: lookups that
// hit and miss, building by inserting one key at a time, deleting every key one at a time,
// building from a list, the union of two maps that share half their keys, and a walk over
// every entry, for random 64-bit keys and for string keys. Names are
// <Operation>/<Implementation>/<size>; the per-operation time is the time per item.
//
// Insert/HashMap is the persistent insertion: each step keeps the previous version alive
// while it builds the next (m = insert(k, v, m)), so every step copies its path.
// InsertKeep/HashMap inserts into a map of the given size that stays alive and keeps every
// result alive as well (they are dropped outside the timing): the path copy alone.
// InsertRvalue/HashMap hands the map over (m = insert(k, v, std::move(m))), which lets the
// insertion write the nodes it alone holds. Delete/HashMap likewise keeps the previous
// version alive; DeleteRvalue/HashMap hands it over (a map built anew for each round, outside
// the timing), so each deletion writes the nodes it alone holds. AdjustKeep/HashMap and
// AdjustStrictKeep/HashMap update one present key of a map that stays alive, keeping each result
// (deferred and evaluated update). The counter bytes_per_entry is the heap in use per entry after
// building (glibc's allocator statistics, allocator overhead included; for the persistent map,
// whose nodes come from its own node allocator, the sum of its nodes' blocks and its keys' heap,
// split by the counters leaf_bytes, slot_bytes, header_bytes, spare_bytes and key_heap_bytes as
// HashBench.hpp says).
//
// Churn/<Operation>/<Implementation>/<Fresh|AfterDrop> looks up every key of, or walks, a map
// of 10^5 keys built once per process: Fresh builds it first thing, AfterDrop right after
// a map of 10^6 other keys of the same implementation was built and dropped. Fresh means a
// fresh process only when the row runs alone, so run each Churn row in a process of its
// own (--benchmark_filter='^Churn/Lookup/HashMap/Fresh$' and so on) and compare AfterDrop
// with Fresh. RssAfterDrop/<Implementation>/10000000 builds a map of 10^7 keys and drops
// it, once, and reports the process's resident memory before, when built and after the
// drop (rss_*_mb) and after/before (rss_after_over_before); run it alone too.
// FromListRepeats/HashMap/<pairs> builds a map from that many pairs over 16 keys, each pair
// made as it is read (time per pair); peak_rss_growth_mb is how far the process's resident
// memory rose above where it stood, at its peak during one build (the peak reset first
// through /proc/self/clear_refs): the memory fromList holds at once, which should stay the
// same for 8x the pairs (pool_mb: the node storage the pools hold after it). Run these rows
// alone, each in a process of its own.
#include <benchmark/benchmark.h>
#include "HashBench.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <ranges>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Merge.hpp"
#include "Data/HashMap/Internal/Strict.hpp"

#ifdef QX_HAVE_ABSL
#include <absl/container/flat_hash_map.h>
#endif

namespace {

namespace HM = Data::HashMap::Internal;

using namespace hashbench;

// ---------------------------------------------------------------------------------------
// Implementations.

template <class K>
struct PersistentMap {
  using Map = HM::HashMap<K, std::int64_t>;
  static Map build(const std::vector<K>& ks) {
    Map m;
    std::int64_t i = 0;
    for (const K& k : ks) m = HM::insert(k, i++, std::move(m));
    return m;
  }
  static bool find(const Map& m, const K& k, std::int64_t& out) {
    if (const auto* v = HM::lookupRaw(k, m)) {
      out = v->force();
      return true;
    }
    return false;
  }
  static Map unite(const Map& a, const Map& b) { return HM::union_(a, b); }
  static std::uint64_t visit(const Map& m) {
    std::uint64_t acc = 0;
    for (const auto& e : m) acc += touch(e.key) + static_cast<std::uint64_t>(e.value.force());
    return acc;
  }
};

template <class K, class Table>
struct MutableMap {
  using Map = Table;
  static Map build(const std::vector<K>& ks) {
    Map m;
    std::int64_t i = 0;
    for (const K& k : ks) m.insert({k, i++});
    return m;
  }
  static bool find(const Map& m, const K& k, std::int64_t& out) {
    const auto it = m.find(k);
    if (it == m.end()) return false;
    out = it->second;
    return true;
  }
  // The left map's entry wins for a key in both, as in the persistent union.
  static Map unite(const Map& a, const Map& b) {
    Map r = a;
    r.insert(b.begin(), b.end());
    return r;
  }
  static std::uint64_t visit(const Map& m) {
    std::uint64_t acc = 0;
    for (const auto& [k, v] : m) acc += touch(k) + static_cast<std::uint64_t>(v);
    return acc;
  }
};

template <class K>
using StdMap = MutableMap<K, std::unordered_map<K, std::int64_t>>;
#ifdef QX_HAVE_ABSL
template <class K>
using AbslMap = MutableMap<K, absl::flat_hash_map<K, std::int64_t>>;
#endif

// ---------------------------------------------------------------------------------------
// Operations.

template <class Impl, class K>
void lookup(benchmark::State& state, bool hit) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto m = Impl::build(keys.present);
  const std::vector<K> probes = hit ? keys.probeOrder() : keys.absent;
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    std::int64_t v = 0;
    found += Impl::find(m, probes[i], v);
    benchmark::DoNotOptimize(v);
    if (++i == probes.size()) i = 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}

// Memory per entry of what make() builds, measured once outside the timed loop.
// For the persistent map, the split of its bytes as counters too.
template <class K, class V>
std::size_t memoryOf(const HM::HashMap<K, V>& m, std::size_t, benchmark::State& state,
                     std::size_t n) {
  countTrieBytes(state, m.root(), n);
  return trieBytes(m.root());
}
template <class M>
std::size_t memoryOf(const M&, std::size_t heapDelta, benchmark::State&, std::size_t) {
  return heapDelta;
}
template <class F>
double bytesPerEntry(benchmark::State& state, F&& make, std::size_t n) {
  const std::size_t before = heapInUse();
  auto m = make();
  const std::size_t bytes = memoryOf(m, heapInUse() - before, state, n);
  benchmark::DoNotOptimize(m);
  return static_cast<double>(bytes) / static_cast<double>(n);
}

template <class Impl, class K>
void build(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  state.counters["bytes_per_entry"] = bytesPerEntry(
      state, [&] { return Impl::build(keys.present); }, n);
  for (auto _ : state) {
    auto m = Impl::build(keys.present);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <class K>
void insertPersistent(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  for (auto _ : state) {
    HM::HashMap<K, std::int64_t> m;
    std::int64_t i = 0;
    for (const K& k : keys.present) m = HM::insert(k, i++, m);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// One persistent insertion into a map of n entries that stays alive, its result kept alive
// too: the cost of copying the path alone. The results are dropped in batches outside the
// timed region.
template <class K>
void insertKeep(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto base = PersistentMap<K>::build(keys.present);
  constexpr std::size_t batch = 1000;
  std::vector<HM::HashMap<K, std::int64_t>> kept;
  kept.reserve(batch);
  std::size_t i = 0;
  for (auto _ : state) {
    kept.push_back(HM::insert(keys.absent[i], 1, base));
    if (++i == keys.absent.size()) i = 0;
    if (kept.size() == batch) {
      state.PauseTiming();
      kept.clear();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// One adjust of a present key in a map of n entries that stays alive, its result kept alive
// too (dropped in batches outside the timing): the deferred update (Adjust) and the
// evaluated one (AdjustStrict), each copying the key's path.
template <class K, bool Strict>
void adjustKeep(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto base = PersistentMap<K>::build(keys.present);
  const std::vector<K> order = keys.probeOrder();
  const auto f = [](std::int64_t v) { return v + 1; };
  constexpr std::size_t batch = 1000;
  std::vector<HM::HashMap<K, std::int64_t>> kept;
  kept.reserve(batch);
  std::size_t i = 0;
  for (auto _ : state) {
    if constexpr (Strict)
      kept.push_back(HM::Strict::adjust(f, order[i], base));
    else
      kept.push_back(HM::adjust(f, order[i], base));
    if (++i == order.size()) i = 0;
    if (kept.size() == batch) {
      state.PauseTiming();
      kept.clear();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

template <class K>
void fromList(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  std::vector<std::pair<K, std::int64_t>> pairs;
  std::int64_t i = 0;
  for (const K& k : keys.present) pairs.emplace_back(k, i++);
  state.counters["bytes_per_entry"] = bytesPerEntry(
      state, [&] { return HM::fromList<K, std::int64_t>(pairs); }, n);
  for (auto _ : state) {
    auto m = HM::fromList<K, std::int64_t>(pairs);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <class K>
void deletePersistent(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto full = PersistentMap<K>::build(keys.present);
  const std::vector<K> order = keys.probeOrder();
  for (auto _ : state) {
    auto m = full;  // shares every node: each deletion copies its path
    for (const K& k : order) m = HM::delete_(k, m);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <class K>
void deleteRvalue(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const std::vector<K> order = keys.probeOrder();
  for (auto _ : state) {
    state.PauseTiming();
    auto m = PersistentMap<K>::build(keys.present);  // held alone
    state.ResumeTiming();
    for (const K& k : order) m = HM::delete_(k, std::move(m));
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// ---------------------------------------------------------------------------------------
// Behaviour after churn, and memory given back.

constexpr std::size_t churnSize = 100000;
constexpr std::size_t churnDropped = 1000000;

// The map of churnSize keys that the Churn rows read, built on first use: first thing in
// the process (fresh), or right after a map of churnDropped other keys was built and dropped.
template <class Impl>
const typename Impl::Map& churnMap(bool afterDrop) {
  static std::optional<typename Impl::Map> m;
  if (!m) {
    if (afterDrop) {
      std::vector<std::int64_t> other = keysFor<std::int64_t>(churnDropped).present;
      for (auto& k : other) k = ~k;  // keys other than the ones of the map read later
      auto big = Impl::build(other);
      benchmark::DoNotOptimize(big);
    }
    m.emplace(Impl::build(keysFor<std::int64_t>(churnSize).present));
  }
  return *m;
}

template <class Impl>
void churnLookup(benchmark::State& state, bool afterDrop) {
  const std::vector<std::int64_t> probes = keysFor<std::int64_t>(churnSize).probeOrder();
  const auto& m = churnMap<Impl>(afterDrop);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto k : probes) {
      std::int64_t v = 0;
      Impl::find(m, k, v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(churnSize));
}

template <class Impl>
void churnIterate(benchmark::State& state, bool afterDrop) {
  const auto& m = churnMap<Impl>(afterDrop);
  for (auto _ : state) benchmark::DoNotOptimize(Impl::visit(m));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(churnSize));
}

// The process's resident memory in MiB.
double residentMiB() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The process's resident memory in MiB now and at its peak (VmRSS, VmHWM), and a reset of
// the peak to the present (false where the system does not allow it).
std::pair<double, double> residentAndPeakMiB() {
  double now = 0, peak = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) now = static_cast<double>(kb) / 1024.0;
      if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) peak = static_cast<double>(kb) / 1024.0;
    }
    std::fclose(f);
  }
  return {now, peak};
}
bool resetPeakResident() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

void fromListRepeats(benchmark::State& state) {
  const auto n = state.range(0);
  const auto pairs =
      std::views::iota(std::int64_t{0}, n) | std::views::transform([](std::int64_t i) {
        const auto k = static_cast<std::uint64_t>(i % 16) * 0x9E3779B97F4A7C15ULL;
        return std::pair<std::int64_t, std::int64_t>(static_cast<std::int64_t>(k), i);
      });
  if (resetPeakResident()) {
    const double before = residentAndPeakMiB().first;
    {
      auto m = HM::fromList<std::int64_t, std::int64_t>(pairs);
      benchmark::DoNotOptimize(m);
    }
    state.counters["peak_rss_growth_mb"] = residentAndPeakMiB().second - before;
    state.counters["pool_mb"] = static_cast<double>(HM::detail::pooledBytes()) / 1048576.0;
  }
  for (auto _ : state) {
    auto m = HM::fromList<std::int64_t, std::int64_t>(pairs);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <class Impl>
void rssAfterDrop(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<std::int64_t>& keys = keysFor<std::int64_t>(n);
  double before = 0, built = 0, after = 0;
  for (auto _ : state) {
    before = residentMiB();
    {
      auto m = Impl::build(keys.present);
      benchmark::DoNotOptimize(m);
      built = residentMiB();
    }
    after = residentMiB();
  }
  state.counters["rss_before_mb"] = before;
  state.counters["rss_built_mb"] = built;
  state.counters["rss_after_mb"] = after;
  state.counters["rss_after_over_before"] = after / before;
}

void registerChurn() {
  const auto reg = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kNanosecond);
  };
  const auto both = [&](const std::string& impl, auto lookupFn, auto iterateFn) {
    for (const bool afterDrop : {false, true}) {
      const std::string when = afterDrop ? "/AfterDrop" : "/Fresh";
      reg("Churn/Lookup/" + impl + when, [=](benchmark::State& s) { lookupFn(s, afterDrop); });
      reg("Churn/Iterate/" + impl + when, [=](benchmark::State& s) { iterateFn(s, afterDrop); });
    }
  };
  using K = std::int64_t;
  both("HashMap", churnLookup<PersistentMap<K>>, churnIterate<PersistentMap<K>>);
  both("StdUnorderedMap", churnLookup<StdMap<K>>, churnIterate<StdMap<K>>);
#ifdef QX_HAVE_ABSL
  both("AbslFlatHashMap", churnLookup<AbslMap<K>>, churnIterate<AbslMap<K>>);
#endif
  const auto rss = [](const std::string& impl, auto fn) {
    benchmark::RegisterBenchmark(("RssAfterDrop/" + impl).c_str(), fn)
        ->Arg(10000000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  };
  benchmark::RegisterBenchmark("FromListRepeats/HashMap", fromListRepeats)
      ->Arg(1600000)
      ->Arg(12800000)
      ->Unit(benchmark::kNanosecond);
  rss("HashMap", rssAfterDrop<PersistentMap<K>>);
  rss("StdUnorderedMap", rssAfterDrop<StdMap<K>>);
#ifdef QX_HAVE_ABSL
  rss("AbslFlatHashMap", rssAfterDrop<AbslMap<K>>);
#endif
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
  reg("LookupHit/HashMap", [](benchmark::State& s) { lookup<PersistentMap<K>, K>(s, true); });
  reg("LookupHit/StdUnorderedMap", [](benchmark::State& s) { lookup<StdMap<K>, K>(s, true); });
  reg("LookupMiss/HashMap", [](benchmark::State& s) { lookup<PersistentMap<K>, K>(s, false); });
  reg("LookupMiss/StdUnorderedMap", [](benchmark::State& s) { lookup<StdMap<K>, K>(s, false); });
  reg("Insert/HashMap", [](benchmark::State& s) { insertPersistent<K>(s); });
  reg("InsertKeep/HashMap", [](benchmark::State& s) { insertKeep<K>(s); });
  reg("InsertRvalue/HashMap", [](benchmark::State& s) { build<PersistentMap<K>, K>(s); });
  reg("Insert/StdUnorderedMap", [](benchmark::State& s) { build<StdMap<K>, K>(s); });
  reg("Delete/HashMap", [](benchmark::State& s) { deletePersistent<K>(s); });
  reg("DeleteRvalue/HashMap", [](benchmark::State& s) { deleteRvalue<K>(s); });
  reg("Delete/StdUnorderedMap", [](benchmark::State& s) { deleteMutable<StdMap<K>, K>(s); });
  reg("AdjustKeep/HashMap", [](benchmark::State& s) { adjustKeep<K, false>(s); });
  reg("AdjustStrictKeep/HashMap", [](benchmark::State& s) { adjustKeep<K, true>(s); });
  reg("FromList/HashMap", [](benchmark::State& s) { fromList<K>(s); });
  reg("Union/HashMap", [](benchmark::State& s) { unite<PersistentMap<K>, K>(s); });
  reg("Union/StdUnorderedMap", [](benchmark::State& s) { unite<StdMap<K>, K>(s); });
  reg("Iterate/HashMap", [](benchmark::State& s) { iterate<PersistentMap<K>, K>(s); });
  reg("Iterate/StdUnorderedMap", [](benchmark::State& s) { iterate<StdMap<K>, K>(s); });
#ifdef QX_HAVE_ABSL
  reg("LookupHit/AbslFlatHashMap", [](benchmark::State& s) { lookup<AbslMap<K>, K>(s, true); });
  reg("LookupMiss/AbslFlatHashMap", [](benchmark::State& s) { lookup<AbslMap<K>, K>(s, false); });
  reg("Insert/AbslFlatHashMap", [](benchmark::State& s) { build<AbslMap<K>, K>(s); });
  reg("Delete/AbslFlatHashMap", [](benchmark::State& s) { deleteMutable<AbslMap<K>, K>(s); });
  reg("Union/AbslFlatHashMap", [](benchmark::State& s) { unite<AbslMap<K>, K>(s); });
  reg("Iterate/AbslFlatHashMap", [](benchmark::State& s) { iterate<AbslMap<K>, K>(s); });
#endif
}

const bool registered = [] {
  registerAll<std::int64_t>("", {1000, 100000, 1000000});
  registerAll<std::string>("String", {100000});
  registerChurn();
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
