// Random sequences of single-key operations against std::unordered_map, with the invariant
// checker after every step; and the operations that must not allocate.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <ranges>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashSet/Internal.hpp"
#include "support/Faults.hpp"
#include "support/HashMapFixtures.hpp"
#include "support/Property.hpp"

namespace {

using namespace tessaly_test;
namespace D = Data::HashMap::Internal::Debug;
using base::Lazy;

using Map = HM::HashMap<Key, int>;
using Model = std::unordered_map<std::int64_t, int>;

enum class OpKind { Insert, Delete, Alter, Adjust, InsertWith, Lookup };
struct Op {
  OpKind kind;
  int id;
  int value;
  bool consume;   // hand the map over as an rvalue
  bool snapshot;  // keep this version, to be checked at the end
};
std::ostream& operator<<(std::ostream& os, const Op& op) {
  static const char* names[] = {"insert", "delete", "alter", "adjust", "insertWith", "lookup"};
  return os << names[static_cast<int>(op.kind)] << "(" << op.id << ", " << op.value
            << (op.consume ? ", rvalue" : "") << (op.snapshot ? ", kept)" : ")");
}

void expectMatches(const Map& m, const Model& model, const Keys& keys) {
  const auto v = D::valid(m);
  RC_ASSERT(v.isValid());
  RC_ASSERT(layoutProblem(m).empty());
  RC_ASSERT(HM::size(m) == static_cast<std::int64_t>(model.size()));
  for (const auto& [id, value] : model) {
    const Lazy<int>* got = HM::lookupRaw(keys(static_cast<int>(id)), m);
    RC_ASSERT(got != nullptr);
    RC_ASSERT(got->force() == value);
  }
}

QX_PROPERTY(Model, SingleKeyOperationsAgreeWithUnorderedMap) {
  // Masks that force collisions, shared prefixes and hashes differing only in bit 63.
  const Keys keys{
      *rc::gen::element<std::uint64_t>(0xf, 0x3ff, ~std::uint64_t{0}, 0x8000000000000007ULL),
      *rc::gen::arbitrary<std::uint64_t>()};
  const auto ops = *rc::gen::container<std::vector<Op>>(rc::gen::construct<Op>(
      rc::gen::cast<OpKind>(rc::gen::inRange(0, 6)), rc::gen::inRange(0, 48),
      rc::gen::inRange(0, 9), rc::gen::arbitrary<bool>(),
      rc::gen::weightedOneOf<bool>({{1, rc::gen::just(true)}, {3, rc::gen::just(false)}})));

  Map m;
  Model model;
  std::vector<std::pair<Map, Model>> versions;
  for (const Op& op : ops) {
    keyLog().clear();
    const Key k = keys(op.id);
    const auto it = model.find(op.id);
    switch (op.kind) {
      case OpKind::Insert:
        m = op.consume ? HM::insert(k, op.value, std::move(m)) : HM::insert(k, op.value, m);
        model[op.id] = op.value;
        break;
      case OpKind::Delete:
        m = op.consume ? HM::delete_(k, std::move(m)) : HM::delete_(k, m);
        model.erase(op.id);
        break;
      case OpKind::Alter: {
        // value % 3: 0 deletes, 1 gives back what is there, 2 sets the value.
        const int choice = op.value % 3;
        m = HM::alter(
            [&](const std::optional<Lazy<int>>& o) -> std::optional<Lazy<int>> {
              if (choice == 0) return std::nullopt;
              if (choice == 1) return o;
              return Lazy<int>(op.value);
            },
            k, m);
        if (choice == 0)
          model.erase(op.id);
        else if (choice == 2)
          model[op.id] = op.value;
        break;
      }
      case OpKind::Adjust:
        m = HM::adjust([&](int x) { return x + op.value; }, k, m);
        if (it != model.end()) it->second += op.value;
        break;
      case OpKind::InsertWith: {
        const auto f = [](int v, int old) { return v * 2 + old; };
        m = op.consume ? HM::insertWith(f, k, op.value, std::move(m))
                       : HM::insertWith(f, k, op.value, m);
        model[op.id] = it == model.end() ? op.value : f(op.value, it->second);
        break;
      }
      case OpKind::Lookup: {
        const auto got = HM::lookup(k, m);
        RC_ASSERT(got.has_value() == (it != model.end()));
        if (got) RC_ASSERT(got->force() == it->second);
        break;
      }
    }
    expectMatches(m, model, keys);
    // A kept version shares its nodes with the later ones, which the rvalue operations must
    // then copy rather than write.
    if (op.snapshot) versions.emplace_back(m, model);
  }
  // Every earlier version still holds exactly what it held: no update in place reached a
  // node that another version shares.
  for (const auto& [v, vm] : versions) expectMatches(v, vm, keys);
}

QX_PROPERTY(Model, FromListAgreesWithInsertingOneByOne) {
  const Keys keys{*rc::gen::element<std::uint64_t>(0x7, 0xff, ~std::uint64_t{0}), 0};
  const auto pairs = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 40), rc::gen::inRange(0, 100)));
  std::vector<std::pair<Key, int>> kvs;
  Model model;
  for (const auto& [id, v] : pairs) {
    kvs.emplace_back(keys(id, static_cast<int>(kvs.size())), v);  // the tag: the pair's place
    model[id] = v;
  }
  // The key objects kept (by tag), the trie order, and what the keys were asked.
  const auto kept = [](const Map& m) {
    std::vector<std::tuple<std::int64_t, int, int>> out;
    for (const auto& e : m) out.emplace_back(e.key.id, e.key.tag, e.value.force());
    return out;
  };
  const auto asked = [] {
    std::vector<std::tuple<std::int64_t, int, std::int64_t, int>> out;
    for (const auto& [a, b] : keyLog().equalities) out.emplace_back(a.id, a.tag, b.id, b.tag);
    std::sort(out.begin(), out.end());
    return std::pair(out, keyLog().hashes);
  };
  keyLog().clear();
  Map stepwise;
  for (const auto& [k, v] : kvs) stepwise = HM::insert(k, v, std::move(stepwise));
  const auto stepwiseAsked = asked();
  // fromList, and the same build staging the pairs in small batches, each sorted into the
  // map the batches before it built.
  const auto batch = *rc::gen::element<std::size_t>(1, 2, 3, 5, 16);
  for (const bool batched : {false, true}) {
    keyLog().clear();
    const Map built =
        batched ? HM::detail::fromListAtOnce<Key, int>(kvs, batch) : HM::fromList<Key, int>(kvs);
    const auto builtAsked = asked();
    expectMatches(built, model, keys);
    RC_ASSERT(kept(built) == kept(stepwise));
    RC_ASSERT(builtAsked == stepwiseAsked);
    RC_ASSERT(HM::Debug::valid(built).isValid());
    RC_ASSERT(built == stepwise);  // node by node: the same shape
  }
}

