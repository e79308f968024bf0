// Folding (Foldable). Foldable<TA> is the table of a container type T<A>; the free functions
// base::foldr, base::length, ... dispatch to it. A table supplies the lazy right fold `foldr`
// and derives from FoldableDefaults, which gives the rest; a table overrides whatever it can
// do better (foldl_, toList, null and length at least, where elements are stored deferred,
// since the defaults read elements through foldr, which evaluates each one it passes).
//
// Signatures (A the element type, B an accumulator, M a monoid):
//   foldr(f, z, t)    f(const A&, const Lazy<B>& rest) -> B; lazy right fold: f sees the first
//                     element first and the rest of the fold deferred, so it can stop early.
//   foldr_(f, z, t)   f(const A&, B) -> B; strict, from the last element to the first.
//   foldl(f, z, t)    f(const Lazy<B>& acc, const A&) -> B; lazy left fold: the outermost call
//                     concerns the last element and gets every earlier step deferred. The
//                     deferred steps are a chain of prerequisites: forcing one evaluates all
//                     earlier ones first, oldest first, in a loop.
//   foldl_(f, z, t)   f(B, const A&) -> B; strict, from the first element to the last.
//   foldMap(f, t)     f(const A&) -> M; f(x1) <> (f(x2) <> (... <> mempty)); f is called in
//                     element order. For List and NonEmpty each right operand is deferred
//                     (mappendLazy), so a monoid such as Any stops at the first deciding
//                     element, even of an unbounded list. foldMap_: strict left
//                     accumulation from mempty.
//   fold(t)           foldMap with the identity.
//   foldr1, foldl1    as foldr, foldl seeded with the last (first) element; a one-element
//                     structure gives its element without a call. Empty: "foldr1: empty
//                     structure", "foldl1: empty structure".
//   toList(t)         the elements as a base::List, made on demand.
//   null, length, elem(x, t) (x == y, x on the left, stops at the first match),
//   maximum, minimum  a later element replaces the best so far only when best >= y (best <= y)
//                     is false, so the first of equal extremes wins. Empty: "maximum: empty
//                     structure", "minimum: empty structure".
//   sum, product      strict left folds from A(0) and A(1) with + and *.
// The empty-structure failures are base::ContractError with those bare texts.
// Functions given to lazy folds are kept for later and called through a const reference.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Types.hpp"

namespace base {

template <class TA, class Enable = void>
struct Foldable;

template <class TA>
concept FoldableType = requires {
  Foldable<std::remove_cvref_t<TA>>::isFoldableTable;
};

template <class TA, class Self = Foldable<TA>>
struct FoldableDefaults {
  using A = ElementOf<TA>;
  static constexpr bool isFoldableTable = true;

  static List<A> toList(const TA& t) {
    return Self::foldr(
        [](const A& x, const Lazy<List<A>>& rest) {
          return List<A>::cons(x, List<A>::defer([rest] { return rest.force(); }));
        },
        List<A>(), t);
  }

  // Walks toList, letting go of each cell once it has been read.
  template <class B, class F>
  static B foldl_(F&& f, B z, const TA& t) {
    List<A> rest = Self::toList(t);
    while (typename List<A>::Node c = rest.node()) {
      z = std::invoke(f, std::move(z), c->head.force());
      rest = c->tail;
    }
    return z;
  }

  template <class B, class F>
  static B foldr_(F&& f, B z, const TA& t) {
    std::vector<A> xs = elements(t);
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) z = std::invoke(f, *it, std::move(z));
    return z;
  }

  // Each element waits one step, so that the last one is applied here, outermost and first.
  template <class B, class F>
  static B foldl(F&& f, B z, const TA& t) {
    auto fn = base::makeShared<std::decay_t<F>>(std::forward<F>(f));
    Lazy<B> acc(std::move(z));
    std::optional<A> last;
    Self::foldl_(
        [&](Unit u, const A& x) {
          if (last) {
            Lazy<B> prev = acc;
            acc = Lazy<B>::deferAfter(prev,
                                      [fn, prev, y = std::move(*last)] { return (*fn)(prev, y); });
          }
          last.emplace(x);
          return u;
        },
        unit, t);
    if (!last) return acc.force();
    return (*fn)(acc, *last);
  }

