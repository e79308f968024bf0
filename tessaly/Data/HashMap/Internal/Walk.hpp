// Whole-map walks of Data.HashMap.Internal: list conversions, value maps, folds, traversal
// and filtering, and the map's Functor, Foldable and Traversable tables.
//
// Every walk visits the entries in trie order: children in ascending fragment order, each
// subtree completely before the next, collision entries in array order.
//
// Evaluation:
// - toList, keys and elems are lazy lists made on demand; the values are the stored
//   base::Lazy<V> objects, not evaluated.
// - Lazy folds pass the rest of the fold (foldr) or the accumulator (foldl) as a
//   base::Lazy<B>, so a function may stop early; the primed folds (foldr_, foldl_, ...) are
//   strict loops. Fold functions receive evaluated values (const V&).
// - mapWithKey, map and as build the node structure at once and defer each new value; the
//   function runs when that value is first read, at most once.
// - Filtering is eager: the predicate or function runs once per entry, in trie order, and
//   the result is compacted into the trie's normal form.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal/Core.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/IsList.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Traversable.hpp"

namespace Data::HashMap::Internal {

namespace walk {

// A position of a lazy walk: the map is held so that the nodes outlive every deferred
// step that still points into them.
template <class K, class V>
struct Position {
  NodeRef<K, V> root;
  EntryIterator<K, V> it;
};

// A lazy list of f(entry) in trie order; each tail is made when it is first examined.
template <class T, class K, class V, class F>
base::List<T> listFrom(base::Shared<F> f, Position<K, V> p) {
  if (p.it == EntryIterator<K, V>()) return base::List<T>();
  const L<K, V>& e = *p.it;
  base::Lazy<T> head = (*f)(e);
  ++p.it;
  return base::List<T>::cons(
      head, base::List<T>::defer([f, p = std::move(p)] { return walk::listFrom<T>(f, p); }));
}

template <class T, class K, class V, class F>
base::List<T> list(const HashMap<K, V>& m, F f) {
  Position<K, V> p{m.rootRef(), m.begin()};
  return walk::listFrom<T>(base::makeShared<F>(std::move(f)), std::move(p));
}

template <class K, class V, class B, class F>
struct FoldState {
  F f;
  B z;
};

template <class K, class V, class B, class F>
B foldrFrom(const base::Shared<FoldState<K, V, B, F>>& st, Position<K, V> p) {
  if (p.it == EntryIterator<K, V>()) return st->z;
  const L<K, V>& e = *p.it;
  Position<K, V> next = p;
  ++next.it;
  return st->f(e.key, e.value.force(), base::Lazy<B>::defer([st, next = std::move(next)] {
                 return walk::foldrFrom(st, next);
               }));
}

// Strict right fold: children and entries from the last to the first. The recursion is
// bounded by the trie's depth.
template <class K, class V, class B, class F>
void foldrStrict(Child<K, V> t, B& acc, F& f) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return;
    case Kind::Leaf: {
      const auto& e = Internal::asLeaf(t)->entry;
      acc = f(e.key, e.value.force(), std::move(acc));
      return;
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      for (const Child<K, V> c : Internal::asArray(t)->children().reversed())
        walk::foldrStrict(c, acc, f);
      return;
    }
    case Kind::Collision: {
      auto es = Internal::asCollision(t)->entries();
      for (std::size_t i = es.size(); i-- > 0;)
        acc = f(es[i].key, es[i].value.force(), std::move(acc));
      return;
    }
  }
}

template <class M, class K, class V, class F>
M foldMapNode(Child<K, V> t, F& f) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return base::Monoid<M>::mempty();
    case Kind::Leaf: {
      const auto& e = Internal::asLeaf(t)->entry;
      return f(e.key, e.value.force());
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      // The pieces in trie order, then combined right-nested: c0 <> (c1 <> (... <> cn)).
      std::vector<M> parts;
      parts.reserve(Internal::asArray(t)->length());
      for (Child<K, V> c : Internal::asArray(t)->children())
        parts.push_back(walk::foldMapNode<M>(c, f));
      if (parts.empty()) return base::Monoid<M>::mempty();
      M acc = std::move(parts.back());
      for (std::size_t i = parts.size() - 1; i-- > 0;)
        acc = base::Monoid<M>::mappend(parts[i], acc);
      return acc;
    }
    case Kind::Collision: {
      std::vector<M> parts;
      for (const auto& e : Internal::asCollision(t)->entries())
        parts.push_back(f(e.key, e.value.force()));
      if (parts.empty()) return base::Monoid<M>::mempty();
      M acc = std::move(parts.back());
      for (std::size_t i = parts.size() - 1; i-- > 0;)
        acc = base::Monoid<M>::mappend(parts[i], acc);
      return acc;
    }
  }
  return base::Monoid<M>::mempty();
}

