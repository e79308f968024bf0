// Alteration and building in place; building maps and sets from every kind of input range
// (ranges that hold their elements, ranges that make each element as it is read, ranges read
// once) against std::unordered_map and std::unordered_set.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <ranges>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "Data/HashSet.hpp"
#include "Data/HashSet/Internal.hpp"
#include "support/HashMapFixtures.hpp"
#include "support/Property.hpp"
#include "qxbase/Identity.hpp"

namespace {

using namespace tessaly_test;
using base::Lazy;
using HM::HashMap;
using HM::Kind;

using Map = HashMap<Key, int>;
using ObjMap = HashMap<Key, Obj>;
using OptObj = std::optional<Lazy<Obj>>;

// Builds the map that the identity tests share. Keys 0 to 39 fill all 32 slots of the root, and 32
// to 39 share a subtree with 0 to 7, so key 3 lies one level down beside key 35. The last insert
// puts the caller's own object under key 3, which lets a test hand back the very object the map
// holds.
ObjMap sample(const Obj& stored) {
  ObjMap m;
  for (int i = 0; i < 40; ++i) m = HM::insert(key(i), obj(i), m);
  m = HM::insert(key(100, 7), obj(100), m);  // a collision with key 7
  return HM::insert(key(3), stored, m);
}

// ---------------------------------------------------------------------------------------
// Alteration.

TEST(Alter, MissingKeysLeaveTheVerySameMap) {
  const ObjMap m = sample(obj(3));
  // Shared by the callbacks below and checked once after the loop, so a single call for any of the
  // three keys fails the test.
  int calls = 0;
  const auto counting = [&](const Lazy<Obj>& v) -> OptObj {
    ++calls;
    return v;
  };
  // Three ways to miss. Hash 50 has root fragment 18 (50 = 32 + 18) and meets the leaf of key 18.
  // Key 200 has the hash of the collision but an id that is not in it. Hash 67 goes through root
  // fragment 3 to fragment 2 of the subtree of keys 3 and 35, an empty slot.
  for (const Key& k : {key(50), key(200, 7), key(300, 3 + 64)}) {
    EXPECT_TRUE(base::identical(HM::adjust(
                                    [&](const Obj& o) {
                                      ++calls;
                                      return o;
                                    },
                                    k, m),
                                m));
    EXPECT_TRUE(base::identical(HM::update(counting, k, m), m));
    // Alter does call its function for a missing key, with an empty optional, so this callback is
    // not counted. Handing the empty optional back means there is nothing to insert.
    EXPECT_TRUE(base::identical(HM::alter([](const OptObj& o) { return o; }, k, m), m));
    EXPECT_TRUE(base::identical(HM::adjustRaw(
                                    [&](const Lazy<Obj>& v) {
                                      ++calls;
                                      return v;
                                    },
                                    k, m),
                                m));
  }
  EXPECT_EQ(calls, 0);
}

// The comparison is by object, not by value: each function returns the Lazy it was given, so
// nothing has to be rebuilt. Key 3 covers a leaf below the root, and keys 7 and 100 cover both
// entries of the collision.
TEST(Alter, ReturningTheStoredObjectLeavesTheVerySameMap) {
  const Obj stored = obj(3);
  const ObjMap m = sample(stored);
  for (const Key& k : {key(3), key(7), key(100, 7)}) {
    EXPECT_TRUE(base::identical(HM::alter([](const OptObj& o) { return o; }, k, m), m));
    EXPECT_TRUE(
        base::identical(HM::update([](const Lazy<Obj>& v) -> OptObj { return v; }, k, m), m));
    EXPECT_TRUE(base::identical(HM::adjustRaw([](const Lazy<Obj>& v) { return v; }, k, m), m));
    // obj(0) would be stored only if the key were missing. All three keys are present, so the
    // function's result decides, and it is the stored object.
    EXPECT_TRUE(base::identical(HM::insertModifying(
                                    obj(0), [](const Lazy<Obj>& v) { return v; }, k, m),
                                m));
  }
  // An equal value that is another object changes the map.
  EXPECT_FALSE(base::identical(
      HM::alter([](const OptObj&) -> OptObj { return Lazy<Obj>(obj(3)); }, key(3), m), m));
}

// Both functions give back an equal int, yet the map changes: what gets stored is a new deferred
// computation, and its value is not compared with the old one.
TEST(Alter, AdjustAndInsertWithAlwaysMakeANewMap) {
  const Map m = HM::fromList<Key, int>({{key(1), 1}, {key(2), 2}});
  EXPECT_FALSE(base::identical(HM::adjust([](int x) { return x; }, key(1), m), m));
  EXPECT_FALSE(base::identical(HM::insertWith([](int, int old) { return old; }, key(1), 1, m), m));
}

TEST(Alter, InsertWithStoresTheCombinationUnevaluated) {
  const Map m = HM::singleton(key(1), 10);
  int calls = 0;
  // The new value 0 makes the combination throw, which shows when it runs: neither insertWith nor
  // the call count notices anything until at() forces the value.
  const Map r = HM::insertWith(
      [&](int v, int old) {
        ++calls;
        if (v == 0) throw std::domain_error("zero");
        return v * 100 + old;
      },
      key(1), 0, m);
  EXPECT_EQ(calls, 0);
  EXPECT_THROW((void)HM::at(r, key(1)), std::domain_error);
  const Map ok = HM::insertWith([](int v, int old) { return v * 100 + old; }, key(1), 5, m);
  EXPECT_EQ(HM::at(ok, key(1)), 510);  // the new value first, the old second
  // For a missing key the value is stored as given and the function is left out, so reading it
  // gives 7, not 0.
  const Map fresh = HM::insertWith(
      [&](int, int) {
        ++calls;
        return 0;
      },
      key(2), 7, m);
  EXPECT_EQ(HM::at(fresh, key(2)), 7);
  // The one call is the forced combination that threw; the insert of the missing key 2 added none.
  EXPECT_EQ(calls, 1);
}

// Keys that differ only in their tag are equal, so the tag tells which key object the map holds.
// Everything is stored with tag 1 and altered with tag 2; the loop covers both entries of a
// collision and a leaf.
TEST(Alter, NewKeyObjectsReplaceTheStoredOnes) {
  Map m = HM::insert(key(1, 1, 1), 1, Map());
  m = HM::insert(key(2, 1, 1), 2, m);  // a collision
  m = HM::insert(key(3, 3, 1), 3, m);
  // Walks the entries because a lookup gives the value and not the stored key. Ids are compared
  // without the tag, and -1 stands for a key that is not there.
  const auto tagOf = [](const Map& mm, const Key& k) {
    for (const auto& e : mm)
      if (e.key.id == k.id) return e.key.tag;
    return -1;
  };
  for (const Key& k : {key(1, 1, 2), key(2, 1, 2), key(3, 3, 2)}) {
    EXPECT_EQ(tagOf(HM::insertWith([](int a, int) { return a; }, k, 9, m), k), 2);
    EXPECT_EQ(tagOf(HM::adjust([](int a) { return a + 1; }, k, m), k), 2);
    EXPECT_EQ(tagOf(HM::alter([](const std::optional<Lazy<int>>&) { return std::optional<int>(5); },
                              k, m),
                    k),
              2);
    EXPECT_EQ(tagOf(HM::update([](const Lazy<int>&) { return std::optional<int>(5); }, k, m), k),
              2);
  }
}

// The root of c is itself a collision node, without an array node above it. A key with the same
// hash must extend that node, and a key with another hash must push it down.
TEST(Alter, InsertWithIntoCollisionsAndBesideThem) {
  const Map c = HM::fromList<Key, int>({{key(1, 9), 1}, {key(2, 9), 2}});
  const Map appended = HM::insertWith([](int a, int) { return a; }, key(3, 9), 3, c);
  EXPECT_EQ(collisionIds(appended.root()), (std::vector<std::int64_t>{1, 2, 3}));
  // Hash 41 is fragment 9 and then fragment 1, while the collision's hash 9 is fragment 9 and then
  // 0. The two share the root slot and part one level down, so the root has one child, and that
  // child holds the collision first.
  const Map beside = HM::insertWith([](int a, int) { return a; }, key(4, 9 + 32), 4, c);
  const auto* top = arrayNode(beside.root());
  ASSERT_EQ(top->length(), 1u);
  // Compares node pointers: the old collision node is taken over as it is, not rebuilt.
  EXPECT_EQ(arrayNode(top->child(0))->child(0), c.root());
  expectValid(beside);
  // 31 different root fragments leave one slot free. The insert of key 31 takes it, and the root
  // must then change its kind to Full.
  Map m;
  for (int f = 0; f < 31; ++f) m = HM::insert(key(f), f, m);
  EXPECT_EQ(rootKind(HM::insertWith([](int a, int) { return a; }, key(31), 31, m)), Kind::Full);
}

// An engaged result inserts or replaces, an empty one deletes. Keys 2 and 3 share hash 5, so the
// cases on them run inside a collision node, while key 1 is a plain leaf and key 9 is missing.
TEST(Alter, AlterAndUpdateDecideByTheOptionalResult) {
  const Map m = HM::fromList<Key, int>({{key(1), 1}, {key(2, 5), 2}, {key(3, 5), 3}});
  const auto set = [](int x) {
    return [x](const std::optional<Lazy<int>>&) { return std::optional<int>(x); };
  };
  // Returns an optional of Lazy where the function above returns an optional of int; alter accepts
  // both.
  const auto drop = [](const std::optional<Lazy<int>>&) { return std::optional<Lazy<int>>(); };
  EXPECT_EQ(HM::at(HM::alter(set(10), key(9), m), key(9)), 10);
  EXPECT_EQ(HM::at(HM::alter(set(20), key(2, 5), m), key(2, 5)), 20);
  EXPECT_EQ(HM::size(HM::alter(drop, key(2, 5), m)), 2);
  EXPECT_EQ(HM::size(HM::alter(drop, key(1), m)), 2);
  // The function sees the stored value through the optional: 3 + 100 = 103. A result of -1 would
  // mean that the entry in the collision was not found.
  EXPECT_EQ(HM::at(HM::alter(
                       [](const std::optional<Lazy<int>>& o) {
                         return std::optional<int>(o ? o->force() + 100 : -1);
                       },
                       key(3, 5), m),
                   key(3, 5)),
            103);
  EXPECT_FALSE(HM::member(
      key(1), HM::update([](const Lazy<int>&) { return std::optional<int>(); }, key(1), m)));
  EXPECT_EQ(HM::at(HM::update([](const Lazy<int>& v) { return std::optional<int>(v.force() * 7); },
                              key(1), m),
                   key(1)),
            7);
  // Deleting one of two colliding keys leaves a single entry, which a collision node should not be
  // kept for, so the shape of the result is checked as well as its size.
  expectValid(HM::alter(drop, key(2, 5), m));
}

TEST(Alter, AdjustRawAndInsertModifyingWorkOnTheStoredObjects) {
  const Map m = HM::fromList<Key, int>({{key(1), 1}, {key(2, 5), 2}, {key(3, 5), 3}});
  // The function receives the Lazy itself and returns another one, here with its value already
  // computed (3 + 1).
  const Map r =
      HM::adjustRaw([](const Lazy<int>& v) { return Lazy<int>(v.force() + 1); }, key(3, 5), m);
  EXPECT_EQ(HM::at(r, key(3, 5)), 4);
  // Key 4 has the hash of keys 2 and 3 but is missing, so 42 is stored untouched and the entry
  // goes to the end of their collision.
  const Map absent = HM::insertModifying(
      Lazy<int>(42), [](const Lazy<int>& v) { return v; }, key(4, 5), m);
  // The child index counts occupied slots, not fragments: the leaf at fragment 1 is child 0 and
  // the collision at fragment 5 is child 1.
  EXPECT_EQ(collisionIds(HM::asArray(absent.root())->child(1)),
            (std::vector<std::int64_t>{2, 3, 4}));
  EXPECT_EQ(HM::at(absent, key(4, 5)), 42);
  // Key 1 is present, so 42 is dropped and the function doubles the stored 1.
  const Map present = HM::insertModifying(
      Lazy<int>(42), [](const Lazy<int>& v) { return Lazy<int>(v.force() * 2); }, key(1), m);
  EXPECT_EQ(HM::at(present, key(1)), 2);
}

// The callback returns its optional wrapped in a context, and the map comes back in the same
// context. Identity has one result, a vector can have several, an optional may have none, and
// Const carries only what was read.
TEST(Alter, FunctorialFormsDecideByTheContextsResult) {
  using Opt = std::optional<Lazy<int>>;
  const Map m = HM::fromList<Key, int>({{key(1), 1}, {key(2, 5), 2}, {key(3, 5), 3}});
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
  // types, and the braced list needs one element type for the loop to run over both forms.
  for (const auto& run :
       {+[](const Map&mm, const Key&k, std::optional<int> v) {
          return HM::alterFEager([v](const Opt&) { return base::Identity<std::optional<int>>{v}; },
                                 k, mm)
              .value;
        },
        +[](const Map&mm, const Key&k, std::optional<int> v) {
          return HM::alterF([v](const auto&) { return base::Identity<std::optional<int>>{v}; }, k,
                            mm)
              .value;
        }}) {
    EXPECT_EQ(HM::at(run(m, key(9), 9), key(9)), 9);
    EXPECT_EQ(HM::at(run(m, key(2, 5), 20), key(2, 5)), 20);
    EXPECT_FALSE(HM::member(key(3, 5), run(m, key(3, 5), std::nullopt)));
    // Deleting a missing key changes nothing, so both forms must give back the same map object and
    // not an equal copy.
    EXPECT_TRUE(base::identical(run(m, key(9), std::nullopt), m));
    expectValid(run(m, key(2, 5), std::nullopt));
  }
  // A context with several results gets a map for each; one with none gets none.
  const auto several = HM::alterFEager(
      [](const Opt& o) {
        return std::vector<Opt>{std::nullopt, Lazy<int>((o ? o->force() : 0) + 1)};
      },
      key(1), m);
  ASSERT_EQ(several.size(), 2u);
  EXPECT_FALSE(HM::member(key(1), several[0]));
  EXPECT_EQ(HM::at(several[1], key(1)), 2);
  EXPECT_FALSE(HM::alterF([](const auto&) { return std::optional<Opt>(); }, key(1), m).has_value());
  // The constant context reads the value without building a map.
  const auto seen = HM::alterF(
      [](const HM::DeferredLookup<int>& o) { return base::Const<Opt, Opt>{o}; }, key(3, 5), m);
  EXPECT_EQ(seen.value->force(), 3);
}

TEST(Alter, FunctorialIdentityAndLookups) {
  using Opt = std::optional<Lazy<Obj>>;
  const Obj stored = obj(3);
  const ObjMap m = sample(stored);
  // Takes its argument as auto because the two forms pass different types: alterFEager an
  // optional, alterF a DeferredLookup that turns into an optional on conversion. That conversion
  // is what makes the lookup happen here.
  const auto same = [](const auto& o) { return base::Identity<Opt>{Opt(o)}; };
  EXPECT_TRUE(base::identical(HM::alterFEager(same, key(3), m).value, m));
  EXPECT_TRUE(base::identical(
      HM::alterFWeird(base::Identity<Opt>{}, base::Identity<Opt>{}, same, key(3), m).value, m));
  EXPECT_TRUE(base::identical(HM::alterFEager(same, key(100, 7), m).value, m));
  // alterF inserts a value with insert', which rebuilds even for the stored object in a
  // collision; for a leaf it gives back the very map.
  EXPECT_TRUE(base::identical(HM::alterF(same, key(3), m).value, m));
  // A function that ignores the value causes no lookup in alterF; alterFEager looks first.
  std::optional<HM::DeferredLookup<Obj>> kept;
  keyLog().clear();
  const auto r = HM::alterF(
      [&](const HM::DeferredLookup<Obj>& o) {
        kept.emplace(o);
        return base::Identity<Opt>{Lazy<Obj>(obj(8))};
      },
      key(300, 3 + 64), m);
  EXPECT_FALSE(kept->isEvaluated());
  EXPECT_EQ(*HM::at(r.value, key(300, 3 + 64)), 8);
  // Emptied again so that the comparisons found below come from alterFEager alone. Key 100 sits in
  // a collision, where equal hashes leave only key comparison to tell the entries apart.
  keyLog().clear();
  (void)HM::alterFEager([](const Opt&) { return base::Identity<Opt>{Lazy<Obj>(obj(8))}; },
                        key(100, 7), m);
  EXPECT_FALSE(keyLog().equalities.empty());
}

// test_bottom gives a Lazy that throws when it is forced, while bogusRaw throws from the call
// itself, hence the two ways of provoking the error.
TEST(Alter, FailureValuesCarryTheirTextsAndSites) {
  const auto& bottom = HM::test_bottom<int>();
  EXPECT_FALSE(bottom.isEvaluated());
  // Forced twice because a failed force must leave the Lazy able to fail again, with the same text
  // and call site.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      (void)bottom.force();
      // Reached only if force() returns, so a missing exception fails the test instead of passing
      // unseen.
      FAIL();
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), "Data.HashMap.alterF internal error: hit test_bottom");
      EXPECT_EQ(e.sites().at(0), (base::CallSite{"error", "tessaly", "Data.HashMap.Internal",
                                                 "./Data/HashMap/Internal", 1349, 15, 1349, 20}));
    }
  }
  try {
    (void)HM::bogusRaw<int>();
    FAIL();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "Data.HashMap.alterF internal error: hit bogus#");
    EXPECT_EQ(e.sites().at(0), (base::CallSite{"error", "tessaly", "Data.HashMap.Internal",
                                               "./Data/HashMap/Internal", 1354, 12, 1354, 17}));
  }
}

