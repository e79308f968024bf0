// Data.Zip: Zippy<FA>, a one-field wrapper around a container F<A> whose combining and
// applicative combination work position by position through the container's Zip and Repeat
// tables (zipWith and repeat), the first argument's element always passed first. The
// container is `value`, read by getZippy(); wrapping adds nothing to it.
// Tables (each when F and A have what it needs):
//   Functor      F's own mapping, on the wrapped value (F a Functor);
//   Semigroup    sappend(x, y) = zipWith(A's sappend); sconcat nested to the right; stimes by
//                repeated squaring with Zippy's sappend, a multiplier of 0 or less a broken
//                contract "stimes: positive multiplier expected" (F a Zip, A a Semigroup);
//   Monoid       mempty = repeat(A's mempty), F's constant form (for lists an endless list made
//                on demand); mappend = zipWith(A's mappend); mconcat nested to the right,
//                ending in mempty (F a Repeat, A a Monoid);
//   Apply        apply = zipWith of application; applyRight, applyLeft, liftF2 pair the
//                positions both sides have (F a Zip);
//   Applicative  pure<Zippy<F<Hole>>>(x) = repeat(x); liftA2 = zipWith (F a Repeat).
// Sequences, vectors and the maps have no Repeat, so Zippy over them has no identity and no
// pure. Equality and ordering are F<A>'s. Text form: the record "Zippy {getZippy = [1,2]}",
// parenthesised at precedence 11; reading accepts it, in optional parentheses.
#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "Data/Pairwick/Internal.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"

namespace Data::Zip {

template <class FA>
struct Zippy {
  FA value;

  const FA& getZippy() const noexcept { return value; }

  friend bool operator==(const Zippy& a, const Zippy& b) requires std::equality_comparable<FA> {
    return a.value == b.value;
  }
  friend auto operator<=>(const Zippy& a, const Zippy& b) requires std::three_way_comparable<FA> {
    return a.value <=> b.value;
  }
};

template <class FA>
Zippy(FA) -> Zippy<FA>;

namespace detail {
template <class FA>
Zippy<FA> wrap(FA x) {
  return Zippy<FA>{std::move(x)};
}
// Application of a function element to an argument element.
struct Apply {
  template <class G, class X>
  auto operator()(const G& g, const X& x) const {
    return std::invoke(g, x);
  }
};
struct KeepFirst {
  template <class X, class Y>
  X operator()(const X& x, const Y&) const {
    return x;
  }
};
struct KeepSecond {
  template <class X, class Y>
  Y operator()(const X&, const Y& y) const {
    return y;
  }
};
template <class FA>
using ZipTable = Pairwick::Internal::Zip<FA>;
}  // namespace detail

}  // namespace Data::Zip

namespace base {

template <class FA, class B>
struct RebindTrait<Data::Zip::Zippy<FA>, B> {
  using type = Data::Zip::Zippy<Rebind<FA, B>>;
};
template <class FA>
struct ElementTrait<Data::Zip::Zippy<FA>> {
  using type = ElementOf<FA>;
};

template <FunctorType FA>
struct Functor<Data::Zip::Zippy<FA>> : FunctorDefaults<Data::Zip::Zippy<FA>> {
  template <class F>
  static auto fmap(F&& f, const Data::Zip::Zippy<FA>& z) {
    return Data::Zip::detail::wrap(Functor<FA>::fmap(std::forward<F>(f), z.value));
  }
  template <class B>
  static auto as(const B& b, const Data::Zip::Zippy<FA>& z) {
    return Data::Zip::detail::wrap(Functor<FA>::as(b, z.value));
  }
};

template <class FA>
  requires Data::Pairwick::Internal::ZipType<FA> && SemigroupType<ElementOf<FA>>
struct Semigroup<Data::Zip::Zippy<FA>> : SemigroupDefaults<Data::Zip::Zippy<FA>> {
  using Z = Data::Zip::Zippy<FA>;
  using A = ElementOf<FA>;

  static Z sappend(const Z& x, const Z& y) {
    return Z{Data::Zip::detail::ZipTable<FA>::zipWith(
        [](const A& a, const A& b) { return Semigroup<A>::sappend(a, b); }, x.value, y.value)};
  }

