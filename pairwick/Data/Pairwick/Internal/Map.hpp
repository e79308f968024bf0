// Alignment of the ordered map base::Map<K, V, Cmp> and the integer-keyed base::IntMap<V>:
// Pairwick, Align, Unalign, Zip, Unzip, PairwickWithIndex and ZipWithIndex (the index is the
// key); no Repeat.
//   alignWith g   the key-wise merge: every key of either map once, in key order; g(This x),
//                 g(That y) or g(These x y) deferred until the value is read, so a result's
//                 keys can be read while g is never called. Where keys compare equal the first
//                 map's key object is kept. The ordered map is built by one walk over both
//                 maps in key order and a balanced build (linear time); the integer map by
//                 its own merge.
//   zip, zipWith  the intersection, values deferred; izipWith passes the common key.
//   ialignWith    the mapping with key over align.
//   unalign       two deferred halves, each its own filtering pass over the map when first
//                 forced; unalignWith maps g over the map once, shared by both halves.
//   unzip         two deferred halves with the map's keys, each value taken out of its pair
//                 when read; unzipWith maps g once, shared by both halves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/Pairwick/Internal/Classes.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/RefCount.hpp"

namespace Data::Pairwick::Internal {

namespace detail {

template <class M>
struct IsOrderedMap : std::false_type {};
template <class K, class V, class C>
struct IsOrderedMap<base::Map<K, V, C>> : std::true_type {
  using Cmp = C;
};

// A caller's function kept by the deferred values that call it: small trivially copyable
// functions (function pointers, captureless lambdas) are copied into each value, others
// shared behind one handle.
template <class G>
class Held {
  static constexpr bool kInline = std::is_trivially_copyable_v<G> && sizeof(G) <= 16;

 public:
  explicit Held(G g) : g_(make(std::move(g))) {}
  const G& operator*() const {
    if constexpr (kInline)
      return g_;
    else
      return *g_;
  }

 private:
  static auto make(G g) {
    if constexpr (kInline)
      return g;
    else
      return base::makeShared<G>(std::move(g));
  }
  std::conditional_t<kInline, G, base::Shared<G>> g_;
};

// The tables shared by both map kinds; M is the map of the first argument.
template <class M>
struct MapTables {
  using K = typename M::key_type;
  using V = base::ElementOf<M>;
  template <class X>
  using MapOf = base::Rebind<M, X>;

  template <class G, class M2>
  static auto alignWith(G g, const M& a, const M2& b) {
    using V2 = base::ElementOf<M2>;
    using T = These<V, V2>;
    using C = Result<G, T>;
    const Held<G> fn(std::move(g));
    auto onlyLeft = [fn](const base::Lazy<V>& x) {
      return base::Lazy<C>::deferAfter(x, [fn, x] { return (*fn)(T(base::This<V>(x.force()))); });
    };
    auto onlyRight = [fn](const base::Lazy<V2>& y) {
      return base::Lazy<C>::deferAfter(y, [fn, y] { return (*fn)(T(base::That<V2>(y.force()))); });
    };
    auto both = [fn](const base::Lazy<V>& x, const base::Lazy<V2>& y) {
      return detail::deferBoth<C>(x, y, [fn](const V& a, const V2& b) { return (*fn)(T(a, b)); });
    };
    if constexpr (IsOrderedMap<M>::value) {
      // One walk over both maps in key order, then a balanced build from the sorted entries:
      // the same map as the split-and-join merge, in linear time.
      using Cmp = typename IsOrderedMap<M>::Cmp;
      const Cmp less{};
      std::vector<std::pair<K, base::Lazy<C>>> es;
      es.reserve(a.size() + b.size());
      auto i = a.begin();
      auto j = b.begin();
      while (i != a.end() && j != b.end()) {
        if (less(i->key, j->key)) {
          es.emplace_back(i->key, onlyLeft(i->value));
          ++i;
        } else if (less(j->key, i->key)) {
          es.emplace_back(j->key, onlyRight(j->value));
          ++j;
        } else {
          es.emplace_back(i->key, both(i->value, j->value));
          ++i;
          ++j;
        }
      }
      for (; i != a.end(); ++i) es.emplace_back(i->key, onlyLeft(i->value));
      for (; j != b.end(); ++j) es.emplace_back(j->key, onlyRight(j->value));
      return MapOf<C>::fromEntries(std::move(es));
    } else {
      using LC = std::optional<base::Lazy<C>>;
      return M::merge([&](const K&, const base::Lazy<V>& x) -> LC { return onlyLeft(x); },
                      [&](const K&, const base::Lazy<V2>& y) -> LC { return onlyRight(y); },
                      [&](const K&, const base::Lazy<V>& x, const base::Lazy<V2>& y) -> LC {
                        return both(x, y);
                      },
                      a, b);
    }
  }

