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
#include <cstring>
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
#include "qxbase/NoDestroy.hpp"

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
  Internal::forEachLeafOrCollision(
      m.root(), [&](Child<K, V> t) { n += static_cast<std::int64_t>(Internal::entryCount(t)); });
  return n;
}

template <class K, class V>
inline HashMap<K, V> singleton(K k, base::Lazy<V> v) {
  const Hash h = Internal::hash(k);
  return HashMap<K, V>(Internal::newLeaf<K, V>(h, std::move(k), std::move(v)));
}
template <class K, class V>
inline HashMap<K, V> singleton(K k, V v) {
  return Internal::singleton<K, V>(std::move(k), base::Lazy<V>(std::move(v)));
}

// ---------------------------------------------------------------------------------------
// Node-building steps shared by the walks. Raw pointers carry one reference; a function
// that receives an owned pointer releases it when it fails.

namespace detail {

template <class K, class V>
using N = Node<K, V>;
template <class K, class V>
using Owned = NodeRef<K, V>;  // scope guard for an owned pointer
template <class K, class V>
using E = InlineEntry<K, V>;

// The root of a map as a walk takes it (walks change reference counts, never the nodes of
// a shared map).
template <class K, class V>
inline N<K, V>* rootOf(const HashMap<K, V>& m) noexcept {
  return const_cast<N<K, V>*>(m.root());
}

template <class K, class V>
inline constexpr bool nothrowEntryMoves = std::is_nothrow_move_assignable_v<K>&&
    std::is_nothrow_move_assignable_v<base::Lazy<V>>&& std::is_nothrow_move_constructible_v<K>&&
        std::is_nothrow_move_constructible_v<base::Lazy<V>>;

// What a new slot of a copied inner node holds: a node (owned by the caller until the copy
// succeeds), or an entry made in place by make(E*) (nothing is made when the copy fails
// before it). A Leaf node, where entries are held inline, is taken apart into an entry.
template <class K, class V>
struct NodeSlot {
  N<K, V>* node;
  bool isEntry() const noexcept {
    if constexpr (storesInline<K, V>) return node && node->kind() == Kind::Leaf;
    return false;
  }
  void make(E<K, V>* p) const {
    const auto* l = Internal::asLeaf(node);
    new (p) E<K, V>(l->hash(), l->entry);
  }
  void done() const noexcept {
    if (isEntry()) Internal::releaseNode(node);  // taken apart
  }
  N<K, V>* pointer() const noexcept { return node; }
};
template <class K, class V, class Make>
struct EntrySlot {
  Make& mk;
  static constexpr bool isEntry() noexcept { return true; }
  void make(E<K, V>* p) const { mk(p); }
  void done() const noexcept {}
  N<K, V>* pointer() const noexcept { return nullptr; }
};
template <class K, class V, class Make>
EntrySlot<K, V, Make> entrySlot(Make& mk) {
  return EntrySlot<K, V, Make>{mk};
}

enum class Edit { Replace, Insert, Remove };

// A copy of the inner node a, at its exact size, with kind and bitmap given, where slot i
// (fragment bit `bit`) is replaced by, or gets inserted before it, the new slot ns, or is
// removed. Entries are copied, child pointers shared. On failure (an entry's copy, the
// allocation) nothing changes and the new slot's node is the caller's still.
template <Edit Op, class K, class V, class S>
N<K, V>* copyEdit(const ArrayNode<K, V>* a, Kind kind, Bitmap bitmap, std::size_t i, Bitmap bit,
                  const S& ns) {
  using Ent = E<K, V>;
  const std::uint32_t m = a->inlineMap();
  const std::size_t n = a->length();
  const bool newEntry = Op != Edit::Remove && ns.isEntry();
  const bool oldEntry = Op != Edit::Insert && a->isEntryBit(bit);
  assert(!newEntry || (bit != 0 && bit <= fullBitmap));
  const auto b32 = static_cast<std::uint32_t>(bit);
  const std::uint32_t m2 = newEntry ? (m | b32) : (m & ~b32);
  std::size_t n2 = n;
  if constexpr (Op == Edit::Insert) n2 = n + 1;
  if constexpr (Op == Edit::Remove) n2 = n - 1;
  const auto ne2 = static_cast<std::size_t>(popCount(m2));
  const std::size_t np2 = n2 - ne2;
  ArrayNode<K, V>* r = ArrayNode<K, V>::allocate(kind, static_cast<std::uint32_t>(bitmap), m2, n2,
                                                 ArrayNode<K, V>::payloadFor(ne2, np2));
  // Entries: those before slot i, the new one, those after.
  const Ent* s = a->entries();
  const std::size_t ne = a->entryCount();
  const std::size_t ei = a->entriesBelow(bit);
  Ent* d = r->entryStorage();
  std::size_t made = 0;
  try {
    // `made` counts an entry only once its constructor has returned. The copy constructor
    // per entry: copying the runs as bytes (copyEntries, as the union does) measured 4-12%
    // slower for persistent insertion and deletion of int64 maps.
    for (; made < ei; ++made) new (d + made) Ent(s[made]);
    if (newEntry) {
      ns.make(d + made);
      ++made;
    }
    for (std::size_t j = ei + (oldEntry ? 1 : 0); j < ne; ++j, ++made) new (d + made) Ent(s[j]);
  } catch (...) {
    std::destroy_n(d, made);
    ArrayNode<K, V>::freeShell(r);
    throw;
  }
  // Pointers: likewise; the children's counts are fetched before the increments (in the
  // same two runs as the copies: a test per pointer for the skipped slot cost more).
  N<K, V>* const* p = a->pointers();
  const std::size_t np = n - ne;
  const std::size_t pi = i - ei;
  N<K, V>** q = r->pointerStorage(ne2);
  const std::size_t skip = (Op != Edit::Insert && !oldEntry) ? 1 : 0;
  for (std::size_t j = 0; j < pi; ++j) __builtin_prefetch(p[j], 1);
  for (std::size_t j = pi + skip; j < np; ++j) __builtin_prefetch(p[j], 1);
  for (std::size_t j = 0; j < pi; ++j) *q++ = Internal::retainNode(p[j]);
  if (Op != Edit::Remove && !newEntry) *q++ = ns.pointer();
  for (std::size_t j = pi + skip; j < np; ++j) *q++ = Internal::retainNode(p[j]);
  ns.done();
  return r;
}

// Runs a copyEdit whose new slot is the owned node c (released when the copy fails).
template <Edit Op, class K, class V>
N<K, V>* copyEditNode(const ArrayNode<K, V>* a, Kind kind, Bitmap bitmap, std::size_t i, Bitmap bit,
                      N<K, V>* c) {
  Owned<K, V> g = Owned<K, V>::adopt(c);
  N<K, V>* r = detail::copyEdit<Op>(a, kind, bitmap, i, bit, NodeSlot<K, V>{c});
  (void)g.leak();
  return r;
}

// A sparse node of one child.
template <class K, class V>
N<K, V>* arrayOf1(Bitmap b, N<K, V>* c) {
  Owned<K, V> g = Owned<K, V>::adopt(c);
  if (b <= fullBitmap && (!storesInline<K, V> || Internal::kindOf(c) != Kind::Leaf)) {
    // A pointer slot: laid out directly.
    ArrayNode<K, V>* a = ArrayNode<K, V>::allocate(
        Kind::BitmapIndexed, static_cast<std::uint32_t>(b), 0, 1, sizeof(N<K, V>*));
    *a->pointerStorage(0) = g.leak();
    return a;
  }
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

// A copy of a with slot i (fragment bit `bit`) holding c (owned); the other slots are
// shared or copied.
template <class K, class V>
N<K, V>* copyWithChild(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit, N<K, V>* c) {
  assert(i < a->length());
  return detail::copyEditNode<Edit::Replace>(a, a->kind(), a->bitmap, i, bit, c);
}

// A copy of a with c (owned) inserted at position i and bit set in the bitmap; Full when
// all 32 bits end up set.
template <class K, class V>
N<K, V>* copyInsertChild(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit, N<K, V>* c) {
  assert(i <= a->length());
  const Bitmap b = a->bitmap | bit;
  return detail::copyEditNode<Edit::Insert>(a, b == fullBitmap ? Kind::Full : Kind::BitmapIndexed,
                                            b, i, bit, c);
}

// A sparse copy of a without slot i (fragment bit `bit`), with the given bitmap.
template <class K, class V>
N<K, V>* copyRemoveChild(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit, Bitmap b) {
  assert(i < a->length());
  return detail::copyEdit<Edit::Remove>(a, Kind::BitmapIndexed, b, i, bit, NodeSlot<K, V>{nullptr});
}

// Bytes of room an inner node built in place gets: the slots rounded up to 32 bytes (four
// pointers), so that growing by one slot seldom moves the node.
template <class K, class V>
constexpr std::size_t roomFor(std::size_t payload) noexcept {
  return (payload + 31) & ~std::size_t{31};
}

// Moves the slots of a (held alone) into a new node with entry map m2, length n2 and room,
// leaving the gap for the new slot i of fragment bit `bit` (entry or pointer as m2 says)
// unmade; a's storage is freed. Requires entries that move without throwing.
template <class K, class V>
ArrayNode<K, V>* regrow(ArrayNode<K, V>* a, Kind kind, std::uint32_t bitmap, std::uint32_t m2,
                        std::size_t n2, std::size_t i, Bitmap bit) {
  using Ent = E<K, V>;
  const auto ne2 = static_cast<std::size_t>(popCount(m2));
  const std::size_t payload = ArrayNode<K, V>::payloadFor(ne2, n2 - ne2);
  ArrayNode<K, V>* r = ArrayNode<K, V>::allocate(
      kind, bitmap, m2, n2, n2 >= 32 ? payload : detail::roomFor<K, V>(payload));
  const bool newEntry = (m2 & bit) != 0;
  Ent* s = a->entries();
  const std::size_t ne = a->entryCount();
  const std::size_t ei = a->entriesBelow(bit);
  Ent* d = r->entryStorage();
  const std::size_t gap = newEntry ? 1 : 0;
  if constexpr (entryCopiesAsBytes<K, V>) {
    // Their bytes are all they are: moved as bytes, nothing left to destroy.
    std::memcpy(static_cast<void*>(d), static_cast<const void*>(s), ei * sizeof(Ent));
    std::memcpy(static_cast<void*>(d + ei + gap), static_cast<const void*>(s + ei),
                (ne - ei) * sizeof(Ent));
  } else {
    for (std::size_t j = 0; j < ne; ++j) {
      new (d + j + (j >= ei ? gap : 0)) Ent(std::move(s[j]));
      s[j].~Ent();
    }
  }
  N<K, V>** p = a->pointers();
  const std::size_t np = a->pointerCount();
  const std::size_t pi = i - ei;
  N<K, V>** q = r->pointerStorage(ne2);
  if (newEntry) {
    std::memcpy(static_cast<void*>(q), p, np * sizeof(N<K, V>*));
  } else {
    std::memcpy(static_cast<void*>(q), p, pi * sizeof(N<K, V>*));
    q[pi] = nullptr;
    std::memcpy(static_cast<void*>(q + pi + 1), p + pi, (np - pi) * sizeof(N<K, V>*));
  }
  ArrayNode<K, V>::freeShell(a);
  return r;
}

// Slot i of a node held alone (a free fragment, bit) gets an entry made by mk(E*) (which
// does not throw): in place when the node has room, otherwise in a new node with room
// (a's storage is freed). Requires entries that move without throwing.
template <class K, class V, class Make>
N<K, V>* growInsertEntry(ArrayNode<K, V>* a, std::size_t i, Bitmap bit, Make&& mk) {
  using Ent = E<K, V>;
  const std::size_t n = a->length();
  const Bitmap b = a->bitmap | bit;
  const Kind kind = b == fullBitmap ? Kind::Full : Kind::BitmapIndexed;
  const std::uint32_t m2 = a->entryMap | static_cast<std::uint32_t>(bit);
  const std::size_t ei = a->entriesBelow(bit);
  if (!a->canGrowEntry()) {
    ArrayNode<K, V>* r = detail::regrow(a, kind, static_cast<std::uint32_t>(b), m2, n + 1, i, bit);
    mk(r->entryStorage() + ei);
    return r;
  }
  const std::size_t ne = a->entryCount();
  const std::size_t np = n - ne;
  // The pointers move up by one entry's bytes, then the entries after slot i by one entry.
  N<K, V>** p = a->pointers();
  std::memmove(static_cast<void*>(reinterpret_cast<std::byte*>(p) + sizeof(Ent)), p,
               np * sizeof(N<K, V>*));
  Ent* es = a->entryStorage();
  if (ei < ne) {
    if constexpr (entryCopiesAsBytes<K, V>) {
      std::memmove(static_cast<void*>(es + ei + 1), static_cast<const void*>(es + ei),
                   (ne - ei) * sizeof(Ent));
    } else {
      Ent* live = a->entries();
      new (es + ne) Ent(std::move(live[ne - 1]));
      std::move_backward(live + ei, live + ne - 1, live + ne);
      live[ei].~Ent();
    }
  }
  mk(es + ei);
  a->entryMap = m2;
  a->bitmap = static_cast<std::uint32_t>(b);
  a->becomeKind(kind);
  a->setLengthInPlace(n + 1);
  return a;
}

// Destroys the entry of the slot of fragment bit `bit` of a node held alone, closing the
// gap: the later entries move down by one, the pointers by one entry's bytes (the entry
// map still shows the slot as an entry). Returns the pointers' new place. Requires entries
// that move without throwing.
template <class K, class V>
N<K, V>** dropEntryInPlace(ArrayNode<K, V>* a, Bitmap bit) noexcept {
  using Ent = E<K, V>;
  const std::size_t ne = a->entryCount();
  const std::size_t ei = a->entriesBelow(bit);
  Ent* live = a->entries();
  if constexpr (entryCopiesAsBytes<K, V>) {
    live[ei].~Ent();
    std::memmove(static_cast<void*>(live + ei), static_cast<const void*>(live + ei + 1),
                 (ne - ei - 1) * sizeof(Ent));
  } else {
    std::move(live + ei + 1, live + ne, live + ei);
    live[ne - 1].~Ent();
  }
  N<K, V>** p = a->pointers();
  auto* to = reinterpret_cast<std::byte*>(p) - sizeof(Ent);
  std::memmove(static_cast<void*>(to), p, (a->length() - ne) * sizeof(N<K, V>*));
  return reinterpret_cast<N<K, V>**>(to);
}

// Slot i (fragment bit `bit`) of a node held alone becomes a child pointer slot: the entry
// there is destroyed and c (owned) takes its place. Requires entries that move without
// throwing; never fails.
template <class K, class V>
void entryToChildInPlace(ArrayNode<K, V>* a, std::size_t i, Bitmap bit, N<K, V>* c) noexcept {
  const std::size_t np = a->pointerCount();
  const std::size_t pi = i - a->entriesBelow(bit);
  N<K, V>** p = detail::dropEntryInPlace(a, bit);
  std::memmove(static_cast<void*>(p + pi + 1), p + pi, (np - pi) * sizeof(N<K, V>*));
  std::memcpy(static_cast<void*>(p + pi), &c, sizeof c);
  a->entryMap &= ~static_cast<std::uint32_t>(bit);
}

// Slot i (fragment bit `bit`) of a node held alone is removed (an entry destroyed, or a
// pointer whose child has been dealt with); bitmap and kind as given. Requires entries that
// move without throwing.
template <class K, class V>
void removeSlotInPlace(ArrayNode<K, V>* a, std::size_t i, Bitmap bit, Bitmap b) noexcept {
  if (!a->isEntryBit(bit)) {
    a->closeSlot(i, bit);
  } else {
    const std::size_t n = a->length();
    detail::dropEntryInPlace(a, bit);
    a->entryMap &= ~static_cast<std::uint32_t>(bit);
    a->setLengthInPlace(n - 1);
  }
  a->bitmap = static_cast<std::uint32_t>(b);
  a->becomeKind(Kind::BitmapIndexed);
}

// As copyInsertChild on a node held by the caller alone: in place when the node has room,
// otherwise the slots move to a new node with room to grow (a's storage is freed).
template <class K, class V>
N<K, V>* growInsertChild(ArrayNode<K, V>* a, std::size_t i, Bitmap bit, N<K, V>* c) {
  const std::size_t n = a->length();
  assert(i <= n);
  const Bitmap b = a->bitmap | bit;
  const Kind kind = b == fullBitmap ? Kind::Full : Kind::BitmapIndexed;
  if (a->canGrow()) {
    a->openSlot(i, bit);
    a->pointers()[i - a->entriesBelow(bit)] = c;
    a->bitmap = static_cast<std::uint32_t>(b);
    a->becomeKind(kind);
    return a;
  }
  Owned<K, V> g = Owned<K, V>::adopt(c);
  ArrayNode<K, V>* r =
      detail::regrow(a, kind, static_cast<std::uint32_t>(b), a->inlineMap(), n + 1, i, bit);
  r->pointers()[i - r->entriesBelow(bit)] = g.leak();
  return r;
}

// A collision node of the entries of c with entry i replaced by (k, v).
template <class K, class V>
N<K, V>* collisionReplace(const CollisionNode<K, V>* c, std::size_t i, K&& k, base::Lazy<V>&& v) {
  using Ent = L<K, V>;
  return CollisionNode<K, V>::build(c->hash, c->length(), [&](std::size_t j, Ent* p) {
    if (j == i)
      new (p) Ent{std::move(k), std::move(v)};
    else
      new (p) Ent(c->entry(j));
  });
}

// A collision node of the entries of c followed by (k, v).
template <class K, class V>
N<K, V>* collisionSnoc(const CollisionNode<K, V>* c, K&& k, base::Lazy<V>&& v) {
  using Ent = L<K, V>;
  const std::size_t n = c->length();
  return CollisionNode<K, V>::build(c->hash, n + 1, [&](std::size_t j, Ent* p) {
    if (j == n)
      new (p) Ent{std::move(k), std::move(v)};
    else
      new (p) Ent(c->entry(j));
  });
}

// A collision node of the entries of c without entry i.
template <class K, class V>
N<K, V>* collisionRemove(const CollisionNode<K, V>* c, std::size_t i) {
  using Ent = L<K, V>;
  return CollisionNode<K, V>::build(c->hash, c->length() - 1, [&](std::size_t j, Ent* p) {
    new (p) Ent(c->entry(j < i ? j : j + 1));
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
  using Ent = L<K, V>;
  return CollisionNode<K, V>::build(h, 2, [&](std::size_t j, Ent* p) {
    if (j == 0)
      new (p) Ent(e1);
    else
      new (p) Ent{std::move(k), std::move(v)};
  });
}

// The first shift from s at which h1 and h2 have different fragments (64 and more: none).
inline Shift firstDifference(Shift s, Hash h1, Hash h2) noexcept {
  Shift d = s < 0 ? 0 : s;
  while (d < 64 && index(h1, d) == index(h2, d)) d += bitsPerSubkey;
  return d;
}

// Wraps node (owned) in one-child sparse nodes for the fragments of h at shifts from d - 5
// down to s.
template <class K, class V>
N<K, V>* wrapDown(Shift s, Shift d, Hash h, N<K, V>* node) {
  for (d -= bitsPerSubkey; d >= s; d -= bitsPerSubkey) node = detail::arrayOf1(mask(h, d), node);
  return node;
}

// The subtree at shift s of a new entry (h1, k1, x1) and a copy of the entry e2 of hash h2
// (entries held inline), h1 and h2 agreeing below s: a node of the two entries at the first
// fragment where they differ, under one-child sparse nodes; a collision node [e2, new] when
// the hashes agree on every fragment.
template <class K, class V>
N<K, V>* twoEntries(Shift s, Hash h1, K&& k1, base::Lazy<V>&& x1, Hash h2, const L<K, V>& e2) {
  using Ent = E<K, V>;
  const Shift d = firstDifference(s, h1, h2);
  if (d >= 64) {
    assert(h1 != h2 && "two: equal hashes");
    return detail::collision2(h2, e2, std::move(k1), std::move(x1));
  }
  const bool newFirst = index(h1, d) < index(h2, d);
  const auto both = static_cast<std::uint32_t>(mask(h1, d) | mask(h2, d));
  ArrayNode<K, V>* a =
      ArrayNode<K, V>::allocate(Kind::BitmapIndexed, both, both, 2, 2 * sizeof(Ent));
  Ent* p = a->entryStorage();
  Ent* old = p + (newFirst ? 1 : 0);
  try {
    new (old) Ent(h2, e2);
    try {
      new (p + (newFirst ? 0 : 1)) Ent(h1, std::move(k1), std::move(x1));
    } catch (...) {
      old->~Ent();
      throw;
    }
  } catch (...) {
    ArrayNode<K, V>::freeShell(a);
    throw;
  }
  return detail::wrapDown<K, V>(s, d, h1, a);
}

// The subtree at shift s that holds a new entry (h1, k1, x1) and the node t2, a Leaf or
// Collision of hash h2 whose hash agrees with h1 below s. One-child sparse nodes cover the
// fragments the hashes share; the first fragment where they differ gets a two-slot node in
// fragment order. With no differing fragment (equal hashes, a broken precondition) the new
// entry joins t2 in a collision node.
//
// The caller's reference to t2 is consumed only when the call succeeds. If it fails, t2 is
// untouched: every node is allocated and linked below a fresh chain before t2 is linked
// last, so an in-place insertion whose parent still points at t2 loses nothing.
template <class K, class V>
N<K, V>* twoRaw(Shift s, Hash h1, K&& k1, base::Lazy<V>&& x1, Hash h2, N<K, V>* t2) {
  const Shift d = firstDifference(s, h1, h2);
  if (d >= 64) {
    assert(h1 != h2 && "two: equal hashes");
    N<K, V>* r;
    if (Internal::kindOf(t2) == Kind::Leaf)
      r = detail::collision2(h2, Internal::asLeaf(t2)->entry, std::move(k1), std::move(x1));
    else if (Internal::kindOf(t2) == Kind::Collision)
      r = detail::collisionSnoc(Internal::asCollision(t2), std::move(k1), std::move(x1));
    else
      r = LeafNode<K, V>::make(h1, std::move(k1), std::move(x1));  // t2 is Empty
    Internal::releaseNode(t2);
    return r;
  }
  const bool leafFirst = index(h1, d) < index(h2, d);
  N<K, V>** slot2;
  N<K, V>* node;
  if constexpr (storesInline<K, V>) {
    using Ent = E<K, V>;
    ArrayNode<K, V>* a = ArrayNode<K, V>::allocate(
        Kind::BitmapIndexed, static_cast<std::uint32_t>(mask(h1, d) | mask(h2, d)),
        static_cast<std::uint32_t>(mask(h1, d)), 2, sizeof(Ent) + sizeof(N<K, V>*));
    try {
      new (a->entryStorage()) Ent(h1, std::move(k1), std::move(x1));
    } catch (...) {
      ArrayNode<K, V>::freeShell(a);
      throw;
    }
    slot2 = a->pointerStorage(1);
    *slot2 = nullptr;
    node = a;
  } else {
    node = detail::arrayOf2<K, V>(mask(h1, d) | mask(h2, d),
                                  LeafNode<K, V>::make(h1, std::move(k1), std::move(x1)), nullptr);
    N<K, V>** bottom = Internal::asArray(node)->pointers();
    if (!leafFirst) std::swap(bottom[0], bottom[1]);
    slot2 = &bottom[leafFirst ? 1 : 0];  // stays null until every node is built
  }
  node = detail::wrapDown<K, V>(s, d, h1, node);
  *slot2 = t2;
  return node;
}

// twoRaw for a t2 that stays where it is (a shared node): the result holds a new reference.
template <class K, class V>
N<K, V>* twoShared(Shift s, Hash h1, K&& k1, base::Lazy<V>&& x1, Hash h2, N<K, V>* t2) {
  Owned<K, V> extra = Owned<K, V>::adopt(Internal::retainNode(t2));  // dropped if twoRaw fails
  N<K, V>* r = detail::twoRaw(s, h1, std::move(k1), std::move(x1), h2, t2);
  (void)extra.leak();
  return r;
}

// The slot of an inner node for hash h at shift s: its position, and whether the node has
// one (a Full node always has).
struct SlotAt {
  std::size_t i;
  Bitmap bit;
  bool present;
};
template <class K, class V>
inline SlotAt slotAt(const ArrayNode<K, V>* a, Hash h, Shift s) noexcept {
  const Bitmap bit = mask(h, s);
  if (a->kind() == Kind::Full) return {static_cast<std::size_t>(index(h, s)), bit, true};
  return {static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, bit)), bit,
          (a->bitmap & bit) != 0};
}

// ---------------------------------------------------------------------------------------
// Lookup.

// The entry for k, or null. Inner nodes (the odd kinds) are told apart from Leaf and
// Collision with one bit test. A Full node without inline entries has its child read at the
// fragment directly, so its load need not wait for the bitmap (the top levels of a large
// map are such nodes).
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
      const auto* a = Internal::asArray(t);
      const auto fragment = static_cast<std::size_t>(rest & subkeyMask);
      rest >>= bitsPerSubkey;
      const std::uint32_t em = a->inlineMap();
      if (kind == Kind::Full && em == 0) {
        // Pointers only, the slot is the fragment (the top levels of a large map): the load
        // need not wait for the bitmap.
        assert(fragment < a->length());
        t = a->pointersOnly()[fragment];
        continue;
      }
      // The bitmap and the entry map give the entry's or the pointer's index each with one
      // count, and the pointers start after every entry: none of it waits on the slot's rank.
      // (The fragment's bit is made here, not above: the step through a Full node of
      // pointers then takes two instructions fewer.)
      const std::uint32_t bit = std::uint32_t{1} << fragment;
      const std::uint32_t b = a->bitmap;
      if (!(b & bit)) return nullptr;
      const std::uint32_t below = bit - 1;
      if (em & bit) {
        const E<K, V>& e = a->entries()[detail::popCount(em & below)];
        if (e.hashMayBe(h) && k == e.entry.key) {
          position = -1;
          return &e.entry;
        }
        return nullptr;
      }
      t = a->pointers()[detail::popCount(b & ~em & below)];
      continue;
    }
    if (kind == Kind::Leaf) {
      const auto* l = Internal::asLeaf(t);
      if (l->hashMayBe(h) && k == l->entry.key) {
        position = -1;
        return &l->entry;
      }
      return nullptr;
    }
    const auto* c = Internal::asCollision(t);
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
// leaves a Leaf / a Collision unchanged. Equality: stored key on the left at a Leaf (an
// entry held inline included), the new key on the left in a Collision.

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

// The subtree that replaces an entry (hash h2) held inline, when the key k of hash h is not
// its key: a collision node of both under equal hashes, otherwise the two entries split at
// the first fragment where the hashes differ (from shift s on).
template <class K, class V>
N<K, V>* entryWithAnother(const E<K, V>& e, Hash h, K& k, base::Lazy<V>& x, Shift s) {
  const Hash h2 = e.hash();
  if (h2 == h) return detail::collision2(h, e.entry, std::move(k), std::move(x));
  return detail::twoEntries(s, h, std::move(k), std::move(x), h2, e.entry);
}

template <class R, class K, class V, class P>
N<K, V>* insertPath(N<K, V>* t, Hash h, K& k, base::Lazy<V>& x, P& present, Shift s) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return LeafNode<K, V>::make(h, std::move(k), std::move(x));
    case Kind::Leaf: {
      auto* l = Internal::asLeaf(t);
      if (l->hash() == h) {
        if (R::compare && l->entry.key == k) {
          auto&& v = present(l->entry.value);
          if (R::leafShortcut && base::identical<base::Lazy<V>>(v, l->entry.value)) return t;
          return LeafNode<K, V>::make(h, std::move(k), std::move(v));
        }
        return detail::collision2(h, l->entry, std::move(k), std::move(x));
      }
      if constexpr (storesInline<K, V>)
        return detail::twoEntries(s, h, std::move(k), std::move(x), l->hash(), l->entry);
      return detail::twoShared(s, h, std::move(k), std::move(x), l->hash(), t);
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = Internal::asArray(t);
      const SlotAt at = detail::slotAt(a, h, s);
      if (!at.present) {
        if constexpr (storesInline<K, V>) {
          auto mk = [&](E<K, V>* p) { new (p) E<K, V>(h, std::move(k), std::move(x)); };
          const Bitmap b = a->bitmap | at.bit;
          return detail::copyEdit<Edit::Insert>(a,
                                                b == fullBitmap ? Kind::Full : Kind::BitmapIndexed,
                                                b, at.i, at.bit, detail::entrySlot<K, V>(mk));
        } else {
          return detail::copyInsertChild(a, at.i, at.bit,
                                         LeafNode<K, V>::make(h, std::move(k), std::move(x)));
        }
      }
      if (a->isEntryBit(at.bit)) {
        const E<K, V>& e = a->entries()[a->entriesBelow(at.bit)];
        if (R::compare && e.hashMayBe(h) && e.entry.key == k) {
          auto&& v = present(e.entry.value);
          if (R::leafShortcut && base::identical<base::Lazy<V>>(v, e.entry.value)) return t;
          auto mk = [&](E<K, V>* p) {
            new (p) E<K, V>(h, std::move(k), base::Lazy<V>(std::move(v)));
          };
          return detail::copyEdit<Edit::Replace>(a, a->kind(), a->bitmap, at.i, at.bit,
                                                 detail::entrySlot<K, V>(mk));
        }
        return detail::copyEditNode<Edit::Replace>(
            a, a->kind(), a->bitmap, at.i, at.bit,
            detail::entryWithAnother(e, h, k, x, nextShift(s)));
      }
      N<K, V>* c = a->pointers()[at.i - a->entriesBelow(at.bit)];
      N<K, V>* c2 = detail::insertPath<R>(c, h, k, x, present, nextShift(s));
      return c2 == c
                 ? t
                 : detail::copyEditNode<Edit::Replace>(a, a->kind(), a->bitmap, at.i, at.bit, c2);
    }
    case Kind::Collision: {
      auto* c = Internal::asCollision(t);
      if (c->hash != h) return detail::twoShared(s, h, std::move(k), std::move(x), c->hash, t);
      const std::size_t n = c->length();
      for (std::size_t i = 0; i < n; ++i) {
        const L<K, V>& e = c->entry(i);
        if (R::compare && k == e.key) {
          auto&& v = present(e.value);
          if (R::collisionShortcut && base::identical<base::Lazy<V>>(v, e.value)) return t;
          return detail::collisionReplace(c, i, std::move(k), base::Lazy<V>(std::move(v)));
        }
      }
      return detail::collisionSnoc(c, std::move(k), std::move(x));
    }
  }
  return t;
}