// ---------------------------------------------------------------------------------------
// Keys whose hash is computed again wherever it is needed rather than stored.

// An int64 in a struct: it hashes exactly as the int64 does, but keeps its hash stored.
struct Boxed {
  std::int64_t v;
  bool operator==(const Boxed&) const = default;
};

}  // namespace
template <>
struct base::Hashable<Boxed> {
  static std::int64_t hashWithSalt(std::int64_t s, const Boxed& b) {
    return base::hashWithSalt(s, b.v);
  }
};
namespace {

static_assert(HM::recomputesHash<std::int64_t> && HM::recomputesHash<double>);
static_assert(!HM::recomputesHash<Boxed> && !HM::recomputesHash<Key>);

template <class K>
std::vector<std::pair<std::int64_t, int>> flat(const HM::HashMap<K, int>& m) {
  std::vector<std::pair<std::int64_t, int>> out;
  for (const auto& e : m) {
    if constexpr (std::is_same_v<K, Boxed>)
      out.emplace_back(e.key.v, e.value.force());
    else
      out.emplace_back(e.key, e.value.force());
  }
  return out;
}

// Random insertions, deletions and alterations, persistent and in place, then union,
// intersection and difference, on maps of int64 keys (no hash stored) against the same
// steps on maps of the same keys that store their hash and against a model: contents,
// validity, trie order and the map's hash agree at every step.
QX_PROPERTY(Model, KeysThatRecomputeTheirHashBehaveAsStoredOnes) {
  using Int64Map = HM::HashMap<std::int64_t, int>;
  using BMap = HM::HashMap<Boxed, int>;
  const auto stride = *rc::gen::element<std::int64_t>(1, 1000003, -7, std::int64_t{1} << 40);
  const auto genOps = rc::gen::container<std::vector<Op>>(rc::gen::construct<Op>(
      rc::gen::cast<OpKind>(rc::gen::inRange(0, 5)), rc::gen::inRange(0, 64),
      rc::gen::inRange(0, 9), rc::gen::arbitrary<bool>(), rc::gen::just(false)));
  const auto run = [&](const std::vector<Op>& ops) {
    Int64Map m;
    BMap b;
    Model model;
    for (const Op& op : ops) {
      const std::int64_t k = op.id * stride;
      switch (op.kind) {
        case OpKind::Insert:
          m = op.consume ? HM::insert(k, op.value, std::move(m)) : HM::insert(k, op.value, m);
          b = HM::insert(Boxed{k}, op.value, b);
          model[k] = op.value;
          break;
        case OpKind::Delete:
          m = op.consume ? HM::delete_(k, std::move(m)) : HM::delete_(k, m);
          b = HM::delete_(Boxed{k}, b);
          model.erase(k);
          break;
        case OpKind::Alter: {
          const auto f = [&](const std::optional<Lazy<int>>& o) -> std::optional<Lazy<int>> {
            if (op.value % 2 == 0) return std::nullopt;
            return o ? Lazy<int>(o->force() + op.value) : Lazy<int>(op.value);
          };
          m = HM::alter(f, k, m);
          b = HM::alter(f, Boxed{k}, b);
          if (op.value % 2 == 0)
            model.erase(k);
          else
            model[k] = model.count(k) ? model[k] + op.value : op.value;
          break;
        }
        case OpKind::Adjust:
          m = HM::adjust([&](int x) { return x - op.value; }, k, m);
          b = HM::adjust([&](int x) { return x - op.value; }, Boxed{k}, b);
          if (auto it = model.find(k); it != model.end()) it->second -= op.value;
          break;
        default: {
          const auto f = [](int v, int old) { return v + 3 * old; };
          m = op.consume ? HM::insertWith(f, k, op.value, std::move(m))
                         : HM::insertWith(f, k, op.value, m);
          b = HM::insertWith(f, Boxed{k}, op.value, b);
          model[k] = model.count(k) ? f(op.value, model[k]) : op.value;
          break;
        }
      }
      RC_ASSERT(D::valid(m).isValid());
      RC_ASSERT(flat(m) == flat(b));
      RC_ASSERT(HM::size(m) == static_cast<std::int64_t>(model.size()));
      for (const auto& [key, value] : model) RC_ASSERT(HM::lookupRaw(key, m)->force() == value);
    }
    return std::tuple{m, b, model};
  };
  const auto [m1, b1, model1] = run(*genOps);
  const auto [m2, b2, model2] = run(*genOps);
  RC_ASSERT(base::hash(m1) == base::hash(b1));

  const Int64Map u = HM::union_(m1, m2), i = HM::intersection(m1, m2), d = HM::difference(m1, m2);
  for (const Int64Map* r : {&u, &i, &d}) RC_ASSERT(D::valid(*r).isValid());
  RC_ASSERT(flat(u) == flat(HM::union_(b1, b2)));
  RC_ASSERT(flat(i) == flat(HM::intersection(b1, b2)));
  RC_ASSERT(flat(d) == flat(HM::difference(b1, b2)));
  RC_ASSERT(HM::isSubmapOf(i, m1) && HM::isSubmapOf(m1, u) && HM::isSubmapOf(d, m1));
  RC_ASSERT(HM::isSubmapOf(m1, m2) == HM::isSubmapOf(b1, b2));
  RC_ASSERT(HM::isSubmapOf(m2, u) == HM::isSubmapOf(b2, HM::union_(b1, b2)));
  Model mu = model2, mi, md;
  for (const auto& [key, value] : model1) {
    mu[key] = value;  // the left value wins
    if (model2.count(key))
      mi[key] = value;
    else
      md[key] = value;
  }
  for (const auto& [r, rm] : {std::pair{&u, &mu}, {&i, &mi}, {&d, &md}}) {
    RC_ASSERT(HM::size(*r) == static_cast<std::int64_t>(rm->size()));
    for (const auto& [key, value] : *rm) RC_ASSERT(HM::lookupRaw(key, *r)->force() == value);
  }
}

// fromList of int64 keys (held inline with no hash stored) staged in batches of every size
// from one pair up: the map inserting the pairs in turn gives, node by node, laid out as the
// trie's own operations lay it out.
QX_PROPERTY(Model, FromListInBatchesOfKeysThatRecomputeTheirHash) {
  using Int64Map = HM::HashMap<std::int64_t, int>;
  const auto stride = *rc::gen::element<std::int64_t>(1, 1000003, -7, std::int64_t{1} << 40);
  const auto pairs = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 300), rc::gen::inRange(-50, 50)));
  const auto batch = *rc::gen::inRange<std::size_t>(1, 40);
  std::vector<std::pair<std::int64_t, int>> kvs;
  Int64Map stepwise;
  for (const auto& [id, v] : pairs) {
    kvs.emplace_back(id * stride, v);
    stepwise = HM::insert(id * stride, v, std::move(stepwise));
  }
  const Int64Map built = HM::detail::fromListAtOnce<std::int64_t, int>(kvs, batch);
  RC_ASSERT(D::valid(built).isValid());
  RC_ASSERT(layoutProblem(built).empty());
  RC_ASSERT(flat(built) == flat(stepwise));
  RC_ASSERT(built == stepwise);
}

