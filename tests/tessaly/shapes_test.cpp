// The in-place and value-strict operations on every node shape the map's own operations
// build: entries held inline in their parents, Leaf nodes (keys that do not store inline),
// collision nodes, Full and sparse inner nodes, and Leaf nodes beside inline entries (the
// nodes of a map filtered as the alignment's unalign halves filter it, every entry a Leaf
// node of its own, then changed in place). A node allocation, or a key's hash or ==, fails at
// each successive point: a persistent operation leaves its inputs as they were, an in-place
// one a valid map that lost nothing, and nothing leaks (the sanitizer build). Then a random
// walk of mixed operations, in place and persistent, lazy and strict, some of them failing,
// against std::unordered_map with the checker after every step.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "qxbase/Lazy.hpp"
#include "support/Property.hpp"
#include "tessaly/Faults.hpp"

namespace shapes_test {

namespace HM = Data::HashMap::Internal;
using base::Lazy;
using tessaly_faults::Fault;
using tessaly_faults::forEachFault;
using tessaly_faults::InlineProbe;
using tessaly_faults::NodeProbe;

static_assert(HM::storesInline<InlineProbe, int>);
static_assert(!HM::storesInline<NodeProbe, int>);

using Model = std::unordered_map<std::int64_t, int>;

// ---------------------------------------------------------------------------------------
// Keys and their hashes.

std::uint64_t spread(std::uint64_t z) {
  z *= 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  return z ^ (z >> 31);
}
// The root fragment of key i is i mod 32 (so that 32 consecutive keys fill a Full root), the
// other bits well spread. Keys 1000-1003 share one full hash (a collision node), sharing eight
// fragments with key 5; keys 1100-1102 another, sharing every fragment but the last with key
// 7; key 2000 has the full hash of key 9, key 2001 all but the last fragment of key 10's.
// Key 3000 + i shares the root fragment of key i and no other.
std::uint64_t fixtureHash(std::int64_t id) {
  if (id >= 3000 && id < 4000) return fixtureHash(id - 3000) ^ (std::uint64_t{31} << 5);
  if (id >= 1000 && id < 1100) return fixtureHash(5) ^ (std::uint64_t{1} << 40);
  if (id >= 1100 && id < 1200) return fixtureHash(7) ^ (std::uint64_t{1} << 63);
  if (id == 2000) return fixtureHash(9);
  if (id == 2001) return fixtureHash(10) ^ (std::uint64_t{1} << 62);
  const auto u = static_cast<std::uint64_t>(id);
  return (spread(u) << 5) | (u & 31);
}
template <class K>
K keyOf(std::int64_t id) {
  return K{id, fixtureHash(id)};
}

template <class K>
using Map = HM::HashMap<K, int>;

template <class K>
Model contents(const Map<K>& m) {
  Model out;
  for (const auto& e : m) {
    const bool fresh = out.emplace(e.key.id, e.value.force()).second;
    EXPECT_TRUE(fresh) << "key " << e.key.id << " held twice";
  }
  return out;
}
std::vector<std::int64_t> sortedIds(const Model& model) {
  std::vector<std::int64_t> ids;
  for (const auto& [id, v] : model) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}
template <class K>
void expectHolds(const Map<K>& m, const Model& model) {
  EXPECT_TRUE(HM::Debug::valid(m).isValid()) << "the map breaks an invariant";
  EXPECT_TRUE(contents(m) == model) << "the map does not hold what it should";
}

// ---------------------------------------------------------------------------------------
// Shapes.

// The subtree c rebuilt as the halves of unalign build theirs: every inner node made through
// newBitmapIndexed or newFull with only pointer slots, every entry a Leaf node of its own,
// collision nodes shared.
template <class K, class V>
HM::NodeRef<K, V> leafNodesOf(HM::Child<K, V> c) {
  switch (HM::kindOf(c)) {
    case HM::Kind::Empty:
      return {};
    case HM::Kind::Leaf: {
      const auto l = HM::asLeaf(c);
      return HM::newLeaf<K, V>(l.hash(), l.entry.key, l.entry.value);
    }
    case HM::Kind::Collision:
      return c.share();
    case HM::Kind::BitmapIndexed:
    case HM::Kind::Full: {
      const auto* a = HM::asArray(c);
      auto out = a->kind() == HM::Kind::Full ? HM::newFull<K, V>()
                                             : HM::newBitmapIndexed<K, V>(a->bitmap, a->length());
      std::size_t i = 0;
      for (const HM::Child<K, V> ch : a->children()) out->setChild(i++, leafNodesOf(ch));
      return HM::NodeRef<K, V>(std::move(out));
    }
  }
  return {};
}

// The model's entries inserted into m in key order, each in place.
template <class K>
Map<K> insertedInto(Map<K> m, const Model& model) {
  for (const std::int64_t id : sortedIds(model))
    m = HM::insert(keyOf<K>(id), model.at(id), std::move(m));
  return m;
}
template <class K>
Map<K> inserted(const Model& model) {
  return insertedInto<K>(Map<K>(), model);
}
// Leaf nodes beside inline entries: the keys not 1 mod 3 built together with a key 3000 + i
// for each key i that is (one of the same root fragment, so that there is a node of Leaf
// nodes where key i goes), rebuilt as unalign builds (every entry a Leaf node), and then the
// keys 1 mod 3 inserted in place (they go inline beside the Leaf nodes) and the keys 3000 + i
// deleted in place.
template <class K>
Map<K> mixed(const Model& model) {
  Model first, later, scaffold;
  for (const auto& [id, v] : model) {
    if (id % 3 != 1 || id >= 1000) {
      first[id] = v;
      continue;
    }
    later[id] = v;
    first[3000 + id] = scaffold[3000 + id] = 0;
  }
  const Map<K> built = inserted<K>(first);
  Map<K> m = insertedInto<K>(Map<K>(leafNodesOf(HM::Child<K, int>(built.root()))), later);
  for (const std::int64_t id : sortedIds(scaffold)) m = HM::delete_(keyOf<K>(id), std::move(m));
  return m;
}

// What a map's inner nodes hold: entries inline, Leaf nodes in pointer slots, collision
// nodes, Full nodes, and nodes holding both an inline entry and a Leaf node.
struct ShapeCount {
  int inlineEntries = 0, leafNodes = 0, collisions = 0, fullNodes = 0, mixedNodes = 0;
};
template <class K>
void countShape(HM::Child<K, int> c, ShapeCount& n) {
  const HM::Kind k = HM::kindOf(c);
  if (k == HM::Kind::Collision) ++n.collisions;
  if (k != HM::Kind::BitmapIndexed && k != HM::Kind::Full) return;
  const auto* a = HM::asArray(c);
  if (k == HM::Kind::Full) ++n.fullNodes;
  bool entry = false, leaf = false;
  for (const HM::Child<K, int> ch : a->children()) {
    if (ch.inlineEntry()) {
      entry = true;
      ++n.inlineEntries;
    } else if (HM::kindOf(ch) == HM::Kind::Leaf) {
      leaf = true;
      ++n.leafNodes;
    }
    countShape(ch, n);
  }
  if (entry && leaf) ++n.mixedNodes;
}
template <class K>
ShapeCount shapeOf(const Map<K>& m) {
  ShapeCount n;
  countShape(HM::Child<K, int>(m.root()), n);
  return n;
}

// The fixture's models: a sparse root over nodes a few levels deep, and a Full root; both
// with a collision node of three keys and one of two.
Model sparseModel() {
  Model m;
  for (std::int64_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 33, 34, 35, 36, 37, 65, 66})
    m[id] = static_cast<int>(id);
  for (std::int64_t id : {1000, 1001, 1002, 1100, 1101}) m[id] = static_cast<int>(id);
  return m;
}
Model fullModel() {
  Model m = sparseModel();
  for (std::int64_t id = 0; id < 80; ++id) m[id] = static_cast<int>(id);
  return m;
}

