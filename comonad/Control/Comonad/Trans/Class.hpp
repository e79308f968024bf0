// ComonadTrans<TWA>: a layer over an inner comonad; lower(w) takes the inner container out.
// lowerPos(w) and lowerPeek(s, w) are pos and peek of the lowered container, for a layer over
// a store comonad. Instance: base::IdentityT<W, A> (lower is runIdentityT).
#pragma once

#include <type_traits>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
#include "Control/Comonad/Store/Class/Interface.hpp"

namespace Control::Comonad::Trans::Class {

template <class TWA, class Enable = void>
struct ComonadTrans;

template <class TWA>
concept ComonadTransType = requires {
  ComonadTrans<std::remove_cvref_t<TWA>>::isComonadTransTable;
};

template <ComonadTransType TWA>
decltype(auto) lower(const TWA& w) {
  return ComonadTrans<TWA>::lower(w);
}

// By value: lower may return a temporary (a transformer that maps its inner container), and a
// reference into it would dangle.
template <ComonadTransType TWA>
auto lowerPos(const TWA& w) {
  return Control::Comonad::Store::Class::pos(Class::lower(w));
}
template <ComonadTransType TWA, class S>
auto lowerPeek(const S& s, const TWA& w) {
  return Control::Comonad::Store::Class::peek(s, Class::lower(w));
}

}  // namespace Control::Comonad::Trans::Class

template <class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Comonad::Trans::Class::ComonadTrans<base::IdentityT<W, A>> {
  static constexpr bool isComonadTransTable = true;
  static const base::Rebind<W, A>& lower(const base::IdentityT<W, A>& w) {
    return w.runIdentityT();
  }
};
