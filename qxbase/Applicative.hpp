// Applicative combination, sequencing and choice, each a table of operations specialised per
// container type, with free functions in base that dispatch on the first container argument.
//
// Applicative<FA> (requires Functor):
//   pure<F<Hole>>(x)      the container with the one value x (the operator-free `pure`);
//   liftA2(f, fa, fb)     f(const A&, const B&) -> C over every pairing the container defines;
//   ap(ff, fa)            liftA2 of application (<*>);
//   apRight(fa, fb)       keeps fb's values (*>);  apLeft(fa, fb): keeps fa's values (<*).
// Monad<MA> (requires Applicative):
//   bind(m, k)            k(const A&) -> M<B> (>>=);  then(ma, mb): bind ignoring the value (>>);
//   return_<M<Hole>>(x)   pure.
// Alternative<FA> (requires Applicative):
//   empty<F<A>>()         the container with nothing;  alt(a, b): choice (<|>);
//   some(v), many(v)      one-or-more and zero-or-more repetitions, as F<base::List<A>>. They
//                         terminate only when v has no element: some(v) is then empty and
//                         many(v) is pure of the empty list. For a v with an element the
//                         repetition has no finite result, and both are broken contracts
//                         ("some: no finite result for a non-empty argument", "many: ...").
// Tables derive from ApplicativeDefaults (ap, apRight, apLeft from liftA2), MonadDefaults
// (then from bind, return_ from pure) and AlternativeDefaults (some, many, for Foldable types).
// An operation that makes a container from no container names the container with Hole:
// base::pure<std::optional<base::Hole>>(3) is std::optional<int>(3).
// Instances: std::optional, std::vector, base::List (lazy), base::NonEmpty, base::Identity,
// std::pair<E, A> when E is a Monoid (the first components combine with <>, left first),
// base::Const<M, A> when M is a Monoid (Applicative only). Alternative: std::optional,
// std::vector, base::List.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Types.hpp"

namespace base {

template <class FA, class Enable = void>
struct Applicative;
template <class MA, class Enable = void>
struct Monad;
template <class FA, class Enable = void>
struct Alternative;

template <class FA>
concept ApplicativeType = FunctorType<FA> && requires {
  Applicative<std::remove_cvref_t<FA>>::isApplicativeTable;
};
template <class MA>
concept MonadType = ApplicativeType<MA> && requires {
  Monad<std::remove_cvref_t<MA>>::isMonadTable;
};
template <class FA>
concept AlternativeType = ApplicativeType<FA> && requires {
  Alternative<std::remove_cvref_t<FA>>::isAlternativeTable;
};

template <class FA, class Self = Applicative<FA>>
struct ApplicativeDefaults {
  static constexpr bool isApplicativeTable = true;

  template <class FF, class FX>
  static auto ap(const FF& ff, const FX& fx) {
    return Self::liftA2(
        [](const ElementOf<FF>& g, const ElementOf<FX>& x) { return std::invoke(g, x); }, ff, fx);
  }
  template <class FX, class FY>
  static FY apRight(const FX& fx, const FY& fy) {
    return Self::liftA2([](const ElementOf<FX>&, const ElementOf<FY>& y) { return y; }, fx, fy);
  }
  template <class FX, class FY>
  static FX apLeft(const FX& fx, const FY& fy) {
    return Self::liftA2([](const ElementOf<FX>& x, const ElementOf<FY>&) { return x; }, fx, fy);
  }
};

template <class MA, class Self = Monad<MA>>
struct MonadDefaults {
  static constexpr bool isMonadTable = true;

  template <class MB>
  static MB then(const MA& ma, const MB& mb) {
    return Self::bind(ma, [mb](const ElementOf<MA>&) { return mb; });
  }
  template <class X>
  static auto return_(X x) {
    return Applicative<MA>::pure(std::move(x));
  }
};

template <class FA, class Self = Alternative<FA>>
struct AlternativeDefaults {
  static constexpr bool isAlternativeTable = true;