// Every step stores a deferred combination that holds the one before it, which makes a chain a
// million links long. Handling it with one stack frame per link, whether to force or to destroy
// it, would overflow the stack.
TEST(Alter, AMillionDeferredCombinationsForceAndDieWithoutRecursion) {
  constexpr int n = 1000000;
  using IntMap = HashMap<std::int64_t, int>;
  {
    IntMap m = HM::singleton<std::int64_t, int>(1, 0);
    // The map is given up to each call. The sum starts at 0 and gains 1 per step, so forcing the
    // outermost link has to work through the whole chain to reach n.
    for (int i = 0; i < n; ++i)
      m = HM::insertWith([](int v, int old) { return v + old; }, std::int64_t{1}, 1, std::move(m));
    EXPECT_EQ(HM::at(m, 1), n);
  }
  {
    // Here nothing forces the values: the end of the scope has to release the complete chain of
    // unevaluated links.
    IntMap unforced = HM::singleton<std::int64_t, int>(1, 0);
    for (int i = 0; i < n; ++i) unforced = HM::adjust([](int v) { return v + 1; }, 1, unforced);
  }  // dropped unforced
  {
    // The first pair is stored as it is and the other n - 1 are combined with it, so the ones add
    // up to n.
    const IntMap built = HM::fromListWith<std::int64_t, int>(
        [](int a, int b) { return a + b; }, std::vector<std::pair<std::int64_t, int>>(n, {1, 1}));
    EXPECT_EQ(HM::at(built, 1), n);
  }
}

