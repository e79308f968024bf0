// The invariant checker: every malformed shape gives its invariant error and path.
#include "Data/HashMap/Internal/Debug.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "support/HashMapFixtures.hpp"

namespace {

using namespace tessaly_test;
namespace D = Data::HashMap::Internal::Debug;
using base::Lazy;
using HM::Bitmap;

using Map = HM::HashMap<Key, int>;
using Ref = HM::NodeRef<Key, int>;
using Entry = HM::L<Key, int>;

// The same h goes into the node and into the key, so a leaf built here agrees with its own key,
// and a test can only break its placement. Its value is a fixed 0.
Ref leaf(std::int64_t id, std::uint64_t h) { return HM::newLeaf<Key, int>(h, key(id, h), 0); }
// A leaf whose stored hash is `stored` while its key hashes to keyHash.
Ref leafStoring(std::int64_t id, std::uint64_t keyHash, std::uint64_t stored) {
  return HM::newLeaf<Key, int>(stored, key(id, keyHash), 0);
}
// A sparse node with the given bitmap and children (null children stay Empty).
Ref sparse(Bitmap b, std::vector<Ref> children) {
  // The child count comes from the vector, not from the bitmap, so the two can be made to
  // disagree: 0b111 with two children gives a node that claims three.
  auto a = HM::newBitmapIndexed<Key, int>(b, children.size());
  for (std::size_t i = 0; i < children.size(); ++i) a->setChild(i, std::move(children[i]));
  return Ref(std::move(a));
}
// Every slot points to the one fill node, so each slot retains it once, on top of the reference
// that fill itself holds. The bitmap stays fullBitmap whatever n is, which leaves the array size
// as the only thing wrong in a node of 31.
Ref full(std::size_t n, Ref fill) {
  auto a = HM::ArrayNode<Key, int>::make(HM::Kind::Full, HM::fullBitmap, n);
  for (std::size_t i = 0; i < n; ++i) a->pointers()[i] = HM::retainNode(fill.get());
  return Ref::adopt(a);
}
// Nothing here compares the keys with h or with each other, so single entries, repeated keys and
// keys of another hash all get through to the checker.
Ref collisionOf(std::uint64_t h, std::vector<Key> keys) {
  std::vector<Entry> es;
  for (const Key& k : keys) es.push_back(Entry{k, 0});
  return HM::newCollision<Key, int>(h, es);
}

D::Validity<Key> check(Ref root) { return D::valid(Map(std::move(root))); }
// p holds the hash bits fixed by the path from the root and n says how many they are, five for
// each level descended.
D::Validity<Key> invalid(D::Error<Key> e, std::uint64_t p, std::int64_t n) {
  return D::Invalid<Key>{std::move(e), D::SubHashPath{p, n}};
}

TEST(Checker, ValidMaps) {
  EXPECT_EQ(D::valid(Map()), D::Validity<Key>(D::Valid{}));
  Map m;
  // The modulus keeps the hashes below 5000, which fits in 13 bits, so the keys crowd into the
  // first three fragments instead of spreading over the whole hash.
  for (int i = 0; i < 3000; ++i)
    m = HM::insert(key(i, static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL % 5000), i, m);
  EXPECT_TRUE(D::valid(m).isValid());
}

struct Shape {
  const char* what;
  Ref root;
  D::Validity<Key> expected;
};

TEST(Checker, EachMalformedShapeGivesItsInvariant) {
  const Key a = key(1, 5), b = key(2, 5);
  // Hashes below 32 equal their root fragment, so leaf(4, 4) belongs under bit 4. Children fill
  // the set bits from the lowest up: with bits 3 and 4 set, leaf(7, 7) lands under fragment 3 and
  // is reported at path 3 of length 5. Faults of the root itself have path 0 of length 0. The full
  // node of 31 also holds misplaced leaves, so its row requires the size error to come before
  // those of the children.
  const std::vector<Shape> shapes{
      {"empty child at fragment 3", sparse((1u << 3) | (1u << 4), {nullptr, leaf(4, 4)}),
       invalid(D::INV1_internal_Empty{}, 3, 5)},
      {"bitmap bit above 31", sparse((Bitmap{1} << 40) | 3, {leaf(0, 0), leaf(1, 1), leaf(9, 9)}),
       invalid(D::INV2_Bitmap_unexpected_1_bits{(Bitmap{1} << 40) | 3}, 0, 0)},
      {"no children", sparse(0, {}), invalid(D::INV3_bad_BitmapIndexed_size{0}, 0, 0)},
      {"bitmap and array disagree", sparse(0b111, {leaf(0, 0), leaf(1, 1)}),
       invalid(D::INV4_bitmap_array_size_mismatch{0b111, 2}, 0, 0)},
      {"single leaf child", sparse(1u << 2, {leaf(2, 2)}),
       invalid(D::INV5_BitmapIndexed_invalid_single_subtree{}, 0, 0)},
      {"single collision child", sparse(1u << 5, {collisionOf(5, {a, b})}),
       invalid(D::INV5_BitmapIndexed_invalid_single_subtree{}, 0, 0)},
      {"misplaced leaf", sparse((1u << 3) | (1u << 4), {leaf(7, 7), leaf(4, 4)}),
       invalid(D::INV6_misplaced_hash{7}, 3, 5)},
      {"stored hash is not the key's", sparse(0b11, {leaf(0, 0), leafStoring(1, 2, 1)}),
       invalid(D::INV7_key_hash_mismatch<Key>{key(1, 2), 1}, 1, 5)},
      {"full node of 31", full(31, leaf(0, 0)), invalid(D::INV8_bad_Full_size{31}, 0, 0)},
      {"collision of one", collisionOf(5, {a}), invalid(D::INV9_Collision_size{1}, 0, 0)},
      {"duplicate key", collisionOf(5, {a, b, key(1, 5, 1)}),
       invalid(D::INV10_Collision_duplicate_key<Key>{a, 5}, 0, 0)},
      {"wrong hash reported before duplicates", collisionOf(5, {a, a, key(3, 6)}),
       invalid(D::INV7_key_hash_mismatch<Key>{key(3, 6), 5}, 0, 0)},
  };
  for (const Shape& s : shapes) {
    EXPECT_EQ(check(s.root), s.expected) << s.what << ": " << base::show(check(s.root));
  }
  // None of the 32 children is set, yet the size error is expected rather than the one for an
  // empty child: a node's own shape is judged before its children.
  auto big = HM::newBitmapIndexed<Key, int>(HM::fullBitmap, 32);
  EXPECT_EQ(check(Ref(std::move(big))), invalid(D::INV3_bad_BitmapIndexed_size{32}, 0, 0));
}

TEST(Checker, PathsAccumulateFragmentsPerLevel) {
  // Fragment 3 at the root, then fragment 2: the misplaced leaf is reported at 3 | 2 << 5.
  const std::uint64_t good = 3 | (2u << 5), other = 3 | (9u << 5);
  // The leaf in slot 0 sits under fragment 2 but its second fragment is 5. The leaf in slot 1 is
  // rightly under 9, so only one fault exists.
  const Ref inner = sparse((1u << 2) | (1u << 9), {leaf(1, 3 | (5u << 5)), leaf(2, other)});
  const Ref root = sparse((1u << 3) | (1u << 4), {inner, leaf(3, 4)});
  // The error carries the leaf's hash, 3 + 160 = 163, while the path carries where it was found, 3
  // + 64 = 67, after two levels of five bits.
  EXPECT_EQ(check(root), invalid(D::INV6_misplaced_hash{3 | (5u << 5)}, good, 10));
}

// At the root no hash bits have been fixed yet, so there is no prefix that a leaf or collision
// node could contradict.
TEST(Checker, RootLeafIsNeverMisplaced) {
  EXPECT_TRUE(check(leaf(1, 0xdeadbeef)).isValid());
  EXPECT_TRUE(check(collisionOf(77, {key(1, 77), key(2, 77)})).isValid());
}

TEST(Checker, ChecksTheFirstBrokenChildInFragmentOrder) {
  // Bits 0, 1 and 3 are set and all three children are broken. The first and last give the same
  // error, so the path, 0 rather than 3, tells which one was reported.
  const Ref root =
      sparse(0b1011, {collisionOf(0, {key(1, 0)}), leaf(2, 9), collisionOf(3, {key(3, 3)})});
  EXPECT_EQ(check(root), invalid(D::INV9_Collision_size{1}, 0, 5));
}

TEST(Checker, TriesDeeperThanSixtyFourBitsAreCheckedWithoutOverflow) {
  // Twenty one-child levels over two leaves of hash 0: paths longer than 64 bits.
  Ref node = sparse(0b11, {leaf(1, 0), leaf(2, 0)});
  // The two leaves end up below a shift of 100, past the end of the hash. Fragment 1 therefore
  // adds nothing to the partial hash, and the second leaf, of hash 0, still counts as well placed.
  for (int level = 0; level < 20; ++level) node = sparse(1, {node});
  EXPECT_TRUE(check(node).isValid());
  Ref deepBad = sparse(1, {leaf(1, 0)});
  for (int level = 0; level < 20; ++level) deepBad = sparse(1, {deepBad});
  // The fault is in the innermost node, 20 levels down, so the length reaches 20 * 5 = 100 while
  // the partial hash stays 0. One-child nodes above it are allowed because their child is neither
  // a leaf nor a collision node.
  EXPECT_EQ(check(deepBad), invalid(D::INV5_BitmapIndexed_invalid_single_subtree{}, 0, 100));
}

TEST(Checker, ValidityCombinesLeftFirst) {
  const D::Validity<Key> bad = invalid(D::INV1_internal_Empty{}, 1, 5);
  const D::Validity<Key> worse = invalid(D::INV9_Collision_size{1}, 0, 0);
  int runs = 0;
  // The counter shows whether the right side was forced: it must stay 0 while the left side is
  // already invalid, and become 1 once a valid left side makes the result depend on the right.
  const auto lazyWorse = Lazy<D::Validity<Key>>::defer([&] {
    ++runs;
    return worse;
  });
  EXPECT_EQ(D::sappend(bad, lazyWorse), bad);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(D::sappend(D::Validity<Key>(D::Valid{}), lazyWorse), worse);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(D::sappend(bad, worse), bad);
  EXPECT_EQ(D::mappend(D::Validity<Key>(D::Valid{}), worse), worse);
  EXPECT_EQ(D::mempty<Key>(), D::Validity<Key>(D::Valid{}));
}

TEST(Checker, TextForms) {
  EXPECT_EQ(base::show(D::Validity<Key>(D::Valid{})), "Valid");
  EXPECT_EQ(base::show(invalid(D::INV7_key_hash_mismatch<Key>{key(1), 5}, 3, 5)),
            "Invalid (INV7_key_hash_mismatch (Key 1) 5) (SubHashPath {partialHash = 3, "
            "lengthInBits = 5})");
  EXPECT_EQ(base::show(invalid(D::INV1_internal_Empty{}, 0, 0)),
            "Invalid INV1_internal_Empty (SubHashPath {partialHash = 0, lengthInBits = 0})");
  std::string out;
  // Precedence 11 is that of a constructor argument, so the whole value gets parentheses, while
  // INV5 inside it gets none because it has no fields.
  base::showsPrec(11, invalid(D::INV5_BitmapIndexed_invalid_single_subtree{}, 0, 0), out);
  EXPECT_EQ(out,
            "(Invalid INV5_BitmapIndexed_invalid_single_subtree (SubHashPath {partialHash = 0, "
            "lengthInBits = 0}))");
  // Each of these errors has fields, which is what lets the loop expect parentheses around every
  // one at precedence 11. The largest 64-bit value checks that hashes print as unsigned.
  const std::vector<std::pair<D::Error<Key>, std::string>> errors{
      {D::INV2_Bitmap_unexpected_1_bits{4294967296}, "INV2_Bitmap_unexpected_1_bits 4294967296"},
      {D::INV3_bad_BitmapIndexed_size{32}, "INV3_bad_BitmapIndexed_size 32"},
      {D::INV4_bitmap_array_size_mismatch{7, 2}, "INV4_bitmap_array_size_mismatch 7 2"},
      {D::INV6_misplaced_hash{18446744073709551615ULL}, "INV6_misplaced_hash 18446744073709551615"},
      {D::INV8_bad_Full_size{31}, "INV8_bad_Full_size 31"},
      {D::INV9_Collision_size{1}, "INV9_Collision_size 1"},
      {D::INV10_Collision_duplicate_key<Key>{key(4), 4}, "INV10_Collision_duplicate_key (Key 4) 4"},
  };
  for (const auto& [e, text] : errors) {
    EXPECT_EQ(base::show(e), text);
    std::string paren;
    base::showsPrec(11, e, paren);
    EXPECT_EQ(paren, "(" + text + ")");
  }
  EXPECT_EQ(base::show(D::SubHashPath{35, 10}),
            "SubHashPath {partialHash = 35, lengthInBits = 10}");
}

TEST(Checker, EqualityIsStructural) {
  EXPECT_EQ(D::Error<Key>(D::INV7_key_hash_mismatch<Key>{key(1, 1), 2}),
            D::Error<Key>(D::INV7_key_hash_mismatch<Key>{key(1, 9), 2}));  // keys by their equality
  // Both errors hold 31, so only the kind of error tells them apart.
  EXPECT_NE(D::Error<Key>(D::INV8_bad_Full_size{31}), D::Error<Key>(D::INV9_Collision_size{31}));
  EXPECT_NE(invalid(D::INV1_internal_Empty{}, 1, 5), invalid(D::INV1_internal_Empty{}, 2, 5));
  EXPECT_NE(D::Validity<Key>(D::Valid{}), invalid(D::INV1_internal_Empty{}, 0, 0));
}

}  // namespace