// The value map: same bitmaps, hashes, keys and positions; each new value from
// value(key, stored value) (a base::Lazy<V2>).
template <class V2, class K, class V, class G>
NodeRef<K, V2> mapNode(Child<K, V> t, G& value) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return NodeRef<K, V2>();
    case Kind::Leaf: {
      const auto l = Internal::asLeaf(t);
      return Internal::newLeaf<K, V2>(l.hash(), l.entry.key, value(l.entry.key, l.entry.value));
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      const auto* a = Internal::asArray(t);
      ArrayBuilder<K, V2> r(a->kind(), a->fullBitmapWord(), a->length());
      std::size_t i = 0;
      for (Child<K, V> c : a->children()) r.set(i++, walk::mapNode<V2>(c, value));
      return std::move(r).finish();
    }
    case Kind::Collision: {
      const auto* c = Internal::asCollision(t);
      return NodeRef<K, V2>::adopt(
          CollisionNode<K, V2>::build(c->hash, c->length(), [&](std::size_t i, L<K, V2>* p) {
            const auto& e = c->entry(i);
            new (p) L<K, V2>{e.key, value(e.key, e.value)};
          }));
    }
  }
  return NodeRef<K, V2>();
}

// ---- Building a node at its exact size -----------------------------------------------

// What a walk that builds a new trie (union, intersection, difference, filtering) gives the
// parent of a subtree: a node (owned), or an entry held inline in one of the inputs, kept as
// it is (the parent copies it into its own entry array, so no Leaf node is made for it only
// to be taken apart again).
template <class K, class V>
struct Sub {
  NodeRef<K, V> node;
  const InlineEntry<K, V>* entry = nullptr;
};
// The subtree t kept as it is: an entry held inline by its view, a node shared.
template <class K, class V>
[[gnu::always_inline]] inline Sub<K, V> kept(Child<K, V> t) noexcept {
  if (const auto* e = t.inlineEntry()) return Sub<K, V>{NodeRef<K, V>(), e};
  return Sub<K, V>{NodeRef<K, V>::share(const_cast<Node<K, V>*>(t.node()))};
}
// The node a walk's result stands for at the root: an entry held inline becomes a Leaf node.
template <class K, class V>
NodeRef<K, V> rootOf(Sub<K, V> r) {
  if (r.entry) return Child<K, V>(r.entry).share();
  return std::move(r.node);
}

// The results of the slots of an inner node walked (the pairs of two nodes merged, or one
// node's slots filtered), by fragment bit: a `Sub` each, kept
// until the node of the results is laid out. `present` has the bits of the slots that gave
// something, `entries` those that gave an entry (held inline in an input, or a Leaf node
// made for it, taken apart when the node is laid out); the nodes still held here are
// released when the results go (a throw, or the Leaf nodes taken apart).
template <class K, class V>
class SlotResults {
 public:
  using E = InlineEntry<K, V>;
  using Nd = Node<K, V>;

  SlotResults() noexcept = default;
  SlotResults(const SlotResults&) = delete;
  SlotResults& operator=(const SlotResults&) = delete;
  ~SlotResults() {
    for (std::uint32_t o = owned_; o != 0; o &= o - 1)
      Internal::releaseNode(slots_[std::countr_zero(o)].node);
  }

  std::uint32_t present = 0;
  std::uint32_t entries = 0;

