// Test support for the hash map tests: a key type whose hash the test sets and whose
// equality records its operands, a handle value type compared by identity, and small
// probes of the trie's shape.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "base/Hash.hpp"
#include "base/Identical.hpp"
#include "base/Show.hpp"

namespace tessaly_test {

namespace HM = Data::HashMap::Internal;

// A key whose hash is h. Keys are equal when their ids are; tag tells equal keys apart.
struct Key {
  std::int64_t id = 0;
  std::uint64_t h = 0;
  int tag = 0;
};

// What the key type was asked: every equality call as (left, right), and hash calls.
struct KeyLog {
  std::vector<std::pair<Key, Key>> equalities;
  int hashes = 0;
  void clear() {
    equalities.clear();
    hashes = 0;
  }
};
inline KeyLog& keyLog() {
  static thread_local KeyLog log;
  return log;
}

inline bool operator==(const Key& a, const Key& b) {
  keyLog().equalities.emplace_back(a, b);
  return a.id == b.id;
}
inline std::ostream& operator<<(std::ostream& os, const Key& k) {
  return os << "Key{" << k.id << ", h=" << k.h << ", tag=" << k.tag << "}";
}

inline Key key(std::int64_t id, std::uint64_t h, int tag = 0) { return Key{id, h, tag}; }
// A key whose hash is its id.
inline Key key(std::int64_t id) { return Key{id, static_cast<std::uint64_t>(id), 0}; }

// Identity of an equality call: same id and tag on each side.
inline bool sameKey(const Key& a, const Key& b) { return a.id == b.id && a.tag == b.tag; }

// A value compared by identity: copies of one handle are identical, separately made
// handles are not, whatever they hold.
struct Obj {
  std::shared_ptr<const int> p;
  int operator*() const { return *p; }
};
inline Obj obj(int x) { return Obj{std::make_shared<const int>(x)}; }

// The root's kind and shape.
template <class K, class V>
HM::Kind rootKind(const HM::HashMap<K, V>& m) {
  return HM::kindOf(m.root());
}
template <class K, class V>
const HM::ArrayNode<K, V>* arrayNode(const HM::Node<K, V>* n) {
  EXPECT_TRUE(HM::kindOf(n) == HM::Kind::BitmapIndexed || HM::kindOf(n) == HM::Kind::Full);
  return HM::asArray(n);
}
// The ids of a collision node's entries, in array order.
template <class V>
std::vector<std::int64_t> collisionIds(const HM::Node<Key, V>* n) {
  std::vector<std::int64_t> ids;
  EXPECT_EQ(HM::kindOf(n), HM::Kind::Collision);
  if (HM::kindOf(n) != HM::Kind::Collision) return ids;
  for (const auto& e : HM::asCollision(n)->entries()) ids.push_back(e.key.id);
  return ids;
}

// The entries of a map as (id, value) in trie order.
template <class V>
std::vector<std::pair<std::int64_t, V>> entries(const HM::HashMap<Key, V>& m) {
  std::vector<std::pair<std::int64_t, V>> out;
  for (const auto& e : m) out.emplace_back(e.key.id, e.value.force());
  return out;
}

}  // namespace tessaly_test

template <>
struct base::Hashable<tessaly_test::Key> {
  static std::int64_t hashWithSalt(std::int64_t s, const tessaly_test::Key& k) {
    return base::mixWord(s, k.h);
  }
  static std::int64_t hash(const tessaly_test::Key& k) {
    ++tessaly_test::keyLog().hashes;
    return static_cast<std::int64_t>(k.h);
  }
};

template <>
struct base::Identical<tessaly_test::Obj> {
  static bool identical(const tessaly_test::Obj& a, const tessaly_test::Obj& b) noexcept {
    return a.p.get() == b.p.get();
  }
};

template <>
struct base::Show<tessaly_test::Key> : base::ShowDefaults<tessaly_test::Key> {
  static void showsPrec(int d, const tessaly_test::Key& k, std::string& out) {
    base::showCon(d, out, "Key", k.id);
  }
};
