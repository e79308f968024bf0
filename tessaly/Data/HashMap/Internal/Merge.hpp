// The merge algebra of Data.HashMap.Internal: union (and unions, the map's Semigroup and
// Monoid tables), intersection, difference, composition and the submap tests.
//
// Union and intersection walk both tries side by side from the root, pairing nodes that
// cover the same hash prefix; they never hash a key (the stored full hashes decide the
// path) and ask the key type's equality only where two full hashes are equal. The left map
// stays the left operand at every level: a combining function receives the key, then the
// left value, then the right value.
//
// The two walks are written once over a store policy (merge::MergePolicy), which says what
// is stored for a key both maps hold: the value-lazy forms store a deferred combination, the
// value-strict forms compute it at once, union and intersection keep the left value.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal/Core.hpp"
#include "Data/HashMap/Internal/Array.hpp"
#include "Data/HashMap/Internal/Walk.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"

namespace Data::HashMap::Internal {

// ---------------------------------------------------------------------------------------
// Store policies.

namespace merge {

// A store policy of the union and intersection walks. combine(k, x, y) receives the key and
// the two stored values (left, then right) of a key both maps hold and gives the value to
// store; keepsLeft, a constant, says that combine gives x itself, so that the walk may reuse
// the left Leaf node or collision entry as it is.
template <class P, class K, class V1, class V2, class V3>
concept MergePolicy = requires(const P& p, const K& k, const base::Lazy<V1>& x,
                               const base::Lazy<V2>& y) {
  typename std::bool_constant<P::keepsLeft>;
  { p.combine(k, x, y) } -> std::convertible_to<base::Lazy<V3>>;
};

// Keeps the left value (union, intersection).
struct KeepLeft {
  static constexpr bool keepsLeft = true;
  template <class K, class X, class Y>
  const base::Lazy<X>& combine(const K&, const base::Lazy<X>& x, const base::Lazy<Y>&) const {
    return x;
  }
};

// A deferred f(k..., x, y) over the evaluated values; chained behind both values, so that
// long chains of combinations through either operand force in a loop. The left value is
// evaluated first; when it fails, the right one is left alone.
template <class V3, class F, class X, class Y, class... K>
base::Lazy<V3> deferCombined(const base::Shared<F>& f, const base::Lazy<X>& x,
                             const base::Lazy<Y>& y, const K&... k) {
  return base::Lazy<V3>::deferAfter(x, y, [f, k..., x, y] {
    const X& first = x.force();
    return V3((*f)(k..., first, y.force()));
  });
}
// A deferred f(k, x, y).
template <class V3, class F>
struct DeferWithKey {
  static constexpr bool keepsLeft = false;
  base::Shared<F> f;
  template <class K, class X, class Y>
  base::Lazy<V3> combine(const K& k, const base::Lazy<X>& x, const base::Lazy<Y>& y) const {
    return merge::deferCombined<V3>(f, x, y, k);
  }
};
// A deferred f(x, y).
template <class V3, class F>
struct DeferWith {
  static constexpr bool keepsLeft = false;
  base::Shared<F> f;
  template <class K, class X, class Y>
  base::Lazy<V3> combine(const K&, const base::Lazy<X>& x, const base::Lazy<Y>& y) const {
    return merge::deferCombined<V3>(f, x, y);
  }
};
// f(k, x, y) called at once on the stored values; what it returns is stored unchanged.
template <class V3, class F>
struct CallNowWithKey {
  static constexpr bool keepsLeft = false;
  F* f;
  template <class K, class X, class Y>
  base::Lazy<V3> combine(const K& k, const base::Lazy<X>& x, const base::Lazy<Y>& y) const {
    return base::Lazy<V3>((*f)(k, x, y));
  }
};
// f(k, x, y) over the evaluated values, computed at once (the value-strict forms).
template <class V3, class F>
struct ComputeWithKey {
  static constexpr bool keepsLeft = false;
  F* f;
  template <class K, class X, class Y>
  base::Lazy<V3> combine(const K& k, const base::Lazy<X>& x, const base::Lazy<Y>& y) const {
    return base::Lazy<V3>(V3((*f)(k, x.force(), y.force())));
  }
};

template <class K, class V>
using N = Node<K, V>;

template <class K, class V>
[[gnu::always_inline]] inline Hash leafLikeHash(Child<K, V> t) {
  return Internal::kindOf(t) == Kind::Leaf ? Internal::asLeaf(t)->hash()
                                           : Internal::asCollision(t)->hash;
}
template <class K, class V>
inline Bitmap bitmapOf(Child<K, V> t) noexcept {
  return Internal::kindOf(t) == Kind::Full ? fullBitmap : Internal::asArray(t)->bitmap;
}

// ---- Union ----------------------------------------------------------------------------

using walk::kept;
using walk::rootOf;
using walk::slotAtBit;
using walk::SlotResults;
using walk::Sub;

// The subtree at shift s holding the leaf-like nodes t1 and t2, whose hashes differ: a node
// of both at the first fragment where the hashes differ, under one-child sparse nodes for
// the fragments they share.
template <class K, class V>
NodeRef<K, V> twoSubtrees(Shift s, Hash h1, Child<K, V> t1, Hash h2, Child<K, V> t2) {
  const Shift d = detail::firstDifference(s, h1, h2);
  const Bitmap m1 = mask(h1, d), m2 = mask(h2, d);
  const bool leftFirst = m1 < m2;
  if constexpr (storesInline<K, V>) {
    // Two entries held inline (the common case): a node of both, laid out directly.
    using E = InlineEntry<K, V>;
    if (t1.inlineEntry() && t2.inlineEntry()) {
      const auto both = static_cast<std::uint32_t>(m1 | m2);
      auto* a = ArrayNode<K, V>::allocate(Kind::BitmapIndexed, both, both, 2,
                                          ArrayNode<K, V>::payloadFor(2, 0));
      E* first = a->entryStorage() + (leftFirst ? 0 : 1);
      E* second = a->entryStorage() + (leftFirst ? 1 : 0);
      try {
        detail::copyEntries(first, t1.inlineEntry(), 1);
        try {
          detail::copyEntries(second, t2.inlineEntry(), 1);
        } catch (...) {
          std::destroy_at(first);
          throw;
        }
      } catch (...) {
        ArrayNode<K, V>::freeShell(a);
        throw;
      }
      return NodeRef<K, V>::adopt(detail::wrapDown<K, V>(s, d, h1, a));
    }
  }
  ArrayBuilder<K, V> a(Kind::BitmapIndexed, m1 | m2, 2);
  a.share(0, leftFirst ? t1 : t2);
  a.share(1, leftFirst ? t2 : t1);
  return NodeRef<K, V>::adopt(detail::wrapDown<K, V>(s, d, h1, std::move(a).finish().leak()));
}

template <class K, class V, class P>
Sub<K, V> unionSub(Shift s, Child<K, V> t1, Child<K, V> t2, const P& pol);

// The node of the children of b1 | b2 in bit order: a child of one side is shared, a pair is
// merged. The pairs are merged first, in bit order (the only slots that call the key type's
// equality or the policy); the layout of the result is then known (its entry map is the
// entries of either side alone and the pairs that gave an entry), so the node is allocated
// at its exact size and filled in one pass per array: each entry copied from where it is,
// each pointer shared or taken over.
template <class K, class V, class P>
NodeRef<K, V> unionArrays(Shift s, Bitmap b1, const ArrayNode<K, V>* a1, Bitmap b2,
                          const ArrayNode<K, V>* a2, const P& pol) {
  using E = InlineEntry<K, V>;
  using Nd = Node<K, V>;
  if (a1->wide() || a2->wide()) [[unlikely]] {
    const Bitmap w1 = a1->fullBitmapWord(), w2 = a2->fullBitmapWord();
    return merge::rootOf(walk::wideNode<K, V>(w1 | w2, [&](Bitmap bit) {
      return merge::unionSub(nextShift(s), walk::slotOfWide(a1, w1, bit),
                             walk::slotOfWide(a2, w2, bit), pol);
    }));
  }
  const auto u1 = static_cast<std::uint32_t>(b1), u2 = static_cast<std::uint32_t>(b2);
  const std::uint32_t em1 = a1->inlineMap(), em2 = a2->inlineMap();
  const E* const es1 = a1->entries();
  const E* const es2 = a2->entries();
  Nd* const* const ps1 = a1->pointers();
  Nd* const* const ps2 = a2->pointers();

  const std::uint32_t only1 = u1 & ~u2, only2 = u2 & ~u1;
  // Whether every slot of the result is the left node's own (the left value kept): the
  // result is then a1 itself, shared.
  bool sameAsLeft = P::keepsLeft && only2 == 0;
  SlotResults<K, V> merged;
  for (std::uint32_t rest = u1 & u2; rest != 0; rest &= rest - 1) {
    const std::uint32_t bit = rest & (~rest + 1);
    const Child<K, V> c1 = merge::slotAtBit(u1, em1, es1, ps1, bit);
    const Child<K, V> c2 = merge::slotAtBit(u2, em2, es2, ps2, bit);
    // The common pairs are resolved here as unionSub resolves them, without its dispatch.
    if (const E* e1 = c1.inlineEntry(), *e2 = c2.inlineEntry(); e1 && e2) {
      if constexpr (P::keepsLeft && recomputesHash<K>) {
        // Two entries of one key: the left one stays (no call for it).
        if (e1->entry.key == e2->entry.key) {
          merged.putEntry(bit, e1);
          continue;
        }
      }
      // Two hashes apart: a node of both. Equal hashes (equal keys among them) are
      // unionSub's.
      if (const Hash h1 = e1->hash(), h2 = e2->hash(); h1 != h2) {
        merged.putNode(bit, merge::twoSubtrees(nextShift(s), h1, c1, h2, c2).leak());
        sameAsLeft = false;
        continue;
      }
    } else if (c1.node() && c2.node() && !Internal::isLeafOrCollision(c1.node()) &&
               !Internal::isLeafOrCollision(c2.node())) {
      const auto* n1 = Internal::asArray(c1);
      const auto* n2 = Internal::asArray(c2);
      Nd* r =
          merge::unionArrays(nextShift(s), merge::bitmapOf(c1), n1, merge::bitmapOf(c2), n2, pol)
              .leak();
      if constexpr (P::keepsLeft) sameAsLeft = sameAsLeft && r == c1.node();
      merged.putNode(bit, r);
      continue;
    }
    Sub<K, V> r = merge::unionSub(nextShift(s), c1, c2, pol);
    if constexpr (P::keepsLeft)
      sameAsLeft = sameAsLeft && (r.entry ? Child<K, V>(r.entry) : Child<K, V>(r.node.get())) == c1;
    merged.put(bit, std::move(r));
  }
  if (sameAsLeft) return NodeRef<K, V>::share(const_cast<ArrayNode<K, V>*>(a1));

  const std::uint32_t em = (em1 & only1) | (em2 & only2) | merged.entries;
  // What stays in `merged` are the Leaf nodes taken apart into entries, released with it.
  return Internal::layOut<K, V>(
      u1 | u2, em,
      [&](E* d, std::uint32_t bit) {
        if (only1 & bit)
          detail::copyEntries(d, es1 + detail::popCount(em1 & (bit - 1)), 1);
        else if (only2 & bit)
          detail::copyEntries(d, es2 + detail::popCount(em2 & (bit - 1)), 1);
        else
          merged.copyEntry(d, bit);
      },
      [&](std::uint32_t bit) -> Nd* {
        if (only1 & bit) return Internal::retainNode(ps1[detail::popCount(u1 & ~em1 & (bit - 1))]);
        if (only2 & bit) return Internal::retainNode(ps2[detail::popCount(u2 & ~em2 & (bit - 1))]);
        return merged.takeNode(bit);
      });
}

// A copy of the inner node a with slot i (fragment bit `bit`) replaced by c, at its exact
// size (entries copied, the other children shared).
template <class K, class V>
NodeRef<K, V> withChild(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit, Sub<K, V> c) {
  if (const InlineEntry<K, V>* e = c.entry) {
    auto mk = [e](InlineEntry<K, V>* p) { detail::copyEntries(p, e, 1); };
    return NodeRef<K, V>::adopt(detail::copyEdit<detail::Edit::Replace>(
        a, a->kind(), a->bitmap, i, bit, detail::entrySlot<K, V>(mk)));
  }
  return NodeRef<K, V>::adopt(detail::copyWithChild(a, i, bit, c.node.leak()));
}
// withChild where c is the union of a's slot `was` with something, the left value kept: when
// c is that very slot (the other side's entries were all in it), a itself, shared.
template <class K, class V>
NodeRef<K, V> withLeftChild(const ArrayNode<K, V>* a, std::size_t i, Bitmap bit, Child<K, V> was,
                            Sub<K, V> c) {
  if (!a->wide() && (c.entry ? Child<K, V>(c.entry) == was : Child<K, V>(c.node.get()) == was))
    return NodeRef<K, V>::share(const_cast<ArrayNode<K, V>*>(a));
  return merge::withChild(a, i, bit, std::move(c));
}
// A copy of the sparse node a with the leaf-like t inserted at position i, bit m (Full when
// all 32 bits end up set).
template <class K, class V>
NodeRef<K, V> withInserted(const ArrayNode<K, V>* a, std::size_t i, Bitmap m, Child<K, V> t) {
  if (const InlineEntry<K, V>* e = t.inlineEntry()) {
    const Bitmap b = a->bitmap | m;
    auto mk = [e](InlineEntry<K, V>* p) { detail::copyEntries(p, e, 1); };
    return NodeRef<K, V>::adopt(detail::copyEdit<detail::Edit::Insert>(
        a, b == fullBitmap ? Kind::Full : Kind::BitmapIndexed, b, i, m,
        detail::entrySlot<K, V>(mk)));
  }
  return NodeRef<K, V>::adopt(
      detail::copyInsertChild(a, i, m, Internal::retainNode(const_cast<Node<K, V>*>(t.node()))));
}

// The union of the subtrees t1 and t2 at shift s, for a parent to hold.
template <class K, class V, class P>
Sub<K, V> unionSub(Shift s, Child<K, V> t1, Child<K, V> t2, const P& pol) {
  if (!t2) return merge::kept(t1);
  if (!t1) return merge::kept(t2);
  const Kind k1 = Internal::kindOf(t1), k2 = Internal::kindOf(t2);
  const bool leafLike1 = k1 == Kind::Leaf || k1 == Kind::Collision;
  const bool leafLike2 = k2 == Kind::Leaf || k2 == Kind::Collision;
  if (leafLike1 && leafLike2) {
    const bool leaves = k1 == Kind::Leaf && k2 == Kind::Leaf;
    const auto sameKey = [&]() -> Sub<K, V> {
      if constexpr (P::keepsLeft) {
        return merge::kept(t1);
      } else {
        const L<K, V>& e1 = Internal::asLeaf(t1)->entry;
        return {Internal::newLeaf<K, V>(
            Internal::asLeaf(t1)->hash(), e1.key,
            pol.combine(e1.key, e1.value, Internal::asLeaf(t2)->entry.value))};
      }
    };
    // Equal keys hash alike: keys whose hash is recomputed are compared before it is.
    if constexpr (recomputesHash<K>)
      if (leaves && Internal::asLeaf(t1)->entry.key == Internal::asLeaf(t2)->entry.key)
        return sameKey();
    const Hash h1 = merge::leafLikeHash(t1), h2 = merge::leafLikeHash(t2);
    if (h1 != h2) return {merge::twoSubtrees(s, h1, t1, h2, t2)};
    if (leaves) {
      const L<K, V>& e1 = Internal::asLeaf(t1)->entry;
      const L<K, V>& e2 = Internal::asLeaf(t2)->entry;
      if (!recomputesHash<K> && e1.key == e2.key) return sameKey();
      return {Internal::collision(h1, e1, e2)};
    }
    if (k1 == Kind::Leaf) {
      const L<K, V>& e1 = Internal::asLeaf(t1)->entry;
      return {Internal::updateOrSnocWithKey<K, V>(
          [&pol](const K& k, const base::Lazy<V>& x, const base::Lazy<V>& y) -> base::Lazy<V> {
            return pol.combine(k, x, y);
          },
          e1.key, e1.value, *Internal::asCollision(t2))};
    }
    if (k2 == Kind::Leaf) {
      const L<K, V>& e2 = Internal::asLeaf(t2)->entry;
      return {Internal::updateOrSnocWithKey<K, V>(
          [&pol](const K& k, const base::Lazy<V>& y, const base::Lazy<V>& x) -> base::Lazy<V> {
            return pol.combine(k, x, y);
          },
          e2.key, e2.value, *Internal::asCollision(t1))};
    }
    return {Internal::updateOrConcatWithKey<K, V>(
        [&pol](const K& k, const base::Lazy<V>& x, const base::Lazy<V>& y) -> base::Lazy<V> {
          return pol.combine(k, x, y);
        },
        *Internal::asCollision(t1), *Internal::asCollision(t2))};
  }
  if (!leafLike1 && !leafLike2)
    return {merge::unionArrays(s, merge::bitmapOf(t1), Internal::asArray(t1), merge::bitmapOf(t2),
                               Internal::asArray(t2), pol)};
  if (!leafLike1) {  // inner node and leaf-like t2
    const auto* a = Internal::asArray(t1);
    const Hash h2 = merge::leafLikeHash(t2);
    const Bitmap m = mask(h2, s);
    const auto with = [&](std::size_t i) -> NodeRef<K, V> {
      const Child<K, V> c1 = a->child(i, m);
      if constexpr (P::keepsLeft && recomputesHash<K>) {
        // An entry of t2's key in the slot: a itself, as withLeftChild would give it,
        // without the walk below.
        if (c1.inlineEntry() && t2.inlineEntry() && !a->wide() &&
            c1.inlineEntry()->entry.key == t2.inlineEntry()->entry.key)
          return NodeRef<K, V>::share(const_cast<ArrayNode<K, V>*>(a));
      }
      if constexpr (P::keepsLeft)
        return merge::withLeftChild(a, i, m, c1, merge::unionSub(nextShift(s), c1, t2, pol));
      else
        return merge::withChild(a, i, m, merge::unionSub(nextShift(s), c1, t2, pol));
    };
    if (k1 == Kind::Full) return {with(static_cast<std::size_t>(index(h2, s)))};
    const auto i = static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m));
    if ((a->bitmap & m) == 0) return {merge::withInserted(a, i, m, t2)};
    return {with(i)};
  }
  // leaf-like t1 and inner node t2; t1 stays the left operand
  const auto* a = Internal::asArray(t2);
  const Hash h1 = merge::leafLikeHash(t1);
  const Bitmap m = mask(h1, s);
  if (k2 == Kind::Full) {
    const auto i = static_cast<std::size_t>(index(h1, s));
    return {merge::withChild(a, i, m, merge::unionSub(nextShift(s), t1, a->child(i, m), pol))};
  }
  const auto i = static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m));
  if ((a->bitmap & m) == 0) return {merge::withInserted(a, i, m, t1)};
  return {merge::withChild(a, i, m, merge::unionSub(nextShift(s), t1, a->child(i, m), pol))};
}