template <class K>
struct Shape {
  std::string what;
  Model model;
  Map<K> (*build)(const Model&);
};
template <class K>
std::vector<Shape<K>> shapes() {
  std::vector<Shape<K>> out = {{"sparse", sparseModel(), &inserted<K>},
                               {"full", fullModel(), &inserted<K>}};
  if constexpr (HM::storesInline<K, int>) {
    out.push_back({"sparse, Leaf nodes beside inline entries", sparseModel(), &mixed<K>});
    out.push_back({"full, Leaf nodes beside inline entries", fullModel(), &mixed<K>});
  }
  return out;
}

TEST(Shapes, TheFixturesHoldTheShapesTheyAreNamedFor) {
  const ShapeCount entries = shapeOf(inserted<InlineProbe>(fullModel()));
  EXPECT_GT(entries.inlineEntries, 40);
  EXPECT_EQ(entries.leafNodes, 0);
  EXPECT_EQ(entries.collisions, 2);
  EXPECT_EQ(HM::kindOf(inserted<InlineProbe>(fullModel()).root()), HM::Kind::Full);
  const ShapeCount leaves = shapeOf(inserted<NodeProbe>(fullModel()));
  EXPECT_EQ(leaves.inlineEntries, 0);
  EXPECT_GT(leaves.leafNodes, 40);
  EXPECT_EQ(leaves.collisions, 2);
  for (const Model& model : {sparseModel(), fullModel()}) {
    const Map<InlineProbe> m = mixed<InlineProbe>(model);
    const ShapeCount both = shapeOf(m);
    EXPECT_GT(both.mixedNodes, 0);
    EXPECT_GT(both.leafNodes, 5);
    EXPECT_GT(both.inlineEntries, 2);
    expectHolds(m, model);
  }
}

