// base::Arg<E, A>: the tagged pair, a tag value and then a payload, as used to find the
// payload that belongs to the least or greatest tag. Equality, ordering and hashing look at
// the tag alone, so two Args with equal tags and different payloads are equal; deep
// evaluation covers both fields. The container tables (Functor, Foldable, Traversable) see
// the payload as the one element. Text form: "Arg " with the tag and the payload at
// precedence 11, parenthesised above 10 ("Arg 1 (Just 'x')"); reading accepts the same form.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"

namespace base {

template <class E, class A>
struct Arg {
  E tag;
  A payload;

  friend bool operator==(const Arg& a, const Arg& b) { return a.tag == b.tag; }
  friend auto operator<=>(const Arg& a, const Arg& b) { return a.tag <=> b.tag; }
};

template <class E, class A>
Arg(E, A) -> Arg<E, A>;

template <class E, class A>
struct Functor<Arg<E, A>> : FunctorDefaults<Arg<E, A>> {
  template <class F>
  static auto fmap(F&& f, const Arg<E, A>& x) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return Arg<E, B>{x.tag, std::invoke(f, x.payload)};
  }
};

template <class E, class A>
struct Foldable<Arg<E, A>> : FoldableDefaults<Arg<E, A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const Arg<E, A>& x) {
    return std::invoke(f, x.payload, Lazy<B>(std::move(z)));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const Arg<E, A>& x) {
    return std::invoke(f, std::move(z), x.payload);
  }
  static List<A> toList(const Arg<E, A>& x) { return List<A>::singleton(x.payload); }
  static bool null(const Arg<E, A>&) noexcept { return false; }
  static std::size_t length(const Arg<E, A>&) noexcept { return 1; }
};

template <class E, class A>
struct Traversable<Arg<E, A>> : TraversableDefaults<Arg<E, A>> {
  template <class F>
  static auto traverse(F&& f, const Arg<E, A>& x) {
    using GB = detail::EffectOf<F, Arg<E, A>>;
    using B = ElementOf<GB>;
    return Functor<GB>::fmap(
        [e = x.tag](const B& b) {
          return Arg<E, B>{e, b};
        },
        std::invoke(f, x.payload));
  }
};

template <ShowType E, ShowType A>
struct Show<Arg<E, A>> : ShowDefaults<Arg<E, A>> {
  static void showsPrec(int d, const Arg<E, A>& x, std::string& out) {
    base::showCon(d, out, "Arg", x.tag, x.payload);
  }
};
template <ReadType E, ReadType A>
struct Read<Arg<E, A>> : ReadDefaults<Arg<E, A>> {
  static read::Parser<Arg<E, A>> readPrec() {
    static const base::NoDestroy p(read::con(
        "Arg",
        [](E e, A a) {
          return Arg<E, A>{std::move(e), std::move(a)};
        },
        base::readPrec<E>(), base::readPrec<A>()));
    return *p;
  }
};
// The tag alone, as equality sees it: the table exists wherever the tag's does.
template <HashableType E, class A>
struct Hashable<Arg<E, A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Arg<E, A>& x) {
    return base::hashWithSalt(s, x.tag);
  }
};
template <NFDataType E, NFDataType A>
struct NFData<Arg<E, A>> {
  static void rnf(const Arg<E, A>& x) {
    base::rnf(x.tag);
    base::rnf(x.payload);
  }
};

template <class E, class A>
inline constexpr bool enableInterop<Arg<E, A>> = true;

}  // namespace base
