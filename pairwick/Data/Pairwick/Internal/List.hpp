// Alignment of the lazy list kinds, and the padded zips of lists:
//   base::List      Pairwick, Align, Zip, Repeat, Unzip and the indexed three (positions from
//                   0). align walks both lists one cell per demanded result cell (the second
//                   list examined first), so an endless list aligns with anything; each
//                   element is built when read. unzipWith splits each element once, when
//                   either half first reads it, and the halves share that work. Every step
//                   names the list it waits on to the forcing loop instead of forcing it, and
//                   every element waits on both of its operands there: results nested to any
//                   depth (a list aligned, zipped or padded again and again) are read with
//                   constant stack.
//   base::ZipList   the same set, through the list's operations; its zip examines the second
//                   list only when the first has a cell.
//   base::NonEmpty  Pairwick, Zip, Repeat, Unzip and the indexed three (no nil, no unalign).
//   base::Tree      Pairwick, Zip, Repeat, Unzip: labels aligned or zipped node by node, the
//                   children lists as lists; repeat is made on demand (no cycle), so zipping
//                   with it keeps the other tree's exact shape.
// lpadZipWith(g, xs, ys) gives one element per element of ys, g(present x, y) where xs has a
// k-th element and g(absent, y) beyond; it ends with ys even when xs is endless.
// rpadZipWith(g, xs, ys) is the mirror: one element per element of xs.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Data/Pairwick/Internal/Classes.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/WithIndex.hpp"
#include "qxbase/ZipList.hpp"