// A collision node held by the caller alone, grown by (k, v): in place when it has room,
// otherwise the entries move over to a new node.
template <class K, class V>
N<K, V>* growCollision(CollisionNode<K, V>* c, K&& k, base::Lazy<V>&& v) {
  using Ent = L<K, V>;
  if (c->canGrow()) {
    c->appendInPlace(std::move(k), std::move(v));
    return c;
  }
  const std::size_t n = c->length();
  Ent* old = c->slots();
  N<K, V>* r = CollisionNode<K, V>::build(c->hash, n + 1, [&](std::size_t j, Ent* p) {
    if (j == n)
      new (p) Ent{std::move(k), std::move(v)};
    else
      new (p) Ent(std::move_if_noexcept(old[j]));
  });
  Internal::releaseNode<K, V>(c);
  return r;
}

// The same walk on a subtree the caller holds alone along its whole path (t's reference is
// consumed when the walk succeeds; on failure t is untouched). Nodes whose count shows a
// single holder are changed in place; below a shared node the persistent walk takes over.
template <class R, class K, class V, class P>
N<K, V>* insertOwned(N<K, V>* t, Hash h, K& k, base::Lazy<V>& x, P& present, Shift s) {
  if (!t) return LeafNode<K, V>::make(h, std::move(k), std::move(x));
  if (!Internal::uniqueNode(t) || t->wide()) {  // a node built by hand with slots past 31: copied
    N<K, V>* r = detail::insertPath<R>(t, h, k, x, present, s);
    if (r != t) Internal::releaseNode(t);
    return r;
  }
  switch (t->kind()) {
    case Kind::Leaf: {
      auto* l = Internal::asLeaf(t);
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
            Internal::releaseNode(t);
            return r;
          }
        }
        N<K, V>* r = detail::collision2(h, l->entry, std::move(k), std::move(x));
        Internal::releaseNode(t);
        return r;
      }
      if constexpr (storesInline<K, V>) {
        N<K, V>* r = detail::twoEntries(s, h, std::move(k), std::move(x), l->hash(), l->entry);
        Internal::releaseNode(t);
        return r;
      }
      return detail::twoRaw(s, h, std::move(k), std::move(x), l->hash(), t);
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = Internal::asArray(t);
      const SlotAt at = detail::slotAt(a, h, s);
      if (!at.present) {
        if constexpr (storesInline<K, V> && nothrowEntryMoves<K, V>) {
          return detail::growInsertEntry(a, at.i, at.bit, [&](E<K, V>* p) noexcept {
            new (p) E<K, V>(h, std::move(k), std::move(x));
          });
        } else if constexpr (storesInline<K, V>) {
          N<K, V>* r = detail::insertPath<R>(t, h, k, x, present, s);
          Internal::releaseNode(t);
          return r;
        } else {
          return detail::growInsertChild(a, at.i, at.bit,
                                         LeafNode<K, V>::make(h, std::move(k), std::move(x)));
        }
      }
      if (a->isEntryBit(at.bit)) {
        if constexpr (nothrowEntryMoves<K, V>) {
          E<K, V>& e = a->entries()[a->entriesBelow(at.bit)];
          if (R::compare && e.hashMayBe(h) && e.entry.key == k) {
            auto&& v = present(e.entry.value);
            if (R::leafShortcut && base::identical<base::Lazy<V>>(v, e.entry.value)) return t;
            e.entry.key = std::move(k);
            e.entry.value = std::move(v);
            return t;
          }
          detail::entryToChildInPlace(a, at.i, at.bit,
                                      detail::entryWithAnother(e, h, k, x, nextShift(s)));
          return t;
        } else {
          N<K, V>* r = detail::insertPath<R>(t, h, k, x, present, s);
          if (r != t) Internal::releaseNode(t);
          return r;
        }
      }
      N<K, V>*& slot = a->pointers()[at.i - a->entriesBelow(at.bit)];
      slot = detail::insertOwned<R>(slot, h, k, x, present, nextShift(s));
      return t;
    }
    case Kind::Collision: {
      auto* c = Internal::asCollision(t);
      if (c->hash != h) return detail::twoRaw(s, h, std::move(k), std::move(x), c->hash, t);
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
            N<K, V>* r = detail::collisionReplace(c, i, std::move(k), base::Lazy<V>(std::move(v)));
            Internal::releaseNode(t);
            return r;
          }
        }
      }
      return detail::growCollision(c, std::move(k), std::move(x));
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
  auto* t = detail::rootOf(m);
  N<K, V>* r = detail::insertPath<R>(t, h, k, x, present, 0);
  if (r == t) return m;
  return HashMap<K, V>(NodeRef<K, V>::adopt(r));
}
template <class R, class K, class V, class P>
HashMap<K, V> insertConsuming(HashMap<K, V>&& m, Hash h, K& k, base::Lazy<V>& x, P& present) {
  auto* t = detail::rootOf(m);
  if (t && !Internal::uniqueNode(t)) return detail::insertPersistent<R>(m, h, k, x, present);
  N<K, V>* r = detail::insertOwned<R>(t, h, k, x, present, 0);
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
  switch (Internal::kindOf(t)) {
    case Kind::Leaf:
      return LeafNode<K, V>::make(Internal::asLeaf(t)->hash(), std::move(k), std::move(x));
    case Kind::Collision: {
      auto* c = Internal::asCollision(t);
      if (p < 0 || static_cast<std::size_t>(p) >= c->length())
        return detail::insertPath<PlainInsert>(t, h, k, x, present, s);
      return detail::collisionReplace(c, static_cast<std::size_t>(p), std::move(k), std::move(x));
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = Internal::asArray(t);
      const SlotAt at = detail::slotAt(a, h, s);
      if (!at.present) return detail::insertPath<PlainInsert>(t, h, k, x, present, s);
      if (a->isEntryBit(at.bit)) {
        const E<K, V>& e = a->entries()[a->entriesBelow(at.bit)];
        auto mk = [&](E<K, V>* q) { new (q) E<K, V>(e.hash(), std::move(k), std::move(x)); };
        return detail::copyEdit<Edit::Replace>(a, a->kind(), a->bitmap, at.i, at.bit,
                                               detail::entrySlot<K, V>(mk));
      }
      return detail::copyEditNode<Edit::Replace>(
          a, a->kind(), a->bitmap, at.i, at.bit,
          detail::insertExistingPath(a->pointers()[at.i - a->entriesBelow(at.bit)], p, h, k, x,
                                     nextShift(s)));
    }
    case Kind::Empty:
      break;
  }
  return detail::insertPath<PlainInsert>(t, h, k, x, present, s);
}