  // The halves of a map of These, each filtered when forced.
  template <class MT>
  static auto unalignShared(const base::Lazy<MT>& zs) {
    using T = base::ElementOf<MT>;
    using X = typename T::this_type;
    using Y = typename T::that_type;
    using MX = base::Rebind<MT, X>;
    using MY = base::Rebind<MT, Y>;
    return Halves<MX, MY>(
        base::Lazy<MX>::deferAfter(
            zs,
            [zs] {
              return zs.force().mapMaybeLazyWithKey(
                  [](const K&, const base::Lazy<T>& v) -> std::optional<base::Lazy<X>> {
                    if (const X* x = v.force().here()) return base::Lazy<X>(*x);
                    return std::nullopt;
                  });
            }),
        base::Lazy<MY>::deferAfter(zs, [zs] {
          return zs.force().mapMaybeLazyWithKey(
              [](const K&, const base::Lazy<T>& v) -> std::optional<base::Lazy<Y>> {
                if (const Y* y = v.force().there()) return base::Lazy<Y>(*y);
                return std::nullopt;
              });
        }));
  }
};

}  // namespace detail

// The tables of a map kind M (base::Map<K, V, Cmp> or base::IntMap<V>).
template <class M>
struct MapPairwick : PairwickDefaults<M> {
  template <class M2>
  static auto align(const M& a, const M2& b) {
    return detail::MapTables<M>::alignWith(detail::Same{}, a, b);
  }
  template <class G, class M2>
  static auto alignWith(G g, const M& a, const M2& b) {
    return detail::MapTables<M>::alignWith(std::move(g), a, b);
  }
};
template <class M>
struct MapAlign : AlignDefaults<M> {
  template <class X>
  static base::Rebind<M, X> nil() {
    return base::Rebind<M, X>();
  }
};
template <class M>
struct MapUnalign : UnalignDefaults<M> {
  static auto unalign(const M& zs) {
    return detail::MapTables<M>::unalignShared(base::Lazy<M>(zs));
  }
  template <class G>
  static auto unalignWith(G g, const M& zs) {
    using MT = decltype(zs.map(g));
    return detail::MapTables<M>::unalignShared(
        base::Lazy<MT>::defer([g = std::move(g), zs] { return zs.map(g); }));
  }
};
template <class M>
struct MapZip : ZipDefaults<M> {
  template <class M2>
  static auto zip(const M& a, const M2& b) {
    return M::intersectionWith(detail::MakePair{}, a, b);
  }
  template <class G, class M2>
  static auto zipWith(G g, const M& a, const M2& b) {
    return M::intersectionWith(std::move(g), a, b);
  }
};
template <class M>
struct MapUnzip : UnzipDefaults<M> {
  static auto unzip(const M& zs) { return detail::splitByMapping(base::Lazy<M>(zs)); }
  template <class G>
  static auto unzipWith(G g, const M& zs) {
    using MP = decltype(zs.map(g));
    return detail::splitByMapping(
        base::Lazy<MP>::defer([g = std::move(g), zs] { return zs.map(g); }));
  }
};
template <class M>
struct MapPairwickWithIndex : PairwickWithIndexDefaults<M> {
  template <class G, class M2>
  static auto ialignWith(G g, const M& a, const M2& b) {
    return detail::MapTables<M>::alignWith(detail::Same{}, a, b).mapWithKey(std::move(g));
  }
};
template <class M>
struct MapZipWithIndex : ZipWithIndexDefaults<M> {
  template <class G, class M2>
  static auto izipWith(G g, const M& a, const M2& b) {
    return M::intersectionWithKey(std::move(g), a, b);
  }
};

template <class K, class V, class Cmp>
struct Pairwick<base::Map<K, V, Cmp>> : MapPairwick<base::Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct Align<base::Map<K, V, Cmp>> : MapAlign<base::Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct Unalign<base::Map<K, V, Cmp>> : MapUnalign<base::Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct Zip<base::Map<K, V, Cmp>> : MapZip<base::Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct Unzip<base::Map<K, V, Cmp>> : MapUnzip<base::Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct PairwickWithIndex<base::Map<K, V, Cmp>> : MapPairwickWithIndex<base::Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct ZipWithIndex<base::Map<K, V, Cmp>> : MapZipWithIndex<base::Map<K, V, Cmp>> {};

template <class V>
struct Pairwick<base::IntMap<V>> : MapPairwick<base::IntMap<V>> {};
template <class V>
struct Align<base::IntMap<V>> : MapAlign<base::IntMap<V>> {};
template <class V>
struct Unalign<base::IntMap<V>> : MapUnalign<base::IntMap<V>> {};
template <class V>
struct Zip<base::IntMap<V>> : MapZip<base::IntMap<V>> {};
template <class V>
struct Unzip<base::IntMap<V>> : MapUnzip<base::IntMap<V>> {};
template <class V>
struct PairwickWithIndex<base::IntMap<V>> : MapPairwickWithIndex<base::IntMap<V>> {};
template <class V>
struct ZipWithIndex<base::IntMap<V>> : MapZipWithIndex<base::IntMap<V>> {};

}  // namespace Data::Pairwick::Internal
