// The core of module Data.HashMap.Internal: the persistent hash map, a hash array mapped trie.
//
// Keys hash once (base::Hashable, default salt) and compare with their operator==; values
// are base::Lazy<V> slots, stored as given and never evaluated by the map operations. The
// trie is walked 5 hash bits per level from the least significant bits. Every operation
// returns a new map that shares all untouched nodes with its input; where nothing changes
// the very same map comes back.
//
// Offered here: the trie helpers (hash slicing, two, collision, singleton, size, ptrEq),
// the lookups (lookupRaw, lookup, member, find, findWithDefault, at, ...), insertion and
// deletion (persistent, and in place on an rvalue map that nobody else holds), the
// collision-array operations, the alterations (insertWith, adjust, update, alter, ...),
// and building (unsafeInsert, fromList, fromListWith, fromListWithKey, mapKeys).
//
// Callers' functions: those whose result is stored as a deferred value (insertWith,
// adjust, fromListWith, fromListWithKey) receive evaluated values (const V&) when the
// stored value is first used; the low-level forms (insertModifying, adjustRaw,
// unsafeInsertWithKey, the collision-array operations) and alter/update receive and return
// the stored base::Lazy<V> objects themselves.
#pragma once

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <source_location>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Data/HashMap/Internal/Node.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Functor.hpp"

