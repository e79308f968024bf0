// ComonadEnv<WA>: a comonad that carries an environment, read by ask. The table names the
// environment type as `using Env = ...` and writes ask(w); asks(g, w) is g applied to it.
// Instances: std::pair<E, A> (the first component), base::Arg<E, A> (the tag),
// base::IdentityT<W, A> over an inner ComonadEnv (the inner environment), and the
// transformers: EnvT<E, W, A> (its own environment, even over an inner comonad that has one);
// StoreT<S, W, A> and TracedT<M, W, A> over an inner ComonadEnv (the environment of the inner
// container reached through the position or mempty; no position and no stored function is
// used, since asking reads no value).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "qxbase/Semigroup.hpp"

namespace Control::Comonad::Env::Class {

template <class WA, class Enable = void>
struct ComonadEnv;

template <class WA>
concept ComonadEnvType = Control::Comonad::ComonadType<WA> && requires {
  ComonadEnv<std::remove_cvref_t<WA>>::isComonadEnvTable;
};

template <class WA>
struct ComonadEnvDefaults {
  static constexpr bool isComonadEnvTable = true;
};

template <ComonadEnvType WA>
decltype(auto) ask(const WA& w) {
  return ComonadEnv<WA>::ask(w);
}
template <class G, ComonadEnvType WA>
auto asks(G&& g, const WA& w) {
  return std::invoke(std::forward<G>(g), Class::ask(w));
}

}  // namespace Control::Comonad::Env::Class

template <class E, class A>
struct Control::Comonad::Env::Class::ComonadEnv<std::pair<E, A>>
    : Control::Comonad::Env::Class::ComonadEnvDefaults<std::pair<E, A>> {
  using Env = E;
  static const E& ask(const std::pair<E, A>& w) { return w.first; }
};

template <class E, class A>
struct Control::Comonad::Env::Class::ComonadEnv<base::Arg<E, A>>
    : Control::Comonad::Env::Class::ComonadEnvDefaults<base::Arg<E, A>> {
  using Env = E;
  static const E& ask(const base::Arg<E, A>& w) { return w.tag; }
};

template <class W, class A>
  requires Control::Comonad::Env::Class::ComonadEnvType<base::Rebind<W, A>>
struct Control::Comonad::Env::Class::ComonadEnv<base::IdentityT<W, A>>
    : Control::Comonad::Env::Class::ComonadEnvDefaults<base::IdentityT<W, A>> {
  using Env = typename ComonadEnv<base::Rebind<W, A>>::Env;
  static decltype(auto) ask(const base::IdentityT<W, A>& w) {
    return Control::Comonad::Env::Class::ask(w.value);
  }
};

template <class E, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Comonad::Env::Class::ComonadEnv<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : Control::Comonad::Env::Class::ComonadEnvDefaults<
          Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  using Env = E;
  static const E& ask(const Control::Comonad::Trans::Env::EnvT<E, W, A>& t) {
    return Control::Comonad::Trans::Env::ask(t);
  }
};

template <class S, class W, class A>
  requires Control::Comonad::Env::Class::ComonadEnvType<base::Rebind<W, A>> &&
      Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(S)>>>
struct Control::Comonad::Env::Class::ComonadEnv<Control::Comonad::Trans::Store::StoreT<S, W, A>>
    : Control::Comonad::Env::Class::ComonadEnvDefaults<
          Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  using Env = typename ComonadEnv<base::Rebind<W, A>>::Env;
  // The lowered container is a temporary: the environment is returned by value.
  static Env ask(const Control::Comonad::Trans::Store::StoreT<S, W, A>& t) {
    return Control::Comonad::Env::Class::ask(
        Control::Comonad::Trans::Store::detail::lowerDeferred(t));
  }
};

template <base::MonoidType M, class W, class A>
  requires Control::Comonad::Env::Class::ComonadEnvType<base::Rebind<W, A>> &&
      Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(M)>>>
struct Control::Comonad::Env::Class::ComonadEnv<Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : Control::Comonad::Env::Class::ComonadEnvDefaults<
          Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  using Env = typename ComonadEnv<base::Rebind<W, A>>::Env;
  static Env ask(const Control::Comonad::Trans::Traced::TracedT<M, W, A>& t) {
    return Control::Comonad::Env::Class::ask(
        Control::Comonad::Trans::Traced::detail::lowerDeferred(t));
  }
};