template <class K, class V>
NodeRef<K, V> differenceRoot(Sub<K, V> r, const Node<K, V>* t1);

// The union of the subtrees t1 and t2 at shift s as a node (an entry that comes back
// alone becomes a Leaf node).
template <class K, class V, class P>
NodeRef<K, V> unionWalk(Shift s, Child<K, V> t1, Child<K, V> t2, const P& pol) {
  Sub<K, V> r = merge::unionSub(s, t1, t2, pol);
  // An inner node of the left map that comes back whole from a union with a map (the
  // right map's entries all in it) is copied: the root of such a union is a new node, as
  // it always was. Inner nodes below it are shared.
  if constexpr (P::keepsLeft)
    if (t2 && r.node && r.node.get() == t1.node() && !Internal::isLeafOrCollision(t1.node()))
      return merge::differenceRoot(std::move(r), t1.node());
  return merge::rootOf(std::move(r));
}

// ---- Intersection ---------------------------------------------------------------------

// The stored value for key k with hash h in the subtree t at shift s; null when absent.
// Equality is asked with k on the left, and only where the full hashes are equal.
template <class K, class V>
const L<K, V>* findEntryFrom(Hash h, const K& k, Child<K, V> t, Shift s) {
  for (;;) {
    switch (Internal::kindOf(t)) {
      case Kind::Empty:
        return nullptr;
      case Kind::Leaf: {
        const auto l = Internal::asLeaf(t);
        return l->hashMayBe(h) && k == l->entry.key ? &l->entry : nullptr;
      }
      case Kind::BitmapIndexed: {
        const auto* a = Internal::asArray(t);
        const Bitmap m = mask(h, s);
        if ((a->bitmap & m) == 0) return nullptr;
        t = a->child(static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m)), m);
        s = nextShift(s);
        break;
      }
      case Kind::Full:
        t = Internal::asArray(t)->child(static_cast<std::size_t>(index(h, s)), mask(h, s));
        s = nextShift(s);
        break;
      case Kind::Collision: {
        const auto* c = Internal::asCollision(t);
        if (c->hash != h) return nullptr;
        for (const auto& e : c->entries())
          if (k == e.key) return &e;
        return nullptr;
      }
    }
  }
}

