// ComonadHoist<TWA>: a layer whose inner comonad can be replaced. cohoist(n, w) applies n (a
// conversion from any W<x> to V<x>, called here on the inner W<A>) and returns the layer over
// V. Instance: base::IdentityT<W, A> (wrap n of the inner container).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"

namespace Control::Comonad::Hoist::Class {

template <class TWA, class Enable = void>
struct ComonadHoist;

template <class TWA>
concept ComonadHoistType = requires {
  ComonadHoist<std::remove_cvref_t<TWA>>::isComonadHoistTable;
};

template <class N, ComonadHoistType TWA>
auto cohoist(N&& n, const TWA& w) {
  return ComonadHoist<TWA>::cohoist(std::forward<N>(n), w);
}

}  // namespace Control::Comonad::Hoist::Class

template <class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Comonad::Hoist::Class::ComonadHoist<base::IdentityT<W, A>> {
  static constexpr bool isComonadHoistTable = true;
  template <class N>
  static auto cohoist(N&& n, const base::IdentityT<W, A>& w) {
    using VA = std::decay_t<std::invoke_result_t<N&, const base::Rebind<W, A>&>>;
    static_assert(Control::Comonad::ComonadType<VA>, "cohoist: the conversion yields a comonad");
    return base::IdentityT<base::Rebind<VA, base::Hole>, A>{std::invoke(n, w.value)};
  }
};