namespace Data::HashMap::Internal {

// ---------------------------------------------------------------------------------------
// Results of lookups.

struct Absent {
  friend bool operator==(Absent, Absent) noexcept { return true; }
};
template <class V>
struct Present {
  base::Lazy<V> value;
  std::int64_t position;  // -1 for a Leaf, the entry's index in a Collision
};
// Absent, or Present with the stored value and its position.
template <class V>
using LookupRes = std::variant<Absent, Present<V>>;

// The allocation-free form: value is null when the key is absent; otherwise it points at
// the stored value inside the map (valid while the map lives).
template <class V>
struct LookupHit {
  const base::Lazy<V>* value = nullptr;
  std::int64_t position = 0;
  explicit operator bool() const noexcept { return value != nullptr; }
};

template <class V>
inline std::optional<base::Lazy<V>> lookupResToMaybe(const LookupRes<V>& r) {
  if (const auto* p = std::get_if<Present<V>>(&r)) return p->value;
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Failure sites (Internal.cpp).

namespace detail {
[[noreturn]] void keyNotFound(const std::source_location& caller);
[[noreturn]] void hitTestBottom();
[[noreturn]] void hitBogus();
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Small helpers.

template <class K, class V>
inline bool null(const HashMap<K, V>& m) noexcept {
  return m.root() == nullptr;
}

// Identity: the very same object (node pointer, map root, deferred cell, handle).
template <class T>
inline bool ptrEq(const T& x, const T& y) noexcept {
  return base::identical(x, y);
}

// The number of entries (a walk over the trie; no count is stored).
template <class K, class V>
std::int64_t size(const HashMap<K, V>& m) {
  std::int64_t n = 0;
  forEachLeafOrCollision(m.root(),
                         [&](Child<K, V> t) { n += static_cast<std::int64_t>(entryCount(t)); });
  return n;
}

template <class K, class V>
inline HashMap<K, V> singleton(K k, base::Lazy<V> v) {
  const Hash h = hash(k);
  return HashMap<K, V>(newLeaf<K, V>(h, std::move(k), std::move(v)));
}
template <class K, class V>
inline HashMap<K, V> singleton(K k, V v) {
  return singleton<K, V>(std::move(k), base::Lazy<V>(std::move(v)));
}

// ---------------------------------------------------------------------------------------
// Node-building steps shared by the walks. Raw pointers carry one reference; a function
// that receives an owned pointer releases it when it fails.

namespace detail {

template <class K, class V>
using N = Node<K, V>;
template <class K, class V>
using Owned = NodeRef<K, V>;  // scope guard for an owned pointer

// The root of a map as a walk takes it (walks change reference counts, never the nodes of
// a shared map).
template <class K, class V>
inline N<K, V>* rootOf(const HashMap<K, V>& m) noexcept {
  return const_cast<N<K, V>*>(m.root());
}

// A sparse node of one child.
template <class K, class V>
N<K, V>* arrayOf1(Bitmap b, N<K, V>* c) {
  Owned<K, V> g = Owned<K, V>::adopt(c);
  ArrayBuilder<K, V> r(Kind::BitmapIndexed, b, 1);
  r.set(0, std::move(g));
  return std::move(r).finish().leak();
}

// A sparse node of two children c1 < c2 by fragment.
template <class K, class V>
N<K, V>* arrayOf2(Bitmap b, N<K, V>* c1, N<K, V>* c2) {
  Owned<K, V> g1 = Owned<K, V>::adopt(c1), g2 = Owned<K, V>::adopt(c2);
  ArrayBuilder<K, V> r(Kind::BitmapIndexed, b, 2);
  r.set(0, std::move(g1));
  r.set(1, std::move(g2));
  return std::move(r).finish().leak();
}

// A copy of a with child i replaced by c (owned); the other children are shared.
template <class K, class V>
N<K, V>* copyWithChild(const ArrayNode<K, V>* a, std::size_t i, N<K, V>* c) {
  Owned<K, V> g = Owned<K, V>::adopt(c);
  const std::size_t n = a->length();
  assert(i < n);
  ArrayBuilder<K, V> r(a->kind(), a->bitmap, n);
  r.shareRange(0, a, 0, i);
  r.set(i, std::move(g));
  r.shareRange(i + 1, a, i + 1, n - i - 1);
  return std::move(r).finish().leak();
}

// A copy of a with c (owned) inserted at position i and bit set in the bitmap; Full when
// all 32 bits end up set.
template <class K, class V>
N<K, V>* copyInsertChild(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit, N<K, V>* c) {
  Owned<K, V> g = Owned<K, V>::adopt(c);
  const std::size_t n = a->length();
  assert(i <= n);
  const Bitmap b = a->bitmap | bit;
  ArrayBuilder<K, V> r(b == fullBitmap ? Kind::Full : Kind::BitmapIndexed, b, n + 1);
  r.shareRange(0, a, 0, i);
  r.set(i, std::move(g));
  r.shareRange(i + 1, a, i, n - i);
  return std::move(r).finish().leak();
}

// As copyInsertChild on a node held by the caller alone: in place when the node has room,
// otherwise the children move to a new node with room to grow (a's storage is freed).
template <class K, class V>
N<K, V>* growInsertChild(ArrayNode<K, V>* a, std::size_t i, Bitmap bit, N<K, V>* c) {
  const std::size_t n = a->length();
  assert(i <= n);
  const Bitmap b = a->bitmap | bit;
  const Kind kind = b == fullBitmap ? Kind::Full : Kind::BitmapIndexed;
  if (a->canGrow()) {
    a->openSlot(i);
    a->slots()[i] = c;
    a->bitmap = b;
    a->becomeKind(kind);
    return a;
  }
  Owned<K, V> g = Owned<K, V>::adopt(c);
  const std::size_t m = n + 1;
  // Room for growth in steps of four children, up to the 32 of a full node.
  const std::size_t room = m < 32 ? std::min<std::size_t>(32, (m + 3) & ~std::size_t{3}) : m;
  auto* r = ArrayNode<K, V>::make(kind, b, m, room);
  N<K, V>** d = r->slots();
  N<K, V>** s = a->slots();
  std::copy(s, s + i, d);
  d[i] = g.leak();
  std::copy(s + i, s + n, d + i + 1);
  ArrayNode<K, V>::freeShell(a);
  return r;
}

// A sparse copy of a without child i, with the given bitmap.
template <class K, class V>
N<K, V>* copyRemoveChild(const ArrayNode<K, V>* a, std::size_t i, Bitmap b) {
  const std::size_t n = a->length();
  assert(i < n);
  ArrayBuilder<K, V> r(Kind::BitmapIndexed, b, n - 1);
  r.shareRange(0, a, 0, i);
  r.shareRange(i, a, i + 1, n - i - 1);
  return std::move(r).finish().leak();
}

// A collision node of the entries of c with entry i replaced by (k, v).
template <class K, class V>
N<K, V>* collisionReplace(const CollisionNode<K, V>* c, std::size_t i, K&& k, base::Lazy<V>&& v) {
  using E = L<K, V>;
  return CollisionNode<K, V>::build(c->hash, c->length(), [&](std::size_t j, E* p) {
    if (j == i)
      new (p) E{std::move(k), std::move(v)};
    else
      new (p) E(c->entry(j));
  });
}

// A collision node of the entries of c followed by (k, v).
template <class K, class V>
N<K, V>* collisionSnoc(const CollisionNode<K, V>* c, K&& k, base::Lazy<V>&& v) {
  using E = L<K, V>;
  const std::size_t n = c->length();
  return CollisionNode<K, V>::build(c->hash, n + 1, [&](std::size_t j, E* p) {
    if (j == n)
      new (p) E{std::move(k), std::move(v)};
    else
      new (p) E(c->entry(j));
  });
}

// A collision node of the entries of c without entry i.
template <class K, class V>
N<K, V>* collisionRemove(const CollisionNode<K, V>* c, std::size_t i) {
  using E = L<K, V>;
  return CollisionNode<K, V>::build(c->hash, c->length() - 1, [&](std::size_t j, E* p) {
    new (p) E(c->entry(j < i ? j : j + 1));
  });
}

// A leaf of entry e with hash h.
template <class K, class V>
N<K, V>* leafOf(Hash h, const L<K, V>& e) {
  return LeafNode<K, V>::make(h, e.key, e.value);
}

// The collision node h [e1, (k, v)].
template <class K, class V>
N<K, V>* collision2(Hash h, const L<K, V>& e1, K&& k, base::Lazy<V>&& v) {
  using E = L<K, V>;
  return CollisionNode<K, V>::build(h, 2, [&](std::size_t j, E* p) {
    if (j == 0)
      new (p) E(e1);
    else
      new (p) E{std::move(k), std::move(v)};
  });
}

// The subtree at shift s that holds a new leaf (h1, k1, x1) and the node t2, a Leaf or
// Collision of hash h2 whose hash agrees with h1 below s. One-child sparse nodes cover the
// fragments the hashes share; the first fragment where they differ gets a two-child node in
// fragment order. With no differing fragment (equal hashes, a broken precondition) the new
// entry joins t2 in a collision node.
//
// The caller's reference to t2 is consumed only when the call succeeds. If it fails, t2 is
// untouched: every node is allocated and linked below a fresh chain before t2 is linked
// last, so an in-place insertion whose parent still points at t2 loses nothing.
template <class K, class V>
N<K, V>* twoRaw(Shift s, Hash h1, K&& k1, base::Lazy<V>&& x1, Hash h2, N<K, V>* t2) {
  Shift d = s < 0 ? 0 : s;
  while (d < 64 && index(h1, d) == index(h2, d)) d += bitsPerSubkey;
  if (d >= 64) {
    assert(h1 != h2 && "two: equal hashes");
    N<K, V>* r;
    if (kindOf(t2) == Kind::Leaf)
      r = collision2(h2, asLeaf(t2)->entry, std::move(k1), std::move(x1));
    else if (kindOf(t2) == Kind::Collision)
      r = collisionSnoc(asCollision(t2), std::move(k1), std::move(x1));
    else
      r = LeafNode<K, V>::make(h1, std::move(k1), std::move(x1));  // t2 is Empty
    releaseNode(t2);
    return r;
  }
  const bool leafFirst = index(h1, d) < index(h2, d);
  N<K, V>* node = arrayOf2<K, V>(mask(h1, d) | mask(h2, d),
                                 LeafNode<K, V>::make(h1, std::move(k1), std::move(x1)), nullptr);
  N<K, V>** bottom = asArray(node)->slots();
  if (!leafFirst) std::swap(bottom[0], bottom[1]);
  N<K, V>** slot2 = &bottom[leafFirst ? 1 : 0];  // stays null until every node is built
  for (d -= bitsPerSubkey; d >= s; d -= bitsPerSubkey) node = arrayOf1(mask(h1, d), node);
  *slot2 = t2;
  return node;
}

// twoRaw for a t2 that stays where it is (a shared node): the result holds a new reference.
template <class K, class V>
N<K, V>* twoShared(Shift s, Hash h1, K&& k1, base::Lazy<V>&& x1, Hash h2, N<K, V>* t2) {
  Owned<K, V> extra = Owned<K, V>::adopt(retainNode(t2));  // dropped if twoRaw fails
  N<K, V>* r = twoRaw(s, h1, std::move(k1), std::move(x1), h2, t2);
  (void)extra.leak();
  return r;
}

// ---------------------------------------------------------------------------------------
// Lookup.

// The entry for k, or null. Inner nodes (the odd kinds) are told apart from Leaf and
// Collision with one bit test. A Full node's child is read at the fragment directly, so its
// load need not wait for the bitmap (the top levels of a large map are Full).
template <class K, class V>
[[gnu::always_inline]] inline const L<K, V>* findEntry(Hash h, const K& k, const N<K, V>* t,
                                                       std::int64_t& position) {
  static_assert(static_cast<unsigned>(Kind::BitmapIndexed) % 2 == 1 &&
                static_cast<unsigned>(Kind::Full) % 2 == 1 &&
                static_cast<unsigned>(Kind::Leaf) % 2 == 0 &&
                static_cast<unsigned>(Kind::Collision) % 2 == 0);
  Hash rest = h;  // consumed 5 bits per level
  for (;;) {
    if (!t) return nullptr;
    const Kind kind = t->kind();
    if (static_cast<unsigned>(kind) & 1u) {
      const auto* a = asArray(t);
      const auto fragment = static_cast<std::size_t>(rest & subkeyMask);
      rest >>= bitsPerSubkey;
      if (kind == Kind::Full) {  // the slot is the fragment: no wait for the bitmap
        assert(fragment < a->length());
        t = a->child(fragment).node();
        continue;
      }
      const Bitmap b = a->bitmap;
      const Bitmap bit = Bitmap{1} << fragment;
      if (!(b & bit)) return nullptr;
      const auto i = static_cast<std::size_t>(detail::popCount(b & (bit - 1)));
      assert(i < a->length());
      t = a->child(i).node();
      continue;
    }
    if (kind == Kind::Leaf) {
      const auto* l = asLeaf(t);
      if (l->hashMayBe(h) && k == l->entry.key) {
        position = -1;
        return &l->entry;
      }
      return nullptr;
    }
    const auto* c = asCollision(t);
    if (c->hash != h) return nullptr;
    const std::size_t n = c->length();
    for (std::size_t i = 0; i < n; ++i) {
      if (k == c->entry(i).key) {
        position = static_cast<std::int64_t>(i);
        return &c->entry(i);
      }
    }
    return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Insertion. A walk returns t itself when nothing changed, otherwise a new owned node.
// present(old) gives the value to store for a key already present (a reference or a
// fresh value). The rules say whether keys are compared at all (not when the key is known
// to be absent) and whether a present key whose new value is the very stored object
// leaves a Leaf / a Collision unchanged. Equality: stored key on the left at a Leaf, the
// new key on the left in a Collision.

template <bool Compare, bool LeafShortcut, bool CollisionShortcut>
struct InsertRules {
  static constexpr bool compare = Compare;
  static constexpr bool leafShortcut = LeafShortcut;
  static constexpr bool collisionShortcut = CollisionShortcut;
};
using PlainInsert = InsertRules<true, true, false>;     // insert, insert'
using ModifyInsert = InsertRules<true, true, true>;     // insertModifying
using CombineInsert = InsertRules<true, false, false>;  // insertWith, unsafeInsertWithKey
using NewKeyInsert = InsertRules<false, false, false>;  // insertNewKey

template <class R, class K, class V, class P>
N<K, V>* insertPath(N<K, V>* t, Hash h, K& k, base::Lazy<V>& x, P& present, Shift s) {
  switch (kindOf(t)) {
    case Kind::Empty:
      return LeafNode<K, V>::make(h, std::move(k), std::move(x));
    case Kind::Leaf: {
      auto* l = asLeaf(t);
      if (l->hash() == h) {
        if (R::compare && l->entry.key == k) {
          auto&& v = present(l->entry.value);
          if (R::leafShortcut && base::identical<base::Lazy<V>>(v, l->entry.value)) return t;
          return LeafNode<K, V>::make(h, std::move(k), std::move(v));
        }
        return collision2(h, l->entry, std::move(k), std::move(x));
      }
      return twoShared(s, h, std::move(k), std::move(x), l->hash(), t);
    }
    case Kind::BitmapIndexed: {
      auto* a = asArray(t);
      const Bitmap bit = mask(h, s);
      const auto i = static_cast<std::size_t>(sparseIndex(a->bitmap, bit));
      if (!(a->bitmap & bit))
        return copyInsertChild(a, i, bit, LeafNode<K, V>::make(h, std::move(k), std::move(x)));
      N<K, V>* c = a->slots()[i];
      N<K, V>* c2 = insertPath<R>(c, h, k, x, present, nextShift(s));
      return c2 == c ? t : copyWithChild(a, i, c2);
    }
    case Kind::Full: {
      auto* a = asArray(t);
      const auto i = static_cast<std::size_t>(index(h, s));
      N<K, V>* c = a->slots()[i];
      N<K, V>* c2 = insertPath<R>(c, h, k, x, present, nextShift(s));
      return c2 == c ? t : copyWithChild(a, i, c2);
    }
    case Kind::Collision: {
      auto* c = asCollision(t);
      if (c->hash != h) return twoShared(s, h, std::move(k), std::move(x), c->hash, t);
      const std::size_t n = c->length();
      for (std::size_t i = 0; i < n; ++i) {
        const L<K, V>& e = c->entry(i);
        if (R::compare && k == e.key) {
          auto&& v = present(e.value);
          if (R::collisionShortcut && base::identical<base::Lazy<V>>(v, e.value)) return t;
          return collisionReplace(c, i, std::move(k), base::Lazy<V>(std::move(v)));
        }
      }
      return collisionSnoc(c, std::move(k), std::move(x));
    }
  }
  return t;
}

template <class K, class V>
inline constexpr bool nothrowEntryMoves = std::is_nothrow_move_assignable_v<K>&&
    std::is_nothrow_move_assignable_v<base::Lazy<V>>&& std::is_nothrow_move_constructible_v<K>&&
        std::is_nothrow_move_constructible_v<base::Lazy<V>>;

// A collision node held by the caller alone, grown by (k, v): in place when it has room,
// otherwise the entries move over to a new node.
template <class K, class V>
N<K, V>* growCollision(CollisionNode<K, V>* c, K&& k, base::Lazy<V>&& v) {
  using E = L<K, V>;
  if (c->canGrow()) {
    c->appendInPlace(std::move(k), std::move(v));
    return c;
  }
  const std::size_t n = c->length();
  E* old = c->slots();
  N<K, V>* r = CollisionNode<K, V>::build(c->hash, n + 1, [&](std::size_t j, E* p) {
    if (j == n)
      new (p) E{std::move(k), std::move(v)};
    else
      new (p) E(std::move_if_noexcept(old[j]));
  });
  releaseNode<K, V>(c);
  return r;
}

// The same walk on a subtree the caller holds alone along its whole path (t's reference is
// consumed when the walk succeeds; on failure t is untouched). Nodes whose count shows a
// single holder are changed in place; below a shared node the persistent walk takes over.
template <class R, class K, class V, class P>
N<K, V>* insertOwned(N<K, V>* t, Hash h, K& k, base::Lazy<V>& x, P& present, Shift s) {
  if (!t) return LeafNode<K, V>::make(h, std::move(k), std::move(x));
  if (!uniqueNode(t)) {
    N<K, V>* r = insertPath<R>(t, h, k, x, present, s);
    if (r != t) releaseNode(t);
    return r;
  }
  switch (t->kind()) {
    case Kind::Leaf: {
      auto* l = asLeaf(t);
      if (l->hash() == h) {
        if (R::compare && l->entry.key == k) {
          auto&& v = present(l->entry.value);
          if (R::leafShortcut && base::identical<base::Lazy<V>>(v, l->entry.value)) return t;
          if constexpr (nothrowEntryMoves<K, V>) {
            l->entry.key = std::move(k);
            l->entry.value = std::move(v);
            return t;
          } else {
            N<K, V>* r = LeafNode<K, V>::make(h, std::move(k), std::move(v));
            releaseNode(t);
            return r;
          }
        }
        N<K, V>* r = collision2(h, l->entry, std::move(k), std::move(x));
        releaseNode(t);
        return r;
      }
      return twoRaw(s, h, std::move(k), std::move(x), l->hash(), t);
    }
    case Kind::BitmapIndexed: {
      auto* a = asArray(t);
      const Bitmap bit = mask(h, s);
      const auto i = static_cast<std::size_t>(sparseIndex(a->bitmap, bit));
      if (!(a->bitmap & bit))
        return growInsertChild(a, i, bit, LeafNode<K, V>::make(h, std::move(k), std::move(x)));
      N<K, V>*& slot = a->slots()[i];
      slot = insertOwned<R>(slot, h, k, x, present, nextShift(s));
      return t;
    }
    case Kind::Full: {
      N<K, V>*& slot = asArray(t)->slots()[index(h, s)];
      slot = insertOwned<R>(slot, h, k, x, present, nextShift(s));
      return t;
    }
    case Kind::Collision: {
      auto* c = asCollision(t);
      if (c->hash != h) return twoRaw(s, h, std::move(k), std::move(x), c->hash, t);
      const std::size_t n = c->length();
      for (std::size_t i = 0; i < n; ++i) {
        L<K, V>& e = c->slots()[i];
        if (R::compare && k == e.key) {
          auto&& v = present(e.value);
          if (R::collisionShortcut && base::identical<base::Lazy<V>>(v, e.value)) return t;
          if constexpr (nothrowEntryMoves<K, V>) {
            e.key = std::move(k);
            e.value = std::move(v);
            return t;
          } else {
            N<K, V>* r = collisionReplace(c, i, std::move(k), base::Lazy<V>(std::move(v)));
            releaseNode(t);
            return r;
          }
        }
      }
      return growCollision(c, std::move(k), std::move(x));
    }
    case Kind::Empty:
      break;
  }
  return t;
}

// Runs an insertion walk on a map: persistent on a shared map, in place on one held by
// the caller alone.
template <class R, class K, class V, class P>
HashMap<K, V> insertPersistent(const HashMap<K, V>& m, Hash h, K& k, base::Lazy<V>& x, P& present) {
  auto* t = rootOf(m);
  N<K, V>* r = insertPath<R>(t, h, k, x, present, 0);
  if (r == t) return m;
  return HashMap<K, V>(NodeRef<K, V>::adopt(r));
}
template <class R, class K, class V, class P>
HashMap<K, V> insertConsuming(HashMap<K, V>&& m, Hash h, K& k, base::Lazy<V>& x, P& present) {
  auto* t = rootOf(m);
  if (t && !uniqueNode(t)) return insertPersistent<R>(m, h, k, x, present);
  N<K, V>* r = insertOwned<R>(t, h, k, x, present, 0);
  (void)std::move(m).rootRef().leak();  // consumed by the walk
  return HashMap<K, V>(NodeRef<K, V>::adopt(r));
}

// The value to store for a present key: the new value itself.
template <class V>
struct StoreNew {
  base::Lazy<V>& v;
  base::Lazy<V>& operator()(const base::Lazy<V>&) const noexcept { return v; }
};

// insertKeyExists: follows the hash to the recorded place without key comparisons. Where
// the map does not match the recorded lookup (a broken precondition) it falls back to the
// ordinary insertion from that node on.
template <class K, class V>
N<K, V>* insertExistingPath(N<K, V>* t, std::int64_t p, Hash h, K& k, base::Lazy<V>& x, Shift s) {
  StoreNew<V> present{x};
  switch (kindOf(t)) {
    case Kind::Leaf:
      return LeafNode<K, V>::make(asLeaf(t)->hash(), std::move(k), std::move(x));
    case Kind::Collision: {
      auto* c = asCollision(t);
      if (p < 0 || static_cast<std::size_t>(p) >= c->length())
        return insertPath<PlainInsert>(t, h, k, x, present, s);
      return collisionReplace(c, static_cast<std::size_t>(p), std::move(k), std::move(x));
    }
    case Kind::BitmapIndexed: {
      auto* a = asArray(t);
      const Bitmap bit = mask(h, s);
      if (!(a->bitmap & bit)) return insertPath<PlainInsert>(t, h, k, x, present, s);
      const auto i = static_cast<std::size_t>(sparseIndex(a->bitmap, bit));
      return copyWithChild(a, i, insertExistingPath(a->slots()[i], p, h, k, x, nextShift(s)));
    }
    case Kind::Full: {
      auto* a = asArray(t);
      const auto i = static_cast<std::size_t>(index(h, s));
      return copyWithChild(a, i, insertExistingPath(a->slots()[i], p, h, k, x, nextShift(s)));
    }
    case Kind::Empty:
      break;
  }
  return insertPath<PlainInsert>(t, h, k, x, present, s);
}

// At an inner node t: walks the child for h's fragment with step(child) and rebuilds t
// around the result with rebuild(t, position, bit, result); t itself when a sparse node has
// no child there or the child came back unchanged.
template <class K, class V, class Step, class Rebuild>
N<K, V>* descend(N<K, V>* t, Hash h, Shift s, Step&& step, Rebuild&& rebuild) {
  auto* a = asArray(t);
  const Bitmap bit = mask(h, s);
  std::size_t i;
  if (a->kind() == Kind::Full) {
    i = static_cast<std::size_t>(index(h, s));
  } else {
    if (!(a->bitmap & bit)) return t;
    i = static_cast<std::size_t>(sparseIndex(a->bitmap, bit));
  }
  N<K, V>* c = a->slots()[i];
  N<K, V>* c2 = step(c);
  return c2 == c ? t : rebuild(a, i, bit, c2);
}

// ---------------------------------------------------------------------------------------
// Deletion. A walk returns t itself when nothing changed, null when the subtree became
// empty, otherwise a new owned node.

// The parent's part once child i (bit `bit`) of a came back as c2 (owned, possibly null):
// drop an emptied child, collapse a sparse node left with one Leaf or Collision, turn a
// Full node that lost a child into a sparse one.
template <class K, class V>
N<K, V>* rebuildAfterDelete(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit, N<K, V>* c2) {
  const std::size_t n = a->length();
  if (a->kind() == Kind::Full) {
    if (!c2) return copyRemoveChild(a, i, fullBitmap & ~bit);
    return copyWithChild(a, i, c2);
  }
  if (!c2) {
    if (n == 1) return nullptr;
    if (n == 2) {
      N<K, V>* o = a->slots()[i == 0 ? 1 : 0];
      if (isLeafOrCollision(o)) return retainNode(o);
      return arrayOf1(a->bitmap & ~bit, retainNode(o));
    }
    return copyRemoveChild(a, i, a->bitmap & ~bit);
  }
  if (n == 1 && isLeafOrCollision(c2)) return c2;
  return copyWithChild(a, i, c2);
}

// A collision node without entry i: a leaf of the other entry when two were left.
template <class K, class V>
N<K, V>* collisionWithout(const CollisionNode<K, V>* c, std::size_t i) {
  if (c->length() == 2) return leafOf(c->hash, c->entry(i == 0 ? 1 : 0));
  return collisionRemove(c, i);
}

template <class K, class V>
std::optional<std::size_t> indexIn(const K& k, const CollisionNode<K, V>* c) {
  const std::size_t n = c->length();
  for (std::size_t i = 0; i < n; ++i)
    if (k == c->entry(i).key) return i;
  return std::nullopt;
}

template <class K, class V>
N<K, V>* deletePath(N<K, V>* t, Hash h, const K& k, Shift s) {
  switch (kindOf(t)) {
    case Kind::Empty:
      return t;
    case Kind::Leaf: {
      auto* l = asLeaf(t);
      return l->hashMayBe(h) && l->entry.key == k ? nullptr : t;
    }
    case Kind::Collision: {
      auto* c = asCollision(t);
      if (c->hash != h) return t;
      const auto i = indexIn(k, c);
      return i ? collisionWithout(c, *i) : t;
    }
    case Kind::BitmapIndexed:
    case Kind::Full:
      return descend(
          t, h, s, [&](N<K, V>* c) { return deletePath(c, h, k, nextShift(s)); },
          rebuildAfterDelete<K, V>);
  }
  return t;
}

// deleteKeyExists: follows the hash to the recorded place without key comparisons. Where
// the map does not match (a broken precondition) it falls back to deleting by equality.
template <class K, class V>
N<K, V>* deleteExistingPath(N<K, V>* t, std::int64_t p, Hash h, const K& k, Shift s) {
  switch (kindOf(t)) {
    case Kind::Empty:
      return t;
    case Kind::Leaf:
      return nullptr;
    case Kind::Collision: {
      auto* c = asCollision(t);
      if (p < 0 || static_cast<std::size_t>(p) >= c->length()) return deletePath(t, h, k, s);
      return collisionWithout(c, static_cast<std::size_t>(p));
    }
    case Kind::BitmapIndexed:
    case Kind::Full:
      return descend(
          t, h, s, [&](N<K, V>* c) { return deleteExistingPath(c, p, h, k, nextShift(s)); },
          rebuildAfterDelete<K, V>);
  }
  return t;
}

// The same deletion on a subtree held by the caller alone (see insertOwned): returns t
// (possibly changed in place), null, or a new owned node that replaces t.
template <class K, class V>
N<K, V>* deleteOwned(N<K, V>* t, Hash h, const K& k, Shift s) {
  if (!t) return t;
  if (!uniqueNode(t)) {
    N<K, V>* r = deletePath(t, h, k, s);
    if (r != t) releaseNode(t);
    return r;
  }
  switch (t->kind()) {
    case Kind::Leaf: {
      auto* l = asLeaf(t);
      if (l->hashMayBe(h) && l->entry.key == k) {
        releaseNode(t);
        return nullptr;
      }
      return t;
    }
    case Kind::Collision: {
      auto* c = asCollision(t);
      if (c->hash != h) return t;
      const auto i = indexIn(k, c);
      if (!i) return t;
      if constexpr (nothrowEntryMoves<K, V>) {
        if (c->length() > 2) {
          c->closeSlot(*i);
          return t;
        }
      }
      N<K, V>* r = collisionWithout(c, *i);
      releaseNode(t);
      return r;
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = asArray(t);
      const bool full = a->kind() == Kind::Full;
      const Bitmap bit = mask(h, s);
      if (!full && !(a->bitmap & bit)) return t;
      const auto i = static_cast<std::size_t>(full ? index(h, s) : sparseIndex(a->bitmap, bit));
      N<K, V>** slots = a->slots();
      N<K, V>* c = slots[i];
      N<K, V>* c2 = deleteOwned(c, h, k, nextShift(s));
      if (c2 == c) return t;
      const std::size_t n = a->length();
      if (c2) {
        slots[i] = c2;
        if (!full && n == 1 && isLeafOrCollision(c2)) {
          ArrayNode<K, V>::freeShell(a);
          return c2;
        }
        return t;
      }
      // The child is gone: close the gap in place.
      if (!full && n == 1) {
        ArrayNode<K, V>::freeShell(a);
        return nullptr;
      }
      if (!full && n == 2 && isLeafOrCollision(slots[i == 0 ? 1 : 0])) {
        N<K, V>* o = slots[i == 0 ? 1 : 0];
        ArrayNode<K, V>::freeShell(a);
        return o;
      }
      a->closeSlot(i);
      a->bitmap = (full ? fullBitmap : a->bitmap) & ~bit;
      a->becomeKind(Kind::BitmapIndexed);
      return t;
    }
    case Kind::Empty:
      break;
  }
  return t;
}

// Wraps a walk result at the root: the same map when nothing changed.
template <class K, class V>
inline HashMap<K, V> rootResult(const HashMap<K, V>& m, N<K, V>* r) {
  if (r == m.root()) return m;
  return HashMap<K, V>(NodeRef<K, V>::adopt(r));
}

// Calls f with the evaluated forms of lazy arguments and returns its result as V.
template <class V, class F, class... A>
inline V applyForced(F& f, const A&... args) {
  return V(f(args.force()...));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Trie helpers.

// Full over the array when the bitmap is fullBitmap, BitmapIndexed with the bitmap
// otherwise. The array node is fresh (held by the caller alone).
template <class K, class V>
inline NodeRef<K, V> bitmapIndexedOrFull(Bitmap b, base::Ref<ArrayNode<K, V>> children) {
  children->becomeKind(b == fullBitmap ? Kind::Full : Kind::BitmapIndexed);
  children->bitmap = b;
  return NodeRef<K, V>(std::move(children));
}

// The subtree at shift s holding a new leaf (h1, k1, x1) and the Leaf or Collision t2 of
// hash h2. Requires h1 != h2 (checked in debug builds; with equal hashes the new entry
// joins t2 in a collision node).
template <class K, class V>
inline NodeRef<K, V> two(Shift s, Hash h1, std::type_identity_t<K> k1,
                         std::type_identity_t<base::Lazy<V>> x1, Hash h2, NodeRef<K, V> t2) {
  Node<K, V>* r = detail::twoRaw(s, h1, std::move(k1), std::move(x1), h2, t2.get());
  (void)t2.leak();  // consumed by twoRaw
  return NodeRef<K, V>::adopt(r);
}

// The collision node h [e1, e2].
template <class K, class V>
inline NodeRef<K, V> collision(Hash h, const L<K, V>& e1, const L<K, V>& e2) {
  K k = e2.key;
  base::Lazy<V> v = e2.value;
  return NodeRef<K, V>::adopt(detail::collision2(h, e1, std::move(k), std::move(v)));
}

// ---------------------------------------------------------------------------------------
// Lookup.

// Absent (null) or the stored value, without allocating.
template <class K, class V>
inline const base::Lazy<V>* lookupRaw(const std::type_identity_t<K>& k, const HashMap<K, V>& m) {
  const Hash h = hash(k);
  std::int64_t pos;
  const L<K, V>* e = detail::findEntry(h, k, m.root(), pos);
  return e ? &e->value : nullptr;
}

template <class K, class V>
inline std::optional<base::Lazy<V>> lookup(const std::type_identity_t<K>& k,
                                           const HashMap<K, V>& m) {
  if (const auto* v = lookupRaw(k, m)) return *v;
  return std::nullopt;
}

template <class K, class V>
inline bool member(const std::type_identity_t<K>& k, const HashMap<K, V>& m) {
  return lookupRaw(k, m) != nullptr;
}

// m !? k
template <class K, class V>
inline std::optional<base::Lazy<V>> find(const HashMap<K, V>& m, const std::type_identity_t<K>& k) {
  return lookup(k, m);
}

// The stored value, evaluated; the default when k is absent.
template <class K, class V>
inline V findWithDefault(const std::type_identity_t<V>& d, const std::type_identity_t<K>& k,
                         const HashMap<K, V>& m) {
  if (const auto* v = lookupRaw(k, m)) return v->force();
  return d;
}
template <class K, class V>
inline V lookupDefault(const std::type_identity_t<V>& d, const std::type_identity_t<K>& k,
                       const HashMap<K, V>& m) {
  return findWithDefault(d, k, m);
}

// m ! k: the stored value, evaluated; fails with "Data.HashMap.Internal.(!): key not found"
// and the call sites of the raise and of the caller.
template <class K, class V>
inline const V& at(const HashMap<K, V>& m, const std::type_identity_t<K>& k,
                   const std::source_location& caller = std::source_location::current()) {
  if (const auto* v = lookupRaw(k, m)) return v->force();
  detail::keyNotFound(caller);
}

// Lookups with the key's hash already computed (h must be hash(k)).
template <class K, class V>
inline LookupHit<V> lookupRecordCollisionRaw(Hash h, const std::type_identity_t<K>& k,
                                             const HashMap<K, V>& m) {
  LookupHit<V> r;
  if (const L<K, V>* e = detail::findEntry(h, k, m.root(), r.position)) r.value = &e->value;
  return r;
}
template <class K, class V>
inline LookupRes<V> lookupRecordCollision(Hash h, const std::type_identity_t<K>& k,
                                          const HashMap<K, V>& m) {
  if (auto r = lookupRecordCollisionRaw(h, k, m)) return Present<V>{*r.value, r.position};
  return Absent{};
}
template <class K, class V>
inline std::optional<base::Lazy<V>> lookup_(Hash h, const std::type_identity_t<K>& k,
                                            const HashMap<K, V>& m) {
  if (auto r = lookupRecordCollisionRaw(h, k, m)) return *r.value;
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Insertion. The rvalue overloads update in place the nodes that the given map alone
// holds (a map nobody else shares); the result is the same as the persistent form.
// When a key's hash, equality, copy or move throws, or a node allocation fails, the
// persistent forms leave their map unchanged and the rvalue forms leave the given map
// valid with every entry it held (a node is replaced only once its replacement is built).

// insert' : the key's hash h already computed.
template <class K, class V>
HashMap<K, V> insert_(Hash h, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                      const HashMap<K, V>& m) {
  detail::StoreNew<V> present{v};
  return detail::insertPersistent<detail::PlainInsert>(m, h, k, v, present);
}
template <class K, class V>
HashMap<K, V> insert_(Hash h, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                      HashMap<K, V>&& m) {
  detail::StoreNew<V> present{v};
  return detail::insertConsuming<detail::PlainInsert>(std::move(m), h, k, v, present);
}

template <class K, class V>
HashMap<K, V> insert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                     const HashMap<K, V>& m) {
  const Hash h = hash(k);
  return insert_(h, std::move(k), std::move(v), m);
}
template <class K, class V>
HashMap<K, V> insert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                     HashMap<K, V>&& m) {
  const Hash h = hash(k);
  return insert_(h, std::move(k), std::move(v), std::move(m));
}

// k is known to be absent from m.
template <class K, class V>
HashMap<K, V> insertNewKey(Hash h, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                           const HashMap<K, V>& m) {
  detail::StoreNew<V> present{v};
  return detail::insertPersistent<detail::NewKeyInsert>(m, h, k, v, present);
}

// k is present at position p as lookupRecordCollisionRaw(h, k, m) reported.
template <class K, class V>
HashMap<K, V> insertKeyExists(std::int64_t p, Hash h, std::type_identity_t<K> k,
                              std::type_identity_t<base::Lazy<V>> v, const HashMap<K, V>& m) {
  auto* t = detail::rootOf(m);
  return detail::rootResult(m, detail::insertExistingPath(t, p, h, k, v, 0));
}

// ---------------------------------------------------------------------------------------
// Deletion.

// delete' : the key's hash h already computed.
template <class K, class V>
HashMap<K, V> delete_(Hash h, const std::type_identity_t<K>& k, const HashMap<K, V>& m) {
  auto* t = detail::rootOf(m);
  return detail::rootResult(m, detail::deletePath(t, h, k, 0));
}
template <class K, class V>
HashMap<K, V> delete_(Hash h, const std::type_identity_t<K>& k, HashMap<K, V>&& m) {
  auto* t = detail::rootOf(m);
  if (t && !uniqueNode(t)) return delete_(h, k, static_cast<const HashMap<K, V>&>(m));
  auto* r = detail::deleteOwned(t, h, k, 0);
  (void)std::move(m).rootRef().leak();  // consumed by the walk
  return HashMap<K, V>(NodeRef<K, V>::adopt(r));
}

template <class K, class V>
HashMap<K, V> delete_(const std::type_identity_t<K>& k, const HashMap<K, V>& m) {
  return delete_(hash(k), k, m);
}
template <class K, class V>
HashMap<K, V> delete_(const std::type_identity_t<K>& k, HashMap<K, V>&& m) {
  return delete_(hash(k), k, std::move(m));
}

// k is present at position p as lookupRecordCollisionRaw(h, k, m) reported.
template <class K, class V>
HashMap<K, V> deleteKeyExists(std::int64_t p, Hash h, const std::type_identity_t<K>& k,
                              const HashMap<K, V>& m) {
  auto* t = detail::rootOf(m);
  return detail::rootResult(m, detail::deleteExistingPath(t, p, h, k, 0));
}

// ---------------------------------------------------------------------------------------
// Collision arrays. An entries array is the entries of a collision node; an edited array
// comes back as a new collision node with the same hash. Searches call equality with the
// searched key on the left. Combining functions take and return the stored
// base::Lazy<V> objects; what they return is stored as it is.

template <class K, class V>
std::optional<std::int64_t> indexOf(const std::type_identity_t<K>& k, std::span<const L<K, V>> a) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (k == a[i].key) return static_cast<std::int64_t>(i);
  return std::nullopt;
}

// The entry whose key equals k becomes (k, f(k, v, old)); without one, (k, v) is appended.
template <class K, class V, class F>
NodeRef<K, V> updateOrSnocWithKey(F&& f, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v,
                                  const CollisionNode<K, V>& a) {
  if (const auto i = detail::indexIn(k, &a)) {
    base::Lazy<V> r =
        f(static_cast<const K&>(k), static_cast<const base::Lazy<V>&>(v), a.entry(*i).value);
    return NodeRef<K, V>::adopt(detail::collisionReplace(&a, *i, std::move(k), std::move(r)));
  }
  return NodeRef<K, V>::adopt(detail::collisionSnoc(&a, std::move(k), std::move(v)));
}

// updateWith# : the entry whose key equals k becomes (k, f(old)); the very same node when
// k is absent or f returns the stored value object.
template <class K, class V, class F>
NodeRef<K, V> updateWithRaw(F&& f, std::type_identity_t<K> k, const CollisionNode<K, V>& a) {
  auto* self = const_cast<CollisionNode<K, V>*>(&a);
  const auto i = detail::indexIn(k, &a);
  if (!i) return NodeRef<K, V>::share(self);
  base::Lazy<V> r = f(a.entry(*i).value);
  if (base::identical(r, a.entry(*i).value)) return NodeRef<K, V>::share(self);
  return NodeRef<K, V>::adopt(detail::collisionReplace(&a, *i, std::move(k), std::move(r)));
}

// The entries of a1 (those whose key a2 also holds combined as (k1, f(k1, x1, x2))), then
// the entries of a2 whose key a1 lacks, in a2's order. The result has a1's hash.
template <class K, class V, class F>
NodeRef<K, V> updateOrConcatWithKey(F&& f, const CollisionNode<K, V>& a1,
                                    const CollisionNode<K, V>& a2) {
  using E = L<K, V>;
  const std::size_t p = a1.length(), q = a2.length();
  std::vector<std::int64_t> at(q);
  std::size_t extra = 0;
  for (std::size_t j = 0; j < q; ++j) {
    const auto i = indexOf<K, V>(a2.entry(j).key, a1.entries());
    at[j] = i ? *i : -1;
    extra += !i;
  }
  std::vector<std::optional<base::Lazy<V>>> combined(p);
  for (std::size_t j = 0; j < q; ++j) {
    if (at[j] < 0) continue;
    const E& e1 = a1.entry(static_cast<std::size_t>(at[j]));
    combined[static_cast<std::size_t>(at[j])] = f(e1.key, e1.value, a2.entry(j).value);
  }
  std::vector<std::size_t> tail;
  tail.reserve(extra);
  for (std::size_t j = 0; j < q; ++j)
    if (at[j] < 0) tail.push_back(j);
  return NodeRef<K, V>::adopt(
      CollisionNode<K, V>::build(a1.hash, p + extra, [&](std::size_t i, E* s) {
        if (i >= p)
          new (s) E(a2.entry(tail[i - p]));
        else if (combined[i])
          new (s) E{a1.entry(i).key, *combined[i]};
        else
          new (s) E(a1.entry(i));
      }));
}

// A copy of the 32 children of a Full node with child i replaced by x.
template <class K, class V>
NodeRef<K, V> update32(const ArrayNode<K, V>& a, std::int64_t i, NodeRef<K, V> x) {
  assert(a.length() == 32 && i >= 0 && i < 32);
  return NodeRef<K, V>::adopt(detail::copyWithChild(&a, static_cast<std::size_t>(i), x.leak()));
}
template <class K, class V>
NodeRef<K, V> update32M(const ArrayNode<K, V>& a, std::int64_t i, NodeRef<K, V> x) {
  return update32(a, i, std::move(x));
}
// update32With' : child i replaced by g(child i).
template <class K, class V, class G>
NodeRef<K, V> update32With_(const ArrayNode<K, V>& a, std::int64_t i, G&& g) {
  assert(a.length() == 32 && i >= 0 && i < 32);
  NodeRef<K, V> c = g(a.child(static_cast<std::size_t>(i)).node());
  return update32(a, i, std::move(c));
}

// ---------------------------------------------------------------------------------------
// Alteration.

// The engine of insertWith: an absent key gets x; a present value old becomes g(old) under
// the new key, the very same map when g returns the stored value object.
template <class K, class V, class G>
HashMap<K, V> insertModifying(std::type_identity_t<base::Lazy<V>> x, G&& g,
                              std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = hash(k);
  return detail::insertPersistent<detail::ModifyInsert>(m, h, k, x, g);
}

// An existing value old becomes the deferred f(v, old); an absent key gets v.
template <class K, class V, class F>
HashMap<K, V> insertWith(F f, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                         const HashMap<K, V>& m) {
  auto g = [&](const base::Lazy<V>& old) {
    return base::Lazy<V>::deferAfter(
        old, [f, v, old]() mutable { return detail::applyForced<V>(f, v, old); });
  };
  const Hash h = hash(k);
  return detail::insertPersistent<detail::CombineInsert>(m, h, k, v, g);
}
template <class K, class V, class F>
HashMap<K, V> insertWith(F f, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                         HashMap<K, V>&& m) {
  auto g = [&](const base::Lazy<V>& old) {
    return base::Lazy<V>::deferAfter(
        old, [f, v, old]() mutable { return detail::applyForced<V>(f, v, old); });
  };
  const Hash h = hash(k);
  return detail::insertConsuming<detail::CombineInsert>(std::move(m), h, k, v, g);
}

namespace detail {
// How an adjust walk treats what it did not change.
enum class AdjustCopy {
  // t itself when k is absent or g returns the stored value object (adjust#).
  WhenChanged,
  // t itself only where the key's place is empty; otherwise every node from t down to the
  // key (or to where its absence shows) is new (the strict adjust).
  Always,
};

// The adjust walk: the value under k becomes g(old) with the new key, g taking and
// returning the stored value object; what stays is shared as Copy says.
template <AdjustCopy Copy, class K, class V, class G>
N<K, V>* adjustPath(N<K, V>* t, Hash h, K& k, G& g, Shift s) {
  constexpr bool keepSame = Copy == AdjustCopy::WhenChanged;
  switch (kindOf(t)) {
    case Kind::Empty:
      return t;
    case Kind::Leaf: {
      auto* l = asLeaf(t);
      if (!l->hashMayBe(h) || !(l->entry.key == k)) return t;
      base::Lazy<V> v = g(static_cast<const base::Lazy<V>&>(l->entry.value));
      if (keepSame && base::identical(v, l->entry.value)) return t;
      return LeafNode<K, V>::make(h, std::move(k), std::move(v));
    }
    case Kind::Collision: {
      auto* c = asCollision(t);
      if (c->hash != h) return t;
      const auto i = indexIn(k, c);
      if (!i) {
        if constexpr (keepSame) return t;
        return CollisionNode<K, V>::make(c->hash, c->entries());  // same entries, new node
      }
      base::Lazy<V> v = g(static_cast<const base::Lazy<V>&>(c->entry(*i).value));
      if (keepSame && base::identical(v, c->entry(*i).value)) return t;
      return collisionReplace(c, *i, std::move(k), std::move(v));
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = asArray(t);
      std::size_t i;
      if (a->kind() == Kind::Full) {
        i = static_cast<std::size_t>(index(h, s));
      } else {
        const Bitmap bit = mask(h, s);
        if (!(a->bitmap & bit)) return t;
        i = static_cast<std::size_t>(sparseIndex(a->bitmap, bit));
      }
      N<K, V>* c = a->slots()[i];
      N<K, V>* c2 = adjustPath<Copy>(c, h, k, g, nextShift(s));
      if (c2 == c) {
        if constexpr (keepSame) return t;
        c2 = retainNode(c);
      }
      return copyWithChild(a, i, c2);
    }
  }
  return t;
}
}  // namespace detail

// adjust# : g takes and returns the stored value object.
template <class K, class V, class G>
HashMap<K, V> adjustRaw(G&& g, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = hash(k);
  auto* t = detail::rootOf(m);
  return detail::rootResult(m, detail::adjustPath<detail::AdjustCopy::WhenChanged>(t, h, k, g, 0));
}

// The value under k becomes the deferred f(old); the very same map when k is absent.
template <class K, class V, class F>
HashMap<K, V> adjust(F f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  auto g = [&](const base::Lazy<V>& old) {
    return base::Lazy<V>::deferAfter(old,
                                     [f, old]() mutable { return detail::applyForced<V>(f, old); });
  };
  return adjustRaw(g, std::move(k), m);
}

// f receives the stored value (absent: nothing) and returns the optional new value
// (anything convertible to std::optional<base::Lazy<V>>): nothing deletes the key, the
// stored value object itself leaves the very same map.
template <class K, class V, class F>
HashMap<K, V> alter(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = hash(k);
  const auto r = lookupRecordCollisionRaw(h, k, m);
  if (!r) {
    std::optional<base::Lazy<V>> o = f(std::optional<base::Lazy<V>>());
    if (!o) return m;
    return insertNewKey(h, std::move(k), std::move(*o), m);
  }
  const base::Lazy<V> old = *r.value;
  std::optional<base::Lazy<V>> o = f(std::optional<base::Lazy<V>>(old));
  if (!o) return deleteKeyExists(r.position, h, k, m);
  if (base::identical(*o, old)) return m;
  return insertKeyExists(r.position, h, std::move(k), std::move(*o), m);
}

// f receives the stored value and returns the optional new value; the very same map
// when k is absent (f is not called) or f returns the stored value object.
template <class K, class V, class F>
HashMap<K, V> update(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  return alter(
      [&](const std::optional<base::Lazy<V>>& o) -> std::optional<base::Lazy<V>> {
        if (!o) return std::nullopt;
        return f(*o);
      },
      std::move(k), m);
}

// The value under a key as the general alterF hands it to its function: looked up on first
// use, at most once. It reads like a std::optional<base::Lazy<V>> and converts to one.
template <class V>
class DeferredLookup {
 public:
  using Result = std::optional<base::Lazy<V>>;
  explicit DeferredLookup(base::Lazy<Result> found) : found_(std::move(found)) {}

  const Result& get() const { return found_.force(); }
  operator Result() const { return get(); }
  bool has_value() const { return get().has_value(); }
  explicit operator bool() const { return has_value(); }
  const base::Lazy<V>& operator*() const { return *get(); }
  const base::Lazy<V>* operator->() const { return &*get(); }
  const base::Lazy<V>& value() const { return get().value(); }
  // Whether the lookup has run.
  bool isEvaluated() const noexcept { return found_.isEvaluated(); }

 private:
  base::Lazy<Result> found_;
};

// Functorial alteration: f maps the value under k (absent: nothing) to a context value of
// an optional new value, F<optional>, for any context with a base::Functor table; the
// result is F<HashMap>, the context's fmap of the decision below over f's result. The
// optional results may be std::optional<base::Lazy<V>> or std::optional<V>.
//
// alterFEager looks k up at once and decides by the table of alter: nothing for an absent
// key keeps the very map, a value inserts a new key, nothing for a present key deletes it
// at the recorded place, the stored value object itself keeps the very map, another value
// replaces it at the recorded place.
template <class K, class V, class F>
auto alterFEager(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = hash(k);
  const auto r = lookupRecordCollisionRaw(h, k, m);
  std::optional<base::Lazy<V>> old;
  if (r) old = *r.value;
  auto decide = [m, k, h, old, position = r.position](const auto& res) -> HashMap<K, V> {
    std::optional<base::Lazy<V>> o = res;
    if (!old) return o ? insertNewKey(h, k, std::move(*o), m) : m;
    if (!o) return deleteKeyExists(position, h, k, m);
    if (base::identical(*o, *old)) return m;
    return insertKeyExists(position, h, k, std::move(*o), m);
  };
  return base::fmap(std::move(decide), f(std::optional<base::Lazy<V>>(old)));
}

// alterFWeird: two further values of f's result type, never looked at, then as alterFEager.
template <class K, class V, class FA, class F>
auto alterFWeird(const FA&, const FA&, F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  return alterFEager<K, V>(std::forward<F>(f), std::move(k), m);
}

// The general form: f receives the value under k as a DeferredLookup, so a function that
// ignores it causes no lookup. A new value is inserted with insert'; nothing runs the
// lookup (once) and keeps the very map when k is absent, or deletes k when it is present.
template <class K, class V, class F>
auto alterF(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = hash(k);
  using Result = std::optional<base::Lazy<V>>;
  const auto found = base::Lazy<Result>::defer([m, k, h]() -> Result {
    if (const auto r = lookupRecordCollisionRaw(h, k, m)) return *r.value;
    return std::nullopt;
  });
  auto decide = [m, k, h, found](const auto& res) -> HashMap<K, V> {
    std::optional<base::Lazy<V>> o = res;
    if (o) return insert_(h, k, std::move(*o), m);
    return found.force() ? delete_(h, k, m) : m;
  };
  return base::fmap(std::move(decide), f(DeferredLookup<V>(found)));
}

// A deferred value whose evaluation fails with "Data.HashMap.alterF internal error: hit
// test_bottom"; no operation evaluates it.
template <class T>
const base::Lazy<T>& test_bottom() {
  static const base::Lazy<T> bottom = base::Lazy<T>::defer([]() -> T { detail::hitTestBottom(); });
  return bottom;
}
// bogus# : every call fails with "Data.HashMap.alterF internal error: hit bogus#".
template <class T>
[[noreturn]] T bogusRaw() {
  detail::hitBogus();
}

// ---------------------------------------------------------------------------------------
// Building in place.

// Inserts into a map that the caller gives up; nodes held by it alone are written in
// place, shared ones are copied, so no other holder of any part of m sees a change. The map
// is taken by reference, so that when the insertion fails (a key's hash, equality, copy or
// move throws, or an allocation fails) the caller's map still holds every entry it had.
// Given a map the caller keeps (an lvalue), the insertion is the persistent one.
template <class K, class V>
HashMap<K, V> unsafeInsert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                           HashMap<K, V>&& m) {
  return insert(std::move(k), std::move(v), std::move(m));
}
template <class K, class V>
HashMap<K, V> unsafeInsert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                           const HashMap<K, V>& m) {
  return insert(std::move(k), std::move(v), m);
}

// As unsafeInsert; a present key's value becomes c(k, v, old) (a base::Lazy<V> stored as
// it is) under the new key.
template <class K, class V, class C>
HashMap<K, V> unsafeInsertWithKey(C&& c, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v, HashMap<K, V>&& m) {
  auto present = [&](const base::Lazy<V>& old) -> base::Lazy<V> {
    return c(static_cast<const K&>(k), static_cast<const base::Lazy<V>&>(v), old);
  };
  const Hash h = hash(k);
  return detail::insertConsuming<detail::CombineInsert>(std::move(m), h, k, v, present);
}
template <class K, class V, class C>
HashMap<K, V> unsafeInsertWithKey(C&& c, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v, const HashMap<K, V>& m) {
  HashMap<K, V> shared = m;  // a second holder: the insertion copies the path
  return unsafeInsertWithKey(std::forward<C>(c), std::move(k), std::move(v), std::move(shared));
}

namespace detail {
template <class T>
struct UnLazy {
  using type = T;
};
template <class T>
struct UnLazy<base::Lazy<T>> {
  using type = T;
};
template <class R>
using PairKey = std::remove_cvref_t<std::tuple_element_t<0, std::ranges::range_value_t<R>>>;
template <class R>
using PairValue = typename UnLazy<
    std::remove_cvref_t<std::tuple_element_t<1, std::ranges::range_value_t<R>>>>::type;

// Folds the pairs into a private accumulator with ins(acc&&, key, value).
template <class K, class V, class R, class Ins>
HashMap<K, V> buildFrom(R&& pairs, Ins ins) {
  HashMap<K, V> acc;
  for (auto&& p : pairs) {
    auto&& [k, v] = p;
    acc = ins(std::move(acc), K(k), base::Lazy<V>(v));
  }
  return acc;
}
}  // namespace detail

// The map of the pairs; for equal keys the later pair wins.
template <class K, class V, std::ranges::input_range R>
HashMap<K, V> fromList(R&& pairs) {
  return detail::buildFrom<K, V>(std::forward<R>(pairs),
                                 [](HashMap<K, V>&& acc, K k, base::Lazy<V> v) {
                                   return insert(std::move(k), std::move(v), std::move(acc));
                                 });
}
template <std::ranges::input_range R>
auto fromList(R&& pairs) {
  return fromList<detail::PairKey<R>, detail::PairValue<R>>(std::forward<R>(pairs));
}
template <class K, class V>
HashMap<K, V> fromList(std::initializer_list<std::pair<K, V>> pairs) {
  return fromList<K, V>(std::span(pairs.begin(), pairs.size()));
}

namespace detail {
// Builds from pairs with unsafeInsertWithKey; for a present key the stored value becomes
// defer(k, later value, value so far), a deferred computation.
template <class K, class V, class R, class Defer>
HashMap<K, V> buildCombining(R&& pairs, Defer defer) {
  auto c = [&defer](const K& k, const base::Lazy<V>& v, const base::Lazy<V>& old) {
    return defer(k, v, old);
  };
  return buildFrom<K, V>(std::forward<R>(pairs), [&c](HashMap<K, V>&& acc, K k, base::Lazy<V> v) {
    return unsafeInsertWithKey(c, std::move(k), std::move(v), std::move(acc));
  });
}
}  // namespace detail

// For equal keys the later pair's key is kept and the value becomes the deferred
// f(k, later value, value so far).
template <class K, class V, std::ranges::input_range R, class F>
HashMap<K, V> fromListWithKey(F f, R&& pairs) {
  return detail::buildCombining<K, V>(
      std::forward<R>(pairs), [&f](const K& k, const base::Lazy<V>& v, const base::Lazy<V>& old) {
        return base::Lazy<V>::deferAfter(
            old, [f, k, v, old]() mutable { return V(f(k, v.force(), old.force())); });
      });
}
template <class F, std::ranges::input_range R>
auto fromListWithKey(F f, R&& pairs) {
  return fromListWithKey<detail::PairKey<R>, detail::PairValue<R>>(std::move(f),
                                                                   std::forward<R>(pairs));
}

// For equal keys the later pair's key is kept and the value becomes the deferred
// f(later value, value so far).
template <class K, class V, std::ranges::input_range R, class F>
HashMap<K, V> fromListWith(F f, R&& pairs) {
  return detail::buildCombining<K, V>(
      std::forward<R>(pairs), [&f](const K&, const base::Lazy<V>& v, const base::Lazy<V>& old) {
        return base::Lazy<V>::deferAfter(
            old, [f, v, old]() mutable { return detail::applyForced<V>(f, v, old); });
      });
}
template <class F, std::ranges::input_range R>
auto fromListWith(F f, R&& pairs) {
  return fromListWith<detail::PairKey<R>, detail::PairValue<R>>(std::move(f),
                                                                std::forward<R>(pairs));
}

// The map under new keys g(k), built anew in the source's trie order (g is called once per
// entry, in that order); values are the source's value objects. For keys that g makes
// equal, the entry later in trie order wins.
template <class K, class V, class G>
auto mapKeys(G&& g, const HashMap<K, V>& m) {
  using K2 = std::remove_cvref_t<std::invoke_result_t<G&, const K&>>;
  HashMap<K2, V> acc;
  for (const L<K, V>& e : m) acc = insert(K2(g(e.key)), e.value, std::move(acc));
  return acc;
}

}  // namespace Data::HashMap::Internal
