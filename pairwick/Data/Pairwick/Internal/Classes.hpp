// The nine alignment tables, their defaults, concepts and free functions, and the free
// operations built on them (unzipDefault, salign, padZip, padZipWith).
//
// Every table is keyed by a container type F<A> (any element; base::Rebind names F<B>), as the
// base interfaces are; a table derives from its defaults helper and writes what it must:
//   Pairwick<FA>   align(xs, ys) -> F<These<A, B>>; alignWith(g, xs, ys) -> F<C>
//                  (g: const These<A, B>& -> C). Writes at least one of the two.
//   Align<FA>      nil<X>() -> F<X>: the container without positions.
//   Unalign<FA>    unalign(zs) and unalignWith(g, zs) (g: C -> These<A, B>), both giving
//                  Halves<F<A>, F<B>>: the left values, then the right values. Writes one.
//   Zip<FA>        zip(xs, ys) -> F<std::pair<A, B>>; zipWith(g, xs, ys). Writes one.
//   Repeat<FA>     repeat(x) -> F<X>: x at every position.
//   Unzip<FA>      unzip(zs) (zs: F<std::pair<A, B>>) and unzipWith(g, zs) (g: C -> pair),
//                  giving Halves<F<A>, F<B>>. Writes one.
//   PairwickWithIndex<FA>  ialignWith(g, xs, ys), g(index, These) (default: imap over align);
//   ZipWithIndex<FA>       izipWith(g, xs, ys), g(index, a, b) (default: imap over zip);
//   RepeatWithIndex<FA>    irepeat(g), g(index) at every position (default: imap over a
//                          repeated g).
// The index type is the container's base::FunctorWithIndex index (base::IndexOf).
// Halves<FA, FB> is a pair of base::Lazy: each half of an unalignment or unzipping is computed
// on first use, and both halves share what they have in common.
// Operations that make a container from none name the kind with base::Hole:
// nil<base::List<base::Hole>>(), repeat<std::optional<base::Hole>>(3).
// A table that writes neither member of a default pair fails to compile with a message
// ("a Pairwick table defines align or alignWith") instead of looping.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "qxbase/DefaultSlot.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Types.hpp"
#include "qxbase/WithIndex.hpp"

namespace Data::Pairwick::Internal {

using base::These;

// The two halves of an unalignment or unzipping, each computed when first forced.
template <class FA, class FB>
using Halves = std::pair<base::Lazy<FA>, base::Lazy<FB>>;

template <class FA, class Enable = void>
struct Pairwick;
template <class FA, class Enable = void>
struct Align;
template <class FA, class Enable = void>
struct Unalign;
template <class FA, class Enable = void>
struct Zip;
template <class FA, class Enable = void>
struct Repeat;
template <class FA, class Enable = void>
struct Unzip;
template <class FA, class Enable = void>
struct PairwickWithIndex;
template <class FA, class Enable = void>
struct ZipWithIndex;
template <class FA, class Enable = void>
struct RepeatWithIndex;

template <class FA>
concept PairwickType = base::FunctorType<FA> && requires {
  Pairwick<std::remove_cvref_t<FA>>::isPairwickTable;
};
template <class FA>
concept AlignType = PairwickType<FA> && requires {
  Align<std::remove_cvref_t<FA>>::isAlignTable;
};
template <class FA>
concept UnalignType = PairwickType<FA> && requires {
  Unalign<std::remove_cvref_t<FA>>::isUnalignTable;
};
template <class FA>
concept ZipType = PairwickType<FA> && requires {
  Zip<std::remove_cvref_t<FA>>::isZipTable;
};
template <class FA>
concept RepeatType = ZipType<FA> && requires {
  Repeat<std::remove_cvref_t<FA>>::isRepeatTable;
};
template <class FA>
concept UnzipType = ZipType<FA> && requires {
  Unzip<std::remove_cvref_t<FA>>::isUnzipTable;
};
template <class FA>
concept PairwickWithIndexType = base::FunctorWithIndexType<FA> && PairwickType<FA> && requires {
  PairwickWithIndex<std::remove_cvref_t<FA>>::isPairwickWithIndexTable;
};
template <class FA>
concept ZipWithIndexType = PairwickWithIndexType<FA> && ZipType<FA> && requires {
  ZipWithIndex<std::remove_cvref_t<FA>>::isZipWithIndexTable;
};
template <class FA>
concept RepeatWithIndexType = ZipWithIndexType<FA> && RepeatType<FA> && requires {
  RepeatWithIndex<std::remove_cvref_t<FA>>::isRepeatWithIndexTable;
};

namespace detail {
// The identity function, as a type the defaults can name.
struct Same {
  template <class X>
  X operator()(const X& x) const {
    return x;
  }
};
// The pair constructor.
struct MakePair {
  template <class A, class B>
  std::pair<A, B> operator()(const A& a, const B& b) const {
    return std::pair<A, B>(a, b);
  }
};
template <class G, class... Xs>
using Result = std::decay_t<std::invoke_result_t<const G&, const Xs&...>>;
// The deferred C(call(x, y)) over the evaluated elements of both sides, both named as
// prerequisites (a chain of zips or alignments through either side is forced in Lazy's loop).
using base::detail::deferBoth;
}  // namespace detail

// ---- Defaults ------------------------------------------------------------------------------

template <class FA, class Self = Pairwick<FA>>
struct PairwickDefaults {
  static constexpr bool isPairwickTable = true;