// At an inner node t: walks the child for h's fragment with step(child) and rebuilds t
// around the result with rebuild(t, position, bit, result); t itself when a sparse node has
// no child there or the child came back unchanged.
template <class K, class V, class Step, class Rebuild>
N<K, V>* descend(N<K, V>* t, Hash h, Shift s, Step&& step, Rebuild&& rebuild) {
  auto* a = Internal::asArray(t);
  const SlotAt at = detail::slotAt(a, h, s);
  if (!at.present) return t;
  N<K, V>* c = a->pointers()[at.i - a->entriesBelow(at.bit)];
  N<K, V>* c2 = step(c);
  return c2 == c ? t : rebuild(a, at.i, at.bit, c2);
}

// ---------------------------------------------------------------------------------------
// Deletion. A walk returns t itself when nothing changed, null when the subtree became
// empty, a new owned node, or (where entries are held inline) one entry that the subtree
// came down to, which the parent takes inline (at the root: a Leaf node).

template <class K, class V>
struct Deleted {
  N<K, V>* node = nullptr;
  // When set, the subtree is this one entry (node is null): its key's hash and the entry,
  // which lives in a node that stays alive until the caller has copied it (or, from an
  // in-place walk, in `holder`, which the caller releases once it has moved the entry out).
  const L<K, V>* entry = nullptr;
  Hash hash = 0;
  N<K, V>* holder = nullptr;
};

