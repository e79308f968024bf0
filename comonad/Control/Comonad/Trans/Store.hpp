// Module Control.Comonad.Trans.Store: the store transformer. StoreT<S, W, A> holds, inside an
// inner comonad W (named with base::Hole), functions from positions S to values A
// (W<base::Fn<A(S)>>), and a current position; the value in focus is the focused function at
// the current position.
//   StoreT{x, p}          both fields are base::Lazy and fail on their own;
//   store(f, p)           the StoreT over base::Identity;
//   runStore(t)           (function, position) of a StoreT over Identity, both still deferred;
//   runStoreT(t)          (inner structure, position), both still deferred;
//   pos(t)                the current position;
//   seek(p, t)            t moved to p; seeks(f, t) moved to the deferred f(pos t); neither
//                         reads a field of t;
//   peek(p, t)            the focused function at p; peeks(f, t) at f(pos t);
//   experiment(f, t)      the focused function mapped over the container f(pos t).
// Tables: base::Functor, Comonad, ComonadApply (Semigroup S), base::Applicative (Monoid S),
// ComonadTrans, ComonadHoist. Positions combine p1 <> p2, the first argument's on the left.
// extend builds, for every position asked for later, the function's result on the store
// refocused there; nothing is memoised, so reading a value after k chained extends whose
// functions each peek at n positions calls the original functions up to n^k times.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/FnInstances.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Types.hpp"

namespace Control::Comonad::Trans::Store {

template <class S, class W, class A>
struct StoreT {
  using Inner = base::Rebind<W, base::Fn<A(S)>>;

  base::Lazy<Inner> inner;
  base::Lazy<S> position;
};

template <class F, class S>
auto store(F f, S p) {
  using A = std::decay_t<std::invoke_result_t<const F&, const S&>>;
  using Id = base::Identity<base::Fn<A(S)>>;
  return StoreT<S, base::Identity<base::Hole>, A>{Id{base::Fn<A(S)>(std::move(f))}, std::move(p)};
}

template <class S, class A>
std::pair<base::Lazy<base::Fn<A(S)>>, base::Lazy<S>> runStore(
    const StoreT<S, base::Identity<base::Hole>, A>& t) {
  using Id = base::Identity<base::Fn<A(S)>>;
  if (const Id* v = t.inner.inlineValue()) return {v->value, t.position};
  return {t.inner.map([](const Id& i) { return i.value; }), t.position};
}

template <class S, class W, class A>
std::pair<base::Lazy<base::Rebind<W, base::Fn<A(S)>>>, base::Lazy<S>> runStoreT(
    const StoreT<S, W, A>& t) {
  return {t.inner, t.position};
}

template <class S, class W, class A>
const S& pos(const StoreT<S, W, A>& t) {
  return t.position.force();
}

template <class S, class W, class A>
StoreT<S, W, A> seek(std::type_identity_t<S> p, const StoreT<S, W, A>& t) {
  return {t.inner, std::move(p)};
}

template <class F, class S, class W, class A>
StoreT<S, W, A> seeks(F f, const StoreT<S, W, A>& t) {
  return {t.inner, t.position.map([f = std::move(f)](const S& p) { return S(f(p)); })};
}

template <class S, class W, class A>
A peek(const std::type_identity_t<S>& p, const StoreT<S, W, A>& t) {
  return Control::Comonad::extract(t.inner.force())(p);
}

template <class F, class S, class W, class A>
A peeks(F&& f, const StoreT<S, W, A>& t) {
  const base::Fn<A(S)>& g = Control::Comonad::extract(t.inner.force());
  return g(std::invoke(std::forward<F>(f), t.position.force()));
}

template <class F, class S, class W, class A>
auto experiment(F&& f, const StoreT<S, W, A>& t) {
  auto positions = std::invoke(std::forward<F>(f), t.position.force());
  base::Fn<A(S)> g = Control::Comonad::extract(t.inner.force());
  return base::fmap([g](const S& p) { return g(p); }, positions);
}

namespace detail {
// The inner comonad reached through the position with every value deferred: neither the
// position nor a stored function is used until a value is read. For the capabilities that
// pass through the store to its inner comonad and never read values (ask, pos).
template <class S, class W, class A>
base::Rebind<W, base::Lazy<A>> lowerDeferred(const StoreT<S, W, A>& t) {
  return base::fmap(
      [p = t.position](const base::Fn<A(S)>& g) {
        return base::Lazy<A>::deferAfter(p, [p, g] { return g(p.force()); });
      },
      t.inner.force());
}

// The store of two stores: both fields deferred, the inner structures combined by inner(x1,
// x2) and the positions by position(p1, p2). Each field names the two it reads as its
// prerequisites, so a chain of combined stores is forced in Lazy's loop.
template <class B, class S, class W, class X, class Y, class InnerOp, class PosOp>
StoreT<S, W, B> combine(const StoreT<S, W, X>& t1, const StoreT<S, W, Y>& t2, InnerOp inner,
                        PosOp position) {
  using Inner = base::Rebind<W, base::Fn<B(S)>>;
  auto x1 = t1.inner;
  auto x2 = t2.inner;
  auto p1 = t1.position;
  auto p2 = t2.position;
  return {base::Lazy<Inner>::deferAfter(x1, x2,
                                        [x1, x2, inner] {
                                          const auto& first = x1.force();
                                          return Inner(inner(first, x2.force()));
                                        }),
          base::Lazy<S>::deferAfter(p1, p2, [p1, p2, position] {
            const S& first = p1.force();
            return S(position(first, p2.force()));
          })};
}

// q -> g(q)(h(q)): the applicative application of functions of the position.
template <class S, class G, class X>
auto pointwise(const base::Fn<G(S)>& g, const base::Fn<X(S)>& h) {
  using B = std::decay_t<std::invoke_result_t<const G&, const X&>>;
  return base::Fn<B(S)>([g, h](S q) -> B {
    const G gq = g(q);
    return std::invoke(gq, h(std::move(q)));
  });
}
}  // namespace detail

}  // namespace Control::Comonad::Trans::Store

