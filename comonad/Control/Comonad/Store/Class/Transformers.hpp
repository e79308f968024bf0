// ComonadStore for the three transformers (part of module Control.Comonad.Store.Class):
//   StoreT<S, W, A>   its own pos, peek, peeks, seek, seeks and experiment (Trans/Store.hpp);
//   EnvT<E, W, A>     over an inner store: pos, peek and experiment of the inner container;
//                     peeks, seek and seeks are the defaults over EnvT's duplicate, so seek
//                     keeps the environment and refocuses the inner store;
//   TracedT<M, W, A>  over an inner store: pos, peek and experiment of the inner container
//                     read at mempty (pos never reads a value); the rest are the defaults
//                     over TracedT's duplicate.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Store/Class/Interface.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Semigroup.hpp"

template <class S, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(S)>>>
struct Control::Comonad::Store::Class::ComonadStore<Control::Comonad::Trans::Store::StoreT<S, W, A>>
    : Control::Comonad::Store::Class::ComonadStoreDefaults<
          Control::Comonad::Trans::Store::StoreT<S, W, A>> {
  using T = Control::Comonad::Trans::Store::StoreT<S, W, A>;
  using Pos = S;
  static const S& pos(const T& t) { return Control::Comonad::Trans::Store::pos(t); }
  static A peek(const S& s, const T& t) { return Control::Comonad::Trans::Store::peek(s, t); }
  template <class F>
  static A peeks(F&& f, const T& t) {
    return Control::Comonad::Trans::Store::peeks(std::forward<F>(f), t);
  }
  static T seek(const S& s, const T& t) { return Control::Comonad::Trans::Store::seek(s, t); }
  template <class F>
  static T seeks(F f, const T& t) {
    return Control::Comonad::Trans::Store::seeks(std::move(f), t);
  }
  template <class F>
  static auto experiment(F&& f, const T& t) {
    return Control::Comonad::Trans::Store::experiment(std::forward<F>(f), t);
  }
};

template <class E, class W, class A>
  requires Control::Comonad::Store::Class::ComonadStoreType<base::Rebind<W, A>>
struct Control::Comonad::Store::Class::ComonadStore<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : Control::Comonad::Store::Class::ComonadStoreDefaults<
          Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  using T = Control::Comonad::Trans::Env::EnvT<E, W, A>;
  using Pos = typename ComonadStore<base::Rebind<W, A>>::Pos;
  static decltype(auto) pos(const T& t) {
    return Control::Comonad::Store::Class::pos(t.inner.force());
  }
  template <class P>
  static decltype(auto) peek(const P& s, const T& t) {
    return Control::Comonad::Store::Class::peek(s, t.inner.force());
  }
  template <class F>
  static auto experiment(F&& f, const T& t) {
    return Control::Comonad::Store::Class::experiment(std::forward<F>(f), t.inner.force());
  }
};

template <base::MonoidType M, class W, class A>
  requires Control::Comonad::Store::Class::ComonadStoreType<base::Rebind<W, A>> &&
      Control::Comonad::ComonadType<base::Rebind<W, base::Fn<A(M)>>>
struct Control::Comonad::Store::Class::ComonadStore<
    Control::Comonad::Trans::Traced::TracedT<M, W, A>>
    : Control::Comonad::Store::Class::ComonadStoreDefaults<
          Control::Comonad::Trans::Traced::TracedT<M, W, A>> {
  using T = Control::Comonad::Trans::Traced::TracedT<M, W, A>;
  using Pos = typename ComonadStore<base::Rebind<W, A>>::Pos;
  // The lowered container is a temporary: results are returned by value.
  static Pos pos(const T& t) {
    return Control::Comonad::Store::Class::pos(
        Control::Comonad::Trans::Traced::detail::lowerDeferred(t));
  }
  template <class P>
  static A peek(const P& s, const T& t) {
    return Control::Comonad::Store::Class::peek(s, Control::Comonad::Trans::Class::lower(t));
  }
  template <class F>
  static auto experiment(F&& f, const T& t) {
    return Control::Comonad::Store::Class::experiment(std::forward<F>(f),
                                                      Control::Comonad::Trans::Class::lower(t));
  }
};