// The entry a subtree came down to, made at p (moved out of an in-place walk's holder).
template <class K, class V>
void makeEntry(const Deleted<K, V>& d, E<K, V>* p) {
  if (d.holder)
    new (p) E<K, V>(d.hash, std::move(const_cast<L<K, V>&>(*d.entry).key),
                    std::move(const_cast<L<K, V>&>(*d.entry).value));
  else
    new (p) E<K, V>(d.hash, *d.entry);
}

// A collision node without entry i: the other entry when two were left (an entry for the
// parent where entries are held inline, else a Leaf node).
template <class K, class V>
Deleted<K, V> collisionWithout(const CollisionNode<K, V>* c, std::size_t i) {
  if (c->length() == 2) {
    const L<K, V>& other = c->entry(i == 0 ? 1 : 0);
    if constexpr (storesInline<K, V>) return {nullptr, &other, c->hash, nullptr};
    return {detail::leafOf(c->hash, other)};
  }
  return {detail::collisionRemove(c, i)};
}

// The parent's part once slot i (bit `bit`) of a came back as d (unchanged results are
// dealt with by the caller): drop an emptied slot, take an entry inline, collapse a sparse
// node left with one Leaf or Collision (or one entry), turn a Full node that lost a slot
// into a sparse one. d's node is owned; on failure it is released.
template <class K, class V>
Deleted<K, V> rebuildAfterDelete(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit,
                                 const Deleted<K, V>& d) {
  const std::size_t n = a->length();
  const bool full = a->kind() == Kind::Full;
  auto replaceWithEntry = [&] {
    Owned<K, V> g = Owned<K, V>::adopt(d.holder);
    auto mk = [&](E<K, V>* p) { detail::makeEntry(d, p); };
    return detail::copyEdit<Edit::Replace>(a, a->kind(), a->bitmap, i, bit,
                                           detail::entrySlot<K, V>(mk));
  };
  if (full) {
    if (d.entry) return {replaceWithEntry()};
    if (!d.node) return {detail::copyRemoveChild(a, i, bit, fullBitmap & ~bit)};
    return {detail::copyWithChild(a, i, bit, d.node)};
  }
  if (d.entry) {
    if (n == 1) return d;  // the node comes down to the entry too
    return {replaceWithEntry()};
  }
  if (!d.node) {
    if (n == 1) return {};
    if (n == 2) {
      const std::size_t o = i == 0 ? 1 : 0;
      const Bitmap ob = a->bitmap & ~bit;  // the other slot's fragment
      if (a->isEntryBit(ob)) {
        const E<K, V>& e = a->entries()[a->entriesBelow(ob)];
        return {nullptr, &e.entry, e.hash(), nullptr};
      }
      N<K, V>* on = a->pointers()[o - a->entriesBelow(ob)];
      if (Internal::isLeafOrCollision(on)) return {Internal::retainNode(on)};
      return {detail::arrayOf1(a->bitmap & ~bit, Internal::retainNode(on))};
    }
    return {detail::copyRemoveChild(a, i, bit, a->bitmap & ~bit)};
  }
  if (n == 1 && Internal::isLeafOrCollision(d.node)) return {d.node};
  return {detail::copyWithChild(a, i, bit, d.node)};
}

