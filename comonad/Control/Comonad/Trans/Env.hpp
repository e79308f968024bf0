// Module Control.Comonad.Trans.Env: the environment transformer. EnvT<E, W, A> pairs an inner
// comonad value W<A> (W named with base::Hole, as for base::IdentityT) with a read-only
// environment E that travels unchanged through every comonad operation.
//   EnvT{e, x}          both fields are base::Lazy: either may be a deferred computation that
//                       runs at most once, on first use, and fails on its own;
//   env(e, a)           the EnvT over base::Identity;
//   runEnv(t)           (environment, value) of an EnvT over Identity, both still deferred;
//   runEnvT(t)          (environment, inner structure), both still deferred;
//   lowerEnvT(t)        the inner structure;
//   ask(t), asks(f, t)  the environment, f of it;
//   local(f, t)         the environment replaced by the deferred f(environment), the inner
//                       structure shared;
//   envTConstr(), envTDataType()   the reflection descriptions.
// Tables: base::Functor, Comonad, ComonadApply (Semigroup E; environments combine e1 <> e2,
// the first argument's on the left), ComonadTrans, ComonadHoist, base::Applicative (Monoid E),
// base::Foldable (every fold is the inner structure's own; the environment is never read),
// base::Traversable and base::Generic (the constructor "EnvT" of the data type
// "Control.Comonad.Trans.Env.EnvT", fields environment then inner structure).
// A result field that needs work (a mapped or extended inner structure, a combined
// environment) is stored deferred; unchanged fields are shared.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Types.hpp"

namespace Control::Comonad::Trans::Env {

template <class E, class W, class A>
struct EnvT {
  using Inner = base::Rebind<W, A>;

  base::Lazy<E> environment;
  base::Lazy<Inner> inner;
};

// The reflection descriptions: the algebraic data type "Control.Comonad.Trans.Env.EnvT" and its
// one constructor "EnvT" (prefix, no field labels). Each refers to the other.
const base::DataType& envTDataType();
const base::Constructor& envTConstr();

namespace detail {
// The type constructor record of EnvT.
base::TyCon envTTyCon();
// The broken contract "gunfold" of a constructor index other than 1.
[[noreturn]] void gunfoldOtherIndex();
}  // namespace detail

template <class E, class A>
EnvT<E, base::Identity<base::Hole>, A> env(E e, A a) {
  return {base::Lazy<E>(std::move(e)),
          base::Lazy<base::Identity<A>>(base::Identity<A>{std::move(a)})};
}

template <class E, class A>
std::pair<base::Lazy<E>, base::Lazy<A>> runEnv(const EnvT<E, base::Identity<base::Hole>, A>& t) {
  if (const base::Identity<A>* v = t.inner.inlineValue()) return {t.environment, v->value};
  return {t.environment, t.inner.map([](const base::Identity<A>& i) { return i.value; })};
}

template <class E, class W, class A>
std::pair<base::Lazy<E>, base::Lazy<base::Rebind<W, A>>> runEnvT(const EnvT<E, W, A>& t) {
  return {t.environment, t.inner};
}

template <class E, class W, class A>
const base::Rebind<W, A>& lowerEnvT(const EnvT<E, W, A>& t) {
  return t.inner.force();
}

template <class E, class W, class A>
const E& ask(const EnvT<E, W, A>& t) {
  return t.environment.force();
}

template <class F, class E, class W, class A>
auto asks(F&& f, const EnvT<E, W, A>& t) {
  return std::invoke(std::forward<F>(f), t.environment.force());
}

template <class F, class E, class W, class A>
auto local(F f, const EnvT<E, W, A>& t) {
  using E2 = std::decay_t<std::invoke_result_t<const F&, const E&>>;
  return EnvT<E2, W, A>{t.environment.map(std::move(f)), t.inner};
}

}  // namespace Control::Comonad::Trans::Env

// ---- Mapping and comonad tables ------------------------------------------------------------

template <class E, class W, class A>
  requires base::FunctorType<base::Rebind<W, A>>
struct base::Functor<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : base::FunctorDefaults<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  template <class F>
  static auto fmap(F f, const Control::Comonad::Trans::Env::EnvT<E, W, A>& t) {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    return Control::Comonad::Trans::Env::EnvT<E, W, B>{
        t.environment, t.inner.map([f = std::move(f)](const base::Rebind<W, A>& x) {
          return base::Rebind<W, B>(base::fmap(f, x));
        })};
  }
};

