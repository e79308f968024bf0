// Module Data.HashMap.Internal.Strict: the value-strict face of the hash map. The operations
// work on the same HashMap type as Data.HashMap.Internal; every value they store is
// evaluated first, so a map built and changed only through them holds no deferred value.
// Where an identity comparison decides whether a map changes, the evaluated value is
// compared.
//
// Offered here: singleton, insert, insertWith, adjust, alter, update, alterF, alterFEager,
// alterFWeird, differenceWith, fromList, fromListWith, fromListWithKey, unsafeInsertWithKey,
// the collision-array workers updateWith and updateOrSnocWithKey, the union walk
// (unionWithKeyUsing, unionWithKey, unionWith), mapWithKey, map, mapMaybeWithKey, mapMaybe,
// traverseWithKey, intersectionWithKey, intersectionWith and the failure values
// test_bottom, bogusRaw and impossibleAdjust.
//
// Callers' functions: where a function receives values, it receives them evaluated (const
// V&) when it accepts those, otherwise the stored base::Lazy<V> objects; it may return a V
// or a base::Lazy<V> (or an optional of either where a value may be dropped). A returned
// deferred value is evaluated before it is stored. An evaluated value is stored inline, so
// stored values never share a cell with the caller.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

#include "Data/HashMap/Internal/Core.hpp"
#include "Data/HashMap/Internal/Merge.hpp"
#include "Data/HashMap/Internal/Walk.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Types.hpp"