template <class K, class V>
std::optional<std::size_t> indexIn(const K& k, const CollisionNode<K, V>* c) {
  const std::size_t n = c->length();
  for (std::size_t i = 0; i < n; ++i)
    if (k == c->entry(i).key) return i;
  return std::nullopt;
}

// Deletion below an inner node: at slot i an entry held inline (compared by `matches`) or a
// child walked with step(child).
template <class K, class V, class Matches, class Step>
Deleted<K, V> deleteAt(N<K, V>* t, Hash h, Shift s, Matches&& matches, Step&& step) {
  auto* a = Internal::asArray(t);
  const SlotAt at = detail::slotAt(a, h, s);
  if (!at.present) return {t};
  const std::size_t before = a->entriesBelow(at.bit);
  if (a->isEntryBit(at.bit)) {
    if (!matches(a->entries()[before])) return {t};
    return detail::rebuildAfterDelete(a, at.i, at.bit, Deleted<K, V>{});
  }
  N<K, V>* c = a->pointers()[at.i - before];
  const Deleted<K, V> d = step(c);
  if (d.node == c && !d.entry) return {t};
  return detail::rebuildAfterDelete(a, at.i, at.bit, d);
}

template <class K, class V>
Deleted<K, V> deletePath(N<K, V>* t, Hash h, const K& k, Shift s) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return {t};
    case Kind::Leaf: {
      auto* l = Internal::asLeaf(t);
      return {l->hashMayBe(h) && l->entry.key == k ? nullptr : t};
    }
    case Kind::Collision: {
      auto* c = Internal::asCollision(t);
      if (c->hash != h) return {t};
      const auto i = detail::indexIn(k, c);
      return i ? detail::collisionWithout(c, *i) : Deleted<K, V>{t};
    }
    case Kind::BitmapIndexed:
    case Kind::Full:
      return detail::deleteAt(
          t, h, s, [&](const E<K, V>& e) { return e.hashMayBe(h) && e.entry.key == k; },
          [&](N<K, V>* c) { return detail::deletePath(c, h, k, nextShift(s)); });
  }
  return {t};
}

// deleteKeyExists: follows the hash to the recorded place without key comparisons. Where
// the map does not match (a broken precondition) it falls back to deleting by equality.
template <class K, class V>
Deleted<K, V> deleteExistingPath(N<K, V>* t, std::int64_t p, Hash h, const K& k, Shift s) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return {t};
    case Kind::Leaf:
      return {};
    case Kind::Collision: {
      auto* c = Internal::asCollision(t);
      if (p < 0 || static_cast<std::size_t>(p) >= c->length())
        return detail::deletePath(t, h, k, s);
      return detail::collisionWithout(c, static_cast<std::size_t>(p));
    }
    case Kind::BitmapIndexed:
    case Kind::Full:
      return detail::deleteAt(
          t, h, s, [](const E<K, V>&) { return true; },
          [&](N<K, V>* c) { return detail::deleteExistingPath(c, p, h, k, nextShift(s)); });
  }
  return {t};
}

// The same deletion on a subtree held by the caller alone (see insertOwned): t (possibly
// changed in place), a new owned node that replaces t (t is released), null when the subtree
// became empty, or the entry t came down to (with t as its holder).
//
// The caller's own node may still have to be copied after this returns (to take an entry
// inline, or at the root to make a Leaf node of one), and that allocation may fail. So
// nothing below is changed or released unless the result leaves the caller nothing more
// to allocate: a subtree that became empty (null) or came down to an entry is returned
// untouched, still linked and still holding its reference, and the caller releases it
// once its own replacement is in place (for null, the caller unlinks the slot and releases
// the child in the same step). Changes in place, and a node that replaces t, come only
// where the caller then just stores the result.
template <class K, class V>
Deleted<K, V> deleteOwned(N<K, V>* t, Hash h, const K& k, Shift s) {
  if (!t) return {t};
  if (!Internal::uniqueNode(t) || t->wide()) {  // a node built by hand with slots past 31: copied
    const Deleted<K, V> r = detail::deletePath(t, h, k, s);
    if (r.entry) return {nullptr, r.entry, r.hash, t};    // the entry lives in (or below) t
    if (r.node != t && r.node) Internal::releaseNode(t);  // replaced (null: t stays linked)
    return r;
  }
  switch (t->kind()) {
    case Kind::Leaf: {
      auto* l = Internal::asLeaf(t);
      return {l->hashMayBe(h) && l->entry.key == k ? nullptr : t};  // gone: released by the caller
    }
    case Kind::Collision: {
      auto* c = Internal::asCollision(t);
      if (c->hash != h) return {t};
      const auto i = detail::indexIn(k, c);
      if (!i) return {t};
      if constexpr (nothrowEntryMoves<K, V>) {
        if (c->length() > 2) {
          c->closeSlot(*i);
          return {t};
        }
      }
      Deleted<K, V> r = detail::collisionWithout(c, *i);
      if (r.entry) {
        r.holder = t;
        return r;
      }
      Internal::releaseNode(t);
      return r;
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = Internal::asArray(t);
      const bool full = a->kind() == Kind::Full;
      const SlotAt at = detail::slotAt(a, h, s);
      if (!at.present) return {t};
      const std::size_t n = a->length();
      const std::size_t before = a->entriesBelow(at.bit);
      const Bitmap rest = (full ? fullBitmap : a->bitmap) & ~at.bit;
      if constexpr (!nothrowEntryMoves<K, V>) {
        if (a->inlineMap() != 0) {  // entries cannot move in place: the persistent walk
          const Deleted<K, V> r = detail::deletePath(t, h, k, s);
          if (r.node == t && !r.entry) return r;
          if (r.entry) return {nullptr, r.entry, r.hash, t};
          if (r.node) Internal::releaseNode(t);
          return r;
        }
      }
      N<K, V>** slot = nullptr;  // slot i when it holds a pointer to a child that became empty
      if (a->isEntryBit(at.bit)) {
        const E<K, V>& e = a->entries()[before];
        if (!(e.hashMayBe(h) && e.entry.key == k)) return {t};
      } else {
        slot = &a->pointers()[at.i - before];
        N<K, V>* c = *slot;
        const Deleted<K, V> d = detail::deleteOwned(c, h, k, nextShift(s));
        if (d.node == c && !d.entry) return {t};
        if (d.entry) {
          // The child came down to one entry; the child (its holder) stays in the slot
          // until t is released.
          assert(d.holder == c);
          if (!full && n == 1) return {nullptr, d.entry, d.hash, t};
          const Deleted<K, V> r = detail::rebuildAfterDelete(
              a, at.i, at.bit, Deleted<K, V>{nullptr, d.entry, d.hash, nullptr});
          Internal::releaseNode(t);
          return r;
        }
        if (d.node) {
          *slot = d.node;
          if (!full && n == 1 && Internal::isLeafOrCollision(d.node)) {
            ArrayNode<K, V>::freeShell(a);
            return {d.node};
          }
          return {t};
        }
        // The child became empty; it stays linked until nothing more can fail.
      }
      // Slot i is gone: an entry to delete, or a child that became empty (still linked).
      if (!full && n == 1) return {};  // t became empty too: released by the caller
      if (!full && n == 2) {
        const std::size_t o = at.i == 0 ? 1 : 0;
        const Bitmap ob = rest;   // the other slot's fragment
        if (a->isEntryBit(ob)) {  // the other entry goes up; t holds it until then
          const E<K, V>& e = a->entries()[a->entriesBelow(ob)];
          return {nullptr, &e.entry, e.hash(), t};
        }
        N<K, V>*& on = a->pointers()[o - a->entriesBelow(ob)];
        if (Internal::isLeafOrCollision(on)) {
          N<K, V>* r = on;
          on = nullptr;
          Internal::releaseNode(t);  // with the emptied child still in its slot
          return {r};
        }
      }
      if (slot) {
        Internal::releaseNode(*slot);
        *slot = nullptr;
      }
      detail::removeSlotInPlace(a, at.i, at.bit, rest);
      return {t};
    }
    case Kind::Empty:
      break;
  }
  return {t};
}

// Wraps a walk result at the root: the same map when nothing changed.
template <class K, class V>
inline HashMap<K, V> rootResult(const HashMap<K, V>& m, N<K, V>* r) {
  if (r == m.root()) return m;
  return HashMap<K, V>(NodeRef<K, V>::adopt(r));
}
// A deletion's result at the root: an entry the map came down to becomes a root Leaf node.
template <class K, class V>
inline HashMap<K, V> rootResult(const HashMap<K, V>& m, const Deleted<K, V>& d) {
  assert(!d.holder);
  if (!d.entry) return detail::rootResult(m, d.node);
  return HashMap<K, V>(
      NodeRef<K, V>::adopt(LeafNode<K, V>::make(d.hash, d.entry->key, d.entry->value)));
}

// Calls f with the evaluated forms of lazy arguments and returns its result as V.
template <class V, class F, class... A>
inline V applyForced(F& f, const A&... args) {
  return V(f(args.force()...));
}