template <class E, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Comonad::Comonad<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : Control::Comonad::ComonadDefaults<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  using T = Control::Comonad::Trans::Env::EnvT<E, W, A>;
  using Inner = base::Rebind<W, A>;

  static decltype(auto) extract(const T& t) { return Control::Comonad::extract(t.inner.force()); }

  // The environment is shared by every refocused value; f is composed into the inner extend
  // (the same result as mapping f over the duplicate).
  template <class F>
  static auto extend(F f, const T& t) {
    using B = std::decay_t<std::invoke_result_t<const F&, const T&>>;
    using Out = Control::Comonad::Trans::Env::EnvT<E, W, B>;
    // The inner extend may keep its function (a lazy container does), so it owns f and e.
    auto k = [f = std::move(f), e = t.environment](const Inner& y) {
      return B(std::invoke(f, T{e, y}));
    };
    return Out{t.environment, t.inner.map([k = std::move(k)](const Inner& x) {
                 return base::Rebind<W, B>(Control::Comonad::extend(k, x));
               })};
  }
  static Control::Comonad::Trans::Env::EnvT<E, W, T> duplicate(const T& t) {
    return extend([](const T& y) { return y; }, t);
  }
};

template <base::SemigroupType E, class W, class A>
  requires Control::Comonad::ComonadApplyType<base::Rebind<W, A>>
struct Control::Comonad::ComonadApply<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : Control::Comonad::ComonadApplyDefaults<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  // e1 <> e2 and x1 <@> x2, both deferred.
  template <class F, class X>
  static auto coApply(const Control::Comonad::Trans::Env::EnvT<E, W, F>& t1,
                      const Control::Comonad::Trans::Env::EnvT<E, W, X>& t2) {
    using B = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    auto x1 = t1.inner;
    auto x2 = t2.inner;
    return Control::Comonad::Trans::Env::EnvT<E, W, B>{
        combined(t1.environment, t2.environment),
        base::Lazy<base::Rebind<W, B>>::deferAfter(x1, x2, [x1, x2] {
          const auto& first = x1.force();
          return base::Rebind<W, B>(Control::Comonad::coApply(first, x2.force()));
        })};
  }

 private:
  static base::Lazy<E> combined(const base::Lazy<E>& e1, const base::Lazy<E>& e2) {
    return base::Lazy<E>::deferAfter(e1, e2, [e1, e2] {
      const E& first = e1.force();
      return E(base::sappend(first, e2.force()));
    });
  }
};

// ---- Transformer tables ---------------------------------------------------------------------

template <class E, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Comonad::Trans::Class::ComonadTrans<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  static constexpr bool isComonadTransTable = true;
  static const base::Rebind<W, A>& lower(const Control::Comonad::Trans::Env::EnvT<E, W, A>& t) {
    return t.inner.force();
  }
};

template <class E, class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Comonad::Hoist::Class::ComonadHoist<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  static constexpr bool isComonadHoistTable = true;
  // n runs when the new inner structure is first used.
  template <class N>
  static auto cohoist(N n, const Control::Comonad::Trans::Env::EnvT<E, W, A>& t) {
    using VA = std::decay_t<std::invoke_result_t<const N&, const base::Rebind<W, A>&>>;
    static_assert(Control::Comonad::ComonadType<VA>, "cohoist: the conversion yields a comonad");
    using V = base::Rebind<VA, base::Hole>;
    return Control::Comonad::Trans::Env::EnvT<E, V, A>{
        t.environment,
        t.inner.map([n = std::move(n)](const base::Rebind<W, A>& x) { return VA(n(x)); })};
  }
};

// ---- Applicative ----------------------------------------------------------------------------

template <base::MonoidType E, class W, class A>
  requires base::ApplicativeType<base::Rebind<W, A>>
struct base::Applicative<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : base::ApplicativeDefaults<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  template <class X>
  using T = Control::Comonad::Trans::Env::EnvT<E, W, X>;

  template <class X>
  static T<X> pure(X x) {
    return T<X>{base::Lazy<E>::defer([] { return base::mempty<E>(); }),
                base::Lazy<base::Rebind<W, X>>::defer(
                    [x = std::move(x)] { return base::Rebind<W, X>(base::pure<W>(x)); })};
  }
  // mappend e1 e2, and the inner liftA2 (which is fmap f x1 <*> x2), both deferred.
  template <class F, class X, class Y>
  static auto liftA2(F f, const T<X>& t1, const T<Y>& t2) {
    using C = std::decay_t<std::invoke_result_t<const F&, const X&, const Y&>>;
    auto x1 = t1.inner;
    auto x2 = t2.inner;
    auto e1 = t1.environment;
    auto e2 = t2.environment;
    // Each field names the two it reads as its prerequisites, so a chain of combined values is
    // forced in Lazy's loop.
    return T<C>{base::Lazy<E>::deferAfter(e1, e2,
                                          [e1, e2] {
                                            const E& first = e1.force();
                                            return E(base::mappend(first, e2.force()));
                                          }),
                base::Lazy<base::Rebind<W, C>>::deferAfter(x1, x2, [f = std::move(f), x1, x2] {
                  const auto& first = x1.force();
                  return base::Rebind<W, C>(base::liftA2(f, first, x2.force()));
                })};
  }
  template <class F, class X>
  static auto ap(const T<F>& t1, const T<X>& t2) {
    return liftA2([](const F& g, const X& x) { return std::invoke(g, x); }, t1, t2);
  }
  template <class X, class Y>
  static T<Y> apRight(const T<X>& t1, const T<Y>& t2) {
    return liftA2([](const X&, const Y& y) { return y; }, t1, t2);
  }
  template <class X, class Y>
  static T<X> apLeft(const T<X>& t1, const T<Y>& t2) {
    return liftA2([](const X& x, const Y&) { return x; }, t1, t2);
  }
};

