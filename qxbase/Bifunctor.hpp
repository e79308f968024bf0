// Two-sided mapping and folding, and the one-sided container tables of the sums.
//
// Bifunctor<P> is the table of a two-argument type P = T<A, B>:
//   bimap(f, g, p)      T<C, D>: f(const A&) -> C on the first side, g(const B&) -> D on the
//                       second;  first(f, p): T<C, B>;  second(g, p): T<A, D>.
// A table writes bimap, or first and second, and derives from BifunctorDefaults, which gives
// the others; one that writes neither fails to compile (qxbase/DefaultSlot.hpp).
// Bifoldable<P>:
//   bifoldr(f, g, z, p) f(const A&, const Lazy<C>& rest) -> C, g(const B&, const Lazy<C>&) -> C;
//                       lazy right fold over the values in constructor order (first side
//                       first).
//   bifoldl(f, g, z, p) f(const Lazy<C>& acc, const A&) -> C, g likewise; lazy left fold.
//   bifoldMap(f, g, p)  f(const A&) -> M, g(const B&) -> M; called in value order, combined
//                       f(a) <> (g(b) <> mempty).
// A table writes bifoldr and derives from BifoldableDefaults.
// Instances: std::pair, base::Either, base::These, base::Const (its held value is the first
// side; the second side has no value).
//
// Functor, Foldable and Traversable of Either<A, B> act on the Right value (a Left passes
// through untouched) and those of These<A, B> on the second value (This passes through).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/DefaultSlot.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Traversable.hpp"

namespace base {

template <class P, class Enable = void>
struct Bifunctor;
template <class P, class Enable = void>
struct Bifoldable;

template <class P>
concept BifunctorType = requires {
  Bifunctor<std::remove_cvref_t<P>>::isBifunctorTable;
};
template <class P>
concept BifoldableType = requires {
  Bifoldable<std::remove_cvref_t<P>>::isBifoldableTable;
};

namespace detail {
// The two argument types of T<A, B>.
template <class P>
struct BiArgs;
template <template <class, class> class T, class A, class B>
struct BiArgs<T<A, B>> {
  using First = A;
  using Second = B;
};
struct SameValue {
  template <class X>
  const X& operator()(const X& x) const noexcept {
    return x;
  }
};
}  // namespace detail

template <class P, class Self = Bifunctor<P>>
struct BifunctorDefaults {
  static constexpr bool isBifunctorTable = true;

  template <class F, class G>
  static auto bimap(F&& f, G&& g, const P& p, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::first(f, p, DefaultSlot()); },
        "a Bifunctor table defines bimap, or first and second");
    auto q = Self::second(std::forward<G>(g), p);
    return Bifunctor<decltype(q)>::first(std::forward<F>(f), q);
  }
  template <class F>
  static auto first(F&& f, const P& p, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::bimap(f, detail::SameValue{}, p, DefaultSlot()); },
        "a Bifunctor table defines bimap, or first and second");
    return Self::bimap(std::forward<F>(f), detail::SameValue{}, p);
  }
  template <class G>
  static auto second(G&& g, const P& p, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::bimap(detail::SameValue{}, g, p, DefaultSlot()); },
        "a Bifunctor table defines bimap, or first and second");
    return Self::bimap(detail::SameValue{}, std::forward<G>(g), p);
  }
};

template <class P, class Self = Bifoldable<P>>
struct BifoldableDefaults {
  using A = typename detail::BiArgs<P>::First;
  using B = typename detail::BiArgs<P>::Second;
  static constexpr bool isBifoldableTable = true;

  template <class F, class G>
  static auto bifoldMap(F&& f, G&& g, const P& p) {
    using M = std::decay_t<std::invoke_result_t<F&, const A&>>;
    std::vector<M> images;
    for (const auto& v : values(p))
      images.push_back(v.isLeft() ? std::invoke(f, *v.leftValue())
                                  : std::invoke(g, *v.rightValue()));
    M acc = Monoid<M>::mempty();
    for (auto it = images.rbegin(); it != images.rend(); ++it) acc = Monoid<M>::mappend(*it, acc);
    return acc;
  }

  // As foldl: the last step is applied here, the earlier ones wait in a deferred chain.
  template <class C, class F, class G>
  static C bifoldl(F&& f, G&& g, C z, const P& p) {
    auto fs = base::makeShared<std::pair<std::decay_t<F>, std::decay_t<G>>>(std::forward<F>(f),
                                                                            std::forward<G>(g));
    auto step = [fs](const Lazy<C>& acc, const Either<A, B>& v) -> C {
      return v.isLeft() ? fs->first(acc, *v.leftValue()) : fs->second(acc, *v.rightValue());
    };
    const auto vs = values(p);
    Lazy<C> acc(std::move(z));
    if (vs.empty()) return acc.force();
    for (std::size_t k = 0; k + 1 < vs.size(); ++k) {
      Lazy<C> prev = acc;
      acc = Lazy<C>::deferAfter(prev, [step, prev, v = vs[k]] { return step(prev, v); });
    }
    return step(acc, vs.back());
  }

