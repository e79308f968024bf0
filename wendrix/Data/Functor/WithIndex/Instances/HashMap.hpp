// The indexed tables of the hash map: the index is the key, and every walk visits the entries
// in trie order (the order of toList).
//   imap = mapWithKey, ifoldr = foldrWithKey, itraverse = traverseWithKey
//   ifoldMap    lazy: at a BitmapIndexed or Full node F(c0) <> (F(c1) <> (... <> (F(cn) <>
//               mempty))), at a Collision node the same over its entries, a lone Leaf gives
//               f(k, v) with no identity; each right operand is deferred (base::mappendLazy),
//               so a monoid that ignores it stops there
//   ifoldMap_   strict from the left: acc <> f(k, v), starting with mempty
//   ifoldl      lazy from the left: f(k_last, acc, v_last) with every earlier step deferred
//   ifoldr_     strict from the right: f(k0, v0, f(k1, v1, ... f(kn, vn, z)))
//   ifoldl_     strict from the left
// The walks read the nodes in place, recursing only as deep as the trie (at most 13 levels)
// and allocating nothing beyond what the lazy folds defer. f gets each value evaluated.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "Data/HashMap/Internal.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/WithIndex.hpp"

namespace Data::Functor::WithIndex::Instances::detail {

namespace HM = Data::HashMap::Internal;

// ifoldMap of one node, the right operands deferred. `keep` holds the trie while a deferred
// operand may still read it.
template <class M, class K, class V, class F>
M ifoldMapNode(const base::Shared<F>& f, const HM::NodeRef<K, V>& keep, HM::Child<K, V> t);

// x_i <> (x_(i+1) <> (... <> mempty)) over positions i.. of an array of children or entries,
// part(j) giving the j-th operand.
template <class M, class Part>
M rightNested(const base::Shared<Part>& part, std::size_t i, std::size_t n) {
  if (i == n) return base::Monoid<M>::mempty();
  M x = (*part)(i);
  return base::mappendLazy(
      x, base::Lazy<M>::defer([part, i, n] { return detail::rightNested<M>(part, i + 1, n); }));
}

template <class M, class K, class V, class F>
M ifoldMapNode(const base::Shared<F>& f, const HM::NodeRef<K, V>& keep, HM::Child<K, V> t) {
  switch (HM::kindOf(t)) {
    case HM::Kind::Empty:
      return base::Monoid<M>::mempty();
    case HM::Kind::Leaf: {
      const auto& e = HM::asLeaf(t)->entry;
      return (*f)(e.key, e.value.force());
    }
    case HM::Kind::BitmapIndexed:
    case HM::Kind::Full: {
      auto cs = HM::asArray(t)->children();
      auto part = [f, keep, cs](std::size_t j) { return detail::ifoldMapNode<M>(f, keep, cs[j]); };
      return detail::rightNested<M>(base::makeShared<decltype(part)>(std::move(part)), 0,
                                    cs.size());
    }
    case HM::Kind::Collision: {
      auto es = HM::asCollision(t)->entries();
      auto part = [f, keep, es](std::size_t j) { return (*f)(es[j].key, es[j].value.force()); };
      return detail::rightNested<M>(base::makeShared<decltype(part)>(std::move(part)), 0,
                                    es.size());
    }
  }
  return base::Monoid<M>::mempty();
}

// Strict walks: each entry in trie order (or in reverse, from the last entry to the first),
// acc = step(acc, key, value).
template <bool backward, class K, class V, class B, class Step>
void walkEntries(HM::Child<K, V> t, B& acc, Step& step) {
  // Positions 0 .. n-1, or n-1 .. 0.
  auto each = [](std::size_t n, auto&& body) {
    for (std::size_t k = 0; k < n; ++k) body(backward ? n - 1 - k : k);
  };
  switch (HM::kindOf(t)) {
    case HM::Kind::Empty:
      return;
    case HM::Kind::Leaf: {
      const auto& e = HM::asLeaf(t)->entry;
      acc = step(std::move(acc), e.key, e.value.force());
      return;
    }
    case HM::Kind::BitmapIndexed:
    case HM::Kind::Full: {
      auto cs = HM::asArray(t)->children();
      // The children are read one after another: ask for them all before the first.
      for (const HM::Child<K, V> c : cs) __builtin_prefetch(c.node());
      if constexpr (backward) {
        for (const HM::Child<K, V> c : cs.reversed()) detail::walkEntries<backward>(c, acc, step);
      } else {
        for (const HM::Child<K, V> c : cs) detail::walkEntries<backward>(c, acc, step);
      }
      return;
    }
    case HM::Kind::Collision: {
      auto es = HM::asCollision(t)->entries();
      each(es.size(),
           [&](std::size_t k) { acc = step(std::move(acc), es[k].key, es[k].value.force()); });
      return;
    }
  }
}

}  // namespace Data::Functor::WithIndex::Instances::detail

