// Module Control.Comonad.Trans.Traced: the traced transformer. TracedT<M, W, A> holds, inside an
// inner comonad W (named with base::Hole), functions from trace arguments M to values A
// (W<base::Fn<A(M)>>); the value in focus is the focused function at mempty, and moving the
// focus combines the current argument with a further one, the current one on the left.
//   TracedT{x}            the wrapper; it adds no storage: runTracedT(t) is the held x;
//   traced(f)             the TracedT over base::Identity; runTraced(t) gives f back;
//   trace(q, t)           the focused function at q;
//   listen(t)             each value paired with the argument it was read at;
//   listens(h, t)         each value paired with h of that argument;
//   censor(h, t)          the argument transformed by h before every read.
// Tables: base::Functor, base::Applicative (nothing of M), Comonad and ComonadApply (Monoid M),
// ComonadTrans, ComonadHoist, base::Distributive, base::FunctorWithIndex (the index is the pair
// (trace argument, inner index)). Nothing is memoised: reading after k chained extends calls
// the original functions once per path through them.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Combinators.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Distributive.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/FnInstances.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Types.hpp"
#include "qxbase/WithIndex.hpp"

namespace Control::Comonad::Trans::Traced {

template <class M, class W, class A>
struct TracedT {
  using Inner = base::Rebind<W, base::Fn<A(M)>>;

  Inner value;

  const Inner& runTracedT() const noexcept { return value; }
};

template <class M, class W, class A>
const base::Rebind<W, base::Fn<A(M)>>& runTracedT(const TracedT<M, W, A>& t) {
  return t.value;
}

// traced<M>(f) for any callable; traced(g) for a base::Fn<A(M)>.
template <class M, class F>
auto traced(F f) {
  using A = std::decay_t<std::invoke_result_t<const F&, const M&>>;
  using Id = base::Identity<base::Fn<A(M)>>;
  return TracedT<M, base::Identity<base::Hole>, A>{Id{base::Fn<A(M)>(std::move(f))}};
}
template <class A, class M>
TracedT<M, base::Identity<base::Hole>, A> traced(base::Fn<A(M)> f) {
  return {base::Identity<base::Fn<A(M)>>{std::move(f)}};
}

template <class M, class A>
const base::Fn<A(M)>& runTraced(const TracedT<M, base::Identity<base::Hole>, A>& t) {
  return t.value.value;
}

template <class M, class W, class A>
A trace(const std::type_identity_t<M>& q, const TracedT<M, W, A>& t) {
  return Control::Comonad::extract(t.value)(q);
}

namespace detail {
// The inner comonad reached through mempty with every value deferred, for the capabilities
// that pass through to the inner comonad and never read values (ask, pos).
template <class M, class W, class A>
base::Rebind<W, base::Lazy<A>> lowerDeferred(const TracedT<M, W, A>& t) {
  return base::fmap(
      [](const base::Fn<A(M)>& g) {
        return base::Lazy<A>::defer([g] { return g(base::mempty<M>()); });
      },
      t.value);
}

// Every stored function g replaced by step(g), over the inner mapping.
template <class M, class W, class A, class Step>
auto remap(const TracedT<M, W, A>& t, Step step) {
  auto r = base::fmap(std::move(step), t.value);
  using FB = base::ElementOf<decltype(r)>;
  return TracedT<M, W, base::ElementOf<FB>>{std::move(r)};
}

// q -> g(q)(h(q)): the applicative application of functions of the argument.
template <class M, class G, class X>
auto pointwise(const base::Fn<G(M)>& g, const base::Fn<X(M)>& h) {
  using B = std::decay_t<std::invoke_result_t<const G&, const X&>>;
  return base::Fn<B(M)>([g, h](M q) -> B {
    const G gq = g(q);
    return std::invoke(gq, h(std::move(q)));
  });
}
}  // namespace detail

template <class M, class W, class A>
auto listen(const TracedT<M, W, A>& t) {
  using P = std::pair<A, M>;
  return detail::remap(t, [](const base::Fn<A(M)>& g) {
    return base::Fn<P(M)>([g](M q) -> P {
      A v = g(q);
      return P(std::move(v), std::move(q));
    });
  });
}

template <class H, class M, class W, class A>
auto listens(H h, const TracedT<M, W, A>& t) {
  using B = std::decay_t<std::invoke_result_t<const H&, const M&>>;
  using P = std::pair<A, B>;
  return detail::remap(t, [hp = base::makeShared<H>(std::move(h))](const base::Fn<A(M)>& g) {
    return base::Fn<P(M)>([hp, g](M q) -> P {
      A v = g(q);
      return P(std::move(v), (*hp)(q));
    });
  });
}

template <class H, class M, class W, class A>
TracedT<M, W, A> censor(H h, const TracedT<M, W, A>& t) {
  return detail::remap(t, [hp = base::makeShared<H>(std::move(h))](const base::Fn<A(M)>& g) {
    return base::Fn<A(M)>([hp, g](M q) -> A { return g(M((*hp)(q))); });
  });
}

}  // namespace Control::Comonad::Trans::Traced