namespace Data::HashMap::Internal::Strict {

// The combiner of the value-strict union walk: c(key, left value, right value), on the
// stored values of a key both maps hold, gives the value to store. It must give it
// evaluated (a deferred result would break the value-strict promise; no type says so).
template <class C, class K, class V>
concept StrictCombiner = std::invocable < C&,
        const K&, const base::Lazy<V>
&, const base::Lazy<V>& >
       &&std::convertible_to<
           std::invoke_result_t<C&, const K&, const base::Lazy<V>&, const base::Lazy<V>&>,
           base::Lazy<V>>;

namespace detail {

using Internal::detail::N;
using Internal::detail::Owned;

[[noreturn]] void hitTestBottom();
[[noreturn]] void hitBogus();
[[noreturn]] void hitImpossibleAdjust();
[[noreturn]] void leafHashCode();

// The value evaluated and held inline (a deferred value is forced; its failure propagates).
template <class V>
inline base::Lazy<V> evaluated(const base::Lazy<V>& v) {
  if (v.inlineValue()) return v;
  return base::Lazy<V>(v.force());
}

template <class T>
struct IsLazy : std::false_type {};
template <class T>
struct IsLazy<base::Lazy<T>> : std::true_type {};

// An argument as a caller's function sees it in its evaluated form.
template <class X>
inline decltype(auto) forced(const X& x) {
  if constexpr (IsLazy<X>::value)
    return x.force();
  else
    return (x);
}

// f applied to the evaluated arguments when it accepts them, otherwise to the arguments
// as they are (stored base::Lazy objects).
template <class F, class... A>
inline decltype(auto) callWith(F& f, const A&... args) {
  if constexpr (std::is_invocable_v<F&, decltype(detail::forced(args))...>)
    return f(detail::forced(args)...);
  else
    return f(args...);
}

// A caller's result as an evaluated stored value.
template <class V, class R>
inline base::Lazy<V> toStored(R&& r) {
  if constexpr (IsLazy<std::remove_cvref_t<R>>::value)
    return detail::evaluated<V>(r);
  else
    return base::Lazy<V>(V(std::forward<R>(r)));
}

// f(args...) evaluated, as a stored value.
template <class V, class F, class... A>
inline base::Lazy<V> applyStrict(F& f, const A&... args) {
  return detail::toStored<V>(detail::callWith(f, args...));
}

// An optional result (of V or base::Lazy<V>) as an optional evaluated stored value.
template <class V, class O>
inline std::optional<base::Lazy<V>> toStoredMaybe(O&& o) {
  if (!o) return std::nullopt;
  return detail::toStored<V>(*std::forward<O>(o));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Collision-array workers.

// The entry whose key equals k (k the left operand) becomes (k, f(old)) evaluated, in a new
// node, also when f returns the stored value object; the very same node when k is absent.
template <class K, class V, class F>
NodeRef<K, V> updateWith(F&& f, std::type_identity_t<K> k, const CollisionNode<K, V>& a) {
  auto* self = const_cast<CollisionNode<K, V>*>(&a);
  const auto i = Internal::detail::indexIn(k, &a);
  if (!i) return NodeRef<K, V>::share(self);
  base::Lazy<V> r = detail::applyStrict<V>(f, a.entry(*i).value);
  return NodeRef<K, V>::adopt(
      Internal::detail::collisionReplace(&a, *i, std::move(k), std::move(r)));
}

// The entry whose key equals k becomes (k, f(k, v, old)) evaluated; without one, (k, v)
// with v evaluated is appended. Always a new node.
template <class K, class V, class F>
NodeRef<K, V> updateOrSnocWithKey(F&& f, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v,
                                  const CollisionNode<K, V>& a) {
  if (const auto i = Internal::detail::indexIn(k, &a)) {
    base::Lazy<V> r = detail::applyStrict<V>(f, static_cast<const K&>(k), v, a.entry(*i).value);
    return NodeRef<K, V>::adopt(
        Internal::detail::collisionReplace(&a, *i, std::move(k), std::move(r)));
  }
  base::Lazy<V> x = detail::evaluated(v);
  return NodeRef<K, V>::adopt(Internal::detail::collisionSnoc(&a, std::move(k), std::move(x)));
}

// ---------------------------------------------------------------------------------------
// Single keys.

template <class K, class V>
HashMap<K, V> singleton(K k, std::type_identity_t<base::Lazy<V>> v) {
  base::Lazy<V> x = detail::evaluated(v);
  const Hash h = Internal::hash(k);
  return HashMap<K, V>(Internal::newLeaf<K, V>(h, std::move(k), std::move(x)));
}

// The value is evaluated before the key is hashed; an equal key whose stored value is the
// very object of the evaluated value leaves the map unchanged.
template <class K, class V>
HashMap<K, V> insert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                     const HashMap<K, V>& m) {
  base::Lazy<V> x = detail::evaluated(v);
  return Internal::insert(std::move(k), std::move(x), m);
}
template <class K, class V>
HashMap<K, V> insert(std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                     HashMap<K, V>&& m) {
  base::Lazy<V> x = detail::evaluated(v);
  return Internal::insert(std::move(k), std::move(x), std::move(m));
}

// An absent key gets v; a present value old becomes f(v, old), evaluated, under the new key.
// Every node on the path is rebuilt.
template <class K, class V, class F>
HashMap<K, V> insertWith(F f, std::type_identity_t<K> k, std::type_identity_t<base::Lazy<V>> v,
                         const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  base::Lazy<V> x = detail::evaluated(v);
  auto present = [&](const base::Lazy<V>& old) { return detail::applyStrict<V>(f, x, old); };
  return Internal::detail::insertPersistent<Internal::detail::CombineInsert>(m, h, k, x, present);
}

// In-place insertion into a map the caller gives up (see Internal::unsafeInsertWithKey): a
// present value old becomes c(k, v, old), evaluated; an absent key gets v, evaluated. When
// it fails, the caller's map still holds every entry it had.
template <class K, class V, class C>
HashMap<K, V> unsafeInsertWithKey(C&& c, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v, HashMap<K, V>&& m) {
  const Hash h = Internal::hash(k);
  base::Lazy<V> x = detail::evaluated(v);
  auto present = [&](const base::Lazy<V>& old) {
    return detail::applyStrict<V>(c, static_cast<const K&>(k), x, old);
  };
  return Internal::detail::insertConsuming<Internal::detail::CombineInsert>(std::move(m), h, k, x,
                                                                            present);
}
template <class K, class V, class C>
HashMap<K, V> unsafeInsertWithKey(C&& c, std::type_identity_t<K> k,
                                  std::type_identity_t<base::Lazy<V>> v, const HashMap<K, V>& m) {
  HashMap<K, V> shared = m;  // a second holder: the insertion copies the path
  return Strict::unsafeInsertWithKey(std::forward<C>(c), std::move(k), std::move(v),
                                     std::move(shared));
}

// The value under k becomes f(old), evaluated, under the given key. Absent k: the same
// content (the very same map when the key's place is empty).
template <class K, class V, class F>
HashMap<K, V> adjust(F f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  auto* t = Internal::detail::rootOf(m);
  auto g = [&](const base::Lazy<V>& old) { return detail::applyStrict<V>(f, old); };
  return Internal::detail::rootResult(
      m, Internal::detail::adjustPath<Internal::detail::AdjustCopy::Always>(t, h, k, g, 0));
}

// f receives the stored value (absent: nothing) and returns an optional new value (of V or
// base::Lazy<V>): nothing deletes the key; a value is evaluated, and when it is the very
// stored object the map is unchanged.
template <class K, class V, class F>
HashMap<K, V> alter(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  const auto r = Internal::lookupRecordCollisionRaw(h, k, m);
  if (!r) {
    auto o = detail::toStoredMaybe<V>(f(std::optional<base::Lazy<V>>()));
    if (!o) return m;
    return Internal::insertNewKey(h, std::move(k), std::move(*o), m);
  }
  const base::Lazy<V> old = *r.value;
  auto o = detail::toStoredMaybe<V>(f(std::optional<base::Lazy<V>>(old)));
  if (!o) return Internal::deleteKeyExists(r.position, h, k, m);
  if (base::identical(*o, old)) return m;
  return Internal::insertKeyExists(r.position, h, std::move(k), std::move(*o), m);
}

// f receives the stored value (evaluated when it accepts a const V&) and returns an optional
// new value; an absent key leaves the map unchanged and f is not called.
template <class K, class V, class F>
HashMap<K, V> update(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  return Strict::alter(
      [&](const std::optional<base::Lazy<V>>& o) -> std::optional<base::Lazy<V>> {
        if (!o) return std::nullopt;
        return detail::toStoredMaybe<V>(detail::callWith(f, *o));
      },
      std::move(k), m);
}

namespace detail {
// The continuation of alterFEager and alterF: maps f's optional result to the new map.
template <class K, class V>
struct Rebuilder {
  HashMap<K, V> m;
  K k;
  Hash h;
  std::optional<base::Lazy<V>> old;  // the stored value when the key is present
  std::int64_t position;

