// Traversal (Traversable: traverse, sequenceA, mapM, sequence). Traversable<TA> is the table of
// a container type T<A>; the free functions dispatch to it. The applicative is the one the
// function returns: traverse(f, t) with f(const A&) -> G<B> gives G<T<B>>, the effects
// combined in element order. A table supplies traverse and derives from TraversableDefaults:
// sequenceA is traverse with the identity, mapM is traverse and sequence is sequenceA.
//
// The sequences (std::vector, base::List, base::NonEmpty) call f on each element in order and
// fold each effect into the accumulated one at once with liftA2, so a traversal is a loop
// whatever the length; the result is built from a reversed list at the end. A list-valued
// accumulator is settled after each step so that nothing deferred piles up behind it.
// Instances: std::optional, std::vector, base::List, base::NonEmpty, std::pair<E, A> (the
// second component), base::Identity, base::Const.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Types.hpp"

namespace base {

template <class TA, class Enable = void>
struct Traversable;

template <class TA>
concept TraversableType = FunctorType<TA> && FoldableType<TA> && requires {
  Traversable<std::remove_cvref_t<TA>>::isTraversableTable;
};

template <class TA, class Self = Traversable<TA>>
struct TraversableDefaults {
  static constexpr bool isTraversableTable = true;

  static auto sequenceA(const TA& t) {
    return Self::traverse([](const ElementOf<TA>& g) -> const ElementOf<TA>& { return g; }, t);
  }
  template <class F>
  static auto mapM(F&& f, const TA& t) {
    return Self::traverse(std::forward<F>(f), t);
  }
  static auto sequence(const TA& t) { return Self::sequenceA(t); }
};

template <class F, TraversableType TA>
auto traverse(F&& f, const TA& t) {
  return Traversable<TA>::traverse(std::forward<F>(f), t);
}
template <TraversableType TA>
auto sequenceA(const TA& t) {
  return Traversable<TA>::sequenceA(t);
}
template <class F, TraversableType TA>
auto mapM(F&& f, const TA& t) {
  return Traversable<TA>::mapM(std::forward<F>(f), t);
}
template <TraversableType TA>
auto sequence(const TA& t) {
  return Traversable<TA>::sequence(t);
}

namespace detail {

// The effect type f returns for an element of TA, and the result element type B.
template <class F, class TA>
using EffectOf = std::decay_t<std::invoke_result_t<F&, const ElementOf<TA>&>>;

template <class X>
void settle(const X&) {}
// Forces a list's spine and elements (not deeper), so a later step never walks a chain of
// deferred steps behind it.
template <class X>
void settle(const List<X>& xs) {
  for (const X& x : xs) (void)x;
}
template <class X>
void settle(const NonEmpty<X>& xs) {
  detail::settle(xs.toList());
}

// Runs f over a sequence in order, combining each effect into the accumulated one at once,
// and turns the images (gathered as a reversed list) into the result with finish.
template <class GB, class F, class Seq, class Finish>
auto traverseSequence(F& f, const Seq& xs, Finish finish) {
  using B = ElementOf<GB>;
  using GL = Rebind<GB, List<B>>;
  GL acc = Applicative<GL>::pure(List<B>());
  for (const auto& x : xs) {
    GB effect = std::invoke(f, x);
    acc = Applicative<GL>::liftA2(
        [](const List<B>& rev, const B& b) { return List<B>::cons(b, rev); }, acc, effect);
    detail::settle(acc);
  }
  return Functor<GL>::fmap(finish, acc);
}

}  // namespace detail

// ---- Instances -----------------------------------------------------------------------------

template <class A>
struct Traversable<List<A>> : TraversableDefaults<List<A>> {
  template <class F>
  static auto traverse(F&& f, const List<A>& xs) {
    using B = ElementOf<detail::EffectOf<F, List<A>>>;
    return detail::traverseSequence<detail::EffectOf<F, List<A>>>(
        f, xs, [](const List<B>& rev) { return rev.reverse(); });
  }
};

template <class A>
struct Traversable<NonEmpty<A>> : TraversableDefaults<NonEmpty<A>> {
  template <class F>
  static auto traverse(F&& f, const NonEmpty<A>& xs) {
    using B = ElementOf<detail::EffectOf<F, NonEmpty<A>>>;
    return detail::traverseSequence<detail::EffectOf<F, NonEmpty<A>>>(
        f, xs, [](const List<B>& rev) { return *NonEmpty<B>::fromList(rev.reverse()); });
  }
};

template <class A, class Alloc>
struct Traversable<std::vector<A, Alloc>> : TraversableDefaults<std::vector<A, Alloc>> {
  template <class F>
  static auto traverse(F&& f, const std::vector<A, Alloc>& xs) {
    using B = ElementOf<detail::EffectOf<F, std::vector<A, Alloc>>>;
    return detail::traverseSequence<detail::EffectOf<F, std::vector<A, Alloc>>>(
        f, xs, [n = xs.size()](const List<B>& rev) {
          std::vector<B> out;
          out.reserve(n);
          for (const B& b : rev) out.push_back(b);
          std::reverse(out.begin(), out.end());
          return out;
        });
  }
};

template <class A>
struct Traversable<std::optional<A>> : TraversableDefaults<std::optional<A>> {
  template <class F>
  static auto traverse(F&& f, const std::optional<A>& x) {
    using GB = detail::EffectOf<F, std::optional<A>>;
    using B = ElementOf<GB>;
    if (!x) return Applicative<GB>::pure(std::optional<B>());
    return Functor<GB>::fmap([](const B& b) { return std::optional<B>(b); }, std::invoke(f, *x));
  }
};

template <class E, class A>
struct Traversable<std::pair<E, A>> : TraversableDefaults<std::pair<E, A>> {
  template <class F>
  static auto traverse(F&& f, const std::pair<E, A>& p) {
    using GB = detail::EffectOf<F, std::pair<E, A>>;
    using B = ElementOf<GB>;
    return Functor<GB>::fmap([e = p.first](const B& b) { return std::pair<E, B>(e, b); },
                             std::invoke(f, p.second));
  }
};

template <class A>
struct Traversable<Identity<A>> : TraversableDefaults<Identity<A>> {
  template <class F>
  static auto traverse(F&& f, const Identity<A>& x) {
    using GB = detail::EffectOf<F, Identity<A>>;
    using B = ElementOf<GB>;
    return Functor<GB>::fmap([](const B& b) { return Identity<B>{b}; }, std::invoke(f, x.value));
  }
};

// No element, so no call of f: pure of the same held value.
template <class C, class A>
struct Traversable<Const<C, A>> : TraversableDefaults<Const<C, A>> {
  template <class F>
  static auto traverse(F&&, const Const<C, A>& x) {
    using GB = detail::EffectOf<F, Const<C, A>>;
    using B = ElementOf<GB>;
    return Applicative<GB>::pure(Const<C, B>{x.value});
  }
};

}  // namespace base