  // The slot of fragment bit `bit` gave u (an empty u: nothing).
  [[gnu::always_inline]] void put(std::uint32_t bit, Sub<K, V> u) noexcept {
    Slot& x = slots_[std::countr_zero(bit)];
    if (u.entry) {
      x = Slot{nullptr, u.entry};
      present |= bit;
      entries |= bit;
      return;
    }
    Nd* n = u.node.leak();
    x = Slot{n, nullptr};
    if (!n) return;
    present |= bit;
    owned_ |= bit;
    if constexpr (storesInline<K, V>)
      if (n->kind() == Kind::Leaf) entries |= bit;
  }
  // The slot of fragment bit `bit` gave the entry e, held inline in an input.
  [[gnu::always_inline]] void putEntry(std::uint32_t bit, const E* e) noexcept {
    slots_[std::countr_zero(bit)] = Slot{nullptr, e};
    present |= bit;
    entries |= bit;
  }
  // The slot of fragment bit `bit` gave the node n (not null, not a Leaf), handed over.
  [[gnu::always_inline]] void putNode(std::uint32_t bit, Nd* n) noexcept {
    slots_[std::countr_zero(bit)] = Slot{n, nullptr};
    present |= bit;
    owned_ |= bit;
  }
  // The result of bit `bit` is a Leaf or a Collision (no inner node).
  bool leafLike(std::uint32_t bit) const noexcept {
    const Slot& x = slots_[std::countr_zero(bit)];
    return x.entry || Internal::isLeafOrCollision(x.node);
  }
  // Constructs the entry of bit `bit` (one of `entries`) at d: copied from where it is
  // (may throw).
  [[gnu::always_inline]] void copyEntry(E* d, std::uint32_t bit) const {
    const Slot& x = slots_[std::countr_zero(bit)];
    if (x.entry) {
      detail::copyEntries(d, x.entry, 1);
    } else {
      const auto* l = Internal::asLeaf(x.node);
      new (d) E(l->hash(), l->entry);
    }
  }
  // The node of bit `bit` (a pointer slot), handed over.
  [[gnu::always_inline]] Nd* takeNode(std::uint32_t bit) noexcept {
    owned_ &= ~bit;
    return slots_[std::countr_zero(bit)].node;
  }
  // The result of bit `bit` as it came, handed over.
  Sub<K, V> take(std::uint32_t bit) noexcept {
    const Slot& x = slots_[std::countr_zero(bit)];
    if (x.entry) return Sub<K, V>{NodeRef<K, V>(), x.entry};
    return Sub<K, V>{NodeRef<K, V>::adopt(takeNode(bit))};
  }

 private:
  struct Slot {
    Nd* node;
    const E* entry;
  };
  Slot slots_[maxChildren];
  std::uint32_t owned_ = 0;  // bits whose node is owned here
};

// The slot of fragment bit `bit` (present) of the inner node a, with its bitmap u and entry
// map em, its entries es and pointers ps.
template <class K, class V>
[[gnu::always_inline]] inline Child<K, V> slotAtBit(std::uint32_t u, std::uint32_t em,
                                                    const InlineEntry<K, V>* es,
                                                    Node<K, V>* const* ps,
                                                    std::uint32_t bit) noexcept {
  if (em & bit) return Child<K, V>(es + detail::popCount(em & (bit - 1)));
  return Child<K, V>(ps[detail::popCount(u & ~em & (bit - 1))]);
}

// ---- Nodes built by hand with slots past fragment 31 -------------------------------------

// The walks above read the 32-bit maps of a node. A node built by hand through the Internal
// constructors may have slots past fragment 31 (the checker reports them); a walk that meets
// one goes through its slots by the full bitmap instead and builds the node of their results
// through ArrayBuilder, which keeps the bitmap's high word, so no slot is lost.

// The slot of fragment bit `bit` of the inner node a, whose full bitmap is b (empty where b
// lacks the bit).
template <class K, class V>
Child<K, V> slotOfWide(const ArrayNode<K, V>* a, Bitmap b, Bitmap bit) noexcept {
  if ((b & bit) == 0) return Child<K, V>();
  const auto i = static_cast<std::size_t>(detail::popCount(b & (bit - 1)));
  if (bit <= fullBitmap) return a->child(i, bit);
  return Child<K, V>(a->pointers()[i - a->entryCount()]);  // past 31: pointers after the rest
}
// The node of what slot(bit) gives for each fragment bit of `bits`, for a parent to hold:
// nothing, a single entry or collision as it came, or a node.
template <class K, class V, class Slot>
Sub<K, V> wideNode(Bitmap bits, Slot&& slot) {
  std::vector<std::pair<Bitmap, Sub<K, V>>> r;
  for (Bitmap rest = bits; rest != 0; rest &= rest - 1) {
    const Bitmap bit = rest & (~rest + 1);
    Sub<K, V> x = slot(bit);
    if (x.entry || x.node) r.emplace_back(bit, std::move(x));
  }
  if (r.empty()) return {};
  if (r.size() == 1 && (r[0].second.entry || Internal::isLeafOrCollision(r[0].second.node.get())))
    return std::move(r[0].second);
  Bitmap b = 0;
  for (const auto& x : r) b |= x.first;
  ArrayBuilder<K, V> a(b == fullBitmap ? Kind::Full : Kind::BitmapIndexed, b, r.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i].second.entry && r[i].first <= fullBitmap)
      a.share(i, Child<K, V>(r[i].second.entry));
    else  // a slot past 31 holds a pointer: an entry there becomes a Leaf node
      a.set(i, walk::rootOf(std::move(r[i].second)));
  }
  return {std::move(a).finish()};
}

