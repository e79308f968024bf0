// The merge algebra: union, unions and the combining tables, intersection, difference,
// composition and submap tests. Which stored key survives, which arguments reach the
// combining function and in which order are checked with keys that carry a tag; random
// maps are checked against std::unordered_map with the invariant checker.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Merge.hpp"
#include "support/HashMapFixtures.hpp"
#include "qxbase/Error.hpp"
#include "support/Property.hpp"

namespace {

using namespace tessaly_test;
namespace D = Data::HashMap::Internal::Debug;
using base::Lazy;
using Map = HM::HashMap<Key, int>;
using Calls = std::vector<std::tuple<std::int64_t, int, int, int>>;  // key id, key tag, x, y

// Linear scan by id that returns the stored entry itself, so tests can look at the key object a
// merge kept. The reference points into the map's leaf: a temporary map passed here lives only to
// the end of the full expression, so force the value there. An absent id throws, which fails the
// test instead of returning a wrong entry.
const HM::L<Key, int>& onlyEntry(const Map& m, std::int64_t id) {
  for (const auto& e : m)
    if (e.key.id == id) return e;
  throw std::logic_error("missing");
}

// ---- Union ----------------------------------------------------------------------------

TEST(Union, EmptyOperandsGiveTheOtherMap) {
  // These checks compare root pointers, not contents: with one side empty, the other map's node
  // must be handed back without any copy.
  const Map m = fromIds({{key(1), 1}, {key(2), 2}});
  EXPECT_EQ(HM::union_(m, Map()).root(), m.root());
  EXPECT_EQ(HM::union_(Map(), m).root(), m.root());
  EXPECT_TRUE(HM::null(HM::union_(Map(), Map())));
  EXPECT_EQ(base::sappend(m, Map()).root(), m.root());
}

// Both keys have id 1 and hash 5 and differ only in tag. Equality ignores the tag, so they count
// as one key and the tag shows which object was stored.
TEST(Union, EqualKeysInLeaves) {
  const Map a = fromIds({{key(1, 5, 1), 10}});
  const Map b = fromIds({{key(1, 5, 2), 20}});
  EXPECT_EQ(HM::union_(a, b).root(), a.root());
  Calls calls;
  const Map u = HM::unionWithKey(
      [&](const Key& k, int x, int y) {
        calls.emplace_back(k.id, k.tag, x, y);
        return x - y;
      },
      a, b);
  // The combining function is deferred: nothing is logged until the value is forced two lines
  // below. Moving this check after the force would make it fail.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(onlyEntry(u, 1).key.tag, 1);
  // The left value is the first argument: 10 - 20 = -10. Only this force runs the function, and
  // the log then holds a single call with the left key's tag.
  EXPECT_EQ(onlyEntry(u, 1).value.force(), -10);
  EXPECT_EQ(calls, (Calls{{1, 1, 10, 20}}));
  const Map failing =
      HM::unionWith([](int, int) -> int { throw std::runtime_error("combine"); }, a, b);
  // Counting the entries does not evaluate the value, so a throwing function stays hidden until
  // the force on the next line.
  EXPECT_EQ(HM::size(failing), 1);
  EXPECT_THROW(onlyEntry(failing, 1).value.force(), std::runtime_error);
}

TEST(Union, EqualHashesMakeCollisionLeftFirst) {
  const Map u = HM::union_(fromIds({{key(1, 5), 1}}), fromIds({{key(2, 5), 2}}));
  EXPECT_EQ(collisionIds(u.root()), (std::vector<std::int64_t>{1, 2}));
}

TEST(Union, HashesAgreeingInTwoFragments) {
  // The hash is consumed five bits at a time, lowest first. 0x0401 gives fragments 1, 0, 1 and
  // 0x0801 gives 1, 0, 2, so the keys part only at the third level, and two inner nodes with a
  // single child each must sit above the split.
  const Map u = HM::union_(fromIds({{key(1, 0x0401), 1}}), fromIds({{key(2, 0x0801), 2}}));
  const auto* r = arrayNode(u.root());
  ASSERT_EQ(r->length(), 1u);
  const auto* l1 = arrayNode(r->child(0));
  ASSERT_EQ(l1->length(), 1u);
  const auto* l2 = arrayNode(l1->child(0));
  ASSERT_EQ(l2->length(), 2u);
  EXPECT_EQ(HM::asLeaf(l2->child(0))->entry.key.id, 1);
  EXPECT_TRUE(D::valid(u).isValid());
}

TEST(Union, LeafAgainstCollisionStoredKeyAndArgumentOrder) {
  // Left collision [1, 2], right leaf with key 2 (another object): the right key is stored.
  const Map coll = fromIds({{key(1, 7, 1), 10}, {key(2, 7, 1), 20}});
  const Map leaf = fromIds({{key(2, 7, 2), 200}});
  const Map u1 = HM::union_(coll, leaf);
  EXPECT_EQ(collisionIds(u1.root()), (std::vector<std::int64_t>{1, 2}));
  // Key and value come from different sides here: the key object is the right leaf's (tag 2),
  // while the value stays the left collision's 20.
  EXPECT_EQ(onlyEntry(u1, 2).key.tag, 2);
  EXPECT_EQ(onlyEntry(u1, 2).value.force(), 20);
  Calls calls;
  auto f = [&](const Key& k, int x, int y) {
    calls.emplace_back(k.id, k.tag, x, y);
    return x + y;
  };
  const Map u2 = HM::unionWithKey(f, coll, leaf);
  EXPECT_EQ(onlyEntry(u2, 2).value.force(), 220);
  // The function sees the key that will be stored, tag 2 from the right, yet the values still
  // arrive left first: 20, then 200. The log is filled by the force just above, so it has to be
  // read after it.
  EXPECT_EQ(calls, (Calls{{2, 2, 20, 200}}));
  // Sides exchanged: the left key is stored, at the matched position.
  calls.clear();
  const Map u3 = HM::unionWithKey(f, leaf, coll);
  EXPECT_EQ(collisionIds(u3.root()), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(onlyEntry(u3, 2).key.tag, 2);
  EXPECT_EQ(onlyEntry(u3, 2).value.force(), 220);
  EXPECT_EQ(calls, (Calls{{2, 2, 200, 20}}));
  // A key absent from the collision comes last.
  EXPECT_EQ(collisionIds(HM::union_(fromIds({{key(9, 7), 9}}), coll).root()),
            (std::vector<std::int64_t>{1, 2, 9}));
  EXPECT_EQ(collisionIds(HM::union_(coll, fromIds({{key(9, 7), 9}})).root()),
            (std::vector<std::int64_t>{1, 2, 9}));
  // Two collisions: left entries (combined where shared), then the right's new ones.
  const Map coll2 = fromIds({{key(3, 7, 3), 3}, {key(1, 7, 3), 100}});
  // The right collision is in the order 3, 1. Key 1 is shared and stays in its left position with
  // 10 + 100 = 110, and key 3 is appended, giving 1, 2, 3. The function runs for the shared key
  // alone.
  calls.clear();
  const Map u4 = HM::unionWithKey(f, coll, coll2);
  EXPECT_EQ(collisionIds(u4.root()), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(onlyEntry(u4, 1).key.tag, 1);
  EXPECT_EQ(onlyEntry(u4, 1).value.force(), 110);
  EXPECT_EQ(calls, (Calls{{1, 1, 10, 100}}));
}

TEST(Union, BitmapsCoveringAllFragmentsBecomeFull) {
  // The even keys 0 to 30 and the odd keys 1 to 31 fill 16 root fragments each with no overlap, so
  // the union has 32 children and must change from a bitmap node to a Full one.
  Map even, odd;
  for (int i = 0; i < 32; ++i)
    (i % 2 ? odd : even) =
        HM::insert<Key, int>(key(i), Lazy<int>(i), std::move(i % 2 ? odd : even));
  const Map u = HM::union_(even, odd);
  ASSERT_EQ(rootKind(u), HM::Kind::Full);
  EXPECT_TRUE(sameChild(HM::asArray(u.root())->child(4),
                        HM::asArray(even.root())->child(2)));  // shared child
  EXPECT_TRUE(D::valid(u).isValid());
  Map almost;
  for (int i = 0; i < 31; ++i)
    almost = HM::insert<Key, int>(key(i), Lazy<int>(i), std::move(almost));
  // A single leaf that fills the last free fragment must also turn the node Full, whichever side
  // it comes from.
  EXPECT_EQ(rootKind(HM::union_(almost, fromIds({{key(31), 31}}))), HM::Kind::Full);
  EXPECT_EQ(rootKind(HM::union_(fromIds({{key(31), 31}}), almost)), HM::Kind::Full);
  // A map with itself: an equal map of new inner nodes; unionWith gives f(x, x).
  const Map self = HM::unionWith([](int x, int y) { return x * 100 + y; }, u, u);
  EXPECT_NE(self.root(), u.root());
  EXPECT_EQ(onlyEntry(self, 7).value.force(), 707);
}

// A subtree of the left map to which the right map adds no key comes back whole (the left
// keys and values kept) and is shared; the root is always a new node.
TEST(Union, LeftSubtreesTheRightAddsNothingToAreShared) {
  // Keys 1, 5 and 9 share fragment 2 at the root (an inner node below it); 3 and 2 are
  // entries of the root at fragments 1 and 5.
  const Map m = fromIds({{key(1, 0x02), 10},
                         {key(5, 0x22), 50},
                         {key(9, 0x42), 90},
                         {key(3, 0x01), 30},
                         {key(2, 0x05), 20}});
  // The root's children are packed by fragment: fragments 1, 2 and 5 sit at indexes 0, 1 and 2, so
  // child(1) is the inner node holding keys 1, 5 and 9. The raw pointer is valid only while m is
  // alive.
  const auto* root = HM::asArray(m.root());
  ASSERT_EQ(HM::kindOf(root->child(1)), HM::Kind::BitmapIndexed);
  const std::vector<Map> rights = {
      fromIds({{key(5, 0x22, 1), 55}}),                         // one entry, in the inner node
      fromIds({{key(5, 0x22, 1), 55}, {key(3, 0x01, 1), 33}}),  // an entry against the node
      fromIds({{key(5, 0x22, 1), 55}, {key(9, 0x42, 1), 99}}),  // an inner node of its own
      fromIds({{key(5, 0x22, 1), 55}, {key(9, 0x42, 1), 99}, {key(3, 0x01, 1), 33}}), m};
  for (const Map& r : rights) {
    const Map u = HM::union_(m, r);
    EXPECT_EQ(entries(u), entries(m));
    EXPECT_NE(u.root(), m.root());
    // The same node address proves that the subtree was reused and not rebuilt with equal
    // contents.
    EXPECT_EQ(HM::asArray(u.root())->child(1).node(), root->child(1).node());
    for (const std::int64_t id : {1, 5, 9, 3, 2}) {
      // The left keys have tag 0 and the replacement keys above have tag 1, so a 1 here would mean
      // that a right key had displaced a left one. The next check asks for the same lazy value,
      // not merely an equal number.
      EXPECT_EQ(onlyEntry(u, id).key.tag, 0) << id;
      EXPECT_TRUE(base::identical(onlyEntry(u, id).value, onlyEntry(m, id).value)) << id;
    }
    EXPECT_TRUE(D::valid(u).isValid());
  }
  // A key the left subtree lacks: that subtree is new, the other slots as they were.
  const Map u = HM::union_(m, fromIds({{key(13, 0x62), 130}}));
  // Hash 0x62 is 98, or 2 + 3 * 32: it enters the same root fragment 2 but takes the unused
  // second-level fragment 3. That subtree must therefore be rebuilt, while child(0), the leaf of
  // key 3, is still shared.
  EXPECT_NE(HM::asArray(u.root())->child(1).node(), root->child(1).node());
  EXPECT_EQ(HM::size(u), 6);
  EXPECT_TRUE(sameChild(HM::asArray(u.root())->child(0), root->child(0)));
  EXPECT_TRUE(D::valid(u).isValid());
}

TEST(Union, UnionArrayBy) {
  namespace A = Data::HashMap::Internal::Array;
  // The arrays are packed: bit positions 0 and 2 hold 1 and 2 in the first, positions 1 and 2 hold
  // 10 and 20 in the second. Only position 2 is in both, so the result is 1, 10 and 2 * 100 + 20 =
  // 220.
  const auto a1 = A::fromList<int>(2, std::vector<int>{1, 2});
  const auto a2 = A::fromList<int>(2, std::vector<int>{10, 20});
  const auto r = HM::unionArrayBy<int>(
      [](const Lazy<int>& x, const Lazy<int>& y) { return x.force() * 100 + y.force(); }, 0b101,
      0b110, a1, a2);
  ASSERT_EQ(A::length(r), 3);
  EXPECT_EQ(A::index(r, 0), 1);
  EXPECT_EQ(A::index(r, 1), 10);
  EXPECT_EQ(A::index(r, 2), 220);
}

TEST(CombiningMany, NestingAndIdentity) {
  const Map m1 = fromIds({{key(1), 1}, {key(3), 31}});
  const Map m2 = fromIds({{key(2), 2}});
  const Map m3 = fromIds({{key(3), 33}, {key(4), 4}});
  const std::vector<Map> ms{m1, m2, m3};
  const Map u = HM::unions(ms);
  const Map c = base::mconcat(base::List<Map>::fromVector(ms));
  // The same three maps go through unions, mconcat and sconcat. Key 3 is in the first map with 31
  // and in the last with 33, so the 31 checked below shows that the leftmost map wins however the
  // merges are nested.
  const Map s = base::sconcat(base::NonEmpty<Map>(m1, base::List<Map>{m2, m3}));
  for (const Map* r : {&u, &c, &s}) {
    EXPECT_EQ(HM::size(*r), 4);
    EXPECT_EQ(onlyEntry(*r, 3).value.force(), 31);
    EXPECT_TRUE(D::valid(*r).isValid());
  }
  EXPECT_TRUE(HM::null(HM::unions(std::vector<Map>{})));
  EXPECT_TRUE(HM::null(base::mconcat(base::List<Map>())));
  EXPECT_TRUE(HM::null(base::mempty<Map>()));
  // Combining a single map returns its very root, so no merge with a copy of itself may take
  // place.
  EXPECT_EQ(HM::unions(std::vector<Map>{m1}).root(), m1.root());
  EXPECT_EQ(base::mconcat(base::List<Map>{m1}).root(), m1.root());
  EXPECT_EQ(base::sconcat(base::NonEmpty<Map>(m1)).root(), m1.root());
  EXPECT_TRUE(HM::null(base::stimes(0, m1)));
  EXPECT_EQ(base::stimes(1, m1).root(), m1.root());
  // Union is idempotent, so a positive multiplier gives back the map itself. The unchanged root
  // also shows that no union was run, since the union of this map with itself would have a new
  // root.
  EXPECT_EQ(base::stimes(1000000, m1).root(), m1.root());
  try {
    base::stimes(-1, m1);
    // Reached only when the negative multiplier fails to throw.
    ADD_FAILURE();
  } catch (const base::ContractError& e) {
    EXPECT_STREQ(e.what(), "stimesIdempotentMonoid: negative multiplier");
  }
}

// ---- Intersection ---------------------------------------------------------------------

TEST(Intersection, SelfAndEmpty) {
  // Keys 3 and 35 are both given hash 3, so the map contains a collision node next to its plain
  // leaves.
  const Map m = fromIds({{key(1), 1}, {key(2), 2}, {key(3, 3), 3}, {key(35, 3), 35}});
  EXPECT_TRUE(HM::null(HM::intersection(m, Map())));
  EXPECT_TRUE(HM::null(HM::intersection(Map(), m)));
  const Map i = HM::intersection(m, m);
  EXPECT_EQ(entries(i), entries(m));
  // Intersecting a map with itself takes no shortcut by address: the inner nodes are new, but the
  // leaves are reused.
  EXPECT_NE(i.root(), m.root());
  EXPECT_TRUE(
      sameChild(HM::asArray(i.root())->child(0), HM::asArray(m.root())->child(0)));  // leaf reused
  EXPECT_TRUE(D::valid(i).isValid());
}

TEST(Intersection, FullRootsAndSingleSurvivor) {
  Map a, b;
  for (int i = 0; i < 32; ++i) {
    a = HM::insert<Key, int>(key(i), Lazy<int>(i), std::move(a));
    if (i != 5) b = HM::insert<Key, int>(key(i), Lazy<int>(-i), std::move(b));
  }
  // Key 37 is 5 + 32, so it fills root fragment 5 of b with a key that a lacks. Both roots are
  // Full, yet the result loses child 5 and must become a bitmap node with bit 5 clear.
  b = HM::insert<Key, int>(key(37), Lazy<int>(0), std::move(b));  // fragment 5, another key
  EXPECT_EQ(rootKind(HM::intersection(a, a)), HM::Kind::Full);
  const Map i = HM::intersection(a, b);
  ASSERT_EQ(rootKind(i), HM::Kind::BitmapIndexed);
  EXPECT_EQ(HM::asArray(i.root())->bitmap, 0xffffffffULL & ~(1ULL << 5));
  // Only one pair survives deep down: its Leaf becomes the whole map.
  const Map one = HM::intersection(a, fromIds({{key(9), 0}, {key(100), 1}}));
  ASSERT_EQ(rootKind(one), HM::Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(one.root())->entry.key.id, 9);
}

TEST(Intersection, CollisionMatchingAndStoredKeys) {
  const Map left = fromIds({{key(1, 7, 1), 1}, {key(2, 7, 1), 2}, {key(3, 7, 1), 3}});
  const Map right = fromIds({{key(3, 7, 2), 30}, {key(9, 7, 2), 90}, {key(1, 7, 2), 10}});
  Calls calls;
  auto f = [&](const Key& k, int x, int y) {
    calls.emplace_back(k.id, k.tag, x, y);
    return x + y;
  };
  const Map i = HM::intersectionWithKey(f, left, right);
  // The survivors follow the left collision's order, 1 then 3, although the right one holds 3
  // before 1.
  EXPECT_EQ(collisionIds(i.root()), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(onlyEntry(i, 3).value.force(), 33);
  EXPECT_EQ(onlyEntry(i, 1).value.force(), 11);
  // The calls are logged in the order the values were forced above, key 3 before key 1, not in
  // entry order. Tag 1 shows that the left key is passed when two collisions meet.
  EXPECT_EQ(calls, (Calls{{3, 1, 3, 30}, {1, 1, 1, 10}}));
  // Only key 2 is in both collisions, and a collision of one entry is not allowed, so the result
  // must be a plain Leaf that keeps hash 7.
  const Map leafB = HM::intersection(left, fromIds({{key(2, 7, 2), 0}, {key(8, 7, 2), 0}}));
  ASSERT_EQ(rootKind(leafB), HM::Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(leafB.root())->hash(), 7u);
  EXPECT_TRUE(HM::null(HM::intersection(left, fromIds({{key(5, 7), 0}, {key(6, 7), 0}}))));
  // The ids 1 and 2 occur on both sides, but under hash 8 instead of 7, so the two collisions have
  // nothing in common.
  EXPECT_TRUE(HM::null(HM::intersection(left, fromIds({{key(1, 8), 0}, {key(2, 8), 0}}))));
  // A right single Leaf against a left inner node: the right key object is stored.
  const Map wide = fromIds({{key(1, 1, 1), 1}, {key(2, 2, 1), 2}});
  calls.clear();
  const Map r = HM::intersectionWithKey(f, wide, fromIds({{key(2, 2, 2), 20}}));
  EXPECT_EQ(onlyEntry(r, 2).key.tag, 2);
  EXPECT_EQ(onlyEntry(r, 2).value.force(), 22);
  EXPECT_EQ(calls, (Calls{{2, 2, 2, 20}}));
  // The stored key comes from the right here, but plain intersection still takes the left value, 2
  // and not 20.
  EXPECT_EQ(onlyEntry(HM::intersection(wide, fromIds({{key(2, 2, 2), 20}})), 2).value.force(), 2);
  // A left Leaf against a right collision holding its key: the left key, left first.
  calls.clear();
  const Map lc = HM::intersectionWithKey(f, fromIds({{key(3, 7, 5), 300}}), right);
  EXPECT_EQ(onlyEntry(lc, 3).key.tag, 5);
  EXPECT_EQ(onlyEntry(lc, 3).value.force(), 330);
}

TEST(Intersection, LazyAndImmediateCombination) {
  const Map a = fromIds({{key(1), 1}});
  const Map b = fromIds({{key(1), 2}});
  auto bad = [](const Key&, int, int) -> int { throw std::runtime_error("combine"); };
  // The intersection itself succeeds although its function throws, because the call is kept in the
  // lazy value and runs only when that value is forced.
  const Map lazy = HM::intersectionWithKey(bad, a, b);
  EXPECT_EQ(HM::size(lazy), 1);
  EXPECT_THROW(onlyEntry(lazy, 1).value.force(), std::runtime_error);
  // The raw form calls its function while the map is being built, so the exception leaves the
  // intersection call itself.
  EXPECT_THROW(
      HM::intersectionWithKeyRaw([](const Key&, const Lazy<int>&,
                                    const Lazy<int>&) -> int { throw std::runtime_error("now"); },
                                 a, b),
      std::runtime_error);
  // intersection never evaluates a right value.
  const HM::HashMap<Key, int> poisoned = HM::insert<Key, int>(
      key(1), Lazy<int>::defer([]() -> int { throw std::runtime_error("read"); }),
      HM::HashMap<Key, int>());
  EXPECT_EQ(onlyEntry(HM::intersection(a, poisoned), 1).value.force(), 1);
  EXPECT_EQ(onlyEntry(HM::intersectionWith([](int x, int y) { return x * 10 + y; }, a, b), 1)
                .value.force(),
            12);
}

// ---- Difference and composition -------------------------------------------------------

TEST(Difference, Cases) {
  // Keys 3, 4 and 5 share hash 9 and form one collision node. The root has fragments 1, 2 and 9,
  // so that node is child(2) in the checks below.
  const Map m = fromIds({{key(1), 1}, {key(2), 2}, {key(3, 9), 3}, {key(4, 9), 4}, {key(5, 9), 5}});
  const Map same = HM::difference(m, Map());
  EXPECT_EQ(entries(same), entries(m));
  // Subtracting an empty map still builds a new root, unlike union with an empty map.
  EXPECT_NE(same.root(), m.root());
  EXPECT_TRUE(HM::null(HM::difference(m, m)));
  EXPECT_TRUE(HM::null(HM::difference(Map(), m)));
  const Map mid = HM::difference(m, fromIds({{key(4, 9), 0}}));
  EXPECT_EQ(collisionIds(HM::asArray(mid.root())->child(2)), (std::vector<std::int64_t>{3, 5}));
  // Removing two of the three colliding entries leaves one, which must be stored as a Leaf and no
  // longer as a collision.
  const Map two = HM::difference(m, fromIds({{key(4, 9), 0}, {key(3, 9), 0}}));
  EXPECT_EQ(HM::kindOf(HM::asArray(two.root())->child(2)), HM::Kind::Leaf);
  std::vector<std::pair<int, int>> calls;
  // The function decides whether an entry stays, so it runs during the merge, and the log is
  // complete before any value is read. Key 1 gives nothing and is dropped, key 2 becomes 2 + 20 =
  // 22, and keys 3 to 5 are absent on the right and are kept without a call.
  const Map dw = HM::differenceWith(
      [&](int x, int y) {
        calls.push_back({x, y});
        return x > 1 ? std::optional<int>(x + y) : std::nullopt;
      },
      m, fromIds({{key(1), 10}, {key(2), 20}}));
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}}));
  EXPECT_EQ(entries(dw),
            (std::vector<std::pair<std::int64_t, int>>{{2, 22}, {3, 3}, {4, 4}, {5, 5}}));
  EXPECT_TRUE(D::valid(dw).isValid());
}