// ---- Mapping, applicative and comonad tables ------------------------------------------------

template <class M, class W, class A>
  requires base::FunctorType<base::Rebind<W, base::Fn<A(M)>>>
struct base::Functor<Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : base::FunctorDefaults<Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  using T = Control::Comonad::Trans::Traced::TracedT<M, W, A>;

  template <class F>
  static auto fmap(F f, const T& t) {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    return Control::Comonad::Trans::Traced::detail::remap(
        t, [fp = base::makeShared<F>(std::move(f))](const base::Fn<A(M)>& g) {
          return base::Fn<B(M)>([fp, g](M q) -> B { return (*fp)(g(std::move(q))); });
        });
  }
  // Every stored function replaced by the constant b; none is called.
  template <class B>
  static Control::Comonad::Trans::Traced::TracedT<M, W, B> as(const B& b, const T& t) {
    return Control::Comonad::Trans::Traced::detail::remap(
        t, [k = base::constFn<M>(b)](const base::Fn<A(M)>&) { return k; });
  }
};

template <class M, class W, class A>
  requires base::ApplicativeType<base::Rebind<W, base::Fn<A(M)>>>
struct base::Applicative<Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : base::ApplicativeDefaults<Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  template <class X>
  using T = Control::Comonad::Trans::Traced::TracedT<M, W, X>;
  template <class X>
  using Inner = base::Rebind<W, base::Fn<X(M)>>;

  template <class X>
  static T<X> pure(X x) {
    return T<X>{Inner<X>(base::pure<W>(base::constFn<M>(std::move(x))))};
  }
  template <class F, class X, class Y>
  static auto liftA2(F f, const T<X>& t1, const T<Y>& t2) {
    using C = std::decay_t<std::invoke_result_t<const F&, const X&, const Y&>>;
    auto fp = base::makeShared<F>(std::move(f));
    return T<C>{Inner<C>(base::liftA2(
        [fp](const base::Fn<X(M)>& g, const base::Fn<Y(M)>& h) {
          return base::Fn<C(M)>([fp, g, h](M q) -> C {
            const X gq = g(q);
            return (*fp)(gq, h(std::move(q)));
          });
        },
        t1.value, t2.value))};
  }
  template <class F, class X>
  static auto ap(const T<F>& t1, const T<X>& t2) {
    auto r = base::liftA2(
        [](const base::Fn<F(M)>& g, const base::Fn<X(M)>& h) {
          return Control::Comonad::Trans::Traced::detail::pointwise(g, h);
        },
        t1.value, t2.value);
    using FB = base::ElementOf<decltype(r)>;
    return T<base::ElementOf<FB>>{std::move(r)};
  }
  // The kept side's functions, the other side's never called.
  template <class X, class Y>
  static T<Y> apRight(const T<X>& t1, const T<Y>& t2) {
    return T<Y>{Inner<Y>(base::liftA2(
        [](const base::Fn<X(M)>&, const base::Fn<Y(M)>& h) { return h; }, t1.value, t2.value))};
  }
  template <class X, class Y>
  static T<X> apLeft(const T<X>& t1, const T<Y>& t2) {
    return T<X>{Inner<X>(base::liftA2(
        [](const base::Fn<X(M)>& g, const base::Fn<Y(M)>&) { return g; }, t1.value, t2.value))};
  }
};

