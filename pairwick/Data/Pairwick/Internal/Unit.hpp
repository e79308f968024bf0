// Alignment of the kinds with at most one value, or one value per argument:
//   std::optional   all nine tables, index base::Unit. Where both are examined the first
//                   argument goes first; zip, zipWith and izipWith return absent at once when
//                   the first argument is absent. A present result holds a value, so g runs
//                   at the call (C++ optionals hold no deferred value).
//   base::Identity, base::Tagged   Pairwick, Zip, Repeat, Unzip and the indexed three (unit
//                   index); no Align or Unalign. The wrapper is the value itself.
//   base::Proxy     all nine, index base::Void; nothing is examined and nothing is called.
//   base::Fn<A(E)>  Pairwick, Zip, Repeat and the indexed three (the argument is the index);
//                   every result is a function that calls its parts only when it is applied.
// Unalignment and unzipping give Halves: unalign of an optional examines it at once (its
// halves are evaluated); unzip defers both halves, and unzipWith computes g once for both.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/Pairwick/Internal/Classes.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/FnInstances.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Types.hpp"

namespace Data::Pairwick::Internal {

namespace detail {

// The deferred halves of a value of pairs held in a one-value wrapper W: W<A> and W<B> from
// W<pair<A, B>>, each taken apart when forced. `get` reads the pair (or null), `make` wraps.
template <class WA, class WB, class P, class Get, class Make>
Halves<WA, WB> splitDeferred(base::Lazy<P> pairs, Get get, Make make) {
  // Both closures copy the same handle `pairs`, so the two halves draw on one pairs computation,
  // yet forcing one half does not build the other.
  return Halves<WA, WB>(base::Lazy<WA>::deferAfter(pairs,
                                                   [pairs, get, make] {
                                                     // `get` hands back a pointer into the forced value,
                                                     // and that pointer is used only inside this one
                                                     // return expression. `make` therefore has to put the
                                                     // extracted part into its result and must not keep
                                                     // the pointer. The part selector is a generic
                                                     // lambda, which lets `make` name the part's type
                                                     // with decltype before it knows whether there is a
                                                     // pair to read.
                                                     return make(
                                                         get(pairs.force()),
                                                         [](const auto& p) { return p.first; });
                                                   }),
                        base::Lazy<WB>::deferAfter(pairs, [pairs, get, make] {
                          return make(get(pairs.force()), [](const auto& p) { return p.second; });
                        }));
}

}  // namespace detail

// ---- std::optional -------------------------------------------------------------------------

template <class A>
struct Pairwick<std::optional<A>> : PairwickDefaults<std::optional<A>> {
  template <class B>
  static std::optional<These<A, B>> align(const std::optional<A>& x, const std::optional<B>& y) {
    // With Same as the function, the These built for the matching case becomes the element itself,
    // as the declared return type shows.
    return alignWith(detail::Same{}, x, y);
  }
  // g is taken by forwarding reference and used only during this call, so nothing here needs to
  // store it.
  template <class G, class B>
  static auto alignWith(G&& g, const std::optional<A>& x, const std::optional<B>& y) {
    using T = These<A, B>;
    using C = detail::Result<G, T>;
    // The four combinations of presence are told apart here. With x = 3 and y = 4, g gets These(3,
    // 4). With y absent it gets This(3), and with x absent it gets That(4). g runs at most once.
    if (x) {
      if (y) return std::optional<C>(g(T(*x, *y)));
      return std::optional<C>(g(T(base::This<A>(*x))));
    }
    if (y) return std::optional<C>(g(T(base::That<B>(*y))));
    // Neither side has a value, so g is not called. C was worked out from g's type alone, which is
    // why the empty result still has the right element type.
    return std::optional<C>();
  }
};

template <class A>
struct Align<std::optional<A>> : AlignDefaults<std::optional<A>> {
  template <class X>
  static std::optional<X> nil() {
    // Absent is the neutral element of align. Aligning it with a present 5 takes the That branch
    // of alignWith and gives That(5), and aligning it with absent gives absent.
    return std::nullopt;
  }
};

template <class A>
struct Unalign<std::optional<A>> : UnalignDefaults<std::optional<A>> {
  static auto unalign(const std::optional<A>& z) { return unalignWith(detail::Same{}, z); }
  // z is examined, and g called, at once; the halves come back evaluated.
  template <class G>
  static auto unalignWith(G&& g, const std::optional<A>& z) {
    using T = detail::Result<G, A>;
    using X = typename T::this_type;
    using Y = typename T::that_type;
    using R = Halves<std::optional<X>, std::optional<Y>>;
    // Without a value there is no These to take apart, so both halves are absent and g is not
    // called.
    if (!z) return R(std::optional<X>(), std::optional<Y>());
    // The result of g is kept in a named local because here() and there() give pointers that may
    // lead into it. t has to stay alive until both halves have been built from those pointers.
    const T t = g(*z);
    const X* a = t.here();
    const Y* b = t.there();
    // A null pointer means that side is missing. If g gives That(7), a is null and the halves are
    // absent and 7. If it gives These(1, 2), both halves are present.
    return R(a ? std::optional<X>(*a) : std::optional<X>(),
             b ? std::optional<Y>(*b) : std::optional<Y>());
  }
};

template <class A>
struct Zip<std::optional<A>> : ZipDefaults<std::optional<A>> {
  template <class B>
  static std::optional<std::pair<A, B>> zip(const std::optional<A>& x, const std::optional<B>& y) {
    return zipWith(detail::MakePair{}, x, y);
  }
  template <class G, class B>
  static auto zipWith(G&& g, const std::optional<A>& x, const std::optional<B>& y) {
    using C = detail::Result<G, A, B>;
    // g needs both values, so one missing side is enough to give an absent result without calling
    // it. This is where zipWith differs from alignWith, which would still pass on the side that is
    // present.
    if (!x || !y) return std::optional<C>();
    return std::optional<C>(g(*x, *y));
  }
};

template <class A>
struct Repeat<std::optional<A>> : RepeatDefaults<std::optional<A>> {
  template <class X>
  static std::optional<X> repeat(X x) {
    // The result is present whatever x is. If X is itself an optional, an empty x still gives a
    // present outer value.
    return std::optional<X>(std::move(x));
  }
};

template <class A>
struct Unzip<std::optional<A>> : UnzipDefaults<std::optional<A>> {
  static auto unzip(const std::optional<A>& z) { return unzipWith(detail::Same{}, z); }
  // g runs once, when either half is first forced.
  template <class G>
  static auto unzipWith(G&& g, const std::optional<A>& z) {
    using P = detail::Result<G, A>;
    using X = typename P::first_type;
    using Y = typename P::second_type;
    // The closure can outlive this call, so it owns a decayed g and its own z instead of referring
    // to the arguments. The lambda is not mutable, so g has to be callable as const. The return
    // type is spelled out because the two returns have different types, which deduction would
    // reject.
    auto pairs = base::Lazy<std::optional<P>>::defer(
        [g = std::decay_t<G>(std::forward<G>(g)), z]() -> std::optional<P> {
          // An absent z is carried through as an absent pair, and each half turns that into its
          // own absent value when forced.
          if (!z) return std::nullopt;
          return std::optional<P>(g(*z));
        });
    // Only the two result types are given, and the rest are deduced. The getter turns an absent
    // pair into a null pointer, which is how the second lambda learns that there is nothing to
    // take apart.
    return detail::splitDeferred<std::optional<X>, std::optional<Y>>(
        pairs, [](const std::optional<P>& p) { return p ? &*p : nullptr; },
        [](const P* p, auto part) {
          using R = std::decay_t<decltype(part(*p))>;
          // The decltype above does not evaluate its operand, so a null p is not dereferenced
          // there, and here p is tested before use. For the pair (1, 'a') the halves become 1 and
          // 'a', and for null both are empty optionals of the proper part type.
          return p ? std::optional<R>(part(*p)) : std::optional<R>();
        });
  }
};

template <class A>
struct PairwickWithIndex<std::optional<A>> : PairwickWithIndexDefaults<std::optional<A>> {
  template <class G, class B>
  static auto ialignWith(G&& g, const std::optional<A>& x, const std::optional<B>& y) {
    // The adapter holds g by reference, which relies on the optional's alignWith calling it before
    // returning. If that alignWith ever deferred its call, g would have to be captured by value
    // here.
    return Pairwick<std::optional<A>>::alignWith(
        [&g](const These<A, B>& t) { return g(base::unit, t); }, x, y);
  }
};

template <class A>
struct ZipWithIndex<std::optional<A>> : ZipWithIndexDefaults<std::optional<A>> {
  template <class G, class B>
  static auto izipWith(G&& g, const std::optional<A>& x, const std::optional<B>& y) {
    // As in ialignWith, capturing g by reference works only because the optional's zipWith
    // finishes with the function before it returns.
    return Zip<std::optional<A>>::zipWith(
        [&g](const A& a, const B& b) { return g(base::unit, a, b); }, x, y);
  }
};

template <class A>
struct RepeatWithIndex<std::optional<A>> : RepeatWithIndexDefaults<std::optional<A>> {
  template <class G>
  static auto irepeat(G g) {
    // There is one position, so g is called once, immediately, and the result is present.
    return std::optional<detail::Result<G, base::Unit>>(g(base::unit));
  }
};

// ---- base::Identity and base::Tagged: the one value itself ---------------------------------

namespace detail {

// The tables of a wrapper W<A> around exactly one value, reached as `.value`.
template <class WA>
struct OneValue {
  using A = base::ElementOf<WA>;
  // The result's wrapper is derived from WA, the first argument's type. The second argument
  // supplies only its element type and its `.value`.
  template <class X>
  using W = base::Rebind<WA, X>;