// ---- Filtering ----------------------------------------------------------------------

// The entries of the subtree t that onLeaf and onColl keep, for a parent to hold: the slots
// of an inner node filtered in fragment order, then the node of what they gave laid out at
// its exact size (nothing: nothing; a single entry or collision: that). onLeaf gives a node or
// a Sub (a kept entry held inline handed on as a view).
template <class V2, class K, class V, class OnLeaf, class OnColl>
Sub<K, V2> filterSub(Child<K, V> t, OnLeaf& onLeaf, OnColl& onColl) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return {};
    case Kind::Leaf: {
      auto r = onLeaf(Internal::asLeaf(t));
      if constexpr (std::is_same_v<decltype(r), Sub<K, V2>>)
        return r;
      else
        return {std::move(r)};
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      const auto* a = Internal::asArray(t);
      if (a->wide()) [[unlikely]] {
        const Bitmap w = a->fullBitmapWord();
        return walk::wideNode<K, V2>(w, [&](Bitmap bit) {
          return walk::filterSub<V2>(walk::slotOfWide(a, w, bit), onLeaf, onColl);
        });
      }
      const auto u = static_cast<std::uint32_t>(a->kind() == Kind::Full ? fullBitmap : a->bitmap);
      const std::uint32_t em = a->inlineMap();
      const InlineEntry<K, V>* const es = a->entries();
      Node<K, V>* const* const ps = a->pointers();
      SlotResults<K, V2> r;
      for (std::uint32_t rest = u; rest != 0; rest &= rest - 1) {
        const std::uint32_t bit = rest & (~rest + 1);
        r.put(bit, walk::filterSub<V2>(walk::slotAtBit(u, em, es, ps, bit), onLeaf, onColl));
      }
      const std::uint32_t b = r.present;
      if (b == 0) return {};
      if ((b & (b - 1)) == 0 && r.leafLike(b)) return r.take(b);
      // What stays in `r` are the Leaf nodes taken apart into entries, released with it.
      return {Internal::layOut<K, V2>(
          b, r.entries, [&r](InlineEntry<K, V2>* d, std::uint32_t bit) { r.copyEntry(d, bit); },
          [&r](std::uint32_t bit) { return r.takeNode(bit); })};
    }
    case Kind::Collision: {
      const auto* c = Internal::asCollision(t);
      std::vector<L<K, V2>> kept;
      kept.reserve(c->length());
      for (const auto& e : c->entries())
        if (std::optional<L<K, V2>> r = onColl(e)) kept.push_back(std::move(*r));
      if (kept.empty()) return {};
      if (kept.size() == 1)
        return {
            Internal::newLeaf<K, V2>(c->hash, std::move(kept[0].key), std::move(kept[0].value))};
      return {Internal::newCollision<K, V2>(c->hash, std::span<const L<K, V2>>(kept))};
    }
  }
  return {};
}

// ---- Traversal ----------------------------------------------------------------------

// The effect type of f for an entry, and that effect's container with another element.
template <class F, class K, class V>
using EffectOf = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
template <class GB, class X>
using WithElem = base::Rebind<GB, X>;

// A store policy of the traversal: how it hands an entry to the caller's function f and
// stores what that function's effect (of type GB) yields. call(f, key, stored value) gives
// the entry's effect; Value<X> is the value type of the new map for a yielded X; and
// store<Value<X>>(x) makes the stored value of a yielded x.
template <class S, class GB, class F, class K, class V>
concept TraversalStore = requires(F& f, const K& k, const base::Lazy<V>& v,
                                  const base::ElementOf<GB>& x) {
  typename S::template Value<base::ElementOf<GB>>;
  { S::call(f, k, v) } -> std::convertible_to<GB>;
  {
    S::template store<typename S::template Value<base::ElementOf<GB>>>(x)
    } -> std::same_as<base::Lazy<typename S::template Value<base::ElementOf<GB>>>>;
};