// The stored entry of t (at shift s) with the key of leaf l; null when absent. A leaf of t is
// compared by key alone where hashes are recomputed (equal keys hash alike), so that the
// hash is computed only where the walk descends.
template <class K, class V1, class V2>
const L<K, V2>* findEntryOfLeaf(LeafView<K, V1> l, Child<K, V2> t, Shift s) {
  if constexpr (recomputesHash<K>) {
    if (Internal::kindOf(t) == Kind::Leaf) {
      const auto r = Internal::asLeaf(t);
      return l->entry.key == r->entry.key ? &r->entry : nullptr;
    }
  }
  return merge::findEntryFrom(l->hash(), l->entry.key, t, s);
}

template <class K, class V1, class V2, class V3, class P>
Sub<K, V3> intersectSub(Shift s, Child<K, V1> t1, Child<K, V2> t2, const P& pol);

// Both collision nodes of hash h: the left entries in their order, each matched against
// a pool of the right entries from which matched ones are moved out of the scanned region.
template <class K, class V1, class V2, class V3, class P>
NodeRef<K, V3> intersectCollisions(Hash h, const CollisionNode<K, V1>* c1,
                                   const CollisionNode<K, V2>* c2, const P& pol) {
  const std::size_t len1 = c1->length(), len2 = c2->length();
  std::vector<const L<K, V2>*> pool(len2);
  for (std::size_t p = 0; p < len2; ++p) pool[p] = &c2->entry(p);
  std::vector<L<K, V3>> r;
  r.reserve(std::min(len1, len2));
  std::size_t j = 0;
  for (std::size_t i = 0; i < len1 && j < len2; ++i) {
    const L<K, V1>& e = c1->entry(i);
    for (std::size_t p = j; p < len2; ++p) {
      if (!(e.key == pool[p]->key)) continue;
      const L<K, V2>* matched = pool[p];
      pool[p] = pool[j];
      if constexpr (P::keepsLeft && std::is_same_v<V1, V3>)
        r.push_back(e);
      else
        r.push_back(L<K, V3>{e.key, pol.combine(e.key, e.value, matched->value)});
      ++j;
      break;
    }
  }
  if (r.empty()) return NodeRef<K, V3>();
  if (r.size() == 1) return Internal::newLeaf<K, V3>(h, std::move(r[0].key), std::move(r[0].value));
  return Internal::newCollision<K, V3>(h, std::span<const L<K, V3>>(r));
}

