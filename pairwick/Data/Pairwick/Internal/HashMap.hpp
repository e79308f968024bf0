// Alignment of the persistent hash map Data::HashMap::Internal::HashMap<K, V>: Pairwick,
// Align, Unalign, Zip, Unzip, PairwickWithIndex and ZipWithIndex (the index is the key); no
// Repeat.
//   align         one walk over both tries: every value of the first map tagged This, of the
//                 second That, subtrees only one side holds tagged whole (node kinds, bitmaps,
//                 hashes, keys and entry order kept), and where Collision nodes meet, the
//                 hash map's value-strict union walk over the two tagged subtrees with
//                 AlignMerge as combiner. So the collision order is the union walk's: a Leaf
//                 of the first map meeting a Collision of the second lands in the second's
//                 order (appended last when new), and so on.
//   alignWith     the value-lazy map of g over align; ialignWith the mapping with key.
//   zip, zipWith  the intersections: zip pairs the values (deferred while a value is);
//                 zipWith and izipWith are value-strict, g runs while the map is built.
//   unalign       two deferred halves, each one filter walk when first forced (the trie is
//                 compacted: a lone Leaf or Collision moves up, a Full node that loses a
//                 child becomes a BitmapIndexed node); unalignWith maps g lazily once,
//                 shared by both halves.
//   unzip         two deferred value-lazy maps of the first and second components;
//                 unzipWith maps g lazily once, shared by both halves.
// A value of the inputs is never evaluated by align: a tagged or combined These is made at
// once from evaluated values, otherwise deferred until read.
#pragma once

#include <bit>
#include <optional>
#include <vector>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "Data/Functor/WithIndex/Instances/HashMap.hpp"
#include "Data/Pairwick/Internal/Classes.hpp"
#include "Data/Pairwick/Internal/Map.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/These.hpp"

namespace Data::Pairwick::Internal {

// The broken contract of this module: "Data.Align: internal error: " and the message.
[[noreturn]] void oops(std::string_view message);

namespace detail {

namespace HMI = Data::HashMap::Internal;

// The one shared failure of the align combiner.
[[noreturn]] void alignHashMapMerge();

// The These of the first map's value (This) and the second's (That); any other pairing is the
// combiner's broken contract. x is examined before y.
template <class A, class B>
These<A, B> mergeTagged(const These<A, B>& x, const base::Lazy<These<A, B>>& y) {
  const A* a = x.isThis() ? x.here() : nullptr;
  if (a == nullptr) alignHashMapMerge();
  const These<A, B>& t = y.force();
  const B* b = t.isThat() ? t.there() : nullptr;
  if (b == nullptr) alignHashMapMerge();
  return These<A, B>(*a, *b);
}

// A stored value wrapped by mk (This or That): at once when it is evaluated, else deferred.
template <class T, class V, class Mk>
base::Lazy<T> tagged(const base::Lazy<V>& v, Mk mk) {
  if (v.isEvaluated()) return base::Lazy<T>(T(mk(v.force())));
  return base::Lazy<T>::deferAfter(v, [v, mk] { return T(mk(v.force())); });
}

// Starts loading the cache line at p. Written out for x86-64: g++ deletes a loop whose
// only statements are __builtin_prefetch calls, as it deletes a loop without effect.
inline void prefetchLine(const void* p) noexcept {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Starts the loads of an inner node's children before the walk visits them one by one: the
// nodes of a large trie lie scattered, so the walk would otherwise wait on each in turn.
// Both ends of a leaf-sized block: a leaf may straddle two cache lines.
template <class K, class V>
inline void prefetchChildren(HMI::Child<K, V> t) noexcept {
  for (const HMI::Child<K, V> c : HMI::asArray(t)->children())
    if (const auto* n = c.node()) {
      detail::prefetchLine(n);
      prefetchLine(reinterpret_cast<const char*>(n) + sizeof(HMI::LeafNode<K, V>) - 1);
    }
}

}  // namespace detail

// The combiner of hash-map alignment, for a key both tagged maps hold: (This a, That b) gives
// These a b; any other pairing raises "Data.Align: internal error: Align HashMap: merge".
// The result is made at once when both values are evaluated, otherwise deferred.
struct AlignMerge {
  template <class K, class A, class B>
  base::Lazy<These<A, B>> operator()(const K&, const base::Lazy<These<A, B>>& x,
                                     const base::Lazy<These<A, B>>& y) const {
    using T = These<A, B>;
    if (x.isEvaluated() && y.isEvaluated()) return base::Lazy<T>(detail::mergeTagged(*x, y));
    // Both values are prerequisites: a chain of alignments through either side is forced in
    // Lazy's loop.
    return base::Lazy<T>::deferAfter(x, y, [x, y] { return detail::mergeTagged(*x, y); });
  }
};

namespace detail {

// align as one walk over both tries: the tagging walks fused into the union walk. Where only
// one side holds a subtree it is tagged whole; where both hold inner nodes the children are
// merged over the union of the bitmaps; two leaves of different hashes split as the union
// walk splits them; two leaves of one key combine in place. Everything that involves a
// Collision node goes to the union walk itself over the two tagged subtrees, so collision
// entries, their order and the stored keys are exactly the union walk's.
template <class K, class A, class B>
struct FusedAlign {
  using T = These<A, B>;
  using NT = HMI::Node<K, T>;
  using OwnedT = HMI::detail::Owned<K, T>;

