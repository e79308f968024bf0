// The colour values: Colour (linear-light red, green, blue), AlphaColour (a premultiplied
// colour with its opacity), the compositing interface ColourOps (over, darken), the
// affine-combination interface AffineSpace (affineCombo, blend), and the conversions,
// quantisation and combining tables of both types.
//
// Every operation is generic over the caller's number type (double, float, base::Rational,
// or any type with the base numeric tables it names) and uses that type's own arithmetic in
// the order written beside it, so results round exactly as the number type rounds.
// Channels outside 0..1 are legal and pass through unchanged; only quantize clamps.
#pragma once

#include <concepts>
#include <cstddef>
#include <ranges>
#include <utility>
#include <vector>

#include "Data/Colour/Chan.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Semigroup.hpp"

namespace Data::Colour::Internal {

using Chan::Alpha;
using Chan::Blue;
using Chan::Green;
using Chan::Red;

// A colour: the linear-light intensities of the red, green and blue primaries.
template <class A>
struct Colour {
  Chan::Chan<Red, A> red;
  Chan::Chan<Green, A> green;
  Chan::Chan<Blue, A> blue;

  // Red, then green, then blue, stopping at the first difference.
  friend bool operator==(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
};

// A colour with opacity. The colour is stored already multiplied by the alpha.
template <class A>
struct AlphaColour {
  Colour<A> colour;
  Chan::Chan<Alpha, A> alpha;

