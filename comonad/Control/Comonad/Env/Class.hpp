// ComonadEnv<WA>: a comonad that carries an environment, read by ask. The table names the
// environment type as `using Env = ...` and writes ask(w); asks(g, w) is g applied to it.
// Instances: std::pair<E, A> (the first component), base::Arg<E, A> (the tag), and
// base::IdentityT<W, A> over an inner ComonadEnv (the inner environment).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"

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
  return std::invoke(std::forward<G>(g), ask(w));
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
