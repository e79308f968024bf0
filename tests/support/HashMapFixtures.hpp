// Fixtures of the hash map and set tests: the shared key and value types brought into
// tessaly_test, small maps with a known trie order, and probes of the trie's shape.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Show.hpp"
#include "support/TestTypes.hpp"

namespace tessaly_test {

using namespace testsupport;
namespace HM = Data::HashMap::Internal;

// The same key: for Key, the same id and tag (without logging an equality); otherwise ==.
template <class K>
bool sameKeyObject(const K& a, const K& b) {
  if constexpr (std::is_same_v<K, Key>)
    return sameKey(a, b);
  else
    return a == b;
}

// A value compared by identity: copies of one handle are identical, separately made handles
// are not, whatever they hold.
using Obj = Handle<int>;

// The map of the given entries, inserted in order (a later equal key replaces the value).
inline HM::HashMap<Key, int> fromIds(const std::vector<std::pair<Key, int>>& kvs) {
  HM::HashMap<Key, int> m;
  for (const auto& [k, v] : kvs) m = HM::insert<Key, int>(k, base::Lazy<int>(v), std::move(m));
  return m;
}

// Keys with hashes chosen to give a known trie order, lowest hash fragment first: id3 (0x01),
// id1 (0x02), id5 (0x22, below id1 at the next level), id2 (0x05), then the collision of 7 and
// 8 (0x07), 7 inserted first. Values are ten times the ids.
inline HM::HashMap<Key, int> sampleMap() {
  return fromIds({{key(1, 0x02), 10},
                  {key(2, 0x05), 20},
                  {key(3, 0x01), 30},
                  {key(5, 0x22), 50},
                  {key(7, 0x07), 70},
                  {key(8, 0x07), 80}});
}
inline const std::vector<std::int64_t> sampleOrder = {3, 1, 5, 2, 7, 8};

// Keys of the given ids whose hashes are the ids' mixed bits (xor salt), masked: a narrow
// mask crowds the keys into few fragments and whole-hash collisions.
struct Keys {
  std::uint64_t mask;
  std::uint64_t salt = 0;
  Key operator()(std::int64_t id, int tag = 0) const {
    return key(id, base::fmix64(static_cast<std::uint64_t>(id) ^ salt) & mask, tag);
  }
};

// The invariant checker passes, or its verdict is shown.
template <class K, class V>
void expectValid(const HM::HashMap<K, V>& m) {
  const auto v = HM::Debug::valid(m);
  EXPECT_TRUE(v.isValid()) << base::show(v);
}

// What is wrong with the layout of the inner nodes of m, or "" when nothing is: the entry
// map holds fragments of the bitmap only, and every slot reads the same through the range of
// children, its index, and its index with its fragment bit; a slot holds an entry exactly
// where the entry map has its fragment; the reversed range is the range reversed; the trie's
// own operations leave no Leaf node in a slot where entries are held inline.
template <class K, class V>
std::string layoutProblem(const HM::HashMap<K, V>& m) {
  std::vector<const HM::Node<K, V>*> todo;
  if (m.root()) todo.push_back(m.root());
  while (!todo.empty()) {
    const HM::Node<K, V>* n = todo.back();
    todo.pop_back();
    if (n->kind() != HM::Kind::BitmapIndexed && n->kind() != HM::Kind::Full) continue;
    const auto* a = HM::asArray(n);
    if (a->entryMap & ~a->bitmap) return "entry map outside the bitmap";
    if (a->entryCount() != static_cast<std::size_t>(std::popcount(a->entryMap)))
      return "entry count";
    const auto cs = a->children();
    if (cs.size() != a->length()) return "range size";
    std::size_t i = 0;
    HM::Bitmap rest = a->bitmap;
    for (const HM::Child<K, V> c : cs) {
      const HM::Bitmap bit = rest & (~rest + 1);
      rest &= rest - 1;
      if (!(c == cs[i]) || !(c == a->child(i)) || !(c == a->child(i, bit)))
        return "slot " + std::to_string(i) + " reads differently";
      if ((c.inlineEntry() != nullptr) != a->isEntryBit(bit))
        return "slot " + std::to_string(i) + ": entry map against slot";
      if (HM::storesInline<K, V> && c.node() && c.node()->kind() == HM::Kind::Leaf)
        return "slot " + std::to_string(i) + ": a Leaf node where entries are inline";
      if (c.node()) todo.push_back(c.node());
      ++i;
    }
    if (i != a->length()) return "range length";
    for (const HM::Child<K, V> c : cs.reversed())
      if (i == 0 || !(c == cs[--i])) return "the reversed range is not the range reversed";
    if (i != 0) return "reversed range length";
  }
  return "";
}

// The root's kind and shape.
template <class K, class V>
HM::Kind rootKind(const HM::HashMap<K, V>& m) {
  return HM::kindOf(m.root());
}
template <class K, class V>
const HM::ArrayNode<K, V>* arrayNode(HM::Child<K, V> n) {
  EXPECT_TRUE(HM::kindOf(n) == HM::Kind::BitmapIndexed || HM::kindOf(n) == HM::Kind::Full);
  return HM::asArray(n);
}
template <class K, class V>
const HM::ArrayNode<K, V>* arrayNode(const HM::Node<K, V>* n) {
  return arrayNode(HM::Child<K, V>(n));
}
// What a shared slot keeps: the very same node, or, where either slot is a Leaf (an entry
// held inline is copied into every node that holds it), the same key object and the very
// same value object.
template <class K, class V>
::testing::AssertionResult sameChild(HM::Child<K, V> a, HM::Child<K, V> b) {
  if (!a.inlineEntry() && !b.inlineEntry()) {
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "different nodes";
  }
  if (HM::kindOf(a) != HM::Kind::Leaf || HM::kindOf(b) != HM::Kind::Leaf)
    return ::testing::AssertionFailure() << "an entry against a node that is not a Leaf";
  const auto& x = HM::asLeaf(a).entry;
  const auto& y = HM::asLeaf(b).entry;
  if (!sameKeyObject(x.key, y.key)) return ::testing::AssertionFailure() << "different keys";
  if (!base::identical(x.value, y.value)) return ::testing::AssertionFailure() << "other value";
  return ::testing::AssertionSuccess();
}
template <class K, class V>
::testing::AssertionResult sameChild(const HM::Node<K, V>* a, HM::Child<K, V> b) {
  return sameChild(HM::Child<K, V>(a), b);
}

// The ids of a collision node's entries, in array order.
template <class V>
std::vector<std::int64_t> collisionIds(HM::Child<Key, V> n) {
  std::vector<std::int64_t> ids;
  EXPECT_EQ(HM::kindOf(n), HM::Kind::Collision);
  if (HM::kindOf(n) != HM::Kind::Collision) return ids;
  for (const auto& e : HM::asCollision(n)->entries()) ids.push_back(e.key.id);
  return ids;
}
template <class V>
std::vector<std::int64_t> collisionIds(const HM::Node<Key, V>* n) {
  return collisionIds(HM::Child<Key, V>(n));
}

// The entries of a map as (id, value) in trie order.
template <class V>
std::vector<std::pair<std::int64_t, V>> entries(const HM::HashMap<Key, V>& m) {
  std::vector<std::pair<std::int64_t, V>> out;
  for (const auto& e : m) out.emplace_back(e.key.id, e.value.force());
  return out;
}

}  // namespace tessaly_test