// Floating keys: 0.0 and -0.0 are one key (equal, with one hash); NaN equals no key, so each
// NaN inserted is a new entry, and NaN entries share a hash (a collision node).
TEST(Model, FloatingKeysWithoutAStoredHash) {
  using FMap = HM::HashMap<double, int>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FMap m = HM::insert(0.0, 1, FMap());
  m = HM::insert(-0.0, 2, m);
  EXPECT_EQ(HM::size(m), 1);
  EXPECT_EQ(HM::lookupRaw(0.0, m)->force(), 2);
  m = HM::insert(nan, 3, m);
  m = HM::insert(nan, 4, std::move(m));
  m = HM::insert(1.5, 5, m);
  EXPECT_EQ(HM::size(m), 4);
  EXPECT_TRUE(D::valid(m).isValid());
  EXPECT_EQ(HM::lookupRaw(nan, m), nullptr);
  EXPECT_FALSE(HM::member(nan, m));
  EXPECT_EQ(HM::delete_(nan, m).root(), m.root());  // nothing to delete
  EXPECT_EQ(HM::size(HM::delete_(-0.0, m)), 3);
  EXPECT_EQ(HM::lookupRaw(1.5, HM::delete_(0.0, std::move(m)))->force(), 5);
}

// ---------------------------------------------------------------------------------------
// Threads.