  template <class O>
  HashMap<K, V> operator()(const O& r) const {
    auto o = detail::toStoredMaybe<V>(r);
    if (!old) {
      if (!o) return m;
      return Internal::insertNewKey(h, k, std::move(*o), m);
    }
    if (!o) return Internal::deleteKeyExists(position, h, k, m);
    if (base::identical(*o, *old)) return m;
    return Internal::insertKeyExists(position, h, k, std::move(*o), m);
  }
};
}  // namespace detail

// f maps the stored value (absent: nothing), as std::optional<base::Lazy<V>>, to a context
// value F<optional value>; the result is that context's fmap of the rebuilding step, which
// evaluates a new value when the context applies it. The key is hashed and looked up once.
template <class K, class V, class F>
auto alterFEager(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  const auto r = Internal::lookupRecordCollisionRaw(h, k, m);
  detail::Rebuilder<K, V> g{m, std::move(k), h, std::nullopt, r.position};
  if (r) g.old = *r.value;
  auto arg = g.old;
  auto fa = f(std::move(arg));
  return base::fmap(std::move(g), fa);
}

// alterFWeird: the two extra context values are never looked at.
template <class K, class V, class FA, class F>
auto alterFWeird(const FA&, const FA&, F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  return Strict::alterFEager<K, V>(std::forward<F>(f), std::move(k), m);
}

// The generic form. f receives the value under k as a DeferredLookup (it reads like, and
// converts to, std::optional<base::Lazy<V>>), so a function that ignores its argument
// causes no lookup. The lookup and the removal of the key each run only when first needed
// and at most once per call, however often the context applies the rebuilding step; a new
// value is evaluated and inserted with insert'.
template <class K, class V, class F>
auto alterF(F&& f, std::type_identity_t<K> k, const HashMap<K, V>& m) {
  const Hash h = Internal::hash(k);
  using Found = std::optional<base::Lazy<V>>;
  const auto found = base::Lazy<Found>::defer([m, k, h]() -> Found {
    if (const auto r = Internal::lookupRecordCollisionRaw(h, k, m)) return *r.value;
    return std::nullopt;
  });
  const auto removed = base::Lazy<HashMap<K, V>>::defer(
      [m, k, h, found]() { return found.force() ? Internal::delete_(h, k, m) : m; });
  auto g = [m, k, h, removed](const auto& res) -> HashMap<K, V> {
    auto o = detail::toStoredMaybe<V>(res);
    if (!o) return removed.force();
    return Internal::insert_(h, k, std::move(*o), m);
  };
  const DeferredLookup<V> arg(found);
  auto fa = f(arg);
  return base::fmap(std::move(g), fa);
}

// ---------------------------------------------------------------------------------------
// Building.

// The map of the pairs, each value evaluated before its key is hashed; for equal keys the
// later pair's key and value win.
template <class K, class V, std::ranges::input_range R>
HashMap<K, V> fromList(R&& pairs) {
  HashMap<K, V> acc;
  for (auto&& p : pairs) {
    auto&& [k, v] = p;
    base::Lazy<V> x = detail::evaluated(base::Lazy<V>(v));
    acc = Internal::insert(K(k), std::move(x), std::move(acc));
  }
  return acc;
}
template <std::ranges::input_range R>
auto fromList(R&& pairs) {
  return Strict::fromList<Internal::detail::PairKey<R>, Internal::detail::PairValue<R>>(
      std::forward<R>(pairs));
}
template <class K, class V>
HashMap<K, V> fromList(std::initializer_list<std::pair<K, V>> pairs) {
  return Strict::fromList<K, V>(std::span(pairs.begin(), pairs.size()));
}

// For equal keys the later pair's key is kept and the value becomes f(k, later value, value
// so far), evaluated; a key met once gets its value evaluated.
template <class K, class V, std::ranges::input_range R, class F>
HashMap<K, V> fromListWithKey(F f, R&& pairs) {
  HashMap<K, V> acc;
  for (auto&& p : pairs) {
    auto&& [k, v] = p;
    acc = Strict::unsafeInsertWithKey<K, V>(f, K(k), base::Lazy<V>(v), std::move(acc));
  }
  return acc;
}
template <class F, std::ranges::input_range R>
auto fromListWithKey(F f, R&& pairs) {
  return Strict::fromListWithKey<Internal::detail::PairKey<R>, Internal::detail::PairValue<R>>(
      std::move(f), std::forward<R>(pairs));
}

// As fromListWithKey with f(later value, value so far).
template <class K, class V, std::ranges::input_range R, class F>
HashMap<K, V> fromListWith(F f, R&& pairs) {
  auto c = [&f](const K&, const base::Lazy<V>& a, const base::Lazy<V>& b) {
    return detail::applyStrict<V>(f, a, b);
  };
  return Strict::fromListWithKey<K, V>(c, std::forward<R>(pairs));
}
template <class F, std::ranges::input_range R>
auto fromListWith(F f, R&& pairs) {
  return Strict::fromListWith<Internal::detail::PairKey<R>, Internal::detail::PairValue<R>>(
      std::move(f), std::forward<R>(pairs));
}

// The entries of the left map in trie order: a key the right map lacks keeps its value,
// evaluated; a key it holds with w gets f(v, w) (an optional value), evaluated, or is
// dropped.
template <class K, class V, class W, class F>
HashMap<K, V> differenceWith(F f, const HashMap<K, V>& left, const HashMap<K, W>& right) {
  HashMap<K, V> acc;
  for (const L<K, V>& e : left) {
    const base::Lazy<W>* w = Internal::lookupRaw(e.key, right);
    if (!w) {
      acc = Internal::insert(e.key, detail::evaluated(e.value), std::move(acc));
      continue;
    }
    auto y = detail::toStoredMaybe<V>(detail::callWith(f, e.value, *w));
    if (y) acc = Internal::insert(e.key, std::move(*y), std::move(acc));
  }
  return acc;
}

// ---------------------------------------------------------------------------------------
// Union.

namespace detail {

// The full hash of a Leaf or Collision node.
template <class K, class V>
inline Hash leafHash(Child<K, V> t) {
  if (Internal::kindOf(t) == Kind::Leaf) return Internal::asLeaf(t)->hash();
  if (Internal::kindOf(t) == Kind::Collision) return Internal::asCollision(t)->hash;
  leafHashCode();
}

// The subtree at shift s holding t1 (left) and t2 (right), both owned Leaf or Collision
// nodes of the different hashes h1 and h2: one-child sparse nodes over the shared
// fragments, then a two-child node in fragment order.
template <class K, class V>
N<K, V>* mergeDifferentHashes(Shift s, Hash h1, Hash h2, N<K, V>* t1, N<K, V>* t2) {
  Owned<K, V> g1 = Owned<K, V>::adopt(t1), g2 = Owned<K, V>::adopt(t2);
  const Bitmap m1 = mask(h1, s), m2 = mask(h2, s);
  if (m1 == m2) {
    if (s >= 64) leafHashCode();  // equal hashes: a broken precondition
    return Internal::detail::arrayOf1<K, V>(
        m1, detail::mergeDifferentHashes<K, V>(nextShift(s), h1, h2, g1.leak(), g2.leak()));
  }
  if (m1 < m2) return Internal::detail::arrayOf2<K, V>(m1 | m2, g1.leak(), g2.leak());
  return Internal::detail::arrayOf2<K, V>(m1 | m2, g2.leak(), g1.leak());
}

// The merge walk of the value-strict union, with the combiner c (StrictCombiner). Returns
// an owned node (a new reference to an input subtree where one side is empty).
template <class K, class V, class C>
N<K, V>* unionPath(Shift s, Child<K, V> l, Child<K, V> r, C& c) {
  const Kind kl = Internal::kindOf(l), kr = Internal::kindOf(r);
  if (kr == Kind::Empty) return l.share().leak();
  if (kl == Kind::Empty) return r.share().leak();
  const bool lLeafy = kl == Kind::Leaf || kl == Kind::Collision;
  const bool rLeafy = kr == Kind::Leaf || kr == Kind::Collision;
  if (lLeafy && rLeafy) {
    const Hash hl = detail::leafHash(l), hr = detail::leafHash(r);
    if (hl != hr) {
      // One side at a time: sharing an entry held inline makes a Leaf node (which may
      // throw), and the first side's must be owned while the second's is made.
      Owned<K, V> tl = l.share();
      N<K, V>* tr = r.share().leak();
      return detail::mergeDifferentHashes<K, V>(s, hl, hr, tl.leak(), tr);
    }
    if (kl == Kind::Leaf && kr == Kind::Leaf) {
      const L<K, V>& a = Internal::asLeaf(l)->entry;
      const L<K, V>& b = Internal::asLeaf(r)->entry;
      if (a.key == b.key) {
        base::Lazy<V> v = c(a.key, a.value, b.value);
        return LeafNode<K, V>::make(hl, a.key, std::move(v));
      }
      K k = b.key;
      base::Lazy<V> v = b.value;
      return Internal::detail::collision2(hl, a, std::move(k), std::move(v));
    }
    if (kl == Kind::Leaf) {
      const L<K, V>& a = Internal::asLeaf(l)->entry;
      return Strict::updateOrSnocWithKey<K, V>(c, a.key, a.value, *Internal::asCollision(r)).leak();
    }
    if (kr == Kind::Leaf) {
      const L<K, V>& b = Internal::asLeaf(r)->entry;
      auto flipped = [&c](const K& k, const base::Lazy<V>& x, const base::Lazy<V>& y) {
        return c(k, y, x);
      };
      return Strict::updateOrSnocWithKey<K, V>(flipped, b.key, b.value, *Internal::asCollision(l))
          .leak();
    }
    return Internal::updateOrConcatWithKey<K, V>(c, *Internal::asCollision(l),
                                                 *Internal::asCollision(r))
        .leak();
  }
  if (lLeafy) {  // r is BitmapIndexed or Full
    const auto* a = Internal::asArray(r);
    const Hash h = detail::leafHash(l);
    const Bitmap m = mask(h, s);
    if (kr == Kind::Full) {
      const auto i = static_cast<std::size_t>(index(h, s));
      return Internal::detail::copyWithChild(
          a, i, m, detail::unionPath<K, V>(nextShift(s), l, a->child(i, m), c));
    }
    const auto i = static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m));
    if (!(a->bitmap & m)) return Internal::detail::copyInsertChild(a, i, m, l.share().leak());
    return Internal::detail::copyWithChild(
        a, i, m, detail::unionPath<K, V>(nextShift(s), l, a->child(i, m), c));
  }
  if (rLeafy) {  // l is BitmapIndexed or Full
    const auto* a = Internal::asArray(l);
    const Hash h = detail::leafHash(r);
    const Bitmap m = mask(h, s);
    if (kl == Kind::Full) {
      const auto i = static_cast<std::size_t>(index(h, s));
      return Internal::detail::copyWithChild(
          a, i, m, detail::unionPath<K, V>(nextShift(s), a->child(i, m), r, c));
    }
    const auto i = static_cast<std::size_t>(Internal::sparseIndex(a->bitmap, m));
    if (!(a->bitmap & m)) return Internal::detail::copyInsertChild(a, i, m, r.share().leak());
    return Internal::detail::copyWithChild(
        a, i, m, detail::unionPath<K, V>(nextShift(s), a->child(i, m), r, c));
  }
  // Two inner nodes: merge the child arrays over the union of the bitmaps.
  const auto* al = Internal::asArray(l);
  const auto* ar = Internal::asArray(r);
  const Bitmap b1 = al->fullBitmapWord();
  const Bitmap b2 = ar->fullBitmapWord();
  const Bitmap b = b1 | b2;
  const auto n = static_cast<std::size_t>(std::popcount(b));
  ArrayBuilder<K, V> out(b == fullBitmap ? Kind::Full : Kind::BitmapIndexed, b, n);
  std::size_t i = 0, i1 = 0, i2 = 0;
  for (Bitmap rest = b; rest != 0; rest &= rest - 1, ++i) {
    const Bitmap m = rest & (~rest + 1);
    if ((b1 & m) && (b2 & m))
      out.set(i, Owned<K, V>::adopt(detail::unionPath<K, V>(nextShift(s), al->child(i1++, m),
                                                            ar->child(i2++, m), c)));
    else if (b1 & m)
      out.share(i, al->child(i1++, m));
    else
      out.share(i, ar->child(i2++, m));
  }
  return std::move(out).finish().leak();
}

}  // namespace detail

