// Merging persistent hash maps against the same merge written with std::unordered_map:
// union, intersection and difference of two maps of n random 64-bit keys that share half
// their keys, and filtering n entries. The std::unordered_map peer copies the left map and inserts
// the right one (union), or probes the smaller one key by key (intersection, filter). Names are
// <Operation>/<Implementation>/<n>.
//
// Union/HashMap also reports shared_fraction: the share of the result's nodes that are the
// very nodes of one of its inputs (what the union does not allocate), and
// new_nodes_per_entry: the nodes the union allocates, per result entry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Data/HashMap/Internal.hpp"

namespace {

namespace HM = Data::HashMap::Internal;
using Map = HM::HashMap<std::uint64_t, std::uint64_t>;
using Std = std::unordered_map<std::uint64_t, std::uint64_t>;

// Adds a fixed odd step to s and scrambles the sum with xor-shifts and odd multiplications; the
// unsigned arithmetic wraps by definition. Each stage is reversible, so different states give
// different results and a run of calls from one seed yields no duplicate key.
std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Left keys 0 .. n-1, right keys n/2 .. 3n/2-1 (of a random sequence): half overlap.
struct Inputs {
  std::vector<std::uint64_t> left, right;
};
// Both sides are windows of n keys onto one sequence of n + n/2. For n = 1000 the sequence has
// 1500 keys: left takes 0 to 999, right takes 500 to 1499, and 500 keys are in both. Since the
// keys are distinct, the union holds exactly 1500 entries.
Inputs inputs(std::size_t n) {
  // The constant seed gives every benchmark of the same n the same keys, so the implementations
  // are timed on equal data.
  std::uint64_t s = 42;
  std::vector<std::uint64_t> ks(n + n / 2);
  for (auto& k : ks) k = splitmix(s);
  Inputs in;
  in.left.assign(ks.begin(), ks.begin() + static_cast<std::ptrdiff_t>(n));
  in.right.assign(ks.begin() + static_cast<std::ptrdiff_t>(n / 2), ks.end());
  return in;
}
// Stores each key as its own value. Moving m into insert means this loop keeps no earlier version
// of the map alive.
Map buildMap(const std::vector<std::uint64_t>& ks) {
  Map m;
  for (std::uint64_t k : ks)
    m = HM::insert<std::uint64_t, std::uint64_t>(k, base::Lazy<std::uint64_t>(k), std::move(m));
  return m;
}
Std buildStd(const std::vector<std::uint64_t>& ks) {
  Std m;
  // Room for all the keys up front, so no rehash happens while they go in.
  m.reserve(ks.size());
  for (std::uint64_t k : ks) m.emplace(k, k);
  return m;
}

// Adds the nodes reachable from t to all, and those that belong to old to shared. Both counters
// accumulate, so the caller must set them to zero first. Nodes are recognised by address, so the
// maps behind old must still be alive, or a new node could sit at a recorded address.
void countNodes(const HM::Node<std::uint64_t, std::uint64_t>* t,
                const std::unordered_set<const void*>& old, std::size_t& all, std::size_t& shared) {
  if (!t) return;
  ++all;
  if (old.count(t)) {
    // A shared node brings its whole subtree along.
    std::size_t sub = 0, dummy = 0;
    // With an empty set the inner walk never takes this branch again and counts the subtree to its
    // leaves.
    std::unordered_set<const void*> none;
    countNodes(t, none, sub, dummy);
    // The node t is already in all but not yet in shared, hence the minus one. A shared subtree of
    // 5 nodes adds 1 + 4 to all and 5 to shared.
    all += sub - 1;
    shared += sub;
    return;
  }
  // The kinds not named here count as one node and are not descended into.
  if (t->kind() == HM::Kind::BitmapIndexed || t->kind() == HM::Kind::Full)
    for (const auto c : HM::asArray(t)->children()) countNodes(c.node(), old, all, shared);
}
// Adds to out without clearing it, so one set can take the nodes of several maps; a node met twice
// is held once.
void collect(const HM::Node<std::uint64_t, std::uint64_t>* t,
             std::unordered_set<const void*>& out) {
  if (!t) return;
  out.insert(t);
  if (t->kind() == HM::Kind::BitmapIndexed || t->kind() == HM::Kind::Full)
    for (const auto c : HM::asArray(t)->children()) collect(c.node(), out);
}

void UnionHashMap(benchmark::State& state) {
  const auto in = inputs(static_cast<std::size_t>(state.range(0)));
  const Map a = buildMap(in.left), b = buildMap(in.right);
  // The temporary map dies at the end of the statement, so releasing its nodes is timed too, as it
  // is in the std peer, whose result leaves scope inside the loop.
  for (auto _ : state) benchmark::DoNotOptimize(HM::union_(a, b).root());
  // One more union outside the timed loop, for the counters. It must come while a and b live,
  // since old holds the addresses of their nodes.
  const Map u = HM::union_(a, b);
  std::unordered_set<const void*> old;
  collect(a.root(), old);
  collect(b.root(), old);
  std::size_t all = 0, shared = 0;
  countNodes(u.root(), old, all, shared);
  // With 1000 nodes in the result, 400 of them from an input, this is 0.4, and the other 600 are
  // divided by the entry count below.
  state.counters["shared_fraction"] = static_cast<double>(shared) / static_cast<double>(all);
  state.counters["new_nodes_per_entry"] =
      static_cast<double>(all - shared) / static_cast<double>(HM::size(u));
  // An item is one of the n entries of a single input, not of the 2n handed in or the 1.5n that
  // result.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void UnionStd(benchmark::State& state) {
  const auto in = inputs(static_cast<std::size_t>(state.range(0)));
  const Std a = buildStd(in.left), b = buildStd(in.right);
  for (auto _ : state) {
    // Inserting changes the table, so each pass needs its own copy of a, and the copy is part of
    // the time.
    Std u = a;
    for (const auto& kv : b) u.insert(kv);
    benchmark::DoNotOptimize(u.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void IntersectionHashMap(benchmark::State& state) {
  const auto in = inputs(static_cast<std::size_t>(state.range(0)));
  const Map a = buildMap(in.left), b = buildMap(in.right);
  for (auto _ : state) benchmark::DoNotOptimize(HM::intersection(a, b).root());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void IntersectionStd(benchmark::State& state) {
  const auto in = inputs(static_cast<std::size_t>(state.range(0)));
  const Std a = buildStd(in.left), b = buildStd(in.right);
  for (auto _ : state) {
    // Starts without reserved room, so growing the table is timed. Half of a's keys are found in
    // b: 500000 inserts for n = 1000000.
    Std r;
    for (const auto& kv : a)
      if (b.count(kv.first)) r.insert(kv);
    benchmark::DoNotOptimize(r.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// What remains is the first half of the left keys, those that right does not hold.
void DifferenceHashMap(benchmark::State& state) {
  const auto in = inputs(static_cast<std::size_t>(state.range(0)));
  const Map a = buildMap(in.left), b = buildMap(in.right);
  for (auto _ : state) benchmark::DoNotOptimize(HM::difference(a, b).root());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Values equal the random keys, so the test for even values keeps about half the entries.
void FilterHashMap(benchmark::State& state) {
  const auto in = inputs(static_cast<std::size_t>(state.range(0)));
  const Map a = buildMap(in.left);
  for (auto _ : state)
    benchmark::DoNotOptimize(HM::filter([](std::uint64_t v) { return (v & 1) == 0; }, a).root());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void FilterStd(benchmark::State& state) {
  const auto in = inputs(static_cast<std::size_t>(state.range(0)));
  const Std a = buildStd(in.left);
  for (auto _ : state) {
    Std r;
    for (const auto& kv : a)
      if ((kv.second & 1) == 0) r.insert(kv);
    benchmark::DoNotOptimize(r.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(UnionHashMap)->Name("Union/HashMap")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(UnionStd)->Name("Union/StdUnorderedMap")->Arg(1000000)->Unit(benchmark::kMillisecond);
// The persistent map runs at three sizes and its std peer only at 1000000, so that is the one size
// at which the two can be compared.
BENCHMARK(IntersectionHashMap)
    ->Name("Intersection/HashMap")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(IntersectionStd)
    ->Name("Intersection/StdUnorderedMap")
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DifferenceHashMap)
    ->Name("Difference/HashMap")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FilterHashMap)
    ->Name("Filter/HashMap")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FilterStd)->Name("Filter/StdUnorderedMap")->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