  // z combined with itself n times by repeated squaring, with this table's sappend only.
  template <class N>
  static Z stimes(const N& n, const Z& z) {
    if (!(N(0) < n)) raise("stimes: positive multiplier expected");
    Z x = z;
    N k = n;
    while (k % N(2) == N(0)) {
      x = sappend(x, x);
      k = k / N(2);
    }
    if (k == N(1)) return x;
    // x now holds the part of the result for the lowest set bit; the rest folds in as the
    // squares go up.
    Z acc = x;
    x = sappend(x, x);
    k = k / N(2);
    for (;;) {
      while (k % N(2) == N(0)) {
        x = sappend(x, x);
        k = k / N(2);
      }
      if (k == N(1)) return sappend(x, acc);
      acc = sappend(x, acc);
      x = sappend(x, x);
      k = k / N(2);
    }
  }
};

template <class FA>
  requires Data::Pairwick::Internal::RepeatType<FA> && MonoidType<ElementOf<FA>>
struct Monoid<Data::Zip::Zippy<FA>> : MonoidDefaults<Data::Zip::Zippy<FA>> {
  using Z = Data::Zip::Zippy<FA>;
  using A = ElementOf<FA>;

  // A's identity at every position.
  static Z mempty() { return Z{Data::Pairwick::Internal::Repeat<FA>::repeat(Monoid<A>::mempty())}; }
  static Z mappend(const Z& x, const Z& y) {
    return Z{Data::Zip::detail::ZipTable<FA>::zipWith(
        [](const A& a, const A& b) { return Monoid<A>::mappend(a, b); }, x.value, y.value)};
  }
};

template <class FA>
  requires Data::Pairwick::Internal::ZipType<FA>
struct Apply<Data::Zip::Zippy<FA>> : ApplyDefaults<Data::Zip::Zippy<FA>> {
  template <class FF, class FX>
  static auto apply(const Data::Zip::Zippy<FF>& fs, const Data::Zip::Zippy<FX>& xs) {
    return Data::Zip::detail::wrap(
        Data::Zip::detail::ZipTable<FF>::zipWith(Data::Zip::detail::Apply{}, fs.value, xs.value));
  }
  template <class F, class FX, class FY>
  static auto liftF2(F&& f, const Data::Zip::Zippy<FX>& a, const Data::Zip::Zippy<FY>& b) {
    return Data::Zip::detail::wrap(
        Data::Zip::detail::ZipTable<FX>::zipWith(std::forward<F>(f), a.value, b.value));
  }
  // The elements of b (of a), on the positions both have.
  template <class FX, class FY>
  static Data::Zip::Zippy<FY> applyRight(const Data::Zip::Zippy<FX>& a,
                                         const Data::Zip::Zippy<FY>& b) {
    return {Data::Zip::detail::ZipTable<FX>::zipWith(Data::Zip::detail::KeepSecond{}, a.value,
                                                     b.value)};
  }
  template <class FX, class FY>
  static Data::Zip::Zippy<FX> applyLeft(const Data::Zip::Zippy<FX>& a,
                                        const Data::Zip::Zippy<FY>& b) {
    return {
        Data::Zip::detail::ZipTable<FX>::zipWith(Data::Zip::detail::KeepFirst{}, a.value, b.value)};
  }
};

template <class FA>
  requires Data::Pairwick::Internal::RepeatType<FA>
struct Applicative<Data::Zip::Zippy<FA>> : ApplicativeDefaults<Data::Zip::Zippy<FA>> {
  template <class X>
  static auto pure(X x) {
    return Data::Zip::detail::wrap(
        Data::Pairwick::Internal::Repeat<FA>::template repeat<X>(std::move(x)));
  }
  template <class F, class FX, class FY>
  static auto liftA2(F&& f, const Data::Zip::Zippy<FX>& a, const Data::Zip::Zippy<FY>& b) {
    return Data::Zip::detail::wrap(
        Data::Zip::detail::ZipTable<FX>::zipWith(std::forward<F>(f), a.value, b.value));
  }
};

template <ShowType FA>
struct Show<Data::Zip::Zippy<FA>> : ShowDefaults<Data::Zip::Zippy<FA>> {
  static void showsPrec(int d, const Data::Zip::Zippy<FA>& z, std::string& out) {
    base::showRecord(d, out, "Zippy", base::showField("getZippy", z.value));
  }
};
template <ReadType FA>
struct Read<Data::Zip::Zippy<FA>> : ReadDefaults<Data::Zip::Zippy<FA>> {
  static read::Parser<Data::Zip::Zippy<FA>> readPrec() {
    static const base::NoDestroy p(read::record(
        "Zippy", [](FA x) { return Data::Zip::Zippy<FA>{std::move(x)}; },
        read::field("getZippy", base::readPrec<FA>())));
    return *p;
  }
};

template <class FA>
inline constexpr bool enableInterop<Data::Zip::Zippy<FA>> = true;

}  // namespace base

namespace Data::Zip {
using base::operator<<;
}  // namespace Data::Zip