// ---------------------------------------------------------------------------------------
// Operations under faults.

// The keys tried: entries at the root and below it, in a collision node of three and of two,
// entries the mixed shapes hold inline (1 mod 3) and as Leaf nodes (36 and 48 each beside
// one inline entry in a node of two); absent keys in a free place, joining a collision node,
// meeting an entry of the same full hash, and one sharing every fragment but the last with
// an entry.
const std::int64_t triedIds[] = {3, 34, 66, 1001, 1100, 4, 6, 36, 48, 200, 1003, 2000, 2001};

// An operation on one key: the new model from the old one, and the operation itself, on a
// map held alone (in place) or on a shared one.
template <class K>
struct KeyOp {
  std::string what;
  Model (*model)(Model, std::int64_t);
  std::function<Map<K>(Map<K>&&, std::int64_t)> inPlace;      // empty: none
  std::function<Map<K>(const Map<K>&, std::int64_t)> shared;  // empty: none
};

Model setTo(Model m, std::int64_t id, int v) {
  m[id] = v;
  return m;
}
int valueOr(const Model& m, std::int64_t id, int d) {
  const auto it = m.find(id);
  return it == m.end() ? d : it->second;
}
// The models of the operations below: -7 stored; -7 added to the value (absent: 0); the
// value plus one where present; alter's and update's rule (an odd value goes, an even one
// becomes ten times itself; an absent key gets -7 from alter, nothing from update).
Model setModel(Model m, std::int64_t id) { return setTo(std::move(m), id, -7); }
Model combineModel(Model m, std::int64_t id) { return setTo(m, id, valueOr(m, id, 0) - 7); }
Model adjustModel(Model m, std::int64_t id) {
  if (m.count(id)) ++m[id];
  return m;
}
Model updateModel(Model m, std::int64_t id) {
  const auto it = m.find(id);
  if (it == m.end()) return m;
  if (it->second % 2 != 0)
    m.erase(it);
  else
    it->second *= 10;
  return m;
}
Model alterModel(Model m, std::int64_t id) {
  if (!m.count(id)) return setModel(std::move(m), id);
  return updateModel(std::move(m), id);
}