TEST(Compose, KeepsShapeAndDropsMissing) {
  using M2 = HM::HashMap<Key, Key>;
  const Map bc = fromIds({{key(100), 1}, {key(101), 2}});
  // Each key i maps to key 100 or 101 by parity, except 7, which maps to key 150. That one is
  // missing from bc, so entry 7 disappears and the Full root becomes a bitmap node with bit 7
  // clear.
  M2 ab;
  for (int i = 0; i < 32; ++i)
    ab = HM::insert<Key, Key>(key(i), Lazy<Key>(key(100 + (i == 7 ? 50 : i % 2))), std::move(ab));
  EXPECT_TRUE(HM::null(HM::compose(Map(), ab)));
  EXPECT_TRUE(HM::null(HM::compose(bc, M2())));
  const Map r = HM::compose(bc, ab);
  ASSERT_EQ(rootKind(r), HM::Kind::BitmapIndexed);
  EXPECT_EQ(HM::asArray(r.root())->bitmap, 0xffffffffULL & ~(1ULL << 7));
  // Key 3 is odd, so it leads to key 101, whose value in bc is 2.
  EXPECT_EQ(onlyEntry(r, 3).value.force(), 2);
  EXPECT_TRUE(D::valid(r).isValid());
  // Keys 40 and 8 share root fragment 8 because 40 is 8 + 32. Key 8 leads to key 1, which bc
  // lacks, so the nested nodes must collapse to the single leaf of key 40.
  const Map one =
      HM::compose(bc, HM::insert<Key, Key>(key(40), Lazy<Key>(key(101)),
                                           HM::insert<Key, Key>(key(8), Lazy<Key>(key(1)), M2())));
  ASSERT_EQ(rootKind(one), HM::Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(one.root())->entry.key.id, 40);
}