  // align = alignWith id
  template <class FB>
  static auto align(const FA& xs, const FB& ys, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::alignWith(detail::Same{}, xs, ys, base::DefaultSlot()); },
        "a Pairwick table defines align or alignWith");
    return Self::alignWith(detail::Same{}, xs, ys);
  }
  // alignWith g = fmap g . align
  template <class G, class FB>
  static auto alignWith(G&& g, const FA& xs, const FB& ys,
                        base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::align(xs, ys, base::DefaultSlot()); },
        "a Pairwick table defines align or alignWith");
    return base::fmap(std::forward<G>(g), Self::align(xs, ys));
  }
};

template <class FA, class Self = Align<FA>>
struct AlignDefaults {
  static constexpr bool isAlignTable = true;
};

template <class FA, class Self = Unalign<FA>>
struct UnalignDefaults {
  static constexpr bool isUnalignTable = true;

  // unalign = unalignWith id
  static auto unalign(const FA& zs, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::unalignWith(detail::Same{}, zs, base::DefaultSlot()); },
        "an Unalign table defines unalign or unalignWith");
    return Self::unalignWith(detail::Same{}, zs);
  }
  // unalignWith g = unalign . fmap g (the mapping as lazy as the container's fmap)
  template <class G>
  static auto unalignWith(G&& g, const FA& zs, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::unalign(zs, base::DefaultSlot()); },
        "an Unalign table defines unalign or unalignWith");
    auto mapped = base::fmap(std::forward<G>(g), zs);
    return Unalign<decltype(mapped)>::unalign(mapped);
  }
};

template <class FA, class Self = Zip<FA>>
struct ZipDefaults {
  static constexpr bool isZipTable = true;

  // zip = zipWith (,)
  template <class FB>
  static auto zip(const FA& xs, const FB& ys, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::zipWith(detail::MakePair{}, xs, ys, base::DefaultSlot()); },
        "a Zip table defines zip or zipWith");
    return Self::zipWith(detail::MakePair{}, xs, ys);
  }
  // zipWith g = fmap (uncurry g) . zip
  template <class G, class FB>
  static auto zipWith(G&& g, const FA& xs, const FB& ys, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::zip(xs, ys, base::DefaultSlot()); },
        "a Zip table defines zip or zipWith");
    using P = std::pair<base::ElementOf<FA>, base::ElementOf<FB>>;
    return base::fmap(
        [g = std::decay_t<G>(std::forward<G>(g))](const P& p) { return g(p.first, p.second); },
        Self::zip(xs, ys));
  }
};

