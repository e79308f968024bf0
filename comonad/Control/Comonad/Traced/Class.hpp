// ComonadTraced<WA>: a comonad that yields a value for every trace of a monoid. The table
// names the trace type as `using Trace = ...` and writes trace(m, w); traces(g, w) is
// trace(g(extract(w)), w), the trace derived from the focused value.
// Instances: base::Fn<A(M)> with M a Monoid (trace m g is g(m)), base::IdentityT<W, A>
// over an inner ComonadTraced (the inner trace), and the transformers: TracedT<M, W, A> (the
// focused function applied to m itself), EnvT<E, W, A> and StoreT<S, W, A> over an inner
// ComonadTraced (trace m of the inner container, reached through the position for StoreT).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "qxbase/Semigroup.hpp"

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
  return Class::trace(std::invoke(std::forward<G>(g), Control::Comonad::extract(w)), w);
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

template <base::MonoidType M, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(M)>>>
struct Control::Comonad::Traced::Class::ComonadTraced<
    Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : Control::Comonad::Traced::Class::ComonadTracedDefaults<
          Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  using Trace = M;
  static A trace(const M& m, const Control::Comonad::Trans::Traced::TracedT<M, W, A>& t) {
    return Control::Comonad::Trans::Traced::trace(m, t);
  }
};

template <class E, class W, class A>
  requires Control::Comonad::Traced::Class::ComonadTracedType<base::Rebind<W, A>>
struct Control::Comonad::Traced::Class::ComonadTraced<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : Control::Comonad::Traced::Class::ComonadTracedDefaults<
          Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  using Trace = typename ComonadTraced<base::Rebind<W, A>>::Trace;
  template <class M>
  static decltype(auto) trace(const M& m, const Control::Comonad::Trans::Env::EnvT<E, W, A>& t) {
    return Control::Comonad::Traced::Class::trace(m, t.inner.force());
  }
};

template <class S, class W, class A>
  requires Control::Comonad::Traced::Class::ComonadTracedType<base::Rebind<W, A>> &&
      Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(S)>>>
struct Control::Comonad::Traced::Class::ComonadTraced<
    Control::Comonad::Trans::Store::StoreT<S, W, A>>
    : Control::Comonad::Traced::Class::ComonadTracedDefaults<
          Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  using Trace = typename ComonadTraced<base::Rebind<W, A>>::Trace;
  // The lowered container is a temporary: the value is returned by value.
  template <class M>
  static A trace(const M& m, const Control::Comonad::Trans::Store::StoreT<S, W, A>& t) {
    return Control::Comonad::Traced::Class::trace(m, Control::Comonad::Trans::Class::lower(t));
  }
};
