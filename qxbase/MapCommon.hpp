// What the ordered map (qxbase/Map.hpp) and the integer-keyed map (qxbase/IntMap.hpp) share: the
// entry that iteration shows, the per-key functions of the merge, building from unsorted
// pairs, comparison of the entry lists, the bodies of their interface tables, and the text form
// "fromList [(k,v),...]" with its reader.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/WithIndex.hpp"

namespace base {

// One entry of a map as iteration shows it: the key and its value, which may still be
// deferred (value.force() or get() evaluates it).
template <class K, class V>
struct MapEntry {
  K key;
  Lazy<V> value;

  const V& get() const { return value.force(); }
};

namespace detail {

template <class T>
struct MapIsLazy : std::false_type {};
template <class T>
struct MapIsLazy<Lazy<T>> : std::true_type {};

// The value a per-key merge function returned, as optional<Lazy<C>>.
template <class R>
struct MergeResult;
template <class C>
struct MergeResult<std::optional<Lazy<C>>> {
  using Value = C;
  static std::optional<Lazy<C>> lift(std::optional<Lazy<C>>&& r) { return std::move(r); }
};
template <class C>
  requires(!MapIsLazy<C>::value)
struct MergeResult<std::optional<C>> {
  using Value = C;
  static std::optional<Lazy<C>> lift(std::optional<C>&& r) {
    if (!r) return std::nullopt;
    return Lazy<C>(std::move(*r));
  }
};

// The three per-key functions of a merge of a map of A with a map of B, each giving
// optional<Lazy<C>> whether the caller's returns that or optional<C>.
template <class K, class A, class B, class L, class R, class Both>
struct MergeFns {
  using ResL = std::decay_t<std::invoke_result_t<L&, const K&, const Lazy<A>&>>;
  using ResR = std::decay_t<std::invoke_result_t<R&, const K&, const Lazy<B>&>>;
  using ResB = std::decay_t<std::invoke_result_t<Both&, const K&, const Lazy<A>&, const Lazy<B>&>>;
  using C = typename MergeResult<ResL>::Value;
  static_assert(std::is_same_v<typename MergeResult<ResR>::Value, C> &&
                    std::is_same_v<typename MergeResult<ResB>::Value, C>,
                "the merge functions give values of one type");

  L& onlyLeft;
  R& onlyRight;
  Both& both;