// The union walk with a combiner (StrictCombiner); the alignment of hash maps runs it with
// its own combiner. Subtrees only one side holds are shared, their values untouched.
template <class K, class V, class C>
  requires StrictCombiner<std::remove_reference_t<C>, K, V> HashMap<K, V> unionWithKeyUsing(
      C&& c, const HashMap<K, V>& left, const HashMap<K, V>& right) {
    if (!right.root()) return left;
    if (!left.root()) return right;
    return HashMap<K, V>(NodeRef<K, V>::adopt(detail::unionPath<K, V>(
        0, Internal::detail::rootOf(left), Internal::detail::rootOf(right), c)));
  }

// For a key both maps hold, f(key, left value, right value), evaluated.
template <class K, class V, class F>
HashMap<K, V> unionWithKey(F f, const HashMap<K, V>& left, const HashMap<K, V>& right) {
  auto c = [&f](const K& k, const base::Lazy<V>& a, const base::Lazy<V>& b) {
    return detail::applyStrict<V>(f, k, a, b);
  };
  return Strict::unionWithKeyUsing(c, left, right);
}

// For a key both maps hold, f(left value, right value), evaluated.
template <class K, class V, class F>
HashMap<K, V> unionWith(F f, const HashMap<K, V>& left, const HashMap<K, V>& right) {
  auto c = [&f](const K&, const base::Lazy<V>& a, const base::Lazy<V>& b) {
    return detail::applyStrict<V>(f, a, b);
  };
  return Strict::unionWithKeyUsing(c, left, right);
}

