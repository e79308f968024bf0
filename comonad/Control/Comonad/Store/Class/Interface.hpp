// The interface of module Control.Comonad.Store.Class (see Store/Class.hpp).
// ComonadStore<WA>: a comonad over positions, each holding a value, focused on one of them.
// The table names the position type as `using Pos = ...` and writes pos(w) and peek(s, w);
// ComonadStoreDefaults gives
//   peeks(f, w)       peek(f(pos(w)), w);
//   seek(s, w)        w refocused on s: peek(s, duplicate(w));
//   seeks(f, w)       w refocused on f(pos(w));
//   experiment(f, w)  fmap (s -> peek(s, w)) over f(pos(w)): the values at the positions of
//                     the container f returns, in its shape and order.
// Instance: base::IdentityT<W, A> over an inner ComonadStore: pos, peek and experiment are
// the inner ones; the rest are the defaults, built on the IdentityT duplicate.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"

namespace Control::Comonad::Store::Class {

template <class WA, class Enable = void>
struct ComonadStore;

template <class WA>
concept ComonadStoreType = Control::Comonad::ComonadType<WA> && requires {
  ComonadStore<std::remove_cvref_t<WA>>::isComonadStoreTable;
};

template <ComonadStoreType WA>
decltype(auto) pos(const WA& w) {
  return ComonadStore<WA>::pos(w);
}
template <ComonadStoreType WA, class S>
decltype(auto) peek(const S& s, const WA& w) {
  return ComonadStore<WA>::peek(s, w);
}

template <class WA, class Self = ComonadStore<WA>>
struct ComonadStoreDefaults {
  static constexpr bool isComonadStoreTable = true;

  template <class F>
  static decltype(auto) peeks(F&& f, const WA& w) {
    return Self::peek(std::invoke(std::forward<F>(f), Self::pos(w)), w);
  }
  template <class S>
  static WA seek(const S& s, const WA& w) {
    return Control::Comonad::Store::Class::peek(s, Control::Comonad::duplicate(w));
  }
  template <class F>
  static WA seeks(F&& f, const WA& w) {
    return seek(std::invoke(std::forward<F>(f), Self::pos(w)), w);
  }
  template <class F>
  static auto experiment(F&& f, const WA& w) {
    auto positions = std::invoke(std::forward<F>(f), Self::pos(w));
    using S = base::ElementOf<decltype(positions)>;
    using A = base::ElementOf<WA>;
    return base::fmap([w](const S& s) { return A(Self::peek(s, w)); }, positions);
  }
};

template <class F, ComonadStoreType WA>
decltype(auto) peeks(F&& f, const WA& w) {
  return ComonadStore<WA>::peeks(std::forward<F>(f), w);
}
template <ComonadStoreType WA, class S>
WA seek(const S& s, const WA& w) {
  return ComonadStore<WA>::seek(s, w);
}
template <class F, ComonadStoreType WA>
WA seeks(F&& f, const WA& w) {
  return ComonadStore<WA>::seeks(std::forward<F>(f), w);
}
template <class F, ComonadStoreType WA>
auto experiment(F&& f, const WA& w) {
  return ComonadStore<WA>::experiment(std::forward<F>(f), w);
}

}  // namespace Control::Comonad::Store::Class

template <class W, class A>
  requires Control::Comonad::Store::Class::ComonadStoreType<base::Rebind<W, A>>
struct Control::Comonad::Store::Class::ComonadStore<base::IdentityT<W, A>>
    : Control::Comonad::Store::Class::ComonadStoreDefaults<base::IdentityT<W, A>> {
  using Pos = typename ComonadStore<base::Rebind<W, A>>::Pos;
  static decltype(auto) pos(const base::IdentityT<W, A>& w) {
    return Control::Comonad::Store::Class::pos(w.value);
  }
  template <class S>
  static decltype(auto) peek(const S& s, const base::IdentityT<W, A>& w) {
    return Control::Comonad::Store::Class::peek(s, w.value);
  }
  template <class F>
  static auto experiment(F&& f, const base::IdentityT<W, A>& w) {
    return Control::Comonad::Store::Class::experiment(std::forward<F>(f), w.value);
  }
};
