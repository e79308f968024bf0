// Mapping (Functor: fmap, as). Functor<FA> is the table of a container type F<A>; base::fmap
// and base::as dispatch to it. A table derives from FunctorDefaults, which gives `as` (every
// element replaced by one value) from fmap.
//   fmap(f, x): Rebind<FA, B> with f applied to each element (f: const A& -> B);
//   as(b, x):   Rebind<FA, B> with every element b (the operator <$).
// base::fmapLazy(f, x) maps over a container given deferred (a Lazy<FA>): a table that need
// not see the container to build the result has its own `fmapLazy`, which leaves x unforced
// (base::List defers the whole mapping until the result is read; base::Proxy and a Const
// of an empty type, whose one value is known, never force x); any other table gets
// fmap(f, x.force()).
// Instances: std::optional, std::vector, base::List and base::NonEmpty (lazy: f runs when an
// element is read), std::pair<E, A> (over the second component), base::Identity,
// base::Const (maps nothing).
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"

namespace base {

template <class FA, class Enable = void>
struct Functor;

template <class FA>
concept FunctorType = requires {
  Functor<std::remove_cvref_t<FA>>::isFunctorTable;
};

template <class FA, class Self = Functor<FA>>
struct FunctorDefaults {
  static constexpr bool isFunctorTable = true;

  template <class B>
  static Rebind<FA, B> as(const B& b, const FA& x) {
    return Self::fmap([b](const ElementOf<FA>&) { return b; }, x);
  }
};

template <class F, FunctorType FA>
auto fmap(F&& f, const FA& x) {
  return Functor<FA>::fmap(std::forward<F>(f), x);
}
template <class B, FunctorType FA>
auto as(const B& b, const FA& x) {
  return Functor<FA>::as(b, x);
}
template <class F, FunctorType FA>
auto fmapLazy(F&& f, const Lazy<FA>& x) {
  if constexpr (requires { Functor<FA>::fmapLazy(f, x); }) {
    return Functor<FA>::fmapLazy(std::forward<F>(f), x);
  } else {
    return Functor<FA>::fmap(std::forward<F>(f), x.force());
  }
}

// ---- Instances -----------------------------------------------------------------------------

template <class A>
struct Functor<std::optional<A>> : FunctorDefaults<std::optional<A>> {
  template <class F>
  static auto fmap(F&& f, const std::optional<A>& x) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return x ? std::optional<B>(std::invoke(f, *x)) : std::optional<B>();
  }
};

template <class A, class Alloc>
struct Functor<std::vector<A, Alloc>> : FunctorDefaults<std::vector<A, Alloc>> {
  template <class F>
  static auto fmap(F&& f, const std::vector<A, Alloc>& xs) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    std::vector<B> out;
    out.reserve(xs.size());
    for (const A& x : xs) out.push_back(std::invoke(f, x));
    return out;
  }
  template <class B>
  static std::vector<B> as(const B& b, const std::vector<A, Alloc>& xs) {
    return std::vector<B>(xs.size(), b);
  }
};

template <class A>
struct Functor<List<A>> : FunctorDefaults<List<A>> {
  template <class F>
  static auto fmap(F&& f, const List<A>& xs) {
    return xs.map(std::forward<F>(f));
  }
  template <class F>
  static auto fmapLazy(F&& f, const Lazy<List<A>>& xs) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return List<B>::defer([f = std::forward<F>(f), xs] { return xs.force().map(f); });
  }
  // Every cell shares the one value b.
  template <class B>
  static List<B> as(const B& b, const List<A>& xs) {
    return xs.mapLazy([lb = Lazy<B>(b)](const Lazy<A>&) { return lb; });
  }
};

template <class A>
struct Functor<NonEmpty<A>> : FunctorDefaults<NonEmpty<A>> {
  template <class F>
  static auto fmap(F&& f, const NonEmpty<A>& xs) {
    return xs.map(std::forward<F>(f));
  }
  template <class B>
  static NonEmpty<B> as(const B& b, const NonEmpty<A>& xs) {
    Lazy<B> lb(b);
    return NonEmpty<B>(lb, Functor<List<A>>::as(b, xs.tail()));
  }
};

template <class E, class A>
struct Functor<std::pair<E, A>> : FunctorDefaults<std::pair<E, A>> {
  template <class F>
  static auto fmap(F&& f, const std::pair<E, A>& p) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return std::pair<E, B>(p.first, std::invoke(f, p.second));
  }
};

template <class A>
struct Functor<Identity<A>> : FunctorDefaults<Identity<A>> {
  template <class F>
  static auto fmap(F&& f, const Identity<A>& x) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return Identity<B>{std::invoke(f, x.value)};
  }
};

template <class C, class A>
struct Functor<Const<C, A>> : FunctorDefaults<Const<C, A>> {
  template <class F>
  static auto fmap(F&&, const Const<C, A>& x) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return Const<C, B>{x.value};
  }
  template <class B>
  static Const<C, B> as(const B&, const Const<C, A>& x) {
    return Const<C, B>{x.value};
  }
  // A constant of an empty type is that type's one value: known without forcing x.
  template <class F>
    requires std::is_empty_v<C> && std::is_default_constructible_v<C>
  static auto fmapLazy(F&&, const Lazy<Const<C, A>>&) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return Const<C, B>{C{}};
  }
};

}  // namespace base
