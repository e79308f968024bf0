// The value-strict map operations: where each evaluates, identities, argument orders, the
// union walk's shapes and keys, the failure values, and model tests against
// std::unordered_map with the invariant checker.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "support/HashMapFixtures.hpp"
#include "qxbase/Identity.hpp"
#include "support/Property.hpp"

namespace {

using namespace tessaly_test;
namespace SM = Data::HashMap::Internal::Strict;
namespace D = Data::HashMap::Internal::Debug;
using base::Lazy;
using Map = HM::HashMap<Key, int>;
using ObjMap = HM::HashMap<Key, Obj>;

// True when every stored value is evaluated (held inline or in a finished cell).
template <class V>
bool allEvaluated(const HM::HashMap<Key, V>& m) {
  // Run this before anything reads the values: reading a deferred value finishes its cell, after
  // which the check would pass whatever the operation had done. An empty map gives true.
  for (const auto& e : m)
    if (!e.value.isEvaluated()) return false;
  return true;
}
template <class V>
bool forcesFine(const HM::HashMap<Key, V>& m) {
  // Only Boom counts as a failing value. Another exception passes through and fails the test that
  // called this.
  try {
    for (const auto& e : m) (void)e.value.force();
    return true;
  } catch (const Boom&) {
    return false;
  }
}

// Keys 1 and 33 agree in their low five bits (33 = 32 + 1), so they share a slot at the root and
// part one level down, while key 2 sits alone. Tests can share this map because the operations
// return new maps and leave their inputs as they were.
const Map base3 = HM::fromList<Key, int>({{key(1), 10}, {key(2), 20}, {key(33), 30}});

// ---------------------------------------------------------------------------------------
// Where each form evaluates: the lazy operation succeeds and its map fails when read; the
// strict one fails at the call.

struct EvalCase {
  const char* name;
  std::function<Map()> lazy;  // null: no value-lazy twin to compare with here
  // Must throw Boom during the call, before there is a map to return.
  std::function<Map()> strict;
};

// Each case plants a failure either in a value or in the caller's function. The value-lazy form
// has to return a map that holds the failure unread, and the strict form has to raise it before
// returning.
TEST(StrictEvaluation, LazyFailsWhenReadStrictFailsAtTheCall) {
  auto bad2 = [](int, int) -> int { return boom(); };
  auto bad1 = [](int) -> int { return boom(); };
  auto badK = [](const Key&, int, int) -> int { return boom(); };
  // The key is repeated so that the combining function has to run. With distinct keys nothing is
  // combined and bad2 and badK would not be called.
  const std::vector<std::pair<Key, int>> twice{{key(5), 1}, {key(5), 2}};
  const std::vector<std::pair<Key, Lazy<int>>> deferred{{key(5), failing()}};
  // Key 2 is the one key shared with base3, so the failing functions of the union and difference
  // cases are reached there and nowhere else.
  const Map other = HM::fromList<Key, int>({{key(2), 7}, {key(4), 8}});
  const std::vector<EvalCase> cases{
      {"singleton", [] { return HM::singleton<Key, int>(key(1), failing()); },
       [] { return SM::singleton<Key, int>(key(1), failing()); }},
      {"insert new key", [] { return HM::insert(key(7), failing(), base3); },
       [] { return SM::insert(key(7), failing(), base3); }},
      {"insert present key", [] { return HM::insert(key(1), failing(), base3); },
       [] { return SM::insert(key(1), failing(), base3); }},
      {"insertWith present", [&] { return HM::insertWith(bad2, key(2), 1, base3); },
       [&] { return SM::insertWith(bad2, key(2), 1, base3); }},
      {"insertWith collision",
       [&] { return HM::insertWith(bad2, key(9, 2), 1, HM::insertWith(bad2, key(2), 1, base3)); },
       [&] { return SM::insertWith(bad2, key(9, 2), 1, SM::insertWith(bad2, key(2), 1, base3)); }},
      {"adjust", [&] { return HM::adjust(bad1, key(33), base3); },
       [&] { return SM::adjust(bad1, key(33), base3); }},
      {"alter",
       [] {
         // The function itself succeeds and hands back a deferred value that fails, so the case
         // tests who evaluates the result, not whether the function is called.
         return HM::alter(
             [](const std::optional<Lazy<int>>&) -> std::optional<Lazy<int>> { return failing(); },
             key(2), base3);
       },
       [] {
         // The same function as in the lazy case. The strict form evaluates what it returns before
         // storing it, and so throws.
         return SM::alter(
             [](const std::optional<Lazy<int>>&) -> std::optional<Lazy<int>> { return failing(); },
             key(2), base3);
       }},
      {"update",
       [] {
         return HM::update([](const Lazy<int>&) -> std::optional<Lazy<int>> { return failing(); },
                           key(1), base3);
       },
       [] {
         return SM::update([](const Lazy<int>&) -> std::optional<Lazy<int>> { return failing(); },
                           key(1), base3);
       }},
      {"fromList", [&] { return HM::fromList<Key, int>(deferred); },
       [&] { return SM::fromList<Key, int>(deferred); }},
      {"fromListWith", [&] { return HM::fromListWith<Key, int>(bad2, twice); },
       [&] { return SM::fromListWith<Key, int>(bad2, twice); }},
      {"fromListWithKey", [&] { return HM::fromListWithKey<Key, int>(badK, twice); },
       [&] { return SM::fromListWithKey<Key, int>(badK, twice); }},
      {"unionWith", nullptr, [&] { return SM::unionWith(bad2, base3, other); }},
      {"unionWithKey", nullptr, [&] { return SM::unionWithKey(badK, other, base3); }},
      {"differenceWith", nullptr,
       [&] {
         // Called for key 2 alone, where base3 and other meet. Keys 1 and 33 would be carried over
         // without a call.
         return SM::differenceWith([](int, int) -> std::optional<int> { return boom(); }, base3,
                                   other);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.lazy) {
      // Declared outside the macro so that the map outlives the checked statement and can be read
      // on the next line.
      Map m;
      EXPECT_NO_THROW(m = c.lazy());
      EXPECT_FALSE(forcesFine(m));
    }
    EXPECT_THROW(c.strict(), Boom);
  }
}

TEST(StrictEvaluation, StoredValuesAreEvaluated) {
  // The pair type is spelled out so that the values arrive as deferred cells. Plain ints would be
  // evaluated already and the check below would prove nothing.
  Map m = SM::fromList<Key, int>(std::vector<std::pair<Key, Lazy<int>>>{
      {key(1), Lazy<int>::defer([] { return 1; })}, {key(2), Lazy<int>::defer([] { return 2; })}});
  EXPECT_TRUE(allEvaluated(m));
  // Key 1 is present, so the function gets the evaluated operands: 5 + 1 = 6.
  m = SM::insertWith([](int a, int b) { return a + b; }, key(1), Lazy<int>::defer([] { return 5; }),
                     m);
  // The function returns a deferred value of its own, which adjust has to evaluate as well: 2 * 3
  // = 6 under key 2.
  m = SM::adjust([](int a) { return Lazy<int>::defer([a] { return a * 3; }); }, key(2), m);
  // Checked before entries reads the values, since reading would finish any cell left deferred.
  EXPECT_TRUE(allEvaluated(m));
  EXPECT_EQ(entries(m), (std::vector<std::pair<std::int64_t, int>>{{1, 6}, {2, 6}}));
}

TEST(StrictEvaluation, DifferenceWithEvaluatesCarriedLeftValues) {
  // Key 3 is absent from the right map, so its failing value is never an argument of the function.
  // A throw can then come only from evaluating a value that is carried over.
  Map left = HM::insert(key(3), failing(), base3);
  const Map right = HM::fromList<Key, int>({{key(1), 5}});
  EXPECT_THROW(SM::differenceWith([](int a, int) -> std::optional<int> { return a; }, left, right),
               Boom);
  const Map r = SM::differenceWith(
      [](int a, int b) -> std::optional<int> {
        // Key 1 holds 10 and becomes 10 + 5 = 15. Key 2 holds 20, so the function gives no value
        // and the entry is dropped. Key 33 has no partner on the right and keeps 30.
        if (a == 10) return a + b;
        return std::nullopt;
      },
      base3, HM::fromList<Key, int>({{key(1), 5}, {key(2), 1}}));
  EXPECT_EQ(entries(r), (std::vector<std::pair<std::int64_t, int>>{{1, 15}, {33, 30}}));
}

// ---------------------------------------------------------------------------------------
// Identities and argument orders.

TEST(StrictIdentity, AlterWithADeferredStoredObjectKeepsTheMap) {
  // The map and the functions below hold copies of this one Obj, so results can be compared by the
  // identity of the object.
  const Obj stored = obj(4);
  const ObjMap m = HM::insert(key(1), stored, HM::singleton<Key, Obj>(key(2), obj(2)));
  // The returned cell is new, but strict alter evaluates it first and compares the object inside
  // with the stored one. They are the same object, so the map comes back itself.
  const ObjMap same = SM::alter(
      [&](const std::optional<Lazy<Obj>>&) -> std::optional<Lazy<Obj>> {
        return Lazy<Obj>::defer([stored] { return stored; });
      },
      key(1), m);
  EXPECT_TRUE(base::identical(same, m));
  // The value-lazy alter compares the deferred cell itself, which is a new object.
  const ObjMap changed = HM::alter(
      [&](const std::optional<Lazy<Obj>>&) -> std::optional<Lazy<Obj>> {
        return Lazy<Obj>::defer([stored] { return stored; });
      },
      key(1), m);
  EXPECT_FALSE(base::identical(changed, m));
  // Inserting the very object already stored under the key changes nothing, and the input map is
  // returned.
  EXPECT_TRUE(base::identical(SM::insert(key(1), stored, m), m));
  // Asking to delete a key that is not there also returns the input map.
  EXPECT_TRUE(base::identical(
      SM::alter([](auto) -> std::optional<Lazy<Obj>> { return std::nullopt; }, key(9), m), m));
  // Counts the calls: update has no value to pass for the absent key 9, so its function must not
  // run.
  int calls = 0;
  EXPECT_TRUE(base::identical(SM::update(
                                  [&](const Obj& o) -> std::optional<Obj> {
                                    ++calls;
                                    return o;
                                  },
                                  key(9), m),
                              m));
  EXPECT_EQ(calls, 0);
}

TEST(StrictIdentity, AdjustRebuildsThePathButKeepsAnEmptyPlace) {
  // Keys 1 and 33 share the root's fragment 1 and form a subtree. Key 2 has a slot of its own.
  const Map m = HM::fromList<Key, int>({{key(1), 1}, {key(33), 2}, {key(2), 3}});
  // Fragment 7 of the root is empty, so the search ends there and the map is returned as it is.
  EXPECT_TRUE(base::identical(SM::adjust([](int x) { return x; }, key(7), m), m));
  // 65 = 2 * 32 + 1: fragment 1 leads into the subtree of 1 and 33, where the next fragment, 2, is
  // empty. The root was already on the path, so it is rebuilt although no entry changes.
  const Map r = SM::adjust([](int x) { return x; }, key(65), m);  // fragment 1 exists, key not
  EXPECT_FALSE(base::identical(r, m));
  EXPECT_EQ(entries(r), entries(m));
  EXPECT_TRUE(D::valid(r).isValid());
  const Map e;
  EXPECT_TRUE(base::identical(SM::adjust([](int x) { return x; }, key(1), e), e));
}

TEST(StrictIdentity, InsertWithOrdersAndKeys) {
  const Map m = HM::singleton<Key, int>(key(1, 1, 0), 10);
  // Cleared after the map is built, so that the counts below belong to insertWith alone.
  keyLog().clear();
  // The new value is the first argument and the stored one the second: 3 - 10 = -7. Subtraction
  // shows a swap, which would give 7.
  const Map r = SM::insertWith([](int n, int o) { return n - o; }, key(1, 1, 7), 3, m);
  EXPECT_EQ(entries(r), (std::vector<std::pair<std::int64_t, int>>{{1, -7}}));
  EXPECT_EQ(HM::asLeaf(r.root())->entry.key.tag, 7);  // the given key replaces the stored one
  ASSERT_EQ(keyLog().equalities.size(), 1u);
  EXPECT_EQ(keyLog().equalities[0].first.tag, 0);  // stored key on the left at a Leaf
  EXPECT_EQ(keyLog().hashes, 1);
  // Same hash, other key: a collision, stored entry first, f not called.
  const Map c = SM::insertWith([](int, int) -> int { return boom(); }, key(2, 1), 5, m);
  // Both keys have hash 1 but differ in id, so the Leaf becomes a Collision node.
  EXPECT_EQ(collisionIds(c.root()), (std::vector<std::int64_t>{1, 2}));
  // Into an empty map: a Leaf, f not called.
  EXPECT_EQ(rootKind(SM::insertWith([](int, int) -> int { return boom(); }, key(3), 1, Map())),
            HM::Kind::Leaf);
}

TEST(StrictBuild, FromListWithCombinesLaterFirst) {
  const std::vector<std::pair<Key, int>> ps{
      {key(1, 1, 1), 1}, {key(1, 1, 2), 2}, {key(1, 1, 3), 3}};
  // The function gets the later value first and the accumulated one second: 2 - 1 = 1, then 3 - 1
  // = 2.
  const Map m = SM::fromListWith<Key, int>([](int a, int b) { return a - b; }, ps);
  EXPECT_EQ(entries(m), (std::vector<std::pair<std::int64_t, int>>{{1, 2}}));  // 3 - (2 - 1)
  EXPECT_EQ(HM::asLeaf(m.root())->entry.key.tag, 3);
  std::vector<std::string> calls;
  SM::fromListWithKey<Key, int>(
      [&](const Key& k, int a, int b) {
        // Records the tag of the key passed in along with both values, which shows which of
        // several equal keys the function sees.
        calls.push_back(std::to_string(k.tag) + ":" + std::to_string(a) + "," + std::to_string(b));
        return a * 10 + b;
      },
      ps);
  // The first pair is stored without a call. The second gives 2 * 10 + 1 = 21, which is the old
  // value of the third. The tags 2 and 3 show that the key passed is the one of the later pair.
  EXPECT_EQ(calls, (std::vector<std::string>{"2:2,1", "3:3,21"}));
  EXPECT_TRUE(HM::null(SM::fromListWith<Key, int>([](int a, int) { return a; },
                                                  std::vector<std::pair<Key, int>>{})));
  // fromList: the later pair's key and evaluated value.
  const Map l = SM::fromList<Key, int>({{key(4, 4, 1), 1}, {key(4, 4, 2), 2}});
  EXPECT_EQ(HM::asLeaf(l.root())->entry.key.tag, 2);
  EXPECT_EQ(HM::asLeaf(l.root())->entry.value.force(), 2);
}

TEST(StrictCollisions, UpdateWithAlwaysCopiesOnAMatch) {
  const Obj y = obj(1);
  const ObjMap m =
      HM::fromList<Key, Obj>({{key(1, 9), y}, {key(2, 9), obj(2)}, {key(3, 9), obj(3)}});
  // The three keys share hash 9, so the root is itself the Collision node and can be handed
  // straight to the workers.
  const auto& c = *HM::asCollision(m.root());
  // The function returns the stored object unchanged, yet the strict worker builds a new node, and
  // the given key with tag 5 takes the place of the stored one at index 1.
  const auto same = SM::updateWith<Key, Obj>([](const Obj& o) { return o; }, key(2, 9, 5), c);
  EXPECT_NE(same.get(), m.root());
  EXPECT_EQ(HM::asCollision(same.get())->entry(1).key.tag, 5);
  // Key 4 has the same hash but is not in the node. Without a match the worker returns the node it
  // was given.
  EXPECT_EQ((SM::updateWith<Key, Obj>([](const Obj& o) { return o; }, key(4, 9), c).get()),
            m.root());
  // The value-lazy twin keeps the array when f gives back the stored object.
  EXPECT_EQ((HM::updateWithRaw<Key, Obj>([](const Lazy<Obj>& o) { return o; }, key(2, 9), c).get()),
            m.root());
}

TEST(StrictCollisions, UpdateOrSnocWithKeyReplacesInPlaceOrAppends) {
  const Map m = HM::fromList<Key, int>({{key(1, 9), 1}, {key(2, 9), 2}, {key(3, 9), 3}});
  const auto& c = *HM::asCollision(m.root());
  // Gives each operand its own decimal place, so a result shows the key and both values in their
  // positions.
  auto f = [](const Key& k, int v, int old) { return static_cast<int>(k.id) * 100 + v * 10 + old; };
  // Key 4 is not in the node, so it is appended after the existing entries and the function is not
  // applied.
  const auto snoc = SM::updateOrSnocWithKey<Key, int>(f, key(4, 9), 4, c);
  EXPECT_EQ(collisionIds(snoc.get()), (std::vector<std::int64_t>{1, 2, 3, 4}));
  const auto first = SM::updateOrSnocWithKey<Key, int>(f, key(1, 9), 5, c);
  EXPECT_EQ(collisionIds(first.get()), (std::vector<std::int64_t>{1, 2, 3}));
  // Key 1, new value 5, old value 1: 1 * 100 + 5 * 10 + 1 = 151.
  EXPECT_EQ(HM::asCollision(first.get())->entry(0).value.force(), 151);
  EXPECT_EQ(HM::asCollision(first.get())->entry(2).value.force(), 3);
  // Key 8 is absent, so the function plays no part. The appended value is evaluated all the same,
  // and its failure surfaces in the call.
  EXPECT_THROW((SM::updateOrSnocWithKey<Key, int>(f, key(8, 9), failing(), c)), Boom);
}

// ---------------------------------------------------------------------------------------
// alterF and its eager form, with the identity functor and a functor that never applies
// its continuation.

TEST(StrictAlterF, EagerAndGenericForms) {
  using LI = Lazy<int>;
  // Ignores what is stored and puts x in the identity context, so the same helper inserts an
  // absent key and replaces a present one.
  auto set = [](int x) {
    return [x](const std::optional<LI>&) { return base::Identity<std::optional<LI>>{LI(x)}; };
  };
  const Map a = SM::alterFEager<Key, int>(set(5), key(7), base3).value;
  EXPECT_EQ(HM::lookup(key(7), a)->force(), 5);
  const Map b = SM::alterF<Key, int>(set(6), key(1), base3).value;
  EXPECT_EQ(HM::lookup(key(1), b)->force(), 6);
  auto drop = [](const std::optional<LI>&) {
    // No value in the context means the key is to be deleted.
    return base::Identity<std::optional<LI>>{std::nullopt};
  };
  EXPECT_FALSE(HM::member(key(2), SM::alterF<Key, int>(drop, key(2), base3).value));
  // Deleting the absent key 99 returns the input map itself in both forms.
  EXPECT_TRUE(base::identical(SM::alterF<Key, int>(drop, key(99), base3).value, base3));
  EXPECT_TRUE(base::identical(SM::alterFEager<Key, int>(drop, key(99), base3).value, base3));
  // Evaluation happens when the continuation runs.
  auto bad = [](const std::optional<LI>&) { return base::Identity<std::optional<LI>>{failing()}; };
  EXPECT_THROW((SM::alterFEager<Key, int>(bad, key(1), base3)), Boom);
  // A context that never applies the continuation never evaluates the new value.
  auto collect = [](const std::optional<LI>& o) {
    // Const carries an int and ignores any continuation mapped over it, so no map is rebuilt. The
    // int is the stored value, or -1 when the key is absent.
    return base::Const<int, std::optional<LI>>{o ? o->force() : -1};
  };
  EXPECT_EQ((SM::alterFEager<Key, int>(collect, key(2), base3).value), 20);
  // Both contexts passed ahead of the function hold failing values. Getting 1 back under the
  // present key 2 shows that neither was evaluated and that the function's own result was used.
  auto weird = SM::alterFWeird<Key, int>(base::Identity<std::optional<LI>>{failing()},
                                         base::Identity<std::optional<LI>>{failing()}, set(1),
                                         key(2), base3);
  EXPECT_EQ(HM::lookup(key(2), weird.value)->force(), 1);
}

// f that ignores the value under the key causes no lookup: with a context that never
// applies the rebuilding step only the hash is computed, and with the identity context the
// keys are compared only by the insertion.
TEST(StrictAlterF, AFunctionThatIgnoresTheValueCausesNoLookup) {
  using LI = Lazy<int>;
  // Keys 1 and 2 share hash 9 and form a Collision node, and key 3 is a Leaf. The cases below thus
  // meet a present key in each kind of node and an absent key that runs into the collision.
  const Map m = HM::fromList<Key, int>({{key(1, 9), 1}, {key(2, 9), 2}, {key(3), 3}});
  struct Case {
    const char* what;
    Key k;
  };
  for (const Case& c : std::vector<Case>{{"in a collision node", key(2, 9)},
                                         {"in a leaf", key(3)},
                                         {"absent, hash of a collision node", key(4, 9)}}) {
    SCOPED_TRACE(c.what);
    // The parameter is generic so that the function accepts whatever alterF passes without
    // converting it, and its body leaves the argument alone.
    auto ignoring = [](const auto&) { return base::Const<int, std::optional<LI>>{7}; };
    // Building the map and the cases also uses the log, so it is emptied right before the measured
    // call.
    keyLog().clear();
    EXPECT_EQ((SM::alterF<Key, int>(ignoring, c.k, m).value), 7);
    EXPECT_EQ(keyLog().hashes, 1);
    EXPECT_TRUE(keyLog().equalities.empty());

    auto setting = [](const auto&) { return base::Identity<std::optional<int>>{5}; };
    keyLog().clear();
    const Map r = SM::alterF<Key, int>(setting, c.k, m).value;
    // Saved before the log is cleared for the plain insertion, which serves as the yardstick. The
    // lookup that checks r comes last because it compares keys too.
    const auto byAlterF = keyLog().equalities.size();
    keyLog().clear();
    (void)HM::insert(c.k, 5, m);
    EXPECT_EQ(byAlterF, keyLog().equalities.size());
    EXPECT_EQ(HM::lookup(c.k, r)->force(), 5);

    // A function that reads the value looks it up, once.
    std::optional<int> seen;
    auto reading = [&seen](const auto& o) {
      // Asks for presence first and forces only a value that is there. The result leaves through
      // seen because the Const context returns a fixed 0.
      seen = o.has_value() ? std::optional<int>(o->force()) : std::nullopt;
      return base::Const<int, std::optional<LI>>{0};
    };
    keyLog().clear();
    (void)SM::alterF<Key, int>(reading, c.k, m);
    // member is asked first so that at is reached only for a key the map holds.
    EXPECT_EQ(seen, HM::member(c.k, m) ? std::optional<int>(HM::at(m, c.k)) : std::nullopt);
    EXPECT_FALSE(keyLog().equalities.empty());
  }
}

// ---------------------------------------------------------------------------------------
// Union.

TEST(StrictUnion, EmptySidesGiveTheOtherMapItself) {
  const Map e;
  auto f = [](int a, int b) { return a + b; };
  // With one side empty there is nothing to combine, and the other map is handed back without
  // copying a node.
  EXPECT_TRUE(base::identical(SM::unionWith(f, base3, e), base3));
  EXPECT_TRUE(base::identical(SM::unionWith(f, e, base3), base3));
  EXPECT_TRUE(HM::null(SM::unionWith(f, e, e)));
}

TEST(StrictUnion, KeysAndArgumentsWhereEntriesMeet) {
  std::vector<std::string> calls;
  auto f = [&](const Key& k, int a, int b) {
    // Notes the tag of the key passed in and both values, so a call like 1:1,2 shows the left key,
    // the left value and the right value in that order.
    calls.push_back(std::to_string(k.tag) + ":" + std::to_string(a) + "," + std::to_string(b));
    return a * 10 + b;
  };
  struct Case {
    const char* name;
    Map left, right;
    // The tag the shared key must carry in the result, 1 for the left map's key and 2 for the
    // right's. It matches the tag passed to the function in every case, and the right key is taken
    // only where a left Collision node meets a right Leaf.
    int storedTag;
    const char* call;
  };
  const Map leafL = HM::singleton<Key, int>(key(1, 5, 1), 1);
  const Map leafR = HM::singleton<Key, int>(key(1, 5, 2), 2);
  // Key 9 has the same hash as key 1, which turns the Leaf into a Collision node. Both sides get
  // key 9, and the tags tell them apart.
  const Map collL = HM::insert(key(9, 5, 1), 9, leafL);
  const Map collR = HM::insert(key(9, 5, 2), 9, leafR);
  const std::vector<Case> cases{
      {"leaf, leaf", leafL, leafR, 1, "1:1,2"},
      {"leaf, collision", leafL, collR, 1, "1:1,2"},
      {"collision, leaf", collL, leafR, 2, "2:1,2"},
      {"collision, collision", collL, collR, 1, "1:1,2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    const Map u = SM::unionWithKey(f, c.left, c.right);
    ASSERT_FALSE(calls.empty());
    // Where two Collision nodes meet, key 9 is shared as well and causes a further call, so just
    // the first call, the one for key 1, is compared.
    EXPECT_EQ(calls[0], c.call);
    bool found = false;
    for (const auto& e : u)
      if (e.key.id == 1) {
        found = true;
        EXPECT_EQ(e.key.tag, c.storedTag);
        // The left value 1 and the right value 2 give 1 * 10 + 2 = 12. Swapped operands would give
        // 21.
        EXPECT_EQ(e.value.force(), 12);
      }
    EXPECT_TRUE(found);
    EXPECT_TRUE(D::valid(u).isValid());
    EXPECT_TRUE(allEvaluated(u));
  }
  // Two collision nodes sharing one key: the left entries in order, then the right's others.
  const Map l2 = HM::fromList<Key, int>({{key(1, 5), 1}, {key(2, 5), 2}});
  const Map r2 = HM::fromList<Key, int>({{key(3, 5), 3}, {key(2, 5), 4}});
  const Map u2 = SM::unionWith([](int a, int b) { return a * 10 + b; }, l2, r2);
  // Only key 2 is on both sides: 2 * 10 + 4 = 24. Keys 1 and 3 keep their values.
  EXPECT_EQ(entries(u2), (std::vector<std::pair<std::int64_t, int>>{{1, 1}, {2, 24}, {3, 3}}));
  // Same hash, different keys, two leaves: left entry first, f not called.
  const Map u3 =
      SM::unionWith([](int, int) -> int { return boom(); }, HM::singleton<Key, int>(key(1, 5), 1),
                    HM::singleton<Key, int>(key(2, 5), 2));
  // Equal hashes do not make equal keys: the two entries are placed side by side in a new
  // Collision node.
  EXPECT_EQ(collisionIds(u3.root()), (std::vector<std::int64_t>{1, 2}));
}

TEST(StrictUnion, ShapesOfTheResult) {
  auto f = [](int a, int b) { return a + b; };
  // Hashes sharing the fragments at shifts 0 and 5 and differing at 10.
  const Map a = HM::singleton<Key, int>(key(1, (3u << 10) | 7), 1);
  const Map b = HM::singleton<Key, int>(key(2, (1u << 10) | 7), 2);
  const Map u = SM::unionWith(f, a, b);
  const auto* n0 = arrayNode(u.root());
  ASSERT_EQ(n0->length(), 1u);
  const auto* n1 = arrayNode(n0->child(0));
  ASSERT_EQ(n1->length(), 1u);
  const auto* n2 = arrayNode(n1->child(0));
  ASSERT_EQ(n2->length(), 2u);
  // Children are ordered by fragment, not by which map they came from, so the right map's key 2
  // comes first.
  EXPECT_EQ(HM::asLeaf(n2->child(0))->entry.key.id, 2);  // fragment 1 before fragment 3
  // Bitmaps together covering all 32 fragments give a Full node; disjoint ones share children.
  std::vector<std::pair<Key, int>> evens, odds;
  // Ids 0 to 31 fill one root fragment each, sixteen in each map, and no fragment is used by both.
  for (int i = 0; i < 32; ++i) (i % 2 ? odds : evens).emplace_back(key(i), i);
  const Map me = HM::fromList<Key, int>(evens), mo = HM::fromList<Key, int>(odds);
  const Map full = SM::unionWith(f, me, mo);
  EXPECT_EQ(rootKind(full), HM::Kind::Full);
  // Fragment 2 is index 2 in the Full node but index 1 among the even ids 0, 2, 4 and so on. Both
  // must be the same node, since only one side had anything there.
  EXPECT_TRUE(sameChild(arrayNode(full.root())->child(2), arrayNode(me.root())->child(1)));
  EXPECT_TRUE(D::valid(full).isValid());
  // The union of a map with itself reuses none of its nodes.
  const Map self = SM::unionWith(f, me, me);
  EXPECT_NE(self.root(), me.root());
  EXPECT_NE(arrayNode(self.root())->child(0), arrayNode(me.root())->child(0));
  // The function runs even for a map joined with itself: 4 + 4 = 8.
  EXPECT_EQ(HM::lookup(key(4), self)->force(), 8);
  // A deferred value present on one side only stays deferred.
  const Map lazyLeft = HM::insert(key(40), failing(), me);
  const Map kept = SM::unionWith(f, lazyLeft, mo);
  EXPECT_TRUE(HM::lookup(key(40), kept)->isDeferred());
}

// ---------------------------------------------------------------------------------------
// Failure values.

TEST(StrictFailures, TextsAndSites) {
  struct Case {
    const char* text;
    // Position of the failure's single call site. The line serves as both start and end line of
    // the expected site, and start and end are its columns.
    int line, start, end;
    std::function<void()> run;
  };
  const std::vector<Case> cases{
      {"Data.HashMap.alterF internal error: hit test_bottom", 353, 15, 20,
       [] { (void)SM::test_bottom<int>().force(); }},
      {"Data.HashMap.alterF internal error: hit bogus#", 356, 12, 17,
       [] { (void)SM::bogusRaw<int>(); }},
      {"Data.HashMap.alterF internal error: impossible adjust", 359, 20, 25,
       [] { (void)SM::impossibleAdjust<int>().force(); }},
  };
  for (const auto& c : cases) {
    // Each failure is raised twice and must carry the same text and site the second time.
    for (int twice = 0; twice < 2; ++twice) {
      try {
        c.run();
        // Reached only when run returns normally, and reports that the expected failure did not
        // come.
        ADD_FAILURE() << c.text;
      } catch (const base::ContractError& e) {
        EXPECT_EQ(e.text(), c.text);
        // An ASSERT, because the next line indexes the first site and must not run on an empty
        // list.
        ASSERT_EQ(e.sites().size(), 1u);
        EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "tessaly", "Data.HashMap.Internal.Strict",
                                                "./Data/HashMap/Internal/Strict", c.line, c.start,
                                                c.line, c.end}));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Model tests.

using Model = std::unordered_map<std::int64_t, int>;

void expectStrictMatches(const Map& m, const Model& model, const Keys& keys) {
  RC_ASSERT(D::valid(m).isValid());
  // Has to come before the loop, whose force would finish any deferred cell and hide a value left
  // unevaluated.
  RC_ASSERT(allEvaluated(m));
  // Together with the loop this proves equal contents: with the sizes equal, finding each model
  // key leaves no room for an extra entry in the map.
  RC_ASSERT(HM::size(m) == static_cast<std::int64_t>(model.size()));
  for (const auto& [id, value] : model) {
    // Gives a null pointer for an absent key, so presence is asserted before the value is read.
    const Lazy<int>* got = HM::lookupRaw(keys(static_cast<int>(id)), m);
    RC_ASSERT(got != nullptr);
    RC_ASSERT(got->force() == value);
  }
}

// Fills the map and the caller's model in step, a later pair of an id replacing the earlier one in
// both. The model should be empty at the start, since whatever it already holds would have no
// counterpart in the new map.
Map build(const std::vector<std::pair<int, int>>& kvs, const Keys& keys, Model& model) {
  Map m;
  for (const auto& [id, v] : kvs) {
    m = SM::insert(keys(id), v, m);
    model[id] = v;
  }
  return m;
}

QX_PROPERTY(StrictModel, SingleKeyOperationsAgreeWithUnorderedMap) {
  const Keys keys{
      *rc::gen::element<std::uint64_t>(0x7, 0x3ff, ~std::uint64_t{0}, 0x8000000000000003ULL),
      *rc::gen::arbitrary<std::uint64_t>()};
  // The upper bounds are exclusive: kinds 0 to 7 match the cases of the switch, ids run from 0 to
  // 39 and values from 0 to 8. So few ids make operations on a present key common.
  const auto ops = *rc::gen::container<std::vector<std::tuple<int, int, int>>>(
      rc::gen::tuple(rc::gen::inRange(0, 8), rc::gen::inRange(0, 40), rc::gen::inRange(0, 9)));
  Map m;
  Model model;
  for (const auto& [kind, id, v] : ops) {
    const Key k = keys(id);
    // Looked up before the operation, so it shows whether the key was present beforehand. Once the
    // model has been inserted into or erased from, the iterator should not be used again.
    const auto it = model.find(id);
    switch (kind) {
      case 0:
        // The init-capture copies v because a structured binding cannot be captured by plain name
        // before C++20. The value is deferred so that insert has something to evaluate.
        m = SM::insert(k, Lazy<int>::defer([v = v] { return v; }), m);
        model[id] = v;
        break;
      case 1:
        m = SM::insertWith([](int a, int b) { return a * 2 + b; }, k, v, m);
        // The right side of an assignment is evaluated before the left, so the iterator is read
        // before model[id] can insert and rehash. With v = 3 over a stored 4 the result is 3 * 2 +
        // 4 = 10.
        model[id] = it == model.end() ? v : v * 2 + it->second;
        break;
      case 2:
        m = SM::adjust([v = v](int x) { return x + v; }, k, m);
        // adjust does nothing for an absent key, and neither does the model.
        if (it != model.end()) it->second += v;
        break;
      case 3:
        m = SM::alter(
            [v = v](const std::optional<Lazy<int>>& o) -> std::optional<Lazy<int>> {
              // The remainder of v picks the outcome: 0, 3 and 6 delete, 1, 4 and 7 return what
              // was there, and 2, 5 and 8 store v.
              if (v % 3 == 0) return std::nullopt;
              // Returning the argument leaves a present key as it was and an absent key absent,
              // which is why the model has no branch for this remainder.
              if (v % 3 == 1) return o;
              return Lazy<int>::defer([v] { return v; });
            },
            k, m);
        if (v % 3 == 0)
          model.erase(id);
        else if (v % 3 == 2)
          model[id] = v;
        break;
      case 4:
        m = SM::update(
            [v = v](int x) -> std::optional<int> {
              // An odd v deletes the entry and an even one subtracts v from it. For an absent key
              // neither happens.
              if (v % 2) return std::nullopt;
              return x - v;
            },
            k, m);
        if (it != model.end()) {
          if (v % 2)
            model.erase(it);
          else
            it->second -= v;
        }
        break;
      case 5:
        m = SM::alterFEager<Key, int>(
                [v = v](const std::optional<Lazy<int>>& o) {
                  // No value in gives no value out, so an absent key stays absent and the model
                  // changes only for a present one.
                  return base::Identity<std::optional<int>>{o ? std::optional<int>(o->force() + v)
                                                              : std::nullopt};
                },
                k, m)
                .value;
        if (it != model.end()) it->second += v;
        break;
      case 6:
        m = SM::alterF<Key, int>(
                [v = v](const std::optional<Lazy<int>>&) {
                  return base::Identity<std::optional<int>>{v};
                },
                k, m)
                .value;
        model[id] = v;
        break;
      case 7:
        // Deletion comes from the plain map module. It stores no value, so nothing needs
        // evaluating, and the values that remain were evaluated by earlier steps.
        m = HM::delete_(k, m);
        model.erase(id);
        break;
    }
    // Checked after each step rather than at the end, so a failure points to the operation that
    // caused it.
    expectStrictMatches(m, model, keys);
  }
}

QX_PROPERTY(StrictModel, BuildingUnionAndDifferenceAgreeWithUnorderedMap) {
  const Keys keys{*rc::gen::element<std::uint64_t>(0x7, 0xff, ~std::uint64_t{0}),
                  *rc::gen::arbitrary<std::uint64_t>()};
  const auto gen = rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 40), rc::gen::inRange(0, 100)));
  // The generator is drawn from twice, giving independent lists over the same 40 ids, so the two
  // maps usually share some keys.
  const auto xs = *gen;
  const auto ys = *gen;
  Model mx, my;
  const Map a = build(xs, keys, mx);
  const Map b = build(ys, keys, my);
  // fromListWith: the later value minus the accumulated one.
  std::vector<std::pair<Key, int>> kvs;
  Model mf;
  for (const auto& [id, v] : xs) {
    kvs.emplace_back(keys(id), v);
    const auto it = mf.find(id);
    // For values 10, 3 and 4 under one id this runs 10, then 3 - 10 = -7, then 4 - (-7) = 11, so
    // both the order of the pairs and that of the operands matter.
    mf[id] = it == mf.end() ? v : v - it->second;
  }
  expectStrictMatches(SM::fromListWith<Key, int>([](int n, int o) { return n - o; }, kvs), mf,
                      keys);
  // unionWith: left value times 1000 plus the right one.
  Model mu = my;
  for (const auto& [id, v] : mx) {
    const auto it = my.find(id);
    // Right values stay below 100, so the product keeps the operands apart: left 7 and right 42
    // give 7042.
    mu[id] = it == my.end() ? v : v * 1000 + it->second;
  }
  expectStrictMatches(SM::unionWith([](int l, int r) { return l * 1000 + r; }, a, b), mu, keys);
  // differenceWith: keys both hold keep the sum when it is even.
  Model md;
  // Walks the left model alone, since a key found only on the right has no place in a difference.
  // Values 3 and 5 are kept as 8, while 3 and 4 have an odd sum and drop the key.
  for (const auto& [id, v] : mx) {
    const auto it = my.find(id);
    if (it == my.end())
      md[id] = v;
    else if ((v + it->second) % 2 == 0)
      md[id] = v + it->second;
  }
  expectStrictMatches(SM::differenceWith(
                          [](int l, int r) -> std::optional<int> {
                            if ((l + r) % 2) return std::nullopt;
                            return l + r;
                          },
                          a, b),
                      md, keys);
  // The inputs are untouched.
  expectStrictMatches(a, mx, keys);
  expectStrictMatches(b, my, keys);
}

}  // namespace