template <class K>
std::vector<KeyOp<K>> keyOps() {
  namespace S = HM::Strict;
  using V = Lazy<int>;
  using O = std::optional<V>;
  auto plus = [](int x, int y) { return x + y; };
  return {
      {"insert", &setModel,
       [](Map<K>&& m, std::int64_t id) { return HM::insert(keyOf<K>(id), -7, std::move(m)); },
       [](const Map<K>& m, std::int64_t id) { return HM::insert(keyOf<K>(id), -7, m); }},
      {"strict insert", &setModel,
       [](Map<K>&& m, std::int64_t id) { return S::insert(keyOf<K>(id), -7, std::move(m)); },
       [](const Map<K>& m, std::int64_t id) { return S::insert(keyOf<K>(id), -7, m); }},
      {"delete",
       [](Model m, std::int64_t id) {
         m.erase(id);
         return m;
       },
       [](Map<K>&& m, std::int64_t id) { return HM::delete_(keyOf<K>(id), std::move(m)); },
       [](const Map<K>& m, std::int64_t id) { return HM::delete_(keyOf<K>(id), m); }},
      {"insertWith (+)", &combineModel,
       [plus](Map<K>&& m, std::int64_t id) {
         return HM::insertWith(plus, keyOf<K>(id), -7, std::move(m));
       },
       [plus](const Map<K>& m, std::int64_t id) {
         return HM::insertWith(plus, keyOf<K>(id), -7, m);
       }},
      {"strict insertWith (+)",
       &combineModel,
       {},
       [plus](const Map<K>& m, std::int64_t id) {
         return S::insertWith(plus, keyOf<K>(id), -7, m);
       }},
      {"unsafeInsertWithKey",
       &combineModel,
       [](Map<K>&& m, std::int64_t id) {
         return HM::unsafeInsertWithKey(
             [](const K&, const V& x, const V& y) { return V(x.force() + y.force()); },
             keyOf<K>(id), -7, std::move(m));
       },
       {}},
      {"strict unsafeInsertWithKey",
       &combineModel,
       [plus](Map<K>&& m, std::int64_t id) {
         return S::unsafeInsertWithKey([plus](const K&, int x, int y) { return plus(x, y); },
                                       keyOf<K>(id), -7, std::move(m));
       },
       {}},
      {"adjust (+1)",
       &adjustModel,
       {},
       [](const Map<K>& m, std::int64_t id) {
         return HM::adjust([](int x) { return x + 1; }, keyOf<K>(id), m);
       }},
      {"strict adjust (+1)",
       &adjustModel,
       {},
       [](const Map<K>& m, std::int64_t id) {
         return S::adjust([](int x) { return x + 1; }, keyOf<K>(id), m);
       }},
      {"alter",
       &alterModel,
       {},
       [](const Map<K>& m, std::int64_t id) {
         return HM::alter(
             [](const O& o) -> O {
               if (!o) return V(-7);
               if (o->force() % 2 != 0) return std::nullopt;
               return V(o->force() * 10);
             },
             keyOf<K>(id), m);
       }},
      {"strict alter",
       &alterModel,
       {},
       [](const Map<K>& m, std::int64_t id) {
         return S::alter(
             [](const O& o) -> std::optional<int> {
               if (!o) return -7;
               if (o->force() % 2 != 0) return std::nullopt;
               return o->force() * 10;
             },
             keyOf<K>(id), m);
       }},
      {"strict update",
       &updateModel,
       {},
       [](const Map<K>& m, std::int64_t id) {
         return S::update(
             [](int x) -> std::optional<int> {
               if (x % 2 != 0) return std::nullopt;
               return x * 10;
             },
             keyOf<K>(id), m);
       }},
  };
}

const Fault shapeFaults[] = {Fault::NodeAllocation, Fault::KeyProbe};

// Deletes every key of the model from m in place; the map must come down to empty.
template <class K>
void expectDeletesToEmpty(Map<K> m, const Model& model) {
  for (const std::int64_t id : sortedIds(model)) m = HM::delete_(keyOf<K>(id), std::move(m));
  EXPECT_TRUE(HM::null(m)) << "every key deleted, yet the map is not empty";
  EXPECT_EQ(HM::size(m), 0);
}

// An in-place change of a map that build() makes and nobody else holds, through every
// fault: a failed change leaves a valid map that lost nothing and changed nothing; the same
// change then runs through on it, and deleting every key in place empties it.
template <class K, class Build, class Change>
int inPlaceUnderFaults(Fault f, Build build, Change change, const Model& before,
                       const Model& after) {
  return forEachFault(
      f, [&] { return std::make_shared<Map<K>>(build()); },
      [&](const std::shared_ptr<Map<K>>& m) {
        *m = change(std::move(*m));
        return 0;
      },
      [&](const std::shared_ptr<Map<K>>& m) {
        expectHolds(*m, before);
        *m = change(std::move(*m));
        expectHolds(*m, after);
        expectDeletesToEmpty(std::move(*m), after);
      },
      [&](const std::shared_ptr<Map<K>>& m, int) {
        expectHolds(*m, after);
        expectDeletesToEmpty(std::move(*m), after);
      });
}

