// Input-side mapping (Contravariant: contramap and its constant form). Contravariant<FA> is
// the table of a consumer type F<A> that takes A values in; the free functions dispatch to
// it. The new input type B cannot be read off a generic callable, so it is named:
//   contramap<B>(f, x)   f(const B&) -> A: the consumer of B that feeds f's result to x;
//   contraAs<B>(a, x)    the consumer of B that ignores its input and feeds a to x (>$).
// A table supplies contramap and derives from ContravariantDefaults, which gives contraAs.
// Instances: base::Const<C, A> and base::Proxy<A> (nothing is consumed: the value is kept).
#pragma once

#include <type_traits>
#include <utility>

#include "qxbase/Functors.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Rebind.hpp"

namespace base {

template <class FA, class Enable = void>
struct Contravariant;

template <class FA>
concept ContravariantType = requires {
  Contravariant<std::remove_cvref_t<FA>>::isContravariantTable;
};

template <class FA, class Self = Contravariant<FA>>
struct ContravariantDefaults {
  static constexpr bool isContravariantTable = true;

  template <class B>
  static Rebind<FA, B> contraAs(const ElementOf<FA>& a, const FA& x) {
    return Self::template contramap<B>([a](const B&) { return a; }, x);
  }
};

template <class B, class F, ContravariantType FA>
Rebind<FA, B> contramap(F&& f, const FA& x) {
  return Contravariant<FA>::template contramap<B>(std::forward<F>(f), x);
}
template <class B, ContravariantType FA>
Rebind<FA, B> contraAs(const ElementOf<FA>& a, const FA& x) {
  return Contravariant<FA>::template contraAs<B>(a, x);
}

template <class C, class A>
struct Contravariant<Const<C, A>> : ContravariantDefaults<Const<C, A>> {
  template <class B, class F>
  static Const<C, B> contramap(F&&, const Const<C, A>& x) {
    return Const<C, B>{x.value};
  }
};
template <class A>
struct Contravariant<Proxy<A>> : ContravariantDefaults<Proxy<A>> {
  template <class B, class F>
  static Proxy<B> contramap(F&&, Proxy<A>) {
    return {};
  }
};

}  // namespace base
