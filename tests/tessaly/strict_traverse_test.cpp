// The value-strict traversal: effects in trie order under a state-like, an optional, a
// list-like, an identity and an effects-only applicative; yielded values evaluated where
// the value-lazy traversal stores them as given; the shape of the rebuilt trie; a model
// test with the invariant checker.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "support/HashMapFixtures.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Identity.hpp"
#include "support/Property.hpp"

namespace {

using namespace tessaly_test;
namespace SM = Data::HashMap::Internal::Strict;
namespace D = Data::HashMap::Internal::Debug;
using base::Lazy;
using Map = HM::HashMap<Key, int>;
using Ids = std::vector<std::int64_t>;

// The closure holds its own copy of x, so the value can still be computed after this call has
// returned. Tests yield it to check that the strict traversal evaluates what it stores.
Lazy<int> deferred(int x) {
  return Lazy<int>::defer([x] { return x; });
}
// A computation the value-lazy traversal stores as it is yielded.
using Later = std::function<int()>;

// Keys 0 to 31 carry hashes equal to their ids, so their low five bits differ and they occupy all
// 32 root positions. Key 40 has hash 0x20, whose low five bits are 0, so it meets key 0 and the
// two separate one level down.
Map fullMap() {
  Map m;
  for (int i = 0; i < 32; ++i)
    m = HM::insert<Key, int>(key(i, static_cast<std::uint64_t>(i)), Lazy<int>(i), std::move(m));
  m = HM::insert<Key, int>(key(40, 0x20), Lazy<int>(40), std::move(m));  // a subtree at position 0
  return m;
}

// Every stored value held inline: evaluated, and no deferred cell left in the map.
template <class V>
bool allInline(const HM::HashMap<Key, V>& m) {
  // Stops at the first entry whose value is not inline; an empty map passes trivially.
  for (const auto& e : m)
    if (!e.value.inlineValue()) return false;
  return true;
}

// Same node kinds, bitmaps, lengths, stored hashes and keys (by id) at every position.
template <class V1, class V2>
bool sameShape(HM::Child<Key, V1> a, HM::Child<Key, V2> b) {
  // The kinds must agree before the switch, because it looks only at a and then casts b the same
  // way.
  if (HM::kindOf(a) != HM::kindOf(b)) return false;
  switch (HM::kindOf(a)) {
    case HM::Kind::Empty:
      return true;
    case HM::Kind::Leaf:
      // Values are left out of the comparison: V1 and V2 may differ, and a traversal is expected
      // to change them.
      return HM::asLeaf(a)->hash() == HM::asLeaf(b)->hash() &&
             HM::asLeaf(a)->entry.key.id == HM::asLeaf(b)->entry.key.id;
    case HM::Kind::BitmapIndexed:
    case HM::Kind::Full: {
      const auto* x = HM::asArray(a);
      const auto* y = HM::asArray(b);
      // Equal lengths keep y->child(i) in range in the loop below.
      if (x->length() != y->length()) return false;
      // A bitmap is compared only for the bitmap-indexed kind; for two full nodes the lengths and
      // children decide.
      if (HM::kindOf(a) == HM::Kind::BitmapIndexed && x->bitmap != y->bitmap) return false;
      for (std::size_t i = 0; i < x->length(); ++i)
        if (!sameShape(x->child(i), y->child(i))) return false;
      return true;
    }
    case HM::Kind::Collision: {
      const auto* x = HM::asCollision(a);
      const auto* y = HM::asCollision(b);
      if (x->hash != y->hash || x->length() != y->length()) return false;
      // Entries are matched by index, so a collision holding ids 7, 8 differs from one holding 8,
      // 7. A traversal must therefore keep the entry order too.
      for (std::size_t i = 0; i < x->length(); ++i)
        if (x->entry(i).key.id != y->entry(i).key.id) return false;
      return true;
    }
  }
  return false;
}
template <class V1, class V2>
bool sameShape(const HM::HashMap<Key, V1>& a, const HM::HashMap<Key, V2>& b) {
  return sameShape(HM::Child(a.root()), HM::Child(b.root()));
}

// A state-like applicative: a function from the log so far to (new log, value). liftA2 runs
// its left operand first.
template <class A>
struct Recorder {
  // Takes the log by value, so a recorder can be run several times, each run starting from the log
  // it is given.
  std::function<std::pair<Ids, A>(Ids)> run;
};

}  // namespace