// The intersection of two inner nodes (bitmaps b1, b2): the pairs merged in bit order (the
// only slots that call the key type's equality or the policy), then the node of what they
// gave laid out at its exact size. Nothing: nothing; a single entry or collision: that, for
// the parent to hold; otherwise a node (of one slot where that is an inner node).
template <class K, class V1, class V2, class V3, class P>
Sub<K, V3> intersectArrays(Shift s, Bitmap b1, const ArrayNode<K, V1>* a1, Bitmap b2,
                           const ArrayNode<K, V2>* a2, const P& pol) {
  if (a1->wide() || a2->wide()) [[unlikely]] {
    const Bitmap w1 = a1->fullBitmapWord(), w2 = a2->fullBitmapWord();
    return walk::wideNode<K, V3>(w1 & w2, [&](Bitmap bit) {
      return merge::intersectSub<K, V1, V2, V3>(nextShift(s), walk::slotOfWide(a1, w1, bit),
                                                walk::slotOfWide(a2, w2, bit), pol);
    });
  }
  const auto u1 = static_cast<std::uint32_t>(b1), u2 = static_cast<std::uint32_t>(b2);
  const std::uint32_t pairs = u1 & u2;
  if (pairs == 0) return {};
  const std::uint32_t em1 = a1->inlineMap(), em2 = a2->inlineMap();
  const InlineEntry<K, V1>* const es1 = a1->entries();
  const InlineEntry<K, V2>* const es2 = a2->entries();
  Node<K, V1>* const* const ps1 = a1->pointers();
  Node<K, V2>* const* const ps2 = a2->pointers();

  SlotResults<K, V3> r;
  for (std::uint32_t rest = pairs; rest != 0; rest &= rest - 1) {
    const std::uint32_t bit = rest & (~rest + 1);
    r.put(bit,
          merge::intersectSub<K, V1, V2, V3>(nextShift(s), merge::slotAtBit(u1, em1, es1, ps1, bit),
                                             merge::slotAtBit(u2, em2, es2, ps2, bit), pol));
  }
  const std::uint32_t b = r.present;
  if (b == 0) return {};
  if ((b & (b - 1)) == 0 && r.leafLike(b)) return r.take(b);
  // What stays in `r` are the Leaf nodes taken apart into entries, released with it.
  return {Internal::layOut<K, V3>(
      b, r.entries, [&r](InlineEntry<K, V3>* d, std::uint32_t bit) { r.copyEntry(d, bit); },
      [&r](std::uint32_t bit) { return r.takeNode(bit); })};
}

