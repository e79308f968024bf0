// Cokleisli<W, A, B>: an arrow from A to B that consumes a whole context W<A> (W names the
// container kind with base::Hole) and yields one B. runCokleisli is a base::Fn; copies share
// it. Its tables:
//   Functor, Applicative, Monad   the reader of the context: fmap g k is g after k, pure x
//                                 ignores the context, bind(k, g) runs g(k(w)) on the same w;
//                                 apRight and apLeft call only the arrow whose value they keep;
//   Category (W a comonad)        id is extract; compose(k1, k2) at w is k1(extend(k2, w));
//   Arrow                         pureArrow g is g of the focused value; split(k1, k2) runs k1
//                                 on the first components and k2 on the second ones;
//   ArrowChoice                   left<D>(k) at a focus Left b is Left of k on the context with
//                                 b at every position; at a focus Right d it is Right d, and k
//                                 is not called;
//   ArrowLoop (W a ComonadApply)  loop(k) feeds k's second outputs back through wfix and coApply;
//                                 the fed-back type is a base::Lazy, each value read from its
//                                 position only when forced (a strict one could not be built
//                                 before the result it comes from). k may read the value fed
//                                 back at its own position only after it has returned (from a
//                                 deferred first output); reading it before is the broken
//                                 contract of a fixed point that needs its own value;
//   ArrowApply                    applyArrow runs the arrow at the focus on the second
//                                 components.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Arrow.hpp"
#include "Control/Category.hpp"
#include "Control/Comonad/Combinators.hpp"
#include "Control/Comonad/Interface.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"

namespace Control::Comonad {

template <class W, class A, class B>
struct Cokleisli {
  using Input = A;
  using Output = B;
  using Context = base::Rebind<W, A>;
  template <class X, class Y>
  using To = Cokleisli<W, X, Y>;

  base::Fn<B(const Context&)> runCokleisli;

  B operator()(const Context& w) const { return runCokleisli(w); }
};

namespace detail {
template <class T>
inline constexpr bool isLazy = false;
template <class T>
inline constexpr bool isLazy<base::Lazy<T>> = true;
}  // namespace detail

// The arrow of f (const W<A>& -> B).
template <class W, class A, class F>
auto cokleisli(F&& f) {
  using Ctx = base::Rebind<W, A>;
  using B = std::decay_t<std::invoke_result_t<const std::decay_t<F>&, const Ctx&>>;
  return Cokleisli<W, A, B>{base::Fn<B(const Ctx&)>(std::forward<F>(f))};
}

}  // namespace Control::Comonad

template <class W, class A, class B>
struct base::Functor<Control::Comonad::Cokleisli<W, A, B>>
    : base::FunctorDefaults<Control::Comonad::Cokleisli<W, A, B>> {
  template <class G>
  static auto fmap(G g, const Control::Comonad::Cokleisli<W, A, B>& k) {
    return Control::Comonad::cokleisli<W, A>(
        [g = std::move(g), k](const base::Rebind<W, A>& w) { return std::invoke(g, k(w)); });
  }
  template <class X>
  static Control::Comonad::Cokleisli<W, A, X> as(const X& x,
                                                 const Control::Comonad::Cokleisli<W, A, B>&) {
    return Control::Comonad::cokleisli<W, A>([x](const base::Rebind<W, A>&) { return x; });
  }
};

template <class W, class A, class B>
struct base::Applicative<Control::Comonad::Cokleisli<W, A, B>>
    : base::ApplicativeDefaults<Control::Comonad::Cokleisli<W, A, B>> {
  template <class X>
  static Control::Comonad::Cokleisli<W, A, X> pure(X x) {
    return Control::Comonad::cokleisli<W, A>([x](const base::Rebind<W, A>&) { return x; });
  }
  template <class H, class X, class Y>
  static auto liftA2(H h, const Control::Comonad::Cokleisli<W, A, X>& k1,
                     const Control::Comonad::Cokleisli<W, A, Y>& k2) {
    return Control::Comonad::cokleisli<W, A>(
        [h = std::move(h), k1, k2](const base::Rebind<W, A>& w) {
          X x = k1(w);
          return std::invoke(h, x, k2(w));
        });
  }
  template <class X, class Y>
  static Control::Comonad::Cokleisli<W, A, Y> apRight(
      const Control::Comonad::Cokleisli<W, A, X>&, const Control::Comonad::Cokleisli<W, A, Y>& k2) {
    return k2;
  }
  template <class X, class Y>
  static Control::Comonad::Cokleisli<W, A, X> apLeft(const Control::Comonad::Cokleisli<W, A, X>& k1,
                                                     const Control::Comonad::Cokleisli<W, A, Y>&) {
    return k1;
  }
};

template <class W, class A, class B>
struct base::Monad<Control::Comonad::Cokleisli<W, A, B>>
    : base::MonadDefaults<Control::Comonad::Cokleisli<W, A, B>> {
  template <class G>
  static auto bind(const Control::Comonad::Cokleisli<W, A, B>& k, G g) {
    return Control::Comonad::cokleisli<W, A>(
        [k, g = std::move(g)](const base::Rebind<W, A>& w) { return std::invoke(g, k(w))(w); });
  }
};