// ---------------------------------------------------------------------------------------
// Mapping and intersection: the value-lazy walks with every stored value computed during
// the call and evaluated.

// f(key, value) for every entry, in trie order, evaluated; the trie keeps its shape.
template <class K, class V, class F>
auto mapWithKey(F f, const HashMap<K, V>& m) {
  using R = std::decay_t<decltype(detail::callWith(f, std::declval<const K&>(),
                                                   std::declval<const base::Lazy<V>&>()))>;
  using V2 = typename Internal::detail::UnLazy<R>::type;
  auto value = [&f](const K& k, const base::Lazy<V>& v) {
    return detail::applyStrict<V2>(f, k, v);
  };
  return HashMap<K, V2>(walk::mapNode<V2>(Child(m.root()), value));
}
template <class K, class V, class F>
auto map(F f, const HashMap<K, V>& m) {
  return Strict::mapWithKey(
      [&f](const K&, const base::Lazy<V>& v) { return detail::callWith(f, v); }, m);
}

// The entries for which f(key, value) gives a value, that value evaluated; the trie is
// compacted as by the value-lazy filter walk.
template <class K, class V, class F>
auto mapMaybeWithKey(F f, const HashMap<K, V>& m) {
  using O = std::decay_t<decltype(detail::callWith(f, std::declval<const K&>(),
                                                   std::declval<const base::Lazy<V>&>()))>;
  using V2 = typename Internal::detail::UnLazy<typename O::value_type>::type;
  return Internal::filterMapAux<V2>(
      [&f](LeafView<K, V> l) {
        auto r = detail::toStoredMaybe<V2>(detail::callWith(f, l.entry.key, l.entry.value));
        if (!r) return NodeRef<K, V2>();
        return Internal::newLeaf<K, V2>(l.hash(), l.entry.key, std::move(*r));
      },
      [&f](const L<K, V>& e) -> std::optional<L<K, V2>> {
        auto r = detail::toStoredMaybe<V2>(detail::callWith(f, e.key, e.value));
        if (!r) return std::nullopt;
        return L<K, V2>{e.key, std::move(*r)};
      },
      m);
}
template <class K, class V, class F>
auto mapMaybe(F f, const HashMap<K, V>& m) {
  return Strict::mapMaybeWithKey(
      [&f](const K&, const base::Lazy<V>& v) { return detail::callWith(f, v); }, m);
}