// ---- Submap ---------------------------------------------------------------------------

TEST(Submap, Cases) {
  const Map m = fromIds({{key(1), 1}, {key(2), 2}});
  EXPECT_TRUE(HM::isSubmapOf(Map(), Map()));
  EXPECT_TRUE(HM::isSubmapOf(Map(), m));
  EXPECT_FALSE(HM::isSubmapOf(m, Map()));
  EXPECT_TRUE(HM::isSubmapOf(m, m));
  const Map other = fromIds({{key(1), 1}, {key(2), 3}});
  EXPECT_FALSE(HM::isSubmapOf(m, other));
  EXPECT_TRUE(HM::isSubmapOfBy([](int, int) { return true; }, m, other));
  const Map coll = fromIds({{key(1, 7), 1}, {key(2, 7), 2}, {key(3, 7), 3}});
  EXPECT_TRUE(HM::isSubmapOf(fromIds({{key(3, 7), 3}}), coll));
  EXPECT_FALSE(HM::isSubmapOf(fromIds({{key(4, 7), 3}}), coll));
  // The order of entries inside a collision must not matter: the left holds 2, 1 and the right 2,
  // 3, 1.
  EXPECT_TRUE(HM::isSubmapOf(fromIds({{key(2, 7), 2}, {key(1, 7), 1}}),
                             fromIds({{key(2, 7), 2}, {key(3, 7), 3}, {key(1, 7), 1}})));
  const Map shorter = fromIds({{key(1, 7), 1}, {key(2, 7), 2}});
  // The log is shared by the whole test program and building the maps above also compares keys, so
  // it is cleared just before the call under test.
  keyLog().clear();
  EXPECT_FALSE(HM::isSubmapOf(coll, shorter));
  // Three colliding entries cannot fit into two, so the answer must come without a single key
  // comparison.
  EXPECT_TRUE(keyLog().equalities.empty());
  // Full against sparse: false without calling p; a failing p stops the walk.
  Map full;
  for (int i = 0; i < 32; ++i) full = HM::insert<Key, int>(key(i), Lazy<int>(i), std::move(full));
  int calls = 0;
  EXPECT_FALSE(HM::isSubmapOfBy(
      [&](int, int) {
        ++calls;
        return true;
      },
      full, m));
  // The full root has fragments that m lacks, which settles the answer before any value is looked
  // at.
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(HM::isSubmapOfBy(
      [&](int x, int) {
        ++calls;
        return x != 0;
      },
      full, full));
  // The counter continues from 0. Key 0 sits in the first fragment and its value 0 makes the
  // predicate fail, so one call is enough to end the walk.
  EXPECT_EQ(calls, 1);
}