// The deferred f(k..., v, old) of a key that holds old: chained behind both values, old
// first (a chain of updates of one key runs through it), then v, so neither is forced inside
// the computation; when old fails, v is left alone and the result fails with old's error.
template <class V, class F, class... K>
base::Lazy<V> deferNewOld(F f, const base::Lazy<V>& v, const base::Lazy<V>& old, const K&... k) {
  return base::detail::deferBoth<V>(
      old, v, [f, k...](const V& o, const V& n) mutable { return f(k..., n, o); });
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Trie helpers.

// Full over the array when the bitmap is fullBitmap, BitmapIndexed with the bitmap
// otherwise. The array node is fresh (held by the caller alone). The entry map follows the
// bitmap: an entry in the node's k-th slot is recorded at the new bitmap's k-th fragment
// (the walks give the bitmap they built with, so the map stays as it is).
template <class K, class V>
inline NodeRef<K, V> bitmapIndexedOrFull(Bitmap b, base::Ref<ArrayNode<K, V>> children) {
  const auto nb = static_cast<std::uint32_t>(b);
  if (children->inlineMap() != 0 && children->bitmap != nb) {
    std::uint32_t m = 0;
    for (std::uint32_t o = children->bitmap, n = nb; o != 0 && n != 0; o &= o - 1, n &= n - 1)
      if (children->entryMap & o & (~o + 1)) m |= n & (~n + 1);
    assert(detail::popCount(m) == detail::popCount(children->entryMap));
    children->entryMap = m;
  }
  children->becomeKind(b == fullBitmap ? Kind::Full : Kind::BitmapIndexed);
  children->bitmap = nb;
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
  const Hash h = Internal::hash(k);
  std::int64_t pos;
  const L<K, V>* e = detail::findEntry(h, k, m.root(), pos);
  return e ? &e->value : nullptr;
}

template <class K, class V>
inline std::optional<base::Lazy<V>> lookup(const std::type_identity_t<K>& k,
                                           const HashMap<K, V>& m) {
  if (const auto* v = Internal::lookupRaw(k, m)) return *v;
  return std::nullopt;
}

template <class K, class V>
inline bool member(const std::type_identity_t<K>& k, const HashMap<K, V>& m) {
  return Internal::lookupRaw(k, m) != nullptr;
}

// m !? k
template <class K, class V>
inline std::optional<base::Lazy<V>> find(const HashMap<K, V>& m, const std::type_identity_t<K>& k) {
  return Internal::lookup(k, m);
}

// The stored value, evaluated; the default when k is absent.
template <class K, class V>
inline V findWithDefault(const std::type_identity_t<V>& d, const std::type_identity_t<K>& k,
                         const HashMap<K, V>& m) {
  if (const auto* v = Internal::lookupRaw(k, m)) return v->force();
  return d;
}
template <class K, class V>
inline V lookupDefault(const std::type_identity_t<V>& d, const std::type_identity_t<K>& k,
                       const HashMap<K, V>& m) {
  return Internal::findWithDefault(d, k, m);
}

// m ! k: the stored value, evaluated; fails with "Data.HashMap.Internal.(!): key not found"
// and the call sites of the raise and of the caller.
template <class K, class V>
inline const V& at(const HashMap<K, V>& m, const std::type_identity_t<K>& k,
                   const std::source_location& caller = std::source_location::current()) {
  if (const auto* v = Internal::lookupRaw(k, m)) return v->force();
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
  if (auto r = Internal::lookupRecordCollisionRaw(h, k, m)) return Present<V>{*r.value, r.position};
  return Absent{};
}
template <class K, class V>
inline std::optional<base::Lazy<V>> lookup_(Hash h, const std::type_identity_t<K>& k,
                                            const HashMap<K, V>& m) {
  if (auto r = Internal::lookupRecordCollisionRaw(h, k, m)) return *r.value;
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
  const Hash h = Internal::hash(k);
  return Internal::insert_(h, std::move(k), std::move(v), m);
}
template <class K, class V>
HashMap<K, V> insert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                     HashMap<K, V>&& m) {
  const Hash h = Internal::hash(k);
  return Internal::insert_(h, std::move(k), std::move(v), std::move(m));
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
  if (t && !Internal::uniqueNode(t))
    return Internal::delete_(h, k, static_cast<const HashMap<K, V>&>(m));
  const detail::Deleted<K, V> d = detail::deleteOwned(t, h, k, 0);
  if (d.entry) {
    // The map came down to one entry: a root Leaf of it (if that fails, m keeps its root,
    // which the walk left as it was).
    auto leaf = NodeRef<K, V>::adopt(LeafNode<K, V>::make(d.hash, d.entry->key, d.entry->value));
    assert(d.holder == t);
    HashMap<K, V> gone = std::move(m);  // the holder: released once the Leaf is made
    return HashMap<K, V>(std::move(leaf));
  }
  if (!d.node) {
    HashMap<K, V> gone = std::move(m);  // the map became empty: the root is released
    return HashMap<K, V>();
  }
  (void)std::move(m).rootRef().leak();  // consumed by the walk
  return HashMap<K, V>(NodeRef<K, V>::adopt(d.node));
}

template <class K, class V>
HashMap<K, V> delete_(const std::type_identity_t<K>& k, const HashMap<K, V>& m) {
  return Internal::delete_(Internal::hash(k), k, m);
}
template <class K, class V>
HashMap<K, V> delete_(const std::type_identity_t<K>& k, HashMap<K, V>&& m) {
  return Internal::delete_(Internal::hash(k), k, std::move(m));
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
    const auto i = Internal::indexOf<K, V>(a2.entry(j).key, a1.entries());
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

namespace detail {
// The fragment bit of slot i of a node of 32 slots (slot i is fragment i when the bitmap
// is full).
template <class K, class V>
inline Bitmap bitOf32(const ArrayNode<K, V>& a, std::int64_t i) noexcept {
  return a.bitmap == fullBitmap ? Bitmap{1} << i
                                : detail::slotBit(a.bitmap, static_cast<std::size_t>(i));
}
}  // namespace detail

// A copy of the 32 children of a Full node with child i replaced by x.
template <class K, class V>
NodeRef<K, V> update32(const ArrayNode<K, V>& a, std::int64_t i, NodeRef<K, V> x) {
  assert(a.length() == 32 && i >= 0 && i < 32);
  return NodeRef<K, V>::adopt(
      detail::copyWithChild(&a, static_cast<std::size_t>(i), detail::bitOf32(a, i), x.leak()));
}
template <class K, class V>
NodeRef<K, V> update32M(const ArrayNode<K, V>& a, std::int64_t i, NodeRef<K, V> x) {
  return Internal::update32(a, i, std::move(x));
}
// update32With' : child i replaced by g(child i).
template <class K, class V, class G>
NodeRef<K, V> update32With_(const ArrayNode<K, V>& a, std::int64_t i, G&& g) {
  assert(a.length() == 32 && i >= 0 && i < 32);
  const Child<K, V> old = a.child(static_cast<std::size_t>(i), detail::bitOf32(a, i));
  NodeRef<K, V> c;
  if constexpr (std::is_invocable_v<G&, Child<K, V>>)
    c = g(old);
  else if (old.inlineEntry())  // a function of a node: an entry held inline as a Leaf node
    c = g(static_cast<const Node<K, V>*>(old.share().get()));
  else
    c = g(old.node());
  return Internal::update32(a, i, std::move(c));
}

// ---------------------------------------------------------------------------------------
// Alteration.

// The engine of insertWith: an absent key gets x; a present value old becomes g(old) under
// the new key, the very same map when g returns the stored value object.
template <class K, class V, class G>
HashMap<K, V> insertModifying(std::type_identity_t<base::Lazy<V>> x, G&& g,
                              std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  return detail::insertPersistent<detail::ModifyInsert>(m, h, k, x, g);
}

// An existing value old becomes the deferred f(v, old); an absent key gets v.
template <class K, class V, class F>
HashMap<K, V> insertWith(F f, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                         const HashMap<K, V>& m) {
  auto g = [&](const base::Lazy<V>& old) { return detail::deferNewOld(f, v, old); };
  const Hash h = Internal::hash(k);
  return detail::insertPersistent<detail::CombineInsert>(m, h, k, v, g);
}
template <class K, class V, class F>
HashMap<K, V> insertWith(F f, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                         HashMap<K, V>&& m) {
  auto g = [&](const base::Lazy<V>& old) { return detail::deferNewOld(f, v, old); };
  const Hash h = Internal::hash(k);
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
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return t;
    case Kind::Leaf: {
      auto* l = Internal::asLeaf(t);
      if (!l->hashMayBe(h) || !(l->entry.key == k)) return t;
      base::Lazy<V> v = g(static_cast<const base::Lazy<V>&>(l->entry.value));
      if (keepSame && base::identical(v, l->entry.value)) return t;
      return LeafNode<K, V>::make(h, std::move(k), std::move(v));
    }
    case Kind::Collision: {
      auto* c = Internal::asCollision(t);
      if (c->hash != h) return t;
      const auto i = detail::indexIn(k, c);
      if (!i) {
        if constexpr (keepSame) return t;
        return CollisionNode<K, V>::make(c->hash, c->entries());  // same entries, new node
      }
      base::Lazy<V> v = g(static_cast<const base::Lazy<V>&>(c->entry(*i).value));
      if (keepSame && base::identical(v, c->entry(*i).value)) return t;
      return detail::collisionReplace(c, *i, std::move(k), std::move(v));
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      auto* a = Internal::asArray(t);
      const SlotAt at = detail::slotAt(a, h, s);
      if (!at.present) return t;
      if (a->isEntryBit(at.bit)) {
        const E<K, V>& e = a->entries()[a->entriesBelow(at.bit)];
        if (!e.hashMayBe(h) || !(e.entry.key == k)) {
          if constexpr (keepSame) return t;
          auto same = [&](E<K, V>* p) { new (p) E<K, V>(e); };  // a new node, the same entry
          return detail::copyEdit<Edit::Replace>(a, a->kind(), a->bitmap, at.i, at.bit,
                                                 detail::entrySlot<K, V>(same));
        }
        base::Lazy<V> v = g(static_cast<const base::Lazy<V>&>(e.entry.value));
        if (keepSame && base::identical(v, e.entry.value)) return t;
        auto mk = [&](E<K, V>* p) { new (p) E<K, V>(h, std::move(k), std::move(v)); };
        return detail::copyEdit<Edit::Replace>(a, a->kind(), a->bitmap, at.i, at.bit,
                                               detail::entrySlot<K, V>(mk));
      }
      N<K, V>* c = a->pointers()[at.i - a->entriesBelow(at.bit)];
      N<K, V>* c2 = detail::adjustPath<Copy>(c, h, k, g, nextShift(s));
      if (c2 == c) {
        if constexpr (keepSame) return t;
        c2 = Internal::retainNode(c);
      }
      return detail::copyWithChild(a, at.i, at.bit, c2);
    }
  }
  return t;
}
}  // namespace detail

// adjust# : g takes and returns the stored value object.
template <class K, class V, class G>
HashMap<K, V> adjustRaw(G&& g, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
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
  return Internal::adjustRaw(g, std::move(k), m);
}

// f receives the stored value (absent: nothing) and returns the optional new value
// (anything convertible to std::optional<base::Lazy<V>>): nothing deletes the key, the
// stored value object itself leaves the very same map.
template <class K, class V, class F>
HashMap<K, V> alter(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  const auto r = Internal::lookupRecordCollisionRaw(h, k, m);
  if (!r) {
    std::optional<base::Lazy<V>> o = f(std::optional<base::Lazy<V>>());
    if (!o) return m;
    return Internal::insertNewKey(h, std::move(k), std::move(*o), m);
  }
  const base::Lazy<V> old = *r.value;
  std::optional<base::Lazy<V>> o = f(std::optional<base::Lazy<V>>(old));
  if (!o) return Internal::deleteKeyExists(r.position, h, k, m);
  if (base::identical(*o, old)) return m;
  return Internal::insertKeyExists(r.position, h, std::move(k), std::move(*o), m);
}