  // The tagging walk: the same node kinds, bitmaps, hashes, keys and entry order, every
  // value wrapped (This on the left, That on the right); each array made at its final size.
  template <bool Left, class V>
  static base::Lazy<T> wrap(const base::Lazy<V>& v) {
    if constexpr (Left)
      return detail::tagged<T>(v, [](const V& a) { return T(base::This<A>(a)); });
    else
      return detail::tagged<T>(v, [](const V& b) { return T(base::That<B>(b)); });
  }
  template <bool Left, class V>
  static NT* tagLeaf(HMI::Child<K, V> t) {
    const auto l = HMI::asLeaf(t);
    return HMI::LeafNode<K, T>::make(l->hash(), l->entry.key, wrap<Left>(l->entry.value));
  }
  template <bool Left, class V>
  static NT* tag(HMI::Child<K, V> t) {
    switch (HMI::kindOf(t)) {
      case HMI::Kind::Empty:
        return nullptr;
      case HMI::Kind::Leaf:
        return tagLeaf<Left>(t);
      case HMI::Kind::BitmapIndexed:
      case HMI::Kind::Full: {
        const auto* a = HMI::asArray(t);
        detail::prefetchChildren(t);
        HMI::ArrayBuilder<K, T> out(a->kind(), a->fullBitmapWord(), a->length());
        std::size_t i = 0;
        for (const auto ch : a->children())
          out.set(i++, OwnedT::adopt(HMI::kindOf(ch) == HMI::Kind::Leaf ? tagLeaf<Left>(ch)
                                                                        : tag<Left>(ch)));
        return std::move(out).finish().leak();
      }
      case HMI::Kind::Collision: {
        const auto* c = HMI::asCollision(t);
        return HMI::CollisionNode<K, T>::build(c->hash, c->length(),
                                               [&](std::size_t i, HMI::L<K, T>* p) {
                                                 const auto& e = c->entry(i);
                                                 new (p) HMI::L<K, T>{e.key, wrap<Left>(e.value)};
                                               });
      }
    }
    return nullptr;
  }
  static NT* tagL(HMI::Child<K, A> t) { return tag<true>(t); }
  static NT* tagR(HMI::Child<K, B> t) { return tag<false>(t); }
  static bool leafy(HMI::Kind k) { return k == HMI::Kind::Leaf || k == HMI::Kind::Collision; }
  template <class V>
  static HMI::Hash hashOf(HMI::Child<K, V> t) {
    return HMI::kindOf(t) == HMI::Kind::Leaf ? HMI::asLeaf(t)->hash() : HMI::asCollision(t)->hash;
  }

  // The inner node `in` (of the side Inner) with the leafy node `leaf` of the other side:
  // every child tagged, the one on leaf's path merged (or leaf's tagged form inserted).
  template <bool LeafIsLeft, class VI, class VL>
  static NT* intoInner(HMI::Shift s, HMI::Child<K, VI> in, HMI::Child<K, VL> leaf) {
    const auto* a = HMI::asArray(in);
    detail::prefetchChildren(in);
    const HMI::Hash h = hashOf(leaf);
    const HMI::Bitmap b = a->fullBitmapWord();
    const HMI::Bitmap m = HMI::mask(h, s);
    const bool present = (b & m) != 0;
    const HMI::Bitmap nb = b | m;
    const auto n = static_cast<std::size_t>(std::popcount(nb));
    HMI::ArrayBuilder<K, T> out(nb == HMI::fullBitmap ? HMI::Kind::Full : HMI::Kind::BitmapIndexed,
                                nb, n);
    std::size_t i = 0, j = 0;
    for (HMI::Bitmap rest = nb; rest != 0; rest &= rest - 1, ++i) {
      const HMI::Bitmap bit = rest & (~rest + 1);
      NT* d;
      if (bit == m) {
        if (!present)
          d = LeafIsLeft ? tagL(leaf) : tagR(leaf);
        else if constexpr (LeafIsLeft)
          d = go(HMI::nextShift(s), leaf, a->child(j++, bit));
        else
          d = go(HMI::nextShift(s), a->child(j++, bit), leaf);
      } else {
        d = LeafIsLeft ? tagR(a->child(j++, bit)) : tagL(a->child(j++, bit));
      }
      out.set(i, OwnedT::adopt(d));
    }
    return std::move(out).finish().leak();
  }

