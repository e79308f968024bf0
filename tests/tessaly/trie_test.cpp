// The trie's nodes and hash slicing, lookups, insertion and deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "support/HashMapFixtures.hpp"

namespace {

using namespace tessaly_test;
using base::Lazy;
using HM::Bitmap;
using HM::HashMap;
using HM::Kind;

using Map = HashMap<Key, int>;
using ObjMap = HashMap<Key, Obj>;

// ---------------------------------------------------------------------------------------
// Hash slicing and the trie helpers.

TEST(HashSlicing, FragmentsMasksAndSparseIndices) {
  EXPECT_EQ(HM::index(0xfedcba9876543210ULL, 0), 0x10);
  EXPECT_EQ(HM::index(0xfedcba9876543210ULL, 5), (0xfedcba9876543210ULL >> 5) & 0x1f);
  EXPECT_EQ(HM::index(0xf000000000000000ULL, 60), 15);  // only bits 60..63 remain
  EXPECT_EQ(HM::index(~0ULL, 60), 15);
  EXPECT_EQ(HM::index(~0ULL, 64), 0);  // nothing above bit 63
  EXPECT_EQ(HM::mask(0b00111, 0), Bitmap{1} << 7);
  EXPECT_EQ(HM::nextShift(10), 15);
  EXPECT_EQ(HM::sparseIndex(0b1011, 0b1000), 2);
  EXPECT_EQ(HM::sparseIndex(0b1011, 0b0100), 2);  // a clear bit: where it would go
  EXPECT_EQ(HM::sparseIndex(0b1011, 0b0001), 0);
  EXPECT_EQ(HM::bitsPerSubkey, 5);
  EXPECT_EQ(HM::maxChildren, 32);
  EXPECT_EQ(HM::subkeyMask, 0x1fu);
  EXPECT_EQ(HM::fullBitmap, 0xffffffffu);
}

TEST(TrieHelpers, TwoBuildsAChainWhereHashesAgree) {
  // The hashes differ only in bit 63: twelve one-child levels, then the split at shift 60.
  const std::uint64_t h2 = 1ULL << 63;
  auto t2 = HM::newLeaf<Key, int>(h2, key(2, h2), 20);
  HM::Node<Key, int>* const t2p = t2.get();
  const auto r = HM::two<Key, int>(0, 0, key(1, 0), 10, h2, std::move(t2));
  HM::Child<Key, int> n = r.get();
  for (int level = 0; level < 12; ++level) {
    ASSERT_EQ(HM::kindOf(n), Kind::BitmapIndexed) << level;
    const auto* a = HM::asArray(n);
    EXPECT_EQ(a->bitmap, 1u) << level;
    ASSERT_EQ(a->length(), 1u);
    n = a->child(0);
  }
  ASSERT_EQ(HM::kindOf(n), Kind::BitmapIndexed);
  const auto* bottom = HM::asArray(n);
  EXPECT_EQ(bottom->bitmap, 0x101u);
  ASSERT_EQ(bottom->length(), 2u);
  EXPECT_EQ(HM::asLeaf(bottom->child(0))->entry.key.id, 1);  // the new leaf, fragment 0
  EXPECT_EQ(bottom->child(1), t2p);                          // t2 itself, fragment 8
  EXPECT_TRUE(HM::Debug::valid(HashMap<Key, int>(r)).isValid());
}

TEST(TrieHelpers, TwoOrdersChildrenByFragment) {
  auto t2 = HM::newLeaf<Key, int>(3, key(2, 3), 20);
  HM::Node<Key, int>* const t2p = t2.get();
  const auto r = HM::two<Key, int>(0, 7, key(1, 7), 10, 3, std::move(t2));
  const auto* a = arrayNode(r.get());
  EXPECT_EQ(a->bitmap, 0x88u);
  ASSERT_EQ(a->length(), 2u);
  EXPECT_EQ(a->child(0), t2p);
  EXPECT_EQ(HM::asLeaf(a->child(1))->entry.key.id, 1);
}

TEST(TrieHelpers, TwoStartsAtTheGivenShift) {
  // At shift 5 the fragments are 1 and 2 (bits 5..9); the low fragment is shared and ignored.
  const std::uint64_t h1 = (1u << 5) | 3, h2 = (2u << 5) | 3;
  const auto r =
      HM::two<Key, int>(5, h1, key(1, h1), 1, h2, HM::newLeaf<Key, int>(h2, key(2, h2), 2));
  EXPECT_EQ(arrayNode(r.get())->bitmap, 0b110u);
}

#ifdef NDEBUG
TEST(TrieHelpers, TwoWithEqualHashesTerminatesWithACollision) {
  const auto r = HM::two<Key, int>(0, 9, key(1, 9), 1, 9, HM::newLeaf<Key, int>(9, key(2, 9), 2));
  EXPECT_EQ(collisionIds(r.get()), (std::vector<std::int64_t>{2, 1}));
}
#endif

TEST(TrieHelpers, BitmapIndexedOrFullPicksTheKindByBitmap) {
  for (const auto& [bitmap, kind] : {std::pair{HM::fullBitmap, Kind::Full},
                                     std::pair{Bitmap{0x7fffffff}, Kind::BitmapIndexed}}) {
    auto arr = HM::newBitmapIndexed<Key, int>(0, static_cast<std::size_t>(std::popcount(bitmap)));
    const auto n = HM::bitmapIndexedOrFull(bitmap, std::move(arr));
    EXPECT_EQ(n->kind(), kind);
    EXPECT_EQ(HM::asArray(n.get())->bitmap, bitmap);
  }
}

// A node's length has a 22-bit field: the longest array it can count is built and holds
// its length, one more is refused with a message naming that longest length.
TEST(TrieHelpers, ANodeLongerThanItsLengthFieldIsRefusedNamingTheLimit) {
  constexpr std::size_t longest = (std::size_t{1} << 22) - 1;
  ASSERT_EQ(HM::detail::maxNodeLength, longest);
  const auto widest = HM::newBitmapIndexed<Key, int>(0x3, longest);
  EXPECT_EQ(widest->length(), longest);
  for (const std::size_t n : {longest + 1, std::size_t{1} << 24}) {
    try {
      (void)HM::newBitmapIndexed<Key, int>(0x3, n);
      ADD_FAILURE() << n << " slots were accepted";
    } catch (const std::length_error& e) {
      EXPECT_STREQ(e.what(), "Data.HashMap.Internal: a node array longer than 4194303 entries");
    }
  }
}

TEST(TrieHelpers, CollisionKeepsTheFirstEntryFirst) {
  const HM::L<Key, int> e1{key(1, 5), 10}, e2{key(2, 5), 20};
  const auto c = HM::collision(5, e1, e2);
  EXPECT_EQ(collisionIds(c.get()), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(HM::asCollision(c.get())->hash, 5u);
}

// ---------------------------------------------------------------------------------------
// Child views and the inner-node builder.

// The sample map's root: fragment 1 a Leaf (id 3), fragment 2 an inner node (ids 1 and 5),
// fragment 5 a Leaf (id 2), fragment 7 a Collision (ids 7 and 8).
TEST(ChildViews, ReadEverySlotAsTheNodeItHolds) {
  const Map m = sampleMap();
  const auto* root = arrayNode(m.root());
  ASSERT_EQ(root->length(), 4u);
  const auto cs = root->children();
  ASSERT_EQ(cs.size(), 4u);
  std::vector<Kind> kinds;
  std::size_t i = 0, entries = 0, pointers = 0;
  const Bitmap fragmentBits[] = {Bitmap{1} << 1, Bitmap{1} << 2, Bitmap{1} << 5, Bitmap{1} << 7};
  for (const HM::Child<Key, int> c : cs) {
    const Bitmap bit = fragmentBits[i];
    EXPECT_EQ(c, cs[i]);
    EXPECT_EQ(c, root->child(i));
    EXPECT_EQ(c, root->child(i, bit));
    if (root->isEntryBit(bit)) {  // an entry held inline shows the entry in the parent
      EXPECT_EQ(c.inlineEntry(), &root->entries()[entries++]);
      EXPECT_EQ(c.node(), nullptr);
    } else {  // a slot holding a node shows that very node
      EXPECT_EQ(c.node(), root->pointers()[pointers++]);
      EXPECT_EQ(c.inlineEntry(), nullptr);
    }
    kinds.push_back(HM::kindOf(c));
    ++i;
  }
  EXPECT_EQ(i, 4u);
  // Keys that copy as plain bytes have their leaves held inline: fragments 1 and 5 (the
  // entry map is indexed by fragment, as the bitmap is).
  EXPECT_EQ(root->entryMap, (1u << 1) | (1u << 5));
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(pointers, 2u);
  EXPECT_EQ(kinds,
            (std::vector<Kind>{Kind::Leaf, Kind::BitmapIndexed, Kind::Leaf, Kind::Collision}));

  const auto leaf = HM::asLeaf(cs[0]);
  EXPECT_EQ(leaf.entry.key.id, 3);
  EXPECT_EQ(leaf->entry.value.force(), 30);
  EXPECT_EQ(leaf.hash(), 0x01u);
  EXPECT_TRUE(leaf.hashMayBe(0x01));
  EXPECT_FALSE(leaf.hashMayBe(0x21));  // a stored hash is compared
  EXPECT_EQ(&leaf.entry, &cs[0].inlineEntry()->entry);
  EXPECT_EQ(leaf.node(), nullptr);
  EXPECT_EQ(HM::entryCount(cs[0]), 1u);
  EXPECT_EQ(HM::entryCount(cs[3]), 2u);
  EXPECT_EQ(collisionIds(cs[3]), (std::vector<std::int64_t>{7, 8}));
  EXPECT_EQ(HM::asArray(cs[1])->bitmap, (Bitmap{1} << 0) | (Bitmap{1} << 1));
  EXPECT_TRUE(HM::isLeafOrCollision(cs[0]));
  EXPECT_FALSE(HM::isLeafOrCollision(cs[1]));
  EXPECT_TRUE(HM::isLeafOrCollision(cs[3]));
  EXPECT_NE(cs[0], cs[2]);

  const HM::Child<Key, int> none;
  EXPECT_EQ(HM::kindOf(none), Kind::Empty);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.node(), nullptr);
  EXPECT_FALSE(none.share());
  EXPECT_FALSE(HM::isLeafOrCollision(none));
}

TEST(ChildViews, ALeafOfARecomputedHashShowsItsKeysHash) {
  // A leaf built by hand with a hash that is not its key's: the view, like the node, reads
  // the key's own hash, and compares keys alone.
  const auto l = HM::newLeaf<std::int64_t, int>(12345, 7, 70);
  const HM::Child<std::int64_t, int> c(l.get());
  EXPECT_EQ(HM::asLeaf(c).hash(), HM::hash<std::int64_t>(7));
  EXPECT_EQ(HM::asLeaf(c).hash(), HM::asLeaf(l.get())->hash());
  EXPECT_TRUE(HM::asLeaf(c).hashMayBe(12345));
}

TEST(ChildViews, ALeafSharedThroughItsViewOutlivesTheMap) {
  auto m = std::make_unique<Map>(sampleMap());
  const HM::NodeRef<Key, int> kept = HM::asLeaf(arrayNode(m->root())->child(2)).share();
  m.reset();
  ASSERT_EQ(HM::kindOf(kept.get()), Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(kept.get())->entry.key.id, 2);
  EXPECT_EQ(HM::asLeaf(kept.get())->entry.value.force(), 20);
}

using SharedMap = HashMap<Key, std::shared_ptr<int>>;

TEST(ArrayBuilder, SharesAndTakesOverChildrenInTheirSlots) {
  const Map m = sampleMap();
  const auto* root = arrayNode(m.root());
  const auto before = root->child(1).node()->refs.load();
  HM::ArrayBuilder<Key, int> b(Kind::BitmapIndexed, root->bitmap, 4);
  b.shareRange(0, root, 0, 2);
  b.share(2, root->child(2));
  b.set(3, root->child(3).share());
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(root->child(1).node()->refs.load(), before + 1);
  const Map copy(std::move(b).finish());
  const auto* c = arrayNode(copy.root());
  EXPECT_EQ(c->bitmap, root->bitmap);
  for (std::size_t i = 0; i < 4; ++i) {
    if (root->child(i).inlineEntry()) {  // an entry is copied into the new node
      ASSERT_NE(c->child(i).inlineEntry(), nullptr) << i;
      EXPECT_NE(c->child(i), root->child(i)) << i;
      EXPECT_EQ(HM::asLeaf(c->child(i)).entry.key.id, HM::asLeaf(root->child(i)).entry.key.id);
    } else {  // a node is shared
      EXPECT_EQ(c->child(i), root->child(i)) << i;
    }
  }
  EXPECT_TRUE(HM::equalKeys(copy, m));
  expectValid(copy);
}

TEST(ArrayBuilder, ABuilderDroppedUnfinishedReleasesWhatItHeld) {
  const auto v = std::make_shared<int>(1);
  const auto w = std::make_shared<int>(2);
  const auto shared = HM::newLeaf<Key, std::shared_ptr<int>>(0x01, key(1, 0x01), v);
  {
    HM::ArrayBuilder<Key, std::shared_ptr<int>> b(Kind::BitmapIndexed, 0b11, 2);
    b.share(0, shared.get());
    b.set(1, HM::newLeaf<Key, std::shared_ptr<int>>(0x02, key(2, 0x02), w));
    EXPECT_EQ(shared->refs.load(), 2u);
    EXPECT_EQ(w.use_count(), 2);
  }
  EXPECT_EQ(shared->refs.load(), 1u);  // the shared child is released
  EXPECT_EQ(w.use_count(), 1);         // the child taken over is freed
  EXPECT_EQ(v.use_count(), 2);
}

TEST(ArrayBuilder, UnionOfSparseNodesSharesEveryUnpairedChild) {
  // Every unpaired slot of the union is the very child of its side, laid out by the builder
  // in fragment order.
  const Map a = fromIds({{key(1, 0x01), 1}, {key(2, 0x03), 2}});
  const Map b = fromIds({{key(3, 0x02), 3}, {key(4, 0x04), 4}});
  const Map u = HM::union_(a, b);
  const auto* r = arrayNode(u.root());
  ASSERT_EQ(r->length(), 4u);
  EXPECT_TRUE(sameChild(r->child(0), arrayNode(a.root())->child(0)));
  EXPECT_TRUE(sameChild(r->child(1), arrayNode(b.root())->child(0)));
  EXPECT_TRUE(sameChild(r->child(2), arrayNode(a.root())->child(1)));
  EXPECT_TRUE(sameChild(r->child(3), arrayNode(b.root())->child(1)));
  expectValid(u);
}

TEST(TrieHelpers, SizeNullSingletonAndPtrEq) {
  const Map e;
  EXPECT_TRUE(HM::null(e));
  EXPECT_EQ(HM::size(e), 0);
  const auto s = HM::singleton(key(1), 5);
  EXPECT_FALSE(HM::null(s));
  EXPECT_EQ(rootKind(s), Kind::Leaf);
  EXPECT_EQ(HM::size(s), 1);
  const Map c = fromIds({{key(1, 4), 1}, {key(2, 4), 2}, {key(3, 4), 3}});
  EXPECT_EQ(rootKind(c), Kind::Collision);
  EXPECT_EQ(HM::size(c), 3);
  EXPECT_EQ(HM::size(fromIds({{key(1), 1}, {key(33), 2}, {key(2), 3}, {key(4, 7), 4}})), 4);

  EXPECT_TRUE(HM::ptrEq(s, s));
  EXPECT_FALSE(HM::ptrEq(s, HM::singleton(key(1), 5)));
  const Obj o = obj(1);
  EXPECT_TRUE(HM::ptrEq(o, o));
  EXPECT_FALSE(HM::ptrEq(o, obj(1)));
  EXPECT_TRUE(HM::isLeafOrCollision(s.root()));
  EXPECT_FALSE(HM::isLeafOrCollision(fromIds({{key(1), 1}, {key(2), 2}}).root()));
}

TEST(TrieHelpers, SingletonHashesOnceAndKeepsTheValueUnevaluated) {
  keyLog().clear();
  int runs = 0;
  const auto s = HM::singleton(key(1), Lazy<int>::defer([&] { return ++runs; }));
  EXPECT_EQ(keyLog().hashes, 1);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(HM::at(s, key(1)), 1);
}

// ---------------------------------------------------------------------------------------
// Lookup.

TEST(Lookup, EmptyMapHashesOnceAndNeverCompares) {
  keyLog().clear();
  EXPECT_EQ(HM::lookupRaw(key(1), Map()), nullptr);
  EXPECT_EQ(keyLog().hashes, 1);
  EXPECT_TRUE(keyLog().equalities.empty());
}

TEST(Lookup, LeafWithSameHashAndOtherKeyIsAbsentAfterOneEqualitySearchedKeyLeft) {
  const Map m = HM::singleton(key(1, 7), 10);
  keyLog().clear();
  EXPECT_FALSE(HM::lookup(key(2, 7), m));
  ASSERT_EQ(keyLog().equalities.size(), 1u);
  EXPECT_EQ(keyLog().equalities[0].first.id, 2);  // the searched key on the left
  EXPECT_EQ(keyLog().equalities[0].second.id, 1);
}

TEST(Lookup, OtherHashesNeverReachEquality) {
  const Map m = fromIds({{key(1), 1}, {key(2), 2}, {key(3, 9), 3}, {key(4, 9), 4}});
  keyLog().clear();
  for (std::uint64_t h : {0u, 5u, 9u + 32u, 1u + (1u << 20)})
    EXPECT_FALSE(HM::member(key(99, h), m));
  EXPECT_TRUE(keyLog().equalities.empty());
  EXPECT_EQ(keyLog().hashes, 4);
}

TEST(Lookup, CollisionEntriesAreFoundAtEveryPositionWithTheirPositions) {
  Map m = fromIds({{key(1, 6), 10}, {key(2, 6), 20}, {key(3, 6), 30}, {key(4), 40}});
  for (int id = 1; id <= 3; ++id) {
    keyLog().clear();
    const auto r = HM::lookupRecordCollision(6, key(id, 6, 7), m);
    ASSERT_TRUE(std::holds_alternative<HM::Present<int>>(r));
    EXPECT_EQ(std::get<HM::Present<int>>(r).position, id - 1);
    EXPECT_EQ(std::get<HM::Present<int>>(r).value.force(), id * 10);
    EXPECT_EQ(keyLog().hashes, 0);  // the hash was given
    // The entries were scanned from the first, the searched key always on the left.
    ASSERT_EQ(keyLog().equalities.size(), static_cast<std::size_t>(id));
    for (std::size_t i = 0; i < keyLog().equalities.size(); ++i) {
      EXPECT_EQ(keyLog().equalities[i].first.tag, 7);
      EXPECT_EQ(keyLog().equalities[i].second.id, static_cast<std::int64_t>(i + 1));
    }
  }
  const auto leaf = HM::lookupRecordCollisionRaw(4, key(4), m);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf.position, -1);
  EXPECT_TRUE(std::holds_alternative<HM::Absent>(HM::lookupRecordCollision(6, key(5, 6), m)));
  EXPECT_EQ(HM::lookup_(6, key(2, 6), m)->force(), 20);
  EXPECT_FALSE(HM::lookup_(6, key(9, 6), m));
  EXPECT_EQ(HM::lookupResToMaybe(HM::lookupRecordCollision(6, key(3, 6), m))->force(), 30);
  EXPECT_FALSE(HM::lookupResToMaybe<int>(HM::Absent{}));
}