// ---- Against a model ------------------------------------------------------------------

using IntModel = std::unordered_map<int, int>;

// Keys go in by the model's own iteration order, which is unspecified, so callers may compare
// contents but not the order inside collisions. The same keys object must serve for building and
// for lookup, or the hashes would not agree.
Map build(const IntModel& model, const Keys& keys) {
  Map m;
  for (const auto& [id, v] : model) m = HM::insert<Key, int>(keys(id), Lazy<int>(v), std::move(m));
  return m;
}
// The equal size together with finding every wanted id rules out extra entries. It uses RC_ASSERT,
// so it has to be called from inside a property.
void expectModel(const Map& m, const IntModel& want, const Keys& keys) {
  RC_ASSERT(D::valid(m).isValid());
  RC_ASSERT(HM::size(m) == static_cast<std::int64_t>(want.size()));
  for (const auto& [id, v] : want) {
    const Lazy<int>* got = HM::lookupRaw(keys(id), m);
    RC_ASSERT(got != nullptr);
    RC_ASSERT(got->force() == v);
  }
}
// Ids run from 0 to 119 and values from -100 to 99, as the upper bounds are exclusive. The small
// id range makes two drawn models overlap often.
IntModel genModel() {
  return *rc::gen::container<IntModel>(rc::gen::inRange(0, 120), rc::gen::inRange(-100, 100));
}