// ---- Mapping and comonad tables ------------------------------------------------------------

template <class S, class W, class A>
  requires base::FunctorType<base::Rebind<W, base::Fn<A(S)>>>
struct base::Functor<Control::Comonad::Trans::Store::StoreT<S, W, A>>
    : base::FunctorDefaults<Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  using T = Control::Comonad::Trans::Store::StoreT<S, W, A>;
  using Inner = typename T::Inner;

  // Every stored function composed with f; the position shared.
  template <class F>
  static auto fmap(F f, const T& t) {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    auto fp = base::makeShared<F>(std::move(f));
    return Control::Comonad::Trans::Store::StoreT<S, W, B>{
        t.inner.map([fp](const Inner& x) {
          return base::Rebind<W, base::Fn<B(S)>>(base::fmap(
              [fp](const base::Fn<A(S)>& g) {
                return base::Fn<B(S)>([fp, g](S q) -> B { return (*fp)(g(std::move(q))); });
              },
              x));
        }),
        t.position};
  }
  // Every stored function replaced by the constant b; none is called.
  template <class B>
  static Control::Comonad::Trans::Store::StoreT<S, W, B> as(const B& b, const T& t) {
    return {t.inner.map([k = base::constFn<S>(b)](const Inner& x) {
              return base::Rebind<W, base::Fn<B(S)>>(
                  base::fmap([k](const base::Fn<A(S)>&) { return k; }, x));
            }),
            t.position};
  }
};

template <class S, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(S)>>>
struct Control::Comonad::Comonad<Control::Comonad::Trans::Store::StoreT<S, W, A>>
    : Control::Comonad::ComonadDefaults<Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  using T = Control::Comonad::Trans::Store::StoreT<S, W, A>;
  using Inner = typename T::Inner;

  static A extract(const T& t) {
    return Control::Comonad::extract(t.inner.force())(t.position.force());
  }

  // The inner extend with y -> (q -> f(StoreT y q)): read at q, f sees the store refocused on
  // y and moved to q.
  template <class F>
  static auto extend(F f, const T& t) {
    using B = std::decay_t<std::invoke_result_t<const F&, const T&>>;
    auto k = [fp = base::makeShared<F>(std::move(f))](const Inner& y) {
      return base::Fn<B(S)>([fp, y = base::Lazy<Inner>(y)](S q) -> B {
        return std::invoke(*fp, T{y, base::Lazy<S>(std::move(q))});
      });
    };
    return Control::Comonad::Trans::Store::StoreT<S, W, B>{
        t.inner.map([k = std::move(k)](const Inner& x) {
          return base::Rebind<W, base::Fn<B(S)>>(Control::Comonad::extend(k, x));
        }),
        t.position};
  }
  static Control::Comonad::Trans::Store::StoreT<S, W, T> duplicate(const T& t) {
    return extend([](const T& y) { return y; }, t);
  }
};

// Both fields of a combination are deferred; the first argument's position is the left
// operand of <>. Only the inner <@> and fmap are used; @> and <@ keep the functions of one
// side and never call those of the other.
template <base::SemigroupType S, class W, class A>
  requires Control::Comonad::ComonadApplyType<base::Rebind<W, base::Fn<A(S)>>>
struct Control::Comonad::ComonadApply<Control::Comonad::Trans::Store::StoreT<S, W, A>>
    : Control::Comonad::ComonadApplyDefaults<Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  template <class X>
  using T = Control::Comonad::Trans::Store::StoreT<S, W, X>;
  template <class X>
  using Inner = base::Rebind<W, base::Fn<X(S)>>;

  template <class F, class X>
  static auto coApply(const T<F>& t1, const T<X>& t2) {
    using B = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    return combine<B>(t1, t2, [](const base::Fn<F(S)>& g) {
      return [g](const base::Fn<X(S)>& h) {
        return Control::Comonad::Trans::Store::detail::pointwise(g, h);
      };
    });
  }
  template <class X, class Y>
  static T<Y> coApplyRight(const T<X>& t1, const T<Y>& t2) {
    return combine<Y>(
        t1, t2, [](const base::Fn<X(S)>&) { return [](const base::Fn<Y(S)>& h) { return h; }; });
  }
  template <class X, class Y>
  static T<X> coApplyLeft(const T<X>& t1, const T<Y>& t2) {
    return combine<X>(
        t1, t2, [](const base::Fn<X(S)>& g) { return [g](const base::Fn<Y(S)>&) { return g; }; });
  }

 private:
  // StoreT (fmap pair x1 <@> x2) (p1 <> p2).
  template <class B, class X, class Y, class Pair>
  static T<B> combine(const T<X>& t1, const T<Y>& t2, Pair pair) {
    return Control::Comonad::Trans::Store::detail::combine<B>(
        t1, t2,
        [pair](const Inner<X>& x1, const Inner<Y>& x2) {
          return Control::Comonad::coApply(base::fmap(pair, x1), x2);
        },
        [](const S& p1, const S& p2) { return base::sappend(p1, p2); });
  }
};

