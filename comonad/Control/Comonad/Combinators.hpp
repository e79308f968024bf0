// Combinators over Comonad and ComonadApply:
//   liftW(g, w)               g over the values, through extend;
//   extendFlipped(w, f)       extend f w (=>>);
//   coKleisliThen(f, g)       w -> g(extend f w) (=>=);  coKleisliAfter(f, g): w -> f(extend g w)
//                             (=<=);
//   liftW2(g, a, b), liftW3(g, a, b, c)   g over the values combined through coApply;
//   coApplyFlipped(a, b)      each value of a fed to the functions of b (<@@>);
//   wfix(w)                   extract(w)(extend(wfix, w)): w holds base::Fn functions from a
//                             container of results to a result, recomputed at each position.
//                             The functions take the container of deferred results
//                             (W<base::Lazy<R>>), each computed when read: this works over
//                             every comonad. Functions taking W<R> need a comonad whose extend
//                             computes its results only when read (NonEmpty, Tree, functions,
//                             the transformers); over one that computes them at once (Identity,
//                             pairs, ...) that is a broken contract, raised at the first nested
//                             call. Over functions from a monoid and the traced transformer over
//                             Identity, wfix works position by position (WfixAt, MonoidFix).
//   cfix<WH, T>(f), cfixFn<A, M>(f), kfix<A>(w)   the container x with x == extend f x,
//                             and u with u == coApply(w, duplicate u). Given only for comonads
//                             whose extend and duplicate need not look at the container being
//                             defined: functions from a monoid (built by recursion, no shared cell)
//                             and Identity and Tagged over a base::Lazy element, whose value is one
//                             deferred cell whose computation is handed that cell. A function that
//                             needs the value being defined gets the Lazy re-entrance error.
// A fixed point whose function needs its own value before it exists is a broken contract
// (base::ContractError), never a crash or a hang: wfix raises it when the deferred value at
// the focus is read while the function computing it runs, wfix, cfixFn and kfix over
// functions when the position being computed is read (positions compared with ==), and
// anything else that recurses without end (a store whose value reads its own position,
// positions that read each other in a cycle) is stopped with the same error when the thread's
// stack is nearly used up (detail::checkStack).
#pragma once

#include <atomic>
#include <concepts>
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
  return Control::Comonad::extend(
      [g = std::move(g)](const WA& x) { return std::invoke(g, Control::Comonad::extract(x)); }, w);
}

template <ComonadType WA, class F>
auto extendFlipped(const WA& w, F&& f) {
  return Control::Comonad::extend(std::forward<F>(f), w);
}

// w -> g(extend f w)
template <class F, class G>
auto coKleisliThen(F f, G g) {
  return [f = std::move(f), g = std::move(g)](const auto& w) {
    return std::invoke(g, Control::Comonad::extend(f, w));
  };
}
// w -> f(extend g w)
template <class F, class G>
auto coKleisliAfter(F f, G g) {
  return Control::Comonad::coKleisliThen(std::move(g), std::move(f));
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
  return Control::Comonad::coApply(curried, b);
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
  return Control::Comonad::coApply(Control::Comonad::coApply(curried, b), c);
}

template <class WA, class WF>
  requires ComonadApplyType<WF>
auto coApplyFlipped(const WA& a, const WF& b) {
  using X = base::ElementOf<WA>;
  auto feed =
      base::fmap([](const X& x) { return [x](const auto& h) { return std::invoke(h, x); }; }, a);
  return Control::Comonad::coApply(feed, b);
}