// The intersection of the subtrees t1 and t2 at shift s, for a parent to hold: a kept left
// entry held inline is handed on as a view.
template <class K, class V1, class V2, class V3, class P>
Sub<K, V3> intersectSub(Shift s, Child<K, V1> t1, Child<K, V2> t2, const P& pol) {
  if (!t2 || !t1) return {};
  const Kind k1 = Internal::kindOf(t1), k2 = Internal::kindOf(t2);
  if (k1 == Kind::Leaf) {
    const auto l = Internal::asLeaf(t1);
    const L<K, V2>* found = merge::findEntryOfLeaf(l, t2, s);
    if (!found) return {};
    if constexpr (P::keepsLeft && std::is_same_v<V1, V3>)
      return merge::kept<K, V3>(t1);
    else
      return {Internal::newLeaf<K, V3>(l->hash(), l->entry.key,
                                       pol.combine(l->entry.key, l->entry.value, found->value))};
  }
  if (k2 == Kind::Leaf) {
    const auto l = Internal::asLeaf(t2);
    const L<K, V1>* found = merge::findEntryOfLeaf(l, t1, s);
    if (!found) return {};
    return {Internal::newLeaf<K, V3>(l->hash(), l->entry.key,
                                     pol.combine(l->entry.key, found->value, l->entry.value))};
  }
  if (k1 == Kind::Collision && k2 == Kind::Collision) {
    const auto* c1 = Internal::asCollision(t1);
    const auto* c2 = Internal::asCollision(t2);
    if (c1->hash != c2->hash) return {};
    return {merge::intersectCollisions<K, V1, V2, V3>(c1->hash, c1, c2, pol)};
  }
  if (k1 == Kind::Collision) {  // against an inner node: descend to the one child
    const Hash h = Internal::asCollision(t1)->hash;
    const auto* a = Internal::asArray(t2);
    const Bitmap m = mask(h, s);
    if (k2 == Kind::Full)
      return merge::intersectSub<K, V1, V2, V3>(
          nextShift(s), t1, a->child(static_cast<std::size_t>(index(h, s)), m), pol);
    if ((a->bitmap & m) == 0) return {};
    return merge::intersectSub<K, V1, V2, V3>(
        nextShift(s), t1,
        a->child(static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m)), m), pol);
  }
  if (k2 == Kind::Collision) {
    const Hash h = Internal::asCollision(t2)->hash;
    const auto* a = Internal::asArray(t1);
    const Bitmap m = mask(h, s);
    if (k1 == Kind::Full)
      return merge::intersectSub<K, V1, V2, V3>(
          nextShift(s), a->child(static_cast<std::size_t>(index(h, s)), m), t2, pol);
    if ((a->bitmap & m) == 0) return {};
    return merge::intersectSub<K, V1, V2, V3>(
        nextShift(s), a->child(static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m)), m),
        t2, pol);
  }
  return merge::intersectArrays<K, V1, V2, V3>(s, merge::bitmapOf(t1), Internal::asArray(t1),
                                               merge::bitmapOf(t2), Internal::asArray(t2), pol);
}

// The intersection of the subtrees t1 and t2 at shift s as a node (an entry that comes back
// alone becomes a Leaf node).
template <class K, class V1, class V2, class V3, class P>
NodeRef<K, V3> intersectWalk(Shift s, Child<K, V1> t1, Child<K, V2> t2, const P& pol) {
  return merge::rootOf(merge::intersectSub<K, V1, V2, V3>(s, t1, t2, pol));
}

// ---- Difference ------------------------------------------------------------------------

// What the difference keeps of a left entry whose key the right map holds: nothing (the
// difference), or the optional value f(left value, right value) gives, called at once on the
// evaluated values (differenceWith).
struct DropBoth {
  template <class K, class V, class W>
  std::optional<base::Lazy<V>> both(const L<K, V>&, const base::Lazy<W>&) const noexcept {
    return std::nullopt;
  }
};
template <class F>
struct KeepWith {
  F* f;
  template <class K, class V, class W>
  std::optional<base::Lazy<V>> both(const L<K, V>& e, const base::Lazy<W>& w) const {
    auto r = (*f)(e.value.force(), w.force());
    if (!r) return std::nullopt;
    return base::Lazy<V>(std::move(*r));
  }
};

// Whether the subtree r is t itself (an entry held inline by its view, a node the very node).
template <class K, class V>
inline bool isKept(const Sub<K, V>& r, Child<K, V> t) noexcept {
  return r.entry ? r.entry == t.inlineEntry() : r.node && r.node.get() == t.node();
}

template <class K, class V, class W, class P>
Sub<K, V> differenceSub(Shift s, Child<K, V> t1, Child<K, W> t2, const P& pol);

// The entries of the collision node c (hash h) in their order, each looked for in t2 (at
// shift s) and kept, given a new value, or dropped; c itself when every entry stays as it is.
template <class K, class V, class W, class P>
Sub<K, V> differenceCollision(Shift s, Child<K, V> c, Child<K, W> t2, const P& pol) {
  const auto* c1 = Internal::asCollision(c);
  const Hash h = c1->hash;
  std::vector<L<K, V>> r;
  bool changed = false;
  for (const L<K, V>& e : c1->entries()) {
    const L<K, W>* found = merge::findEntryFrom(h, e.key, t2, s);
    if (!found) {
      r.push_back(e);
      continue;
    }
    changed = true;
    if (auto v = pol.both(e, found->value)) r.push_back(L<K, V>{e.key, std::move(*v)});
  }
  if (!changed) return merge::kept(c);
  if (r.empty()) return {};
  if (r.size() == 1)
    return {Internal::newLeaf<K, V>(h, std::move(r[0].key), std::move(r[0].value))};
  return {Internal::newCollision<K, V>(h, std::span<const L<K, V>>(r))};
}