// f receives the stored value and returns the optional new value; the very same map
// when k is absent (f is not called) or f returns the stored value object.
template <class K, class V, class F>
HashMap<K, V> update(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  return Internal::alter(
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
  const Hash h = Internal::hash(k);
  const auto r = Internal::lookupRecordCollisionRaw(h, k, m);
  std::optional<base::Lazy<V>> old;
  if (r) old = *r.value;
  auto decide = [m, k, h, old, position = r.position](const auto& res) -> HashMap<K, V> {
    std::optional<base::Lazy<V>> o = res;
    if (!old) return o ? Internal::insertNewKey(h, k, std::move(*o), m) : m;
    if (!o) return Internal::deleteKeyExists(position, h, k, m);
    if (base::identical(*o, *old)) return m;
    return Internal::insertKeyExists(position, h, k, std::move(*o), m);
  };
  return base::fmap(std::move(decide), f(std::optional<base::Lazy<V>>(old)));
}

// alterFWeird: two further values of f's result type, never looked at, then as alterFEager.
template <class K, class V, class FA, class F>
auto alterFWeird(const FA&, const FA&, F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  return Internal::alterFEager<K, V>(std::forward<F>(f), std::move(k), m);
}

// The general form: f receives the value under k as a DeferredLookup, so a function that
// ignores it causes no lookup. A new value is inserted with insert'; nothing runs the
// lookup (once) and keeps the very map when k is absent, or deletes k when it is present.
template <class K, class V, class F>
auto alterF(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  using Result = std::optional<base::Lazy<V>>;
  const auto found = base::Lazy<Result>::defer([m, k, h]() -> Result {
    if (const auto r = Internal::lookupRecordCollisionRaw(h, k, m)) return *r.value;
    return std::nullopt;
  });
  auto decide = [m, k, h, found](const auto& res) -> HashMap<K, V> {
    std::optional<base::Lazy<V>> o = res;
    if (o) return Internal::insert_(h, k, std::move(*o), m);
    return found.force() ? Internal::delete_(h, k, m) : m;
  };
  return base::fmap(std::move(decide), f(DeferredLookup<V>(found)));
}

// A deferred value whose evaluation fails with "Data.HashMap.alterF internal error: hit
// test_bottom"; no operation evaluates it.
template <class T>
const base::Lazy<T>& test_bottom() {
  static const base::NoDestroy<base::Lazy<T>> bottom(
      base::Lazy<T>::defer([]() -> T { detail::hitTestBottom(); }));
  return *bottom;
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
  return Internal::insert(std::move(k), std::move(v), std::move(m));
}
template <class K, class V>
HashMap<K, V> unsafeInsert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                           const HashMap<K, V>& m) {
  return Internal::insert(std::move(k), std::move(v), m);
}

// As unsafeInsert; a present key's value becomes c(k, v, old) (a base::Lazy<V> stored as
// it is) under the new key.
template <class K, class V, class C>
HashMap<K, V> unsafeInsertWithKey(C&& c, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v, HashMap<K, V>&& m) {
  auto present = [&](const base::Lazy<V>& old) -> base::Lazy<V> {
    return c(static_cast<const K&>(k), static_cast<const base::Lazy<V>&>(v), old);
  };
  const Hash h = Internal::hash(k);
  return detail::insertConsuming<detail::CombineInsert>(std::move(m), h, k, v, present);
}
template <class K, class V, class C>
HashMap<K, V> unsafeInsertWithKey(C&& c, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v, const HashMap<K, V>& m) {
  HashMap<K, V> shared = m;  // a second holder: the insertion copies the path
  return Internal::unsafeInsertWithKey(std::forward<C>(c), std::move(k), std::move(v),
                                       std::move(shared));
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

// Builds the trie of a list of entries at once, each node at its exact size, for maps whose
// entries are held inline and move without throwing: the trie of a set of hashes has one
// shape whatever the order of insertion, so the entries are sorted into it level by level
// (by the fragment at each shift, keeping the list's order within a slot) instead of being
// inserted one at a time into nodes that grow and move. Entries of one key end as
// insertion leaves them: the key and value of the later pair in the place of the first,
// unless the later value is the very stored one; several keys of one hash form a collision
// node in the order their first pairs came, the equality asked as insertion asks it.
//
// The entries come in batches (see fromListAtOnce): merge() sorts a batch into the trie
// that the batches before it built, as inserting the batch's pairs after theirs would. That
// trie is one merge() made, held by the builder alone: its entries move into the nodes laid
// out for the slots the batch reaches, its nodes are freed as they are replaced, and slots
// the batch does not reach are taken over as they are.
template <class K, class V>
class AtOnce {
 public:
  // A staged entry's hash and position in the list.
  struct Item {
    Hash hash;
    std::size_t at;
  };

  explicit AtOnce(std::vector<L<K, V>>& staged) : staged_(staged) {}

  // The trie of `into` with the staged entries at positions `at` (hash and position, in
  // list order; at least one) inserted after its entries.
  NodeRef<K, V> merge(NodeRef<K, V> into, std::span<Item> at) {
    added_ = 0;
    Old old;
    NodeRef<K, V> leaf;  // a root Leaf, kept until its entry has moved
    if (Internal::kindOf(into.get()) == Kind::Leaf) {
      leaf = std::move(into);
      old.entry = &Internal::asLeaf(leaf.get())->entry;
      old.hash = Internal::asLeaf(leaf.get())->hash();
    } else {
      old = Old::of(std::move(into));
    }
    Built b = old.empty() ? build<false>(at, 0, Old()) : build<true>(at, 0, std::move(old));
    if (b.node) return std::move(b.node);
    return NodeRef<K, V>::adopt(
        LeafNode<K, V>::make(b.hash, std::move(b.entry->key), std::move(b.entry->value)));
  }
  // The keys the last merge() added to its trie.
  std::size_t added() const noexcept { return added_; }

 private:
  // What a slot of the trie being merged into holds: nothing, an entry held inline in a
  // node further up (which lives until the node laid out in its place has taken the
  // entry), or an inner or collision node (owned).
  struct Old {
    NodeRef<K, V> node;
    L<K, V>* entry = nullptr;
    Hash hash = 0;  // of the entry, or of the collision node

    static Old of(NodeRef<K, V> n) {
      Old o;
      if (Internal::kindOf(n.get()) == Kind::Collision)
        o.hash = Internal::asCollision(n.get())->hash;
      o.node = std::move(n);
      return o;
    }
    bool empty() const noexcept { return !node && !entry; }
    bool inner() const noexcept {
      const Kind k = Internal::kindOf(node.get());
      return k == Kind::BitmapIndexed || k == Kind::Full;
    }
  };

  // A subtree: a node, or one entry (staged or of the old trie) for the parent to hold
  // inline.
  struct Built {
    NodeRef<K, V> node;
    L<K, V>* entry = nullptr;
    Hash hash = 0;
  };

  static Built keep(Old&& o) noexcept {
    if (o.entry) return {NodeRef<K, V>(), o.entry, o.hash};
    return {std::move(o.node)};
  }

  // The slot of fragment bit `bit` of the old inner node a, taken out of it: its entry
  // (moved from later), or its child (the pointer cleared, so that freeing a frees no more).
  static Old take(ArrayNode<K, V>* a, std::uint32_t bit) {
    const std::size_t below = a->entriesBelow(bit);
    Old o;
    if (a->isEntryBit(bit)) {
      E<K, V>& e = a->entries()[below];
      o.entry = &e.entry;
      o.hash = e.hash();
      return o;
    }
    const auto i = static_cast<std::size_t>(detail::popCount(a->bitmap & (bit - 1)));
    N<K, V>* c = std::exchange(a->pointers()[i - below], nullptr);
    assert(Internal::kindOf(c) != Kind::Leaf);  // the builder's tries hold their entries inline
    return Old::of(NodeRef<K, V>::adopt(c));
  }

  // The subtree of the items at shift s; Merging: with what the old trie holds in its place
  // (old, which may be nothing; an inner node stays the caller's until the new node is laid
  // out). Without, nothing is there and old is ignored.
  template <bool Merging>
  Built build(std::span<Item> items, Shift s, Old&& old) {
    const std::size_t n = items.size();
    if constexpr (Merging) {
      if (n == 0) return keep(std::move(old));
    }
    const bool none = !Merging || old.empty();
    if (!Merging || !old.inner()) {
      if (n == 1 && none) {
        ++added_;
        return {NodeRef<K, V>(), &staged_[items[0].at], items[0].hash};
      }
      const Hash h0 = none ? items[0].hash : old.hash;
      if (std::all_of(items.begin(), items.end(), [h0](const Item& i) { return i.hash == h0; }))
        return sameHash(items, none ? Old() : std::move(old));
    }
    sortByFragment(items, s);
    // The fragments of the old slots: every slot of an old inner node, or the one fragment
    // of an old entry or collision node (which goes down a level with the items beside it).
    std::uint32_t ob = 0, ib = 0;
    ArrayNode<K, V>* a = nullptr;
    if constexpr (Merging) {
      if (old.inner()) {
        a = Internal::asArray(old.node.get());
        assert(!a->wide());
        ob = a->bitmap;
      } else if (!old.empty()) {
        ob = std::uint32_t{1} << Internal::index(old.hash, s);
      }
      for (const Item& i : items) ib |= std::uint32_t{1} << Internal::index(i.hash, s);
    }
    // One part per fragment present: a node (owned until the node is laid out) or an entry.
    struct Part {
      N<K, V>* node;
      L<K, V>* entry;
      Hash hash;
    };
    Part parts[maxChildren];
    std::size_t k = 0;
    struct Release {
      Part* parts;
      std::size_t& k;
      ~Release() {
        for (std::size_t i = 0; i < k; ++i) Internal::releaseNode(parts[i].node);
      }
    } release{parts, k};
    std::uint32_t b = 0, em = 0;
    std::uint32_t rest = ob | ib;  // merging: the fragments not yet built
    for (std::size_t i = 0;;) {
      std::uint32_t bit;
      if constexpr (Merging) {
        if (rest == 0) break;
        bit = rest & (~rest + 1);
        rest &= rest - 1;
      } else {
        if (i == n) break;
        bit = std::uint32_t{1} << Internal::index(items[i].hash, s);
      }
      std::size_t j = i;
      if (!Merging || (ib & bit)) {
        const auto f = Internal::index(items[i].hash, s);
        while (j < n && Internal::index(items[j].hash, s) == f) ++j;
      }
      const std::span<Item> group = items.subspan(i, j - i);
      Built r;
      if (Merging && (ob & bit))
        r = build<true>(group, nextShift(s), a ? take(a, bit) : std::move(old));
      else
        r = build<false>(group, nextShift(s), Old());
      b |= bit;
      if (r.entry) em |= bit;
      parts[k] = Part{r.node.leak(), r.entry, r.hash};
      ++k;
      i = j;
    }
    NodeRef<K, V> node = Internal::layOut<K, V>(
        b, em,
        [&](E<K, V>* d, std::uint32_t bit) noexcept {
          const Part& x = parts[popCount(b & (bit - 1))];
          new (d) E<K, V>(x.hash, std::move(x.entry->key), std::move(x.entry->value));
        },
        [&](std::uint32_t bit) {
          return std::exchange(parts[popCount(b & (bit - 1))].node, nullptr);
        });
    return {std::move(node)};
  }

  // Orders the items by their fragment at shift s, keeping the list's order within one.
  void sortByFragment(std::span<Item> items, Shift s) {
    const std::size_t n = items.size();
    if (n <= 32) {  // insertion sort: few items, most already apart
      for (std::size_t i = 1; i < n; ++i) {
        const Item x = items[i];
        const auto f = Internal::index(x.hash, s);
        std::size_t j = i;
        for (; j > 0 && Internal::index(items[j - 1].hash, s) > f; --j) items[j] = items[j - 1];
        items[j] = x;
      }
      return;
    }
    std::size_t next[maxChildren] = {};
    for (const Item& i : items) ++next[Internal::index(i.hash, s)];
    for (std::size_t f = 0, sum = 0; f < maxChildren; ++f) sum += std::exchange(next[f], sum);
    // One scratch array serves every level: a level's items are copied back before the
    // levels below them are sorted, and the first (largest) sort sizes it.
    if (scratch_.size() < n) scratch_.resize(n);
    for (const Item& i : items) scratch_[next[Internal::index(i.hash, s)]++] = i;
    std::copy_n(scratch_.begin(), n, items.begin());
  }

  // Items of one hash, after the old entry or collision node of that hash if there is one:
  // the keys told apart in list order, as insertion tells them apart. A key already held
  // takes the later key and value in its place (in the old node itself, held alone).
  Built sameHash(std::span<Item> items, Old old) {
    std::vector<L<K, V>*> kept;
    std::size_t first = 0;
    if (old.entry) {
      kept.push_back(old.entry);
    } else if (old.node) {
      CollisionNode<K, V>* c = Internal::asCollision(old.node.get());
      kept.reserve(c->length() + 1);
      for (std::size_t p = 0; p < c->length(); ++p) kept.push_back(c->slots() + p);
    } else {
      kept.push_back(&staged_[items[0].at]);
      first = 1;
      ++added_;
    }
    const std::size_t held = old.empty() ? 0 : kept.size();
    for (std::size_t j = first; j < items.size(); ++j) {
      L<K, V>& e = staged_[items[j].at];
      std::size_t match = kept.size();
      if (kept.size() == 1) {  // a single entry: the stored key on the left
        if (kept[0]->key == e.key) match = 0;
      } else {  // a collision: the new key on the left, in the node's order
        for (std::size_t p = 0; p < kept.size(); ++p)
          if (e.key == kept[p]->key) {
            match = p;
            break;
          }
      }
      if (match == kept.size()) {
        kept.push_back(&e);
        ++added_;
        continue;
      }
      L<K, V>& o = *kept[match];
      if (kept.size() == 1 && base::identical<base::Lazy<V>>(e.value, o.value)) continue;
      o.key = std::move(e.key);
      o.value = std::move(e.value);
    }
    const Hash h = old.empty() ? items[0].hash : old.hash;
    if (kept.size() == 1) return {NodeRef<K, V>(), kept[0], h};
    if (kept.size() == held && old.node) return {std::move(old.node)};  // no new key
    return {NodeRef<K, V>::adopt(
        CollisionNode<K, V>::build(h, kept.size(), [&](std::size_t i, L<K, V>* d) {
          new (d) L<K, V>{std::move(kept[i]->key), std::move(kept[i]->value)};
        }))};  // an old collision node is freed here, its entries moved
  }

  std::vector<L<K, V>>& staged_;
  std::vector<Item> scratch_;
  std::size_t added_ = 0;
};

// Pairs staged at most before they are sorted into the map (more once the map holds more
// entries than this; see fromListAtOnce): 3.5 MiB of staging, which keeps lists of up to
// this many pairs, and most of those up to twice as long, to the single pass.
inline constexpr std::size_t fromListBatch = 65536;

// fromList through AtOnce. The pairs are staged in batches and each batch is merged into
// the map the batches before it built, so that what is staged at once never exceeds
// `batch` pairs or the number of entries built so far, whichever is more: staging stays
// within a constant plus a fixed share of the map's own size, however many pairs repeat a
// key. Letting the batches grow with the map keeps the merges' moves of the entries already
// built to about one per entry over the whole list.
template <class K, class V, class R>
HashMap<K, V> fromListAtOnce(R&& pairs, std::size_t batch) {
  using B = AtOnce<K, V>;
  std::vector<L<K, V>> staged;
  std::vector<typename B::Item> at;
  B builder(staged);
  NodeRef<K, V> root;
  std::size_t entries = 0;  // in root
  std::size_t limit = std::max<std::size_t>(batch, 1);
  [[maybe_unused]] std::size_t left = 0;  // pairs not yet read, of a sized range
  const auto reserve = [&] {
    if constexpr (std::ranges::sized_range<R>) {
      const std::size_t n = std::min(left, limit);
      staged.reserve(n);
      at.reserve(n);
    }
  };
  if constexpr (std::ranges::sized_range<R>)
    left = static_cast<std::size_t>(std::ranges::size(pairs));
  reserve();
  const auto flush = [&] {
    root = builder.merge(std::move(root), at);
    entries += builder.added();
    if constexpr (std::ranges::sized_range<R>) left -= std::min(left, staged.size());
    staged.clear();
    at.clear();
    limit = std::max(limit, entries);
    reserve();
  };
  for (auto&& p : pairs) {
    auto&& [k, v] = p;
    staged.push_back(L<K, V>{K(k), base::Lazy<V>(v)});
    at.push_back({Internal::hash(staged.back().key), staged.size() - 1});
    if (staged.size() >= limit) flush();
  }
  if (!staged.empty()) flush();
  return HashMap<K, V>(std::move(root));
}

}  // namespace detail

