// Comonad and ComonadApply tables of the platform's containers:
//   NonEmpty   focus the head; duplicate gives the non-empty suffixes, longest first, each
//              one new head cell sharing the rest; results are made on demand, so the first
//              k elements of extend f cost O(k) on a list of any length. coApply pairs every
//              function with every value, grouped by function.
//   Tree       focus the root; duplicate labels each node with its subtree, subtrees on
//              demand. coApply is the tree's applicative.
//   std::pair<E, A>, base::Arg<E, A>   focus the second field; the first is carried. The
//              pair's coApply needs a Semigroup E and combines e1 <> e2 in that order.
//   base::Fn<A(M)>, M a Monoid   extract g = g(mempty); duplicate g = m1 -> m2 -> g(m1 <> m2).
//              Shifts of shifts nest one call each; a chain deep enough to use up the stack
//              is refused with a broken contract (detail::checkStack).
//   base::Identity, base::Tagged  the wrapped value; Identity applies its function.
//   base::IdentityT<W, A>   the inner container's tables, each position rewrapped.
//   base::Sum<F, G, A>   the side it holds, through coproduct. Arg, Tagged and Sum have no
//              ComonadApply.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Interface.hpp"
#include "qxbase/Arg.hpp"
#include "qxbase/FnInstances.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/IdentityT.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Tree.hpp"

// Only extend is written here; duplicate comes from ComonadDefaults, which calls this extend with
// the identity function. Dropping extend without adding duplicate would therefore stop the table
// from compiling.
template <class A>
struct Control::Comonad::Comonad<base::NonEmpty<A>>
    : Control::Comonad::ComonadDefaults<base::NonEmpty<A>> {
  static const A& extract(const base::NonEmpty<A>& w) { return w.head(); }

  // Each result is f applied to the whole suffix starting at that position, not to the element
  // alone. With a summing f, the container 1, 2, 3 gives 6, 5, 3. B is deduced from a call on
  // const F&, so f must be callable through a const reference.
  template <class F>
  static auto extend(F f, const base::NonEmpty<A>& w) {
    using B = std::decay_t<std::invoke_result_t<const F&, const base::NonEmpty<A>&>>;
    // The deferred cells outlive this call, so f moves into shared storage that they all hold,
    // which avoids one copy of f per element.
    auto fn = base::makeShared<F>(std::move(f));
    return base::NonEmpty<B>(at<B>(fn, w), rest<B>(fn, w.tail()));
  }

 private:
  // Defers a single application of f. The closure holds its own w and a share of f, so it can be
  // forced after extend has returned.
  template <class B, class F>
  static base::Lazy<B> at(const base::Shared<F>& fn, const base::NonEmpty<A>& w) {
    return base::Lazy<B>::defer([fn, w] { return B((*fn)(w)); });
  }
  // The results for the suffixes that start in xs, one cell each when it is read.
  template <class B, class F>
  static base::List<B> rest(const base::Shared<F>& fn, const base::List<A>& xs) {
    return base::List<B>::defer([fn, xs]() -> base::List<B> {
      // Reading the cell of xs waits until the matching result cell is read. A null cell is the
      // end of the input and ends the results too, so f never receives an empty suffix.
      const auto& c = xs.node();
      if (!c) return base::List<B>();
      base::NonEmpty<A> suffix(c->head, c->tail);
      // The head is deferred separately from the cell, so walking along the results does not by
      // itself run f. The recursive call also only defers, so building one cell does not descend
      // through the whole list.
      return base::List<B>::cons(at<B>(fn, suffix), rest<B>(fn, c->tail));
    });
  }
};

template <class A>
struct Control::Comonad::ComonadApply<base::NonEmpty<A>>
    : Control::Comonad::ComonadApplyDefaults<base::NonEmpty<A>> {
  // Functions f, g with values 1, 2 give f(1), f(2), g(1), g(2). The inherited coApplyRight and
  // coApplyLeft go through this method, so they repeat elements in the same way: a, b @> 1, 2
  // gives 1, 2, 1, 2, and <@ gives a, a, b, b.
  template <class F, class X>
  static auto coApply(const base::NonEmpty<F>& fs, const base::NonEmpty<X>& xs) {
    using B = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    base::List<X> values = xs.toList();
    // The function is captured still lazy and forced only inside the element mapping, so pairing
    // it with the values does not evaluate it first.
    base::List<B> all = fs.toList().concatMapLazy([values](const base::Lazy<F>& f) {
      return values.map([f](const X& x) { return B(std::invoke(f.force(), x)); });
    });
    // The dereference relies on the result having an element: both arguments are non-empty, so
    // there is at least one pair.
    return *base::NonEmpty<B>::fromList(all);
  }
};