 private:
  // The values in order, each tagged with its side.
  static std::vector<Either<A, B>> values(const P& p) {
    using V = std::vector<Either<A, B>>;
    return Self::bifoldr(
        [](const A& a, const Lazy<V>& rest) {
          V out{Either<A, B>(Left<A>(a))};
          const V& more = rest.force();
          out.insert(out.end(), more.begin(), more.end());
          return out;
        },
        [](const B& b, const Lazy<V>& rest) {
          V out{Either<A, B>(Right<B>(b))};
          const V& more = rest.force();
          out.insert(out.end(), more.begin(), more.end());
          return out;
        },
        V{}, p);
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <class F, class G, BifunctorType P>
auto bimap(F&& f, G&& g, const P& p) {
  return Bifunctor<P>::bimap(std::forward<F>(f), std::forward<G>(g), p);
}
template <class F, BifunctorType P>
auto first(F&& f, const P& p) {
  return Bifunctor<P>::first(std::forward<F>(f), p);
}
template <class G, BifunctorType P>
auto second(G&& g, const P& p) {
  return Bifunctor<P>::second(std::forward<G>(g), p);
}
template <class F, class G, BifoldableType P>
auto bifoldMap(F&& f, G&& g, const P& p) {
  return Bifoldable<P>::bifoldMap(std::forward<F>(f), std::forward<G>(g), p);
}
template <class F, class G, class C, BifoldableType P>
C bifoldr(F&& f, G&& g, C z, const P& p) {
  return Bifoldable<P>::bifoldr(std::forward<F>(f), std::forward<G>(g), std::move(z), p);
}
template <class F, class G, class C, BifoldableType P>
C bifoldl(F&& f, G&& g, C z, const P& p) {
  return Bifoldable<P>::bifoldl(std::forward<F>(f), std::forward<G>(g), std::move(z), p);
}

namespace detail {
template <class F, class A>
using BiMapped = std::decay_t<std::invoke_result_t<F&, const A&>>;
}  // namespace detail

namespace detail {
// Folds of a container with at most one element, reached by Self::element (null when absent).
template <class TA, class Self>
struct AtMostOneFoldable : FoldableDefaults<TA, Foldable<TA>> {
  using B = ElementOf<TA>;
  template <class C, class F>
  static C foldr(F&& f, C z, const TA& x) {
    if (const B* b = Self::element(x)) return std::invoke(f, *b, Lazy<C>(std::move(z)));
    return z;
  }
  template <class C, class F>
  static C foldl_(F&& f, C z, const TA& x) {
    if (const B* b = Self::element(x)) return std::invoke(f, std::move(z), *b);
    return z;
  }
  static List<B> toList(const TA& x) {
    if (const B* b = Self::element(x)) return List<B>::singleton(*b);
    return {};
  }
  static bool null(const TA& x) noexcept { return !Self::element(x); }
  static std::size_t length(const TA& x) noexcept { return Self::element(x) ? 1 : 0; }
};
}  // namespace detail

// ---- std::pair -----------------------------------------------------------------------------

template <class A, class B>
struct Bifunctor<std::pair<A, B>> : BifunctorDefaults<std::pair<A, B>> {
  template <class F, class G>
  static auto bimap(F&& f, G&& g, const std::pair<A, B>& p) {
    return std::pair<detail::BiMapped<F, A>, detail::BiMapped<G, B>>(std::invoke(f, p.first),
                                                                     std::invoke(g, p.second));
  }
};

// The second value's step is deferred with copies of what it needs, since the rest may be
// kept past the call.
template <class A, class B>
struct Bifoldable<std::pair<A, B>> : BifoldableDefaults<std::pair<A, B>> {
  template <class C, class F, class G>
  static C bifoldr(F&& f, G&& g, C z, const std::pair<A, B>& p) {
    return std::invoke(f, p.first,
                       Lazy<C>::defer([g = std::decay_t<G>(std::forward<G>(g)), b = p.second,
                                       z = std::move(z)] { return g(b, Lazy<C>(z)); }));
  }
};

// ---- base::Either --------------------------------------------------------------------------

template <class A, class B>
struct Bifunctor<Either<A, B>> : BifunctorDefaults<Either<A, B>> {
  template <class F, class G>
  static auto bimap(F&& f, G&& g, const Either<A, B>& e) {
    using R = Either<detail::BiMapped<F, A>, detail::BiMapped<G, B>>;
    if (const A* a = e.leftValue()) return R(Left(std::invoke(f, *a)));
    return R(Right(std::invoke(g, *e.rightValue())));
  }
};

template <class A, class B>
struct Bifoldable<Either<A, B>> : BifoldableDefaults<Either<A, B>> {
  template <class C, class F, class G>
  static C bifoldr(F&& f, G&& g, C z, const Either<A, B>& e) {
    if (const A* a = e.leftValue()) return std::invoke(f, *a, Lazy<C>(std::move(z)));
    return std::invoke(g, *e.rightValue(), Lazy<C>(std::move(z)));
  }
};

template <class A, class B>
struct Functor<Either<A, B>> : FunctorDefaults<Either<A, B>> {
  template <class F>
  static auto fmap(F&& f, const Either<A, B>& e) {
    using R = Either<A, detail::BiMapped<F, B>>;
    if (const A* a = e.leftValue()) return R(Left<A>(*a));
    return R(Right(std::invoke(f, *e.rightValue())));
  }
};

template <class A, class B>
struct Foldable<Either<A, B>> : detail::AtMostOneFoldable<Either<A, B>, Foldable<Either<A, B>>> {
  static const B* element(const Either<A, B>& e) noexcept { return e.rightValue(); }
};

// A Left calls nothing and gives pure of itself.
template <class A, class B>
struct Traversable<Either<A, B>> : TraversableDefaults<Either<A, B>> {
  template <class F>
  static auto traverse(F&& f, const Either<A, B>& e) {
    using GD = detail::EffectOf<F, Either<A, B>>;
    using D = ElementOf<GD>;
    using R = Either<A, D>;
    if (const A* a = e.leftValue()) return Applicative<GD>::pure(R(Left<A>(*a)));
    return Functor<GD>::fmap([](const D& d) { return R(Right<D>(d)); },
                             std::invoke(f, *e.rightValue()));
  }
};

// ---- base::These ---------------------------------------------------------------------------

template <class A, class B>
struct Bifunctor<These<A, B>> : BifunctorDefaults<These<A, B>> {
  template <class F, class G>
  static auto bimap(F&& f, G&& g, const These<A, B>& t) {
    return t.bimap(std::forward<F>(f), std::forward<G>(g));
  }
};

template <class A, class B>
struct Bifoldable<These<A, B>> : BifoldableDefaults<These<A, B>> {
  template <class C, class F, class G>
  static C bifoldr(F&& f, G&& g, C z, const These<A, B>& t) {
    if (!t.isThese()) {
      if (const A* a = t.here()) return std::invoke(f, *a, Lazy<C>(std::move(z)));
      return std::invoke(g, *t.there(), Lazy<C>(std::move(z)));
    }
    return std::invoke(f, *t.here(),
                       Lazy<C>::defer([g = std::decay_t<G>(std::forward<G>(g)), b = *t.there(),
                                       z = std::move(z)] { return g(b, Lazy<C>(z)); }));
  }
};

template <class A, class B>
struct Functor<These<A, B>> : FunctorDefaults<These<A, B>> {
  template <class F>
  static auto fmap(F&& f, const These<A, B>& t) {
    return t.bimap(detail::SameValue{}, std::forward<F>(f));
  }
};

template <class A, class B>
struct Foldable<These<A, B>> : detail::AtMostOneFoldable<These<A, B>, Foldable<These<A, B>>> {
  static const B* element(const These<A, B>& t) noexcept { return t.there(); }
};

// This calls nothing and gives pure of itself; These keeps its first value beside f's result.
template <class A, class B>
struct Traversable<These<A, B>> : TraversableDefaults<These<A, B>> {
  template <class F>
  static auto traverse(F&& f, const These<A, B>& t) {
    using GD = detail::EffectOf<F, These<A, B>>;
    using D = ElementOf<GD>;
    using R = These<A, D>;
    if (t.isThis()) return Applicative<GD>::pure(R(This<A>(*t.here())));
    if (t.isThat())
      return Functor<GD>::fmap([](const D& d) { return R(That<D>(d)); },
                               std::invoke(f, *t.there()));
    return Functor<GD>::fmap([a = *t.here()](const D& d) { return R(a, d); },
                             std::invoke(f, *t.there()));
  }
};

// ---- base::Const: the held value is the first side -----------------------------------------

template <class C0, class A>
struct Bifunctor<Const<C0, A>> : BifunctorDefaults<Const<C0, A>> {
  template <class F, class G>
  static auto bimap(F&& f, G&&, const Const<C0, A>& x) {
    return Const<detail::BiMapped<F, C0>, detail::BiMapped<G, A>>{std::invoke(f, x.value)};
  }
};

template <class C0, class A>
struct Bifoldable<Const<C0, A>> : BifoldableDefaults<Const<C0, A>> {
  template <class C, class F, class G>
  static C bifoldr(F&& f, G&&, C z, const Const<C0, A>& x) {
    return std::invoke(f, x.value, Lazy<C>(std::move(z)));
  }
};

}  // namespace base