namespace detail {

// The broken contracts of the fixed points: the function (of the fixed point `who`) read the
// value at its own position while computing it, or the comonad's extend called wfix's
// function before returning.
[[noreturn]] void ownValueNeeded(const char* who);
[[noreturn]] void resultsComputedAtOnce();

// Marks the function computing the value at one position as running, for as long as it lives.
struct Running {
  std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(true);
  Running() = default;
  ~Running() { flag->store(false, std::memory_order_release); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

// Refuses the value at position n when it is p's own (n == p, where positions compare with
// ==) while the function at p runs: computing it would start that function again.
template <class P>
struct OwnPosition {
  std::shared_ptr<const std::atomic<bool>> running;
  P p;
  const char* who;
  void operator()(const P& n) const {
    if constexpr (std::equality_comparable<P>)
      if (running->load(std::memory_order_acquire) && n == p) ownValueNeeded(who);
  }
};

// The parameter type of a function handle.
template <class Fn>
struct HandleParam;
template <class R, class P>
struct HandleParam<base::Fn<R(P)>> {
  using type = std::remove_cvref_t<P>;
};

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

// wfix over a comonad whose positions are the values of a monoid, read through a function
// from it (functions from a monoid, the traced transformer over Identity): the value at
// position p is steps(p) applied to the function of q that gives the value at p <> q (deferred
// or plain, as the step's parameter asks), made into the container the steps take by wrap.
// Positions add up instead of nesting one shifted function in another, so a chain of k reads
// costs k calls, not k^2 / 2. Reading p itself (p <> q == p, where positions compare with ==)
// while the step at p runs is refused.
template <class R, class G, class Q, class Wrap>
struct MonoidFix {
  using P = std::decay_t<Q>;
  base::Fn<G(Q)> steps;
  Wrap wrap;

  R operator()(const P& p) const {
    using Param = typename HandleParam<G>::type;
    using Deferred = std::decay_t<std::invoke_result_t<const Wrap&, base::Fn<base::Lazy<R>(Q)>>>;
    checkStack("wfix");
    const Running running;
    const OwnPosition<P> own{running.flag, p, "wfix"};
    if constexpr (std::is_same_v<Param, Deferred>) {
      const base::Fn<base::Lazy<R>(Q)> values([self = *this, own](Q q) {
        return base::Lazy<R>::defer(
            [self, own, n = P(base::mappend(own.p, P(std::forward<Q>(q))))]() -> R {
              own(n);
              return self(n);
            });
      });
      return std::invoke(steps(p), wrap(values));
    } else {
      static_assert(
          std::is_same_v<Param, std::decay_t<std::invoke_result_t<const Wrap&, base::Fn<R(Q)>>>>,
          "wfix: the functions take a container of results or of deferred results");
      const base::Fn<R(Q)> values([self = *this, own](Q q) -> R {
        const P n(base::mappend(own.p, P(std::forward<Q>(q))));
        own(n);
        return self(n);
      });
      return std::invoke(steps(p), wrap(values));
    }
  }
};

template <class R, class G, class Q, class Wrap>
R monoidFix(const base::Fn<G(Q)>& steps, Wrap wrap) {
  return MonoidFix<R, G, Q, Wrap>{steps, std::move(wrap)}(base::mempty<std::decay_t<Q>>());
}

}  // namespace detail

// wfix over a comonad that computes it position by position: a specialisation gives run(w).
// Functions from a monoid have theirs here, the traced transformer over Identity its own
// beside it.
template <class WF>
struct WfixAt {};

template <class G, class M>
  requires base::MonoidType<std::decay_t<M>>
struct WfixAt<base::Fn<G(M)>> {
  static typename G::result_type run(const base::Fn<G(M)>& w) {
    return detail::monoidFix<typename G::result_type>(w, [](const auto& values) { return values; });
  }
};

template <ComonadType WF>
typename base::ElementOf<WF>::result_type wfix(const WF& w) {
  using Fn = base::ElementOf<WF>;
  using R = typename Fn::result_type;
  using P = typename detail::HandleParam<Fn>::type;
  if constexpr (requires { WfixAt<WF>::run(w); }) {
    return WfixAt<WF>::run(w);
  } else if constexpr (std::is_same_v<P, base::Rebind<WF, base::Lazy<R>>>) {
    detail::checkStack("wfix");
    // Each position's value is a deferred cell, computed when read, so the comonad's extend
    // may call its function at once. The cell at the focus holds the value computed here:
    // while the function runs, reading it would start this computation again, and is refused.
    auto focus = std::make_shared<std::atomic<const void*>>(nullptr);
    auto results = Control::Comonad::extend(
        [focus](const WF& v) {
          return detail::knot<R>([v, focus](const base::Lazy<R>& self) -> R {
            if (self.cell() == focus->load(std::memory_order_acquire))
              detail::ownValueNeeded("wfix");
            return Control::Comonad::wfix(v);
          });
        },
        w);
    // Held while the function runs, so that no other cell can take its address.
    const base::Lazy<R> held = Control::Comonad::extract(results);
    focus->store(held.cell(), std::memory_order_release);
    struct Release {
      std::atomic<const void*>& focus;
      ~Release() { focus.store(nullptr, std::memory_order_release); }
    } release{*focus};
    return Control::Comonad::extract(w)(results);
  } else {
    static_assert(std::is_same_v<P, base::Rebind<WF, R>>,
                  "wfix: the functions take a container of results or of deferred results");
    detail::checkStack("wfix");
    // Plain results need an extend that calls its function only when a result is read: one
    // that calls it at once would build the nested results without end.
    auto building = std::make_shared<bool>(true);
    auto results = Control::Comonad::extend(
        [building](const WF& v) -> R {
          if (*building) detail::resultsComputedAtOnce();
          return Control::Comonad::wfix(v);
        },
        w);
    *building = false;
    return Control::Comonad::extract(w)(results);
  }
}

namespace detail {

// x(m) = f(m2 -> x(m <> m2)), built anew at each call.
template <class A, class M, class F>
struct FnFix {
  base::Shared<F> f;
  A operator()(M m) const {
    using D = std::decay_t<M>;
    checkStack("cfixFn");
    const Running running;
    return (*f)(base::Fn<A(M)>(
        [self = *this, own = OwnPosition<D>{running.flag, D(m), "cfixFn"}](M m2) -> A {
          const D n(base::mappend(own.p, D(m2)));
          own(n);
          return self(n);
        }));
  }
};

// u(m) = w(m)(m2 -> u(m <> m2)).
template <class A, class M, class G>
struct FnKFix {
  base::Fn<G(M)> w;
  A operator()(M m) const {
    using D = std::decay_t<M>;
    checkStack("kfix");
    const Running running;
    const OwnPosition<D> own{running.flag, D(m), "kfix"};
    return std::invoke(w(own.p), base::Fn<A(M)>([self = *this, own](M m2) -> A {
                         const D n(base::mappend(own.p, D(m2)));
                         own(n);
                         return self(n);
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
    return base::Fn<A(M)>(detail::FnFix<A, M, F>{base::makeShared<F>(std::move(f))});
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
