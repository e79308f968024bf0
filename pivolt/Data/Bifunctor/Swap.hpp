// Exchanging the two parameters of a two-parameter type: swap.
//
//   pair            (a, b) -> (b, a)
//   base::Either    Left a -> Right a, Right b -> Left b
//   std::tuple      of 3 to 7 components: the last two change place, (a, b, c) -> (a, c, b)
//
// Swap<P> is the table, keyed by the type's shape with base::Hole for the two swapped
// parameters (Swap<std::tuple<A, base::Hole, base::Hole>> for a 3-tuple); its one operation is
// swap. Components are copied as they are, never computed or compared.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Data/Bifunctor/Shape.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Types.hpp"

namespace Data::Bifunctor::Swap {

template <class P, class Enable = void>
struct Swap;

template <class P>
struct SwapDefaults {
  static constexpr bool isSwapTable = true;
};

template <class P>
concept SwapType = requires {
  Swap<std::remove_cvref_t<P>>::isSwapTable;
};

namespace detail {
// The shape of a type: its last two parameters replaced by Hole.
template <class T>
struct Shape : Data::Bifunctor::Shape::TwoParameters<T> {};
template <class... Ts>
  requires(sizeof...(Ts) >= 3)
struct Shape<std::tuple<Ts...>> {
  template <std::size_t... I>
  static auto make(std::index_sequence<I...>)
      -> std::tuple<std::tuple_element_t<I, std::tuple<Ts...>>..., base::Hole, base::Hole>;
  using type = decltype(make(std::make_index_sequence<sizeof...(Ts) - 2>()));
};

template <class... Ts, std::size_t... I>
auto swapLastTwo(const std::tuple<Ts...>& t, std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(Ts);
  using Tup = std::tuple<Ts...>;
  return std::tuple<std::tuple_element_t<I, Tup>..., std::tuple_element_t<n - 1, Tup>,
                    std::tuple_element_t<n - 2, Tup>>(std::get<I>(t)..., std::get<n - 1>(t),
                                                      std::get<n - 2>(t));
}
}  // namespace detail

template <class P>
using ShapeOf = typename detail::Shape<std::remove_cvref_t<P>>::type;

template <class P>
  requires SwapType<ShapeOf<P>>
auto swap(const P& x) { return Swap<ShapeOf<P>>::swap(x); }

}  // namespace Data::Bifunctor::Swap

template <>
struct Data::Bifunctor::Swap::Swap<std::pair<base::Hole, base::Hole>>
    : Data::Bifunctor::Swap::SwapDefaults<std::pair<base::Hole, base::Hole>> {
  template <class A, class B>
  static std::pair<B, A> swap(const std::pair<A, B>& p) {
    return {p.second, p.first};
  }
};

template <>
struct Data::Bifunctor::Swap::Swap<base::Either<base::Hole, base::Hole>>
    : Data::Bifunctor::Swap::SwapDefaults<base::Either<base::Hole, base::Hole>> {
  template <class A, class B>
  static base::Either<B, A> swap(const base::Either<A, B>& e) {
    if (const A* a = e.leftValue()) return base::Either<B, A>(base::Right<A>(*a));
    return base::Either<B, A>(base::Left<B>(*e.rightValue()));
  }
};

namespace Data::Bifunctor::Swap::detail {
// A tuple shape of 3 to 7 components whose last two are Hole.
template <class T>
inline constexpr bool isTupleShape = false;
template <class... Ts>
inline constexpr bool isTupleShape<std::tuple<Ts...>> =
    sizeof...(Ts) >= 3 && sizeof...(Ts) <= 7 &&
    std::is_same_v<std::tuple_element_t<sizeof...(Ts) - 1, std::tuple<Ts...>>, base::Hole>&& std::
        is_same_v<std::tuple_element_t<sizeof...(Ts) - 2, std::tuple<Ts...>>, base::Hole>;
}  // namespace Data::Bifunctor::Swap::detail

// Tuples of 3 to 7 components: the first components stay, the last two change place.
template <class P>
struct Data::Bifunctor::Swap::Swap<P,
                                   std::enable_if_t<Data::Bifunctor::Swap::detail::isTupleShape<P>>>
    : Data::Bifunctor::Swap::SwapDefaults<P> {
  template <class... Us>
    requires(sizeof...(Us) == std::tuple_size_v<P>)
  static auto swap(const std::tuple<Us...>& t) {
    return detail::swapLastTwo(t, std::make_index_sequence<sizeof...(Us) - 2>());
  }
};
