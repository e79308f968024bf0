// The tables Comonad<WA> and ComonadApply<WA> for a container type W<A> that has one
// distinguished position, the focus, and the free functions that dispatch to them.
//   Comonad<WA> (requires base::Functor<WA>):
//     extract(w)        the element at the focus;
//     duplicate(w)      W<W<A>> of the same shape, each position holding w refocused there;
//     extend(f, w)      W<B> holding f(w refocused) at each position (f: const W<A>& -> B).
//   ComonadApply<WA> (requires Comonad<WA>):
//     coApply(wf, wa)       <@>: the functions of wf combined with the values of wa;
//     coApplyRight(wa, wb)  @>: the values of wb, combined in the container's way;
//     coApplyLeft(wa, wb)   <@: the values of wa, combined in the container's way.
// A Comonad table derives from ComonadDefaults and writes duplicate or extend (or both): the
// defaults are written through each other, so a table that writes neither fails to compile.
// A ComonadApply table derives from ComonadApplyDefaults and writes coApply, or derives from
// ComonadApplyFromApplicative to take it from the container's own base::Applicative.
// coproduct(f, g, s) applies f to the contents of an InL, g to those of an InR.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "qxbase/Applicative.hpp"
#include "qxbase/DefaultSlot.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/Rebind.hpp"

namespace Control::Comonad {

template <class WA, class Enable = void>
struct Comonad;
template <class WA, class Enable = void>
struct ComonadApply;

template <class WA>
concept ComonadType = base::FunctorType<WA> && requires {
  Comonad<std::remove_cvref_t<WA>>::isComonadTable;
};
template <class WA>
concept ComonadApplyType = ComonadType<WA> && requires {
  ComonadApply<std::remove_cvref_t<WA>>::isComonadApplyTable;
};

namespace detail {
// Raises a broken contract naming who when less of this thread's stack is left than its
// reserve: a quarter of the stack, at most 256 KiB, and never less than 16 KiB (more than
// the library's own frames between two checks together with raising the error need, so on
// a stack of any size the recursion stops before it overflows; a stack of 16 KiB or less
// is refused at the first check). Calls that nest without end (a fixed point whose function
// needs its own value, read through functions that shift their argument) stop there instead
// of overflowing the stack.
void checkStack(const char* who);

// The identity function, as a type the defaults can name.
struct Same {
  template <class X>
  X operator()(const X& x) const {
    return x;
  }
};
}  // namespace detail

template <class WA, class Self = Comonad<WA>>
struct ComonadDefaults {
  static constexpr bool isComonadTable = true;

  // extend f = fmap f . duplicate
  template <class F>
  static auto extend(F&& f, const WA& w, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::duplicate(w, base::DefaultSlot()); },
        "a Comonad table defines extend or duplicate");
    return base::fmap(std::forward<F>(f), Self::duplicate(w));
  }
  // duplicate = extend id
  static base::Rebind<WA, WA> duplicate(const WA& w, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::extend(detail::Same{}, w, base::DefaultSlot()); },
        "a Comonad table defines extend or duplicate");
    return Self::extend(detail::Same{}, w);
  }
};

template <ComonadType WA>
decltype(auto) extract(const WA& w) {
  return Comonad<WA>::extract(w);
}
template <ComonadType WA>
auto duplicate(const WA& w) {
  return Comonad<WA>::duplicate(w);
}
template <class F, ComonadType WA>
auto extend(F&& f, const WA& w) {
  return Comonad<WA>::extend(std::forward<F>(f), w);
}

// The sequencing operations from coApply: @> maps each value to "return the second
// argument", <@ maps each to const; both then combine with coApply.
template <class WA, class Self = ComonadApply<WA>>
struct ComonadApplyDefaults {
  static constexpr bool isComonadApplyTable = true;

  template <class WX, class WY>
  static WY coApplyRight(const WX& wx, const WY& wy) {
    using Y = base::ElementOf<WY>;
    auto second =
        base::fmap([](const base::ElementOf<WX>&) { return [](const Y& y) { return y; }; }, wx);
    return Self::coApply(second, wy);
  }
  template <class WX, class WY>
  static WX coApplyLeft(const WX& wx, const WY& wy) {
    using X = base::ElementOf<WX>;
    auto konst =
        base::fmap([](const X& x) { return [x](const base::ElementOf<WY>&) { return x; }; }, wx);
    return Self::coApply(konst, wy);
  }
};

// coApply is the container's applicative <*>.
template <class WA, class Self = ComonadApply<WA>>
struct ComonadApplyFromApplicative : ComonadApplyDefaults<WA, Self> {
  template <class WF, class WX>
  static auto coApply(const WF& wf, const WX& wx) {
    return base::Applicative<WX>::ap(wf, wx);
  }
};

template <class WF, class WX>
  requires ComonadApplyType<WX>
auto coApply(const WF& wf, const WX& wx) { return ComonadApply<WX>::coApply(wf, wx); }
template <class WX, class WY>
  requires ComonadApplyType<WX> WY coApplyRight(const WX& wx, const WY& wy) {
    return ComonadApply<WX>::coApplyRight(wx, wy);
  }
template <class WX, class WY>
  requires ComonadApplyType<WX> WX coApplyLeft(const WX& wx, const WY& wy) {
    return ComonadApply<WX>::coApplyLeft(wx, wy);
  }

// f applied to the contents of an InL, g to those of an InR; exactly one of them runs.
template <class F, class G, class L, class R, class A>
decltype(auto) coproduct(F&& f, G&& g, const base::Sum<L, R, A>& s) {
  return s.match(std::forward<F>(f), std::forward<G>(g));
}

}  // namespace Control::Comonad