  template <class F>
  static auto foldMap(F&& f, const TA& t) {
    using M = std::decay_t<std::invoke_result_t<F&, const A&>>;
    std::vector<M> images;
    Self::foldl_(
        [&](Unit u, const A& x) {
          images.push_back(std::invoke(f, x));
          return u;
        },
        unit, t);
    M acc = Monoid<M>::mempty();
    for (auto it = images.rbegin(); it != images.rend(); ++it) acc = Monoid<M>::mappend(*it, acc);
    return acc;
  }

  template <class F>
  static auto foldMap_(F&& f, const TA& t) {
    using M = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return Self::foldl_(
        [&](M acc, const A& x) { return Monoid<M>::mappend(acc, std::invoke(f, x)); },
        Monoid<M>::mempty(), t);
  }

  static A fold(const TA& t) {
    return Self::foldMap([](const A& x) -> const A& { return x; }, t);
  }

  template <class F>
  static A foldr1(F&& f, const TA& t) {
    return Self::toList(t).foldr1(std::forward<F>(f));
  }
  template <class F>
  static A foldl1(F&& f, const TA& t) {
    return Self::toList(t).foldl1(std::forward<F>(f));
  }

  static bool null(const TA& t) {
    return Self::foldr([](const A&, const Lazy<bool>&) { return false; }, true, t);
  }
  static std::size_t length(const TA& t) {
    return Self::foldl_([](std::size_t n, const A&) { return n + 1; }, std::size_t{0}, t);
  }

  template <class X>
  static bool elem(const X& x, const TA& t) {
    List<A> rest = Self::toList(t);
    while (typename List<A>::Node c = rest.node()) {
      if (x == c->head.force()) return true;
      rest = c->tail;
    }
    return false;
  }

  static A maximum(const TA& t) {
    return extreme(t, "maximum: empty structure",
                   [](const A& best, const A& y) { return best >= y; });
  }
  static A minimum(const TA& t) {
    return extreme(t, "minimum: empty structure",
                   [](const A& best, const A& y) { return best <= y; });
  }

  static A sum(const TA& t) {
    return Self::foldl_([](A acc, const A& x) { return A(std::move(acc) + x); }, A(0), t);
  }
  static A product(const TA& t) {
    return Self::foldl_([](A acc, const A& x) { return A(std::move(acc) * x); }, A(1), t);
  }

 private:
  static std::vector<A> elements(const TA& t) {
    std::vector<A> xs;
    Self::foldl_(
        [&xs](Unit u, const A& x) {
          xs.push_back(x);
          return u;
        },
        unit, t);
    return xs;
  }