TEST(Lookup, PublicFormsAgree) {
  const Map m = fromIds({{key(1), 10}, {key(2), 20}});
  EXPECT_EQ(HM::lookup(key(1), m)->force(), 10);
  EXPECT_EQ(HM::find(m, key(2))->force(), HM::lookup(key(2), m)->force());
  EXPECT_FALSE(HM::find(m, key(3)));
  EXPECT_TRUE(HM::member(key(2), m));
  EXPECT_FALSE(HM::member(key(3), m));
  EXPECT_EQ(HM::findWithDefault(-1, key(1), m), 10);
  EXPECT_EQ(HM::findWithDefault(-1, key(3), m), -1);
  EXPECT_EQ(HM::lookupDefault(-1, key(3), m), -1);
  EXPECT_EQ(HM::at(m, key(2)), 20);
}

TEST(Lookup, FindWithDefaultReturnsTheDefaultObjectOnlyWhenAbsent) {
  const Obj stored = obj(1), fallback = obj(1);
  const ObjMap m = HM::singleton(key(1), stored);
  EXPECT_TRUE(base::identical(HM::findWithDefault(fallback, key(1), m), stored));
  EXPECT_TRUE(base::identical(HM::findWithDefault(fallback, key(2), m), fallback));
}

TEST(Lookup, DeferredValuesComeBackUnrun) {
  int runs = 0;
  const auto v = Lazy<int>::defer([&] { return ++runs; });
  const Map m = HM::insert(key(1), v, Map());
  const auto got = HM::lookup(key(1), m);
  ASSERT_TRUE(got);
  EXPECT_TRUE(base::identical(*got, v));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(HM::at(m, key(1)), 1);  // ! evaluates
  EXPECT_EQ(runs, 1);
}