// ---------------------------------------------------------------------------------------
// Traversal: the value-lazy traversal's walk, effects and shapes, with every value the
// effects yield evaluated before it is stored.

namespace detail {
// The traversal's store policy (walk::TraversalStore): f receives the evaluated value when
// it accepts one (the stored base::Lazy<V> otherwise), and its effect may yield a V2 or a
// base::Lazy<V2>; the rebuilding step of a Leaf or collision entry evaluates that value and
// stores it inline.
struct StoreEvaluated {
  template <class X>
  using Value = typename Internal::detail::UnLazy<X>::type;
  template <class F, class K, class V>
  static decltype(auto) call(F& f, const K& k, const base::Lazy<V>& v) {
    return detail::callWith(f, k, v);
  }
  template <class V2, class X>
  static base::Lazy<V2> store(const X& x) {
    return detail::toStored<V2>(x);
  }
};
}  // namespace detail

// f(key, value) gives an effect yielding the new value; the effects are combined in trie
// order with the effect's pure, liftA2 and fmap. Each yielded value is evaluated when the
// effect applies the step that stores it (a failure propagates from there), and every
// child node is built before it is written, so the maps the effect yields hold no deferred
// value. An effect that never applies its functions builds and evaluates nothing.
template <class K, class V, class F>
auto traverseWithKey(F f, const HashMap<K, V>& m) {
  using GB = std::decay_t<decltype(detail::callWith(f, std::declval<const K&>(),
                                                    std::declval<const base::Lazy<V>&>()))>;
  return walk::traverseMap<GB, detail::StoreEvaluated>(f, m);
}

