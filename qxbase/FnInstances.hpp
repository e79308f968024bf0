// The container tables of the function handle base::Fn<A(E)>, a container holding one A for
// every argument E (the reader of an environment E):
//   Functor       fmap(f, g) is x -> f(g(x)); as(b, g) is the constant function b;
//   Applicative   pure<Fn<Hole(E)>>(x) is the constant function x; liftA2(f, g, h) is
//                 x -> f(g(x), h(x)); ap(fg, g) is x -> fg(x)(g(x));
//   Monad         bind(g, k) is x -> k(g(x))(x);
//   Apply, Bind   the same as ap and bind;
//   FunctorWithIndex  the index is the argument: imap(f, g) is x -> f(x, g(x));
//   Distributive  distribute(fx) of an outer container of functions is the function that
//                 reads every element at its argument: x -> fmap(g -> g(x), fx).
// Every result is a new handle whose closure shares the handles it was made from; nothing is
// called before the result is.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Distributive.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/WithIndex.hpp"

namespace base {

template <class A, class E>
struct Functor<Fn<A(E)>> : FunctorDefaults<Fn<A(E)>> {
  template <class F>
  static auto fmap(F&& f, const Fn<A(E)>& g) {
    using B = std::decay_t<std::invoke_result_t<const std::decay_t<F>&, const A&>>;
    return Fn<B(E)>(
        [f = std::forward<F>(f), g](E x) -> B { return std::invoke(f, g(std::forward<E>(x))); });
  }
  template <class B>
  static Fn<B(E)> as(const B& b, const Fn<A(E)>&) {
    return base::constFn<E>(b);
  }
};

// The argument is the position: imap(f, g) is x -> f(x, g(x)).
template <class A, class E>
struct FunctorWithIndex<Fn<A(E)>> : FunctorWithIndexDefaults<Fn<A(E)>> {
  using Index = std::decay_t<E>;
  template <class F>
  static auto imap(F&& f, const Fn<A(E)>& g) {
    using B = std::decay_t<std::invoke_result_t<const std::decay_t<F>&, const Index&, const A&>>;
    return Fn<B(E)>([f = std::forward<F>(f), g](E x) -> B {
      const Index i(x);
      return std::invoke(f, i, g(std::forward<E>(x)));
    });
  }
};

template <class A, class E>
struct Applicative<Fn<A(E)>> : ApplicativeDefaults<Fn<A(E)>> {
  template <class X>
  static Fn<X(E)> pure(X x) {
    return base::constFn<E>(std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const Fn<X(E)>& g, const Fn<Y(E)>& h) {
    using C = std::decay_t<std::invoke_result_t<const std::decay_t<F>&, const X&, const Y&>>;
    return Fn<C(E)>([f = std::forward<F>(f), g, h](E x) -> C {
      const X gx = g(x);
      return std::invoke(f, gx, h(x));
    });
  }
  template <class F, class X>
  static auto ap(const Fn<F(E)>& fg, const Fn<X(E)>& g) {
    using C = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    return Fn<C(E)>([fg, g](E x) -> C {
      const F fx = fg(x);
      return std::invoke(fx, g(x));
    });
  }
};

template <class A, class E>
struct Monad<Fn<A(E)>> : MonadDefaults<Fn<A(E)>> {
  template <class K>
  static auto bind(const Fn<A(E)>& g, K&& k) {
    using MB = std::decay_t<std::invoke_result_t<const std::decay_t<K>&, const A&>>;
    using B = ElementOf<MB>;
    return Fn<B(E)>([g, k = std::forward<K>(k)](E x) -> B { return std::invoke(k, g(x))(x); });
  }
};

template <class A, class E>
struct Apply<Fn<A(E)>> : ApplyFromApplicative<Fn<A(E)>> {};
template <class A, class E>
struct Bind<Fn<A(E)>> : BindFromMonad<Fn<A(E)>> {};

template <class A, class E>
struct Distributive<Fn<A(E)>> : DistributiveDefaults<Fn<A(E)>> {
  template <class FX>
  static auto distribute(const FX& fx) {
    using FA = Rebind<FX, A>;
    return Fn<FA(E)>([fx](E x) -> FA {
      return Functor<FX>::fmap([x](const Fn<A(E)>& g) -> A { return g(x); }, fx);
    });
  }
};

}  // namespace base