template <class A>
struct Control::Comonad::Comonad<base::Tree<A>> : Control::Comonad::ComonadDefaults<base::Tree<A>> {
  static const A& extract(const base::Tree<A>& t) { return t.rootLabel(); }
  // A root 1 with children 2 and 3 becomes a tree whose root label is the entire input and whose
  // child labels are the subtrees at 2 and 3. A label holds nothing about its parent or siblings.
  // extend is inherited and maps f over this result.
  static base::Tree<base::Tree<A>> duplicate(const base::Tree<A>& t) {
    return base::Tree<base::Tree<A>>(
        base::Lazy<base::Tree<A>>(t),
        t.subForest().map([](const base::Tree<A>& c) { return duplicate(c); }));
  }
};

template <class A>
struct Control::Comonad::ComonadApply<base::Tree<A>>
    : Control::Comonad::ComonadApplyFromApplicative<base::Tree<A>> {
  template <class X, class Y>
  static base::Tree<Y> coApplyRight(const base::Tree<X>& a, const base::Tree<Y>& b) {
    // Goes straight to the applicative's own operation, replacing the inherited route that first
    // maps a to functions and then calls coApply.
    return base::Applicative<base::Tree<X>>::apRight(a, b);
  }
  template <class X, class Y>
  static base::Tree<X> coApplyLeft(const base::Tree<X>& a, const base::Tree<Y>& b) {
    return base::Applicative<base::Tree<X>>::apLeft(a, b);
  }
};

template <class E, class A>
struct Control::Comonad::Comonad<std::pair<E, A>>
    : Control::Comonad::ComonadDefaults<std::pair<E, A>> {
  // Returns a reference into w, so the result must not be used after w is gone.
  static const A& extract(const std::pair<E, A>& w) { return w.second; }
  static std::pair<E, std::pair<E, A>> duplicate(const std::pair<E, A>& w) { return {w.first, w}; }
  // f sees the whole pair, including the first component, but can only decide the new second one.
  // Writing extend directly avoids the copy of w that the default would make through duplicate.
  template <class F>
  static auto extend(F&& f, const std::pair<E, A>& w) {
    using B = std::decay_t<std::invoke_result_t<F&, const std::pair<E, A>&>>;
    return std::pair<E, B>(w.first, std::invoke(f, w));
  }
};

template <base::SemigroupType E, class A>
struct Control::Comonad::ComonadApply<std::pair<E, A>>
    : Control::Comonad::ComonadApplyDefaults<std::pair<E, A>> {
  // Where <> concatenates, ("a", f) and ("b", x) give ("ab", f(x)). Swapping the operands would
  // change the result for any Semigroup that is not commutative.
  template <class F, class X>
  static auto coApply(const std::pair<E, F>& wf, const std::pair<E, X>& wx) {
    using B = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    return std::pair<E, B>(base::sappend(wf.first, wx.first), std::invoke(wf.second, wx.second));
  }
  template <class X, class Y>
  static std::pair<E, Y> coApplyRight(const std::pair<E, X>& a, const std::pair<E, Y>& b) {
    // The value of a is dropped but its first component still counts, exactly as it would through
    // coApply. Returning b alone would lose a.first.
    return {base::sappend(a.first, b.first), b.second};
  }
  template <class X, class Y>
  static std::pair<E, X> coApplyLeft(const std::pair<E, X>& a, const std::pair<E, Y>& b) {
    return {base::sappend(a.first, b.first), a.second};
  }
};

template <class E, class A>
struct Control::Comonad::Comonad<base::Arg<E, A>>
    : Control::Comonad::ComonadDefaults<base::Arg<E, A>> {
  static const A& extract(const base::Arg<E, A>& w) { return w.payload; }
  static base::Arg<E, base::Arg<E, A>> duplicate(const base::Arg<E, A>& w) { return {w.tag, w}; }
  // The tag is copied from w whatever f returns; f can read it through its argument but cannot
  // replace it.
  template <class F>
  static auto extend(F&& f, const base::Arg<E, A>& w) {
    using B = std::decay_t<std::invoke_result_t<F&, const base::Arg<E, A>&>>;
    return base::Arg<E, B>{w.tag, std::invoke(f, w)};
  }
};