// The value-lazy traversal passes the evaluated value and stores the yielded value X as it
// is, so the new map's values are of type X.
struct StoreAsYielded {
  template <class X>
  using Value = X;
  template <class F, class K, class V>
  static decltype(auto) call(F& f, const K& k, const base::Lazy<V>& v) {
    return f(k, v.force());
  }
  template <class V2, class X>
  static base::Lazy<V2> store(const X& x) {
    return base::Lazy<V2>(x);
  }
};

// The effect of the rebuilt node t. Effects are made for the entries in trie order and
// combined so that each child (or collision entry) is the left operand of the liftA2 whose
// right operand holds the later ones. Store decides how a yielded value becomes a stored one.
template <class GB, class Store, class K, class V, class F>
  requires TraversalStore<Store, GB, F, K, V>
auto traverseNode(Child<K, V> t, F& f) {
  using X = base::ElementOf<GB>;
  using V2 = typename Store::template Value<X>;
  using R = NodeRef<K, V2>;
  using GR = WithElem<GB, R>;
  switch (Internal::kindOf(t)) {
    case Kind::Leaf: {
      const auto l = Internal::asLeaf(t);
      Hash h = l.hash();
      K k = l.entry.key;
      return base::Functor<GB>::fmap(
          [h, k](const X& x) {
            return Internal::newLeaf<K, V2>(h, k, Store::template store<V2>(x));
          },
          Store::call(f, l.entry.key, l.entry.value));
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      const auto* a = Internal::asArray(t);
      std::vector<GR> parts;
      parts.reserve(a->length());
      for (Child<K, V> c : a->children()) parts.push_back(walk::traverseNode<GB, Store>(c, f));
      using Fill = base::List<R>;
      using GF = WithElem<GB, Fill>;
      GF acc = base::Applicative<GF>::pure(Fill());
      for (std::size_t i = parts.size(); i-- > 0;)
        acc = base::Applicative<GR>::liftA2(
            [](const R& c, const Fill& rest) { return Fill::cons(c, rest); }, parts[i], acc);
      const Kind kind = a->kind();
      const Bitmap b = a->fullBitmapWord();
      const std::size_t n = a->length();
      return base::Functor<GF>::fmap(
          [kind, b, n](const Fill& cs) {
            ArrayBuilder<K, V2> r(kind, b, n);
            std::size_t i = 0;
            for (const R& c : cs) r.set(i++, c);
            return std::move(r).finish();
          },
          acc);
    }
    case Kind::Collision: {
      const auto* c = Internal::asCollision(t);
      using E = L<K, V2>;
      using Fill = base::List<E>;
      using GE = WithElem<GB, E>;
      using GF = WithElem<GB, Fill>;
      std::vector<GE> parts;
      for (const auto& e : c->entries()) {
        K k = e.key;
        parts.push_back(base::Functor<GB>::fmap(
            [k](const X& x) {
              return E{k, Store::template store<V2>(x)};
            },
            Store::call(f, e.key, e.value)));
      }
      GF acc = base::Applicative<GF>::pure(Fill());
      for (std::size_t i = parts.size(); i-- > 0;)
        acc = base::Applicative<GE>::liftA2(
            [](const E& x, const Fill& rest) { return Fill::cons(x, rest); }, parts[i], acc);
      const Hash h = c->hash;
      return base::Functor<GF>::fmap(
          [h](const Fill& es) {
            std::vector<E> v;
            for (const E& e : es) v.push_back(e);
            return Internal::newCollision<K, V2>(h, std::span<const E>(v));
          },
          acc);
    }
    case Kind::Empty:
      break;
  }
  return base::Applicative<GR>::pure(R());
}

// The effect of the rebuilt map: pure of the empty map for the empty map, otherwise the
// root's effect with the map wrapped around it. GB is the effect type f gives.
template <class GB, class Store, class K, class V, class F>
  requires TraversalStore<Store, GB, F, K, V>
auto traverseMap(F& f, const HashMap<K, V>& m) {
  using V2 = typename Store::template Value<base::ElementOf<GB>>;
  using GR = base::Rebind<GB, NodeRef<K, V2>>;
  if (!m.root()) return base::Applicative<GB>::pure(HashMap<K, V2>());
  return base::Functor<GR>::fmap([](const NodeRef<K, V2>& r) { return HashMap<K, V2>(r); },
                                 walk::traverseNode<GB, Store>(Child(m.root()), f));
}

}  // namespace walk

// ---------------------------------------------------------------------------------------
// List conversions, in trie order, made on demand.

