// Applicative combination and sequencing without a unit: the container can combine and
// chain what it holds, but need not be able to make a container from a bare value.
//
// Apply<FA> (requires Functor):
//   apply(ff, fx)          every function of ff applied to the values of fx, as the container
//                          pairs them (<.>); the one required operation;
//   applyRight(fa, fb)     keeps fb's values (.>);  applyLeft(fa, fb): keeps fa's values (<.);
//   liftF2(f, fa, fb)      fa mapped with f, then applied to fb: f(const A&, const B&) -> C.
// Bind<MA> (requires Apply):
//   chain(m, k)            k(const A&) -> M<B> for every value, joined (>>-); required;
//   join(mm)               M<M<A>> to M<A>: chain with the identity.
// ApplyDefaults gives applyRight, applyLeft and liftF2 from apply; BindDefaults gives join
// from chain. Neither interface has a pair of operations defined through each other, so a
// table cannot loop through its defaults: the required operation is simply missing.
// ApplyFromApplicative / BindFromMonad fill a table from the container's Applicative and
// Monad tables (apply is ap, liftF2 is liftA2, chain is bind).
// Instances: std::optional, std::vector, base::List, base::NonEmpty, base::Identity,
// std::pair<E, A> and base::Const<E, A> when E is a Semigroup (the first components combine
// with <>, left first; Bind for the pair only).
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Semigroup.hpp"

namespace base {

template <class FA, class Enable = void>
struct Apply;
template <class MA, class Enable = void>
struct Bind;

template <class FA>
concept ApplyType = FunctorType<FA> && requires {
  Apply<std::remove_cvref_t<FA>>::isApplyTable;
};
template <class MA>
concept BindType = ApplyType<MA> && requires {
  Bind<std::remove_cvref_t<MA>>::isBindTable;
};

template <class FA, class Self = Apply<FA>>
struct ApplyDefaults {
  static constexpr bool isApplyTable = true;

  template <class F, class FX, class FY>
  static auto liftF2(F&& f, const FX& fx, const FY& fy) {
    using X = ElementOf<FX>;
    using Y = ElementOf<FY>;
    auto curried = Functor<FX>::fmap(
        [f = std::forward<F>(f)](const X& x) {
          return [f, x](const Y& y) { return std::invoke(f, x, y); };
        },
        fx);
    return Self::apply(curried, fy);
  }
  template <class FX, class FY>
  static FY applyRight(const FX& fx, const FY& fy) {
    return Self::liftF2([](const ElementOf<FX>&, const ElementOf<FY>& y) { return y; }, fx, fy);
  }
  template <class FX, class FY>
  static FX applyLeft(const FX& fx, const FY& fy) {
    return Self::liftF2([](const ElementOf<FX>& x, const ElementOf<FY>&) { return x; }, fx, fy);
  }
};

template <class MA, class Self = Bind<MA>>
struct BindDefaults {
  static constexpr bool isBindTable = true;