template <class W, class A, class B>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Category::Category<Control::Comonad::Cokleisli<W, A, B>>
    : Control::Category::CategoryDefaults<Control::Comonad::Cokleisli<W, A, B>> {
  static Control::Comonad::Cokleisli<W, A, A> id() {
    return Control::Comonad::cokleisli<W, A>(
        [](const base::Rebind<W, A>& w) { return A(Control::Comonad::extract(w)); });
  }
  // k1 after k2: at w, k1 applied to extend k2 w.
  template <class X, class Y, class Z>
  static Control::Comonad::Cokleisli<W, X, Z> compose(
      const Control::Comonad::Cokleisli<W, Y, Z>& k1,
      const Control::Comonad::Cokleisli<W, X, Y>& k2) {
    return Control::Comonad::cokleisli<W, X>(
        [k1, k2](const base::Rebind<W, X>& w) { return k1(Control::Comonad::extend(k2, w)); });
  }
};

template <class W, class A, class B>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Arrow::Arrow<Control::Comonad::Cokleisli<W, A, B>>
    : Control::Arrow::ArrowDefaults<Control::Comonad::Cokleisli<W, A, B>> {
  template <class G>
  static auto pureArrow(G g) {
    return Control::Comonad::cokleisli<W, A>([g = std::move(g)](const base::Rebind<W, A>& w) {
      return std::invoke(g, Control::Comonad::extract(w));
    });
  }
  template <class A1, class B1, class A2, class B2>
  static Control::Comonad::Cokleisli<W, std::pair<A1, A2>, std::pair<B1, B2>> split(
      const Control::Comonad::Cokleisli<W, A1, B1>& k1,
      const Control::Comonad::Cokleisli<W, A2, B2>& k2) {
    using P = std::pair<A1, A2>;
    return Control::Comonad::cokleisli<W, P>([k1, k2](const base::Rebind<W, P>& w) {
      return std::pair<B1, B2>(k1(base::fmap([](const P& p) { return p.first; }, w)),
                               k2(base::fmap([](const P& p) { return p.second; }, w)));
    });
  }
};

template <class W, class A, class B>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Arrow::ArrowChoice<Control::Comonad::Cokleisli<W, A, B>>
    : Control::Arrow::ArrowChoiceDefaults<Control::Comonad::Cokleisli<W, A, B>> {
  // Left b at the focus: k runs on the context with b at every position; the other values
  // are not read. Right d at the focus: Right d, k is not called.
  template <class D, class X, class Y>
  static Control::Comonad::Cokleisli<W, base::Either<X, D>, base::Either<Y, D>> left(
      const Control::Comonad::Cokleisli<W, X, Y>& k) {
    using E = base::Either<X, D>;
    using R = base::Either<Y, D>;
    return Control::Comonad::cokleisli<W, E>([k](const base::Rebind<W, E>& w) {
      const E& e = Control::Comonad::extract(w);
      return e.either([&](const X& b) { return R(base::Left<Y>(k(base::as(b, w)))); },
                      [](const D& d) { return R(base::Right<D>(d)); });
    });
  }
};

template <class W, class A, class B>
  requires Control::Comonad::ComonadApplyType<base::Rebind<W, A>>
struct Control::Arrow::ArrowLoop<Control::Comonad::Cokleisli<W, A, B>> {
  static constexpr bool isArrowLoopTable = true;
  // At w: wfix of extend f2 w, where f2 wa wb is k applied to the values of wa paired, position
  // by position through coApply, with the second components of wb; the first component of
  // the result.
  template <class X, class Y, class D>
  static Control::Comonad::Cokleisli<W, X, Y> loop(
      const Control::Comonad::Cokleisli<W, std::pair<X, D>, std::pair<Y, D>>& k) {
    static_assert(Control::Comonad::detail::isLazy<D>,
                  "loop: the value fed back is a base::Lazy, so that it is read only on demand");
    using Out = std::pair<Y, D>;
    using Outs = base::Rebind<W, base::Lazy<Out>>;
    using Step = base::Fn<Out(const Outs&)>;
    return Control::Comonad::cokleisli<W, X>([k](const base::Rebind<W, X>& w) {
      auto steps = Control::Comonad::extend(
          [k](const base::Rebind<W, X>& wa) {
            return Step([k, wa](const Outs& wb) {
              auto pairing = base::fmap(
                  [](const X& a) { return [a](const D& d) { return std::pair<X, D>(a, d); }; }, wa);
              // Each fed-back value is read from its position only when k forces it.
              auto seconds = Control::Comonad::extend(
                  [](const Outs& v) {
                    return D::defer(
                        [v] { return Control::Comonad::extract(v).force().second.force(); });
                  },
                  wb);
              return k(Control::Comonad::coApply(pairing, seconds));
            });
          },
          w);
      return Control::Comonad::wfix(steps).first;
    });
  }
};

template <class W, class A, class B>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Arrow::ArrowApply<Control::Comonad::Cokleisli<W, A, B>> {
  static constexpr bool isArrowApplyTable = true;
  // The arrow at the focus, run on the second components.
  static auto applyArrow() {
    using K = Control::Comonad::Cokleisli<W, A, B>;
    using P = std::pair<K, A>;
    return Control::Comonad::cokleisli<W, P>([](const base::Rebind<W, P>& w) {
      K k = Control::Comonad::extract(w).first;
      return k(base::fmap([](const P& p) { return p.second; }, w));
    });
  }
};