TEST(Threads, SharedMapsStayIntactWhileThreadsDeriveAndDropVersions) {
  using IntMap = HM::HashMap<std::int64_t, std::int64_t>;
  IntMap shared;
  for (std::int64_t i = 0; i < 20000; ++i) shared = HM::insert(i, i, std::move(shared));
  constexpr int threads = 4;
  std::vector<IntMap> results(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      IntMap mine = shared;  // shares every node with the other threads' maps
      for (std::int64_t i = 0; i < 20000; ++i) {
        if (i % 3 == t % 3) mine = HM::delete_(i, std::move(mine));
        if (i % 7 == 0) mine = HM::insert(i, -i, std::move(mine));
        if (HM::lookupRaw(i, shared)->force() != i) std::abort();
      }
      results[t] = std::move(mine);
    });
  }
  for (auto& w : workers) w.join();
  // The versions built in the ended threads are read and dropped here.
  for (int t = 0; t < threads; ++t) {
    std::int64_t expected = 0;
    for (std::int64_t i = 0; i < 20000; ++i) {
      const bool kept = i % 3 != t % 3 || i % 7 == 0;
      expected += kept;
      const auto* v = HM::lookupRaw(i, results[t]);
      ASSERT_EQ(v != nullptr, kept) << t << " " << i;
      if (v) {
        EXPECT_EQ(v->force(), i % 7 == 0 ? -i : i);
      }
    }
    EXPECT_EQ(HM::size(results[t]), expected);
    results[t] = IntMap();
  }
  EXPECT_EQ(HM::size(shared), 20000);
  for (std::int64_t i = 0; i < 20000; ++i) ASSERT_EQ(HM::lookupRaw(i, shared)->force(), i);
}