template <class K, class V>
struct base::FunctorWithIndex<Data::HashMap::Internal::HashMap<K, V>>
    : base::FunctorWithIndexDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  using Index = K;
  template <class F>
  static auto imap(F&& f, const Data::HashMap::Internal::HashMap<K, V>& m) {
    return Data::HashMap::Internal::mapWithKey(std::forward<F>(f), m);
  }
};

template <class K, class V>
struct base::FoldableWithIndex<Data::HashMap::Internal::HashMap<K, V>>
    : base::FoldableWithIndexDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  using Index = K;
  using Map = Data::HashMap::Internal::HashMap<K, V>;

  template <class B, class F>
  static B ifoldr(F&& f, B z, const Map& m) {
    return Data::HashMap::Internal::foldrWithKey(std::forward<F>(f), std::move(z), m);
  }

  template <class F>
  static auto ifoldMap(F&& f, const Map& m) {
    using M = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
    auto fp = base::makeShared<std::decay_t<F>>(std::forward<F>(f));
    return Data::Functor::WithIndex::Instances::detail::ifoldMapNode<M>(
        fp, m.rootRef(), Data::HashMap::Internal::Child(m.root()));
  }

  template <class F>
  static auto ifoldMap_(F&& f, const Map& m) {
    using M = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
    M acc = base::Monoid<M>::mempty();
    auto step = [&f](M a, const K& k, const V& v) {
      return base::Monoid<M>::mappend(a, std::invoke(f, k, v));
    };
    Data::Functor::WithIndex::Instances::detail::walkEntries<false>(
        Data::HashMap::Internal::Child(m.root()), acc, step);
    return acc;
  }

  template <class B, class F>
  static B ifoldl_(F&& f, B z, const Map& m) {
    auto step = [&f](B a, const K& k, const V& v) { return B(std::invoke(f, k, std::move(a), v)); };
    Data::Functor::WithIndex::Instances::detail::walkEntries<false>(
        Data::HashMap::Internal::Child(m.root()), z, step);
    return z;
  }

  template <class B, class F>
  static B ifoldr_(F&& f, B z, const Map& m) {
    auto step = [&f](B a, const K& k, const V& v) { return B(std::invoke(f, k, v, std::move(a))); };
    Data::Functor::WithIndex::Instances::detail::walkEntries<true>(
        Data::HashMap::Internal::Child(m.root()), z, step);
    return z;
  }

  // The map's lazy left fold: the call for the last entry is made here, every earlier one
  // waits in a chain of deferred accumulators that forces oldest first in a loop.
  template <class B, class F>
  static B ifoldl(F&& f, B z, const Map& m) {
    return Data::HashMap::Internal::foldlWithKey(
        [f = std::forward<F>(f)](const base::Lazy<B>& acc, const K& k, const V& v) {
          return B(f(k, acc, v));
        },
        std::move(z), m);
  }
};

template <class K, class V>
struct base::TraversableWithIndex<Data::HashMap::Internal::HashMap<K, V>>
    : base::TraversableWithIndexDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  template <class F>
  static auto itraverse(F&& f, const Data::HashMap::Internal::HashMap<K, V>& m) {
    return Data::HashMap::Internal::traverseWithKey(std::forward<F>(f), m);
  }
};