QX_PROPERTY(MergeModel, AgreesWithUnorderedMap) {
  const Keys keys{*rc::gen::element<std::uint64_t>(0x7, 0x3ff, ~std::uint64_t{0})};
  const IntModel a = genModel(), b = genModel(), c = genModel();
  const Map ma = build(a, keys), mb = build(b, keys), mc = build(c, keys);
  // Computes the expected left-biased merge: it starts from b and writes the entries of a over it.
  // For shared ids the right value is read from b, not from the result being changed, and both
  // receives the id, the left value and the right value.
  auto merged = [&](auto both) {
    IntModel r = b;
    for (const auto& [id, v] : a) r[id] = b.count(id) ? both(id, v, b.at(id)) : v;
    return r;
  };
  expectModel(HM::union_(ma, mb), merged([](int, int x, int) { return x; }), keys);
  expectModel(HM::unionWith([](int x, int y) { return x * 3 - y; }, ma, mb),
              merged([](int, int x, int y) { return x * 3 - y; }), keys);
  expectModel(
      HM::unionWithKey([](const Key& k, int x, int y) { return static_cast<int>(k.id) + x - y; },
                       ma, mb),
      merged([](int id, int x, int y) { return id + x - y; }), keys);
  // Written from the last map to the first, so that for a shared id the leftmost map's value is
  // the one that remains.
  IntModel u3 = c;
  for (const auto& [id, v] : b) u3[id] = v;
  for (const auto& [id, v] : a) u3[id] = v;
  expectModel(HM::unions(std::vector<Map>{ma, mb, mc}), u3, keys);
  IntModel inter, interWith, diff, diffWith;
  for (const auto& [id, v] : a) {
    if (b.count(id)) {
      inter[id] = v;
      interWith[id] = v * 7 + b.at(id);
      // A shared entry survives only when the sum is even: 5 and 3 give 2, while 5 and 4 drop the
      // entry. The lambda passed to differenceWith below must use the same rule.
      if ((v + b.at(id)) % 2 == 0) diffWith[id] = v - b.at(id);
    } else {
      diff[id] = v;
      diffWith[id] = v;
    }
  }
  expectModel(HM::intersection(ma, mb), inter, keys);
  expectModel(HM::intersectionWith([](int x, int y) { return x * 7 + y; }, ma, mb), interWith,
              keys);
  expectModel(HM::intersectionWithKey([](const Key&, int x, int y) { return x * 7 + y; }, ma, mb),
              interWith, keys);
  expectModel(
      HM::intersectionWithKeyRaw([](const Key&, const Lazy<int>& x,
                                    const Lazy<int>& y) { return x.force() * 7 + y.force(); },
                                 ma, mb),
      interWith, keys);
  expectModel(HM::difference(ma, mb), diff, keys);
  expectModel(
      HM::differenceWith(
          [](int x, int y) { return (x + y) % 2 == 0 ? std::optional<int>(x - y) : std::nullopt; },
          ma, mb),
      diffWith, keys);
  // compose: values of a second map name keys of the first.
  HM::HashMap<Key, Key> ab;
  IntModel composed;
  for (const auto& [id, v] : c) {
    // Values start at -100, so adding 100 keeps the remainder non-negative, and the target always
    // lies in the id range 0 to 119. For example 99 becomes 199 % 120 = 79. Targets that a lacks
    // leave no entry in the expected result.
    const int target = (v + 100) % 120;
    ab = HM::insert<Key, Key>(keys(id), Lazy<Key>(keys(target)), std::move(ab));
    if (a.count(target)) composed[id] = a.at(target);
  }
  expectModel(HM::compose(ma, ab), composed, keys);
  // Submaps.
  bool sub = true, subBy = true;
  // A missing key defeats both forms, while a differing value defeats only the one that compares
  // values.
  for (const auto& [id, v] : a) {
    if (!b.count(id))
      sub = subBy = false;
    else if (b.at(id) != v)
      sub = false;
  }
  RC_ASSERT(HM::isSubmapOf(ma, mb) == sub);
  RC_ASSERT(HM::isSubmapOfBy([](int, int) { return true; }, ma, mb) == subBy);
  RC_ASSERT(HM::isSubmapOf(HM::intersection(ma, mb), ma));
  // Holds because union keeps the left value for shared keys; a right-biased union would break it.
  RC_ASSERT(HM::isSubmapOf(ma, HM::union_(ma, mb)));
}