// ---------------------------------------------------------------------------------------
// Building.

TEST(Build, FromListOfNothingAndOfOnePair) {
  EXPECT_TRUE(HM::null(HM::fromList<Key, int>(std::vector<std::pair<Key, int>>{})));
  // A single entry stands as a bare leaf at the root, with no array node around it.
  EXPECT_EQ(rootKind(HM::fromList<Key, int>({{key(1), 1}})), Kind::Leaf);
}

// The tag shows which key object was kept. With two separate values the later pair replaces key
// and value, giving tag 2. When the later pair carries the very object already stored, the insert
// leaves the leaf alone and tag 1 stays.
TEST(Build, LaterPairsWinUnlessTheyCarryTheStoredValueObject) {
  const Map m = HM::fromList<Key, int>({{key(1, 1, 1), 1}, {key(1, 1, 2), 2}});
  EXPECT_EQ(HM::at(m, key(1)), 2);
  EXPECT_EQ(HM::asLeaf(m.root())->entry.key.tag, 2);
  const Obj o = obj(5);
  const ObjMap same = HM::fromList<Key, Obj>({{key(1, 1, 1), o}, {key(1, 1, 2), o}});
  EXPECT_EQ(HM::asLeaf(same.root())->entry.key.tag, 1);
}

// A root with 31 children still needs its bitmap to say which slot is empty. With the 32nd
// fragment taken it becomes a Full node.
TEST(Build, ThirtyTwoFragmentsGiveAFullRoot) {
  std::vector<std::pair<Key, int>> kvs;
  for (int f = 0; f < 31; ++f) kvs.emplace_back(key(f), f);
  const Map sparse = HM::fromList<Key, int>(kvs);
  EXPECT_EQ(rootKind(sparse), Kind::BitmapIndexed);
  EXPECT_EQ(HM::asArray(sparse.root())->length(), 31u);
  kvs.emplace_back(key(31), 31);
  EXPECT_EQ(rootKind(HM::fromList<Key, int>(kvs)), Kind::Full);
}