// The (key, value) pairs; a pair's value is read when the pair is.
template <class K, class V>
base::List<std::pair<K, V>> toList(const HashMap<K, V>& m) {
  return walk::list<std::pair<K, V>>(m, [](const L<K, V>& e) -> base::Lazy<std::pair<K, V>> {
    if (const V* v = e.value.inlineValue()) return std::pair<K, V>(e.key, *v);
    return base::Lazy<std::pair<K, V>>::deferAfter(
        e.value, [k = e.key, v = e.value] { return std::pair<K, V>(k, v.force()); });
  });
}
template <class K, class V>
base::List<K> keys(const HashMap<K, V>& m) {
  return walk::list<K>(m, [](const L<K, V>& e) { return base::Lazy<K>(e.key); });
}
// The stored values themselves (deferred ones stay deferred).
template <class K, class V>
base::List<V> elems(const HashMap<K, V>& m) {
  return walk::list<V>(m, [](const L<K, V>& e) { return e.value; });
}

// ---------------------------------------------------------------------------------------
// Value maps.

// f(key, value) for every entry, deferred: f runs when the new value is first read.
template <class K, class V, class F>
auto mapWithKey(F f, const HashMap<K, V>& m) {
  using V2 = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  auto fp = base::makeShared<F>(std::move(f));
  auto value = [&fp](const K& k, const base::Lazy<V>& v) {
    return base::Lazy<V2>::deferAfter(v, [fp, k, v] { return V2((*fp)(k, v.force())); });
  };
  return HashMap<K, V2>(walk::mapNode<V2>(Child(m.root()), value));
}
template <class K, class V, class F>
auto map(F f, const HashMap<K, V>& m) {
  using V2 = std::decay_t<std::invoke_result_t<F&, const V&>>;
  auto fp = base::makeShared<F>(std::move(f));
  auto value = [&fp](const K&, const base::Lazy<V>& v) {
    return base::Lazy<V2>::deferAfter(v, [fp, v] { return V2((*fp)(v.force())); });
  };
  return HashMap<K, V2>(walk::mapNode<V2>(Child(m.root()), value));
}
// x <$ m: every value is x, the one object, unevaluated.
template <class B, class K, class V>
HashMap<K, B> as(const base::Lazy<B>& x, const HashMap<K, V>& m) {
  auto value = [&x](const K&, const base::Lazy<V>&) { return x; };
  return HashMap<K, B>(walk::mapNode<B>(Child(m.root()), value));
}

// ---------------------------------------------------------------------------------------
// Folds.

// Lazy right fold: f(k1, v1, rest) where rest is a deferred f(k2, v2, ...) ending in z.
template <class K, class V, class B, class F>
B foldrWithKey(F f, B z, const HashMap<K, V>& m) {
  using St = walk::FoldState<K, V, B, F>;
  auto st = base::makeShared<St>(St{std::move(f), std::move(z)});
  return walk::foldrFrom(st, walk::Position<K, V>{m.rootRef(), m.begin()});
}
template <class K, class V, class B, class F>
B foldr(F f, B z, const HashMap<K, V>& m) {
  return Internal::foldrWithKey(
      [f = std::move(f)](const K&, const V& v, const base::Lazy<B>& rest) { return f(v, rest); },
      std::move(z), m);
}

// Lazy left fold: the outermost call concerns the last entry and receives every earlier
// step as one deferred accumulator (a chain that forces oldest first, in a loop).
template <class K, class V, class B, class F>
B foldlWithKey(F f, B z, const HashMap<K, V>& m) {
  auto fp = base::makeShared<F>(std::move(f));
  base::Lazy<B> acc(std::move(z));
  const L<K, V>* last = nullptr;
  for (const L<K, V>& e : m) {
    if (last) {
      base::Lazy<B> prev = acc;
      acc = base::Lazy<B>::deferAfter(prev, [fp, prev, k = last->key, v = last->value] {
        return B((*fp)(prev, k, v.force()));
      });
    }
    last = &e;
  }
  if (!last) return acc.force();
  return (*fp)(acc, last->key, last->value.force());
}
template <class K, class V, class B, class F>
B foldl(F f, B z, const HashMap<K, V>& m) {
  return Internal::foldlWithKey(
      [f = std::move(f)](const base::Lazy<B>& acc, const K&, const V& v) { return f(acc, v); },
      std::move(z), m);
}