// ---------------------------------------------------------------------------------------
// Allocation counts.

Map bigMap() {
  Map m;
  for (int i = 0; i < 5000; ++i)
    m = HM::insert(key(i, static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL % 9000), i,
                   std::move(m));
  return m;
}

TEST(Allocations, LookupsAllocateNothing) {
  const Map m = bigMap();
  std::int64_t sum = 0;
  keyLog().equalities.reserve(100000);
  keyLog().clear();
  const std::size_t before = faults::allocationCounts().allocations;
  for (int i = 0; i < 6000; ++i) {
    const Key k = key(i, static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL % 9000);
    if (const auto* v = HM::lookupRaw(k, m)) sum += v->force();
    sum += HM::member(k, m);
    if (const auto r = HM::lookupRecordCollisionRaw(HM::hash(k), k, m)) sum += r.position;
    if (const auto o = HM::lookup(k, m)) sum += o->force();
  }
  EXPECT_EQ(faults::allocationCounts().allocations, before);
  EXPECT_NE(sum, 0);
}

TEST(Allocations, NoOpInsertAndDeleteAllocateNothing) {
  using ObjMap = HM::HashMap<Key, Obj>;
  const Obj stored = obj(1);
  ObjMap m;
  for (int i = 0; i < 3000; ++i)
    m = HM::insert(key(i, static_cast<std::uint64_t>(i) % 2500), obj(i), std::move(m));
  m = HM::insert(key(1000, 1000), stored, std::move(m));  // a leaf
  keyLog().equalities.reserve(100000);
  keyLog().clear();
  const std::size_t before = faults::allocationCounts().allocations;
  ObjMap same = HM::insert(key(1000, 1000), stored, m);
  for (int i = 3000; i < 3200; ++i)
    same = HM::delete_(key(i, static_cast<std::uint64_t>(i) % 2500 + 1), same);
  same = HM::delete_(key(4000, 7), same);  // a collision of keys 7 and 2507 that lacks it
  same = HM::adjust([](const Obj& o) { return o; }, key(5000, 12), same);
  EXPECT_EQ(faults::allocationCounts().allocations, before);
  EXPECT_TRUE(base::identical(same, m));
}