TEST(Lookup, BangOnAnAbsentKeyFailsWithItsTextAndSites) {
  const Map m = fromIds({{key(1), 10}});
  const int line = __LINE__ + 2;
  try {
    (void)HM::at(m, key(2));
    FAIL() << "no failure";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "Data.HashMap.Internal.(!): key not found");
    ASSERT_EQ(e.sites().size(), 2u);
    EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "tessaly", "Data.HashMap.Internal",
                                            "./Data/HashMap/Internal", 774, 16, 774, 21}));
    EXPECT_EQ(e.sites()[1].startLine, line);
    EXPECT_NE(e.sites()[1].file.find("trie_test.cpp"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).rfind("Data.HashMap.Internal.(!): key not found", 0), 0u);
  }
}

// ---------------------------------------------------------------------------------------
// Insertion.

TEST(Insert, IntoEmptyGivesALeaf) {
  const Map m = HM::insert(key(1), 5, Map());
  EXPECT_EQ(rootKind(m), Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(m.root())->hash(), 1u);
}

TEST(Insert, TheVeryStoredValueReturnsTheVerySameMap) {
  const Obj a = obj(1);
  ObjMap m;
  for (int i = 0; i < 100; ++i) m = HM::insert(key(i), obj(i), m);
  m = HM::insert(key(40), a, m);
  EXPECT_TRUE(base::identical(HM::insert(key(40), a, m), m));
  EXPECT_TRUE(base::identical(HM::insert_(40, key(40), a, m), m));
  const ObjMap changed = HM::insert(key(40), obj(1), m);  // equal, but another object
  EXPECT_FALSE(base::identical(changed, m));
  EXPECT_TRUE(base::identical(*HM::lookupRaw(key(40), m), Lazy<Obj>(a)));  // m unchanged
}