template <class FA, class Self = Repeat<FA>>
struct RepeatDefaults {
  static constexpr bool isRepeatTable = true;
};

template <class FA, class Self = Unzip<FA>>
struct UnzipDefaults {
  static constexpr bool isUnzipTable = true;

  // unzip = unzipWith id
  static auto unzip(const FA& zs, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::unzipWith(detail::Same{}, zs, base::DefaultSlot()); },
        "an Unzip table defines unzip or unzipWith");
    return Self::unzipWith(detail::Same{}, zs);
  }
  // unzipWith g = unzip . fmap g
  template <class G>
  static auto unzipWith(G&& g, const FA& zs, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::unzip(zs, base::DefaultSlot()); },
        "an Unzip table defines unzip or unzipWith");
    auto mapped = base::fmap(std::forward<G>(g), zs);
    return Unzip<decltype(mapped)>::unzip(mapped);
  }
};

template <class FA, class Self = PairwickWithIndex<FA>>
struct PairwickWithIndexDefaults {
  static constexpr bool isPairwickWithIndexTable = true;

  // ialignWith g xs ys = imap g (align xs ys)
  template <class G, class FB>
  static auto ialignWith(G&& g, const FA& xs, const FB& ys) {
    return base::imap(std::forward<G>(g), Pairwick<FA>::align(xs, ys));
  }
};

template <class FA, class Self = ZipWithIndex<FA>>
struct ZipWithIndexDefaults {
  static constexpr bool isZipWithIndexTable = true;

  // izipWith g xs ys = imap (\i (a, b) -> g i a b) (zip xs ys)
  template <class G, class FB>
  static auto izipWith(G&& g, const FA& xs, const FB& ys) {
    using I = base::IndexOf<FA>;
    using P = std::pair<base::ElementOf<FA>, base::ElementOf<FB>>;
    return base::imap([g = std::decay_t<G>(std::forward<G>(g))](
                          const I& i, const P& p) { return g(i, p.first, p.second); },
                      Zip<FA>::zip(xs, ys));
  }
};

template <class FA, class Self = RepeatWithIndex<FA>>
struct RepeatWithIndexDefaults {
  static constexpr bool isRepeatWithIndexTable = true;