// Strict right fold, from the last entry to the first.
template <class K, class V, class B, class F>
B foldrWithKey_(F f, B z, const HashMap<K, V>& m) {
  walk::foldrStrict(Child(m.root()), z, f);
  return z;
}
template <class K, class V, class B, class F>
B foldr_(F f, B z, const HashMap<K, V>& m) {
  auto g = [&f](const K&, const V& v, B acc) { return B(f(v, std::move(acc))); };
  walk::foldrStrict(Child(m.root()), z, g);
  return z;
}
// Strict left fold, from the first entry to the last.
template <class K, class V, class B, class F>
B foldlWithKey_(F f, B z, const HashMap<K, V>& m) {
  for (const L<K, V>& e : m) z = f(std::move(z), e.key, e.value.force());
  return z;
}
template <class K, class V, class B, class F>
B foldl_(F f, B z, const HashMap<K, V>& m) {
  for (const L<K, V>& e : m) z = f(std::move(z), e.value.force());
  return z;
}

// f(k, v) for every entry, combined right-nested: c0 <> (c1 <> (... <> cn)) at every node;
// mempty only for the empty map.
template <class K, class V, class F>
auto foldMapWithKey(F f, const HashMap<K, V>& m) {
  using M = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  return walk::foldMapNode<M>(Child(m.root()), f);
}

// Two-sided folds: the key is the first component, the value the second.
template <class K, class V, class F, class G>
auto bifoldMap(F f, G g, const HashMap<K, V>& m) {
  using M = std::decay_t<std::invoke_result_t<F&, const K&>>;
  return Internal::foldMapWithKey(
      [&](const K& k, const V& v) { return base::Monoid<M>::mappend(f(k), g(v)); }, m);
}
template <class K, class V>
auto bifold(const HashMap<K, V>& m) {
  return Internal::foldMapWithKey(
      [](const K& k, const V& v) { return base::Monoid<K>::mappend(k, v); }, m);
}
// f(key, g(value, rest)) for each entry; the inner part is deferred.
template <class K, class V, class B, class F, class G>
B bifoldr(F f, G g, B z, const HashMap<K, V>& m) {
  auto gp = base::makeShared<G>(std::move(g));
  return Internal::foldrWithKey(
      [f = std::move(f), gp](const K& k, const V& v, const base::Lazy<B>& rest) {
        return B(f(k, base::Lazy<B>::defer([gp, v, rest] { return B((*gp)(v, rest)); })));
      },
      std::move(z), m);
}
// g(f(acc, key), value) for each entry; the inner part is deferred.
template <class K, class V, class B, class F, class G>
B bifoldl(F f, G g, B z, const HashMap<K, V>& m) {
  auto fp = base::makeShared<F>(std::move(f));
  return Internal::foldlWithKey(
      [fp, g = std::move(g)](const base::Lazy<B>& acc, const K& k, const V& v) {
        return B(g(base::Lazy<B>::defer([fp, acc, k] { return B((*fp)(acc, k)); }), v));
      },
      std::move(z), m);
}

// ---------------------------------------------------------------------------------------
// Traversal.

// f(key, value) gives an effect of a new value; the effects are combined in trie order
// with the effect's pure, liftA2 and fmap, and the result holds a map of the same shape.
template <class K, class V, class F>
auto traverseWithKey(F f, const HashMap<K, V>& m) {
  return walk::traverseMap<walk::EffectOf<F, K, V>, walk::StoreAsYielded>(f, m);
}

// ---------------------------------------------------------------------------------------
// Filtering.

// onLeaf(LeafView<K, V>) gives the node to keep in the leaf's place (a Leaf with the same
// hash), or the leaf itself as a walk::Sub (walk::kept), or nothing (a null NodeRef or an empty
// Sub); onColl(const L<K, V>&) gives the entry to keep or nothing.
template <class V2, class K, class V, class OnLeaf, class OnColl>
HashMap<K, V2> filterMapAux(OnLeaf onLeaf, OnColl onColl, const HashMap<K, V>& m) {
  return HashMap<K, V2>(walk::rootOf(walk::filterSub<V2>(Child(m.root()), onLeaf, onColl)));
}

template <class K, class V, class P>
HashMap<K, V> filterWithKey(P p, const HashMap<K, V>& m) {
  return Internal::filterMapAux<V>(
      [&p](LeafView<K, V> l) {
        return p(l.entry.key, l.entry.value.force()) ? walk::kept(l.child()) : walk::Sub<K, V>{};
      },
      [&p](const L<K, V>& e) -> std::optional<L<K, V>> {
        if (p(e.key, e.value.force())) return e;
        return std::nullopt;
      },
      m);
}
template <class K, class V, class P>
HashMap<K, V> filter(P p, const HashMap<K, V>& m) {
  return Internal::filterWithKey([&p](const K&, const V& v) { return static_cast<bool>(p(v)); }, m);
}