// fromList holds the memory of the map it builds and a constant, however many pairs repeat
// its keys: built from eight times the pairs over the same 16 keys, a map or set takes no
// more memory at its peak (the pairs made as they are read, from ranges that know their
// length and from ranges that do not).
TEST(Allocations, FromListHoldsNoMoreForMorePairsOverTheSameKeys) {
  using Int64Map = HM::HashMap<std::int64_t, std::int64_t>;
  const auto keyOf = [](std::int64_t i) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(i % 16) * 0x9E3779B97F4A7C15ULL);
  };
  const auto pairs = [keyOf](std::int64_t count) {
    return std::views::iota(std::int64_t{0}, count) |
           std::views::transform([keyOf](std::int64_t i) {
             return std::pair<std::int64_t, std::int64_t>(keyOf(i), i);
           });
  };
  const auto expectLast = [keyOf](const Int64Map& m, std::int64_t count) {
    EXPECT_EQ(HM::size(m), 16);
    for (std::int64_t i = count - 16; i < count; ++i)
      EXPECT_EQ(HM::lookupRaw(keyOf(i), m)->force(), i);
  };
  const auto any = std::views::filter([](const auto&) { return true; });  // length unknown
  struct Case {
    const char* name;
    std::function<void(std::int64_t)> build;
  };
  const std::vector<Case> cases{
      {"map",
       [&](std::int64_t count) {
         expectLast(HM::fromList<std::int64_t, std::int64_t>(pairs(count)), count);
       }},
      {"map, length unknown",
       [&](std::int64_t count) {
         expectLast(HM::fromList<std::int64_t, std::int64_t>(pairs(count) | any), count);
       }},
      {"map, batches of 64 pairs",
       [&](std::int64_t count) {
         expectLast(HM::detail::fromListAtOnce<std::int64_t, std::int64_t>(pairs(count), 64),
                    count);
       }},
      {"set",
       [&](std::int64_t count) {
         const auto s = Data::HashSet::Internal::fromList<std::int64_t>(
             std::views::iota(std::int64_t{0}, count) | std::views::transform(keyOf));
         EXPECT_EQ(Data::HashSet::Internal::size(s), 16);
       }},
  };
  constexpr std::int64_t n = std::int64_t{1} << 16;  // a full first batch
  for (const Case& c : cases) {
    const auto peak = [&](std::int64_t count) {
      const std::int64_t before = faults::allocationCounts().liveBytes;
      faults::allocationCounts().peakLiveBytes = before;
      c.build(count);
      return faults::allocationCounts().peakLiveBytes - before;
    };
    const std::int64_t once = peak(n), eightfold = peak(8 * n);
    EXPECT_LE(eightfold, once + once / 4) << c.name << ": " << once << " bytes at " << n
                                          << " pairs, " << eightfold << " at " << 8 * n;
  }
}

// Two int64 maps (entries held inline and copied as their bytes) of random keys a drawn
// stride apart, with their models; every third value deferred, so that a walk that copied a
// cell instead of sharing it, or evaluated it, shows.
using Int64Map = HM::HashMap<std::int64_t, int>;
struct InlineSides {
  Int64Map m1, m2;
  Model model1, model2;
};
InlineSides drawInlineSides() {
  const auto stride = *rc::gen::element<std::int64_t>(1, 1000003, -7, std::int64_t{1} << 40);
  const auto genSide = rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 400), rc::gen::inRange(-50, 50)));
  const auto build = [&](const std::vector<std::pair<int, int>>& kvs) {
    Int64Map m;
    Model model;
    for (const auto& [id, v] : kvs) {
      const std::int64_t k = id * stride;
      m = v % 3 == 0 ? HM::insert(k, Lazy<int>::defer([v = v] { return v; }), std::move(m))
                     : HM::insert(k, v, std::move(m));
      model[k] = v;
    }
    return std::pair{m, model};
  };
  InlineSides sides;
  std::tie(sides.m1, sides.model1) = build(*genSide);
  std::tie(sides.m2, sides.model2) = build(*genSide);
  return sides;
}
// r is valid and holds exactly `expected`; where `from(k)` names a map, r's stored value of k
// is the very value that map stores (a deferred value the same cell, still unevaluated).
template <class From>
void expectValuesFrom(const Int64Map& r, const Model& expected, From from) {
  RC_ASSERT(D::valid(r).isValid());
  RC_ASSERT(HM::size(r) == static_cast<std::int64_t>(expected.size()));
  for (const auto& [k, v] : expected) {
    const Lazy<int>* got = HM::lookupRaw(k, r);
    RC_ASSERT(got != nullptr);
    if (const Int64Map* side = from(k)) {
      const Lazy<int>* stored = HM::lookupRaw(k, *side);
      RC_ASSERT(base::identical(*got, *stored));
      RC_ASSERT(got->isEvaluated() == stored->isEvaluated());
    }
  }
  for (const auto& [k, v] : expected) RC_ASSERT(HM::lookupRaw(k, r)->force() == v);
}
void expectSidesUnchanged(const InlineSides& s) {
  for (const auto& [k, v] : s.model1) RC_ASSERT(HM::lookupRaw(k, s.m1)->force() == v);
  for (const auto& [k, v] : s.model2) RC_ASSERT(HM::lookupRaw(k, s.m2)->force() == v);
}