template <class A, base::MonoidType M>
struct Control::Comonad::Comonad<base::Fn<A(M)>>
    : Control::Comonad::ComonadDefaults<base::Fn<A(M)>> {
  // Returns by value because the element is computed by the call. M may be a reference or const
  // type, hence the decay before asking for mempty.
  static A extract(const base::Fn<A(M)>& g) { return g(base::mempty<std::decay_t<M>>()); }
  // m1 -> m2 -> g(m1 <> m2): the outer argument on the left.
  static base::Fn<base::Fn<A(M)>(M)> duplicate(const base::Fn<A(M)>& g) {
    using D = std::decay_t<M>;
    // With addition as <>, duplicate(g)(2)(3) is g(5). With an order-sensitive <>, the outer
    // argument stays first: "a" then "b" reaches g as "ab".
    return base::Fn<base::Fn<A(M)>(M)>([g](M m1) {
      // The inner function stores its own copy of the shift, since it can be kept and called long
      // after the outer call has ended.
      return base::Fn<A(M)>([g, m1 = D(m1)](M m2) {
        // Must come before the call to g: g may itself be a shifted function, and then each level
        // checks the remaining stack before going one deeper.
        Control::Comonad::detail::checkStack("duplicate");
        return g(base::mappend(m1, D(m2)));
      });
    });
  }
  // At m the result is f applied to the function m2 -> g(m <> m2). With addition, g(x) = 10x and
  // f(h) = h(1) + h(2), the value at 3 is g(4) + g(5) = 90. Nothing is cached, so f runs again on
  // every call.
  template <class F>
  static auto extend(F f, const base::Fn<A(M)>& g) {
    using B = std::decay_t<std::invoke_result_t<const F&, const base::Fn<A(M)>&>>;
    base::Fn<base::Fn<A(M)>(M)> d = duplicate(g);
    return base::Fn<B(M)>([f = std::move(f), d](M m) -> B { return std::invoke(f, d(m)); });
  }
};

template <class A, base::MonoidType M>
struct Control::Comonad::ComonadApply<base::Fn<A(M)>>
    : Control::Comonad::ComonadApplyFromApplicative<base::Fn<A(M)>> {
  template <class X, class Y>
  static base::Fn<Y(M)> coApplyRight(const base::Fn<X(M)>&, const base::Fn<Y(M)>& b) {
    // Both sides would be read at the same argument and the result of a discarded, so b is
    // returned as it is and a is never called.
    return b;
  }
  template <class X, class Y>
  static base::Fn<X(M)> coApplyLeft(const base::Fn<X(M)>& a, const base::Fn<Y(M)>&) {
    return a;
  }
};

template <class A>
struct Control::Comonad::Comonad<base::Identity<A>>
    : Control::Comonad::ComonadDefaults<base::Identity<A>> {
  static const A& extract(const base::Identity<A>& w) { return w.value; }
  static base::Identity<base::Identity<A>> duplicate(const base::Identity<A>& w) { return {w}; }
  template <class F>
  static auto extend(F&& f, const base::Identity<A>& w) {
    using B = std::decay_t<std::invoke_result_t<F&, const base::Identity<A>&>>;
    return base::Identity<B>{std::invoke(f, w)};
  }
};

template <class A>
struct Control::Comonad::ComonadApply<base::Identity<A>>
    : Control::Comonad::ComonadApplyDefaults<base::Identity<A>> {
  template <class F, class X>
  static auto coApply(const base::Identity<F>& wf, const base::Identity<X>& wx) {
    using B = std::decay_t<std::invoke_result_t<const F&, const X&>>;
    return base::Identity<B>{std::invoke(wf.value, wx.value)};
  }
  template <class X, class Y>
  static base::Identity<Y> coApplyRight(const base::Identity<X>&, const base::Identity<Y>& b) {
    // There is no context to combine, so the other argument can be dropped entirely.
    return b;
  }
  template <class X, class Y>
  static base::Identity<X> coApplyLeft(const base::Identity<X>& a, const base::Identity<Y>&) {
    return a;
  }
};

template <class Tag, class A>
struct Control::Comonad::Comonad<base::Tagged<Tag, A>>
    : Control::Comonad::ComonadDefaults<base::Tagged<Tag, A>> {
  static const A& extract(const base::Tagged<Tag, A>& w) { return w.value; }
  static base::Tagged<Tag, base::Tagged<Tag, A>> duplicate(const base::Tagged<Tag, A>& w) {
    return {w};
  }
  // Tag appears only in the type, so the result is built from the new value alone and keeps the
  // same Tag.
  template <class F>
  static auto extend(F&& f, const base::Tagged<Tag, A>& w) {
    using B = std::decay_t<std::invoke_result_t<F&, const base::Tagged<Tag, A>&>>;
    return base::Tagged<Tag, B>{std::invoke(f, w)};
  }
};