  template <class Keep>
  static A extreme(const TA& t, const char* emptyText, Keep keep) {
    std::optional<A> best;
    Self::foldl_(
        [&](Unit u, const A& y) {
          if (!best || !keep(*best, y)) best = y;
          return u;
        },
        unit, t);
    if (!best) raise(emptyText);
    return std::move(*best);
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <class F, FoldableType TA>
auto foldMap(F&& f, const TA& t) {
  return Foldable<TA>::foldMap(std::forward<F>(f), t);
}
template <class F, FoldableType TA>
auto foldMap_(F&& f, const TA& t) {
  return Foldable<TA>::foldMap_(std::forward<F>(f), t);
}
template <FoldableType TA>
auto fold(const TA& t) {
  return Foldable<TA>::fold(t);
}
template <class F, class B, FoldableType TA>
B foldr(F&& f, B z, const TA& t) {
  return Foldable<TA>::foldr(std::forward<F>(f), std::move(z), t);
}
template <class F, class B, FoldableType TA>
B foldr_(F&& f, B z, const TA& t) {
  return Foldable<TA>::foldr_(std::forward<F>(f), std::move(z), t);
}
template <class F, class B, FoldableType TA>
B foldl(F&& f, B z, const TA& t) {
  return Foldable<TA>::foldl(std::forward<F>(f), std::move(z), t);
}
template <class F, class B, FoldableType TA>
B foldl_(F&& f, B z, const TA& t) {
  return Foldable<TA>::foldl_(std::forward<F>(f), std::move(z), t);
}
template <class F, FoldableType TA>
auto foldr1(F&& f, const TA& t) {
  return Foldable<TA>::foldr1(std::forward<F>(f), t);
}
template <class F, FoldableType TA>
auto foldl1(F&& f, const TA& t) {
  return Foldable<TA>::foldl1(std::forward<F>(f), t);
}
template <FoldableType TA>
auto toList(const TA& t) {
  return Foldable<TA>::toList(t);
}
template <FoldableType TA>
bool null(const TA& t) {
  return Foldable<TA>::null(t);
}
template <FoldableType TA>
std::size_t length(const TA& t) {
  return Foldable<TA>::length(t);
}
template <class X, FoldableType TA>
bool elem(const X& x, const TA& t) {
  return Foldable<TA>::elem(x, t);
}
template <FoldableType TA>
auto maximum(const TA& t) {
  return Foldable<TA>::maximum(t);
}
template <FoldableType TA>
auto minimum(const TA& t) {
  return Foldable<TA>::minimum(t);
}
template <FoldableType TA>
auto sum(const TA& t) {
  return Foldable<TA>::sum(t);
}
template <FoldableType TA>
auto product(const TA& t) {
  return Foldable<TA>::product(t);
}

// ---- Instances -----------------------------------------------------------------------------

namespace detail {
// foldMap of a lazy sequence, f(x1) <> (f(x2) <> (... <> mempty)) with the right operand of
// each <> deferred (mappendLazy), f called in element order. For a monoid whose table names
// its absorbing values, the walk stops at the first absorbing image, so an unbounded list
// that reaches one gives its answer; a table with its own mappendLazy and no such test gets
// the lazy right fold itself. The rest is a loop over the images.
template <class F, class A>
auto foldMapList(F&& f, const List<A>& xs) {
  using M = std::decay_t<std::invoke_result_t<F&, const A&>>;
  if constexpr (!AbsorbingMonoid<M> &&
                requires(const M& a, const Lazy<M>& b) { Monoid<M>::mappendLazy(a, b); }) {
    return xs.foldr([g = std::decay_t<F>(std::forward<F>(f))](
                        const A& x, const Lazy<M>& rest) { return base::mappendLazy(g(x), rest); },
                    Monoid<M>::mempty());
  } else {
    std::vector<M> images;
    bool absorbed = false;
    for (typename List<A>::Node c = xs.node(); c && !absorbed; c = c->tail.node()) {
      images.push_back(std::invoke(f, c->head.force()));
      if constexpr (AbsorbingMonoid<M>) absorbed = Monoid<M>::absorbs(images.back());
    }
    // An absorbing last image is the value of its whole right part.
    M acc = absorbed ? std::move(images.back()) : Monoid<M>::mempty();
    if (absorbed) images.pop_back();
    for (auto it = images.rbegin(); it != images.rend(); ++it) acc = Monoid<M>::mappend(*it, acc);
    return acc;
  }
}
}  // namespace detail

template <class A>
struct Foldable<List<A>> : FoldableDefaults<List<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const List<A>& xs) {
    return xs.foldr(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const List<A>& xs) {
    return xs.foldr_(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const List<A>& xs) {
    return xs.foldl(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const List<A>& xs) {
    return xs.foldl_(std::forward<F>(f), std::move(z));
  }
  template <class F>
  static A foldr1(F&& f, const List<A>& xs) {
    return xs.foldr1(std::forward<F>(f));
  }
  template <class F>
  static A foldl1(F&& f, const List<A>& xs) {
    return xs.foldl1(std::forward<F>(f));
  }
  template <class F>
  static auto foldMap(F&& f, const List<A>& xs) {
    return detail::foldMapList(std::forward<F>(f), xs);
  }
  static List<A> toList(const List<A>& xs) { return xs; }
  static bool null(const List<A>& xs) { return xs.null(); }
  static std::size_t length(const List<A>& xs) { return xs.length(); }
};

// Every fold of a non-empty list is the fold of its elements as a List.
template <class A>
struct Foldable<NonEmpty<A>> : FoldableDefaults<NonEmpty<A>> {
  using L = Foldable<List<A>>;
  template <class B, class F>
  static B foldr(F&& f, B z, const NonEmpty<A>& xs) {
    return L::foldr(std::forward<F>(f), std::move(z), xs.toList());
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const NonEmpty<A>& xs) {
    return L::foldr_(std::forward<F>(f), std::move(z), xs.toList());
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const NonEmpty<A>& xs) {
    return L::foldl(std::forward<F>(f), std::move(z), xs.toList());
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const NonEmpty<A>& xs) {
    return L::foldl_(std::forward<F>(f), std::move(z), xs.toList());
  }
  template <class F>
  static A foldr1(F&& f, const NonEmpty<A>& xs) {
    return L::foldr1(std::forward<F>(f), xs.toList());
  }
  template <class F>
  static A foldl1(F&& f, const NonEmpty<A>& xs) {
    return L::foldl1(std::forward<F>(f), xs.toList());
  }
  template <class F>
  static auto foldMap(F&& f, const NonEmpty<A>& xs) {
    return detail::foldMapList(std::forward<F>(f), xs.toList());
  }
  static List<A> toList(const NonEmpty<A>& xs) { return xs.toList(); }
  static bool null(const NonEmpty<A>&) noexcept { return false; }
  static std::size_t length(const NonEmpty<A>& xs) { return xs.length(); }
};

template <class A, class Alloc>
struct Foldable<std::vector<A, Alloc>> : FoldableDefaults<std::vector<A, Alloc>> {
  using V = std::vector<A, Alloc>;

  // The deferred rests outlive the call, so they share one copy of the elements.
  template <class B, class F>
  static B foldr(F&& f, B z, const V& xs) {
    if (xs.empty()) return z;
    auto st = base::makeShared<FoldState<std::decay_t<F>, B>>(std::forward<F>(f), std::move(z), xs);
    return foldrFrom(st, 0);
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const V& xs) {
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) z = std::invoke(f, *it, std::move(z));
    return z;
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const V& xs) {
    for (const A& x : xs) z = std::invoke(f, std::move(z), x);
    return z;
  }
  static List<A> toList(const V& xs) { return List<A>::fromRange(xs); }
  static bool null(const V& xs) noexcept { return xs.empty(); }
  static std::size_t length(const V& xs) noexcept { return xs.size(); }
  template <class X>
  static bool elem(const X& x, const V& xs) {
    for (const A& y : xs)
      if (x == y) return true;
    return false;
  }

 private:
  template <class F, class B>
  struct FoldState {
    F f;
    B z;
    V xs;
    FoldState(F f_, B z_, const V& xs_) : f(std::move(f_)), z(std::move(z_)), xs(xs_) {}
  };
  template <class F, class B>
  static B foldrFrom(const base::Shared<FoldState<F, B>>& st, std::size_t i) {
    if (i == st->xs.size()) return st->z;
    return st->f(st->xs[i], Lazy<B>::defer([st, i] { return foldrFrom(st, i + 1); }));
  }
};

template <class A>
struct Foldable<std::optional<A>> : FoldableDefaults<std::optional<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const std::optional<A>& x) {
    if (!x.has_value()) return z;
    return std::invoke(f, x.value(), Lazy<B>(std::move(z)));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const std::optional<A>& x) {
    if (!x.has_value()) return z;
    return std::invoke(f, std::move(z), x.value());
  }
  static List<A> toList(const std::optional<A>& x) {
    if (!x.has_value()) return {};
    return List<A>::singleton(x.value());
  }
  static bool null(const std::optional<A>& x) noexcept { return !x; }
  static std::size_t length(const std::optional<A>& x) noexcept { return x ? 1 : 0; }
};