  friend bool operator==(const AlphaColour& a, const AlphaColour& b) {
    return a.colour == b.colour && a.alpha == b.alpha;
  }
};

// The constructors.
template <class A>
Colour<A> RGB(Chan::Chan<Red, A> r, Chan::Chan<Green, A> g, Chan::Chan<Blue, A> b) {
  return Colour<A>{std::move(r), std::move(g), std::move(b)};
}
template <class A>
AlphaColour<A> RGBA(Colour<A> c, Chan::Chan<Alpha, A> a) {
  return AlphaColour<A>{std::move(c), std::move(a)};
}

// A colour from three plain numbers (the constructor without the channel tags).
template <class A>
Colour<A> colourOf(A r, A g, A b) {
  return Colour<A>{{std::move(r)}, {std::move(g)}, {std::move(b)}};
}

// ---- Constants and opacity -----------------------------------------------------------------

template <base::NumType A>
Colour<A> black() {
  return Colour<A>{Chan::empty<Red, A>(), Chan::empty<Green, A>(), Chan::empty<Blue, A>()};
}

template <base::NumType A>
AlphaColour<A> transparent() {
  return AlphaColour<A>{Internal::black<A>(), Chan::empty<Alpha, A>()};
}

// Every channel becomes s × channel.
template <base::NumType A>
Colour<A> darkenColour(const A& s, const Colour<A>& c) {
  return Colour<A>{Chan::scale(s, c.red), Chan::scale(s, c.green), Chan::scale(s, c.blue)};
}

// c with opacity o: each channel becomes o × channel, the alpha is o.
template <base::NumType A>
AlphaColour<A> withOpacity(const Colour<A>& c, const A& o) {
  return AlphaColour<A>{Internal::darkenColour(o, c), {o}};
}

// c fully opaque.
template <base::NumType A>
AlphaColour<A> opaque(const Colour<A>& c) {
  return Internal::withOpacity(c, Chan::detail::one<A>());
}

// The colour darkened by o and the alpha multiplied by o.
template <base::NumType A>
AlphaColour<A> dissolve(const A& o, const AlphaColour<A>& x) {
  return AlphaColour<A>{Internal::darkenColour(o, x.colour), Chan::scale(o, x.alpha)};
}

template <base::NumType A>
A alphaChannel(const AlphaColour<A>& x) {
  return x.alpha.value;
}

// The colour before premultiplication: each channel times recip(alpha), the reciprocal taken
// once. An alpha of 0 gives infinities or NaN with floating types and throws
// base::ArithmeticError (divide by zero) with exact rationals.
template <base::FractionalType A>
Colour<A> colourChannel(const AlphaColour<A>& x) {
  return Internal::darkenColour(base::recip(x.alpha.value), x.colour);
}

// Channel-wise sums of two premultiplied colours and their alphas, x1's channel first.
template <base::NumType A>
AlphaColour<A> rgbaAdd(const AlphaColour<A>& x1, const AlphaColour<A>& x2) {
  return AlphaColour<A>{Colour<A>{Chan::add(x1.colour.red, x2.colour.red),
                                  Chan::add(x1.colour.green, x2.colour.green),
                                  Chan::add(x1.colour.blue, x2.colour.blue)},
                        Chan::add(x1.alpha, x2.alpha)};
}

// ---- Compositing: the ColourOps interface ----------------------------------------------------

template <class F, class Enable = void>
struct ColourOps;

template <class F>
concept ColourOpsType = requires {
  typename ColourOps<F>::Number;
};

// over: the top value (premultiplied) painted over the bottom one; darken: every colour
// channel multiplied by s, an alpha left as it is.
template <base::NumType A>
struct ColourOps<Colour<A>> {
  using Number = A;
  static Colour<A> over(const AlphaColour<A>& top, const Colour<A>& bottom) {
    const A& a0 = top.alpha.value;
    return Colour<A>{Chan::over(top.colour.red, a0, bottom.red),
                     Chan::over(top.colour.green, a0, bottom.green),
                     Chan::over(top.colour.blue, a0, bottom.blue)};
  }
  static Colour<A> darken(const A& s, const Colour<A>& c) { return Internal::darkenColour(s, c); }
};

template <base::NumType A>
struct ColourOps<AlphaColour<A>> {
  using Number = A;
  // The colour as over a Colour; the alpha a0 + ((1 - a0) × a1).
  static AlphaColour<A> over(const AlphaColour<A>& top, const AlphaColour<A>& bottom) {
    return AlphaColour<A>{
        ColourOps<Colour<A>>::over(top, bottom.colour),
        Chan::over(Chan::Chan<Alpha, A>{top.alpha.value}, top.alpha.value, bottom.alpha)};
  }
  static AlphaColour<A> darken(const A& s, const AlphaColour<A>& x) {
    return AlphaColour<A>{Internal::darkenColour(s, x.colour), x.alpha};
  }
};

template <ColourOpsType F>
F over(const AlphaColour<typename ColourOps<F>::Number>& top, const F& bottom) {
  return ColourOps<F>::over(top, bottom);
}
template <ColourOpsType F>
F darken(const typename ColourOps<F>::Number& s, const F& x) {
  return ColourOps<F>::darken(s, x);
}

// The top painted only where the bottom is: each colour channel (a1 × x0) + ((1 - a0) × x1),
// red, green, blue; the alpha is the bottom's.
template <base::FractionalType A>
AlphaColour<A> atop(const AlphaColour<A>& top, const AlphaColour<A>& bottom) {
  const A& a0 = top.alpha.value;
  const A& a1 = bottom.alpha.value;
  const A rest = base::minus(Chan::detail::one<A>(), a0);
  auto mix = [&](const A& x0, const A& x1) {
    return base::plus(base::times(a1, x0), base::times(rest, x1));
  };
  return AlphaColour<A>{Internal::colourOf(mix(top.colour.red.value, bottom.colour.red.value),
                                           mix(top.colour.green.value, bottom.colour.green.value),
                                           mix(top.colour.blue.value, bottom.colour.blue.value)),
                        bottom.alpha};
}

// ---- Affine combinations: the AffineSpace interface ------------------------------------------

template <class F, class Enable = void>
struct AffineSpace;

template <class F>
concept AffineSpaceType = requires {
  typename AffineSpace<F>::Number;
};

namespace detail {
// The sum of the weights, ((0 + w1) + w2) + ....
template <class A, class R>
A weightSum(const R& pairs) {
  A total = Chan::detail::zero<A>();
  for (const auto& p : pairs) total = base::plus(total, static_cast<const A&>(p.first));
  return total;
}

// (1 - total) parts of z, then each pair's value scaled by its weight, combined left to right
// with add, the accumulator on the left: ((d0 + d1) + d2) + ....
template <class A, class F, class R, class Scale, class Add>
F affineFold(const R& pairs, const F& z, Scale scale, Add add) {
  const A total = detail::weightSum<A>(pairs);
  F acc = scale(base::minus(Chan::detail::one<A>(), total), z);
  for (const auto& p : pairs) acc = add(acc, scale(p.first, p.second));
  return acc;
}
}  // namespace detail

// Pairs are any input range of std::pair<A, F> (weight, value); the weights are not checked.
template <base::NumType A>
struct AffineSpace<Colour<A>> {
  using Number = A;
  template <std::ranges::input_range R>
  static Colour<A> affineCombo(const R& pairs, const Colour<A>& z) {
    return detail::affineFold<A>(
        pairs, z, [](const A& w, const Colour<A>& c) { return Internal::darkenColour(w, c); },
        [](const Colour<A>& x, const Colour<A>& y) {
          return Colour<A>{Chan::add(x.red, y.red), Chan::add(x.green, y.green),
                           Chan::add(x.blue, y.blue)};
        });
  }
};

template <base::NumType A>
struct AffineSpace<AlphaColour<A>> {
  using Number = A;
  template <std::ranges::input_range R>
  static AlphaColour<A> affineCombo(const R& pairs, const AlphaColour<A>& z) {
    return detail::affineFold<A>(
        pairs, z, [](const A& w, const AlphaColour<A>& x) { return Internal::dissolve(w, x); },
        [](const AlphaColour<A>& x, const AlphaColour<A>& y) { return Internal::rgbaAdd(x, y); });
  }
};

template <AffineSpaceType F, std::ranges::input_range R>
F affineCombo(const R& pairs, const F& z) {
  return AffineSpace<F>::affineCombo(pairs, z);
}
template <AffineSpaceType F>
F affineCombo(std::initializer_list<std::pair<typename AffineSpace<F>::Number, F>> pairs,
              const F& z) {
  return AffineSpace<F>::affineCombo(pairs, z);
}

// w parts of c1 and 1 - w parts of c2.
template <AffineSpaceType F>
F blend(const typename AffineSpace<F>::Number& w, const F& c1, const F& c2) {
  const std::pair<typename AffineSpace<F>::Number, F> one[] = {{w, c1}};
  return AffineSpace<F>::affineCombo(one, c2);
}

// ---- Quantisation and conversion --------------------------------------------------------------

// x as the bounded integer type I: the least value of I when x <= it, else the greatest when
// it <= x, else x rounded to the nearest integer with halves to the even neighbour. The
// comparisons are made in x's type, so a value equal to a bound takes the bound. An infinity
// takes the bound on its side; NaN, which compares with nothing, gives the least value of I.
template <base::IntegralType I, base::RealFracType A>
  requires base::BoundedType<I> I quantize(const A& x) {
    const I lo = base::minBound<I>();
    const I hi = base::maxBound<I>();
    if (x <= base::fromInteger<A>(base::toInteger(lo))) return lo;
    if (base::fromInteger<A>(base::toInteger(hi)) <= x) return hi;
    if (!(x == x)) return lo;
    return base::round<I>(x);
  }

template <base::FractionalType B, base::RealType A>
Colour<B> colourConvert(const Colour<A>& c) {
  return Colour<B>{Chan::convert<B>(c.red), Chan::convert<B>(c.green), Chan::convert<B>(c.blue)};
}

template <base::FractionalType B, base::RealType A>
AlphaColour<B> alphaColourConvert(const AlphaColour<A>& x) {
  return AlphaColour<B>{Internal::colourConvert<B>(x.colour), Chan::convert<B>(x.alpha)};
}

// ---- Repeated combining ------------------------------------------------------------------------

namespace detail {
[[noreturn]] void stimesNotPositive();

// n copies of x combined by repeated squaring: powers of x are doubled while the count is
// even; an odd count puts the current power in front of what was gathered (x <> acc).
template <class N, class T, class Op>
T stimesSquaring(const N& n, const T& x, Op op) {
  base::Integer k = base::toInteger(n);
  if (!(k > 0)) stimesNotPositive();
  const base::Integer two(2);
  T p = x;
  while (k.rem(two) == 0) {
    p = op(p, p);
    k = k.quot(two);
  }
  if (k == 1) return p;
  T acc = p;
  p = op(p, p);
  k = k.quot(two);
  for (;;) {
    while (k.rem(two) == 0) {
      p = op(p, p);
      k = k.quot(two);
    }
    if (k == 1) return op(p, acc);
    acc = op(p, acc);
    p = op(p, p);
    k = k.quot(two);
  }
}
}  // namespace detail

}  // namespace Data::Colour::Internal

// ---- Combining tables --------------------------------------------------------------------------

// Colours combine by adding their channels (the left operand's channel first); the identity is
// black. mconcat sums each channel from 0, left to right.
template <base::NumType A>
struct base::Semigroup<Data::Colour::Internal::Colour<A>>
    : base::SemigroupDefaults<Data::Colour::Internal::Colour<A>> {
  using C = Data::Colour::Internal::Colour<A>;
  static C sappend(const C& x, const C& y) {
    namespace Ch = Data::Colour::Chan;
    return C{Ch::add(x.red, y.red), Ch::add(x.green, y.green), Ch::add(x.blue, y.blue)};
  }
  template <base::IntegralType N>
  static C stimes(const N& n, const C& x) {
    return Data::Colour::Internal::detail::stimesSquaring(n, x, &sappend);
  }
};
template <base::NumType A>
struct base::Monoid<Data::Colour::Internal::Colour<A>>
    : base::MonoidDefaults<Data::Colour::Internal::Colour<A>> {
  using C = Data::Colour::Internal::Colour<A>;
  static C mempty() { return Data::Colour::Internal::black<A>(); }
  static C mconcat(const base::List<C>& xs) {
    const A zero = Data::Colour::Chan::detail::zero<A>();
    A r = zero, g = zero, b = zero;
    for (const C& x : xs) {
      r = base::plus(r, x.red.value);
      g = base::plus(g, x.green.value);
      b = base::plus(b, x.blue.value);
    }
    return Data::Colour::Internal::colourOf(std::move(r), std::move(g), std::move(b));
  }
};

// Alpha colours combine by over; the identity is transparent. mconcat is the right fold
// x1 over (x2 over (... (xn over transparent))), evaluated from the end of the list.
template <base::NumType A>
struct base::Semigroup<Data::Colour::Internal::AlphaColour<A>>
    : base::SemigroupDefaults<Data::Colour::Internal::AlphaColour<A>> {
  using C = Data::Colour::Internal::AlphaColour<A>;
  static C sappend(const C& x, const C& y) {
    return Data::Colour::Internal::ColourOps<C>::over(x, y);
  }
  template <base::IntegralType N>
  static C stimes(const N& n, const C& x) {
    return Data::Colour::Internal::detail::stimesSquaring(n, x, &sappend);
  }
};
template <base::NumType A>
struct base::Monoid<Data::Colour::Internal::AlphaColour<A>>
    : base::MonoidDefaults<Data::Colour::Internal::AlphaColour<A>> {
  using C = Data::Colour::Internal::AlphaColour<A>;
  static C mempty() { return Data::Colour::Internal::transparent<A>(); }
};
