// The state-variable interfaces of Data.Tamberly. A variable's values are base::Lazy<A>: a
// getter yields the content as stored (possibly deferred) and a setter takes a value that
// may be deferred.
//
//   HasGetter<V>   Value = A;  get(v) -> IO<Lazy<A>>
//   HasSetter<V>   Value = A;  assign(v, x) -> IO<Unit>                       ($=)
//   HasUpdate<V>   Setter = HasSetter<V>, Read = Write = A;
//                  modify(v, f) -> IO<Unit>                                   ($~)
//                  modifyStrict(v, f) -> IO<Unit>                             ($~!)
// HasUpdateDefaults writes both updates as get followed by assign (not atomic): modify
// stores the deferred application of f, modifyStrict evaluates it first.
//
// The free functions build exactly one action and hand it to the lift of the caller's
// context M (base::MonadIO<M>; by default base::IO itself): get<M>(v), assign<M>(v, x),
// modify<M>(v, f), modifyStrict<M>(v, f), and assignStrict<M>(v, x) ($=!), which evaluates
// x before it assigns it, so a failing x stores nothing. Nothing happens until the action
// runs.
#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "qxbase/IO.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Types.hpp"

namespace Data::Tamberly {

template <class A>
using Getter = base::IO<base::Lazy<A>>;
template <class A>
using Setter = base::Fn<base::IO<base::Unit>(base::Lazy<A>)>;

template <class V, class Enable = void>
struct HasGetter;
template <class V, class Enable = void>
struct HasSetter;
template <class V, class Enable = void>
struct HasUpdate;

template <class V>
concept HasGetterType = requires(const V& v) {
  typename HasGetter<V>::Value;
  { HasGetter<V>::get(v) } -> std::same_as<Getter<typename HasGetter<V>::Value>>;
};

template <class V>
concept HasSetterType = requires(const V& v, base::Lazy<typename HasSetter<V>::Value> x) {
  { HasSetter<V>::assign(v, std::move(x)) } -> std::same_as<base::IO<base::Unit>>;
};

template <class V>
concept HasUpdateType = requires {
  HasUpdate<V>::isHasUpdateTable;
}
&&HasSetterType<V>;

template <HasSetterType V>
using ValueOf = typename HasSetter<V>::Value;

namespace detail {
// The deferred application f(x): f runs, at most once, when the result is first forced.
template <class A, class F, class X>
base::Lazy<A> applyLazily(F f, const base::Lazy<X>& x) {
  return base::Lazy<A>::deferAfter(
      x, [f = std::move(f), x]() -> A { return std::invoke(f, x.force()); });
}
}  // namespace detail

template <class V, class Self = HasUpdate<V>>
struct HasUpdateDefaults {
  static constexpr bool isHasUpdateTable = true;
  using Setter = HasSetter<V>;
  using Read = typename Setter::Value;
  using Write = Read;

  // get, then assign the deferred application of f to the value read.
  template <class F>
    requires HasGetterType<V> && std::same_as<typename HasGetter<V>::Value, Read>
  static base::IO<base::Unit> modify(const V& v, F f) {
    return base::IO<base::Unit>([v, f] {
      base::Lazy<Read> x = HasGetter<V>::get(v).run();
      Setter::assign(v, detail::applyLazily<Write>(f, x)).run();
      return base::unit;
    });
  }
  // get, then evaluate f applied to the value read, then assign the result.
  template <class F>
    requires HasGetterType<V> && std::same_as<typename HasGetter<V>::Value, Read>
  static base::IO<base::Unit> modifyStrict(const V& v, F f) {
    return base::IO<base::Unit>([v, f] {
      base::Lazy<Read> x = HasGetter<V>::get(v).run();
      base::Lazy<Write> y(std::invoke(f, x.force()));
      Setter::assign(v, std::move(y)).run();
      return base::unit;
    });
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <class M = base::IO<base::Hole>, HasGetterType V>
auto get(const V& v) {
  return base::liftIO<M>(HasGetter<V>::get(v));
}

template <class M = base::IO<base::Hole>, HasSetterType V>
auto assign(const V& v, base::Lazy<ValueOf<V>> x) {
  return base::liftIO<M>(HasSetter<V>::assign(v, std::move(x)));
}

template <class M = base::IO<base::Hole>, HasUpdateType V, class F>
  requires std::is_invocable_r_v < typename HasUpdate<V>::Write, std::decay_t<F>
&, const typename HasUpdate<V>::Read& > auto modify(const V& v, F&& f) {
  return base::liftIO<M>(HasUpdate<V>::modify(v, std::decay_t<F>(std::forward<F>(f))));
}

template <class M = base::IO<base::Hole>, HasUpdateType V, class F>
  requires std::is_invocable_r_v < typename HasUpdate<V>::Write, std::decay_t<F>
&, const typename HasUpdate<V>::Read& > auto modifyStrict(const V& v, F&& f) {
  return base::liftIO<M>(HasUpdate<V>::modifyStrict(v, std::decay_t<F>(std::forward<F>(f))));
}

// Evaluates x, then assigns it; when evaluating x fails, nothing is stored.
template <class M = base::IO<base::Hole>, HasSetterType V>
auto assignStrict(const V& v, base::Lazy<ValueOf<V>> x) {
  return base::liftIO<M>(base::IO<base::Unit>([v, x] {
    x.force();
    return HasSetter<V>::assign(v, x).run();
  }));
}

}  // namespace Data::Tamberly