// The specialisations stand outside the unnamed namespace because a member template of base can
// only be specialised in a namespace that encloses base.
template <class A>
struct base::Functor<Recorder<A>> : base::FunctorDefaults<Recorder<A>> {
  template <class F>
  static auto fmap(F f, const Recorder<A>& x) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    // Nothing runs here: f and x are copied into the closure, and f is applied each time the
    // result is run. The log comes from x alone, since f adds nothing to it.
    return Recorder<B>{[f, x](Ids s) {
      auto [s2, a] = x.run(std::move(s));
      return std::pair<Ids, B>(std::move(s2), f(a));
    }};
  }
};
template <class A>
struct base::Applicative<Recorder<A>> : base::ApplicativeDefaults<Recorder<A>> {
  template <class X>
  static Recorder<X> pure(X x) {
    // The log passes through untouched, and x is copied out so that a later run yields it again.
    return Recorder<X>{[x](Ids s) { return std::pair<Ids, X>(std::move(s), x); }};
  }
  template <class F, class X, class Y>
  static auto liftA2(F f, const Recorder<X>& a, const Recorder<Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    // The log is threaded through a, then b, and f is applied last. If a records 3 and b records
    // 1, the log grows from {} to {3} to {3, 1}; running b first would reverse it, which the order
    // checks would report.
    return Recorder<C>{[f, a, b](Ids s) {
      auto [s1, x] = a.run(std::move(s));
      auto [s2, y] = b.run(std::move(s1));
      return std::pair<Ids, C>(std::move(s2), f(x, y));
    }};
  }
};

