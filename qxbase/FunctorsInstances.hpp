// Mapping, folding, traversal and reading the text forms of the small container types of
// qxbase/Functors.hpp.
//
// Functor, Foldable, Traversable: Proxy has no element (mapping gives Proxy<B>, folds see
// nothing, traversal is pure Proxy); Tagged and Solo have exactly one; Compose maps, folds
// and traverses the inner containers inside the outer one (outer order first, then inner);
// Product has the elements of its first part, then those of its second, and traverses the
// first part's effects before the second's; Sum has the elements of the side it holds.
// Compose, Product and Sum have each of these tables only where their container kinds have it.
// The length of a Compose or a Product adds its parts' lengths; a total beyond SIZE_MAX (parts
// such as sequences of 2^63 - 1 elements) throws std::length_error ("base::length: count too
// large").
//
// Reading of the text forms (rendered beside the types, in qxbase/Functors.hpp): the same
// forms with any extra parentheses and white space. Void never reads. The lifted form (Read1)
// takes the element's reader.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"

namespace base {

namespace detail {
// The function is called as an lvalue on a const element and the result is decayed, so a function
// returning const int& gives containers of int, not of references.
template <class F, class A>
using MappedTo = std::decay_t<std::invoke_result_t<F&, const A&>>;

// a + b elements, refused when the count does not fit a size_t.
inline std::size_t addLengths(std::size_t a, std::size_t b) {
  std::size_t n;
  // The builtin returns true when the exact sum does not fit and leaves the wrapped value in n;
  // SIZE_MAX + 1 would leave 0, so n is returned only after the test.
  if (__builtin_add_overflow(a, b, &n)) detail::lengthTooLarge();
  return n;
}
}  // namespace detail

// ---- Functor

template <class A>
struct Functor<Proxy<A>> : FunctorDefaults<Proxy<A>> {
  // The function is not called; its type alone decides the element type of the result.
  template <class F>
  static auto fmap(F&&, Proxy<A>) {
    return Proxy<detail::MappedTo<F, A>>{};
  }
  // The lazy argument is not forced, so mapping over a Proxy whose computation would fail or not
  // finish still gives a Proxy at once.
  template <class F>
  static auto fmapLazy(F&&, const Lazy<Proxy<A>>&) {
    return Proxy<detail::MappedTo<F, A>>{};
  }
};

template <class Tag, class A>
struct Functor<Tagged<Tag, A>> : FunctorDefaults<Tagged<Tag, A>> {
  // Calls f once, at once, on the element. The tag is part of the type and carries over unchanged;
  // only the element type may differ.
  template <class F>
  static auto fmap(F&& f, const Tagged<Tag, A>& x) {
    return Tagged<Tag, detail::MappedTo<F, A>>{std::invoke(f, x.value)};
  }
};

template <class A>
struct Functor<Solo<A>> : FunctorDefaults<Solo<A>> {
  template <class F>
  static auto fmap(F&& f, const Solo<A>& x) {
    return Solo<detail::MappedTo<F, A>>{std::invoke(f, x.value)};
  }
};

// The outer mapping keeps the function (a copy of f) for lazy containers that call it later.
template <class F, class G, class A>
  requires FunctorType<Rebind<F, Rebind<G, A>>> && FunctorType<Rebind<G, A>>
struct Functor<Compose<F, G, A>> : FunctorDefaults<Compose<F, G, A>> {
  template <class Fn>
  static auto fmap(Fn&& f, const Compose<F, G, A>& x) {
    using B = detail::MappedTo<Fn, A>;
    // The lambda owns its copy of f because a lazy outer container may run it after this call has
    // returned. The copy is const inside the lambda, so f needs a const call operator, and state
    // it kept would not reach the caller's object. The inner mapping gives each Rebind<G, A> its
    // new element type; the outer one puts the results back in place.
    return Compose<F, G, B>{base::fmap([f = std::decay_t<Fn>(std::forward<Fn>(f))](
                                           const Rebind<G, A>& ga) { return base::fmap(f, ga); },
                                       x.value)};
  }
};

template <class F, class G, class A>
  requires FunctorType<Rebind<F, A>> && FunctorType<Rebind<G, A>>
struct Functor<Product<F, G, A>> : FunctorDefaults<Product<F, G, A>> {
  template <class Fn>
  static auto fmap(Fn&& f, const Product<F, G, A>& x) {
    using B = detail::MappedTo<Fn, A>;
    // f is passed as an lvalue to both parts. Forwarding it to the first could move it away and
    // leave the second part with an emptied function.
    return Product<F, G, B>{base::fmap(f, x.first), base::fmap(f, x.second)};
  }
};

template <class F, class G, class A>
  requires FunctorType<Rebind<F, A>> && FunctorType<Rebind<G, A>>
struct Functor<Sum<F, G, A>> : FunctorDefaults<Sum<F, G, A>> {
  template <class Fn>
  static auto fmap(Fn&& f, const Sum<F, G, A>& x) {
    using S = Sum<F, G, detail::MappedTo<Fn, A>>;
    // Each handler wraps its result on the side it came from, so an InL stays an InL even when F
    // and G are the same kind. Both build the same S, which gives match one result type.
    return x.match([&](const Rebind<F, A>& l) { return S(InL(base::fmap(f, l))); },
                   [&](const Rebind<G, A>& r) { return S(InR(base::fmap(f, r))); });
  }
};

// ---- Foldable

template <class A>
struct Foldable<Proxy<A>> : FoldableDefaults<Proxy<A>> {
  // With no element to combine, the start value comes back as it was and f is not called; foldl_
  // does the same.
  template <class B, class F>
  static B foldr(F&&, B z, Proxy<A>) {
    return z;
  }
  template <class B, class F>
  static B foldl_(F&&, B z, Proxy<A>) {
    return z;
  }
  static List<A> toList(Proxy<A>) { return {}; }
  static bool null(Proxy<A>) noexcept { return true; }
  static std::size_t length(Proxy<A>) noexcept { return 0; }
};

namespace detail {
// Folds of a container with exactly one element, reached by Self::element.
template <class TA, class Self>
struct SingleFoldable : FoldableDefaults<TA, Foldable<TA>> {
  using A = ElementOf<TA>;
  // f gets the element first and the start value second, wrapped as a Lazy<B>, because a right
  // fold hands over the rest of the fold unevaluated. With f = element - rest, element 3 and z =
  // 10 the result is 3 - 10 = -7.
  template <class B, class F>
  static B foldr(F&& f, B z, const TA& x) {
    return std::invoke(f, Self::element(x), Lazy<B>(std::move(z)));
  }
  // Here the accumulator comes first and is a plain value, not a Lazy. With f = acc - element,
  // element 3 and z = 10 the result is 10 - 3 = 7.
  template <class B, class F>
  static B foldl_(F&& f, B z, const TA& x) {
    return std::invoke(f, std::move(z), Self::element(x));
  }
  static List<A> toList(const TA& x) { return List<A>::singleton(Self::element(x)); }
  // Both this and length answer from the type alone and do not look at the element.
  static bool null(const TA&) noexcept { return false; }
  static std::size_t length(const TA&) noexcept { return 1; }
};
}  // namespace detail

// The table passes itself as Self, so the shared folds in SingleFoldable can reach the value
// through element(). SingleTraversable uses the same accessor, so renaming it breaks traversal
// too.
template <class Tag, class A>
struct Foldable<Tagged<Tag, A>> : detail::SingleFoldable<Tagged<Tag, A>, Foldable<Tagged<Tag, A>>> {
  // The reference points into x and is good only while x lives.
  static const A& element(const Tagged<Tag, A>& x) noexcept { return x.value; }
};

template <class A>
struct Foldable<Solo<A>> : detail::SingleFoldable<Solo<A>, Foldable<Solo<A>>> {
  static const A& element(const Solo<A>& x) noexcept { return x.value; }
};

// The lazy folds go through toList, the elements of the inner containers one after another,
// made on demand; the strict ones nest the inner strict folds in the outer one.
template <class F, class G, class A>
  requires FoldableType<Rebind<F, Rebind<G, A>>> && FoldableType<Rebind<G, A>>
struct Foldable<Compose<F, G, A>> : FoldableDefaults<Compose<F, G, A>> {
  using GA = Rebind<G, A>;
  using C = Compose<F, G, A>;
  // Each inner container is replaced by its elements, so [[1, 2], [], [3]] becomes [1, 2, 3] and
  // empty inner containers leave no trace. The base:: prefix is needed because the member toList
  // hides the free function of that name inside this struct.
  static List<A> toList(const C& x) {
    return base::toList(x.value).concatMap([](const GA& ga) { return List<A>(base::toList(ga)); });
  }
  template <class B, class Fn>
  static B foldr(Fn&& f, B z, const C& x) {
    return toList(x).foldr(std::forward<Fn>(f), std::move(z));
  }
  template <class B, class Fn>
  static B foldl_(Fn&& f, B z, const C& x) {
    // The outer accumulator becomes the start value of each inner fold, so one running value
    // passes through all elements. For [[1, 2], [3]] with f = 10 * acc + x and z = 0 it goes 0, 1,
    // 12, 123. Capturing f by reference is enough because a strict fold is done with it on return.
    return base::foldl_([&f](B acc, const GA& ga) { return base::foldl_(f, std::move(acc), ga); },
                        std::move(z), x.value);
  }
  // Asking the outer container alone would be wrong: [[], []] has two inner containers but no
  // element, so it is null.
  static bool null(const C& x) { return toList(x).null(); }
  static std::size_t length(const C& x) {
    // Adds up the inner lengths without visiting the elements: [[1, 2], [], [3]] goes 0, 2, 2, 3.
    // Every step uses the checked addition, so a wrapped total cannot slip through halfway.
    return base::foldl_(
        [](std::size_t n, const GA& ga) { return detail::addLengths(n, base::length(ga)); },
        std::size_t{0}, x.value);
  }
};

template <class F, class G, class A>
  requires FoldableType<Rebind<F, A>> && FoldableType<Rebind<G, A>>
struct Foldable<Product<F, G, A>> : FoldableDefaults<Product<F, G, A>> {
  using P = Product<F, G, A>;
  static List<A> toList(const P& x) {
    // The first part's elements come before the second's; foldr relies on this order because it
    // folds this list.
    return List<A>(base::toList(x.first)).append(List<A>(base::toList(x.second)));
  }
  template <class B, class Fn>
  static B foldr(Fn&& f, B z, const P& x) {
    return toList(x).foldr(std::forward<Fn>(f), std::move(z));
  }
  template <class B, class Fn>
  static B foldl_(Fn&& f, B z, const P& x) {
    // The inner call runs first and its result starts the fold of the second part. With first [1,
    // 2], second [3], f = 10 * acc + x and z = 0, the first gives 12 and the second 123.
    return base::foldl_(f, base::foldl_(f, std::move(z), x.first), x.second);
  }
  // The second part is not examined when the first already has an element.
  static bool null(const P& x) { return base::null(x.first) && base::null(x.second); }
  static std::size_t length(const P& x) {
    return detail::addLengths(base::length(x.first), base::length(x.second));
  }
};

template <class F, class G, class A>
  requires FoldableType<Rebind<F, A>> && FoldableType<Rebind<G, A>>
struct Foldable<Sum<F, G, A>> : FoldableDefaults<Sum<F, G, A>> {
  using S = Sum<F, G, A>;
  static List<A> toList(const S& x) {
    // The two handlers read the same but take different types, one per side. Converting both
    // results to List<A> gives them a common return type.
    return x.match([](const auto& side) { return List<A>(base::toList(side)); },
                   [](const auto& side) { return List<A>(base::toList(side)); });
  }
  template <class B, class Fn>
  static B foldr(Fn&& f, B z, const S& x) {
    // z appears moved in both handlers, yet just the handler of the held side runs, so it is moved
    // from once. The same holds in foldl_.
    return x.match([&](const auto& side) { return base::foldr(f, std::move(z), side); },
                   [&](const auto& side) { return base::foldr(f, std::move(z), side); });
  }
  template <class B, class Fn>
  static B foldl_(Fn&& f, B z, const S& x) {
    return x.match([&](const auto& side) { return base::foldl_(f, std::move(z), side); },
                   [&](const auto& side) { return base::foldl_(f, std::move(z), side); });
  }
  // Only the held side counts, here and in length: a Sum holding three elements on its right side
  // is not null and has length 3.
  static bool null(const S& x) {
    return x.match([](const auto& side) { return base::null(side); },
                   [](const auto& side) { return base::null(side); });
  }
  static std::size_t length(const S& x) {
    return x.match([](const auto& side) { return base::length(side); },
                   [](const auto& side) { return base::length(side); });
  }
};

// ---- Traversable

template <class A>
struct Traversable<Proxy<A>> : TraversableDefaults<Proxy<A>> {
  template <class Fn>
  static auto traverse(Fn&&, Proxy<A>) {
    using GB = detail::EffectOf<Fn, Proxy<A>>;
    // f is not called, since there is no element; its type serves to find the effect GB. The
    // result is the effect that does nothing, holding a Proxy of the new element type.
    return Applicative<GB>::pure(Proxy<ElementOf<GB>>{});
  }
};

namespace detail {
// Traversal of a one-element wrapper (Foldable<TA>::element) rebuilt around the new element.
template <class TA>
struct SingleTraversable : TraversableDefaults<TA, Traversable<TA>> {
  template <class Fn>
  static auto traverse(Fn&& f, const TA& x) {
    using GB = EffectOf<Fn, TA>;
    using B = ElementOf<GB>;
    // f runs once and gives an effect GB holding the new element; mapping over that effect puts
    // the wrapper around the element inside it. Rebind<TA, B> is the same wrapper with the element
    // type replaced, so TA must be buildable in braces from its one element.
    return Functor<GB>::fmap([](const B& b) { return Rebind<TA, B>{b}; },
                             std::invoke(f, Foldable<TA>::element(x)));
  }
};
}  // namespace detail

template <class Tag, class A>
struct Traversable<Tagged<Tag, A>> : detail::SingleTraversable<Tagged<Tag, A>> {};

template <class A>
struct Traversable<Solo<A>> : detail::SingleTraversable<Solo<A>> {};

// The outer traversal over the inner traversals: f is called on every element while the
// traversal runs.
template <class F, class G, class A>
  requires TraversableType<Rebind<F, Rebind<G, A>>> && TraversableType<Rebind<G, A>>
struct Traversable<Compose<F, G, A>> : TraversableDefaults<Compose<F, G, A>> {
  template <class Fn>
  static auto traverse(Fn&& f, const Compose<F, G, A>& x) {
    using GB = detail::EffectOf<Fn, Compose<F, G, A>>;
    using B = ElementOf<GB>;
    // Every inner container becomes an effect holding a Rebind<G, B>, and the outer traversal
    // joins these into one effect holding the whole nested structure. Since f is used up during
    // the call, a reference is enough here, unlike the copy kept by the Functor of Compose.
    auto outer =
        base::traverse([&f](const Rebind<G, A>& ga) { return base::traverse(f, ga); }, x.value);
    // What the effect holds is still a bare nested container, so a last mapping inside the effect
    // wraps it as a Compose.
    return base::fmap([](const Rebind<F, Rebind<G, B>>& v) { return Compose<F, G, B>{v}; }, outer);
  }
};

template <class F, class G, class A>
  requires TraversableType<Rebind<F, A>> && TraversableType<Rebind<G, A>>
struct Traversable<Product<F, G, A>> : TraversableDefaults<Product<F, G, A>> {
  template <class Fn>
  static auto traverse(Fn&& f, const Product<F, G, A>& x) {
    using GB = detail::EffectOf<Fn, Product<F, G, A>>;
    using B = ElementOf<GB>;
    // The two traversals are separate statements to fix their order. Written as arguments of
    // liftA2 they could run in either order, and f might see the second part's elements first.
    auto first = base::traverse(f, x.first);
    auto second = base::traverse(f, x.second);
    // liftA2 joins two finished effects, the first part's before the second's. By then f has been
    // called on both parts, so a failure effect from the first does not keep f from seeing the
    // second.
    return base::liftA2(
        [](const Rebind<F, B>& l, const Rebind<G, B>& r) {
          return Product<F, G, B>{l, r};
        },
        first, second);
  }
};

template <class F, class G, class A>
  requires TraversableType<Rebind<F, A>> && TraversableType<Rebind<G, A>>
struct Traversable<Sum<F, G, A>> : TraversableDefaults<Sum<F, G, A>> {
  template <class Fn>
  static auto traverse(Fn&& f, const Sum<F, G, A>& x) {
    using GB = detail::EffectOf<Fn, Sum<F, G, A>>;
    using B = ElementOf<GB>;
    using S = Sum<F, G, B>;
    using R = Rebind<GB, S>;
    // Each handler traverses its side and then rebuilds the same side inside the effect. The
    // explicit result type R, the effect holding the whole Sum, makes both handlers agree.
    return x.match(
        [&](const Rebind<F, A>& l) -> R {
          return base::fmap([](const Rebind<F, B>& v) { return S(InL(v)); }, base::traverse(f, l));
        },
        [&](const Rebind<G, A>& r) -> R {
          return base::fmap([](const Rebind<G, B>& v) { return S(InR(v)); }, base::traverse(f, r));
        });
  }
};

// ---- Read

template <class A>
struct Read1<Proxy<A>> {
  // Both element readers are ignored, as the text is the bare word with no element after it.
  static read::Parser<Proxy<A>> liftReadPrec(read::Parser<A>, read::Parser<std::vector<A>>) {
    return read::con("Proxy", [] { return Proxy<A>{}; });
  }
};
// A has no ReadType requirement here, unlike in Tagged and Solo: a Proxy can be read even when its
// element type cannot.
template <class A>
struct Read<Proxy<A>> : ReadDefaults<Proxy<A>> {
  static read::Parser<Proxy<A>> readPrec() {
    // The parser is built on the first call and later calls return copies of it. The empty readers
    // passed in are fine because the lifted form does not use them.
    static const base::NoDestroy p(Read1<Proxy<A>>::liftReadPrec({}, {}));
    return *p;
  }
};

template <class Tag, class A>
struct Read1<Tagged<Tag, A>> {
  // The tag does not occur in the text, so the requested type decides it and the same text reads
  // under any tag. The list reader goes unused because there is a single element.
  static read::Parser<Tagged<Tag, A>> liftReadPrec(read::Parser<A> rp,
                                                   read::Parser<std::vector<A>>) {
    return read::con(
        "Tagged", [](A&& x) { return Tagged<Tag, A>{std::move(x)}; }, std::move(rp));
  }
};
template <class Tag, ReadType A>
struct Read<Tagged<Tag, A>> : ReadDefaults<Tagged<Tag, A>> {
  static read::Parser<Tagged<Tag, A>> readPrec() {
    static const base::NoDestroy p(Read1<Tagged<Tag, A>>::liftReadPrec(base::readPrec<A>(), {}));
    return *p;
  }
};

template <class A>
struct Read1<Solo<A>> {
  // The word expected in the text is MkSolo, which differs from the type's name.
  static read::Parser<Solo<A>> liftReadPrec(read::Parser<A> rp, read::Parser<std::vector<A>>) {
    return read::con(
        "MkSolo", [](A&& x) { return Solo<A>{std::move(x)}; }, std::move(rp));
  }
};
template <ReadType A>
struct Read<Solo<A>> : ReadDefaults<Solo<A>> {
  static read::Parser<Solo<A>> readPrec() {
    static const base::NoDestroy p(Read1<Solo<A>>::liftReadPrec(base::readPrec<A>(), {}));
    return *p;
  }
};

namespace detail {
// Read1 and Read both end here, so the text form is written down once; they differ only in how
// they obtain the reader of the inner value. Product and Sum are arranged the same way.
template <class F, class G, class A>
read::Parser<Compose<F, G, A>> composeParser(read::Parser<typename Compose<F, G, A>::Inner> inner) {
  using C = Compose<F, G, A>;
  return read::con(
      "Compose", [](typename C::Inner&& v) { return C{std::move(v)}; }, std::move(inner));
}
// The word in the text is Pair, not Product, followed by the first part and then the second;
// swapping l and r would break reading of existing text.
template <class F, class G, class A>
read::Parser<Product<F, G, A>> productParser(read::Parser<Rebind<F, A>> l,
                                             read::Parser<Rebind<G, A>> r) {
  using P = Product<F, G, A>;
  return read::con(
      "Pair",
      [](Rebind<F, A>&& x, Rebind<G, A>&& y) {
        return P{std::move(x), std::move(y)};
      },
      std::move(l), std::move(r));
}
template <class F, class G, class A>
read::Parser<Sum<F, G, A>> sumParser(read::Parser<Rebind<F, A>> l, read::Parser<Rebind<G, A>> r) {
  using S = Sum<F, G, A>;
  // The leading word picks the side, so InL and InR are told apart even when both sides have the
  // same type.
  return read::alt(read::con(
                       "InL", [](Rebind<F, A>&& x) { return S(InL(std::move(x))); }, std::move(l)),
                   read::con(
                       "InR", [](Rebind<G, A>&& y) { return S(InR(std::move(y))); }, std::move(r)));
}
}  // namespace detail

template <class F, class G, class A>
  requires detail::HasRead1<Rebind<F, Rebind<G, A>>> && detail::HasRead1<Rebind<G, A>>
struct Read1<Compose<F, G, A>> {
  static read::Parser<Compose<F, G, A>> liftReadPrec(read::Parser<A> rp,
                                                     read::Parser<std::vector<A>> rl) {
    using GA = Rebind<G, A>;
    // Readers are built from the inside out: rp and rl give a reader for one GA and another for a
    // list of GA, and the outer kind's lifted form takes that pair. The list reader lets an outer
    // kind use a list form of its own for its contents. rp and rl are each used twice, so they are
    // copied, not moved.
    return detail::composeParser<F, G, A>(Read1<Rebind<F, GA>>::liftReadPrec(
        Read1<GA>::liftReadPrec(rp, rl), base::liftReadListPrec<GA>(rp, rl)));
  }
};
// This asks that the whole nested type be readable, not that its kinds have lifted forms, so it
// also serves containers that have a Read table but no Read1.
template <class F, class G, class A>
  requires ReadType<typename Compose<F, G, A>::Inner>
struct Read<Compose<F, G, A>> : ReadDefaults<Compose<F, G, A>> {
  static read::Parser<Compose<F, G, A>> readPrec() {
    static const base::NoDestroy p(
        detail::composeParser<F, G, A>(base::readPrec<typename Compose<F, G, A>::Inner>()));
    return *p;
  }
};

template <class F, class G, class A>
  requires detail::HasRead1<Rebind<F, A>> && detail::HasRead1<Rebind<G, A>>
struct Read1<Product<F, G, A>> {
  static read::Parser<Product<F, G, A>> liftReadPrec(read::Parser<A> rp,
                                                     read::Parser<std::vector<A>> rl) {
    // Both parts hold elements of the same type, so the same two readers serve both and must not
    // be moved into the first call.
    return detail::productParser<F, G, A>(Read1<Rebind<F, A>>::liftReadPrec(rp, rl),
                                          Read1<Rebind<G, A>>::liftReadPrec(rp, rl));
  }
};
template <class F, class G, class A>
  requires ReadType<Rebind<F, A>> && ReadType<Rebind<G, A>>
struct Read<Product<F, G, A>> : ReadDefaults<Product<F, G, A>> {
  static read::Parser<Product<F, G, A>> readPrec() {
    static const base::NoDestroy p(detail::productParser<F, G, A>(base::readPrec<Rebind<F, A>>(),
                                                                  base::readPrec<Rebind<G, A>>()));
    return *p;
  }
};

template <class F, class G, class A>
  requires detail::HasRead1<Rebind<F, A>> && detail::HasRead1<Rebind<G, A>>
struct Read1<Sum<F, G, A>> {
  static read::Parser<Sum<F, G, A>> liftReadPrec(read::Parser<A> rp,
                                                 read::Parser<std::vector<A>> rl) {
    return detail::sumParser<F, G, A>(Read1<Rebind<F, A>>::liftReadPrec(rp, rl),
                                      Read1<Rebind<G, A>>::liftReadPrec(rp, rl));
  }
};
template <class F, class G, class A>
  requires ReadType<Rebind<F, A>> && ReadType<Rebind<G, A>>
struct Read<Sum<F, G, A>> : ReadDefaults<Sum<F, G, A>> {
  static read::Parser<Sum<F, G, A>> readPrec() {
    // The readers of both sides are built up front, because the side is not known until the text
    // is read.
    static const base::NoDestroy p(
        detail::sumParser<F, G, A>(base::readPrec<Rebind<F, A>>(), base::readPrec<Rebind<G, A>>()));
    return *p;
  }
};

// No text denotes a Void.
template <>
struct Read<Void> : ReadDefaults<Void> {
  // Failing on every input, instead of having no table, gives Void a parser like other types; a
  // parser that needs a Void element then fails when it reaches it.
  static read::Parser<Void> readPrec() { return read::pfail<Void>(); }
};

}  // namespace base