  static NT* go(HMI::Shift s, HMI::Child<K, A> l, HMI::Child<K, B> r) {
    const HMI::Kind kl = HMI::kindOf(l), kr = HMI::kindOf(r);
    if (kr == HMI::Kind::Empty) return tagL(l);
    if (kl == HMI::Kind::Empty) return tagR(r);
    if (leafy(kl) && leafy(kr)) {
      const HMI::Hash hl = hashOf(l), hr = hashOf(r);
      if (hl != hr) {
        // One side at a time, so that a failure tagging the second releases the first.
        OwnedT tl = OwnedT::adopt(tagL(l));
        NT* tr = tagR(r);
        return HMI::Strict::detail::mergeDifferentHashes<K, T>(s, hl, hr, tl.leak(), tr);
      }
      if (kl == HMI::Kind::Leaf && kr == HMI::Kind::Leaf) {
        const auto& x = HMI::asLeaf(l)->entry;
        const auto& y = HMI::asLeaf(r)->entry;
        if (x.key == y.key) {
          // Both evaluated: the combiner's result, These a b, made at once.
          if (x.value.isEvaluated() && y.value.isEvaluated())
            return HMI::LeafNode<K, T>::make(hl, x.key, T(x.value.force(), y.value.force()));
          auto tx = detail::tagged<T>(x.value, [](const A& a) { return T(base::This<A>(a)); });
          auto ty = detail::tagged<T>(y.value, [](const B& b) { return T(base::That<B>(b)); });
          return HMI::LeafNode<K, T>::make(hl, x.key, AlignMerge{}(x.key, tx, ty));
        }
      }
      OwnedT tl = OwnedT::adopt(tagL(l)), tr = OwnedT::adopt(tagR(r));
      AlignMerge c;
      return HMI::Strict::detail::unionPath<K, T>(s, tl.get(), tr.get(), c);
    }
    if (leafy(kl)) return intoInner<true>(s, r, l);
    if (leafy(kr)) return intoInner<false>(s, l, r);
    const auto* al = HMI::asArray(l);
    const auto* ar = HMI::asArray(r);
    detail::prefetchChildren(l);
    detail::prefetchChildren(r);
    const HMI::Bitmap b1 = al->fullBitmapWord();
    const HMI::Bitmap b2 = ar->fullBitmapWord();
    const HMI::Bitmap b = b1 | b2;
    const auto n = static_cast<std::size_t>(std::popcount(b));
    HMI::ArrayBuilder<K, T> out(b == HMI::fullBitmap ? HMI::Kind::Full : HMI::Kind::BitmapIndexed,
                                b, n);
    std::size_t i = 0, i1 = 0, i2 = 0;
    for (HMI::Bitmap rest = b; rest != 0; rest &= rest - 1, ++i) {
      const HMI::Bitmap m = rest & (~rest + 1);
      NT* d;
      if ((b1 & m) && (b2 & m))
        d = go(HMI::nextShift(s), al->child(i1++, m), ar->child(i2++, m));
      else if (b1 & m)
        d = tagL(al->child(i1++, m));
      else
        d = tagR(ar->child(i2++, m));
      out.set(i, OwnedT::adopt(d));
    }
    return std::move(out).finish().leak();
  }
};

// The filter walk of one half of unalign over a map of These values: pick(These) is the
// kept component or null. A leaf keeps its hash and key with the component (evaluated, as
// the These is); an inner node is filled left to right with the children that keep
// anything, its bitmap losing the bits of the others, then cut in place to the kept count
// (none: Empty; one Leaf or Collision: that child in the node's place; 32: Full); a
// Collision keeps its entries in order (none: Empty; one: a Leaf with the collision's hash).
template <class X, class K, class T, class Pick>
HMI::Node<K, X>* unalignLeaf(HMI::Child<K, T> t, const Pick& pick) {
  const auto l = HMI::asLeaf(t);
  const X* x = pick(l->entry.value.force());
  return x ? HMI::LeafNode<K, X>::make(l->hash(), l->entry.key, base::Lazy<X>(*x)) : nullptr;
}
template <class X, class K, class T, class Pick>
HMI::Node<K, X>* unalignSide(HMI::Child<K, T> t, const Pick& pick) {
  using NX = HMI::Node<K, X>;
  switch (HMI::kindOf(t)) {
    case HMI::Kind::Empty:
      return nullptr;
    case HMI::Kind::Leaf:
      return detail::unalignLeaf<X>(t, pick);
    case HMI::Kind::BitmapIndexed:
    case HMI::Kind::Full: {
      const auto* a = HMI::asArray(t);
      const std::size_t n = a->length();
      detail::prefetchChildren(t);
      HMI::Bitmap b = a->fullBitmapWord();
      auto out =
          HMI::NodeRef<K, X>::adopt(HMI::ArrayNode<K, X>::make(HMI::Kind::BitmapIndexed, 0, n));
      auto* o = HMI::asArray(out.get());
      NX** d = o->pointers();
      std::size_t i = 0, j = 0;
      for (HMI::Bitmap bit = 1; i < n; bit <<= 1) {
        if ((bit & b) == 0) continue;
        // Leaves, the most of the children, without another call of the walk.
        const auto ch = a->child(i, bit);
        if (NX* r = HMI::kindOf(ch) == HMI::Kind::Leaf ? detail::unalignLeaf<X>(ch, pick)
                                                       : detail::unalignSide<X>(ch, pick))
          d[j++] = r;
        else
          b &= ~bit;
        ++i;
      }
      if (j == 0) return nullptr;
      if (j == 1 && HMI::isLeafOrCollision(d[0])) return std::exchange(d[0], nullptr);
      o->shrinkTo(j);
      o->bitmap = b;
      o->becomeKind(j == static_cast<std::size_t>(HMI::maxChildren) ? HMI::Kind::Full
                                                                    : HMI::Kind::BitmapIndexed);
      return out.leak();
    }
    case HMI::Kind::Collision: {
      const auto* c = HMI::asCollision(t);
      std::vector<const HMI::L<K, T>*> kept;
      std::vector<const X*> parts;
      kept.reserve(c->length());
      parts.reserve(c->length());
      for (const auto& e : c->entries())
        if (const X* x = pick(e.value.force())) {
          kept.push_back(&e);
          parts.push_back(x);
        }
      if (kept.empty()) return nullptr;
      if (kept.size() == 1)
        return HMI::LeafNode<K, X>::make(c->hash, kept[0]->key, base::Lazy<X>(*parts[0]));
      return HMI::CollisionNode<K, X>::build(
          c->hash, kept.size(), [&](std::size_t i, HMI::L<K, X>* p) {
            new (p) HMI::L<K, X>{kept[i]->key, base::Lazy<X>(*parts[i])};
          });
    }
  }
  return nullptr;
}

}  // namespace detail

// align m1 m2: the union of the keys, This for the first map only, That for the second only,
// These for both.
template <class K, class A, class B>
HashMap::Internal::HashMap<K, These<A, B>> alignHashMap(
    const HashMap::Internal::HashMap<K, A>& m1, const HashMap::Internal::HashMap<K, B>& m2) {
  using T = These<A, B>;
  return HashMap::Internal::HashMap<K, T>(HashMap::Internal::NodeRef<K, T>::adopt(
      detail::FusedAlign<K, A, B>::go(0, m1.root(), m2.root())));
}

template <class M>
struct HashMapPairwick : PairwickDefaults<M> {
  template <class M2>
  static auto align(const M& a, const M2& b) {
    return Internal::alignHashMap(a, b);
  }
  template <class G, class M2>
  static auto alignWith(G g, const M& a, const M2& b) {
    return HashMap::Internal::map(std::move(g), Internal::alignHashMap(a, b));
  }
};
template <class M>
struct HashMapUnalign : UnalignDefaults<M> {
  // The filter walk keeping pick(These) where it is not null, run when first forced.
  template <class X, class MT, class Pick>
  static auto side(const base::Lazy<MT>& zs, Pick pick) {
    using MX = base::Rebind<MT, X>;
    using K = typename MT::key_type;
    return base::Lazy<MX>::deferAfter(zs, [zs, pick] {
      return MX(HashMap::Internal::NodeRef<K, X>::adopt(
          detail::unalignSide<X>(HashMap::Internal::Child(zs.force().root()), pick)));
    });
  }
  // The two filter walks over a map of These, each run when its half is first forced.
  template <class MT>
  static auto halves(const base::Lazy<MT>& zs) {
    using T = base::ElementOf<MT>;
    using X = typename T::this_type;
    using Y = typename T::that_type;
    return Halves<base::Rebind<MT, X>, base::Rebind<MT, Y>>(
        side<X>(zs, [](const T& t) { return t.here(); }),
        side<Y>(zs, [](const T& t) { return t.there(); }));
  }
  static auto unalign(const M& zs) { return halves(base::Lazy<M>(zs)); }
  template <class G>
  static auto unalignWith(G g, const M& zs) {
    using MT = decltype(HashMap::Internal::map(g, zs));
    return halves(
        base::Lazy<MT>::defer([g = std::move(g), zs] { return HashMap::Internal::map(g, zs); }));
  }
};
template <class M>
struct HashMapZip : ZipDefaults<M> {
  template <class M2>
  static auto zip(const M& a, const M2& b) {
    using A = base::ElementOf<M>;
    using B = base::ElementOf<M2>;
    using P = std::pair<A, B>;
    return HashMap::Internal::intersectionWithKeyRaw(
        [](const auto&, const base::Lazy<A>& x, const base::Lazy<B>& y) {
          if (x.isEvaluated() && y.isEvaluated()) return base::Lazy<P>(P(*x, *y));
          return detail::deferBoth<P>(x, y, [](const A& a, const B& b) { return P(a, b); });
        },
        a, b);
  }
  template <class G, class M2>
  static auto zipWith(G g, const M& a, const M2& b) {
    return HashMap::Internal::Strict::intersectionWith(std::move(g), a, b);
  }
};
template <class M>
struct HashMapUnzip : UnzipDefaults<M> {
  template <class MP>
  static auto halves(const base::Lazy<MP>& zs) {
    using P = base::ElementOf<MP>;
    namespace H = HashMap::Internal;
    return std::pair(
        base::Lazy<decltype(H::map([](const P& p) { return p.first; }, zs.force()))>::deferAfter(
            zs, [zs] { return H::map([](const P& p) { return p.first; }, zs.force()); }),
        base::Lazy<decltype(H::map([](const P& p) { return p.second; }, zs.force()))>::deferAfter(
            zs, [zs] { return H::map([](const P& p) { return p.second; }, zs.force()); }));
  }
  static auto unzip(const M& zs) { return halves(base::Lazy<M>(zs)); }
  template <class G>
  static auto unzipWith(G g, const M& zs) {
    using MP = decltype(HashMap::Internal::map(g, zs));
    return halves(
        base::Lazy<MP>::defer([g = std::move(g), zs] { return HashMap::Internal::map(g, zs); }));
  }
};
template <class M>
struct HashMapPairwickWithIndex : PairwickWithIndexDefaults<M> {
  template <class G, class M2>
  static auto ialignWith(G g, const M& a, const M2& b) {
    return HashMap::Internal::mapWithKey(std::move(g), Internal::alignHashMap(a, b));
  }
};
template <class M>
struct HashMapZipWithIndex : ZipWithIndexDefaults<M> {
  template <class G, class M2>
  static auto izipWith(G g, const M& a, const M2& b) {
    return HashMap::Internal::Strict::intersectionWithKey(std::move(g), a, b);
  }
};

template <class K, class V>
struct Pairwick<HashMap::Internal::HashMap<K, V>>
    : HashMapPairwick<HashMap::Internal::HashMap<K, V>> {};
template <class K, class V>
struct Align<HashMap::Internal::HashMap<K, V>> : MapAlign<HashMap::Internal::HashMap<K, V>> {};
template <class K, class V>
struct Unalign<HashMap::Internal::HashMap<K, V>>
    : HashMapUnalign<HashMap::Internal::HashMap<K, V>> {};
template <class K, class V>
struct Zip<HashMap::Internal::HashMap<K, V>> : HashMapZip<HashMap::Internal::HashMap<K, V>> {};
template <class K, class V>
struct Unzip<HashMap::Internal::HashMap<K, V>> : HashMapUnzip<HashMap::Internal::HashMap<K, V>> {};
template <class K, class V>
struct PairwickWithIndex<HashMap::Internal::HashMap<K, V>>
    : HashMapPairwickWithIndex<HashMap::Internal::HashMap<K, V>> {};
template <class K, class V>
struct ZipWithIndex<HashMap::Internal::HashMap<K, V>>
    : HashMapZipWithIndex<HashMap::Internal::HashMap<K, V>> {};

}  // namespace Data::Pairwick::Internal