// The difference of the inner node t1 (bitmap b1) and the subtrees right(bit) of the
// fragments `pairs` (bits of b1): the pairs first, in bit order (the only slots that call the
// key type's equality or the function); t1 itself when none of them changed; otherwise the
// node of what is left laid out at its exact size (the other slots of t1 shared or copied), or
// its one entry or collision for the parent to hold.
template <class K, class V, class W, class P, class Right>
Sub<K, V> differenceArray(Shift s, Child<K, V> t1, Bitmap b1, std::uint32_t pairs, Right&& right,
                          const P& pol) {
  using E = InlineEntry<K, V>;
  using Nd = Node<K, V>;
  const auto* a1 = Internal::asArray(t1);
  const auto u1 = static_cast<std::uint32_t>(b1);
  const std::uint32_t em1 = a1->inlineMap();
  const E* const es1 = a1->entries();
  Nd* const* const ps1 = a1->pointers();

  SlotResults<K, V> r;
  bool changed = false;
  for (std::uint32_t rest = pairs; rest != 0; rest &= rest - 1) {
    const std::uint32_t bit = rest & (~rest + 1);
    const Child<K, V> c1 = merge::slotAtBit(u1, em1, es1, ps1, bit);
    Sub<K, V> x = merge::differenceSub<K, V, W>(nextShift(s), c1, right(bit), pol);
    changed = changed || !merge::isKept(x, c1);
    r.put(bit, std::move(x));
  }
  if (!changed) return merge::kept(t1);
  const std::uint32_t alone = u1 & ~pairs;
  const std::uint32_t b = alone | r.present;
  if (b == 0) return {};
  if ((b & (b - 1)) == 0) {
    if (r.present) {
      if (r.leafLike(b)) return r.take(b);
    } else if (const Child<K, V> c = merge::slotAtBit(u1, em1, es1, ps1, b);
               Internal::isLeafOrCollision(c)) {
      return merge::kept(c);
    }
  }
  // What stays in `r` are the Leaf nodes taken apart into entries, released with it.
  return {Internal::layOut<K, V>(
      b, (em1 & alone) | r.entries,
      [&](E* d, std::uint32_t bit) {
        if (alone & bit)
          detail::copyEntries(d, es1 + detail::popCount(em1 & (bit - 1)), 1);
        else
          r.copyEntry(d, bit);
      },
      [&](std::uint32_t bit) -> Nd* {
        if (alone & bit) return Internal::retainNode(ps1[detail::popCount(u1 & ~em1 & (bit - 1))]);
        return r.takeNode(bit);
      })};
}

// The entries of the subtree t1 whose keys the subtree t2 lacks (at shift s), and those it
// holds that the policy keeps, for a parent to hold: a subtree that stays as it is is shared
// (an entry held inline handed on as a view). The left entries are met in trie order, each
// compared with the right entry of its hash as a lookup compares it.
template <class K, class V, class W, class P>
Sub<K, V> differenceSub(Shift s, Child<K, V> t1, Child<K, W> t2, const P& pol) {
  if (!t1) return {};
  if (!t2) return merge::kept(t1);
  const Kind k1 = Internal::kindOf(t1), k2 = Internal::kindOf(t2);
  if (k1 == Kind::Leaf) {
    const auto l = Internal::asLeaf(t1);
    const L<K, W>* found = merge::findEntryOfLeaf(l, t2, s);
    if (!found) return merge::kept(t1);
    auto v = pol.both(l->entry, found->value);
    if (!v) return {};
    return {Internal::newLeaf<K, V>(l->hash(), l->entry.key, std::move(*v))};
  }
  if (k1 == Kind::Collision) return merge::differenceCollision(s, t1, t2, pol);
  const bool leafLike2 = k2 == Kind::Leaf || k2 == Kind::Collision;
  if (Internal::asArray(t1)->wide() || (!leafLike2 && Internal::asArray(t2)->wide())) [[unlikely]] {
    const auto* a1 = Internal::asArray(t1);
    const Bitmap w1 = a1->fullBitmapWord();
    const Bitmap w2 = leafLike2 ? Internal::mask(merge::leafLikeHash(t2), s)
                                : Internal::asArray(t2)->fullBitmapWord();
    return walk::wideNode<K, V>(w1, [&](Bitmap bit) {
      const Child<K, V> c1 = walk::slotOfWide(a1, w1, bit);
      if ((w2 & bit) == 0) return merge::kept(c1);
      return merge::differenceSub<K, V, W>(
          nextShift(s), c1, leafLike2 ? t2 : walk::slotOfWide(Internal::asArray(t2), w2, bit), pol);
    });
  }
  const Bitmap b1 = merge::bitmapOf(t1);
  if (leafLike2) {
    // The right subtree meets the one slot of its hash's fragment.
    const Bitmap m = Internal::mask(merge::leafLikeHash(t2), s);
    if ((b1 & m) == 0) return merge::kept(t1);
    return merge::differenceArray<K, V, W>(
        s, t1, b1, static_cast<std::uint32_t>(m), [t2](std::uint32_t) { return t2; }, pol);
  }
  const auto* a2 = Internal::asArray(t2);
  const auto u2 = static_cast<std::uint32_t>(merge::bitmapOf(t2));
  const std::uint32_t em2 = a2->inlineMap();
  const InlineEntry<K, W>* const es2 = a2->entries();
  Node<K, W>* const* const ps2 = a2->pointers();
  const std::uint32_t pairs = static_cast<std::uint32_t>(b1) & u2;
  if (pairs == 0) return merge::kept(t1);
  return merge::differenceArray<K, V, W>(
      s, t1, b1, pairs, [=](std::uint32_t bit) { return merge::slotAtBit(u2, em2, es2, ps2, bit); },
      pol);
}

// The map of the difference's result r of the root t1: a new root where r is t1 itself (the
// difference is a map of its own, as when it was built by insertion; only the root is
// copied, its entries copied and its children shared).
template <class K, class V>
NodeRef<K, V> differenceRoot(Sub<K, V> r, const Node<K, V>* t1) {
  if (!r.node || r.node.get() != t1) return merge::rootOf(std::move(r));
  switch (t1->kind()) {
    case Kind::Leaf: {
      const auto l = Internal::asLeaf(Child<K, V>(t1));
      return Internal::newLeaf<K, V>(l->hash(), l->entry.key, l->entry.value);
    }
    case Kind::Collision:
      return Internal::newCollision<K, V>(Internal::asCollision(t1)->hash,
                                          Internal::asCollision(t1)->entries());
    default: {
      const auto* a = Internal::asArray(t1);
      const auto u = static_cast<std::uint32_t>(merge::bitmapOf(Child<K, V>(t1)));
      const std::uint32_t em = a->inlineMap();
      return Internal::layOut<K, V>(
          u, em,
          [a, em](InlineEntry<K, V>* d, std::uint32_t bit) {
            detail::copyEntries(d, a->entries() + detail::popCount(em & (bit - 1)), 1);
          },
          [a, u, em](std::uint32_t bit) {
            return Internal::retainNode(a->pointers()[detail::popCount(u & ~em & (bit - 1))]);
          });
    }
  }
}

// ---- Submap ---------------------------------------------------------------------------

template <class K, class V1, class V2, class Pred>
bool submapNode(Shift s, Child<K, V1> t1, Child<K, V2> t2, Pred& p);

}  // namespace merge

// ---------------------------------------------------------------------------------------
// Union.

// Runs the union walk under a store policy (also for the value-strict forms).
template <class K, class V, class P>
  requires merge::MergePolicy<P, K, V, V, V> HashMap<K, V> unionWithPolicy(
      const P& pol, const HashMap<K, V>& m1, const HashMap<K, V>& m2) {
    return HashMap<K, V>(merge::unionWalk(0, Child(m1.root()), Child(m2.root()), pol));
  }

