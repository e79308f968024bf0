// One colour channel: a number of the caller's type tagged at compile time with the channel
// it belongs to (Red, Green, Blue, Alpha), so that a red value cannot be passed where an
// alpha value is expected. The tag costs no storage: a Chan holds its number and nothing
// else. The channel arithmetic below is what the colour operations are built from; every
// step is the number type's own operation, in the order written.
#pragma once

#include <concepts>
#include <ranges>
#include <utility>

#include "qxbase/Num.hpp"

namespace Data::Colour::Chan {

// The channel markers: one value each, no data.
struct Red {};
struct Green {};
struct Blue {};
struct Alpha {};

template <class P, class A>
struct Chan {
  A value;

  friend bool operator==(const Chan& a, const Chan& b) { return a.value == b.value; }
};

namespace detail {
template <class A>
A zero() {
  return base::fromInteger<A>(base::Integer(0));
}
template <class A>
A one() {
  return base::fromInteger<A>(base::Integer(1));
}
}  // namespace detail

// A channel holding 0.
template <class P, base::NumType A>
Chan<P, A> empty() {
  return {detail::zero<A>()};
}

// A channel holding 1.
template <class P, base::NumType A>
Chan<P, A> full() {
  return {detail::one<A>()};
}

// s × c.
template <class P, base::NumType A>
Chan<P, A> scale(const A& s, const Chan<P, A>& c) {
  return {base::times(s, c.value)};
}

// c0 + c1.
template <class P, base::NumType A>
Chan<P, A> add(const Chan<P, A>& c0, const Chan<P, A>& c1) {
  return {base::plus(c0.value, c1.value)};
}

// Source-over of one premultiplied channel: c0 + ((1 - a) × c1).
template <class P, base::NumType A>
Chan<P, A> over(const Chan<P, A>& c0, const A& a, const Chan<P, A>& c1) {
  return {base::plus(c0.value, base::times(base::minus(detail::one<A>(), a), c1.value))};
}

// 1 - c.
template <class P, base::NumType A>
Chan<P, A> invert(const Chan<P, A>& c) {
  return {base::minus(detail::one<A>(), c.value)};
}

// The value in another number type B, through its exact rational: one rounding at most.
template <base::FractionalType B, class P, base::RealType A>
Chan<P, B> convert(const Chan<P, A>& c) {
  return {base::fromRational<B>(base::toRational(c.value))};
}

template <class C>
inline constexpr bool isChan = false;
template <class P, class A>
inline constexpr bool isChan<Chan<P, A>> = true;

// ((0 + c1) + c2) + ..., left to right; 0 for an empty range.
template <std::ranges::input_range R>
  requires isChan<std::ranges::range_value_t<R>> std::ranges::range_value_t<R> sum(const R& cs) {
    using C = std::ranges::range_value_t<R>;
    decltype(C::value) acc = detail::zero<decltype(C::value)>();
    for (const C& c : cs) acc = base::plus(acc, c.value);
    return {std::move(acc)};
  }

}  // namespace Data::Colour::Chan