// f(key, left value, right value) for every key both maps hold, called during the walk in
// its order of work and evaluated before it is stored.
template <class K, class V1, class V2, class F>
auto intersectionWithKey(F f, const HashMap<K, V1>& m1, const HashMap<K, V2>& m2) {
  using R = std::decay_t<decltype(detail::callWith(f, std::declval<const K&>(),
                                                   std::declval<const base::Lazy<V1>&>(),
                                                   std::declval<const base::Lazy<V2>&>()))>;
  using V3 = typename Internal::detail::UnLazy<R>::type;
  return Internal::intersectionWithKeyRaw(
      [&f](const K& k, const base::Lazy<V1>& a, const base::Lazy<V2>& b) {
        return detail::applyStrict<V3>(f, k, a, b);
      },
      m1, m2);
}
template <class K, class V1, class V2, class F>
auto intersectionWith(F f, const HashMap<K, V1>& m1, const HashMap<K, V2>& m2) {
  return Strict::intersectionWithKey(
      [&f](const K&, const base::Lazy<V1>& a, const base::Lazy<V2>& b) {
        return detail::callWith(f, a, b);
      },
      m1, m2);
}

// ---------------------------------------------------------------------------------------
// Failure values; no operation evaluates them.

// A deferred value whose evaluation fails with "Data.HashMap.alterF internal error: hit
// test_bottom".
template <class T>
const base::Lazy<T>& test_bottom() {
  static const base::NoDestroy<base::Lazy<T>> bottom(
      base::Lazy<T>::defer([]() -> T { detail::hitTestBottom(); }));
  return *bottom;
}
// bogus# : every call fails with "Data.HashMap.alterF internal error: hit bogus#".
template <class T>
[[noreturn]] T bogusRaw(base::Unit = {}) {
  detail::hitBogus();
}
// A deferred value whose evaluation fails with "Data.HashMap.alterF internal error:
// impossible adjust".
template <class T>
const base::Lazy<T>& impossibleAdjust() {
  static const base::NoDestroy<base::Lazy<T>> bottom(
      base::Lazy<T>::defer([]() -> T { detail::hitImpossibleAdjust(); }));
  return *bottom;
}

}  // namespace Data::HashMap::Internal::Strict