// One element: the second component.
template <class E, class A>
struct Foldable<std::pair<E, A>> : FoldableDefaults<std::pair<E, A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const std::pair<E, A>& p) {
    return std::invoke(f, p.second, Lazy<B>(std::move(z)));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const std::pair<E, A>& p) {
    return std::invoke(f, std::move(z), p.second);
  }
  static List<A> toList(const std::pair<E, A>& p) { return List<A>::singleton(p.second); }
  static bool null(const std::pair<E, A>&) noexcept { return false; }
  static std::size_t length(const std::pair<E, A>&) noexcept { return 1; }
};

template <class A>
struct Foldable<Identity<A>> : FoldableDefaults<Identity<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const Identity<A>& x) {
    return std::invoke(f, x.value, Lazy<B>(std::move(z)));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const Identity<A>& x) {
    return std::invoke(f, std::move(z), x.value);
  }
  static List<A> toList(const Identity<A>& x) { return List<A>::singleton(x.value); }
  static bool null(const Identity<A>&) noexcept { return false; }
  static std::size_t length(const Identity<A>&) noexcept { return 1; }
};

// No elements.
template <class C, class A>
struct Foldable<Const<C, A>> : FoldableDefaults<Const<C, A>> {
  template <class B, class F>
  static B foldr(F&&, B z, const Const<C, A>&) {
    return z;
  }
  template <class B, class F>
  static B foldl_(F&&, B z, const Const<C, A>&) {
    return z;
  }
  static List<A> toList(const Const<C, A>&) { return {}; }
  static bool null(const Const<C, A>&) noexcept { return true; }
  static std::size_t length(const Const<C, A>&) noexcept { return 0; }
};

}  // namespace base