template <base::MonoidType M, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(M)>>>
struct Control::Comonad::Comonad<Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : Control::Comonad::ComonadDefaults<Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  using T = Control::Comonad::Trans::Traced::TracedT<M, W, A>;
  using Inner = typename T::Inner;

  static A extract(const T& t) { return Control::Comonad::extract(t.value)(base::mempty<M>()); }

  // Read at q, the result is f of the traced value shifted by q: that value read at q2 reads
  // t at q <> q2.
  template <class F>
  static auto extend(F f, const T& t) {
    using B = std::decay_t<std::invoke_result_t<const F&, const T&>>;
    auto k = [fp = base::makeShared<F>(std::move(f))](const Inner& y) {
      return base::Fn<B(M)>(
          [fp, y](M q) -> B { return std::invoke(*fp, shifted(std::move(q), y)); });
    };
    auto r = Control::Comonad::extend(k, t.value);
    return Control::Comonad::Trans::Traced::TracedT<M, W, B>{std::move(r)};
  }
  static Control::Comonad::Trans::Traced::TracedT<M, W, T> duplicate(const T& t) {
    return extend([](const T& y) { return y; }, t);
  }

  static T shifted(M q, const Inner& y) {
    auto qs = base::makeShared<M>(std::move(q));
    return T{Inner(base::fmap(
        [qs](const base::Fn<A(M)>& g) {
          return base::Fn<A(M)>([qs, g](M q2) -> A {
            Control::Comonad::detail::checkStack("TracedT");
            return g(base::mappend(*qs, q2));
          });
        },
        y))};
  }
};

template <base::MonoidType M, class W, class A>
  requires Control::Comonad::ComonadApplyType<base::Rebind<W, base::Fn<A(M)>>>
struct Control::Comonad::ComonadApply<Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : Control::Comonad::ComonadApplyDefaults<Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  template <class X>
  using T = Control::Comonad::Trans::Traced::TracedT<M, W, X>;
  template <class X>
  using Inner = base::Rebind<W, base::Fn<X(M)>>;

  template <class F, class X>
  static auto coApply(const T<F>& t1, const T<X>& t2) {
    auto r = Control::Comonad::coApply(
        base::fmap(
            [](const base::Fn<F(M)>& g) {
              return [g](const base::Fn<X(M)>& h) {
                return Control::Comonad::Trans::Traced::detail::pointwise(g, h);
              };
            },
            t1.value),
        t2.value);
    using FB = base::ElementOf<decltype(r)>;
    return T<base::ElementOf<FB>>{std::move(r)};
  }
  // The kept side's functions, the other side's never called.
  template <class X, class Y>
  static T<Y> coApplyRight(const T<X>& t1, const T<Y>& t2) {
    return T<Y>{Inner<Y>(Control::Comonad::coApply(
        base::fmap([](const base::Fn<X(M)>&) { return [](const base::Fn<Y(M)>& h) { return h; }; },
                   t1.value),
        t2.value))};
  }
  template <class X, class Y>
  static T<X> coApplyLeft(const T<X>& t1, const T<Y>& t2) {
    return T<X>{Inner<X>(Control::Comonad::coApply(
        base::fmap([](const base::Fn<X(M)>& g) { return [g](const base::Fn<Y(M)>&) { return g; }; },
                   t1.value),
        t2.value))};
  }
};

// ---- Transformer tables ---------------------------------------------------------------------

// lower: the inner comonad with every function read at mempty.
template <base::MonoidType M, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(M)>>>
struct Control::Comonad::Trans::Class::ComonadTrans<
    Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  static constexpr bool isComonadTransTable = true;
  static base::Rebind<W, A> lower(const Control::Comonad::Trans::Traced::TracedT<M, W, A>& t) {
    return base::fmap([](const base::Fn<A(M)>& g) { return g(base::mempty<M>()); }, t.value);
  }
};

