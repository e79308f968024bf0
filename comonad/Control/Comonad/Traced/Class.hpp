// ComonadTraced<WA>: a comonad that yields a value for every trace of a monoid. The table
// names the trace type as `using Trace = ...` and writes trace(m, w); traces(g, w) is
// trace(g(extract(w)), w), the trace derived from the focused value.
// Instances: base::Fn<A(M)> with M a Monoid (trace m g is g(m)) and base::IdentityT<W, A>
// over an inner ComonadTraced (the inner trace).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"

namespace Control::Comonad::Traced::Class {

template <class WA, class Enable = void>
struct ComonadTraced;

template <class WA>
concept ComonadTracedType = Control::Comonad::ComonadType<WA> && requires {
  ComonadTraced<std::remove_cvref_t<WA>>::isComonadTracedTable;
};

template <class WA>
struct ComonadTracedDefaults {
  static constexpr bool isComonadTracedTable = true;
};

template <ComonadTracedType WA, class M>
decltype(auto) trace(const M& m, const WA& w) {
  return ComonadTraced<WA>::trace(m, w);
}
template <class G, ComonadTracedType WA>
decltype(auto) traces(G&& g, const WA& w) {
  return trace(std::invoke(std::forward<G>(g), Control::Comonad::extract(w)), w);
}

}  // namespace Control::Comonad::Traced::Class

template <class A, base::MonoidType M>
struct Control::Comonad::Traced::Class::ComonadTraced<base::Fn<A(M)>>
    : Control::Comonad::Traced::Class::ComonadTracedDefaults<base::Fn<A(M)>> {
  using Trace = std::decay_t<M>;
  static A trace(const Trace& m, const base::Fn<A(M)>& g) { return g(m); }
};

template <class W, class A>
  requires Control::Comonad::Traced::Class::ComonadTracedType<base::Rebind<W, A>>
struct Control::Comonad::Traced::Class::ComonadTraced<base::IdentityT<W, A>>
    : Control::Comonad::Traced::Class::ComonadTracedDefaults<base::IdentityT<W, A>> {
  using Trace = typename ComonadTraced<base::Rebind<W, A>>::Trace;
  template <class M>
  static decltype(auto) trace(const M& m, const base::IdentityT<W, A>& w) {
    return Control::Comonad::Traced::Class::trace(m, w.value);
  }
};