  template <class G, class WB>
  static auto alignWith(G&& g, const WA& x, const WB& y) {
    using T = These<A, base::ElementOf<WB>>;
    // Both wrappers hold a value, so g gets the two-sided These here, and not This or That. Values
    // 2 and 9 arrive as These(2, 9). g runs during the call.
    return W<Result<G, T>>{g(T(x.value, y.value))};
  }
  template <class G, class WB>
  static auto ialignWith(G&& g, const WA& x, const WB& y) {
    using T = These<A, base::ElementOf<WB>>;
    // The index is passed as a separate first argument, ahead of the same two-sided These that
    // alignWith builds.
    return W<Result<G, base::Unit, T>>{g(base::unit, T(x.value, y.value))};
  }
  template <class G, class WB>
  static auto zipWith(G&& g, const WA& x, const WB& y) {
    // No presence test is needed, unlike the optional's zipWith, because neither side can be
    // missing.
    return W<Result<G, A, base::ElementOf<WB>>>{g(x.value, y.value)};
  }
  template <class G, class WB>
  static auto izipWith(G&& g, const WA& x, const WB& y) {
    return W<Result<G, base::Unit, A, base::ElementOf<WB>>>{g(base::unit, x.value, y.value)};
  }
  // g runs at most once, when either half is first forced.
  template <class G>
  static auto unzipWith(G&& g, const WA& z) {
    using P = Result<G, A>;
    using X = typename P::first_type;
    using Y = typename P::second_type;
    // g and z are held by value because the halves may be forced after the caller's arguments are
    // gone. As a member of a non-mutable lambda, g must be callable as const.
    auto pairs = base::Lazy<P>::defer(
        [g = std::decay_t<G>(std::forward<G>(g)), z]() -> P { return g(z.value); });
    // The getter returns the address of the pair itself and so cannot yield null, which is why the
    // second lambda dereferences p without a check. Anyone who makes the getter return null must
    // add that check.
    return detail::splitDeferred<W<X>, W<Y>>(
        pairs, [](const P& p) { return &p; },
        [](const P* p, auto part) { return W<std::decay_t<decltype(part(*p))>>{part(*p)}; });
  }
};

// Each of these small layers joins one Defaults base to the matching functions in OneValue.
// Identity and Tagged can then share one implementation and still inherit the defaults of each
// class separately.
template <class WA>
struct OneValuePairwick : PairwickDefaults<WA> {
  template <class WB>
  static auto align(const WA& x, const WB& y) {
    return OneValue<WA>::alignWith(Same{}, x, y);
  }
  template <class G, class WB>
  static auto alignWith(G&& g, const WA& x, const WB& y) {
    // Forwarding keeps g an lvalue or rvalue as the caller gave it. OneValue calls it in place and
    // does not store it.
    return OneValue<WA>::alignWith(std::forward<G>(g), x, y);
  }
};
template <class WA>
struct OneValueZip : ZipDefaults<WA> {
  template <class WB>
  static auto zip(const WA& x, const WB& y) {
    return OneValue<WA>::zipWith(MakePair{}, x, y);
  }
  template <class G, class WB>
  static auto zipWith(G&& g, const WA& x, const WB& y) {
    return OneValue<WA>::zipWith(std::forward<G>(g), x, y);
  }
};
template <class WA>
struct OneValueRepeat : RepeatDefaults<WA> {
  template <class X>
  static auto repeat(X x) {
    // W is a member template of a type that depends on WA, so both `typename` and `template` are
    // required for this to parse.
    return typename OneValue<WA>::template W<X>{std::move(x)};
  }
};
template <class WA>
struct OneValueUnzip : UnzipDefaults<WA> {
  static auto unzip(const WA& z) { return OneValue<WA>::unzipWith(Same{}, z); }
  template <class G>
  static auto unzipWith(G&& g, const WA& z) {
    // Here the forwarding matters, because OneValue::unzipWith stores g in a deferred closure. An
    // rvalue g can be moved into it, while an lvalue is copied.
    return OneValue<WA>::unzipWith(std::forward<G>(g), z);
  }
};
template <class WA>
struct OneValuePairwickWithIndex : PairwickWithIndexDefaults<WA> {
  template <class G, class WB>
  static auto ialignWith(G&& g, const WA& x, const WB& y) {
    return OneValue<WA>::ialignWith(std::forward<G>(g), x, y);
  }
};
template <class WA>
struct OneValueZipWithIndex : ZipWithIndexDefaults<WA> {
  template <class G, class WB>
  static auto izipWith(G&& g, const WA& x, const WB& y) {
    return OneValue<WA>::izipWith(std::forward<G>(g), x, y);
  }
};
template <class WA>
struct OneValueRepeatWithIndex : RepeatWithIndexDefaults<WA> {
  template <class G>
  static auto irepeat(G g) {
    // g is called now, not when the value is read. The element type comes from what g returns for
    // the unit index.
    return typename OneValue<WA>::template W<Result<G, base::Unit>>{g(base::unit)};
  }
};

}  // namespace detail

// The Identity specialisations add no members of their own, so a change in behaviour belongs in
// OneValue or in the layer it goes through, and it then reaches Tagged as well.
template <class A>
struct Pairwick<base::Identity<A>> : detail::OneValuePairwick<base::Identity<A>> {};
template <class A>
struct Zip<base::Identity<A>> : detail::OneValueZip<base::Identity<A>> {};
template <class A>
struct Repeat<base::Identity<A>> : detail::OneValueRepeat<base::Identity<A>> {};
template <class A>
struct Unzip<base::Identity<A>> : detail::OneValueUnzip<base::Identity<A>> {};
template <class A>
struct PairwickWithIndex<base::Identity<A>> : detail::OneValuePairwickWithIndex<base::Identity<A>> {
};
template <class A>
struct ZipWithIndex<base::Identity<A>> : detail::OneValueZipWithIndex<base::Identity<A>> {};
template <class A>
struct RepeatWithIndex<base::Identity<A>> : detail::OneValueRepeatWithIndex<base::Identity<A>> {};

// Tagged goes through the same layers. The second argument's type is deduced on its own there, and
// the result's wrapper follows the first argument.
template <class Tag, class A>
struct Pairwick<base::Tagged<Tag, A>> : detail::OneValuePairwick<base::Tagged<Tag, A>> {};
template <class Tag, class A>
struct Zip<base::Tagged<Tag, A>> : detail::OneValueZip<base::Tagged<Tag, A>> {};
template <class Tag, class A>
struct Repeat<base::Tagged<Tag, A>> : detail::OneValueRepeat<base::Tagged<Tag, A>> {};
template <class Tag, class A>
struct Unzip<base::Tagged<Tag, A>> : detail::OneValueUnzip<base::Tagged<Tag, A>> {};
template <class Tag, class A>
struct PairwickWithIndex<base::Tagged<Tag, A>>
    : detail::OneValuePairwickWithIndex<base::Tagged<Tag, A>> {};
template <class Tag, class A>
struct ZipWithIndex<base::Tagged<Tag, A>> : detail::OneValueZipWithIndex<base::Tagged<Tag, A>> {};
template <class Tag, class A>
struct RepeatWithIndex<base::Tagged<Tag, A>>
    : detail::OneValueRepeatWithIndex<base::Tagged<Tag, A>> {};

// ---- base::Proxy: no positions; arguments ignored, functions never called -----------------

template <class A>
struct Pairwick<base::Proxy<A>> : PairwickDefaults<base::Proxy<A>> {
  template <class B>
  static base::Proxy<These<A, B>> align(base::Proxy<A>, base::Proxy<B>) {
    return {};
  }
  template <class G, class B>
  static auto alignWith(G&&, base::Proxy<A>, base::Proxy<B>) {
    // g is used for its type only. Result still has to work out what g would return for a These<A,
    // B>, so g must fit that argument even though it does not run.
    return base::Proxy<detail::Result<G, These<A, B>>>{};
  }
};
template <class A>
struct Align<base::Proxy<A>> : AlignDefaults<base::Proxy<A>> {
  template <class X>
  static base::Proxy<X> nil() {
    return {};
  }
};
template <class A>
struct Unalign<base::Proxy<A>> : UnalignDefaults<base::Proxy<A>> {
  static auto unalign(base::Proxy<A> z) { return unalignWith(detail::Same{}, z); }
  template <class G>
  static auto unalignWith(G&&, base::Proxy<A>) {
    using T = detail::Result<G, A>;
    using X = base::Proxy<typename T::this_type>;
    using Y = base::Proxy<typename T::that_type>;
    // There is no work to postpone, so both halves are built directly from empty proxies. T is
    // needed only to name the element types of the two sides.
    return Halves<X, Y>(X{}, Y{});
  }
};
template <class A>
struct Zip<base::Proxy<A>> : ZipDefaults<base::Proxy<A>> {
  template <class B>
  static base::Proxy<std::pair<A, B>> zip(base::Proxy<A>, base::Proxy<B>) {
    return {};
  }
  template <class G, class B>
  static auto zipWith(G&&, base::Proxy<A>, base::Proxy<B>) {
    // The element type is what g would return for an A and a B, so two proxies zipped with
    // different functions can differ in type while holding no data.
    return base::Proxy<detail::Result<G, A, B>>{};
  }
};
template <class A>
struct Repeat<base::Proxy<A>> : RepeatDefaults<base::Proxy<A>> {
  template <class X>
  static base::Proxy<X> repeat(const X&) {
    // x is taken by reference and dropped, since a proxy has nowhere to keep it. Only its type
    // survives.
    return {};
  }
};
template <class A>
struct Unzip<base::Proxy<A>> : UnzipDefaults<base::Proxy<A>> {
  static auto unzip(base::Proxy<A> z) { return unzipWith(detail::Same{}, z); }
  template <class G>
  static auto unzipWith(G&&, base::Proxy<A>) {
    using P = detail::Result<G, A>;
    using X = base::Proxy<typename P::first_type>;
    using Y = base::Proxy<typename P::second_type>;
    return Halves<X, Y>(X{}, Y{});
  }
};
template <class A>
struct PairwickWithIndex<base::Proxy<A>> : PairwickWithIndexDefaults<base::Proxy<A>> {
  template <class G, class B>
  static auto ialignWith(G&&, base::Proxy<A>, base::Proxy<B>) {
    // The index type appears only in the type computation. No index value has to be produced,
    // because g is not called.
    return base::Proxy<detail::Result<G, base::Void, These<A, B>>>{};
  }
};
template <class A>
struct ZipWithIndex<base::Proxy<A>> : ZipWithIndexDefaults<base::Proxy<A>> {
  template <class G, class B>
  static auto izipWith(G&&, base::Proxy<A>, base::Proxy<B>) {
    return base::Proxy<detail::Result<G, base::Void, A, B>>{};
  }
};
template <class A>
struct RepeatWithIndex<base::Proxy<A>> : RepeatWithIndexDefaults<base::Proxy<A>> {
  template <class G>
  static auto irepeat(const G&) {
    // As in ialignWith, g must be callable in type with the index, and its return type is all that
    // is taken from it.
    return base::Proxy<detail::Result<G, base::Void>>{};
  }
};

// ---- base::Fn<A(E)>: one value per argument ------------------------------------------------

template <class A, class E>
struct Pairwick<base::Fn<A(E)>> : PairwickDefaults<base::Fn<A(E)>> {
  template <class B>
  static base::Fn<These<A, B>(E)> align(const base::Fn<A(E)>& g, const base::Fn<B(E)>& h) {
    return alignWith(detail::Same{}, g, h);
  }
  template <class K, class B>
  static auto alignWith(K&& k, const base::Fn<A(E)>& g, const base::Fn<B(E)>& h) {
    using C = detail::Result<K, These<A, B>>;
    // The closure owns k, g and h, so the resulting function does not depend on the caller's
    // objects staying alive. Nothing is cached, and each application calls both parts and k again.
    return base::Fn<C(E)>([k = std::decay_t<K>(std::forward<K>(k)), g, h](E x) -> C {
      // Both functions have a value at x, so k sees the two-sided These. With g adding 1 and h
      // doubling, applying the result to 5 gives k These(6, 10). C++ does not fix which of g(x)
      // and h(x) runs first, so they must not depend on each other's effects.
      return k(These<A, B>(g(x), h(x)));
    });
  }
};
template <class A, class E>
struct Zip<base::Fn<A(E)>> : ZipDefaults<base::Fn<A(E)>> {
  template <class B>
  static base::Fn<std::pair<A, B>(E)> zip(const base::Fn<A(E)>& g, const base::Fn<B(E)>& h) {
    return zipWith(detail::MakePair{}, g, h);
  }
  template <class K, class B>
  static auto zipWith(K&& k, const base::Fn<A(E)>& g, const base::Fn<B(E)>& h) {
    using C = detail::Result<K, A, B>;
    // This has the same ownership and repeated evaluation as alignWith, but k takes the two values
    // as separate arguments. For the functions that add 1 and double, zip applied to 5 gives the
    // pair (6, 10).
    return base::Fn<C(E)>(
        [k = std::decay_t<K>(std::forward<K>(k)), g, h](E x) -> C { return k(g(x), h(x)); });
  }
};
template <class A, class E>
struct Repeat<base::Fn<A(E)>> : RepeatDefaults<base::Fn<A(E)>> {
  template <class X>
  static base::Fn<X(E)> repeat(X x) {
    return base::constFn<E>(std::move(x));
  }
};
template <class A, class E>
struct PairwickWithIndex<base::Fn<A(E)>> : PairwickWithIndexDefaults<base::Fn<A(E)>> {
  using I = std::decay_t<E>;
  template <class K, class B>
  static auto ialignWith(K&& k, const base::Fn<A(E)>& g, const base::Fn<B(E)>& h) {
    using C = detail::Result<K, I, These<A, B>>;
    return base::Fn<C(E)>([k = std::decay_t<K>(std::forward<K>(k)), g, h](E x) -> C {
      // The index is copied, with reference and const removed, before g and h run. If E is int&
      // and g raises x from 5 to 6, k still receives 5 as the index.
      const I i(x);
      return k(i, These<A, B>(g(x), h(x)));
    });
  }
};
template <class A, class E>
struct ZipWithIndex<base::Fn<A(E)>> : ZipWithIndexDefaults<base::Fn<A(E)>> {
  using I = std::decay_t<E>;
  template <class K, class B>
  static auto izipWith(K&& k, const base::Fn<A(E)>& g, const base::Fn<B(E)>& h) {
    using C = detail::Result<K, I, A, B>;
    return base::Fn<C(E)>([k = std::decay_t<K>(std::forward<K>(k)), g, h](E x) -> C {
      // The copy is taken first for the same reason as in ialignWith: k must get the index as it
      // was on entry, even if g or h can change x.
      const I i(x);
      return k(i, g(x), h(x));
    });
  }
};
// irepeat g is g itself, as a function handle.
template <class A, class E>
struct RepeatWithIndex<base::Fn<A(E)>> : RepeatWithIndexDefaults<base::Fn<A(E)>> {
  using I = std::decay_t<E>;
  template <class G>
  static auto irepeat(G g) {
    // The return type is worked out from the decayed index I, while the handle itself takes E.
    // Unlike ialignWith, no separate copy of the index is made, and g is moved in without a
    // wrapping lambda.
    return base::Fn<detail::Result<G, I>(E)>(std::move(g));
  }
};

}  // namespace Data::Pairwick::Internal