// A persistent operation through every fault: its inputs hold what they held after each
// failure, and the run that goes through gives `expected`.
template <class K, class Act, class Unchanged>
int persistentUnderFaults(Fault f, Act act, Unchanged unchanged, const Model& expected) {
  return forEachFault(
      f, [] { return 0; }, [&](int) { return act(); }, [&](int) { unchanged(); },
      [&](int, const Map<K>& r) {
        expectHolds(r, expected);
        unchanged();
      });
}

template <class K>
void keyOpsUnderFaults() {
  int injected = 0;
  for (const Shape<K>& shape : shapes<K>()) {
    SCOPED_TRACE(shape.what);
    const Map<K> shared = shape.build(shape.model);
    for (const KeyOp<K>& op : keyOps<K>()) {
      SCOPED_TRACE(op.what);
      for (const std::int64_t id : triedIds) {
        SCOPED_TRACE("key " + std::to_string(id));
        const Model after = op.model(shape.model, id);
        for (const Fault f : shapeFaults) {
          if (op.inPlace)
            injected += inPlaceUnderFaults<K>(
                f, [&] { return shape.build(shape.model); },
                [&](Map<K>&& m) { return op.inPlace(std::move(m), id); }, shape.model, after);
          if (op.shared)
            injected += persistentUnderFaults<K>(
                f, [&] { return op.shared(shared, id); }, [&] { expectHolds(shared, shape.model); },
                after);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
  EXPECT_GT(injected, 1000);  // faults reached every operation many times
}

TEST(Shapes, SingleKeyOperationsOnEntriesHeldInlineSurviveFailures) {
  keyOpsUnderFaults<InlineProbe>();
}
TEST(Shapes, SingleKeyOperationsOnLeafNodesSurviveFailures) { keyOpsUnderFaults<NodeProbe>(); }

// ---------------------------------------------------------------------------------------
// Merges, filters and maps of two shapes.

// The right operand: every third key of the left with other values, keys of its own, keys
// joining the left's collision nodes or splitting from its entries.
Model rightModelOf(const Model& left) {
  Model r;
  for (const auto& [id, v] : left)
    if (id % 3 == 0) r[id] = -v;
  for (std::int64_t id : {200, 201, 233, 1003, 1102, 2000, 2001}) r[id] = static_cast<int>(id);
  return r;
}

template <class K>
struct BinaryOp {
  std::string what;
  Model (*model)(const Model&, const Model&);
  Map<K> (*op)(const Map<K>&, const Map<K>&);
};

// The union whose values of a key both hold are combined as 10 x + y.
Model unionWithModel(const Model& a, const Model& b) {
  Model r = b;
  for (const auto& [id, v] : a) r[id] = b.count(id) ? 10 * v + b.at(id) : v;
  return r;
}

template <class K>
std::vector<BinaryOp<K>> binaryOps() {
  namespace S = HM::Strict;
  return {
      {"union",
       [](const Model& a, const Model& b) {
         Model r = b;
         for (const auto& [id, v] : a) r[id] = v;
         return r;
       },
       [](const Map<K>& a, const Map<K>& b) { return HM::union_(a, b); }},
      {"unionWith", &unionWithModel,
       [](const Map<K>& a, const Map<K>& b) {
         return HM::unionWith([](int x, int y) { return 10 * x + y; }, a, b);
       }},
      {"strict unionWith", &unionWithModel,
       [](const Map<K>& a, const Map<K>& b) {
         return S::unionWith([](int x, int y) { return 10 * x + y; }, a, b);
       }},
      {"difference",
       [](const Model& a, const Model& b) {
         Model r;
         for (const auto& [id, v] : a)
           if (!b.count(id)) r[id] = v;
         return r;
       },
       [](const Map<K>& a, const Map<K>& b) { return HM::difference(a, b); }},
      {"strict differenceWith",
       [](const Model& a, const Model& b) {
         Model r;
         for (const auto& [id, v] : a) {
           if (!b.count(id))
             r[id] = v;
           else if ((v + b.at(id)) % 4 != 0)
             r[id] = 10 * v + b.at(id);
         }
         return r;
       },
       [](const Map<K>& a, const Map<K>& b) {
         return S::differenceWith(
             [](int x, int y) -> std::optional<int> {
               if ((x + y) % 4 == 0) return std::nullopt;
               return 10 * x + y;
             },
             a, b);
       }},
      {"strict intersectionWith",
       [](const Model& a, const Model& b) {
         Model r;
         for (const auto& [id, v] : a)
           if (b.count(id)) r[id] = 10 * v + b.at(id);
         return r;
       },
       [](const Map<K>& a, const Map<K>& b) {
         return S::intersectionWith([](int x, int y) { return 10 * x + y; }, a, b);
       }},
      {"filter",
       [](const Model& a, const Model&) {
         Model r;
         for (const auto& [id, v] : a)
           if (v % 5 != 0) r[id] = v;
         return r;
       },
       [](const Map<K>& a, const Map<K>&) {
         return HM::filter([](int x) { return x % 5 != 0; }, a);
       }},
      {"strict mapMaybe",
       [](const Model& a, const Model&) {
         Model r;
         for (const auto& [id, v] : a)
           if (v % 7 != 0) r[id] = 3 * v;
         return r;
       },
       [](const Map<K>& a, const Map<K>&) {
         return S::mapMaybe(
             [](int x) -> std::optional<int> {
               if (x % 7 == 0) return std::nullopt;
               return 3 * x;
             },
             a);
       }},
      {"strict map",
       [](const Model& a, const Model&) {
         Model r = a;
         for (auto& [id, v] : r) v = 2 * v;
         return r;
       },
       [](const Map<K>& a, const Map<K>&) { return S::map([](int x) { return 2 * x; }, a); }},
  };
}

template <class K>
void binaryOpsUnderFaults() {
  for (const Shape<K>& shape : shapes<K>()) {
    SCOPED_TRACE(shape.what);
    const Model rightModel = rightModelOf(shape.model);
    const Map<K> left = shape.build(shape.model);
    const Map<K> right = shape.build(rightModel);
    for (const BinaryOp<K>& op : binaryOps<K>()) {
      SCOPED_TRACE(op.what);
      const Model expected = op.model(shape.model, rightModel);
      for (const Fault f : shapeFaults) {
        const int injected = persistentUnderFaults<K>(
            f, [&] { return op.op(left, right); },
            [&] {
              expectHolds(left, shape.model);
              expectHolds(right, rightModel);
            },
            expected);
        if (f == Fault::NodeAllocation) {
          EXPECT_GT(injected, 0);
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(Shapes, MergesOfEntriesHeldInlineSurviveFailures) { binaryOpsUnderFaults<InlineProbe>(); }
TEST(Shapes, MergesOfLeafNodesSurviveFailures) { binaryOpsUnderFaults<NodeProbe>(); }

// The value-strict union of two maps whose entries meet at one fragment of the root, with
// every node allocation failing in turn: each entry held inline that the union turns into a
// node is owned until it is linked (the sanitizer build reports any that is not).
TEST(Shapes, StrictUnionOfInlineEntriesFreesWhatAFailureLeavesUnlinked) {
  using IntMap = HM::HashMap<std::int64_t, std::int64_t>;
  const std::vector<std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>>> cases = {
      {{1, 2}, {50, 51}}, {{1}, {50}}, {{1, 2, 3}, {50, 51, 52, 1}}, {{50}, {1, 2}}};
  for (const auto& [ls, rs] : cases) {
    IntMap left, right;
    std::unordered_map<std::int64_t, std::int64_t> expected;
    for (const std::int64_t k : rs) {
      right = HM::insert(k, k, std::move(right));
      expected[k] = k;
    }
    for (const std::int64_t k : ls) left = HM::insert(k, 10 * k, std::move(left));
    for (const std::int64_t k : ls) expected[k] = expected.count(k) ? 10 * k + k : 10 * k;
    const int n = forEachFault(
        Fault::NodeAllocation, [] { return 0; },
        [&](int) {
          return HM::Strict::unionWith([](std::int64_t x, std::int64_t y) { return x + y; }, left,
                                       right);
        },
        [&](int) {
          EXPECT_TRUE(HM::Debug::valid(left).isValid());
          EXPECT_EQ(HM::size(left), static_cast<std::int64_t>(ls.size()));
        },
        [&](int, const IntMap& r) {
          EXPECT_TRUE(HM::Debug::valid(r).isValid());
          std::unordered_map<std::int64_t, std::int64_t> got;
          for (const auto& e : r) got[e.key] = e.value.force();
          EXPECT_TRUE(got == expected);
        });
    EXPECT_GT(n, 0);
  }
}

// ---------------------------------------------------------------------------------------
// A random walk: mixed operations checked against std::unordered_map after every step.

// Keys of the walk: pairs of keys share a full hash (id / 2), whose fragments take two bits
// of it each, so that the nodes have few slots (two to four) and chains of one-slot nodes
// form where hashes part late.
InlineProbe walkKey(std::int64_t id) {
  const auto g = static_cast<std::uint64_t>(id / 2);
  std::uint64_t h = 0;
  for (int level = 0; level < 3; ++level) h |= ((g >> (2 * level)) & 3) << (5 * level);
  if (g & 32) h |= std::uint64_t{1} << 60;
  return InlineProbe{id, h};
}
using WalkMap = Map<InlineProbe>;

WalkMap walkMapOf(const Model& model, bool asLeafNodes) {
  WalkMap m;
  for (const std::int64_t id : sortedIds(model))
    m = HM::insert(walkKey(id), model.at(id), std::move(m));
  if (!asLeafNodes) return m;
  return WalkMap(leafNodesOf(HM::Child<InlineProbe, int>(m.root())));
}

// AsLeafNodes: the map as the halves of unalign leave a filtered map (every entry a Leaf
// node of its own; the same entries).
enum class WalkOp {
  Insert,
  Delete,
  Adjust,
  Alter,
  InsertWith,
  Union,
  Difference,
  Filter,
  AsLeafNodes
};
constexpr int walkOps = 9;

struct Step {
  WalkOp op;
  int id;
  int value;
  bool inPlace;            // the map handed over as an rvalue (where the operation has such a form)
  bool strict;             // the value-strict form
  int fault;               // 0: none, 1: a node allocation, 2: a key's hash or ==
  int at;                  // the opportunity at which the fault fires
  std::vector<int> other;  // the keys of the other operand of a merge (value: 100 + key)
  bool otherAsLeafNodes;
};

// What a step makes of the map (it may throw where a fault is armed).
WalkMap apply(const Step& s, WalkMap& m) {
  namespace S = HM::Strict;
  const InlineProbe k = walkKey(s.id);
  auto plus = [](int x, int y) { return x + y; };
  switch (s.op) {
    case WalkOp::Insert:
      if (s.strict)
        return s.inPlace ? S::insert(k, s.value, std::move(m)) : S::insert(k, s.value, m);
      return s.inPlace ? HM::insert(k, s.value, std::move(m)) : HM::insert(k, s.value, m);
    case WalkOp::Delete:
      return s.inPlace ? HM::delete_(k, std::move(m)) : HM::delete_(k, m);
    case WalkOp::Adjust:
      if (s.strict) return S::adjust([](int x) { return x + 1; }, k, m);
      return HM::adjust([](int x) { return x + 1; }, k, m);
    case WalkOp::Alter: {
      // An absent key gets the step's value; an odd value goes, an even one is halved.
      auto f = [&s](const std::optional<Lazy<int>>& o) -> std::optional<Lazy<int>> {
        if (!o) return Lazy<int>(s.value);
        if (o->force() % 2 != 0) return std::nullopt;
        return Lazy<int>(o->force() / 2);
      };
      return s.strict ? S::alter(f, k, m) : HM::alter(f, k, m);
    }
    case WalkOp::InsertWith:
      if (s.strict) {
        if (s.inPlace)
          return S::unsafeInsertWithKey([](const InlineProbe&, int x, int y) { return x + y; }, k,
                                        s.value, std::move(m));
        return S::insertWith(plus, k, s.value, m);
      }
      return s.inPlace ? HM::insertWith(plus, k, s.value, std::move(m))
                       : HM::insertWith(plus, k, s.value, m);
    case WalkOp::Union:
    case WalkOp::Difference: {
      Model om;
      for (const int id : s.other) om[id] = 100 + id;
      const WalkMap o = walkMapOf(om, s.otherAsLeafNodes);
      if (s.op == WalkOp::Difference) return HM::difference(m, o);
      return s.strict ? S::unionWith(plus, m, o) : HM::unionWith(plus, m, o);
    }
    case WalkOp::Filter:
      if (s.strict)
        return S::mapMaybe(
            [&s](int x) -> std::optional<int> {
              if (x % 3 == s.value % 3) return std::nullopt;
              return x;
            },
            m);
      return HM::filter([&s](int x) { return x % 3 != s.value % 3; }, m);
    case WalkOp::AsLeafNodes:
      return WalkMap(leafNodesOf(HM::Child<InlineProbe, int>(m.root())));
  }
  return m;
}

// What the step makes of the model.
Model applyToModel(const Step& s, Model m) {
  const std::int64_t id = s.id;
  const auto it = m.find(id);
  switch (s.op) {
    case WalkOp::Insert:
      m[id] = s.value;
      break;
    case WalkOp::Delete:
      m.erase(id);
      break;
    case WalkOp::Adjust:
      if (it != m.end()) ++it->second;
      break;
    case WalkOp::Alter:
      if (it == m.end())
        m[id] = s.value;
      else if (it->second % 2 != 0)
        m.erase(it);
      else
        it->second /= 2;
      break;
    case WalkOp::InsertWith:
      m[id] = s.value + (it == m.end() ? 0 : it->second);
      break;
    case WalkOp::Union:
      for (const int o : std::set<int>(s.other.begin(), s.other.end())) {
        const auto p = m.find(o);
        if (p == m.end())
          m[o] = 100 + o;
        else
          p->second += 100 + o;
      }
      break;
    case WalkOp::Difference:
      for (const int o : s.other) m.erase(o);
      break;
    case WalkOp::Filter:
      for (auto p = m.begin(); p != m.end();)
        p = p->second % 3 == s.value % 3 ? m.erase(p) : std::next(p);
      break;
    case WalkOp::AsLeafNodes:
      break;
  }
  return m;
}

QX_PROPERTY(Shapes, RandomMixedOperationsAgreeWithUnorderedMapUnderFaults) {
  const bool startAsLeafNodes = *rc::gen::arbitrary<bool>();
  const auto startIds = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 64));
  // Single-key changes in place most often; three steps in four with a fault armed early.
  const auto steps = *rc::gen::container<std::vector<Step>>(rc::gen::construct<Step>(
      rc::gen::weightedOneOf<WalkOp>({{4, rc::gen::just(WalkOp::Insert)},
                                      {4, rc::gen::just(WalkOp::Delete)},
                                      {1, rc::gen::cast<WalkOp>(rc::gen::inRange(2, walkOps))}}),
      rc::gen::inRange(0, 64), rc::gen::inRange(-20, 20),
      rc::gen::weightedOneOf<bool>({{3, rc::gen::just(true)}, {1, rc::gen::just(false)}}),
      rc::gen::arbitrary<bool>(),
      rc::gen::weightedOneOf<int>(
          {{1, rc::gen::just(0)}, {2, rc::gen::just(1)}, {1, rc::gen::just(2)}}),
      rc::gen::inRange(0, 4), rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 64)),
      rc::gen::arbitrary<bool>()));
  Model model;
  for (const int id : startIds) model[id] = id;
  WalkMap m = walkMapOf(model, startAsLeafNodes);
  for (const Step& s : steps) {
    const Fault f = s.fault == 2 ? Fault::KeyProbe : Fault::NodeAllocation;
    if (s.fault != 0) tessaly_faults::arm(f, s.at);
    std::optional<WalkMap> result;
    try {
      result.emplace(apply(s, m));
    } catch (const tessaly_faults::KeyProbeFailed&) {
    } catch (const std::bad_alloc&) {
    }
    if (s.fault != 0) tessaly_faults::disarm(f);
    // A failed step leaves the map as it was, whether it was handed over or not.
    RC_ASSERT(HM::Debug::valid(m).isValid());
    if (result) {
      const Model after = applyToModel(s, model);
      if (!s.inPlace) RC_ASSERT(contents(m) == model);  // the input unchanged
      m = std::move(*result);
      model = after;
    }
    RC_ASSERT(HM::Debug::valid(m).isValid());
    RC_ASSERT(contents(m) == model);
    RC_ASSERT(HM::null(m) == model.empty());
  }
}

}  // namespace shapes_test