// f(key, value) gives an optional new value (std::optional<V2> or
// std::optional<base::Lazy<V2>>, stored as given).
template <class K, class V, class F>
auto mapMaybeWithKey(F f, const HashMap<K, V>& m) {
  using O = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  using V2 = typename detail::UnLazy<typename O::value_type>::type;
  return Internal::filterMapAux<V2>(
      [&f](LeafView<K, V> l) {
        auto r = f(l.entry.key, l.entry.value.force());
        if (!r) return NodeRef<K, V2>();
        return Internal::newLeaf<K, V2>(l.hash(), l.entry.key, base::Lazy<V2>(std::move(*r)));
      },
      [&f](const L<K, V>& e) -> std::optional<L<K, V2>> {
        auto r = f(e.key, e.value.force());
        if (!r) return std::nullopt;
        return L<K, V2>{e.key, base::Lazy<V2>(std::move(*r))};
      },
      m);
}
template <class K, class V, class F>
auto mapMaybe(F f, const HashMap<K, V>& m) {
  return Internal::mapMaybeWithKey([&f](const K&, const V& v) { return f(v); }, m);
}

}  // namespace Data::HashMap::Internal

// ---------------------------------------------------------------------------------------
// The map's interface tables (the value is the element).

template <class K, class V>
struct base::Functor<Data::HashMap::Internal::HashMap<K, V>>
    : base::FunctorDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  template <class F>
  static auto fmap(F&& f, const Data::HashMap::Internal::HashMap<K, V>& m) {
    return Data::HashMap::Internal::map(std::forward<F>(f), m);
  }
  template <class B>
  static Data::HashMap::Internal::HashMap<K, B> as(
      const B& b, const Data::HashMap::Internal::HashMap<K, V>& m) {
    return Data::HashMap::Internal::as(base::Lazy<B>(b), m);
  }
};

template <class K, class V>
struct base::Foldable<Data::HashMap::Internal::HashMap<K, V>>
    : base::FoldableDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  using Map = Data::HashMap::Internal::HashMap<K, V>;
  template <class F, class B>
  static B foldr(F&& f, B z, const Map& m) {
    return Data::HashMap::Internal::foldr(std::forward<F>(f), std::move(z), m);
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const Map& m) {
    return Data::HashMap::Internal::foldr_(std::forward<F>(f), std::move(z), m);
  }
  template <class F, class B>
  static B foldl(F&& f, B z, const Map& m) {
    return Data::HashMap::Internal::foldl(std::forward<F>(f), std::move(z), m);
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const Map& m) {
    return Data::HashMap::Internal::foldl_(std::forward<F>(f), std::move(z), m);
  }
  template <class F>
  static auto foldMap(F&& f, const Map& m) {
    return Data::HashMap::Internal::foldMapWithKey([&f](const K&, const V& v) { return f(v); }, m);
  }
  static base::List<V> toList(const Map& m) { return Data::HashMap::Internal::elems(m); }
  static bool null(const Map& m) { return m.root() == nullptr; }
  static std::size_t length(const Map& m) {
    std::size_t n = 0;
    Data::HashMap::Internal::forEachLeafOrCollision(
        m.root(), [&](auto t) { n += Data::HashMap::Internal::entryCount(t); });
    return n;
  }
};

template <class K, class V>
struct base::Traversable<Data::HashMap::Internal::HashMap<K, V>>
    : base::TraversableDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  template <class F>
  static auto traverse(F&& f, const Data::HashMap::Internal::HashMap<K, V>& m) {
    return Data::HashMap::Internal::traverseWithKey([&f](const K&, const V& v) { return f(v); }, m);
  }
};

// List literals: the map of the (key, value) pairs (a later pair wins), the length hint
// ignored; toList lists the pairs in trie order.
template <class K, class V>
struct base::IsList<Data::HashMap::Internal::HashMap<K, V>>
    : base::IsListDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  using Item = std::pair<K, V>;
  static Data::HashMap::Internal::HashMap<K, V> fromList(const base::List<Item>& xs) {
    return Data::HashMap::Internal::fromList<K, V>(xs);
  }
  static base::List<Item> toList(const Data::HashMap::Internal::HashMap<K, V>& m) {
    return Data::HashMap::Internal::toList(m);
  }
};
