// What the hash map and hash set benchmarks share: random keys (n distinct keys present in a
// structure, n absent from it, in fixed pseudo-random orders so every run measures the
// same), the memory accounting of a trie and of the heap, and the benchmark bodies over an
// implementation Impl with build(keys), unite(a, b) and visit(structure).
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Data/HashMap/Internal/Node.hpp"

namespace hashbench {

namespace HM = Data::HashMap::Internal;

std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

template <class K>
K makeKey(std::uint64_t x);
template <>
std::int64_t makeKey<std::int64_t>(std::uint64_t x) {
  return static_cast<std::int64_t>(x);
}
template <>
std::string makeKey<std::string>(std::uint64_t x) {
  return "key:" + std::to_string(x);
}

// n distinct keys present, and n keys absent.
template <class K>
struct Keys {
  std::vector<K> present, absent;
  explicit Keys(std::size_t n) {
    std::uint64_t s = 42;
    std::vector<std::uint64_t> xs(2 * n);
    for (auto& x : xs) x = splitmix(s);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::shuffle(xs.begin(), xs.end(), std::mt19937_64(7));
    for (std::size_t i = 0; i < xs.size() && i < 2 * n; ++i)
      (i < n ? present : absent).push_back(makeKey<K>(xs[i]));
  }
  // The present keys in another random order, for lookups.
  std::vector<K> probeOrder() const {
    std::vector<K> p = present;
    std::shuffle(p.begin(), p.end(), std::mt19937_64(9));
    return p;
  }
  // n keys of which the second half of present and the first half of absent: the
  // partner of present in a union, sharing n - n/2 elements with it.
  std::vector<K> overlapping() const {
    const std::size_t n = present.size(), h = n / 2;
    std::vector<K> o(present.begin() + static_cast<std::ptrdiff_t>(h), present.end());
    o.insert(o.end(), absent.begin(),
             absent.begin() + static_cast<std::ptrdiff_t>(std::min(h, absent.size())));
    return o;
  }
};

// The keys of size n, made once per process.
template <class K>
const Keys<K>& keysFor(std::size_t n) {
  static std::unordered_map<std::size_t, Keys<K>> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, Keys<K>(n)).first;
  return it->second;
}

// Something cheap that depends on every key visited.
inline std::uint64_t touch(std::int64_t x) { return static_cast<std::uint64_t>(x); }
inline std::uint64_t touch(const std::string& x) {
  return x.size() + static_cast<unsigned char>(x.back());
}

// Heap in use: small chunks and mapped blocks.
inline std::size_t heapInUse() {
  const auto mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

// The heap a key holds outside its own object (a string's buffer, with the allocator's
// header), as the allocator statistics count it for the other structures.
inline std::size_t externalBytes(std::int64_t) { return 0; }
inline std::size_t externalBytes(const std::string& s) {
  return s.capacity() > 15 ? malloc_usable_size(const_cast<char*>(s.data())) + 8 : 0;
}

// The memory of a trie: its nodes' storage blocks (which come from the trie's own block
// pools, not from malloc, room included) and what its keys hold on the heap, split by where
// the bytes go: the blocks of leaf and collision nodes; the child pointers of inner nodes;
// the inner nodes' headers (count, kind word and bitmap); the room inner nodes keep for
// children they may gain when built in place; the keys' heap.
struct TrieBytes {
  std::size_t leaves = 0, slots = 0, headers = 0, spare = 0, keys = 0;
  std::size_t total() const { return leaves + slots + headers + spare + keys; }
};

template <class K, class V>
void addTrieBytes(const HM::Node<K, V>* n, TrieBytes& b) {
  if (!n) return;
  switch (n->kind()) {
    case HM::Kind::BitmapIndexed:
    case HM::Kind::Full: {
      using A = HM::ArrayNode<K, V>;
      const auto* a = HM::asArray(n);
      b.headers += A::headerBytes;
      b.slots += a->pointerCount() * sizeof(void*);
      b.leaves += a->entryCount() * sizeof(HM::InlineEntry<K, V>);
      b.spare += n->storageBytes() - A::headerBytes - a->usedBytes();
      for (const auto c : a->children()) {
        if (const auto* e = c.inlineEntry())
          b.keys += externalBytes(e->entry.key);
        else
          addTrieBytes(c.node(), b);
      }
      break;
    }
    case HM::Kind::Leaf:
      b.leaves += n->storageBytes();
      b.keys += externalBytes(HM::asLeaf(n)->entry.key);
      break;
    case HM::Kind::Collision:
      b.leaves += n->storageBytes();
      for (const auto& e : HM::asCollision(n)->entries()) b.keys += externalBytes(e.key);
      break;
    case HM::Kind::Empty:
      break;
  }
}

template <class K, class V>
std::size_t trieBytes(const HM::Node<K, V>* n) {
  TrieBytes b;
  addTrieBytes(n, b);
  return b.total();
}

// The split above as counters, per entry (the leaf_, slot_, header_, spare_ and
// key_heap_bytes columns).
template <class K, class V>
void countTrieBytes(benchmark::State& state, const HM::Node<K, V>* root, std::size_t n) {
  TrieBytes b;
  addTrieBytes(root, b);
  const auto per = [&](std::size_t x) { return static_cast<double>(x) / static_cast<double>(n); };
  state.counters["leaf_bytes"] = per(b.leaves);
  state.counters["slot_bytes"] = per(b.slots);
  state.counters["header_bytes"] = per(b.headers);
  state.counters["spare_bytes"] = per(b.spare);
  state.counters["key_heap_bytes"] = per(b.keys);
}

// Deleting every key one at a time from a copy of a mutable table (the copy is not timed).
template <class Impl, class K>
void deleteMutable(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto full = Impl::build(keys.present);
  const std::vector<K> order = keys.probeOrder();
  for (auto _ : state) {
    state.PauseTiming();
    auto t = full;
    state.ResumeTiming();
    for (const K& k : order) t.erase(k);
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// The union of two structures of n keys that share half of them.
template <class Impl, class K>
void unite(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto a = Impl::build(keys.present);
  const auto b = Impl::build(keys.overlapping());
  for (auto _ : state) {
    auto r = Impl::unite(a, b);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * n));
}

// A walk over every entry.
template <class Impl, class K>
void iterate(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Keys<K>& keys = keysFor<K>(n);
  const auto s = Impl::build(keys.present);
  for (auto _ : state) benchmark::DoNotOptimize(Impl::visit(s));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

}  // namespace hashbench