TEST(Build, CollisionEntriesStandInListOrder) {
  const Map two = HM::fromList<Key, int>({{key(1, 4), 1}, {key(2, 4), 2}});
  EXPECT_EQ(collisionIds(two.root()), (std::vector<std::int64_t>{1, 2}));
  // The third pair repeats key 1 with tag 3. It overwrites the entry where it stands, so the order
  // stays 1, 2 while key object and value change.
  const Map replaced = HM::fromList<Key, int>({{key(1, 4), 1}, {key(2, 4), 2}, {key(1, 4, 3), 9}});
  EXPECT_EQ(collisionIds(replaced.root()), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(HM::asCollision(replaced.root())->entry(0).key.tag, 3);
  EXPECT_EQ(HM::at(replaced, key(1, 4)), 9);
  const Map three = HM::fromList<Key, int>({{key(1, 4), 1}, {key(2, 4), 2}, {key(3, 4), 3}});
  EXPECT_EQ(collisionIds(three.root()), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(Build, SplitsAtTheFirstDifferingFragment) {
  // Hash fragments are five bits each, lowest first: h1 reads 1, 2, 3 and h2 reads 1, 2, 4. The
  // first two levels therefore have one child each, and the keys part at the third.
  const std::uint64_t h1 = 1 | (2u << 5) | (3u << 10), h2 = 1 | (2u << 5) | (4u << 10);
  const Map m = HM::fromList<Key, int>({{key(1, h1), 1}, {key(2, h2), 2}});
  const auto* l0 = arrayNode(m.root());
  EXPECT_EQ(l0->bitmap, 1u << 1);
  const auto* l1 = arrayNode(l0->child(0));
  EXPECT_EQ(l1->bitmap, 1u << 2);
  const auto* l2 = arrayNode(l1->child(0));
  EXPECT_EQ(l2->bitmap, (1u << 3) | (1u << 4));
  // Children stand in fragment order, so the key with fragment 3 comes before the one with
  // fragment 4.
  EXPECT_EQ(HM::asLeaf(l2->child(0))->entry.key.id, 1);
}

TEST(Build, KeyBesideACollisionRoot) {
  // The collision of keys 1 and 2 is the whole map until key 3 arrives with another root fragment.
  // The new root lists fragment 1 before fragment 2, so the leaf that came last is child 0.
  const Map m = HM::fromList<Key, int>({{key(1, 2), 1}, {key(2, 2), 2}, {key(3, 1), 3}});
  const auto* root = arrayNode(m.root());
  EXPECT_EQ(root->bitmap, 0b110u);
  EXPECT_EQ(HM::kindOf(root->child(0)), Kind::Leaf);
  EXPECT_EQ(HM::kindOf(root->child(1)), Kind::Collision);
  // Hash 66 is fragment 2 and then 2 again, and the collision's hash 2 is fragment 2 and then 0.
  // They share the root slot, and the node below has bits 0 and 2 set.
  const Map chain = HM::fromList<Key, int>({{key(1, 2), 1}, {key(2, 2), 2}, {key(3, 2 + 64), 3}});
  const auto* top = arrayNode(chain.root());
  ASSERT_EQ(top->length(), 1u);
  EXPECT_EQ(arrayNode(top->child(0))->bitmap, 0b101u);
  expectValid(chain);
}

TEST(Build, FromListWithCombinesLaterFirstAndLazily) {
  int calls = 0;
  // Builds a text of its arguments, so the result shows both the nesting and the argument order.
  const auto f = [&](const std::string& later, const std::string& sofar) {
    ++calls;
    return "f(" + later + "," + sofar + ")";
  };
  const auto m = HM::fromListWith<Key, std::string>(
      f, std::vector<std::pair<Key, std::string>>{
             {key(1), "a"}, {key(1), "b"}, {key(2), "x"}, {key(1), "d"}});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(HM::at(m, key(1)), "f(d,f(b,a))");
  EXPECT_EQ(HM::at(m, key(2)), "x");
  // Three pairs for key 1 make two combinations, run when at() forced them. Key 2 occurs once and
  // needs none.
  EXPECT_EQ(calls, 2);
  // Without explicit types the key and value types come from the pairs. Subtraction shows the
  // order: later 5 minus earlier 1 is 4.
  const auto deduced = HM::fromListWith([](int a, int b) { return a - b; },
                                        std::vector<std::pair<Key, int>>{{key(1), 1}, {key(1), 5}});
  EXPECT_EQ(HM::at(deduced, key(1)), 4);
}

// The tags tell equal keys apart. Each combination must get the key of the pair it was made for,
// not the one stored first, so tag 1 never reaches the function.
TEST(Build, FromListWithKeyPassesTheLaterKey) {
  std::vector<int> tags;
  const auto m = HM::fromListWithKey<Key, int>(
      [&](const Key& k, int later, int sofar) {
        tags.push_back(k.tag);
        return later * 10 + sofar;
      },
      std::vector<std::pair<Key, int>>{{key(1, 1, 1), 1}, {key(1, 1, 2), 2}, {key(1, 1, 3), 3}});
  EXPECT_EQ(HM::at(m, key(1)), 51);           // 3 * 10 + (2 * 10 + 1)
  EXPECT_EQ(tags, (std::vector<int>{2, 3}));  // forced oldest first
  EXPECT_EQ(HM::asLeaf(m.root())->entry.key.tag, 3);
}

// An insert may write into nodes only when nobody else holds them. Keys 1 and 33 share root
// fragment 1, and hashes 65 and 97 fall into the same subtree, so an insert that wrote into shared
// nodes would show up in `other`, not only at the root.
TEST(Build, UnsafeInsertCopiesWhatOthersHold) {
  Map m = HM::fromList<Key, int>({{key(1), 1}, {key(2), 2}, {key(33), 33}});
  const Map other = m;
  const Map r = HM::unsafeInsert(key(65), 65, m);  // m is not given up: copied
  EXPECT_EQ(HM::size(other), 3);
  EXPECT_EQ(HM::size(m), 3);
  EXPECT_EQ(HM::size(r), 4);
  // Given up, but still shared with `other`: the shared nodes are copied, not written.
  const Map r2 = HM::unsafeInsert(key(97), 97, std::move(m));
  EXPECT_EQ(HM::size(other), 3);
  EXPECT_FALSE(HM::member(key(97), other));
  // Keys 1, 2, 33 and 97: key 65 went only into r, since m itself was not changed by the earlier
  // insert.
  EXPECT_EQ(HM::size(r2), 4);
  expectValid(r2);
  expectValid(other);
}

TEST(Build, UnsafeInsertWithKeyCombinesOnlyPresentKeys) {
  int calls = 0;
  // Works on the Lazy objects and runs during the insert, unlike the deferred combinations of
  // fromListWith. The tag check shows that it gets the new key and not the stored one.
  const auto c = [&](const Key& k, const Lazy<int>& v, const Lazy<int>& old) {
    ++calls;
    EXPECT_EQ(k.tag, 2);
    return Lazy<int>(v.force() * 10 + old.force());
  };
  Map m = HM::unsafeInsertWithKey(c, key(1, 1, 1), 1, Map());
  EXPECT_EQ(calls, 0);
  // The map is given up and assigned back. Key 1 is present now, so the call happens at once and
  // stores 2 * 10 + 1 = 21.
  m = HM::unsafeInsertWithKey(c, key(1, 1, 2), 2, std::move(m));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(HM::at(m, key(1)), 21);
  EXPECT_EQ(HM::asLeaf(m.root())->entry.key.tag, 2);
}

TEST(Build, MapKeysRebuildsInTrieOrder) {
  // Keys 2 and 3 share root fragment 2 and part one level down at fragments 0 and 1, so the walk
  // enters a subtree before it comes to key 4 at fragment 9.
  const Map m =
      HM::fromList<Key, int>({{key(1), 1}, {key(2), 2}, {key(3, 2 + 32), 3}, {key(4, 9), 4}});
  std::vector<std::int64_t> order;
  const auto constant = HM::mapKeys(
      [&](const Key& k) {
        order.push_back(k.id);
        return std::string("k");
      },
      m);
  EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3, 4}));  // trie order
  EXPECT_EQ(HM::size(constant), 1);
  EXPECT_EQ(HM::at(constant, std::string("k")), 4);  // the last entry in trie order
  // Even with unchanged keys the trie is built anew, so the roots differ, but the value objects
  // are carried over and not copied: the loop below compares them by identity.
  const auto same = HM::mapKeys([](const Key& k) { return k; }, m);
  EXPECT_EQ(entries(same), entries(m));
  EXPECT_NE(same.root(), m.root());
  for (const auto& e : m) EXPECT_TRUE(base::identical(*HM::lookupRaw(e.key, same), e.value));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Building from every kind of input range.

namespace from_list_test {

namespace HMI = Data::HashMap::Internal;
namespace HSI = Data::HashSet::Internal;

template <class K>
using SetModel = std::unordered_set<K>;
template <class K>
using MapModel = std::unordered_map<K, std::int64_t>;

// Checks the trie's shape, then size and membership together. Membership alone would miss extra
// elements; with equal sizes and every model element present, the two sets are the same.
template <class K>
void expectSet(const HSI::HashSet<K>& s, const SetModel<K>& model, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(HMI::Debug::valid(s.asMap).isValid());
  EXPECT_EQ(HSI::size(s), static_cast<std::int64_t>(model.size()));
  for (const K& x : model) EXPECT_TRUE(HSI::member(x, s)) << x;
}

template <class K>
void expectMap(const HMI::HashMap<K, std::int64_t>& m, const MapModel<K>& model,
               const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(HMI::Debug::valid(m).isValid());
  EXPECT_EQ(HMI::size(m), static_cast<std::int64_t>(model.size()));
  for (const auto& [k, v] : model) {
    const auto* got = HMI::lookupRaw(k, m);
    // ASSERT leaves this function on a null result, so the line below never reads through it.
    ASSERT_NE(got, nullptr) << k;
    EXPECT_EQ(got->force(), v) << k;
  }
}

// The combining functions and the models' folds of them: the later value first.
std::int64_t later3(std::int64_t later, std::int64_t soFar) { return later * 3 + soFar; }
template <class K>
std::int64_t keyed(const K& k, std::int64_t later, std::int64_t soFar) {
  // The remainder lies between 0 and 6 and makes the result depend on the key; the unequal weights
  // make it depend on the argument order. With remainder 2, later 4 and so far 5 the result is 2 +
  // 4 - 10 = -4.
  return static_cast<std::int64_t>(std::hash<K>()(k) % 7) + later - 2 * soFar;
}

// Every map building form over the pairs that `pairs()` hands out (a fresh range per call,
// each pair made as it is read), against the model of the same pairs.
template <class K, class Pairs>
void checkMapForms(Pairs pairs, const std::string& what) {
  // One pass fills three models: the last value, the fold with later3, and the fold with the key.
  MapModel<K> last, with, withKey;
  for (const auto& [k, v] : pairs()) {
    last[K(k)] = v;
    // Looked up before the write, so that the first value of a key goes in uncombined, as the map
    // forms do it. For values 1 then 2, later3 gives 2 * 3 + 1 = 7.
    const auto w = with.find(K(k));
    with[K(k)] = w == with.end() ? v : later3(v, w->second);
    const auto wk = withKey.find(K(k));
    withKey[K(k)] = wk == withKey.end() ? v : keyed(K(k), v, wk->second);
  }
  using V = std::int64_t;
  const auto f = [](V a, V b) { return later3(a, b); };
  const auto g = [](const K& k, V a, V b) { return keyed(k, a, b); };
  expectMap(HMI::fromList<K, V>(pairs()), last, what + ": fromList");
  expectMap(HMI::fromListWith<K, V>(f, pairs()), with, what + ": fromListWith");
  expectMap(HMI::fromListWithKey<K, V>(g, pairs()), withKey, what + ": fromListWithKey");
  expectMap(HMI::Strict::fromList<K, V>(pairs()), last, what + ": strict fromList");
  expectMap(HMI::Strict::fromListWith<K, V>(f, pairs()), with, what + ": strict fromListWith");
  expectMap(HMI::Strict::fromListWithKey<K, V>(g, pairs()), withKey,
            what + ": strict fromListWithKey");
}

// The elements a range makes as it is read, for keys held inline (int64) and keys that
// keep a node of their own (strings), in a map and in a set.
QX_PROPERTY(FromList, RangesThatMakeTheirElementsAgreeWithTheModels) {
  // Only 80 different ids can occur, from -40 to 39, so longer lists are bound to repeat keys.
  const auto ids = *rc::gen::container<std::vector<int>>(rc::gen::inRange(-40, 40));
  const auto n = static_cast<std::int64_t>(ids.size());
  const auto id = [&ids](std::int64_t i) { return ids[static_cast<std::size_t>(i)]; };
  const auto text = [&id](std::int64_t i) { return std::to_string(id(i)); };

  SetModel<std::int64_t> ints(ids.begin(), ids.end());
  SetModel<std::string> texts;
  for (const int x : ids) texts.insert(std::to_string(x));
  // Runs over positions, not ids. The transforms compute each element when it is read, so there is
  // no stored element a form could keep a reference to.
  const auto made = std::views::iota(std::int64_t{0}, n);
  expectSet(HSI::fromList<std::int64_t>(made | std::views::transform(id)), ints, "int64 set");
  expectSet(HSI::fromList<std::string>(made | std::views::transform(text)), texts, "string set");

  checkMapForms<std::int64_t>(
      [&] {
        // The value is the position in the list, so for a repeated key it tells which of the pairs
        // won.
        return made | std::views::transform([&](std::int64_t i) {
                 return std::pair<std::int64_t, std::int64_t>(id(i), i);
               });
      },
      "int64 map");
  checkMapForms<std::string>(
      [&] {
        return made | std::views::transform([&](std::int64_t i) {
                 return std::pair<std::string, std::int64_t>(text(i), i);
               });
      },
      "string map");
}

TEST(FromList, SetsOfRangesThatMakeTheirElements) {
  SetModel<std::int64_t> hundred;
  for (std::int64_t i = 0; i < 100; ++i) hundred.insert(i);
  expectSet(HSI::fromList<std::int64_t>(std::views::iota(0, 100)), hundred, "iota");
  // Integer division rounds down, so 6 and 7 both give 6: the hundred numbers make fifty elements,
  // each handed out twice in a row.
  expectSet(
      HSI::fromList<std::int64_t>(std::views::iota(0, 100) |
                                  std::views::transform([](int i) { return i / 2 * 2; })),
      SetModel<std::int64_t>{0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32,
                             34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66,
                             68, 70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90, 92, 94, 96, 98},
      "iota | transform");
  // vector<bool> has no bool objects to refer to: reading the const one gives plain bools, the
  // writable one proxy objects. Both must become keys of type bool.
  const std::vector<bool> bits{true, true, false, true};
  expectSet(HSI::fromList<bool>(bits), SetModel<bool>{true, false}, "const vector<bool>");
  std::vector<bool> writable{false, false};
  expectSet(HSI::fromList<bool>(writable), SetModel<bool>{false}, "vector<bool>");
  expectSet(HSI::fromListN<std::int64_t>(3, std::views::iota(5, 8)),
            SetModel<std::int64_t>{5, 6, 7}, "fromListN");
}

// Ranges that can be read once (a stream) and views that cannot be read through const.
TEST(FromList, RangesReadOnce) {
  std::istringstream setIn("3 1 4 1 5 9 2 6 5 3 5");
  auto read = std::views::istream<std::int64_t>(setIn);
  expectSet(HSI::fromList<std::int64_t>(read), SetModel<std::int64_t>{1, 2, 3, 4, 5, 6, 9},
            "stream set");
  // Each word is a key and its position, so the expected values are the last positions: key 3
  // occurs at 0 and 9 and ends with 9.
  std::istringstream mapIn("3:0 1:1 4:2 1:3 5:4 9:5 2:6 6:7 5:8 3:9 5:10");
  const auto m = HMI::fromList<std::int64_t, std::int64_t>(
      std::views::istream<std::string>(mapIn) | std::views::transform([](const std::string& w) {
        const auto colon = w.find(':');
        return std::pair<std::int64_t, std::int64_t>(std::stoll(w.substr(0, colon)),
                                                     std::stoll(w.substr(colon + 1)));
      }));
  expectMap(m, MapModel<std::int64_t>{{3, 9}, {1, 3}, {4, 2}, {5, 10}, {9, 5}, {2, 6}, {6, 7}},
            "stream map");
  const std::vector<std::int64_t> xs{1, 2, 3, 4, 5, 6};
  // A filter view searches for its first match in begin(), which is not const, so fromList has to
  // accept the view as a writable lvalue.
  auto even = xs | std::views::filter([](std::int64_t x) { return x % 2 == 0; });
  expectSet(HSI::fromList<std::int64_t>(even), SetModel<std::int64_t>{2, 4, 6}, "filter view");
}

// The set forms over the elements that `xs()` hands out, against the model of them.
template <class K, class Xs>
void checkSetForms(Xs xs, const std::string& what) {
  SetModel<K> model;
  for (const auto& x : xs()) model.insert(K(x));
  expectSet(HSI::fromList<K>(xs()), model, what + ": fromList");
  // The count passed is that of the distinct elements, which can be smaller than the range. For
  // the first vector below it is 9 against 13 elements, and -7, the last of them, must still get
  // in.
  expectSet(HSI::fromListN<K>(static_cast<std::int64_t>(model.size()), xs()), model,
            what + ": fromListN");
}

// Containers handed over as the caller has them: a const lvalue, a const rvalue, an lvalue,
// an rvalue (of vectors, std::array, initializer lists), a built-in array, a braced list.
// Every form builds what the model of its elements holds, and none changes the container.
TEST(FromList, ContainersInEveryValueCategory) {
  using I = std::int64_t;
  const std::vector<I> held{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 80, -7};
  // Handed over as a writable lvalue and compared with `held` at the end, which would show any
  // element moved out or changed.
  std::vector<I> writable = held;
  const std::array<I, 4> fixed{8, 8, 0, -1};
  const I builtIn[] = {4, 2, 4};
  // The return type written on each lambda fixes the value category the form sees. Without it the
  // lambda returns a plain copy, which is the rvalue case.
  checkSetForms<I>([&]() -> const std::vector<I>& { return held; }, "const lvalue");
  checkSetForms<I>([&]() -> const std::vector<I> { return held; }, "const rvalue");
  checkSetForms<I>([&]() -> std::vector<I>& { return writable; }, "lvalue");
  checkSetForms<I>([&] { return held; }, "rvalue");
  checkSetForms<I>([&]() -> const std::array<I, 4> { return fixed; }, "const rvalue array");
  // An array cannot be returned by value, so this hands out a reference, and its length of 3 stays
  // part of the type.
  checkSetForms<I>([&]() -> const I(&)[3] { return builtIn; }, "built-in array");
  const std::initializer_list<I> list{7, 7, 1};
  checkSetForms<I>([&]() -> const std::initializer_list<I>& { return list; },
                   "initializer_list lvalue");
  checkSetForms<I>([&] { return list; }, "initializer_list rvalue");
  expectSet(HSI::fromList<I>({3, 1, 4, 1, 5}), SetModel<I>{1, 3, 4, 5}, "braced list");

  using P = std::pair<I, I>;
  const std::vector<P> pairs{{3, 0}, {1, 1}, {4, 2}, {1, 3}, {5, 4}, {9, 5}, {3, 6}, {-2, 7}};
  std::vector<P> writablePairs = pairs;
  const std::vector<std::pair<std::string, I>> named{{"a", 1}, {"b", 2}, {"a", 3}, {"", 4}};
  checkMapForms<I>([&]() -> const std::vector<P>& { return pairs; }, "const lvalue");
  checkMapForms<I>([&]() -> const std::vector<P> { return pairs; }, "const rvalue");
  checkMapForms<I>([&]() -> std::vector<P>& { return writablePairs; }, "lvalue");
  checkMapForms<I>([&] { return pairs; }, "rvalue");
  checkMapForms<std::string>(
      [&]() -> const std::vector<std::pair<std::string, I>> { return named; },
      "const rvalue, string keys");
  checkMapForms<std::string>([&] { return named; }, "rvalue, string keys");
  // The key and value types taken from the pairs.
  const MapModel<I> last{{3, 6}, {1, 3}, {4, 2}, {5, 4}, {9, 5}, {-2, 7}};
  const auto constCopy = [&]() -> const std::vector<P> { return pairs; };
  expectMap(HMI::fromList(constCopy()), last, "const rvalue, deduced fromList");
  expectMap(HMI::Strict::fromList(constCopy()), last, "const rvalue, deduced strict fromList");
  // Keeping the later value makes the combining forms agree with plain fromList, so one model
  // serves all the deduced calls.
  const auto keepLater = [](I later, I) { return later; };
  expectMap(HMI::fromListWith(keepLater, constCopy()), last, "const rvalue, deduced fromListWith");
  expectMap(HMI::Strict::fromListWith(keepLater, constCopy()), last,
            "const rvalue, deduced strict fromListWith");
  const auto keepLaterOfKey = [](I, I later, I) { return later; };
  expectMap(HMI::fromListWithKey(keepLaterOfKey, constCopy()), last,
            "const rvalue, deduced fromListWithKey");
  expectMap(HMI::Strict::fromListWithKey(keepLaterOfKey, constCopy()), last,
            "const rvalue, deduced strict fromListWithKey");
  expectMap(HMI::fromList<I, I>({{1, 2}, {1, 3}, {0, 0}}), MapModel<I>{{1, 3}, {0, 0}},
            "braced list");
  expectMap(HMI::Strict::fromList<I, I>({{1, 2}, {1, 3}, {0, 0}}), MapModel<I>{{1, 3}, {0, 0}},
            "strict braced list");

  EXPECT_EQ(writable, held);
  EXPECT_EQ(writablePairs, pairs);
}

// The set forms without the element type, over the elements that `xs()` hands out: the set
// of the range's value type K, the same set as the forms given K build.
template <class K, class Xs>
void checkDeducedSetForms(Xs xs, const std::string& what) {
  // decltype does not evaluate its operand, so neither xs() nor the build runs here, and the count
  // 0 has no effect.
  static_assert(std::is_same_v<decltype(Data::HashSet::fromList(xs())), HSI::HashSet<K>>);
  static_assert(std::is_same_v<decltype(HSI::fromListN(0, xs())), HSI::HashSet<K>>);
  SetModel<K> model;
  for (const auto& x : xs()) model.insert(K(x));
  const HSI::HashSet<K> given = HSI::fromList<K>(xs());
  const HSI::HashSet<K> deduced = Data::HashSet::fromList(xs());
  expectSet(deduced, model, what + ": deduced fromList");
  // Compares the sets with their own equality as well, besides the check against the model.
  EXPECT_EQ(deduced, given) << what;
  const auto n = static_cast<std::int64_t>(model.size());
  const HSI::HashSet<K> deducedN = HSI::fromListN(n, xs());
  expectSet(deducedN, model, what + ": deduced fromListN");
  EXPECT_EQ(deducedN, HSI::fromListN<K>(n, xs())) << what;
}

TEST(FromList, ElementTypeTakenFromTheRange) {
  using I = std::int64_t;
  const std::vector<I> held{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 80, -7};
  const std::array<I, 4> fixed{8, 8, 0, -1};
  const I builtIn[] = {4, 2, 4};
  const std::set<std::string> names{"b", "a", "", "ab"};
  // The view refers to `held` and copies nothing, so `held` has to outlive it.
  auto even = held | std::views::filter([](I x) { return x % 2 == 0; });
  checkDeducedSetForms<I>([&] { return held; }, "vector by value");
  checkDeducedSetForms<I>([&]() -> const std::vector<I>& { return held; }, "const lvalue vector");
  checkDeducedSetForms<I>([&]() -> const std::array<I, 4> { return fixed; }, "const rvalue array");
  checkDeducedSetForms<I>([&]() -> const I(&)[3] { return builtIn; }, "built-in array");
  checkDeducedSetForms<std::string>([&]() -> const std::set<std::string>& { return names; },
                                    "std::set of strings");
  // Returns the same view on each call. It must be a non-const reference, because the view cannot
  // be read through const.
  checkDeducedSetForms<I>([&]() -> decltype(even)& { return even; }, "filter view lvalue");
  checkDeducedSetForms<I>([&] { return held | std::views::filter([](I x) { return x < 4; }); },
                          "filter view rvalue");
  // The element type is the value type, not the type the range hands out.
  const std::vector<bool> bits{true, true, false, true};
  checkDeducedSetForms<bool>([&]() -> const std::vector<bool>& { return bits; },
                             "const vector<bool>");
  // The bounds are typed because the set takes its element type from them: with plain 0 and 5 it
  // would be a set of int and the static_assert would fail.
  checkDeducedSetForms<I>([&] { return std::views::iota(I{0}, I{5}); }, "iota");
}

// A key that counts its copies (its moves are free).
struct Counted {
  std::int64_t v = 0;
  // One counter for all objects of the type, so it has to be set to zero before each measurement.
  static inline int copies = 0;

  explicit Counted(std::int64_t x) : v(x) {}
  Counted(const Counted& o) : v(o.v) { ++copies; }
  // noexcept matters for the count: a growing std::vector moves its elements only if the move
  // cannot throw, and would otherwise copy them.
  Counted(Counted&& o) noexcept : v(o.v) {}
  // Assignment counts like construction, so overwriting a stored key with a repeated one is not
  // missed.
  Counted& operator=(const Counted& o) {
    v = o.v;
    ++copies;
    return *this;
  }
  Counted& operator=(Counted&& o) noexcept {
    v = o.v;
    return *this;
  }
  friend bool operator==(const Counted& a, const Counted& b) { return a.v == b.v; }
  friend std::ostream& operator<<(std::ostream& os, const Counted& c) { return os << c.v; }
};

}  // namespace from_list_test

// A specialization has to stand in a namespace enclosing base, so from_list_test is closed before
// it and reopened after. It must also come before the first map or set of Counted that needs it.
template <>
struct base::Hashable<from_list_test::Counted> {
  static std::int64_t hashWithSalt(std::int64_t s, const from_list_test::Counted& c) noexcept {
    // Hashes just the field that equality compares, so equal keys have equal hashes.
    return base::hashWithSalt(s, c.v);
  }
};

namespace from_list_test {

// A container is read where it is, in every form it comes in: each element read is copied
// once, into the set or map (repeated ones too, as the later element replaces the earlier),
// and the container itself is never copied.
TEST(FromList, ContainersAreReadInPlace) {
  // Eight ids, six of them distinct, since 5 and 3 occur twice. The copies must number eight and
  // the built size must be six.
  const std::vector<std::int64_t> ids{5, 3, 5, 8, 1, 3, 13, 2};
  const auto n = static_cast<int>(ids.size());
  const auto elements = [&] {
    std::vector<Counted> xs;
    // Room is reserved and each element is built in place, so filling the vector copies no key.
    // That matters because the rvalue forms call this while copies are being counted.
    xs.reserve(ids.size());
    for (const std::int64_t i : ids) xs.emplace_back(i);
    return xs;
  };
  const auto pairs = [&] {
    std::vector<std::pair<Counted, std::int64_t>> ps;
    ps.reserve(ids.size());
    // The temporary key is moved into the pair, which leaves the count alone.
    for (const std::int64_t i : ids) ps.emplace_back(Counted(i), i);
    return ps;
  };
  const std::vector<Counted> heldElements = elements();
  std::vector<Counted> writableElements = elements();
  const auto heldPairs = pairs();
  auto writablePairs = pairs();
  // A const rvalue cannot be moved from, so taking it by value and moving on would copy every key
  // a second time. That is what these forms would reveal.
  const auto constElements = [&]() -> const std::vector<Counted> { return elements(); };
  const auto constPairs = [&]() -> const std::vector<std::pair<Counted, std::int64_t>> {
    return pairs();
  };
  using C = Counted;
  using I = std::int64_t;
  const auto keepLater = [](I later, I) { return later; };
  // Takes the key by reference, so calling it adds no copy.
  const auto keepLaterOfKey = [](const C&, I later, I) { return later; };
  // Each form builds and gives the size of what it built.
  const std::vector<std::pair<std::string, std::function<I()>>> forms{
      {"set, const lvalue", [&] { return HSI::size(HSI::fromList<C>(heldElements)); }},
      {"set, const rvalue", [&] { return HSI::size(HSI::fromList<C>(constElements())); }},
      {"set, lvalue", [&] { return HSI::size(HSI::fromList<C>(writableElements)); }},
      {"set, rvalue", [&] { return HSI::size(HSI::fromList<C>(elements())); }},
      {"set fromListN, const rvalue",
       [&] { return HSI::size(HSI::fromListN<C>(n, constElements())); }},
      {"map, const lvalue", [&] { return HMI::size(HMI::fromList<C, I>(heldPairs)); }},
      {"map, const rvalue", [&] { return HMI::size(HMI::fromList<C, I>(constPairs())); }},
      {"map, lvalue", [&] { return HMI::size(HMI::fromList<C, I>(writablePairs)); }},
      {"map, rvalue", [&] { return HMI::size(HMI::fromList<C, I>(pairs())); }},
      {"strict map, const rvalue",
       [&] { return HMI::size(HMI::Strict::fromList<C, I>(constPairs())); }},
      {"map fromListWith, const rvalue",
       [&] { return HMI::size(HMI::fromListWith<C, I>(keepLater, constPairs())); }},
      {"strict map fromListWithKey, const rvalue",
       [&] { return HMI::size(HMI::Strict::fromListWithKey<C, I>(keepLaterOfKey, constPairs())); }},
  };
  for (const auto& [what, build] : forms) {
    SCOPED_TRACE(what);
    // Reset after the held containers were made and just before the build, so only copies made by
    // this form are counted.
    Counted::copies = 0;
    EXPECT_EQ(build(), 6);  // distinct ids
    // Exactly n: more would mean that the container or an element was copied again on the way, and
    // fewer that an element was moved out or a repeated key was not taken over.
    EXPECT_EQ(Counted::copies, n);
  }
  // The lvalue containers must come through unchanged, which shows that no form moved elements out
  // of them.
  EXPECT_EQ(writableElements, heldElements);
  EXPECT_EQ(writablePairs, heldPairs);
}

}  // namespace from_list_test