// ---- Folding and traversal ------------------------------------------------------------------

// Every fold is the inner structure's own, so results, failure texts and the stack use are
// those of the inner container; the environment is never evaluated.
template <class E, class W, class A>
  requires base::FoldableType<base::Rebind<W, A>>
struct base::Foldable<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : base::FoldableDefaults<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  using T = Control::Comonad::Trans::Env::EnvT<E, W, A>;
  using I = base::Foldable<base::Rebind<W, A>>;

  template <class B, class F>
  static B foldr(F&& f, B z, const T& t) {
    return I::foldr(std::forward<F>(f), std::move(z), t.inner.force());
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const T& t) {
    return I::foldr_(std::forward<F>(f), std::move(z), t.inner.force());
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const T& t) {
    return I::foldl(std::forward<F>(f), std::move(z), t.inner.force());
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const T& t) {
    return I::foldl_(std::forward<F>(f), std::move(z), t.inner.force());
  }
  template <class F>
  static auto foldMap(F&& f, const T& t) {
    return I::foldMap(std::forward<F>(f), t.inner.force());
  }
  template <class F>
  static auto foldMap_(F&& f, const T& t) {
    return I::foldMap_(std::forward<F>(f), t.inner.force());
  }
  static A fold(const T& t) { return I::fold(t.inner.force()); }
  template <class F>
  static A foldr1(F&& f, const T& t) {
    return I::foldr1(std::forward<F>(f), t.inner.force());
  }
  template <class F>
  static A foldl1(F&& f, const T& t) {
    return I::foldl1(std::forward<F>(f), t.inner.force());
  }
  static auto toList(const T& t) { return I::toList(t.inner.force()); }
  static bool null(const T& t) { return I::null(t.inner.force()); }
  static std::size_t length(const T& t) { return I::length(t.inner.force()); }
  template <class X>
  static bool elem(const X& x, const T& t) {
    return I::elem(x, t.inner.force());
  }
  static A maximum(const T& t) { return I::maximum(t.inner.force()); }
  static A minimum(const T& t) { return I::minimum(t.inner.force()); }
  static A sum(const T& t) { return I::sum(t.inner.force()); }
  static A product(const T& t) { return I::product(t.inner.force()); }
};

// The inner traversal, its result rewrapped with the same environment (shared).
template <class E, class W, class A>
  requires base::TraversableType<base::Rebind<W, A>>
struct base::Traversable<Control::Comonad::Trans::Env::EnvT<E, W, A>>
    : base::TraversableDefaults<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  template <class F>
  static auto traverse(F&& f, const Control::Comonad::Trans::Env::EnvT<E, W, A>& t) {
    auto r = base::traverse(std::forward<F>(f), t.inner.force());  // G<W<B>>
    using WB = base::ElementOf<decltype(r)>;
    using B = base::ElementOf<WB>;
    return base::fmap(
        [e = t.environment](const WB& y) {
          return Control::Comonad::Trans::Env::EnvT<E, W, B>{e, y};
        },
        r);
  }
};

// ---- Reflection -----------------------------------------------------------------------------

template <base::GenericType E, class W, base::GenericType A>
  requires base::GenericType<base::Rebind<W, A>> && base::GenericType<base::Rebind<W, base::Unit>>
struct base::Generic<Control::Comonad::Trans::Env::EnvT<E, W, A>> {
  using T = Control::Comonad::Trans::Env::EnvT<E, W, A>;
  using Inner = base::Rebind<W, A>;

  // EnvT applied to the descriptions of e, w (read off w applied to the unit type) and a.
  static base::TypeRep typeRep() {
    auto w = base::Generic<base::Rebind<W, base::Unit>>::typeRep().dropArgs(1);
    return base::TypeRep(
        Control::Comonad::Trans::Env::detail::envTTyCon(),
        {base::Generic<E>::typeRep(), w ? *w : base::TypeRep(), base::Generic<A>::typeRep()});
  }
  static base::DataType dataTypeOf() { return Control::Comonad::Trans::Env::envTDataType(); }
  static base::Constructor toConstr(const T&) { return Control::Comonad::Trans::Env::envTConstr(); }
  static std::vector<base::AnyData> fieldValues(const T& t) {
    return {base::AnyData(t.environment.force()), base::AnyData(t.inner.force())};
  }
  static T gunfold(const base::Constructor& c, base::FieldReader& r) {
    // index() raises for a constructor of a type that is not algebraic.
    if (c.index() != 1) Control::Comonad::Trans::Env::detail::gunfoldOtherIndex();
    E e = r.read<E>();
    return T{std::move(e), r.read<Inner>()};
  }
  // Matches the partly applied type EnvT e w.
  static bool dataCast1(const base::TypeRep& wanted) { return base::castsAs(typeRep(), wanted, 1); }
};