  static ElementOf<MA> join(const MA& mm) {
    return Self::chain(mm, [](const ElementOf<MA>& m) -> const ElementOf<MA>& { return m; });
  }
};

// A table taken from the container's Applicative (or Monad) table.
template <class FA>
struct ApplyFromApplicative : ApplyDefaults<FA> {
  template <class FF, class FX>
  static auto apply(const FF& ff, const FX& fx) {
    return Applicative<FF>::ap(ff, fx);
  }
  template <class F, class FX, class FY>
  static auto liftF2(F&& f, const FX& fx, const FY& fy) {
    return Applicative<FX>::liftA2(std::forward<F>(f), fx, fy);
  }
  template <class FX, class FY>
  static FY applyRight(const FX& fx, const FY& fy) {
    return Applicative<FX>::apRight(fx, fy);
  }
  template <class FX, class FY>
  static FX applyLeft(const FX& fx, const FY& fy) {
    return Applicative<FX>::apLeft(fx, fy);
  }
};
template <class MA>
struct BindFromMonad : BindDefaults<MA> {
  template <class K>
  static auto chain(const MA& m, K&& k) {
    return Monad<MA>::bind(m, std::forward<K>(k));
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <ApplyType FF, class FX>
auto apply(const FF& ff, const FX& fx) {
  return Apply<FF>::apply(ff, fx);
}
template <ApplyType FX, class FY>
FY applyRight(const FX& fx, const FY& fy) {
  return Apply<FX>::applyRight(fx, fy);
}
template <ApplyType FX, class FY>
FX applyLeft(const FX& fx, const FY& fy) {
  return Apply<FX>::applyLeft(fx, fy);
}
template <class F, ApplyType FX, class FY>
auto liftF2(F&& f, const FX& fx, const FY& fy) {
  return Apply<FX>::liftF2(std::forward<F>(f), fx, fy);
}
template <BindType MA, class K>
auto chain(const MA& m, K&& k) {
  return Bind<MA>::chain(m, std::forward<K>(k));
}
template <BindType MMA>
auto join(const MMA& mm) {
  return Bind<MMA>::join(mm);
}

// ---- Instances -----------------------------------------------------------------------------

template <class A>
struct Apply<std::optional<A>> : ApplyFromApplicative<std::optional<A>> {};
template <class A>
struct Bind<std::optional<A>> : BindFromMonad<std::optional<A>> {};

template <class A, class Alloc>
struct Apply<std::vector<A, Alloc>> : ApplyFromApplicative<std::vector<A, Alloc>> {};
template <class A, class Alloc>
struct Bind<std::vector<A, Alloc>> : BindFromMonad<std::vector<A, Alloc>> {};

template <class A>
struct Apply<List<A>> : ApplyFromApplicative<List<A>> {};
template <class A>
struct Bind<List<A>> : BindFromMonad<List<A>> {
  // Each inner list is entered only when the result is read that far.
  static A join(const List<A>& xss) { return A::concat(xss); }
};

template <class A>
struct Apply<NonEmpty<A>> : ApplyFromApplicative<NonEmpty<A>> {};
template <class A>
struct Bind<NonEmpty<A>> : BindFromMonad<NonEmpty<A>> {};

template <class A>
struct Apply<Identity<A>> : ApplyFromApplicative<Identity<A>> {};
template <class A>
struct Bind<Identity<A>> : BindFromMonad<Identity<A>> {};

// The first components combine with <>, left first; no unit is needed.
template <SemigroupType E, class A>
struct Apply<std::pair<E, A>> : ApplyDefaults<std::pair<E, A>> {
  template <class F, class X>
  static auto apply(const std::pair<E, F>& ff, const std::pair<E, X>& fx) {
    using C = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    return std::pair<E, C>(Semigroup<E>::sappend(ff.first, fx.first),
                           std::invoke(ff.second, fx.second));
  }
  template <class F, class X, class Y>
  static auto liftF2(F&& f, const std::pair<E, X>& a, const std::pair<E, Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    return std::pair<E, C>(Semigroup<E>::sappend(a.first, b.first),
                           std::invoke(f, a.second, b.second));
  }
};
template <SemigroupType E, class A>
struct Bind<std::pair<E, A>> : BindDefaults<std::pair<E, A>> {
  template <class K>
  static auto chain(const std::pair<E, A>& m, K&& k) {
    auto r = std::invoke(k, m.second);
    return decltype(r)(Semigroup<E>::sappend(m.first, r.first), std::move(r.second));
  }
};

template <SemigroupType E, class A>
struct Apply<Const<E, A>> : ApplyDefaults<Const<E, A>> {
  template <class F, class X>
  static auto apply(const Const<E, F>& ff, const Const<E, X>& fx) {
    using C = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    return Const<E, C>{Semigroup<E>::sappend(ff.value, fx.value)};
  }
  template <class F, class X, class Y>
  static auto liftF2(F&&, const Const<E, X>& a, const Const<E, Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    return Const<E, C>{Semigroup<E>::sappend(a.value, b.value)};
  }
};

}  // namespace base