template <class W, class A>
  requires Control::Comonad::ComonadType<base::Rebind<W, A>>
struct Control::Comonad::Comonad<base::IdentityT<W, A>>
    : Control::Comonad::ComonadDefaults<base::IdentityT<W, A>> {
  // decltype(auto) passes on what the inner table returns: a reference over a pair, a value over a
  // function. Plain auto would copy in the first case.
  static decltype(auto) extract(const base::IdentityT<W, A>& w) {
    return Control::Comonad::extract(w.value);
  }
  template <class F>
  static auto extend(F f, const base::IdentityT<W, A>& w) {
    // The inner container does the refocusing. Each refocused inner container is wrapped again
    // before f sees it, because f expects an IdentityT. f moves into the closure, which a lazy
    // inner extend may keep after this call.
    auto r = Control::Comonad::extend(
        [f = std::move(f)](const base::Rebind<W, A>& inner) {
          return std::invoke(f, base::IdentityT<W, A>{inner});
        },
        w.value);
    return base::IdentityT<W, base::ElementOf<decltype(r)>>{std::move(r)};
  }
  static base::IdentityT<W, base::IdentityT<W, A>> duplicate(const base::IdentityT<W, A>& w) {
    // Relies on the extend above; the default extend would call back into duplicate.
    return extend([](const base::IdentityT<W, A>& x) { return x; }, w);
  }
};

template <class W, class A>
  requires Control::Comonad::ComonadApplyType<base::Rebind<W, A>>
struct Control::Comonad::ComonadApply<base::IdentityT<W, A>>
    : Control::Comonad::ComonadApplyDefaults<base::IdentityT<W, A>> {
  template <class F, class X>
  static auto coApply(const base::IdentityT<W, F>& wf, const base::IdentityT<W, X>& wx) {
    // The inner table decides how contexts combine, for instance joining the first components of
    // pairs. coApplyRight and coApplyLeft are inherited and also arrive here, so an inner table's
    // own versions of them are not used.
    auto r = Control::Comonad::coApply(wf.value, wx.value);
    return base::IdentityT<W, base::ElementOf<decltype(r)>>{std::move(r)};
  }
};

template <class F, class G, class A>
  requires Control::Comonad::ComonadType<base::Rebind<F, A>> &&
      Control::Comonad::ComonadType<base::Rebind<G, A>>
struct Control::Comonad::Comonad<base::Sum<F, G, A>>
    : Control::Comonad::ComonadDefaults<base::Sum<F, G, A>> {
  // Both branches are fixed to return A by value, because one side's extract may give a reference
  // and the other a computed value, while the match needs a common type.
  static A extract(const base::Sum<F, G, A>& w) {
    return Control::Comonad::coproduct(
        [](const base::Rebind<F, A>& x) -> A { return Control::Comonad::extract(x); },
        [](const base::Rebind<G, A>& y) -> A { return Control::Comonad::extract(y); }, w);
  }
  template <class H>
  static auto extend(H h, const base::Sum<F, G, A>& w) {
    using S = base::Sum<F, G, A>;
    using B = std::decay_t<std::invoke_result_t<const H&, const S&>>;
    using R = base::Sum<F, G, B>;
    // InL and InR build different types, so both branches name R as their return type. Holding h
    // by reference is enough at this level, since the chosen branch runs before extend returns.
    return Control::Comonad::coproduct(
        [&h](const base::Rebind<F, A>& x) -> R {
          // Here h is copied, not referenced: the inner extend may defer its work, as the NonEmpty
          // and function tables do, and run it after this call has ended. Each refocused container
          // is put back into a Sum on the same side, so h always receives the type it expects.
          return base::InL(Control::Comonad::extend(
              [h](const base::Rebind<F, A>& l) { return B(std::invoke(h, S(base::InL(l)))); }, x));
        },
        [&h](const base::Rebind<G, A>& y) -> R {
          // Mirrors the left branch; an InR stays an InR, so extend never changes which side is
          // held.
          return base::InR(Control::Comonad::extend(
              [h](const base::Rebind<G, A>& r) { return B(std::invoke(h, S(base::InR(r)))); }, y));
        },
        w);
  }
};