  auto left() {
    return [this](const K& k, const Lazy<A>& x) { return MergeResult<ResL>::lift(onlyLeft(k, x)); };
  }
  auto right() {
    return
        [this](const K& k, const Lazy<B>& y) { return MergeResult<ResR>::lift(onlyRight(k, y)); };
  }
  std::optional<Lazy<C>> inBoth(const K& k, const Lazy<A>& x, const Lazy<B>& y) {
    return MergeResult<ResB>::lift(both(k, x, y));
  }
};

// The deferred f(x, y), or f(k, x, y), of a key both maps hold. Both values are named as
// prerequisites, so a chain of combinations through either operand (a word count's
// insertWith, a unionWith folded either way) is forced in the forcing loop, not one
// computation inside another. x is evaluated first; when it fails, y is left alone and the
// result fails with x's error.
template <class C, class F, class X, class Y, class... Key>
Lazy<C> deferCombined(const Shared<F>& fn, const Lazy<X>& x, const Lazy<Y>& y, const Key&... k) {
  return detail::deferBoth<C>(x, y,
                              [fn, k...](const X& a, const Y& b) { return (*fn)(k..., a, b); });
}

// Sorts (key, value) pairs by key, stably, and keeps the last of each run of equal keys
// (nothing to do when they already ascend strictly).
template <class E, class Less>
void sortKeepingLast(std::vector<E>& es, Less less) {
  bool ascending = true;
  for (std::size_t i = 1; i < es.size() && ascending; ++i) ascending = less(es[i - 1], es[i]);
  if (ascending) return;
  std::stable_sort(es.begin(), es.end(), less);
  std::size_t w = 0;
  for (std::size_t i = 0; i < es.size(); ++i) {
    if (w > 0 && !less(es[w - 1], es[i]))
      es[w - 1] = std::move(es[i]);
    else
      es[w++] = std::move(es[i]);
  }
  es.erase(es.begin() + static_cast<std::ptrdiff_t>(w), es.end());  // no default value needed
}

// Equality and ordering of two maps' (key, value) lists in key order.
template <class M>
bool entriesEqual(const M& a, const M& b) {
  if (a.size() != b.size()) return false;
  if (a.root() == b.root()) return true;
  auto j = b.begin();
  for (const auto& e : a) {
    if (!(e.key == j->key) || !(e.get() == j->get())) return false;
    ++j;
  }
  return true;
}
template <class R, class M>
R entriesCompare(const M& a, const M& b) {
  auto i = a.begin(), j = b.begin();
  const auto ea = a.end(), eb = b.end();
  for (; i != ea && j != eb; ++i, ++j) {
    if (R c = i->key <=> j->key; c != 0) return c;
    if (R c = i->get() <=> j->get(); c != 0) return c;
  }
  if (i != ea) return R(std::strong_ordering::greater);
  if (j != eb) return R(std::strong_ordering::less);
  return R(std::strong_ordering::equal);
}

// Runs f(key, value) over the entries in key order through the applicative of its results,
// then rebuilds a map of the same keys: build(vector<pair<K, Lazy<B>>>).
template <class M, class F, class Build>
auto traverseEntries(F& f, const M& m, Build build) {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  auto keys = std::make_shared<std::vector<K>>();
  std::vector<std::pair<K, V>> entries;
  entries.reserve(m.size());
  for (const auto& e : m) entries.emplace_back(e.key, e.get());
  keys->reserve(entries.size());
  for (const auto& p : entries) keys->push_back(p.first);
  auto effects =
      base::traverse([&f](const std::pair<K, V>& p) { return f(p.first, p.second); }, entries);
  using VB = std::decay_t<decltype(*std::begin(std::declval<ElementOf<decltype(effects)>&>()))>;
  return base::fmap(
      [keys, build](const std::vector<VB>& bs) {
        std::vector<std::pair<K, Lazy<VB>>> es;
        es.reserve(bs.size());
        for (std::size_t i = 0; i < bs.size(); ++i) es.emplace_back((*keys)[i], bs[i]);
        return build(std::move(es));
      },
      effects);
}

// The operations both maps derive from their own: D (the map) provides filterWithKey,
// mapMaybeLazyWithKey and toList.
template <class D, class K, class V>
struct MapOps {
  template <class P>
  D filter(P p) const {
    return self().filterWithKey([&p](const K&, const V& x) { return p(x); });
  }
  // The entries where f(key, value) gives a value; evaluates each value and calls f in key
  // order.
  template <class F>
  auto mapMaybeWithKey(F f) const {
    using R = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
    using C = typename R::value_type;
    return self().mapMaybeLazyWithKey([&f](const K& k, const Lazy<V>& x) -> std::optional<Lazy<C>> {
      R r = f(k, x.force());
      if (!r) return std::nullopt;
      return Lazy<C>(std::move(*r));
    });
  }
  // Lazy right fold in key order: f(key, value, rest) with the rest of the fold deferred.
  template <class F, class B>
  B foldrWithKey(F f, B z) const {
    return self().toList().foldr(
        [fn = std::move(f)](const std::pair<K, V>& p, const Lazy<B>& rest) {
          return fn(p.first, p.second, rest);
        },
        std::move(z));
  }
  // Lazy left fold: f(acc, key, value), the last entry's call outermost.
  template <class F, class B>
  B foldlWithKey(F f, B z) const {
    return self().toList().foldl(
        [fn = std::move(f)](const Lazy<B>& acc, const std::pair<K, V>& p) {
          return fn(acc, p.first, p.second);
        },
        std::move(z));
  }
  List<std::pair<K, V>> toAscList() const { return self().toList(); }