// The map of the pairs; for equal keys the later pair wins.
template <class K, class V, std::ranges::input_range R>
HashMap<K, V> fromList(R&& pairs) {
  if constexpr (storesInline<K, V> && detail::nothrowEntryMoves<K, V>) {
    return detail::fromListAtOnce<K, V>(std::forward<R>(pairs), detail::fromListBatch);
  } else {
    return detail::buildFrom<K, V>(
        std::forward<R>(pairs), [](HashMap<K, V>&& acc, K k, base::Lazy<V> v) {
          return Internal::insert(std::move(k), std::move(v), std::move(acc));
        });
  }
}
template <std::ranges::input_range R>
auto fromList(R&& pairs) {
  return Internal::fromList<detail::PairKey<R>, detail::PairValue<R>>(std::forward<R>(pairs));
}
template <class K, class V>
HashMap<K, V> fromList(std::initializer_list<std::pair<K, V>> pairs) {
  return Internal::fromList<K, V>(std::span(pairs.begin(), pairs.size()));
}

namespace detail {
// Builds from pairs with unsafeInsertWithKey; for a present key the stored value becomes
// defer(k, later value, value so far), a deferred computation.
template <class K, class V, class R, class Defer>
HashMap<K, V> buildCombining(R&& pairs, Defer defer) {
  auto c = [&defer](const K& k, const base::Lazy<V>& v, const base::Lazy<V>& old) {
    return defer(k, v, old);
  };
  return detail::buildFrom<K, V>(
      std::forward<R>(pairs), [&c](HashMap<K, V>&& acc, K k, base::Lazy<V> v) {
        return Internal::unsafeInsertWithKey(c, std::move(k), std::move(v), std::move(acc));
      });
}
}  // namespace detail

// For equal keys the later pair's key is kept and the value becomes the deferred
// f(k, later value, value so far).
template <class K, class V, std::ranges::input_range R, class F>
HashMap<K, V> fromListWithKey(F f, R&& pairs) {
  return detail::buildCombining<K, V>(
      std::forward<R>(pairs), [&f](const K& k, const base::Lazy<V>& v, const base::Lazy<V>& old) {
        return detail::deferNewOld(f, v, old, k);
      });
}
template <class F, std::ranges::input_range R>
auto fromListWithKey(F f, R&& pairs) {
  return Internal::fromListWithKey<detail::PairKey<R>, detail::PairValue<R>>(
      std::move(f), std::forward<R>(pairs));
}

// For equal keys the later pair's key is kept and the value becomes the deferred
// f(later value, value so far).
template <class K, class V, std::ranges::input_range R, class F>
HashMap<K, V> fromListWith(F f, R&& pairs) {
  return detail::buildCombining<K, V>(
      std::forward<R>(pairs), [&f](const K&, const base::Lazy<V>& v, const base::Lazy<V>& old) {
        return detail::deferNewOld(f, v, old);
      });
}
template <class F, std::ranges::input_range R>
auto fromListWith(F f, R&& pairs) {
  return Internal::fromListWith<detail::PairKey<R>, detail::PairValue<R>>(std::move(f),
                                                                          std::forward<R>(pairs));
}

// The map under new keys g(k), built anew in the source's trie order (g is called once per
// entry, in that order); values are the source's value objects. For keys that g makes
// equal, the entry later in trie order wins.
template <class K, class V, class G>
auto mapKeys(G&& g, const HashMap<K, V>& m) {
  using K2 = std::remove_cvref_t<std::invoke_result_t<G&, const K&>>;
  HashMap<K2, V> acc;
  for (const L<K, V>& e : m) acc = Internal::insert(K2(g(e.key)), e.value, std::move(acc));
  return acc;
}

}  // namespace Data::HashMap::Internal