TEST(Insert, StoresTheNewKeyUnlessTheShortcutKeepsTheLeaf) {
  const Obj a = obj(1);
  const ObjMap m = HM::insert(key(1, 1, /*tag*/ 1), a, ObjMap());
  const ObjMap same = HM::insert(key(1, 1, 2), a, m);
  EXPECT_EQ(HM::asLeaf(same.root())->entry.key.tag, 1);
  const ObjMap other = HM::insert(key(1, 1, 2), obj(1), m);
  EXPECT_EQ(HM::asLeaf(other.root())->entry.key.tag, 2);
}

TEST(Insert, LeafComparesWithTheStoredKeyOnTheLeft) {
  const Map m = HM::singleton(key(1, 3, 1), 1);
  keyLog().clear();
  const Map r = HM::insert(key(1, 3, 2), 2, m);
  ASSERT_EQ(keyLog().equalities.size(), 1u);
  EXPECT_EQ(keyLog().equalities[0].first.tag, 1);
  EXPECT_EQ(keyLog().equalities[0].second.tag, 2);
  EXPECT_EQ(keyLog().hashes, 1);
  EXPECT_EQ(HM::at(r, key(1, 3)), 2);
  EXPECT_EQ(HM::at(m, key(1, 3)), 1);  // the old map is intact
}