 private:
  const D& self() const { return static_cast<const D&>(*this); }
};

// Builds the map type M with values B from (key, Lazy<B>) pairs.
template <class M>
struct FromEntries {
  template <class B>
  auto operator()(std::vector<std::pair<typename M::key_type, Lazy<B>>>&& es) const {
    return Rebind<M, B>::fromEntries(std::move(es));
  }
};

// The bodies of the maps' interface tables (M a map type with the shared operations).
template <class M>
struct MapFunctor : FunctorDefaults<M> {
  template <class F>
  static auto fmap(F&& f, const M& m) {
    return m.map(std::forward<F>(f));
  }
  template <class B>
  static Rebind<M, B> as(const B& b, const M& m) {
    return m.as(Lazy<B>(b));
  }
};

template <class M>
struct MapFoldable : FoldableDefaults<M> {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  template <class F, class B>
  static B foldr(F&& f, B z, const M& m) {
    return m.elems().foldr(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const M& m) {
    return m.foldrWithKey_([&f](const K&, const V& x, B acc) { return f(x, std::move(acc)); },
                           std::move(z));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const M& m) {
    return m.foldlWithKey_([&f](B acc, const K&, const V& x) { return f(std::move(acc), x); },
                           std::move(z));
  }
  static List<V> toList(const M& m) { return m.elems(); }
  static bool null(const M& m) { return m.null(); }
  static std::size_t length(const M& m) { return m.size(); }
};

template <class M>
struct MapTraversable : TraversableDefaults<M> {
  template <class F>
  static auto traverse(F&& f, const M& m) {
    auto g = [&f](const typename M::key_type&, const typename M::mapped_type& x) { return f(x); };
    return detail::traverseEntries(g, m, FromEntries<M>{});
  }
};

template <class M>
struct MapFunctorWithIndex : FunctorWithIndexDefaults<M> {
  using Index = typename M::key_type;
  template <class F>
  static auto imap(F&& f, const M& m) {
    return m.mapWithKey(std::forward<F>(f));
  }
};

template <class M>
struct MapFoldableWithIndex : FoldableWithIndexDefaults<M> {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  using Index = K;
  static List<std::pair<K, V>> indexed(const M& m) { return m.toList(); }
  template <class B, class F>
  static B ifoldr(F&& f, B z, const M& m) {
    return m.foldrWithKey(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B ifoldr_(F&& f, B z, const M& m) {
    return m.foldrWithKey_(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const M& m) {
    return m.foldlWithKey_([&f](B acc, const K& k, const V& x) { return f(k, std::move(acc), x); },
                           std::move(z));
  }
};

template <class M>
struct MapTraversableWithIndex : TraversableWithIndexDefaults<M> {
  template <class F>
  static auto itraverse(F&& f, const M& m) {
    return detail::traverseEntries(f, m, FromEntries<M>{});
  }
};

// Each key and value mixed in key order, then the number of entries.
template <class M>
struct MapHashable {
  static std::int64_t hashWithSalt(std::int64_t s, const M& m) {
    for (const auto& e : m) s = base::hashWithSalt(base::hashWithSalt(s, e.key), e.get());
    return base::mixWord(s, m.size());
  }
};

template <class M>
struct MapNFData {
  static void rnf(const M& m) {
    for (const auto& e : m) {
      base::rnf(e.key);
      base::rnf(e.get());
    }
  }
};

// "fromList [(k,v),...]", in parentheses above precedence 10, entries in iteration order.
template <class Range>
void showMapEntries(int d, const Range& entries, std::string& out) {
  base::showParen(d > appPrec, out, [&](std::string& o) {
    o += "fromList ";
    base::showListWith(
        [](const auto& e, std::string& p) {
          p.push_back('(');
          base::showsPrec(0, e.key, p);
          p.push_back(',');
          base::showsPrec(0, e.get(), p);
          p.push_back(')');
        },
        entries, o);
  });
}

// Reads "fromList" and a list of pairs (in parentheses above precedence 10) and builds the
// map with build(std::vector<std::pair<K, V>>&&).
template <class K, class V, class Build>
read::Parser<std::invoke_result_t<Build&, std::vector<std::pair<K, V>>&&>> readMapEntries(
    Build build) {
  auto pairs = read::list(Read<std::pair<K, V>>::readPrec());
  auto body = read::ident("fromList").then(std::move(pairs)).map(std::move(build));
  return read::parens(read::prec(appPrec, std::move(body)));
}

}  // namespace detail
}  // namespace base