// Left-biased union: for a key both maps hold, the left value (and, where both sides are
// leaves, the left Leaf node itself).
template <class K, class V>
HashMap<K, V> union_(const HashMap<K, V>& m1, const HashMap<K, V>& m2) {
  return Internal::unionWithPolicy(merge::KeepLeft{}, m1, m2);
}
// For a key both maps hold, a deferred f(k, left value, right value).
template <class K, class V, class F>
HashMap<K, V> unionWithKey(F f, const HashMap<K, V>& m1, const HashMap<K, V>& m2) {
  return Internal::unionWithPolicy(merge::DeferWithKey<V, F>{base::makeShared<F>(std::move(f))}, m1,
                                   m2);
}
// For a key both maps hold, a deferred f(left value, right value).
template <class K, class V, class F>
HashMap<K, V> unionWith(F f, const HashMap<K, V>& m1, const HashMap<K, V>& m2) {
  return Internal::unionWithPolicy(merge::DeferWith<V, F>{base::makeShared<F>(std::move(f))}, m1,
                                   m2);
}

// The children of bitmaps b1 and b2 merged in bit order: g(x, y) for a bit both hold
// (applied at once), the element itself for a bit one side holds.
template <class T, class G>
Array::Array<T> unionArrayBy(G&& g, Bitmap b1, Bitmap b2, const Array::Array<T>& a1,
                             const Array::Array<T>& a2) {
  Bitmap b = b1 | b2;
  Array::MArray<T> r = Array::new_<T>(std::popcount(b));
  std::int64_t o = 0, i1 = 0, i2 = 0;
  while (b != 0) {
    const Bitmap m = b & (~b + 1);
    if (b1 & b2 & m)
      Array::write(r, o, base::Lazy<T>(g(Array::indexRaw(a1, i1++), Array::indexRaw(a2, i2++))));
    else if (b1 & m)
      Array::write(r, o, Array::indexRaw(a1, i1++));
    else
      Array::write(r, o, Array::indexRaw(a2, i2++));
    ++o;
    b &= b - 1;
  }
  return Array::unsafeFreeze(std::move(r));
}

// ((Empty <> m1) <> m2) ... <> mn: a strict left fold; each map joins as the right operand.
template <class K, class V, class R>
HashMap<K, V> unionsOf(const R& maps) {
  HashMap<K, V> acc;
  for (const HashMap<K, V>& m : maps) acc = Internal::union_(acc, m);
  return acc;
}
template <std::ranges::input_range R>
auto unions(const R& maps) {
  using M = std::remove_cvref_t<std::ranges::range_value_t<R>>;
  return Internal::unionsOf<typename M::key_type, typename M::mapped_type>(maps);
}

namespace merge {
// x1 <> (x2 <> (... <> xn)) computed from the end in a loop.
template <class K, class V>
HashMap<K, V> unionFromRight(const std::vector<const HashMap<K, V>*>& ms, HashMap<K, V> acc) {
  for (std::size_t i = ms.size(); i-- > 0;) acc = Internal::union_(*ms[i], acc);
  return acc;
}
}  // namespace merge

// ---------------------------------------------------------------------------------------
// Intersection.

template <class K, class V1, class V2, class V3, class P>
  requires merge::MergePolicy<P, K, V1, V2, V3> HashMap<K, V3> intersectionWithPolicy(
      const P& pol, const HashMap<K, V1>& m1, const HashMap<K, V2>& m2) {
    return HashMap<K, V3>(merge::intersectWalk<K, V1, V2, V3>(0, m1.root(), m2.root(), pol));
  }

// The keys both maps hold, with the left value; right values are never evaluated.
template <class K, class V, class W>
HashMap<K, V> intersection(const HashMap<K, V>& m1, const HashMap<K, W>& m2) {
  return Internal::intersectionWithPolicy<K, V, W, V>(merge::KeepLeft{}, m1, m2);
}
// intersectionWithKey# : f(k, x, y) on the stored base::Lazy values, called during the
// walk; its result (a V3 or a base::Lazy<V3>) is stored as it is.
template <class K, class V1, class V2, class F>
auto intersectionWithKeyRaw(F f, const HashMap<K, V1>& m1, const HashMap<K, V2>& m2) {
  using R = std::decay_t<
      std::invoke_result_t<F&, const K&, const base::Lazy<V1>&, const base::Lazy<V2>&>>;
  using V3 = typename detail::UnLazy<R>::type;
  return Internal::intersectionWithPolicy<K, V1, V2, V3>(merge::CallNowWithKey<V3, F>{&f}, m1, m2);
}
// A deferred f(k, x, y) for every key both maps hold.
template <class K, class V1, class V2, class F>
auto intersectionWithKey(F f, const HashMap<K, V1>& m1, const HashMap<K, V2>& m2) {
  using V3 = std::decay_t<std::invoke_result_t<F&, const K&, const V1&, const V2&>>;
  return Internal::intersectionWithPolicy<K, V1, V2, V3>(
      merge::DeferWithKey<V3, F>{base::makeShared<F>(std::move(f))}, m1, m2);
}
// A deferred f(x, y) for every key both maps hold.
template <class K, class V1, class V2, class F>
auto intersectionWith(F f, const HashMap<K, V1>& m1, const HashMap<K, V2>& m2) {
  using V3 = std::decay_t<std::invoke_result_t<F&, const V1&, const V2&>>;
  return Internal::intersectionWithPolicy<K, V1, V2, V3>(
      merge::DeferWith<V3, F>{base::makeShared<F>(std::move(f))}, m1, m2);
}

// ---------------------------------------------------------------------------------------
// Difference and composition.

// The left map's entries whose keys the right map lacks, in the left map's trie order: both
// tries walked side by side, a subtree without a key of the right map shared as it is.
template <class K, class V, class W>
HashMap<K, V> difference(const HashMap<K, V>& m1, const HashMap<K, W>& m2) {
  return HashMap<K, V>(merge::differenceRoot(
      merge::differenceSub<K, V, W>(0, Child(m1.root()), Child(m2.root()), merge::DropBoth{}),
      m1.root()));
}
// As difference; for a key both maps hold, f(left value, right value) (evaluated values,
// called at once, in the left map's trie order) gives the optional value to keep
// (std::optional<V> or std::optional<base::Lazy<V>>).
template <class K, class V, class W, class F>
HashMap<K, V> differenceWith(F f, const HashMap<K, V>& m1, const HashMap<K, W>& m2) {
  return HashMap<K, V>(merge::differenceRoot(
      merge::differenceSub<K, V, W>(0, Child(m1.root()), Child(m2.root()), merge::KeepWith<F>{&f}),
      m1.root()));
}