  static Rebind<FA, List<ElementOf<FA>>> some(const FA& v) {
    if (!base::null(v)) raise("some: no finite result for a non-empty argument");
    return Alternative<Rebind<FA, List<ElementOf<FA>>>>::empty();
  }
  static Rebind<FA, List<ElementOf<FA>>> many(const FA& v) {
    if (!base::null(v)) raise("many: no finite result for a non-empty argument");
    return Applicative<FA>::pure(List<ElementOf<FA>>());
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <class FH, class X>
  requires ApplicativeType<FH>
auto pure(X&& x) { return Applicative<FH>::pure(std::decay_t<X>(std::forward<X>(x))); }
template <ApplicativeType FF, class FX>
auto ap(const FF& ff, const FX& fx) {
  return Applicative<FF>::ap(ff, fx);
}
template <class F, ApplicativeType FX, class FY>
auto liftA2(F&& f, const FX& fx, const FY& fy) {
  return Applicative<FX>::liftA2(std::forward<F>(f), fx, fy);
}
template <ApplicativeType FX, class FY>
FY apRight(const FX& fx, const FY& fy) {
  return Applicative<FX>::apRight(fx, fy);
}
template <ApplicativeType FX, class FY>
FX apLeft(const FX& fx, const FY& fy) {
  return Applicative<FX>::apLeft(fx, fy);
}

template <MonadType MA, class K>
auto bind(const MA& m, K&& k) {
  return Monad<MA>::bind(m, std::forward<K>(k));
}
template <MonadType MA, class MB>
MB then(const MA& ma, const MB& mb) {
  return Monad<MA>::then(ma, mb);
}
template <class MH, class X>
  requires MonadType<MH>
auto return_(X&& x) { return Monad<MH>::return_(std::decay_t<X>(std::forward<X>(x))); }

template <class FA>
  requires AlternativeType<FA> FA empty() { return Alternative<FA>::empty(); }
template <AlternativeType FA>
FA alt(const FA& a, const FA& b) {
  return Alternative<FA>::alt(a, b);
}
template <AlternativeType FA>
auto some(const FA& v) {
  return Alternative<FA>::some(v);
}
template <AlternativeType FA>
auto many(const FA& v) {
  return Alternative<FA>::many(v);
}

// ---- std::optional -------------------------------------------------------------------------

template <class A>
struct Applicative<std::optional<A>> : ApplicativeDefaults<std::optional<A>> {
  template <class X>
  static std::optional<X> pure(X x) {
    return std::optional<X>(std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const std::optional<X>& a, const std::optional<Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    if (a && b) return std::optional<C>(std::invoke(f, *a, *b));
    return std::optional<C>();
  }
  template <class X, class Y>
  static std::optional<Y> apRight(const std::optional<X>& a, const std::optional<Y>& b) {
    return a ? b : std::optional<Y>();
  }
  template <class X, class Y>
  static std::optional<X> apLeft(const std::optional<X>& a, const std::optional<Y>& b) {
    return b ? a : std::optional<X>();
  }
};
template <class A>
struct Monad<std::optional<A>> : MonadDefaults<std::optional<A>> {
  template <class K>
  static auto bind(const std::optional<A>& m, K&& k) {
    using MB = std::decay_t<std::invoke_result_t<K&, const A&>>;
    return m ? MB(std::invoke(k, *m)) : MB();
  }
};
template <class A>
struct Alternative<std::optional<A>> : AlternativeDefaults<std::optional<A>> {
  static std::optional<A> empty() { return std::nullopt; }
  static std::optional<A> alt(const std::optional<A>& a, const std::optional<A>& b) {
    return a ? a : b;
  }
};

// ---- std::vector: every pairing, the first argument's elements outermost --------------------

template <class A, class Alloc>
struct Applicative<std::vector<A, Alloc>> : ApplicativeDefaults<std::vector<A, Alloc>> {
  template <class X>
  static std::vector<X> pure(X x) {
    std::vector<X> out;
    out.push_back(std::move(x));
    return out;
  }
  template <class F, class X, class AX, class Y, class AY>
  static auto liftA2(F&& f, const std::vector<X, AX>& a, const std::vector<Y, AY>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    std::vector<C> out;
    // A count of pairings beyond SIZE_MAX is refused as reserve refuses one beyond max_size(),
    // instead of wrapping to a small reservation.
    std::size_t n;
    if (__builtin_mul_overflow(a.size(), b.size(), &n)) throw std::length_error("vector too large");
    out.reserve(n);
    for (const X& x : a)
      for (const Y& y : b) out.push_back(std::invoke(f, x, y));
    return out;
  }
};
template <class A, class Alloc>
struct Monad<std::vector<A, Alloc>> : MonadDefaults<std::vector<A, Alloc>> {
  template <class K>
  static auto bind(const std::vector<A, Alloc>& m, K&& k) {
    using MB = std::decay_t<std::invoke_result_t<K&, const A&>>;
    MB out;
    for (const A& x : m) {
      MB part = std::invoke(k, x);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }
};
template <class A, class Alloc>
struct Alternative<std::vector<A, Alloc>> : AlternativeDefaults<std::vector<A, Alloc>> {
  static std::vector<A, Alloc> empty() { return {}; }
  static std::vector<A, Alloc> alt(const std::vector<A, Alloc>& a, const std::vector<A, Alloc>& b) {
    return Semigroup<std::vector<A, Alloc>>::sappend(a, b);
  }
};

// ---- base::List: every pairing, lazily; elements are read only when a result needs them ----

template <class A>
struct Applicative<List<A>> : ApplicativeDefaults<List<A>> {
  template <class X>
  static List<X> pure(X x) {
    return List<X>::singleton(std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const List<X>& a, const List<Y>& b) {
    using C = std::decay_t<std::invoke_result_t<const std::decay_t<F>&, const X&, const Y&>>;
    auto fn = base::makeShared<std::decay_t<F>>(std::forward<F>(f));
    return a.concatMapLazy([fn, b](const Lazy<X>& x) {
      return b.mapLazy([fn, x](const Lazy<Y>& y) {
        return Lazy<C>::deferAfter(x, y, [fn, x, y] {
          const X& first = x.force();
          return (*fn)(first, y.force());
        });
      });
    });
  }
  // b once for each element of a; a's elements are not read.
  template <class X, class Y>
  static List<Y> apRight(const List<X>& a, const List<Y>& b) {
    return a.concatMapLazy([b](const Lazy<X>&) { return b; });
  }
  // Each element of a, as stored, repeated once for each element of b.
  template <class X, class Y>
  static List<X> apLeft(const List<X>& a, const List<Y>& b) {
    return a.concatMapLazy(
        [b](const Lazy<X>& x) { return b.mapLazy([x](const Lazy<Y>&) { return x; }); });
  }
};
template <class A>
struct Monad<List<A>> : MonadDefaults<List<A>> {
  template <class K>
  static auto bind(const List<A>& m, K&& k) {
    return m.concatMap(std::forward<K>(k));
  }
  template <class MB>
  static MB then(const List<A>& ma, const MB& mb) {
    return Applicative<List<A>>::apRight(ma, mb);
  }
};
template <class A>
struct Alternative<List<A>> : AlternativeDefaults<List<A>> {
  static List<A> empty() { return {}; }
  static List<A> alt(const List<A>& a, const List<A>& b) { return a.append(b); }
};

// ---- base::NonEmpty: as its elements' List, which is never empty ---------------------------

template <class A>
struct Applicative<NonEmpty<A>> : ApplicativeDefaults<NonEmpty<A>> {
  template <class X>
  static NonEmpty<X> pure(X x) {
    return NonEmpty<X>(std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const NonEmpty<X>& a, const NonEmpty<Y>& b) {
    return nonEmpty(Applicative<List<X>>::liftA2(std::forward<F>(f), a.toList(), b.toList()));
  }
  template <class X, class Y>
  static NonEmpty<Y> apRight(const NonEmpty<X>& a, const NonEmpty<Y>& b) {
    return nonEmpty(Applicative<List<X>>::apRight(a.toList(), b.toList()));
  }
  template <class X, class Y>
  static NonEmpty<X> apLeft(const NonEmpty<X>& a, const NonEmpty<Y>& b) {
    return nonEmpty(Applicative<List<X>>::apLeft(a.toList(), b.toList()));
  }
  template <class C>
  static NonEmpty<C> nonEmpty(const List<C>& xs) {
    return *NonEmpty<C>::fromList(xs);
  }
};
template <class A>
struct Monad<NonEmpty<A>> : MonadDefaults<NonEmpty<A>> {
  template <class K>
  static auto bind(const NonEmpty<A>& m, K&& k) {
    using MB = std::decay_t<std::invoke_result_t<const std::decay_t<K>&, const A&>>;
    using B = ElementOf<MB>;
    auto fn = base::makeShared<std::decay_t<K>>(std::forward<K>(k));
    List<B> all = m.toList().concatMap([fn](const A& x) { return (*fn)(x).toList(); });
    return *MB::fromList(all);
  }
};

// ---- base::Identity ------------------------------------------------------------------------

template <class A>
struct Applicative<Identity<A>> : ApplicativeDefaults<Identity<A>> {
  template <class X>
  static Identity<X> pure(X x) {
    return Identity<X>{std::move(x)};
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const Identity<X>& a, const Identity<Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    return Identity<C>{std::invoke(f, a.value, b.value)};
  }
};
template <class A>
struct Monad<Identity<A>> : MonadDefaults<Identity<A>> {
  template <class K>
  static auto bind(const Identity<A>& m, K&& k) {
    return std::invoke(k, m.value);
  }
};

// ---- std::pair<E, A> with a Monoid E: the first components combine, left first -------------

template <MonoidType E, class A>
struct Applicative<std::pair<E, A>> : ApplicativeDefaults<std::pair<E, A>> {
  template <class X>
  static std::pair<E, X> pure(X x) {
    return std::pair<E, X>(Monoid<E>::mempty(), std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const std::pair<E, X>& a, const std::pair<E, Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    return std::pair<E, C>(Monoid<E>::mappend(a.first, b.first),
                           std::invoke(f, a.second, b.second));
  }
};
template <MonoidType E, class A>
struct Monad<std::pair<E, A>> : MonadDefaults<std::pair<E, A>> {
  template <class K>
  static auto bind(const std::pair<E, A>& m, K&& k) {
    auto r = std::invoke(k, m.second);
    return decltype(r)(Monoid<E>::mappend(m.first, r.first), std::move(r.second));
  }
};

// ---- base::Const<M, A> with a Monoid M: the held values combine, left first ----------------

template <MonoidType M, class A>
struct Applicative<Const<M, A>> : ApplicativeDefaults<Const<M, A>> {
  template <class X>
  static Const<M, X> pure(X) {
    return Const<M, X>{Monoid<M>::mempty()};
  }
  template <class F, class X, class Y>
  static auto liftA2(F&&, const Const<M, X>& a, const Const<M, Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    return Const<M, C>{Monoid<M>::mappend(a.value, b.value)};
  }
};

}  // namespace base
