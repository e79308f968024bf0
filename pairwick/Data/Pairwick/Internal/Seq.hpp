// Alignment of base::Seq: Pairwick, Align, Zip, Unzip, PairwickWithIndex and ZipWithIndex
// (positions from 0, std::int64_t as the sequence counts). align compares the two lengths
// (the second sequence's taken first): the common front is zipped element-wise into These,
// the longer side's back mapped into This or That. The structure is built at once; every
// element, and every call of the caller's function, is deferred until the element is read.
// unzip and unzipWith are the sequence's own; both halves are deferred and share one mapping.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "Data/Pairwick/Internal/Classes.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Seq.hpp"

namespace Data::Pairwick::Internal {

namespace detail {

template <class G, class A, class B>
auto alignSeq(G g, const base::Seq<A>& xs, const base::Seq<B>& ys) {
  using T = These<A, B>;
  auto fn = base::makeShared<G>(std::move(g));
  const std::int64_t n = ys.length();
  const std::int64_t m = xs.length();
  auto both = [fn](const A& a, const B& b) { return (*fn)(T(a, b)); };
  if (m == n) return xs.zipWith(both, ys);
  if (m > n) {
    auto [front, back] = xs.splitAt(n);
    return front.zipWith(both, ys).append(
        back.map([fn](const A& a) { return (*fn)(T(base::This<A>(a))); }));
  }
  auto [front, back] = ys.splitAt(m);
  return xs.zipWith(both, front).append(back.map([fn](const B& b) {
    return (*fn)(T(base::That<B>(b)));
  }));
}

}  // namespace detail

template <class A>
struct Pairwick<base::Seq<A>> : PairwickDefaults<base::Seq<A>> {
  template <class B>
  static base::Seq<These<A, B>> align(const base::Seq<A>& xs, const base::Seq<B>& ys) {
    return detail::alignSeq(detail::Same{}, xs, ys);
  }
  template <class G, class B>
  static auto alignWith(G g, const base::Seq<A>& xs, const base::Seq<B>& ys) {
    return detail::alignSeq(std::move(g), xs, ys);
  }
};
template <class A>
struct Align<base::Seq<A>> : AlignDefaults<base::Seq<A>> {
  template <class X>
  static base::Seq<X> nil() {
    return base::Seq<X>();
  }
};
template <class A>
struct Zip<base::Seq<A>> : ZipDefaults<base::Seq<A>> {
  template <class B>
  static base::Seq<std::pair<A, B>> zip(const base::Seq<A>& xs, const base::Seq<B>& ys) {
    return xs.zip(ys);
  }
  template <class G, class B>
  static auto zipWith(G g, const base::Seq<A>& xs, const base::Seq<B>& ys) {
    return xs.zipWith(std::move(g), ys);
  }
};
template <class A>
struct Unzip<base::Seq<A>> : UnzipDefaults<base::Seq<A>> {
  static auto unzip(const base::Seq<A>& zs) { return unzipWith(detail::Same{}, zs); }
  template <class G>
  static auto unzipWith(G g, const base::Seq<A>& zs) {
    using H = decltype(zs.unzipWith(g));
    using X = typename H::first_type;
    using Y = typename H::second_type;
    auto both = base::Lazy<H>::defer([g = std::move(g), zs] { return zs.unzipWith(g); });
    return Halves<X, Y>(base::Lazy<X>::deferAfter(both, [both] { return both.force().first; }),
                        base::Lazy<Y>::deferAfter(both, [both] { return both.force().second; }));
  }
};
template <class A>
struct PairwickWithIndex<base::Seq<A>> : PairwickWithIndexDefaults<base::Seq<A>> {
  template <class G, class B>
  static auto ialignWith(G g, const base::Seq<A>& xs, const base::Seq<B>& ys) {
    return detail::alignSeq(detail::Same{}, xs, ys).mapWithIndex(std::move(g));
  }
};
template <class A>
struct ZipWithIndex<base::Seq<A>> : ZipWithIndexDefaults<base::Seq<A>> {
  template <class G, class B>
  static auto izipWith(G g, const base::Seq<A>& xs, const base::Seq<B>& ys) {
    return xs.zip(ys).mapWithIndex(
        [g = std::move(g)](const std::int64_t& k, const std::pair<A, B>& p) {
          return g(k, p.first, p.second);
        });
  }
};

}  // namespace Data::Pairwick::Internal