namespace Data::Pairwick::Internal {

namespace detail {

// T(a, b) (a These or a pair) of two stored elements: made at once when both are already
// values (nothing of the caller runs), otherwise when it is first read, after both.
template <class T, class A, class B>
base::Lazy<T> bothLazy(const base::Lazy<A>& x, const base::Lazy<B>& y) {
  if (x.isEvaluated() && y.isEvaluated()) return base::Lazy<T>(T(x.force(), y.force()));
  return base::Lazy<T>::deferAfter(x, y, [x, y] {
    const A& first = x.force();
    return T(first, y.force());
  });
}

// The element-wise alignment of two lists, one step per demanded cell. Each step names the
// list it waits on to the forcing loop instead of forcing it, so alignments nested to any
// depth are read with constant stack.
template <class A, class B>
base::List<These<A, B>> alignList(const base::List<A>& xs, const base::List<B>& ys) {
  using T = These<A, B>;
  using L = base::List<T>;
  return L::fromStep([xs, ys](auto& wait) -> std::optional<L> {
    if (wait.pending(ys)) return std::nullopt;
    const auto& cy = ys.node();
    if (!cy) return xs.map([](const A& a) { return T(base::This<A>(a)); });
    if (wait.pending(xs)) return std::nullopt;
    const auto& cx = xs.node();
    if (!cx) return ys.map([](const B& b) { return T(base::That<B>(b)); });
    return L::cons(detail::bothLazy<T>(cx->head, cy->head), detail::alignList(cx->tail, cy->tail));
  });
}

// The halves of a list of pairs g(z): both map the one list of g's results, so each g(z) runs
// once, when either half first reads that element.
template <class F, class Z>
auto splitList(F f, const base::List<Z>& zs) {
  using P = Result<F, Z>;
  using X = typename P::first_type;
  using Y = typename P::second_type;
  base::List<P> ps;
  if constexpr (std::is_same_v<F, Same>)
    ps = zs;
  else
    ps = zs.map(std::move(f));
  return std::pair<base::List<X>, base::List<Y>>(ps.map([](const P& p) { return p.first; }),
                                                 ps.map([](const P& p) { return p.second; }));
}

// g(k), g(k + 1), ... without end, each element made when read.
template <class G>
base::List<Result<G, std::size_t>> positionsMapped(const base::Shared<G>& g, std::size_t k) {
  using R = Result<G, std::size_t>;
  using L = base::List<R>;
  return L::defer([g, k] {
    return L::cons(base::Lazy<R>::defer([g, k] { return (*g)(k); }),
                   [g, k] { return detail::positionsMapped(g, k + 1); });
  });
}

// g(k, a, b) over the pairs of a zip, positions from k.
template <class G, class A, class B>
auto izipList(G g, const base::List<std::pair<A, B>>& pairs, std::size_t from) {
  using P = std::pair<A, B>;
  auto fn = base::makeShared<G>(std::move(g));
  return pairs.zipWith(
      [fn](const P& p, const std::size_t& i) { return (*fn)(i, p.first, p.second); },
      base::detail::positionsFrom(from));
}

// The zip of two lists that examines the second only when the first has a cell.
template <class A, class B>
base::List<std::pair<A, B>> zipFirstFirst(const base::List<A>& xs, const base::List<B>& ys) {
  using P = std::pair<A, B>;
  using L = base::List<P>;
  return L::fromStep([xs, ys](auto& wait) -> std::optional<L> {
    if (wait.pending(xs)) return std::nullopt;
    const auto& cx = xs.node();
    if (!cx) return L();
    if (wait.pending(ys)) return std::nullopt;
    const auto& cy = ys.node();
    if (!cy) return L();
    return L::cons(detail::bothLazy<P>(cx->head, cy->head),
                   detail::zipFirstFirst(cx->tail, cy->tail));
  });
}

}  // namespace detail

// ---- base::List ----------------------------------------------------------------------------

template <class A>
struct Pairwick<base::List<A>> : PairwickDefaults<base::List<A>> {
  template <class B>
  static base::List<These<A, B>> align(const base::List<A>& xs, const base::List<B>& ys) {
    return detail::alignList(xs, ys);
  }
  template <class G, class B>
  static auto alignWith(G g, const base::List<A>& xs, const base::List<B>& ys) {
    return detail::alignList(xs, ys).map(std::move(g));
  }
};
template <class A>
struct Align<base::List<A>> : AlignDefaults<base::List<A>> {
  template <class X>
  static base::List<X> nil() {
    return base::List<X>();
  }
};
template <class A>
struct Zip<base::List<A>> : ZipDefaults<base::List<A>> {
  template <class B>
  static base::List<std::pair<A, B>> zip(const base::List<A>& xs, const base::List<B>& ys) {
    return xs.zip(ys);
  }
  template <class G, class B>
  static auto zipWith(G g, const base::List<A>& xs, const base::List<B>& ys) {
    return xs.zipWith(std::move(g), ys);
  }
};
template <class A>
struct Repeat<base::List<A>> : RepeatDefaults<base::List<A>> {
  template <class X>
  static base::List<X> repeat(X x) {
    return base::List<X>::repeat(std::move(x));
  }
};
template <class A>
struct Unzip<base::List<A>> : UnzipDefaults<base::List<A>> {
  static auto unzip(const base::List<A>& zs) { return unzipWith(detail::Same{}, zs); }
  template <class G>
  static auto unzipWith(G g, const base::List<A>& zs) {
    auto h = detail::splitList(std::move(g), zs);
    using H = decltype(h);
    return Halves<typename H::first_type, typename H::second_type>(std::move(h.first),
                                                                   std::move(h.second));
  }
};
template <class A>
struct PairwickWithIndex<base::List<A>> : PairwickWithIndexDefaults<base::List<A>> {
  template <class G, class B>
  static auto ialignWith(G&& g, const base::List<A>& xs, const base::List<B>& ys) {
    return base::imap(std::forward<G>(g), detail::alignList(xs, ys));
  }
};
template <class A>
struct ZipWithIndex<base::List<A>> : ZipWithIndexDefaults<base::List<A>> {
  template <class G, class B>
  static auto izipWith(G g, const base::List<A>& xs, const base::List<B>& ys) {
    return detail::izipList(std::move(g), xs.zip(ys), 0);
  }
};
template <class A>
struct RepeatWithIndex<base::List<A>> : RepeatWithIndexDefaults<base::List<A>> {
  template <class G>
  static auto irepeat(G g) {
    return detail::positionsMapped(base::makeShared<G>(std::move(g)), 0);
  }
};

// ---- base::ZipList -------------------------------------------------------------------------

namespace detail {
template <class L>
auto zipListOf(L l) {
  return base::ZipList<base::ElementOf<L>>{std::move(l)};
}
}  // namespace detail

template <class A>
struct Pairwick<base::ZipList<A>> : PairwickDefaults<base::ZipList<A>> {
  template <class B>
  static auto align(const base::ZipList<A>& xs, const base::ZipList<B>& ys) {
    return detail::zipListOf(detail::alignList(xs.value, ys.value));
  }
  template <class G, class B>
  static auto alignWith(G&& g, const base::ZipList<A>& xs, const base::ZipList<B>& ys) {
    return detail::zipListOf(
        Pairwick<base::List<A>>::alignWith(std::forward<G>(g), xs.value, ys.value));
  }
};
template <class A>
struct Align<base::ZipList<A>> : AlignDefaults<base::ZipList<A>> {
  template <class X>
  static base::ZipList<X> nil() {
    return base::ZipList<X>{};
  }
};
template <class A>
struct Zip<base::ZipList<A>> : ZipDefaults<base::ZipList<A>> {
  template <class B>
  static auto zip(const base::ZipList<A>& xs, const base::ZipList<B>& ys) {
    return detail::zipListOf(detail::zipFirstFirst(xs.value, ys.value));
  }
  template <class G, class B>
  static auto zipWith(G g, const base::ZipList<A>& xs, const base::ZipList<B>& ys) {
    return detail::zipListOf(xs.value.zipWith(std::move(g), ys.value));
  }
};
template <class A>
struct Repeat<base::ZipList<A>> : RepeatDefaults<base::ZipList<A>> {
  template <class X>
  static base::ZipList<X> repeat(X x) {
    return base::ZipList<X>{base::List<X>::repeat(std::move(x))};
  }
};
template <class A>
struct Unzip<base::ZipList<A>> : UnzipDefaults<base::ZipList<A>> {
  static auto unzip(const base::ZipList<A>& zs) { return unzipWith(detail::Same{}, zs); }
  template <class G>
  static auto unzipWith(G g, const base::ZipList<A>& zs) {
    auto h = detail::splitList(std::move(g), zs.value);
    using X = decltype(detail::zipListOf(h.first));
    using Y = decltype(detail::zipListOf(h.second));
    return Halves<X, Y>(detail::zipListOf(std::move(h.first)),
                        detail::zipListOf(std::move(h.second)));
  }
};
template <class A>
struct PairwickWithIndex<base::ZipList<A>> : PairwickWithIndexDefaults<base::ZipList<A>> {
  template <class G, class B>
  static auto ialignWith(G&& g, const base::ZipList<A>& xs, const base::ZipList<B>& ys) {
    return detail::zipListOf(base::imap(std::forward<G>(g), detail::alignList(xs.value, ys.value)));
  }
};
template <class A>
struct ZipWithIndex<base::ZipList<A>> : ZipWithIndexDefaults<base::ZipList<A>> {
  template <class G, class B>
  static auto izipWith(G g, const base::ZipList<A>& xs, const base::ZipList<B>& ys) {
    return detail::zipListOf(
        detail::izipList(std::move(g), detail::zipFirstFirst(xs.value, ys.value), 0));
  }
};
template <class A>
struct RepeatWithIndex<base::ZipList<A>> : RepeatWithIndexDefaults<base::ZipList<A>> {
  template <class G>
  static auto irepeat(G g) {
    return detail::zipListOf(RepeatWithIndex<base::List<A>>::irepeat(std::move(g)));
  }
};

// ---- base::NonEmpty ------------------------------------------------------------------------

template <class A>
struct Pairwick<base::NonEmpty<A>> : PairwickDefaults<base::NonEmpty<A>> {
  template <class B>
  static base::NonEmpty<These<A, B>> align(const base::NonEmpty<A>& xs,
                                           const base::NonEmpty<B>& ys) {
    return base::NonEmpty<These<A, B>>(detail::bothLazy<These<A, B>>(xs.headLazy(), ys.headLazy()),
                                       detail::alignList(xs.tail(), ys.tail()));
  }
  template <class G, class B>
  static auto alignWith(G g, const base::NonEmpty<A>& xs, const base::NonEmpty<B>& ys) {
    return align(xs, ys).map(std::move(g));
  }
};
template <class A>
struct Zip<base::NonEmpty<A>> : ZipDefaults<base::NonEmpty<A>> {
  template <class B>
  static base::NonEmpty<std::pair<A, B>> zip(const base::NonEmpty<A>& xs,
                                             const base::NonEmpty<B>& ys) {
    return zipWith(detail::MakePair{}, xs, ys);
  }
  template <class G, class B>
  static auto zipWith(G g, const base::NonEmpty<A>& xs, const base::NonEmpty<B>& ys) {
    using C = detail::Result<G, A, B>;
    auto fn = base::makeShared<G>(std::move(g));
    const base::Lazy<A> x = xs.headLazy();
    const base::Lazy<B> y = ys.headLazy();
    return base::NonEmpty<C>(
        detail::deferBoth<C>(x, y, [fn](const A& a, const B& b) { return (*fn)(a, b); }),
        xs.tail().zipWith([fn](const A& a, const B& b) { return (*fn)(a, b); }, ys.tail()));
  }
};
template <class A>
struct Repeat<base::NonEmpty<A>> : RepeatDefaults<base::NonEmpty<A>> {
  template <class X>
  static base::NonEmpty<X> repeat(X x) {
    const base::Lazy<X> lx(std::move(x));
    return base::NonEmpty<X>(lx, base::List<X>::repeat(lx));
  }
};
template <class A>
struct Unzip<base::NonEmpty<A>> : UnzipDefaults<base::NonEmpty<A>> {
  static auto unzip(const base::NonEmpty<A>& zs) { return unzipWith(detail::Same{}, zs); }
  // g of the first element is computed once for both halves; the further elements are split
  // as the list's are.
  template <class G>
  static auto unzipWith(G g, const base::NonEmpty<A>& zs) {
    using P = detail::Result<G, A>;
    using X = typename P::first_type;
    using Y = typename P::second_type;
    auto fn = base::makeShared<G>(std::move(g));
    const base::Lazy<A> z = zs.headLazy();
    const auto first = base::Lazy<P>::deferAfter(z, [fn, z] { return (*fn)(z.force()); });
    auto rest = detail::splitList([fn](const A& a) { return (*fn)(a); }, zs.tail());
    return Halves<base::NonEmpty<X>, base::NonEmpty<Y>>(
        base::NonEmpty<X>(base::Lazy<X>::deferAfter(first, [first] { return first.force().first; }),
                          rest.first),
        base::NonEmpty<Y>(
            base::Lazy<Y>::deferAfter(first, [first] { return first.force().second; }),
            rest.second));
  }
};
template <class A>
struct PairwickWithIndex<base::NonEmpty<A>> : PairwickWithIndexDefaults<base::NonEmpty<A>> {
  template <class G, class B>
  static auto ialignWith(G&& g, const base::NonEmpty<A>& xs, const base::NonEmpty<B>& ys) {
    return base::imap(std::forward<G>(g), Pairwick<base::NonEmpty<A>>::align(xs, ys));
  }
};
template <class A>
struct ZipWithIndex<base::NonEmpty<A>> : ZipWithIndexDefaults<base::NonEmpty<A>> {
  template <class G, class B>
  static auto izipWith(G g, const base::NonEmpty<A>& xs, const base::NonEmpty<B>& ys) {
    using C = detail::Result<G, std::size_t, A, B>;
    auto fn = base::makeShared<G>(std::move(g));
    const base::Lazy<A> x = xs.headLazy();
    const base::Lazy<B> y = ys.headLazy();
    auto step = [fn](const std::size_t& k, const A& a, const B& b) { return (*fn)(k, a, b); };
    return base::NonEmpty<C>(
        base::Lazy<C>::deferAfter(
            x, [fn, x, y] { return (*fn)(std::size_t{0}, x.force(), y.force()); }),
        detail::izipList(step, xs.tail().zip(ys.tail()), 1));
  }
};
template <class A>
struct RepeatWithIndex<base::NonEmpty<A>> : RepeatWithIndexDefaults<base::NonEmpty<A>> {
  template <class G>
  static auto irepeat(G g) {
    using R = detail::Result<G, std::size_t>;
    auto fn = base::makeShared<G>(std::move(g));
    return base::NonEmpty<R>(base::Lazy<R>::defer([fn] { return (*fn)(std::size_t{0}); }),
                             detail::positionsMapped(fn, 1));
  }
};

// ---- base::Tree ----------------------------------------------------------------------------

namespace detail {

template <class A, class B>
base::Tree<These<A, B>> alignTree(const base::Tree<A>& t, const base::Tree<B>& u) {
  using T = These<A, B>;
  using TA = base::Tree<A>;
  using TB = base::Tree<B>;
  auto kids = detail::alignList(t.subForest(), u.subForest()).map([](const These<TA, TB>& c) {
    return c.these(
        [](const TA& s) { return s.map([](const A& a) { return T(base::This<A>(a)); }); },
        [](const TB& v) { return v.map([](const B& b) { return T(base::That<B>(b)); }); },
        [](const TA& s, const TB& v) { return detail::alignTree(s, v); });
  });
  return base::Tree<T>(detail::bothLazy<T>(t.rootLabelLazy(), u.rootLabelLazy()), std::move(kids));
}

template <class G, class A, class B>
base::Tree<Result<G, A, B>> zipTree(const base::Shared<G>& g, const base::Tree<A>& t,
                                    const base::Tree<B>& u) {
  using C = Result<G, A, B>;
  const base::Lazy<A> a = t.rootLabelLazy();
  const base::Lazy<B> b = u.rootLabelLazy();
  auto kids = t.subForest().zipWith(
      [g](const base::Tree<A>& s, const base::Tree<B>& v) { return detail::zipTree(g, s, v); },
      u.subForest());
  return base::Tree<C>(
      detail::deferBoth<C>(a, b, [g](const A& x, const B& y) { return (*g)(x, y); }),
      std::move(kids));
}

template <class G, class A>
std::pair<base::Tree<typename Result<G, A>::first_type>,
          base::Tree<typename Result<G, A>::second_type>>
unzipTree(const base::Shared<G>& g, const base::Tree<A>& t) {
  using P = Result<G, A>;
  using X = typename P::first_type;
  using Y = typename P::second_type;
  using TX = base::Tree<X>;
  using TY = base::Tree<Y>;
  const base::Lazy<A> l = t.rootLabelLazy();
  const auto gl = base::Lazy<P>::deferAfter(l, [g, l] { return (*g)(l.force()); });
  auto kids = detail::splitList(
      Same{}, t.subForest().map([g](const base::Tree<A>& c) { return detail::unzipTree(g, c); }));
  return std::pair<TX, TY>(
      TX(base::Lazy<X>::deferAfter(gl, [gl] { return gl.force().first; }), std::move(kids.first)),
      TY(base::Lazy<Y>::deferAfter(gl, [gl] { return gl.force().second; }),
         std::move(kids.second)));
}

}  // namespace detail

template <class A>
struct Pairwick<base::Tree<A>> : PairwickDefaults<base::Tree<A>> {
  template <class B>
  static base::Tree<These<A, B>> align(const base::Tree<A>& t, const base::Tree<B>& u) {
    return detail::alignTree(t, u);
  }
  template <class G, class B>
  static auto alignWith(G g, const base::Tree<A>& t, const base::Tree<B>& u) {
    return detail::alignTree(t, u).map(std::move(g));
  }
};
template <class A>
struct Zip<base::Tree<A>> : ZipDefaults<base::Tree<A>> {
  template <class B>
  static auto zip(const base::Tree<A>& t, const base::Tree<B>& u) {
    return zipWith(detail::MakePair{}, t, u);
  }
  template <class G, class B>
  static auto zipWith(G g, const base::Tree<A>& t, const base::Tree<B>& u) {
    return detail::zipTree(base::makeShared<G>(std::move(g)), t, u);
  }
};
template <class A>
struct Repeat<base::Tree<A>> : RepeatDefaults<base::Tree<A>> {
  template <class X>
  static base::Tree<X> repeat(X x) {
    return base::Tree<X>::repeat(std::move(x));
  }
};
template <class A>
struct Unzip<base::Tree<A>> : UnzipDefaults<base::Tree<A>> {
  static auto unzip(const base::Tree<A>& t) { return unzipWith(detail::Same{}, t); }
  template <class G>
  static auto unzipWith(G g, const base::Tree<A>& t) {
    auto h = detail::unzipTree(base::makeShared<G>(std::move(g)), t);
    using H = decltype(h);
    return Halves<typename H::first_type, typename H::second_type>(std::move(h.first),
                                                                   std::move(h.second));
  }
};

// ---- Padded zips of lists ------------------------------------------------------------------

namespace detail {
template <class G, class A, class B>
base::List<Result<G, std::optional<A>, B>> lpadStep(const base::Shared<G>& g,
                                                    const base::List<A>& xs,
                                                    const base::List<B>& ys) {
  using C = Result<G, std::optional<A>, B>;
  using L = base::List<C>;
  return L::fromStep([g, xs, ys](auto& wait) -> std::optional<L> {
    if (wait.pending(ys)) return std::nullopt;
    const auto& cy = ys.node();
    if (!cy) return L();
    if (wait.pending(xs)) return std::nullopt;
    const auto& cx = xs.node();
    if (!cx) return ys.map([g](const B& y) { return (*g)(std::optional<A>(), y); });
    const base::Lazy<A> x = cx->head;
    const base::Lazy<B> y = cy->head;
    auto both = [g, x, y] {
      const std::optional<A> present(x.force());
      return (*g)(present, y.force());
    };
    return L::cons(base::Lazy<C>::deferAfter(x, y, std::move(both)),
                   detail::lpadStep(g, cx->tail, cy->tail));
  });
}
}  // namespace detail

template <class G, class A, class B>
auto lpadZipWith(G g, const base::List<A>& xs, const base::List<B>& ys) {
  return detail::lpadStep(base::makeShared<G>(std::move(g)), xs, ys);
}
template <class A, class B>
base::List<std::pair<std::optional<A>, B>> lpadZip(const base::List<A>& xs,
                                                   const base::List<B>& ys) {
  return Internal::lpadZipWith(detail::MakePair{}, xs, ys);
}
template <class G, class A, class B>
auto rpadZipWith(G g, const base::List<A>& xs, const base::List<B>& ys) {
  return Internal::lpadZipWith(
      [g = std::move(g)](const std::optional<B>& my, const A& x) { return g(x, my); }, ys, xs);
}
template <class A, class B>
base::List<std::pair<A, std::optional<B>>> rpadZip(const base::List<A>& xs,
                                                   const base::List<B>& ys) {
  return Internal::rpadZipWith(detail::MakePair{}, xs, ys);
}

}  // namespace Data::Pairwick::Internal