namespace {

TEST(StrictMapping, EvaluatesAtTheCallAndKeepsTheShape) {
  // Keys 1 and 2 share hash 4 and form a Collision node. 35 = 32 + 3, so it shares the root
  // fragment of key 3 and the two part one level down.
  const Map m = HM::fromList<Key, int>({{key(1, 4), 1}, {key(2, 4), 2}, {key(3), 3}, {key(35), 4}});
  const Map doubled =
      SM::mapWithKey([](const Key& k, int v) { return static_cast<int>(k.id) * 100 + v; }, m);
  EXPECT_TRUE(allEvaluated(doubled));
  EXPECT_TRUE(D::valid(doubled).isValid());
  // Iteration follows the tree, so equal sequences of ids show that mapping left the entries in
  // their places.
  std::vector<std::int64_t> ids, ids2;
  for (const auto& e : m) ids.push_back(e.key.id);
  for (const auto& e : doubled) ids2.push_back(e.key.id);
  EXPECT_EQ(ids, ids2);
  // Key 35 with value 4 gives 35 * 100 + 4 = 3504.
  EXPECT_EQ(HM::lookup(key(35), doubled)->force(), 3504);
  // Fails for the value 3 alone, so one bad value among good ones must be enough to make the whole
  // call throw.
  auto bad = [](int v) -> int {
    if (v == 3) return boom();
    return v;
  };
  EXPECT_THROW(SM::map(bad, m), Boom);
  // An empty map has no value to pass, so the failing function is harmless here.
  EXPECT_TRUE(HM::null(SM::map(bad, Map())));
  const Map kept = SM::mapMaybe(
      [](int v) -> std::optional<int> {
        if (v == 2) return v * 7;
        return std::nullopt;
      },
      m);
  // Just key 2 survives. Its Collision node shrinks to one entry and the other slot empties, so
  // the result has to collapse to a Leaf at the root, which keeps hash 4.
  EXPECT_EQ(rootKind(kept), HM::Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(kept.root())->hash(), 4u);
  // The function returns a value for each entry, but a deferred one that fails. mapMaybe evaluates
  // it before returning.
  EXPECT_THROW(SM::mapMaybe([](int) -> std::optional<Lazy<int>> { return failing(); }, m), Boom);
}

TEST(StrictIntersection, CallsAtOnceAndEvaluates) {
  // Keys 1, 2 and 3 form a Collision node under hash 9, and key 4 is a Leaf elsewhere.
  const Map l =
      HM::fromList<Key, int>({{key(1, 9), 1}, {key(2, 9), 2}, {key(3, 9), 3}, {key(4), 4}});
  // The right Collision node lists its keys in another order and has key 8 in place of key 2, so
  // entries must be matched by key and not by position.
  const Map r =
      HM::fromList<Key, int>({{key(3, 9), 30}, {key(8, 9), 80}, {key(1, 9), 10}, {key(4), 40}});
  std::vector<std::int64_t> order;
  const Map i = SM::intersectionWithKey(
      [&](const Key& k, int a, int b) {
        order.push_back(k.id);
        return a + b;
      },
      l, r);
  EXPECT_TRUE(allEvaluated(i));
  EXPECT_TRUE(D::valid(i).isValid());
  // 1 + 10 = 11 for key 1 and 3 + 30 = 33 for key 3. With key 4 that makes the three entries
  // counted below, as keys 2 and 8 have no partner.
  EXPECT_EQ(HM::lookup(key(1, 9), i)->force(), 11);
  EXPECT_EQ(HM::lookup(key(3, 9), i)->force(), 33);
  EXPECT_EQ(HM::size(i), 3);
  EXPECT_THROW(SM::intersectionWith([](int, int) -> int { return boom(); }, l, r), Boom);
  // With either side empty no pair exists, so the failing function is not called and the result is
  // empty.
  EXPECT_TRUE(HM::null(SM::intersectionWith([](int, int) -> int { return boom(); }, l, Map())));
  EXPECT_TRUE(HM::null(SM::intersectionWith([](int, int) -> int { return boom(); }, Map(), r)));
}

}  // namespace