// Union and unionWith against a model: each value of the union the very value of its side,
// the left one for a key both maps hold.
QX_PROPERTY(Model, UnionOfInlineEntriesKeepsEachSidesValues) {
  const InlineSides in = drawInlineSides();
  const Int64Map u = HM::union_(in.m1, in.m2);
  const Int64Map w = HM::unionWith([](int x, int y) { return 100 * x + y; }, in.m1, in.m2);
  Model mu = in.model2, mw = in.model2;
  for (const auto& [k, v] : in.model1) {
    mu[k] = v;
    mw[k] = in.model2.count(k) ? 100 * v + in.model2.at(k) : v;
  }
  expectValuesFrom(u, mu, [&](std::int64_t k) { return in.model1.count(k) ? &in.m1 : &in.m2; });
  expectValuesFrom(w, mw, [&](std::int64_t k) -> const Int64Map* {
    if (in.model1.count(k)) return in.model2.count(k) ? nullptr : &in.m1;
    return &in.m2;
  });
  expectSidesUnchanged(in);
}

// Intersection, intersectionWith, difference, differenceWith, filter and mapMaybe against a
// model: each kept value the very value of the left map, new ones as the function gives them; and
// each result in the trie order of the map built by inserting its entries one by one (the shape of
// a map depends only on its keys, and on the order within a collision).
QX_PROPERTY(Model, IntersectionDifferenceAndFilterOfInlineEntriesKeepTheLeftValues) {
  const InlineSides in = drawInlineSides();
  const auto pick = [](int x, int y) -> std::optional<int> {
    if ((x + y) % 2 == 0) return std::nullopt;
    return 100 * x + y;
  };
  const Int64Map i = HM::intersection(in.m1, in.m2);
  const Int64Map iw = HM::intersectionWith([](int x, int y) { return 100 * x + y; }, in.m1, in.m2);
  const Int64Map d = HM::difference(in.m1, in.m2);
  const Int64Map dw = HM::differenceWith(pick, in.m1, in.m2);
  const Int64Map fl = HM::filter([](int x) { return x % 4 != 0; }, in.m1);
  const Int64Map mm = HM::mapMaybe([&](int x) { return pick(x, 1); }, in.m1);
  Model mi, miw, md, mdw, mfl, mmm;
  for (const auto& [k, v] : in.model1) {
    if (v % 4 != 0) mfl[k] = v;
    if (const auto r = pick(v, 1)) mmm[k] = *r;
    if (!in.model2.count(k)) {
      md[k] = mdw[k] = v;
      continue;
    }
    const int y = in.model2.at(k);
    mi[k] = v;
    miw[k] = 100 * v + y;
    if (const auto r = pick(v, y)) mdw[k] = *r;
  }
  const Int64Map* const left = &in.m1;
  expectValuesFrom(i, mi, [&](std::int64_t) { return left; });
  expectValuesFrom(iw, miw, [](std::int64_t) -> const Int64Map* { return nullptr; });
  expectValuesFrom(d, md, [&](std::int64_t) { return left; });
  expectValuesFrom(dw, mdw, [&](std::int64_t k) { return in.model2.count(k) ? nullptr : left; });
  expectValuesFrom(fl, mfl, [&](std::int64_t) { return left; });
  expectValuesFrom(mm, mmm, [](std::int64_t) -> const Int64Map* { return nullptr; });
  for (const Int64Map* r : {&i, &iw, &d, &dw, &fl, &mm}) {
    Int64Map byInsertion;
    for (const auto& e : *r) byInsertion = HM::insert(e.key, e.value, std::move(byInsertion));
    std::vector<std::int64_t> got, built;
    for (const auto& e : *r) got.push_back(e.key);
    for (const auto& e : byInsertion) built.push_back(e.key);
    RC_ASSERT(got == built);
  }
  expectSidesUnchanged(in);
}

}  // namespace