// For each entry (a, b) of bc's key-map ab whose b is a key of bc, the entry (a, c) with c
// bc's stored value for b (not evaluated). ab's hashes, bitmaps and collision order are
// kept, less the dropped entries.
template <class B, class C, class A>
HashMap<A, C> compose(const HashMap<B, C>& bc, const HashMap<A, B>& ab) {
  if (!bc.root()) return HashMap<A, C>();
  return Internal::filterMapAux<C>(
      [&bc](LeafView<A, B> l) {
        const base::Lazy<C>* c = Internal::lookupRaw<B, C>(l.entry.value.force(), bc);
        return c ? Internal::newLeaf<A, C>(l.hash(), l.entry.key, *c) : NodeRef<A, C>();
      },
      [&bc](const L<A, B>& e) -> std::optional<L<A, C>> {
        const base::Lazy<C>* c = Internal::lookupRaw<B, C>(e.value.force(), bc);
        if (!c) return std::nullopt;
        return L<A, C>{e.key, *c};
      },
      ab);
}

// ---------------------------------------------------------------------------------------
// Submap tests.

// The collision entries e1 each have an equal key in e2 whose value passes p(x1, x2).
template <class K, class V1, class V2, class Pred>
bool subsetArray(Pred&& p, std::span<const L<K, V1>> e1, std::span<const L<K, V2>> e2) {
  if (e1.size() > e2.size()) return false;
  for (const auto& a : e1) {
    const L<K, V2>* match = nullptr;
    for (const auto& b : e2)
      if (a.key == b.key) {
        match = &b;
        break;
      }
    if (!match || !p(a.value.force(), match->value.force())) return false;
  }
  return true;
}

// Every child of the first node (bitmap b1) has a partner in the second (b2) that passes
// test(child1, child2); pairs are tested in ascending fragment order.
template <class R1, class R2, class Test>
bool submapBitmapIndexed(Test&& test, Bitmap b1, const R1& children1, Bitmap b2,
                         const R2& children2) {
  if ((b1 | b2) != b2) return false;
  const Bitmap u = b1 | b2;
  // Each side's children in order, an iterator each (no counting per child).
  auto i = std::begin(children1);
  auto j = std::begin(children2);
  for (Bitmap m = u & (~u + 1); m != 0 && m <= u; m <<= 1) {
    const bool in1 = (b1 & m) != 0, in2 = (b2 & m) != 0;
    if (in1 && in2) {
      if (!test(*i, *j)) return false;
      ++i;
      ++j;
    } else if (in2) {
      ++j;
    }
  }
  return true;
}

namespace merge {
template <class K, class V1, class V2, class Pred>
bool submapNode(Shift s, Child<K, V1> t1, Child<K, V2> t2, Pred& p) {
  if (!t1) return true;
  if (!t2) return false;
  auto next = [&](Child<K, V1> c1, Child<K, V2> c2) {
    return merge::submapNode(nextShift(s), c1, c2, p);
  };
  switch (Internal::kindOf(t1)) {
    case Kind::Leaf: {
      const auto l = Internal::asLeaf(t1);
      const L<K, V2>* e = merge::findEntryOfLeaf(l, t2, s);
      // Full hashes are compared before keys where they are stored, as the lookup does.
      return e && p(l->entry.value.force(), e->value.force());
    }
    case Kind::Collision: {
      const auto* c = Internal::asCollision(t1);
      switch (Internal::kindOf(t2)) {
        case Kind::Collision: {
          const auto* c2 = Internal::asCollision(t2);
          return c->hash == c2->hash &&
                 Internal::subsetArray<K, V1, V2>(p, c->entries(), c2->entries());
        }
        case Kind::BitmapIndexed: {
          const auto* a = Internal::asArray(t2);
          const Bitmap m = Internal::mask(c->hash, s);
          if ((a->bitmap & m) == 0) return false;
          return next(t1,
                      a->child(static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m)), m));
        }
        case Kind::Full:
          return next(t1, Internal::asArray(t2)->child(
                              static_cast<std::size_t>(Internal::index(c->hash, s)),
                              Internal::mask(c->hash, s)));
        default:
          return false;
      }
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      const Kind k2 = Internal::kindOf(t2);
      if (k2 != Kind::BitmapIndexed && k2 != Kind::Full) return false;
      if (Internal::kindOf(t1) == Kind::Full && k2 != Kind::Full) return false;
      return Internal::submapBitmapIndexed(next, merge::bitmapOf(t1),
                                           Internal::asArray(t1)->children(), merge::bitmapOf(t2),
                                           Internal::asArray(t2)->children());
    }
    case Kind::Empty:
      break;
  }
  return true;
}
}  // namespace merge

// Every key of m1 is a key of m2, and p(value in m1, value in m2) holds for it.
template <class K, class V1, class V2, class Pred>
bool isSubmapOfBy(Pred p, const HashMap<K, V1>& m1, const HashMap<K, V2>& m2) {
  return merge::submapNode(0, Child(m1.root()), Child(m2.root()), p);
}
template <class K, class V>
bool isSubmapOf(const HashMap<K, V>& m1, const HashMap<K, V>& m2) {
  return Internal::isSubmapOfBy([](const V& x, const V& y) { return static_cast<bool>(x == y); },
                                m1, m2);
}

}  // namespace Data::HashMap::Internal

// ---------------------------------------------------------------------------------------
// Combining tables: <> and mappend are union; mempty is the empty map.

template <class K, class V>
struct base::Semigroup<Data::HashMap::Internal::HashMap<K, V>>
    : base::SemigroupDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  using Map = Data::HashMap::Internal::HashMap<K, V>;
  static Map sappend(const Map& a, const Map& b) { return Data::HashMap::Internal::union_(a, b); }
  // m1 <> (m2 <> (... <> mn)): the last two maps merge first.
  static Map sconcat(const base::NonEmpty<Map>& ms) {
    std::vector<const Map*> items;
    for (const Map& m : ms) items.push_back(&m);
    Map last = *items.back();
    items.pop_back();
    return Data::HashMap::Internal::merge::unionFromRight(items, std::move(last));
  }
  // Union is idempotent: the empty map for 0, m itself for any positive count.
  template <class N>
  static Map stimes(const N& n, const Map& m) {
    if (n < N(0)) base::raise("stimesIdempotentMonoid: negative multiplier");
    if (n == N(0)) return Map();
    return m;
  }
};

template <class K, class V>
struct base::Monoid<Data::HashMap::Internal::HashMap<K, V>>
    : base::MonoidDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  using Map = Data::HashMap::Internal::HashMap<K, V>;
  static Map mempty() { return Map(); }
  // m1 <> (m2 <> (... <> (mn <> mempty))), computed from the end in a loop.
  static Map mconcat(const base::List<Map>& ms) {
    std::vector<const Map*> items;
    for (const Map& m : ms) items.push_back(&m);
    return Data::HashMap::Internal::merge::unionFromRight(items, Map());
  }
};
