// Alignment of the two ways of building a kind from two others, each table computed from the
// parts' tables:
//   base::Product<F, G, A>   every table whose two parts have it; the operations work part by
//                            part; the index is base::Either<I_F, I_G> (Left for the first
//                            part). The two parts of a result are computed at the call (C++
//                            values hold no deferred member); unalign and unzip return their
//                            halves deferred, each part's split computed once, when a half
//                            first needs it.
//   base::Compose<F, G, A>   Pairwick (F and G Pairwick), Align (F Align, G Pairwick), Zip,
//                            Repeat, Unzip and the indexed three (both parts having them); no
//                            Unalign. The outer alignment decides per outer position; an inner
//                            container present on one side only is mapped into This or That,
//                            one present on both is aligned. The index is the pair (outer,
//                            inner). unzip splits each inner container with the inner unzip
//                            when the outer split reaches it.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "Data/Pairwick/Internal/Classes.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/WithIndex.hpp"

namespace Data::Pairwick::Internal {

// ---- base::Product -------------------------------------------------------------------------

namespace detail {

// Callers name F, G and X explicitly, so each part's result must convert to F or G rebound to X. A
// table that returns some other container type fails to compile here.
template <class F, class G, class X>
base::Product<F, G, X> productOf(base::Rebind<F, X> l, base::Rebind<G, X> r) {
  return base::Product<F, G, X>{std::move(l), std::move(r)};
}

// The halves of a product from the halves of its parts, each part's split made once, when a
// half first needs it.
template <class F, class G, class U1, class U2>
auto productHalves(base::Lazy<U1> u1, base::Lazy<U2> u2) {
  using X = base::ElementOf<typename U1::first_type::value_type>;
  using Y = base::ElementOf<typename U1::second_type::value_type>;
  using PX = base::Product<F, G, X>;
  using PY = base::Product<F, G, Y>;
  // Both halves capture the same two deferred splits. Forcing either half runs the split of both
  // parts, but only the part halves it reads, so the second halves stay deferred here.
  return Halves<PX, PY>(base::Lazy<PX>::defer([u1, u2] {
                          return PX{u1.force().first.force(), u2.force().first.force()};
                        }),
                        base::Lazy<PY>::defer([u1, u2] {
                          // Reads the second halves from the splits shared with the closure above;
                          // the parts' first halves are not forced on this path.
                          return PY{u1.force().second.force(), u2.force().second.force()};
                        }));
}

// The type by which a part's table is looked up. It carries the element A of the left or only
// argument, even where the result holds another element type.
template <class F, class A>
using Part = base::Rebind<F, A>;

}  // namespace detail

// The constraint tests the parts at element A only. For the other argument's element B, the calls
// below rely on each part's own align accepting it.
template <class F, class G, class A>
  requires PairwickType<detail::Part<F, A>> && PairwickType<detail::Part<G, A>>
struct Pairwick<base::Product<F, G, A>> : PairwickDefaults<base::Product<F, G, A>> {
  // Calls the parts' own align rather than alignWith, so a part with a special align keeps it.
  // First is matched with first and second with second, never across.
  template <class B>
  static auto align(const base::Product<F, G, A>& x, const base::Product<F, G, B>& y) {
    // Separate statements fix the order: the first part is finished before the second starts, and
    // if it throws, the second is not begun. As arguments of one call the order would be open.
    auto l = Internal::align(x.first, y.first);
    auto r = Internal::align(x.second, y.second);
    return detail::productOf<F, G, These<A, B>>(std::move(l), std::move(r));
  }
  template <class H, class B>
  static auto alignWith(H h, const base::Product<F, G, A>& x, const base::Product<F, G, B>& y) {
    using C = detail::Result<H, These<A, B>>;
    // h is passed on without std::move because the second part needs it too; moving it here could
    // leave the next call with an emptied function.
    auto l = Internal::alignWith(h, x.first, y.first);
    auto r = Internal::alignWith(h, x.second, y.second);
    return detail::productOf<F, G, C>(std::move(l), std::move(r));
  }
};

template <class F, class G, class A>
  requires AlignType<detail::Part<F, A>> && AlignType<detail::Part<G, A>>
struct Align<base::Product<F, G, A>> : AlignDefaults<base::Product<F, G, A>> {
  template <class X>
  static base::Product<F, G, X> nil() {
    // nil is a template over the result's element, so the tables found at element A can build
    // empty parts holding X. There is no argument to deduce from, hence the direct use of the
    // tables.
    return {Align<detail::Part<F, A>>::template nil<X>(),
            Align<detail::Part<G, A>>::template nil<X>()};
  }
};

template <class F, class G, class A>
  requires UnalignType<detail::Part<F, A>> && UnalignType<detail::Part<G, A>>
struct Unalign<base::Product<F, G, A>> : UnalignDefaults<base::Product<F, G, A>> {
  // Goes through unalignWith, so the deferral and sharing there hold for unalign as well, and the
  // parts' unalignWith is what runs.
  static auto unalign(const base::Product<F, G, A>& z) { return unalignWith(detail::Same{}, z); }
  template <class H>
  static auto unalignWith(H h, const base::Product<F, G, A>& z) {
    // The closure owns copies of h and of the part, since it may run long after this call has
    // returned and z is gone; capturing by reference would dangle.
    auto u1 = base::defer([h, z1 = z.first] { return Internal::unalignWith(h, z1); });
    auto u2 = base::defer([h, z2 = z.second] { return Internal::unalignWith(h, z2); });
    // Only F and G are named. The two element types are read from the halves of the first part's
    // split, so the second part's split must yield the same ones.
    return detail::productHalves<F, G>(std::move(u1), std::move(u2));
  }
};

template <class F, class G, class A>
  requires ZipType<detail::Part<F, A>> && ZipType<detail::Part<G, A>>
struct Zip<base::Product<F, G, A>> : ZipDefaults<base::Product<F, G, A>> {
  // MakePair as the function makes this the pairing case of zipWith, leaving one code path to
  // maintain.
  template <class B>
  static auto zip(const base::Product<F, G, A>& x, const base::Product<F, G, B>& y) {
    return zipWith(detail::MakePair{}, x, y);
  }
  template <class H, class B>
  static auto zipWith(H h, const base::Product<F, G, A>& x, const base::Product<F, G, B>& y) {
    using C = detail::Result<H, A, B>;
    // Which positions survive is decided by each part's own zipWith, so the two parts of the
    // result may differ in size: one can be empty while the other is not.
    auto l = Internal::zipWith(h, x.first, y.first);
    auto r = Internal::zipWith(h, x.second, y.second);
    return detail::productOf<F, G, C>(std::move(l), std::move(r));
  }
};

template <class F, class G, class A>
  requires RepeatType<detail::Part<F, A>> && RepeatType<detail::Part<G, A>>
struct Repeat<base::Product<F, G, A>> : RepeatDefaults<base::Product<F, G, A>> {
  template <class X>
  static base::Product<F, G, X> repeat(X x) {
    // x is copied into both parts and not moved, since each needs its own value; X must therefore
    // be copyable.
    return {Repeat<detail::Part<F, A>>::repeat(x), Repeat<detail::Part<G, A>>::repeat(x)};
  }
};

template <class F, class G, class A>
  requires UnzipType<detail::Part<F, A>> && UnzipType<detail::Part<G, A>>
struct Unzip<base::Product<F, G, A>> : UnzipDefaults<base::Product<F, G, A>> {
  // Shares the path of unzipWith, so here too nothing is split before a half is forced.
  static auto unzip(const base::Product<F, G, A>& z) { return unzipWith(detail::Same{}, z); }
  template <class H>
  static auto unzipWith(H h, const base::Product<F, G, A>& z) {
    // Copies are held for the same reason as in unalignWith: the split may run after the arguments
    // have gone.
    auto u1 = base::defer([h, z1 = z.first] { return Internal::unzipWith(h, z1); });
    auto u2 = base::defer([h, z2 = z.second] { return Internal::unzipWith(h, z2); });
    return detail::productHalves<F, G>(std::move(u1), std::move(u2));
  }
};

// Index is the index of the whole product, while IF and IG are those of the parts. h sees only
// Index, so each part's own index has to be wrapped before h is called.
template <class F, class G, class A>
  requires PairwickWithIndexType<detail::Part<F, A>> && PairwickWithIndexType<detail::Part<G, A>>
struct PairwickWithIndex<base::Product<F, G, A>>
    : PairwickWithIndexDefaults<base::Product<F, G, A>> {
  using Index = base::IndexOf<base::Product<F, G, A>>;
  using IF = base::IndexOf<detail::Part<F, A>>;
  using IG = base::IndexOf<detail::Part<G, A>>;
  template <class H, class B>
  static auto ialignWith(H h, const base::Product<F, G, A>& x, const base::Product<F, G, B>& y) {
    using T = These<A, B>;
    using C = detail::Result<H, Index, T>;
    // The wrapping tells h which part an element came from: index 2 of the first part arrives as
    // Left 2 and index 2 of the second as Right 2, even when IF and IG are the same type.
    auto l = Internal::ialignWith(
        [h](const IF& i, const T& t) { return h(Index(base::Left<IF>(i)), t); }, x.first, y.first);
    auto r = Internal::ialignWith(
        [h](const IG& j, const T& t) { return h(Index(base::Right<IG>(j)), t); }, x.second,
        y.second);
    return detail::productOf<F, G, C>(std::move(l), std::move(r));
  }
};

template <class F, class G, class A>
  requires ZipWithIndexType<detail::Part<F, A>> && ZipWithIndexType<detail::Part<G, A>>
struct ZipWithIndex<base::Product<F, G, A>> : ZipWithIndexDefaults<base::Product<F, G, A>> {
  using Index = base::IndexOf<base::Product<F, G, A>>;
  using IF = base::IndexOf<detail::Part<F, A>>;
  using IG = base::IndexOf<detail::Part<G, A>>;
  template <class H, class B>
  static auto izipWith(H h, const base::Product<F, G, A>& x, const base::Product<F, G, B>& y) {
    using C = detail::Result<H, Index, A, B>;
    // The elements pass through unchanged and only the index is wrapped, with the same tags as in
    // ialignWith, so an element has one index in both operations.
    auto l = Internal::izipWith(
        [h](const IF& i, const A& a, const B& b) { return h(Index(base::Left<IF>(i)), a, b); },
        x.first, y.first);
    auto r = Internal::izipWith(
        [h](const IG& j, const A& a, const B& b) { return h(Index(base::Right<IG>(j)), a, b); },
        x.second, y.second);
    return detail::productOf<F, G, C>(std::move(l), std::move(r));
  }
};

template <class F, class G, class A>
  requires RepeatWithIndexType<detail::Part<F, A>> && RepeatWithIndexType<detail::Part<G, A>>
struct RepeatWithIndex<base::Product<F, G, A>> : RepeatWithIndexDefaults<base::Product<F, G, A>> {
  using Index = base::IndexOf<base::Product<F, G, A>>;
  using IF = base::IndexOf<detail::Part<F, A>>;
  using IG = base::IndexOf<detail::Part<G, A>>;
  template <class H>
  static auto irepeat(H h) {
    using C = detail::Result<H, Index>;
    // With no container argument to deduce from, the parts' tables are named directly. Each
    // closure has its own copy of h, as a part may keep the function after this call.
    auto l = RepeatWithIndex<detail::Part<F, A>>::irepeat(
        [h](const IF& i) { return h(Index(base::Left<IF>(i))); });
    auto r = RepeatWithIndex<detail::Part<G, A>>::irepeat(
        [h](const IG& j) { return h(Index(base::Right<IG>(j))); });
    return detail::productOf<F, G, C>(std::move(l), std::move(r));
  }
};

// ---- base::Compose -------------------------------------------------------------------------

namespace detail {

// The outer container with whole inner containers as its elements. The outer tables are looked up
// at this type, and Part<G, A> serves for the inner ones.
template <class F, class G, class A>
using Outer = base::Rebind<F, base::Rebind<G, A>>;

// The element function of the composed alignment: per outer position, the inner container
// of one side mapped into This or That, or the two inner containers aligned.
template <class H, class GA, class GB>
struct ComposeAlignStep {
  // Held by a shared handle because every outer position makes new closures over it; they copy the
  // handle instead of the function, and keep it alive if they outlast the step.
  base::Shared<H> h;
  using A = base::ElementOf<GA>;
  using B = base::ElementOf<GB>;
  using T = These<A, B>;
  // The three cases must give one type, G rebound to the result of h. The handle is first copied
  // to a local so that the closures capture it and not this.
  auto operator()(const These<GA, GB>& t) const {
    auto fn = h;
    return t.these(
        [fn](const GA& gx) {
          // Mapping keeps the inner shape and needs no empty partner to align with, which is why G
          // has to be Pairwick but not Align.
          return base::fmap([fn](const A& a) { return (*fn)(T(base::This<A>(a))); }, gx);
        },
        [fn](const GB& gy) {
          return base::fmap([fn](const B& b) { return (*fn)(T(base::That<B>(b))); }, gy);
        },
        [fn](const GA& gx, const GB& gy) {
          // Being present on both sides outside says nothing of the inside. If G aligns by
          // position, inner lists of 2 and 1 elements give h first a These of both, then a This.
          return Internal::alignWith([fn](const T& u) { return (*fn)(u); }, gx, gy);
        });
  }
};

// The same with indices: h receives (outer index, inner index).
template <class H, class I, class GA, class GB>
struct ComposeIAlignStep {
  base::Shared<H> h;
  using A = base::ElementOf<GA>;
  using B = base::ElementOf<GB>;
  using T = These<A, B>;
  using J = base::IndexOf<GA>;
  using Index = std::pair<I, J>;
  // The outer index is captured by value in each closure below, since i is a reference that may be
  // gone when a deferred inner container calls back.
  auto operator()(const I& i, const These<GA, GB>& t) const {
    auto fn = h;
    return t.these(
        [fn, i](const GA& gx) {
          // The inner index comes from imap and is joined to the fixed outer one: with i = 0 and j
          // = 1, h receives the index (0, 1) and a This.
          return base::imap(
              [fn, i](const J& j, const A& a) { return (*fn)(Index(i, j), T(base::This<A>(a))); },
              gx);
        },
        [fn, i](const GB& gy) {
          // J is taken from GA though gy is a GB. This needs G to have the same index type
          // whatever its element is.
          return base::imap(
              [fn, i](const J& j, const B& b) { return (*fn)(Index(i, j), T(base::That<B>(b))); },
              gy);
        },
        [fn, i](const GA& gx, const GB& gy) {
          return Internal::ialignWith(
              [fn, i](const J& j, const T& u) { return (*fn)(Index(i, j), u); }, gx, gy);
        });
  }
};

// F and G cannot be deduced from the finished container, so callers name them; the element type is
// read two levels down, from the inner container's element.
template <class F, class G, class FGC>
auto composeOf(FGC v) {
  using GC = base::ElementOf<FGC>;
  return base::Compose<F, G, base::ElementOf<GC>>{std::move(v)};
}

}  // namespace detail

// The outer table is required at Outer<F, G, A>, since the outer alignment treats whole inner
// containers as its elements.
template <class F, class G, class A>
  requires PairwickType<detail::Outer<F, G, A>> && PairwickType<detail::Part<G, A>>
struct Pairwick<base::Compose<F, G, A>> : PairwickDefaults<base::Compose<F, G, A>> {
  template <class B>
  static auto align(const base::Compose<F, G, A>& x, const base::Compose<F, G, B>& y) {
    return alignWith(detail::Same{}, x, y);
  }
  template <class H, class B>
  static auto alignWith(H h, const base::Compose<F, G, A>& x, const base::Compose<F, G, B>& y) {
    using Step = detail::ComposeAlignStep<H, detail::Part<G, A>, detail::Part<G, B>>;
    // h is used once here, so it can be moved into the shared handle. The outer alignWith then
    // calls the step for its positions, and composeOf wraps the result.
    return detail::composeOf<F, G>(
        Internal::alignWith(Step{base::makeShared<H>(std::move(h))}, x.value, y.value));
  }
};

template <class F, class G, class A>
  requires AlignType<detail::Outer<F, G, A>> && PairwickType<detail::Part<G, A>>
struct Align<base::Compose<F, G, A>> : AlignDefaults<base::Compose<F, G, A>> {
  template <class X>
  static base::Compose<F, G, X> nil() {
    // The empty value is the outer nil alone, typed to hold inner containers of X; no inner nil is
    // built or asked for.
    return {Align<detail::Outer<F, G, A>>::template nil<base::Rebind<G, X>>()};
  }
};

template <class F, class G, class A>
  requires ZipType<detail::Outer<F, G, A>> && ZipType<detail::Part<G, A>>
struct Zip<base::Compose<F, G, A>> : ZipDefaults<base::Compose<F, G, A>> {
  template <class B>
  static auto zip(const base::Compose<F, G, A>& x, const base::Compose<F, G, B>& y) {
    return zipWith(detail::MakePair{}, x, y);
  }
  template <class H, class B>
  static auto zipWith(H h, const base::Compose<F, G, A>& x, const base::Compose<F, G, B>& y) {
    using GA = detail::Part<G, A>;
    using GB = detail::Part<G, B>;
    // An outer position must pass the outer zip before its inner containers are zipped. If both
    // levels zip by position, [[1, 2], [3]] with [[a]] gives [[(1, a)]]: 3 goes outside, 2 inside.
    return detail::composeOf<F, G>(
        Internal::zipWith([h](const GA& gx, const GB& gy) { return Internal::zipWith(h, gx, gy); },
                          x.value, y.value));
  }
};

template <class F, class G, class A>
  requires RepeatType<detail::Outer<F, G, A>> && RepeatType<detail::Part<G, A>>
struct Repeat<base::Compose<F, G, A>> : RepeatDefaults<base::Compose<F, G, A>> {
  template <class X>
  static base::Compose<F, G, X> repeat(X x) {
    // The inner container is built first and then repeated as a single value by the outer table. x
    // is needed only once, so it is moved, unlike in the product.
    return {
        Repeat<detail::Outer<F, G, A>>::repeat(Repeat<detail::Part<G, A>>::repeat(std::move(x)))};
  }
};

// Each inner container is split (both halves forced) when the outer split reaches it.
template <class F, class G, class A>
  requires UnzipType<detail::Outer<F, G, A>> && UnzipType<detail::Part<G, A>>
struct Unzip<base::Compose<F, G, A>> : UnzipDefaults<base::Compose<F, G, A>> {
  static auto unzip(const base::Compose<F, G, A>& z) { return unzipWith(detail::Same{}, z); }
  template <class H>
  static auto unzipWith(H h, const base::Compose<F, G, A>& z) {
    using GA = detail::Part<G, A>;
    // The function given to the outer unzipWith: it turns one inner container into a pair of inner
    // containers, which the outer split then parts.
    auto inner = [h](const GA& gz) {
      auto halves = Internal::unzipWith(h, gz);
      using GX = typename decltype(halves)::first_type::value_type;
      using GY = typename decltype(halves)::second_type::value_type;
      // The pair holds plain containers because a composed value stores G itself and not a
      // deferred G; leaving the halves lazy would change the element type of the outer result.
      return std::pair<GX, GY>(halves.first.force(), halves.second.force());
    };
    // One deferred outer split serves both results, so h is not run over the elements a second
    // time when the other half is read. It owns copies of h and the outer container.
    auto u = base::defer([inner, v = z.value] { return Internal::unzipWith(inner, v); });
    using U = typename decltype(u)::value_type;
    using CX = decltype(detail::composeOf<F, G>(std::declval<U>().first.force()));
    using CY = decltype(detail::composeOf<F, G>(std::declval<U>().second.force()));
    // deferAfter names u as a prerequisite, to be evaluated before the closure runs; the u.force()
    // inside then only reads the finished split.
    return Halves<CX, CY>(base::Lazy<CX>::deferAfter(
                              u, [u] { return detail::composeOf<F, G>(u.force().first.force()); }),
                          base::Lazy<CY>::deferAfter(u, [u] {
                            // Only the second outer half is forced here, so asking for this result
                            // does not build the first.
                            return detail::composeOf<F, G>(u.force().second.force());
                          }));
  }
};

template <class F, class G, class A>
  requires PairwickWithIndexType<detail::Outer<F, G, A>> &&
      PairwickWithIndexType<detail::Part<G, A>>
struct PairwickWithIndex<base::Compose<F, G, A>>
    : PairwickWithIndexDefaults<base::Compose<F, G, A>> {
  template <class H, class B>
  static auto ialignWith(H h, const base::Compose<F, G, A>& x, const base::Compose<F, G, B>& y) {
    using I = base::IndexOf<detail::Outer<F, G, A>>;
    using Step = detail::ComposeIAlignStep<H, I, detail::Part<G, A>, detail::Part<G, B>>;
    // Works as alignWith does, but the step also receives the outer index, and the outer table
    // must therefore be an indexed one.
    return detail::composeOf<F, G>(
        Internal::ialignWith(Step{base::makeShared<H>(std::move(h))}, x.value, y.value));
  }
};

template <class F, class G, class A>
  requires ZipWithIndexType<detail::Outer<F, G, A>> && ZipWithIndexType<detail::Part<G, A>>
struct ZipWithIndex<base::Compose<F, G, A>> : ZipWithIndexDefaults<base::Compose<F, G, A>> {
  template <class H, class B>
  static auto izipWith(H h, const base::Compose<F, G, A>& x, const base::Compose<F, G, B>& y) {
    using GA = detail::Part<G, A>;
    using GB = detail::Part<G, B>;
    using I = base::IndexOf<detail::Outer<F, G, A>>;
    using J = base::IndexOf<GA>;
    // The outer walk supplies i with two inner containers, the inner walk supplies j with two
    // elements, and h is called with the pair (i, j) only where both sides have both positions.
    return detail::composeOf<F, G>(Internal::izipWith(
        [h](const I& i, const GA& gx, const GB& gy) {
          // h and i are copied into the inner function, since the outer call's references need not
          // outlive a deferred inner result.
          return Internal::izipWith(
              [h, i](const J& j, const A& a, const B& b) { return h(std::pair<I, J>(i, j), a, b); },
              gx, gy);
        },
        x.value, y.value));
  }
};

template <class F, class G, class A>
  requires RepeatWithIndexType<detail::Outer<F, G, A>> && RepeatWithIndexType<detail::Part<G, A>>
struct RepeatWithIndex<base::Compose<F, G, A>> : RepeatWithIndexDefaults<base::Compose<F, G, A>> {
  template <class H>
  static auto irepeat(H h) {
    using I = base::IndexOf<detail::Outer<F, G, A>>;
    using J = base::IndexOf<detail::Part<G, A>>;
    // The outer table asks for one inner container per outer index, and the closure answers with a
    // new indexed repeat, so inner containers can differ from one outer position to the next.
    return detail::composeOf<F, G>(
        RepeatWithIndex<detail::Outer<F, G, A>>::irepeat([h](const I& i) {
          // For the outer index 1 and the inner index 0, h is called with (1, 0); h itself never
          // sees a bare i or j.
          return RepeatWithIndex<detail::Part<G, A>>::irepeat(
              [h, i](const J& j) { return h(std::pair<I, J>(i, j)); });
        }));
  }
};

}  // namespace Data::Pairwick::Internal
