// Combinators over Comonad and ComonadApply:
//   liftW(g, w)               g over the values, through extend;
//   extendFlipped(w, f)       extend f w (=>>);
//   coKleisliThen(f, g)       w -> g(extend f w) (=>=);  coKleisliAfter(f, g): w -> f(extend g w)
//                             (=<=);
//   liftW2(g, a, b), liftW3(g, a, b, c)   g over the values combined through coApply;
//   coApplyFlipped(a, b)      each value of a fed to the functions of b (<@@>);
//   wfix(w)                   extract(w)(extend(wfix, w)): w holds base::Fn functions from a
//                             container of results to a result, recomputed at each position;
//   cfix<WH, T>(f), cfixFn<A, M>(f), kfix<A>(w)   the container x with x == extend f x,
//                             and u with u == coApply(w, duplicate u). Given only for comonads
//                             whose extend and duplicate need not look at the container being
//                             defined: functions from a monoid (built by recursion, no shared cell)
//                             and Identity and Tagged over a base::Lazy element, whose value is one
//                             deferred cell whose computation is handed that cell. A function that
//                             needs the value being defined gets the Lazy re-entrance error.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Control/Comonad/Instances.hpp"
#include "Control/Comonad/Interface.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"

namespace Control::Comonad {

template <class G, ComonadType WA>
auto liftW(G g, const WA& w) {
  return extend([g = std::move(g)](const WA& x) { return std::invoke(g, extract(x)); }, w);
}

template <ComonadType WA, class F>
auto extendFlipped(const WA& w, F&& f) {
  return extend(std::forward<F>(f), w);
}

// w -> g(extend f w)
template <class F, class G>
auto coKleisliThen(F f, G g) {
  return
      [f = std::move(f), g = std::move(g)](const auto& w) { return std::invoke(g, extend(f, w)); };
}
// w -> f(extend g w)
template <class F, class G>
auto coKleisliAfter(F f, G g) {
  return coKleisliThen(std::move(g), std::move(f));
}

template <class G, class WA, class WB>
  requires ComonadApplyType<WB>
auto liftW2(G g, const WA& a, const WB& b) {
  using X = base::ElementOf<WA>;
  auto curried = base::fmap(
      [g = std::move(g)](const X& x) {
        return [g, x](const base::ElementOf<WB>& y) { return std::invoke(g, x, y); };
      },
      a);
  return coApply(curried, b);
}

template <class G, class WA, class WB, class WC>
  requires ComonadApplyType<WC>
auto liftW3(G g, const WA& a, const WB& b, const WC& c) {
  using X = base::ElementOf<WA>;
  using Y = base::ElementOf<WB>;
  auto curried = base::fmap(
      [g = std::move(g)](const X& x) {
        return [g, x](const Y& y) {
          return [g, x, y](const base::ElementOf<WC>& z) { return std::invoke(g, x, y, z); };
        };
      },
      a);
  return coApply(coApply(curried, b), c);
}

template <class WA, class WF>
  requires ComonadApplyType<WF>
auto coApplyFlipped(const WA& a, const WF& b) {
  using X = base::ElementOf<WA>;
  auto feed =
      base::fmap([](const X& x) { return [x](const auto& h) { return std::invoke(h, x); }; }, a);
  return coApply(feed, b);
}

template <ComonadType WF>
typename base::ElementOf<WF>::result_type wfix(const WF& w) {
  using R = typename base::ElementOf<WF>::result_type;
  return extract(w)(extend([](const WF& v) -> R { return wfix(v); }, w));
}

namespace detail {

// A deferred T computed by make(self), where self is this very cell. The computation reaches
// its cell by a plain pointer: a handle there would hold the cell from inside itself, and a
// value never forced would never be released. While the computation runs, whoever forces the
// cell holds it.
template <class T, class Make>
base::Lazy<T> knot(Make make) {
  using Cell = typename base::Lazy<T>::Cell;
  auto cell = std::make_shared<Cell*>(nullptr);
  base::Lazy<T> v = base::Lazy<T>::defer([cell, make = std::move(make)]() -> T {
    return make(base::Lazy<T>::fromCell(base::Ref<Cell>::share(*cell)));
  });
  *cell = v.cell();
  return v;
}

// x(m) = f(m2 -> x(m <> m2)), built anew at each call.
template <class A, class M, class F>
struct FnFix {
  std::shared_ptr<const F> f;
  A operator()(M m) const {
    using D = std::decay_t<M>;
    return (*f)(base::Fn<A(M)>(
        [self = *this, m0 = D(m)](M m2) -> A { return self(base::mappend(m0, D(m2))); }));
  }
};

// u(m) = w(m)(m2 -> u(m <> m2)).
template <class A, class M, class G>
struct FnKFix {
  base::Fn<G(M)> w;
  A operator()(M m) const {
    using D = std::decay_t<M>;
    const D m0(m);
    return std::invoke(w(m0), base::Fn<A(M)>([self = *this, m0](M m2) -> A {
                         return self(base::mappend(m0, D(m2)));
                       }));
  }
};

template <class T, class R>
T forced(const R& r) {
  if constexpr (std::is_same_v<R, base::Lazy<T>>)
    return r.force();
  else
    return T(r);
}

// The wrappers whose extend and duplicate never look at the wrapped value, so a fixed point
// over a deferred element can be one self-referring cell.
template <class WH>
inline constexpr bool wrapsLazily = false;
template <>
inline constexpr bool wrapsLazily<base::Identity<base::Hole>> = true;
template <class Tag>
inline constexpr bool wrapsLazily<base::Tagged<Tag, base::Hole>> = true;

template <class WH, class T>
  requires wrapsLazily<WH> base::Rebind<WH, base::Lazy<T>> wrapLazy(base::Lazy<T> v) {
    return {std::move(v)};
  }

}  // namespace detail

// The x with x == extend f x over Identity or Tagged (WH the kind with base::Hole, as in
// base::Identity<base::Hole>): f takes the wrapper of a base::Lazy<T> and returns a
// base::Lazy<T> (or a T).
template <class WH, class T, class F>
  requires detail::wrapsLazily<WH> base::Rebind<WH, base::Lazy<T>> cfix(F f) {
    return detail::wrapLazy<WH>(detail::knot<T>([f = std::move(f)](const base::Lazy<T>& self) -> T {
      return detail::forced<T>(std::invoke(f, detail::wrapLazy<WH>(self)));
    }));
  }

// The x with x == extend f x over the functions from a monoid M: f takes base::Fn<A(M)>.
template <class A, class M, class F>
  requires base::MonoidType<std::decay_t<M>> base::Fn<A(M)> cfixFn(F f) {
    return base::Fn<A(M)>(detail::FnFix<A, M, F>{std::make_shared<const F>(std::move(f))});
  }

// The u with u == coApply(w, duplicate u) over the functions from a monoid: w holds, at each
// trace, a function from base::Fn<A(M)> to A.
template <class A, class G, class M>
  requires base::MonoidType<std::decay_t<M>> base::Fn<A(M)> kfix(const base::Fn<G(M)>& w) {
    return base::Fn<A(M)>(detail::FnKFix<A, M, G>{w});
  }

// The u with u == coApply(w, duplicate u) over Identity: the function in w takes the
// Identity of a base::Lazy<T> (u itself) and returns a base::Lazy<T> (or a T).
template <class T, class G>
base::Identity<base::Lazy<T>> kfix(const base::Identity<G>& w) {
  using WH = base::Identity<base::Hole>;
  return detail::wrapLazy<WH>(detail::knot<T>([g = w.value](const base::Lazy<T>& self) -> T {
    return detail::forced<T>(std::invoke(g, detail::wrapLazy<WH>(self)));
  }));
}

}  // namespace Control::Comonad