  // irepeat g = imap (\i h -> h i) (repeat g)
  template <class G>
  static auto irepeat(G g) {
    using I = base::IndexOf<FA>;
    return base::imap([](const I& i, const G& h) { return h(i); },
                      Repeat<FA>::repeat(std::move(g)));
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <PairwickType FA, class FB>
auto align(const FA& xs, const FB& ys) {
  return Pairwick<FA>::align(xs, ys);
}
template <class G, PairwickType FA, class FB>
auto alignWith(G&& g, const FA& xs, const FB& ys) {
  return Pairwick<FA>::alignWith(std::forward<G>(g), xs, ys);
}
// The empty container of the kind FH with elements X (FH's own element by default).
template <AlignType FH, class X = base::ElementOf<FH>>
base::Rebind<FH, X> nil() {
  return Align<FH>::template nil<X>();
}
template <UnalignType FA>
auto unalign(const FA& zs) {
  return Unalign<FA>::unalign(zs);
}
template <class G, UnalignType FA>
auto unalignWith(G&& g, const FA& zs) {
  return Unalign<FA>::unalignWith(std::forward<G>(g), zs);
}
template <ZipType FA, class FB>
auto zip(const FA& xs, const FB& ys) {
  return Zip<FA>::zip(xs, ys);
}
template <class G, ZipType FA, class FB>
auto zipWith(G&& g, const FA& xs, const FB& ys) {
  return Zip<FA>::zipWith(std::forward<G>(g), xs, ys);
}
// x at every position of the kind FH: repeat<base::List<base::Hole>>(0).
template <RepeatType FH, class X>
auto repeat(X&& x) {
  return Repeat<FH>::repeat(std::decay_t<X>(std::forward<X>(x)));
}
template <UnzipType FA>
auto unzip(const FA& zs) {
  return Unzip<FA>::unzip(zs);
}
template <class G, UnzipType FA>
auto unzipWith(G&& g, const FA& zs) {
  return Unzip<FA>::unzipWith(std::forward<G>(g), zs);
}
template <class G, PairwickWithIndexType FA, class FB>
auto ialignWith(G&& g, const FA& xs, const FB& ys) {
  return PairwickWithIndex<FA>::ialignWith(std::forward<G>(g), xs, ys);
}
template <class G, ZipWithIndexType FA, class FB>
auto izipWith(G&& g, const FA& xs, const FB& ys) {
  return ZipWithIndex<FA>::izipWith(std::forward<G>(g), xs, ys);
}
// g(p) at every position p of the kind FH.
template <RepeatWithIndexType FH, class G>
auto irepeat(G&& g) {
  return RepeatWithIndex<FH>::irepeat(std::decay_t<G>(std::forward<G>(g)));
}

// ---- Free operations -----------------------------------------------------------------------

namespace detail {
// The two halves of a (possibly deferred) container of pairs by two mappings, each made when
// first forced; the container is forced only then, and once for both.
template <class FA>
auto splitByMapping(const base::Lazy<FA>& zs) {
  using P = base::ElementOf<FA>;
  using FX = base::Rebind<FA, typename P::first_type>;
  using FY = base::Rebind<FA, typename P::second_type>;
  return Halves<FX, FY>(
      base::Lazy<FX>::deferAfter(
          zs, [zs] { return base::fmap([](const P& p) { return p.first; }, zs.force()); }),
      base::Lazy<FY>::deferAfter(
          zs, [zs] { return base::fmap([](const P& p) { return p.second; }, zs.force()); }));
}
}  // namespace detail

// The two halves of a container of pairs by two mappings, each made when first forced; the
// container is not examined before.
template <base::FunctorType FA>
auto unzipDefault(const FA& zs) {
  return detail::splitByMapping(base::Lazy<FA>(zs));
}

// Aligns two containers of one semigroup element, combining where both have a value; the
// first container's value is the left operand.
template <PairwickType FA>
  requires base::SemigroupType<base::ElementOf<FA>> FA salign(const FA& xs, const FA& ys) {
    using A = base::ElementOf<FA>;
    return Pairwick<FA>::alignWith(
        [](const These<A, A>& t) -> A {
          return t.these([](const A& a) { return a; }, [](const A& b) { return b; },
                         [](const A& a, const A& b) { return base::sappend(a, b); });
        },
        xs, ys);
  }

namespace detail {
template <class A, class B>
struct PadPair {
  using type = std::pair<std::optional<A>, std::optional<B>>;
  type operator()(const These<A, B>& t) const {
    return t.these([](const A& a) { return type(a, std::nullopt); },
                   [](const B& b) { return type(std::nullopt, b); },
                   [](const A& a, const B& b) { return type(a, b); });
  }
};
}  // namespace detail

// Aligns into pairs of optional values: present where that side had a value.
template <PairwickType FA, class FB>
auto padZip(const FA& xs, const FB& ys) {
  return Pairwick<FA>::alignWith(detail::PadPair<base::ElementOf<FA>, base::ElementOf<FB>>{}, xs,
                                 ys);
}
// g(optional a, optional b) over padZip.
template <class G, PairwickType FA, class FB>
auto padZipWith(G&& g, const FA& xs, const FB& ys) {
  using P = typename detail::PadPair<base::ElementOf<FA>, base::ElementOf<FB>>::type;
  return base::fmap(
      [g = std::decay_t<G>(std::forward<G>(g))](const P& p) { return g(p.first, p.second); },
      Internal::padZip(xs, ys));
}

}  // namespace Data::Pairwick::Internal
