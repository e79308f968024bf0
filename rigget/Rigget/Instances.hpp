// The container tables of List<A>:
//   Semigroup, Monoid  sappend(a, b) copies a in front of b itself, and is a itself when b is
//                      Nil; sconcat, mconcat nest to the right (computed from the last list);
//                      stimes doubles; mempty is Nil. mplus and mzero are the same.
//   Functor            fmap applies f in order; as(x, l) repeats x as often as l is long.
//   Foldable           foldr hands f the rest of the fold as a Lazy (f may stop early);
//                      foldr_, foldl_, length, elem, sum, product, maximum, minimum are
//                      loops; toList makes the sequence's cells as they are read.
//   Traversable        the actions in order, then combined from the last with liftA2 of
//                      Cons, ending in pure Nil: effects run in list order.
//   Applicative, Apply every function applied to every value (functions outermost); the
//                      results are built from both lists reversed, so the calls run from
//                      the last pair to the first. The values are not read when there are
//                      no functions. apRight repeats the second list once per element of
//                      the first; apLeft repeats each element once per element of the second.
//   Monad, Bind        bind and chain concatenate k x over the elements in order; join
//                      concatenates the inner lists.
//   Alternative, Alt, Plus  alt is sappend, empty and zero are Nil; some and many of Nil
//                      are Nil and the list holding the empty sequence; of any other list
//                      they have no finite result and are broken contracts.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Rigget/Core.hpp"
#include "qxbase/Alt.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/IsList.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Traversable.hpp"

namespace Rigget {

template <class A>
List<A> mzero() {
  return List<A>();
}
template <class A>
List<A> mplus(const List<A>& a, const List<A>& b) {
  return detail::append(a, b);
}

namespace detail {

// liftA2 over both lists reversed: the product in order, f called from the last pair.
template <class F, class X, class Y>
auto liftA2InOrder(F& f, const List<X>& xs, const List<Y>& ys) {
  using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
  List<C> acc;
  List<X> rx = Rigget::reverse(xs);
  if (rx.isNil()) return acc;
  List<Y> ry = Rigget::reverse(ys);
  for (const X& x : rx)
    for (const Y& y : ry) acc.pushFront(std::invoke(f, x, y));
  return acc;
}

template <class F, class B>
struct FoldState {
  F f;
  B z;
};
template <class A, class F, class B>
B foldrFrom(const base::Shared<FoldState<F, B>>& st, const Cell<A>* c) {
  if (!c) return st->z;
  return st->f(c->head, base::Lazy<B>::defer([st, rest = List<A>::share(c->tail)] {
                 return detail::foldrFrom<A>(st, rest.cell());
               }));
}

}  // namespace detail

}  // namespace Rigget

namespace base {

template <class A>
struct Semigroup<Rigget::List<A>> : SemigroupDefaults<Rigget::List<A>> {
  static Rigget::List<A> sappend(const Rigget::List<A>& a, const Rigget::List<A>& b) {
    return Rigget::detail::append(a, b);
  }
};
template <class A>
struct Monoid<Rigget::List<A>> : MonoidDefaults<Rigget::List<A>> {
  static Rigget::List<A> mempty() { return Rigget::List<A>(); }
};

template <class A>
struct Functor<Rigget::List<A>> : FunctorDefaults<Rigget::List<A>> {
  template <class F>
  static auto fmap(F&& f, const Rigget::List<A>& l) {
    return Rigget::detail::mapInOrder(f, l);
  }
  template <class B>
  static Rigget::List<B> as(const B& x, const Rigget::List<A>& l) {
    Rigget::List<B> acc;
    for (std::size_t n = base::length(l); n > 0; --n) acc.pushFront(x);
    return acc;
  }
};

template <class A>
struct Foldable<Rigget::List<A>> : FoldableDefaults<Rigget::List<A>> {
  using L = Rigget::List<A>;

  template <class B, class F>
  static B foldr(F&& f, B z, const L& l) {
    using State = Rigget::detail::FoldState<std::decay_t<F>, B>;
    auto st = base::makeShared<State>(State{std::forward<F>(f), std::move(z)});
    return Rigget::detail::foldrFrom<A>(st, l.cell());
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const L& l) {
    std::vector<const A*> xs;
    for (const A& x : l) xs.push_back(&x);
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) z = std::invoke(f, **it, std::move(z));
    return z;
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const L& l) {
    for (const A& x : l) z = std::invoke(f, std::move(z), x);
    return z;
  }
  template <class F>
  static auto foldMap(F&& f, const L& l) {
    return base::detail::foldMapList(std::forward<F>(f), Rigget::toList(l));
  }
  static List<A> toList(const L& l) { return Rigget::toList(l); }
  static bool null(const L& l) noexcept { return l.isNil(); }
  static std::size_t length(const L& l) noexcept {
    std::size_t n = 0;
    for (auto c = l.cell(); c; c = c->tail) ++n;
    return n;
  }
  template <class X>
  static bool elem(const X& x, const L& l) {
    for (const A& y : l)
      if (x == y) return true;
    return false;
  }
};