TEST(Insert, CollisionsKeepArrivalOrderAndReplaceInPlace) {
  Map m = fromIds({{key(1, 8), 1}, {key(2, 8), 2}});
  EXPECT_EQ(collisionIds(m.root()), (std::vector<std::int64_t>{1, 2}));
  m = HM::insert(key(3, 8), 3, m);
  EXPECT_EQ(collisionIds(m.root()), (std::vector<std::int64_t>{1, 2, 3}));
  keyLog().clear();
  const Map r = HM::insert(key(2, 8, 5), 22, m);
  // In a collision array the new key is on the left.
  ASSERT_EQ(keyLog().equalities.size(), 2u);
  EXPECT_EQ(keyLog().equalities[0].first.tag, 5);
  EXPECT_EQ(collisionIds(r.root()), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(HM::asCollision(r.root())->entry(1).key.tag, 5);
  EXPECT_EQ(HM::at(r, key(2, 8)), 22);
  EXPECT_EQ(HM::at(m, key(2, 8)), 2);
}

TEST(Insert, NoShortcutInsideACollision) {
  const Obj a = obj(1);
  ObjMap m = HM::insert(key(1, 8), a, ObjMap());
  m = HM::insert(key(2, 8), obj(2), m);
  EXPECT_FALSE(base::identical(HM::insert(key(1, 8), a, m), m));
}

TEST(Insert, ThirtyTwoFragmentsMakeAFullNode) {
  Map m;
  for (int f = 0; f < 31; ++f) m = HM::insert(key(f), f, m);
  ASSERT_EQ(rootKind(m), Kind::BitmapIndexed);
  EXPECT_EQ(HM::asArray(m.root())->length(), 31u);
  const Map full = HM::insert(key(31), 31, m);
  ASSERT_EQ(rootKind(full), Kind::Full);
  EXPECT_EQ(HM::asArray(full.root())->length(), 32u);
  EXPECT_EQ(rootKind(m), Kind::BitmapIndexed);  // untouched
  expectValid(full);
}

TEST(Insert, SplittingALeafThatDiffersOnlyInBit63) {
  const Map m = HM::insert(key(2, 1ULL << 63), 2, HM::singleton(key(1, 0), 1));
  HM::Child<Key, int> n = m.root();
  int chain = 0;
  while (HM::kindOf(n) == Kind::BitmapIndexed && HM::asArray(n)->length() == 1) {
    n = HM::asArray(n)->child(0);
    ++chain;
  }
  EXPECT_EQ(chain, 12);
  EXPECT_EQ(arrayNode(n)->bitmap, 0x101u);
  expectValid(m);
}

TEST(Insert, KeyBesideACollisionNode) {
  const Map c = fromIds({{key(1, 0b00001), 1}, {key(2, 0b00001), 2}});
  // Another fragment at the root: the collision and the leaf side by side.
  const Map r = HM::insert(key(3, 0b00100), 3, c);
  const auto* a = arrayNode(r.root());
  EXPECT_EQ(a->bitmap, 0b10010u);
  EXPECT_EQ(a->child(0), c.root());
  EXPECT_EQ(HM::kindOf(a->child(1)), Kind::Leaf);
  // The same root fragment: one-child levels down to where the hashes part.
  const std::uint64_t deep = 0b00001 | (7u << 5);
  const Map r2 = HM::insert(key(4, deep), 4, c);
  const auto* top = arrayNode(r2.root());
  EXPECT_EQ(top->bitmap, 0b10u);
  ASSERT_EQ(top->length(), 1u);
  const auto* below = arrayNode(top->child(0));
  EXPECT_EQ(below->bitmap, 0b10000001u);
  EXPECT_EQ(below->child(0), c.root());
  expectValid(r);
  expectValid(r2);
}

TEST(Insert, NewKeyAppendsOrMakesACollisionWithoutComparing) {
  const Map leaf = HM::singleton(key(1, 4), 1);
  keyLog().clear();
  const Map two = HM::insertNewKey(4, key(2, 4), 2, leaf);
  const Map three = HM::insertNewKey(4, key(3, 4), 3, two);
  const Map other = HM::insertNewKey(5, key(4, 5), 4, three);
  EXPECT_TRUE(keyLog().equalities.empty());
  EXPECT_EQ(keyLog().hashes, 0);
  EXPECT_EQ(collisionIds(two.root()), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(collisionIds(three.root()), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(HM::size(other), 4);
  expectValid(other);
}

TEST(Insert, KeyExistsReplacesExactlyTheRecordedEntry) {
  Map m = fromIds({{key(1, 4), 1}, {key(2, 4), 2}, {key(3, 4), 3}, {key(9), 9}});
  const auto at = HM::lookupRecordCollisionRaw(4, key(2, 4), m);
  ASSERT_TRUE(at);
  keyLog().clear();
  const Map r = HM::insertKeyExists(at.position, 4, key(2, 4, 3), 20, m);
  EXPECT_TRUE(keyLog().equalities.empty());
  EXPECT_EQ(collisionIds(HM::asArray(r.root())->child(0)), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(HM::asCollision(HM::asArray(r.root())->child(0))->entry(1).key.tag, 3);
  EXPECT_EQ(entries(r),
            (std::vector<std::pair<std::int64_t, int>>{{1, 1}, {2, 20}, {3, 3}, {9, 9}}));
  const auto leafAt = HM::lookupRecordCollisionRaw(9, key(9), m);
  const Map r2 = HM::insertKeyExists(leafAt.position, 9, key(9, 9, 4), 90, m);
  EXPECT_EQ(HM::at(r2, key(9)), 90);
  EXPECT_EQ(HM::asLeaf(HM::asArray(r2.root())->child(1))->entry.key.tag, 4);
}

TEST(Insert, OldVersionsStayValid) {
  std::vector<Map> versions{Map()};
  for (int i = 0; i < 300; ++i)
    versions.push_back(HM::insert(key(i, static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL), i,
                                  versions.back()));
  for (int v = 0; v <= 300; ++v) {
    EXPECT_EQ(HM::size(versions[v]), v);
    for (int i = 0; i < 300; i += 37)
      EXPECT_EQ(
          HM::member(key(i, static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL), versions[v]),
          i < v);
  }
}

TEST(Insert, RvalueMapIsUpdatedInPlaceOnlyWhenNobodyElseHoldsIt) {
  Map m = fromIds({{key(1), 1}, {key(2), 2}, {key(33), 33}});
  const Map keep = m;  // shares every node
  const auto* root = m.root();
  m = HM::insert(key(65), 65, std::move(m));
  EXPECT_NE(m.root(), root);
  EXPECT_EQ(HM::size(keep), 3);
  EXPECT_FALSE(HM::member(key(65), keep));
  // Alone now: the sparse root gains no child (fragment 1 exists), so it is written in place.
  const auto* root2 = m.root();
  m = HM::insert(key(97), 97, std::move(m));
  EXPECT_EQ(m.root(), root2);
  EXPECT_EQ(HM::size(m), 5);
  EXPECT_EQ(HM::size(keep), 3);
  expectValid(m);
  expectValid(keep);
}

// ---------------------------------------------------------------------------------------
// Deletion.

TEST(Delete, AbsentKeysReturnTheVerySameMap) {
  const Map m =
      fromIds({{key(1), 1}, {key(2, 5), 2}, {key(3, 5), 3}, {key(4, 6), 4}, {key(33), 5}});
  for (const Key& k : {key(7), key(9, 6), key(8, 5), key(65), key(11, 1 + (1u << 10))}) {
    EXPECT_TRUE(base::identical(HM::delete_(k, m), m)) << k;
  }
  EXPECT_TRUE(HM::null(HM::delete_(key(1), Map())));
}

TEST(Delete, LeafComparesWithTheStoredKeyOnTheLeft) {
  const Map m = HM::singleton(key(1, 3, 1), 1);
  keyLog().clear();
  EXPECT_TRUE(HM::null(HM::delete_(key(1, 3, 2), m)));
  ASSERT_EQ(keyLog().equalities.size(), 1u);
  EXPECT_EQ(keyLog().equalities[0].first.tag, 1);
  EXPECT_EQ(keyLog().equalities[0].second.tag, 2);
}

// ---- Entries held inline --------------------------------------------------------------

// The slot of the root for fragment f: an entry held inline, or a pointer.
bool rootSlotIsEntry(const Map& m, unsigned f) {
  const auto* a = arrayNode(m.root());
  const HM::Bitmap bit = HM::Bitmap{1} << f;
  EXPECT_TRUE(a->bitmap & bit) << f;
  return a->isEntryBit(bit);
}

// Both ways of changing a map: persistent (the input must not change) and in place.
template <class F>
Map bothWays(const Map& m, F f) {
  const auto before = entries(m);
  const Map persistent = f(m);
  EXPECT_EQ(entries(m), before);
  Map copy = fromIds([&] {
    std::vector<std::pair<Key, int>> kvs;
    for (const auto& e : m) kvs.emplace_back(e.key, e.value.force());
    return kvs;
  }());
  const Map inPlace = f(std::move(copy));
  EXPECT_EQ(entries(inPlace), entries(persistent));
  expectValid(persistent);
  expectValid(inPlace);
  EXPECT_EQ(layoutProblem(persistent), "");
  EXPECT_EQ(layoutProblem(inPlace), "");
  return persistent;
}

TEST(ChildViews, NodesBuiltByHandWithSlotsPastFragment31ReadEverySlotBothWays) {
  // A bitmap with bits above 31 (slot 2 has fragment 40), and a bitmap with fewer bits than
  // slots: the slots without a fragment below 32 hold pointers, read alike by index, by
  // fragment bit, forwards and backwards.
  struct Case {
    Bitmap bitmap;
    std::size_t n;
  };
  for (const Case c : {Case{(Bitmap{1} << 3) | (Bitmap{1} << 7) | (Bitmap{1} << 40), 3},
                       Case{Bitmap{1} << 5, 3}, Case{0, 2}}) {
    SCOPED_TRACE(c.bitmap);
    auto a = HM::newBitmapIndexed<Key, int>(c.bitmap, c.n);
    std::vector<const HM::Node<Key, int>*> nodes;
    for (std::size_t i = 0; i < c.n; ++i) {
      auto l = HM::newLeaf<Key, int>(i, key(static_cast<std::int64_t>(i), i), 0);
      nodes.push_back(l.get());
      a->setChild(i, std::move(l));
    }
    std::vector<const HM::Node<Key, int>*> forward, backward;
    for (const HM::Child<Key, int> ch : a->children()) forward.push_back(ch.node());
    for (const HM::Child<Key, int> ch : a->children().reversed()) backward.push_back(ch.node());
    EXPECT_EQ(forward, nodes);
    const std::vector<const HM::Node<Key, int>*> reversed(nodes.rbegin(), nodes.rend());
    EXPECT_EQ(backward, reversed);
    Bitmap rest = c.bitmap;
    for (std::size_t i = 0; i < c.n; ++i) {
      const Bitmap bit = rest & (~rest + 1);
      rest &= rest - 1;
      EXPECT_EQ(a->child(i).node(), nodes[i]) << i;
      EXPECT_EQ(a->child(i, bit).node(), nodes[i]) << i;
      EXPECT_EQ(a->children()[i].node(), nodes[i]) << i;
    }
  }
}

TEST(ChildViews, NodesBuiltByHandWithSlotsPastFragment31KeepThoseSlotsThroughTheWalks) {
  // A root built by hand whose third slot has fragment 40 (the checker reports such a
  // bitmap; only the Internal constructors make one): every walk that rebuilds the root
  // keeps what that slot holds, as it keeps the other slots.
  const auto handBuilt = [] {
    auto a =
        HM::newBitmapIndexed<Key, int>((Bitmap{1} << 3) | (Bitmap{1} << 7) | (Bitmap{1} << 40), 3);
    a->setChild(0, HM::newLeaf<Key, int>(3, key(1, 3), 10));
    a->setChild(1, HM::newLeaf<Key, int>(7, key(2, 7), 20));
    a->setChild(2, HM::newLeaf<Key, int>(8, key(3, 8), 30));
    return Map(HM::NodeRef<Key, int>(std::move(a)));
  };
  const Map m = handBuilt();
  const std::vector<std::pair<std::int64_t, int>> all = {{1, 10}, {2, 20}, {3, 30}};
  ASSERT_EQ(entries(m), all);
  const Map other = fromIds({{key(9, 9), 90}});
  struct Case {
    const char* name;
    std::function<Map()> run;
  };
  const Case cases[] = {
      {"filter", [&] { return HM::filter([](const int&) { return true; }, m); }},
      {"mapMaybe",
       [&] { return HM::mapMaybe([](const int& v) { return std::optional<int>(v); }, m); }},
      {"map", [&] { return HM::map([](const int& v) { return v; }, m); }},
      {"intersection", [&] { return HM::intersection(m, handBuilt()); }},
      {"intersectionWith",
       [&] { return HM::intersectionWith([](int a, int) { return a; }, m, handBuilt()); }},
      {"difference", [&] { return HM::difference(m, other); }},
      {"union", [&] { return HM::union_(m, handBuilt()); }},
      {"unionWith", [&] { return HM::unionWith([](int a, int) { return a; }, m, handBuilt()); }},
      {"value-strict unionWith",
       [&] { return HM::Strict::unionWith([](int a, int) { return a; }, m, handBuilt()); }},
      {"value-strict map", [&] { return HM::Strict::map([](const int& v) { return v; }, m); }},
  };
  const Bitmap bitmap = HM::asArray(HM::Child<Key, int>(m.root()))->fullBitmapWord();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Map r = c.run();
    EXPECT_EQ(entries(r), all);
    ASSERT_EQ(HM::kindOf(HM::Child<Key, int>(r.root())), Kind::BitmapIndexed);
    EXPECT_EQ(HM::asArray(HM::Child<Key, int>(r.root()))->fullBitmapWord(), bitmap);
  }
  // Insertion and deletion, persistent and in place (a map held alone).
  const auto sorted = [](std::vector<std::pair<std::int64_t, int>> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  const std::vector<std::pair<std::int64_t, int>> with9 = {{1, 10}, {2, 20}, {3, 30}, {9, 90}};
  const std::vector<std::pair<std::int64_t, int>> without1 = {{2, 20}, {3, 30}};
  EXPECT_EQ(sorted(entries(HM::union_(m, other))), with9);
  EXPECT_EQ(sorted(entries(HM::insert(key(9, 9), 90, m))), with9);
  EXPECT_EQ(sorted(entries(HM::insert(key(9, 9), 90, handBuilt()))), with9);
  EXPECT_EQ(entries(HM::delete_(key(9, 9), m)), all);
  EXPECT_EQ(entries(HM::delete_(key(1, 3), m)), without1);
  EXPECT_EQ(entries(HM::delete_(key(1, 3), handBuilt())), without1);
}

TEST(ChildViews, IteratorsAndTheCursorWalkNodesBuiltByHandAsTheRecursiveFoldDoes) {
  // Tries the operations do not build: slots past fragment 31, fewer or more fragments than
  // slots, and chains deeper than the cursor's frames held inline, over Leaf and collision
  // nodes and over a real map's root with its entries held inline. The iterator, a copy of
  // it taken at every step, the trie cursor and the lazy key list give the order of the
  // strict right fold, which recurses over the children ranges.
  using Ref = HM::NodeRef<Key, int>;
  const auto leafOf = [](std::int64_t id, std::uint64_t h) {
    return HM::newLeaf<Key, int>(h, key(id, h), static_cast<int>(id));
  };
  const auto sparse = [](Bitmap b, std::vector<Ref> children) {
    auto a = HM::newBitmapIndexed<Key, int>(b, children.size());
    for (std::size_t i = 0; i < children.size(); ++i) a->setChild(i, std::move(children[i]));
    return Ref(std::move(a));
  };
  const auto chain = [&](int levels, Ref bottom) {
    for (int i = 0; i < levels; ++i) bottom = sparse(Bitmap{1} << (i % 32), {std::move(bottom)});
    return bottom;
  };
  const Map inlineMap = fromIds({{key(20, 0x01), 20},
                                 {key(21, 0x02), 21},
                                 {key(22, 0x22), 22},
                                 {key(23, 0x1f), 23},
                                 {key(24, 0x42), 24}});
  ASSERT_NE(HM::asArray(inlineMap.root())->entryMap, 0u);
  const HM::L<Key, int> pair[] = {{key(30, 7), 30}, {key(31, 7), 31}};
  const HM::L<Key, int> none[] = {{key(40, 9), 40}};
  struct Case {
    const char* name;
    Ref root;
  };
  const Case cases[] = {
      {"slots past fragment 31", sparse((Bitmap{1} << 3) | (Bitmap{1} << 7) | (Bitmap{1} << 40),
                                        {leafOf(1, 3), leafOf(2, 7), leafOf(3, 8)})},
      {"fewer fragments than slots", sparse(Bitmap{1} << 5, {leafOf(1, 5), leafOf(2, 6), {}})},
      {"more fragments than slots", sparse(0b1111, {leafOf(1, 0), leafOf(2, 1)})},
      {"a chain of 20 levels",
       chain(20, sparse(0b11, {leafOf(1, 0), HM::newCollision<Key, int>(7, pair)}))},
      {"a chain of 17 levels over inline entries", chain(17, inlineMap.rootRef())},
      {"a chain of 15 levels over two",
       sparse(0b101, {chain(15, inlineMap.rootRef()), chain(14, leafOf(5, 2))})},
      {"an empty collision node among leaves",
       sparse(0b111,
              {leafOf(1, 0), HM::newCollision<Key, int>(9, std::span(none, 0)), leafOf(2, 2)})},
      {"a collision root", HM::newCollision<Key, int>(7, pair)},
      {"a leaf root", leafOf(6, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Map m(c.root);
    using Ids = std::vector<std::int64_t>;
    const Ids folded = HM::foldrWithKey_(  // from the last entry: each goes in front
        [](const Key& k, int, Ids acc) {
          acc.insert(acc.begin(), k.id);
          return acc;
        },
        Ids{}, m);
    ASSERT_FALSE(folded.empty());
    std::vector<std::int64_t> walked;
    for (auto it = m.begin(); it != m.end(); ++it) {
      walked.push_back(it->key.id);
      std::vector<std::int64_t> rest;  // a copy goes on from where it was taken
      for (auto copy = it; copy != m.end(); ++copy) rest.push_back(copy->key.id);
      EXPECT_TRUE(
          std::equal(rest.begin(), rest.end(), folded.begin() + (walked.size() - 1), folded.end()));
    }
    EXPECT_EQ(walked, folded);
    std::vector<std::int64_t> listed;
    for (const Key& k : HM::keys(m)) listed.push_back(k.id);
    EXPECT_EQ(listed, folded);
    std::vector<std::int64_t> cursor;
    HM::TrieCursor<Key, int> tc(m.root());
    for (HM::Child<Key, int> n = tc.first(); n; n = tc.next()) {
      EXPECT_TRUE(tc.current() == n);
      if (HM::kindOf(n) == Kind::Leaf)
        cursor.push_back(HM::asLeaf(n)->entry.key.id);
      else
        for (const auto& e : HM::asCollision(n)->entries()) cursor.push_back(e.key.id);
    }
    EXPECT_FALSE(tc.current());
    EXPECT_EQ(cursor, folded);
  }
}

TEST(InlineEntries, TheEntryMapIsIndexedByFragment) {
  // Root fragments that hold entries (key id = fragment + 1, hash = fragment), and one
  // fragment whose slot is a child of two keys (hashes f and f + 32: they part one level
  // down). The entry map has exactly the entries' fragments, whatever their rank.
  struct Case {
    std::vector<unsigned> entryFragments;
    int childFragment;  // -1: none
  };
  const Case cases[] = {
      {{3}, -1}, {{0, 31}, -1}, {{1, 2, 5, 7}, -1},     {{1, 5}, 2}, {{31}, 0},
      {{0}, 31}, {{}, 9},       {{4, 6, 8, 10, 12}, 5},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<Key, int>> kvs;
    std::uint32_t expected = 0;
    for (unsigned f : c.entryFragments) {
      kvs.push_back({key(f + 1, f), static_cast<int>(f)});
      expected |= 1u << f;
    }
    if (c.childFragment >= 0) {
      const auto f = static_cast<std::uint64_t>(c.childFragment);
      kvs.push_back({key(100, f), 100});
      kvs.push_back({key(101, f + 32), 101});
    }
    const Map m = fromIds(kvs);
    if (kvs.size() < 2) continue;
    SCOPED_TRACE(::testing::PrintToString(c.entryFragments));
    const auto* root = arrayNode(m.root());
    EXPECT_EQ(root->entryMap, expected);
    EXPECT_EQ(layoutProblem(m), "");
    for (const auto& [k, v] : kvs) {
      const Lazy<int>* got = HM::lookupRaw(k, m);
      ASSERT_NE(got, nullptr) << k.id;
      EXPECT_EQ(got->force(), v);
      // The same fragment and another key: a miss at an entry and below a child.
      EXPECT_EQ(HM::lookupRaw(key(k.id + 1000, k.h + (std::uint64_t{1} << 10)), m), nullptr);
    }
    for (unsigned f = 0; f < 32; ++f) {  // absent fragments
      if (root->bitmap & (1u << f)) continue;
      EXPECT_EQ(HM::lookupRaw(key(500, f), m), nullptr) << f;
    }
    // Deleting each key, both ways, keeps the layout; the entry map loses the fragment.
    for (const auto& [k, v] : kvs) {
      const Map d = bothWays(
          m, [&, k = k](auto&& x) { return HM::delete_(k, std::forward<decltype(x)>(x)); });
      EXPECT_EQ(HM::size(d), static_cast<std::int64_t>(kvs.size()) - 1);
      if (HM::kindOf(d.root()) != Kind::BitmapIndexed) continue;
      if (k.id <= 32)
        EXPECT_EQ(arrayNode(d.root())->entryMap, expected & ~(1u << k.h));
      else  // the other key of the child comes back inline at the child's fragment
        EXPECT_EQ(arrayNode(d.root())->entryMap, expected | (1u << c.childFragment));
    }
  }
}

TEST(InlineEntries, AFullNodeHoldsEntriesAtTheirFragments) {
  // All 32 root fragments, every other one a child of two keys: a Full node whose entry map
  // is the even fragments; lookups, iteration order and deletions read the right slots.
  std::vector<std::pair<Key, int>> kvs;
  std::vector<std::int64_t> order;
  for (std::uint64_t f = 0; f < 32; ++f) {
    const auto id = static_cast<std::int64_t>(f * 2 + 1);
    kvs.push_back({key(id, f), static_cast<int>(id)});
    order.push_back(id);
    if (f % 2 == 1) {
      kvs.push_back({key(id + 1, f + 32), static_cast<int>(id + 1)});
      order.push_back(id + 1);
    }
  }
  const Map m = fromIds(kvs);
  ASSERT_EQ(rootKind(m), Kind::Full);
  EXPECT_EQ(arrayNode(m.root())->entryMap, 0x55555555u);
  EXPECT_EQ(layoutProblem(m), "");
  std::vector<std::int64_t> seen;
  for (const auto& e : m) seen.push_back(e.key.id);
  EXPECT_EQ(seen, order);
  for (const auto& [k, v] : kvs) EXPECT_EQ(HM::lookupRaw(k, m)->force(), v) << k.id;
  for (const auto& [k, v] : kvs) {
    const Map d =
        bothWays(m, [&, k = k](auto&& x) { return HM::delete_(k, std::forward<decltype(x)>(x)); });
    EXPECT_EQ(HM::lookupRaw(k, d), nullptr);
    EXPECT_EQ(HM::size(d), static_cast<std::int64_t>(kvs.size()) - 1);
  }
}

TEST(InlineEntries, ANodeGivenAnotherBitmapKeepsItsEntriesInTheirSlots) {
  // Built over fragments 1 and 2 (an entry, then a child), then given fragments 3 and 4:
  // the entry moves to fragment 3 in the entry map, the child stays a pointer.
  HM::ArrayBuilder<Key, int> b(Kind::BitmapIndexed, 0b110, 2);
  b.set(0, HM::newLeaf<Key, int>(3, key(1, 3), 10));
  const Map inner = fromIds({{key(2, 4), 20}, {key(3, 4 + 32), 30}});
  b.share(1, inner.root());
  auto a = std::move(b).finishArray();
  EXPECT_EQ(a->entryMap, 0b010u);
  const auto r = HM::bitmapIndexedOrFull<Key, int>(0b11000, std::move(a));
  const auto* n = HM::asArray(r.get());
  EXPECT_EQ(n->bitmap, 0b11000u);
  EXPECT_EQ(n->entryMap, 0b01000u);
  ASSERT_NE(n->child(0).inlineEntry(), nullptr);
  EXPECT_EQ(HM::asLeaf(n->child(0)).entry.key.id, 1);
  EXPECT_EQ(n->child(1).node(), inner.root());
  EXPECT_EQ(layoutProblem(Map(r)), "");
}

TEST(InlineEntries, AnEntryBecomesAChildAndComesBack) {
  // Fragments 1 and 2 at the root hold entries; a key of fragment 1 that differs at the next
  // level makes slot 1 a child of two entries; deleting either key brings the entry back.
  const Map m = fromIds({{key(1, 0x01), 1}, {key(3, 0x02), 3}});
  ASSERT_TRUE(rootSlotIsEntry(m, 1));
  ASSERT_TRUE(rootSlotIsEntry(m, 2));
  // The added key's fragment at the second level: 1, then 2 (key 1's is 0).
  for (const auto& [added, fragment] : {std::pair{key(2, 0x21), 1u}, std::pair{key(2, 0x41), 2u}}) {
    const Map grown = bothWays(
        m, [&, k = added](auto&& x) { return HM::insert(k, 2, std::forward<decltype(x)>(x)); });
    EXPECT_FALSE(rootSlotIsEntry(grown, 1));
    EXPECT_TRUE(rootSlotIsEntry(grown, 2));
    const auto* child = arrayNode(arrayNode(grown.root())->child(0));
    EXPECT_EQ(child->length(), 2u);
    EXPECT_EQ(child->bitmap, 1u | (1u << fragment));
    EXPECT_EQ(child->entryMap, 1u | (1u << fragment));  // both entries inline in the new child
    for (const Key& gone : {added, key(1, 0x01)}) {
      const Map back = bothWays(
          grown, [&, k = gone](auto&& x) { return HM::delete_(k, std::forward<decltype(x)>(x)); });
      EXPECT_TRUE(rootSlotIsEntry(back, 1));
      EXPECT_EQ(arrayNode(back.root())->entryMap, (1u << 1) | (1u << 2));
      EXPECT_EQ(HM::size(back), 2);
    }
  }
}

TEST(InlineEntries, DeletionCollapsesAChainToAnInlineEntryAtEveryDepth) {
  // Keys 1 and 2 share d fragments, so that they sit in a chain of one-child nodes d levels
  // down; key 9 keeps the root sparse. Deleting key 2 brings key 1 back into the root as an
  // entry; without key 9 the map comes down to a root Leaf.
  for (int d = 1; d <= 12; ++d) {
    SCOPED_TRACE(d);
    const std::uint64_t h2 = std::uint64_t{1} << (5 * d);
    const Map pair = fromIds({{key(1, 0), 1}, {key(2, h2), 2}});
    const Map m = HM::insert(key(9, 0x1f), 9, pair);
    const HM::Node<Key, int>* n = arrayNode(m.root())->child(0).node();
    int depth = 0;
    for (; HM::kindOf(n) == Kind::BitmapIndexed && HM::asArray(n)->entryMap == 0; ++depth)
      n = HM::asArray(n)->child(0).node();
    EXPECT_EQ(depth, d - 1);  // the chain down to the node of the two entries
    ASSERT_EQ(HM::kindOf(n), Kind::BitmapIndexed);
    EXPECT_EQ(HM::asArray(n)->entryMap, 0b11u);
    const Map r = bothWays(
        m, [&](auto&& x) { return HM::delete_(key(2, h2), std::forward<decltype(x)>(x)); });
    EXPECT_TRUE(rootSlotIsEntry(r, 0));
    EXPECT_TRUE(rootSlotIsEntry(r, 31));
    const Map l = bothWays(
        pair, [&](auto&& x) { return HM::delete_(key(2, h2), std::forward<decltype(x)>(x)); });
    ASSERT_EQ(rootKind(l), Kind::Leaf);
    EXPECT_EQ(HM::asLeaf(l.root())->entry.key.id, 1);
    const Map e = bothWays(
        pair, [](auto&& x) { return HM::delete_(key(1, 0), std::forward<decltype(x)>(x)); });
    ASSERT_EQ(rootKind(e), Kind::Leaf);
    EXPECT_EQ(HM::asLeaf(e.root())->entry.key.id, 2);
  }
}

TEST(InlineEntries, ACollisionCutToOneEntryBecomesAnInlineEntry) {
  const Map m = fromIds({{key(1, 7), 1}, {key(2, 7), 2}, {key(3, 0x01), 3}});
  ASSERT_FALSE(rootSlotIsEntry(m, 7));
  for (int gone : {1, 2}) {
    const Map r = bothWays(
        m, [&](auto&& x) { return HM::delete_(key(gone, 7), std::forward<decltype(x)>(x)); });
    ASSERT_TRUE(rootSlotIsEntry(r, 7));
    const auto leaf = HM::asLeaf(arrayNode(r.root())->child(1));
    EXPECT_EQ(leaf.entry.key.id, 3 - gone);
    EXPECT_EQ(leaf.hash(), 7u);
    // And a key of the same hash makes it a collision node again.
    const Map again = bothWays(
        r, [&](auto&& x) { return HM::insert(key(gone, 7), gone, std::forward<decltype(x)>(x)); });
    EXPECT_FALSE(rootSlotIsEntry(again, 7));
    EXPECT_EQ(HM::kindOf(arrayNode(again.root())->child(1)), Kind::Collision);
  }
}

TEST(Delete, CollapsesToTheRemainingLeafOrCollision) {
  const Map two = fromIds({{key(1, 0b01), 1}, {key(2, 0b10), 2}});
  const Map r = HM::delete_(key(1, 0b01), two);
  EXPECT_EQ(rootKind(r), Kind::Leaf);
  EXPECT_TRUE(sameChild(r.root(), HM::asArray(two.root())->child(1)));  // the same entry

  const Map pair = fromIds({{key(1, 7), 1}, {key(2, 7), 2}});
  const Map l = HM::delete_(key(1, 7), pair);
  EXPECT_EQ(rootKind(l), Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(l.root())->hash(), 7u);
  EXPECT_EQ(HM::asLeaf(l.root())->entry.key.id, 2);

  const Map triple = HM::insert(key(3, 7), 3, pair);
  EXPECT_EQ(collisionIds(HM::delete_(key(2, 7), triple).root()), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(collisionIds(HM::delete_(key(1, 7), triple).root()), (std::vector<std::int64_t>{2, 3}));
  EXPECT_TRUE(HM::null(HM::delete_(key(1, 7), HM::delete_(key(2, 7), pair))));
}

TEST(Delete, FullNodeLosingAChildBecomesSparseAndBack) {
  Map m;
  for (int f = 0; f < 32; ++f) m = HM::insert(key(f), f, m);
  const Map r = HM::delete_(key(5), m);
  ASSERT_EQ(rootKind(r), Kind::BitmapIndexed);
  EXPECT_EQ(HM::asArray(r.root())->bitmap, HM::fullBitmap & ~(Bitmap{1} << 5));
  EXPECT_EQ(HM::asArray(r.root())->length(), 31u);
  EXPECT_EQ(rootKind(HM::insert(key(5), 5, r)), Kind::Full);
  expectValid(r);
}

TEST(Delete, ChainCollapsesToTheTopWhereTheLeafIsAlone) {
  const Map chain = fromIds({{key(9), 9}, {key(1, 0), 1}, {key(2, 1ULL << 63), 2}});
  // Root: fragment 0 holds the chain down to shift 60, fragment 9 a leaf.
  const Map r = HM::delete_(key(2, 1ULL << 63), chain);
  const auto* root = arrayNode(r.root());
  EXPECT_EQ(root->bitmap, (1u << 0) | (1u << 9));
  EXPECT_EQ(HM::kindOf(root->child(0)), Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(root->child(0))->entry.key.id, 1);
  expectValid(r);
  const Map alone = HM::delete_(key(9), r);
  EXPECT_EQ(rootKind(alone), Kind::Leaf);
}

TEST(Delete, SparseNodeKeepsASingleInnerChild) {
  // Fragment 0 holds an inner node (two keys parting at shift 5), fragment 1 a leaf.
  const Map m = fromIds({{key(1, 0), 1}, {key(2, 1u << 5), 2}, {key(3, 1), 3}});
  const Map r = HM::delete_(key(3, 1), m);
  const auto* root = arrayNode(r.root());
  EXPECT_EQ(root->bitmap, 1u);
  ASSERT_EQ(root->length(), 1u);
  EXPECT_EQ(root->child(0), HM::asArray(m.root())->child(0));
  expectValid(r);
}

TEST(Delete, KeyExistsRemovesExactlyTheRecordedEntry) {
  const Map m = fromIds({{key(1, 4), 1}, {key(2, 4), 2}, {key(3, 4), 3}, {key(5), 5}});
  for (int id = 1; id <= 3; ++id) {
    const auto at = HM::lookupRecordCollisionRaw(4, key(id, 4), m);
    keyLog().clear();
    const Map r = HM::deleteKeyExists(at.position, 4, key(id, 4), m);
    EXPECT_TRUE(keyLog().equalities.empty());
    EXPECT_FALSE(HM::member(key(id, 4), r));
    EXPECT_EQ(HM::size(r), 3);
    expectValid(r);
  }
  EXPECT_EQ(HM::size(HM::deleteKeyExists(-1, 5, key(5), m)), 3);
}

TEST(Delete, RvalueDeletionLeavesOtherHoldersAlone) {
  Map m;
  for (int i = 0; i < 2000; ++i)
    m = HM::insert(key(i, static_cast<std::uint64_t>(i) * 0x2545F4914F6CDD1DULL), i, std::move(m));
  const Map keep = m;
  for (int i = 0; i < 2000; i += 2)
    m = HM::delete_(key(i, static_cast<std::uint64_t>(i) * 0x2545F4914F6CDD1DULL), std::move(m));
  EXPECT_EQ(HM::size(m), 1000);
  EXPECT_EQ(HM::size(keep), 2000);
  expectValid(m);
  expectValid(keep);
  Map alone = m;
  alone = Map();  // m is alone again
  for (int i = 1; i < 2000; i += 2)
    m = HM::delete_(key(i, static_cast<std::uint64_t>(i) * 0x2545F4914F6CDD1DULL), std::move(m));
  EXPECT_TRUE(HM::null(m));
  EXPECT_EQ(HM::size(keep), 2000);
}

}  // namespace