namespace {

// Records the id, then yields y.
template <class Y>
Recorder<Y> record(std::int64_t id, Y y) {
  return Recorder<Y>{[id, y](Ids s) {
    s.push_back(id);
    // y is copied, not moved, because the same recorder may be run again.
    return std::pair<Ids, Y>(std::move(s), y);
  }};
}

TEST(StrictTraverse, StateEffectsRunInTrieOrderAndValuesAreEvaluated) {
  const Map m = sampleMap();
  struct Case {
    const char* name;
    std::function<Recorder<Lazy<int>>(const Key&, int)> f;
  };
  // Both cases must give the same map; they differ only in whether the yielded value is already
  // evaluated.
  const std::vector<Case> cases = {
      {"evaluated values", [](const Key& k, int v) { return record(k.id, Lazy<int>(v + 1)); }},
      {"deferred values", [](const Key& k, int v) { return record(k.id, deferred(v + 1)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = SM::traverseWithKey(c.f, m);
    auto [log, m2] = r.run({});
    EXPECT_EQ(log, sampleOrder);
    EXPECT_EQ(entries(m2), entries(HM::map([](int v) { return v + 1; }, m)));
    EXPECT_TRUE(allInline(m2));
    EXPECT_TRUE(sameShape(m2, m));
    EXPECT_TRUE(D::valid(m2).isValid());
    // Each run of the effect builds its own map.
    auto [log2, m3] = r.run({});
    EXPECT_EQ(log2, sampleOrder);
    EXPECT_NE(m2.root(), m3.root());
  }
}

TEST(StrictTraverse, AFailingValueFailsWhereTheStoringStepRuns) {
  const Map m = sampleMap();
  // Only id 5 yields a failing value, so the other entries can still be read where the traversal
  // itself succeeds.
  auto yield = [](const Key& k, int v) { return k.id == 5 ? failing() : Lazy<int>(v); };
  // Optional and identity apply their functions at once: the strict traversal fails at the
  // call; the value-lazy traversal stores the yielded deferred value as it is and fails
  // only when that value is read.
  EXPECT_THROW(SM::traverseWithKey(
                   [&](const Key& k, int v) { return std::optional<Lazy<int>>(yield(k, v)); }, m),
               Boom);
  auto inIdentity = [&](const Key& k, int v) { return base::Identity<Lazy<int>>{yield(k, v)}; };
  EXPECT_THROW(SM::traverseWithKey(inIdentity, m), Boom);
  const auto lazy = HM::traverseWithKey(
                        [&](const Key& k, int v) {
                          // The yielded value is captured unforced; forcing it waits until the
                          // stored function is called.
                          return base::Identity<Later>{[y = yield(k, v)] { return y.force(); }};
                        },
                        m)
                        .runIdentity();
  // Two steps: force() takes the stored function out of its cell, and the second call runs it,
  // which forces the captured value.
  EXPECT_EQ(HM::lookup(key(1, 0x02), lazy)->force()(), 10);
  EXPECT_THROW(HM::lookup(key(5, 0x22), lazy)->force()(), Boom);
  // The state-like effect applies its functions when it runs: the call succeeds, the run
  // fails.
  const auto r =
      SM::traverseWithKey([&](const Key& k, int v) { return record(k.id, yield(k, v)); }, m);
  EXPECT_THROW(r.run({}), Boom);
  // A failure of f itself propagates from the call.
  EXPECT_THROW(SM::traverseWithKey(
                   [](const Key&, int v) -> std::optional<int> {
                     // 70 is the value stored under id 7, so f throws for one entry before it
                     // returns an optional.
                     if (v == 70) boom();
                     return v;
                   },
                   m),
               Boom);
}

TEST(StrictTraverse, OptionalShortCircuitsOrRebuildsEveryValue) {
  const Map m = sampleMap();
  struct Case {
    const char* name;
    std::function<std::optional<Lazy<int>>(const Key&, int)> f;
    // An empty expectation means that the traversal must produce no map at all.
    std::optional<std::vector<std::pair<std::int64_t, int>>> expected;
  };
  // Sample values are ten times their ids, so adding the id to 30 gives 33 for id 3.
  const std::vector<Case> cases = {
      {"all kept",
       [](const Key& k, int v) {
         return std::optional<Lazy<int>>(Lazy<int>(v + static_cast<int>(k.id)));
       },
       std::vector<std::pair<std::int64_t, int>>{
           {3, 33}, {1, 11}, {5, 55}, {2, 22}, {7, 77}, {8, 88}}},
      {"deferred yields", [](const Key&, int v) { return std::optional<Lazy<int>>(deferred(-v)); },
       std::vector<std::pair<std::int64_t, int>>{
           {3, -30}, {1, -10}, {5, -50}, {2, -20}, {7, -70}, {8, -80}}},
      {"nothing for a collision entry",
       [](const Key& k, int v) {
         // Id 8 is the last entry in the expected order, so the result must be empty even though f
         // keeps the other five.
         return k.id == 8 ? std::nullopt : std::optional<Lazy<int>>(Lazy<int>(v));
       },
       std::nullopt},
      {"nothing for a deep leaf",
       [](const Key& k, int v) {
         return k.id == 5 ? std::nullopt : std::optional<Lazy<int>>(deferred(v));
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = SM::traverseWithKey(c.f, m);
    // Must be fatal: the lines after it dereference both optionals, and the skip below tests only
    // r.
    ASSERT_EQ(r.has_value(), c.expected.has_value());
    if (!r) continue;
    EXPECT_EQ(entries(*r), *c.expected);
    EXPECT_TRUE(allInline(*r));
    EXPECT_TRUE(sameShape(*r, m));
    // Ids 1 and 5 share a subtree (hashes 0x02 and 0x22 have the same low five bits), so the
    // root's children hold 3, then 1 and 5, then 2, then the collision, at index 3.
    EXPECT_EQ(collisionIds(HM::asArray(r->root())->child(3)), (Ids{7, 8}));
    EXPECT_TRUE(D::valid(*r).isValid());
  }
}

// Two choices per entry give 2^n maps for n entries. The first entry's choice varies slowest: for
// two entries the signs run ++, +-, -+, --.
TEST(StrictTraverse, VectorGivesEveryCombinationEachWithItsOwnNodes) {
  struct Case {
    const char* name;
    Map m;
    std::vector<std::vector<std::pair<std::int64_t, int>>> expected;
  };
  const std::vector<Case> cases = {
      {"two leaves",
       fromIds({{key(1, 1), 1}, {key(2, 2), 2}}),
       {{{1, 1}, {2, 2}}, {{1, 1}, {2, -2}}, {{1, -1}, {2, 2}}, {{1, -1}, {2, -2}}}},
      {"one collision",
       fromIds({{key(1, 9), 1}, {key(2, 9), 2}}),
       {{{1, 1}, {2, 2}}, {{1, 1}, {2, -2}}, {{1, -1}, {2, 2}}, {{1, -1}, {2, -2}}}},
      {"a single leaf", fromIds({{key(4, 4), 4}}), {{{4, 4}}, {{4, -4}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto maps = SM::traverseWithKey(
        [](const Key&, int v) {
          return std::vector<Lazy<int>>{deferred(v), deferred(-v)};
        },
        c.m);
    // Fatal on a mismatch, since the loop indexes expected by the position in maps.
    ASSERT_EQ(maps.size(), c.expected.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
      EXPECT_EQ(entries(maps[i]), c.expected[i]);
      EXPECT_TRUE(allInline(maps[i]));
      EXPECT_TRUE(sameShape(maps[i], c.m));
      EXPECT_TRUE(D::valid(maps[i]).isValid());
      if (i > 0) {
        EXPECT_NE(maps[i].root(), maps[i - 1].root());
      }
    }
  }
}

TEST(StrictTraverse, IdentityKeepsAFullRootAndEvaluatesEverything) {
  const Map m = fullMap();
  // Checks the precondition: without a full root, the test would not reach the case it is meant
  // for.
  ASSERT_EQ(rootKind(m), HM::Kind::Full);
  const auto r = SM::traverseWithKey(
      [](const Key& k, int v) {
        return base::Identity<Lazy<int>>{deferred(v * 2 + static_cast<int>(k.id % 2))};
      },
      m);
  const Map& m2 = r.runIdentity();
  EXPECT_EQ(rootKind(m2), HM::Kind::Full);
  EXPECT_TRUE(sameShape(m2, m));
  EXPECT_TRUE(allInline(m2));
  EXPECT_TRUE(D::valid(m2).isValid());
  EXPECT_EQ(HM::lookup(key(40, 0x20), m2)->force(), 80);
  // Id 7 holds 7 and is odd, so 7 * 2 + 1 = 15; id 40 is even, so it gives 80 with nothing added.
  EXPECT_EQ(HM::lookup(key(7, 7), m2)->force(), 15);
}

TEST(StrictTraverse, EffectsOnlyApplicativeCollectsAndEvaluatesNothing) {
  const Map m = sampleMap();
  int calls = 0;
  const auto r = SM::traverseWithKey(
      [&](const Key& k, int) {
        ++calls;
        // This applicative carries only the ids, so there is no yielded value to store or
        // evaluate. The ids are joined in visiting order, and the counter shows that f ran once
        // for each of the six entries.
        return base::Const<Ids, Lazy<int>>{Ids{k.id}};
      },
      m);
  EXPECT_EQ(r.getConst(), sampleOrder);
  EXPECT_EQ(calls, 6);
}

TEST(StrictTraverse, EmptyMapIsPureOfTheEmptyMap) {
  int calls = 0;
  auto f = [&](const Key&, int v) {
    ++calls;
    // Would throw if f were ever called; the counter is raised first, so a call would show there
    // as well.
    return std::optional<Lazy<int>>(failing().force() + v);
  };
  const auto r = SM::traverseWithKey(f, Map());
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(HM::null(*r));
  const auto c = SM::traverseWithKey(
      [&](const Key&, int) {
        ++calls;
        return base::Const<Ids, int>{Ids{1}};
      },
      Map());
  // With no entries to visit, the result can only be the empty list of ids that pure supplies.
  EXPECT_TRUE(c.getConst().empty());
  EXPECT_EQ(calls, 0);
}

QX_PROPERTY(StrictTraverse, AgreesWithTheLazyTraversalAndTheModel) {
  // Mask 0x7 leaves 8 hashes for up to 60 ids, so collisions are frequent; 0x3ff leaves 1024. With
  // the full mask, distinct ids keep distinct hashes, because multiplying by an odd number modulo
  // 2^64 is one-to-one.
  const std::uint64_t hashMask = *rc::gen::element<std::uint64_t>(0x7, 0x3ff, ~std::uint64_t{0});
  // Scrambled hashes cut to a few bits, so that small masks give collisions.
  auto keyOf = [hashMask](std::int64_t id) {
    return key(id, (static_cast<std::uint64_t>(id) * 0x9e3779b97f4a7c15ULL) & hashMask);
  };
  const auto pairs = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 60), rc::gen::inRange(-100, 100)));
  Map m;
  std::map<std::int64_t, int> model;
  // Ids may repeat. The last value wins in both the map and the model, so the size is checked
  // against the model and not against pairs.
  for (const auto& [id, v] : pairs) {
    m = HM::insert<Key, int>(keyOf(id), Lazy<int>(v), std::move(m));
    model[id] = v;
  }
  const auto strict =
      SM::traverseWithKey([](const Key& k, int v) { return record(k.id, deferred(v * 3)); }, m);
  const auto lazy = HM::traverseWithKey([](const Key& k, int v) { return record(k.id, v * 3); }, m);
  auto [slog, sm] = strict.run({});
  auto [llog, lm] = lazy.run({});
  // The logs are compared with each other and not with the model, which is ordered by id while the
  // trie follows the hashes.
  RC_ASSERT(slog == llog);
  RC_ASSERT(entries(sm) == entries(lm));
  RC_ASSERT(sameShape(sm, m));
  RC_ASSERT(allInline(sm));
  RC_ASSERT(D::valid(sm).isValid());
  RC_ASSERT(HM::size(sm) == static_cast<std::int64_t>(model.size()));
  for (const auto& [id, v] : model) {
    // The key is rebuilt with the same hash as at insertion; the pointer is checked before it is
    // dereferenced.
    const auto* x = HM::lookupRaw(keyOf(id), sm);
    RC_ASSERT(x != nullptr);
    RC_ASSERT(x->force() == v * 3);
  }
}

}  // namespace