template <class A>
struct Traversable<Rigget::List<A>> : TraversableDefaults<Rigget::List<A>> {
  template <class F>
  static auto traverse(F&& f, const Rigget::List<A>& l) {
    using GB = detail::EffectOf<F, Rigget::List<A>>;
    using B = ElementOf<GB>;
    using GL = Rebind<GB, Rigget::List<B>>;
    std::vector<GB> actions;
    for (const A& x : l) actions.push_back(std::invoke(f, x));
    GL acc = Applicative<GL>::pure(Rigget::List<B>());
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
      acc = Applicative<GB>::liftA2(
          [](const B& b, const Rigget::List<B>& rest) { return Rigget::Cons(b, rest); }, *it, acc);
    return acc;
  }
};

template <class A>
struct Applicative<Rigget::List<A>> : ApplicativeDefaults<Rigget::List<A>> {
  template <class X>
  static Rigget::List<X> pure(X x) {
    return Rigget::Cons(std::move(x), Rigget::Nil);
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const Rigget::List<X>& xs, const Rigget::List<Y>& ys) {
    return Rigget::detail::liftA2InOrder(f, xs, ys);
  }
  template <class G, class X>
  static auto ap(const Rigget::List<G>& fs, const Rigget::List<X>& xs) {
    auto call = [](const G& g, const X& x) { return std::invoke(g, x); };
    return Rigget::detail::liftA2InOrder(call, fs, xs);
  }
  // ys once per element of xs; the last copy is ys itself.
  template <class X, class Y>
  static Rigget::List<Y> apRight(const Rigget::List<X>& xs, const Rigget::List<Y>& ys) {
    if (xs.isNil()) return {};
    Rigget::List<Y> ry = Rigget::reverse(ys);
    Rigget::List<Y> acc = ys;
    for (auto c = xs.cell()->tail; c; c = c->tail)
      acc = Rigget::prependReversed(ry, std::move(acc));
    return acc;
  }
  // Each element of xs once per element of ys.
  template <class X, class Y>
  static Rigget::List<X> apLeft(const Rigget::List<X>& xs, const Rigget::List<Y>& ys) {
    const std::size_t m = base::length(ys);
    Rigget::List<X> acc;
    if (m == 0) return acc;
    for (const X& x : Rigget::reverse(xs))
      for (std::size_t i = 0; i < m; ++i) acc.pushFront(x);
    return acc;
  }
};

template <class A>
struct Monad<Rigget::List<A>> : MonadDefaults<Rigget::List<A>> {
  template <class K>
  static auto bind(const Rigget::List<A>& m, K&& k) {
    return Rigget::reverse(Rigget::explodeReversed(k, m));
  }
  template <class MB>
  static MB then(const Rigget::List<A>& ma, const MB& mb) {
    return Applicative<Rigget::List<A>>::apRight(ma, mb);
  }
};

template <class A>
struct Alternative<Rigget::List<A>> : AlternativeDefaults<Rigget::List<A>> {
  static Rigget::List<A> empty() { return {}; }
  static Rigget::List<A> alt(const Rigget::List<A>& a, const Rigget::List<A>& b) {
    return Rigget::detail::append(a, b);
  }
};

template <class A>
struct Apply<Rigget::List<A>> : ApplyFromApplicative<Rigget::List<A>> {};
template <class A>
struct Bind<Rigget::List<A>> : BindFromMonad<Rigget::List<A>> {
  static A join(const Rigget::List<A>& ls) { return Rigget::reverse(Rigget::joinReversed(ls)); }
};
template <class A>
struct Alt<Rigget::List<A>> : AltFromAlternative<Rigget::List<A>> {};
template <class A>
struct Plus<Rigget::List<A>> : PlusFromAlternative<Rigget::List<A>> {};

// List literals: fromList evaluates each element; the length hint is ignored.
template <class A>
struct IsList<Rigget::List<A>> : IsListDefaults<Rigget::List<A>> {
  using Item = A;
  static Rigget::List<A> fromList(const List<A>& xs) { return Rigget::fromList(xs); }
  static List<A> toList(const Rigget::List<A>& l) { return Rigget::toList(l); }
};

}  // namespace base