// difference and differenceWith against looking every left key up in the right map, in the
// left map's trie order, and inserting what is kept into an empty map one by one: the same
// equalities in the same order (operands included), the function's calls at the same points
// among them, the same entries in the same order, each holding the left map's key (told apart
// by its tag).
QX_PROPERTY(MergeModel, DifferenceAsLookingUpEachLeftKeyInTurn) {
  const Keys keys{*rc::gen::element<std::uint64_t>(0x7, 0x3ff, ~std::uint64_t{0})};
  // Builds a map whose keys all carry the given tag. Equality ignores the tag, so the two maps
  // still match by id while the log shows which side each operand came from.
  const auto tagged = [&](const IntModel& model, int tag) {
    Map m;
    for (const auto& [id, v] : model) {
      Key k = keys(id);
      k.tag = tag;
      m = HM::insert<Key, int>(k, Lazy<int>(v), std::move(m));
    }
    return m;
  };
  const Map ma = tagged(genModel(), 1), mb = tagged(genModel(), 2);
  using Log = std::vector<std::tuple<std::int64_t, int, std::int64_t, int>>;
  // Copies the shared log into plain tuples, because the log is cleared before the second run.
  const auto log = [] {
    Log out;
    for (const auto& [a, b] : keyLog().equalities) out.emplace_back(a.id, a.tag, b.id, b.tag);
    return out;
  };
  const auto shown = [](const Map& m) {
    std::vector<std::tuple<std::int64_t, int, int>> out;
    for (const auto& e : m) out.emplace_back(e.key.id, e.key.tag, e.value.force());
    return out;
  };
  for (const bool with : {false, true}) {
    // (x, y, equalities before the call) for each call of the function.
    std::vector<std::tuple<int, int, std::size_t>> calls;
    const auto f = [&](int x, int y) {
      // The number of comparisons so far fixes where this call falls among the key equalities, so
      // calls made too early or in a batch at the end would show up as a difference.
      calls.emplace_back(x, y, keyLog().equalities.size());
      return (x + y) % 3 == 0 ? std::nullopt : std::optional<int>(x - y);
    };
    // Drops the comparisons made while the maps were built, so that only those of the difference
    // are counted.
    keyLog().clear();
    const Map got = with ? HM::differenceWith(f, ma, mb) : HM::difference(ma, mb);
    const Log gotLog = log();
    // The vector is copied because the reference run below calls the same f and fills calls again.
    const auto gotCalls = calls;
    calls.clear();
    keyLog().clear();
    std::vector<std::pair<Key, Lazy<int>>> kept;
    // The reference result: walks ma in its own iteration order and looks each key up in mb. An
    // unmatched entry keeps its lazy value as it is, without forcing it.
    for (const auto& e : ma) {
      const Lazy<int>* w = HM::lookupRaw(e.key, mb);
      if (!w)
        kept.emplace_back(e.key, e.value);
      else if (with)
        if (const auto r = f(e.value.force(), w->force())) kept.emplace_back(e.key, Lazy<int>(*r));
    }
    // The log must be taken before want is built, since those insertions compare colliding keys
    // too and would add entries that the difference never made.
    const Log wantLog = log();
    Map want;
    for (const auto& [k, v] : kept) want = HM::insert<Key, int>(k, v, std::move(want));
    RC_ASSERT(D::valid(got).isValid());
    RC_ASSERT(gotLog == wantLog);
    RC_ASSERT(gotCalls == calls);
    // Compares ids, tags and values in iteration order, so the order inside collisions counts as
    // well, and tag 1 must appear throughout.
    RC_ASSERT(shown(got) == shown(want));
  }
}

}  // namespace