// ---- Applicative ----------------------------------------------------------------------------

// As ComonadApply, with the inner liftA2 and positions combined by mappend; pure v is the
// constant function at the position mempty.
template <base::MonoidType S, class W, class A>
  requires base::ApplicativeType<base::Rebind<W, base::Fn<A(S)>>>
struct base::Applicative<Control::Comonad::Trans::Store::StoreT<S, W, A>>
    : base::ApplicativeDefaults<Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  template <class X>
  using T = Control::Comonad::Trans::Store::StoreT<S, W, X>;
  template <class X>
  using Inner = base::Rebind<W, base::Fn<X(S)>>;

  template <class X>
  static T<X> pure(X x) {
    return T<X>{base::Lazy<Inner<X>>::defer(
                    [k = base::constFn<S>(std::move(x))] { return Inner<X>(base::pure<W>(k)); }),
                base::Lazy<S>::defer([] { return base::mempty<S>(); })};
  }
  template <class F, class X, class Y>
  static auto liftA2(F f, const T<X>& t1, const T<Y>& t2) {
    using C = std::decay_t<std::invoke_result_t<const F&, const X&, const Y&>>;
    auto fp = base::makeShared<F>(std::move(f));
    return combine<C>(t1, t2, [fp](const base::Fn<X(S)>& g, const base::Fn<Y(S)>& h) {
      return base::Fn<C(S)>([fp, g, h](S q) -> C {
        const X gq = g(q);
        return (*fp)(gq, h(std::move(q)));
      });
    });
  }
  template <class F, class X>
  static auto ap(const T<F>& t1, const T<X>& t2) {
    using B = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    return combine<B>(t1, t2, [](const base::Fn<F(S)>& g, const base::Fn<X(S)>& h) {
      return Control::Comonad::Trans::Store::detail::pointwise(g, h);
    });
  }
  template <class X, class Y>
  static T<Y> apRight(const T<X>& t1, const T<Y>& t2) {
    return combine<Y>(t1, t2, [](const base::Fn<X(S)>&, const base::Fn<Y(S)>& h) { return h; });
  }
  template <class X, class Y>
  static T<X> apLeft(const T<X>& t1, const T<Y>& t2) {
    return combine<X>(t1, t2, [](const base::Fn<X(S)>& g, const base::Fn<Y(S)>&) { return g; });
  }

 private:
  // StoreT (liftA2 pair x1 x2) (mappend p1 p2).
  template <class B, class X, class Y, class Pair>
  static T<B> combine(const T<X>& t1, const T<Y>& t2, Pair pair) {
    return Control::Comonad::Trans::Store::detail::combine<B>(
        t1, t2,
        [pair](const Inner<X>& x1, const Inner<Y>& x2) { return base::liftA2(pair, x1, x2); },
        [](const S& p1, const S& p2) { return base::mappend(p1, p2); });
  }
};

// ---- Transformer tables ---------------------------------------------------------------------

// lower: the inner comonad with every function read at the current position.
template <class S, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(S)>>>
struct Control::Comonad::Trans::Class::ComonadTrans<
    Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  static constexpr bool isComonadTransTable = true;
  static base::Rebind<W, A> lower(const Control::Comonad::Trans::Store::StoreT<S, W, A>& t) {
    return base::fmap([p = t.position](const base::Fn<A(S)>& g) { return g(p.force()); },
                      t.inner.force());
  }
};

template <class S, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(S)>>>
struct Control::Comonad::Hoist::Class::ComonadHoist<
    Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  static constexpr bool isComonadHoistTable = true;
  // n runs when the new inner structure is first used.
  template <class N>
  static auto cohoist(N n, const Control::Comonad::Trans::Store::StoreT<S, W, A>& t) {
    using Inner = base::Rebind<W, base::Fn<A(S)>>;
    using VF = std::decay_t<std::invoke_result_t<const N&, const Inner&>>;
    static_assert(Control::Comonad::ComonadType<VF>, "cohoist: the conversion yields a comonad");
    using V = base::Rebind<VF, base::Hole>;
    return Control::Comonad::Trans::Store::StoreT<S, V, A>{
        t.inner.map([n = std::move(n)](const Inner& x) { return VF(n(x)); }), t.position};
  }
};