template <class M, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(M)>>>
struct Control::Comonad::Hoist::Class::ComonadHoist<
    Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  static constexpr bool isComonadHoistTable = true;
  template <class N>
  static auto cohoist(N&& n, const Control::Comonad::Trans::Traced::TracedT<M, W, A>& t) {
    using Inner = base::Rebind<W, base::Fn<A(M)>>;
    using VF = std::decay_t<std::invoke_result_t<N&, const Inner&>>;
    static_assert(Control::Comonad::ComonadType<VF>, "cohoist: the conversion yields a comonad");
    return Control::Comonad::Trans::Traced::TracedT<M, base::Rebind<VF, base::Hole>, A>{
        std::invoke(n, t.value)};
  }
};

// ---- Distribution and indexed mapping -------------------------------------------------------

// distribute(fx): read at q, the outer container of every element read at q.
template <class M, class W, class A>
  requires base::DistributiveType<base::Rebind<W, base::Fn<A(M)>>>
struct base::Distributive<Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : base::DistributiveDefaults<Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  using T = Control::Comonad::Trans::Traced::TracedT<M, W, A>;

  template <class FX>
  static auto distribute(const FX& fx) {
    using Inner = base::Rebind<W, base::Fn<A(M)>>;
    // W<F<Fn<A(M)>>>
    auto collected = base::Distributive<Inner>::collect([](const T& t) { return t.value; }, fx);
    using FG = base::ElementOf<decltype(collected)>;
    using FA = base::Rebind<FG, A>;
    auto r = base::fmap(
        [](const FG& y) {
          // The outer mapping may be lazy and read its elements after this call returns, so
          // it owns the argument.
          return base::Fn<FA(M)>([y](M q) -> FA {
            return base::fmap([q = std::move(q)](const base::Fn<A(M)>& g) { return g(q); }, y);
          });
        },
        collected);
    return Control::Comonad::Trans::Traced::TracedT<M, W, FA>{std::move(r)};
  }
};

template <class M, class W, class A>
  requires base::FunctorWithIndexType<base::Rebind<W, base::Fn<A(M)>>>
struct base::FunctorWithIndex<Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : base::FunctorWithIndexDefaults<Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  using InnerIndex = base::IndexOf<base::Rebind<W, base::Fn<A(M)>>>;
  using Index = std::pair<M, InnerIndex>;

  template <class F>
  static auto imap(F f, const Control::Comonad::Trans::Traced::TracedT<M, W, A>& t) {
    using B = std::decay_t<std::invoke_result_t<const F&, const Index&, const A&>>;
    auto r = base::imap(
        [fp = base::makeShared<F>(std::move(f))](const InnerIndex& i, const base::Fn<A(M)>& g) {
          return base::Fn<B(M)>([fp, i, g](M q) -> B {
            A v = g(q);
            return (*fp)(Index(std::move(q), i), v);
          });
        },
        t.value);
    return Control::Comonad::Trans::Traced::TracedT<M, W, B>{std::move(r)};
  }
};

// wfix over a traced value on Identity, trace by trace: the value at trace p is the step at p
// applied to the traced value whose trace q reads the value at p <> q.
template <base::MonoidType M, class G>
struct Control::Comonad::WfixAt<
    Control::Comonad::Trans::Traced::TracedT<M, base::Identity<base::Hole>, G>> {
  static typename G::result_type run(
      const Control::Comonad::Trans::Traced::TracedT<M, base::Identity<base::Hole>, G>& t) {
    return Control::Comonad::detail::monoidFix<typename G::result_type>(
        t.value.value, [](const auto& values) {
          using X = typename std::decay_t<decltype(values)>::result_type;
          return Control::Comonad::Trans::Traced::TracedT<M, base::Identity<base::Hole>, X>{
              base::Identity<base::Fn<X(M)>>{values}};
        });
  }
};
