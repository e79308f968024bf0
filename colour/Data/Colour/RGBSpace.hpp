// RGB spaces: a gamut with a transfer function (the curve that encodes linear light), the
// transfer functions' constructors and their combination, and the conversions between a
// colour (linear light in the sRGB gamut) and the encoded or linear values of any space.
//
// The conversion matrices are exact rationals: S = rgb2xyz(sRGB gamut) and its inverse are
// formed once; the matrix of a gamut (S⁻¹ · rgb2xyz(gamut), or xyz2rgb(gamut) · S) is formed on
// every call, then each entry is converted into the number type, which multiplies it by the
// vector summing ((0 + x0 × m0) + x1 × m1) + x2 × m2. A gamut equal to the sRGB one gives
// exactly the identity. A gamut with collinear primaries or a white with y = 0 throws
// base::ArithmeticError from every conversion.
#pragma once

#include <array>
#include <utility>

#include "Data/Colour/Internal.hpp"
#include "Data/Colour/Matrix.hpp"
#include "Data/Colour/RGB.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Semigroup.hpp"

namespace Data::Colour::RGBSpace {

using Internal::Colour;
using RGB::RGBGamut;

// An encoding curve, its inverse and the gamma that describes it. Nothing checks that the
// functions invert one another; the gamma is informative. Gammas computed by the operations
// below (a product, a reciprocal) are deferred and computed at most once.
template <class A>
struct TransferFunction {
  base::Fn<A(const A&)> transfer;
  base::Fn<A(const A&)> transferInverse;
  base::Lazy<A> transferGamma;
};

template <class A>
TransferFunction<A> mkTransferFunction(base::Fn<A(const A&)> t, base::Fn<A(const A&)> ti, A gamma) {
  return TransferFunction<A>{std::move(t), std::move(ti), base::Lazy<A>(std::move(gamma))};
}

template <class A>
A transfer(const TransferFunction<A>& f, const A& x) {
  return f.transfer(x);
}
template <class A>
A transferInverse(const TransferFunction<A>& f, const A& x) {
  return f.transferInverse(x);
}
template <class A>
A transferGamma(const TransferFunction<A>& f) {
  return f.transferGamma.force();
}

// The identity in both directions, gamma 1.
template <base::NumType A>
TransferFunction<A> linearTransferFunction() {
  auto id = [](const A& x) { return x; };
  return TransferFunction<A>{id, id, base::Lazy<A>(base::fromInteger<A>(base::Integer(1)))};
}

// x ** g and x ** (1 / g), the reciprocal formed once on first use; gamma g.
template <base::FloatingType A>
TransferFunction<A> powerTransferFunction(const A& g) {
  const base::Lazy<A> inv =
      base::defer([g] { return base::divide(base::fromInteger<A>(base::Integer(1)), g); });
  return TransferFunction<A>{[g](const A& x) { return base::pow(x, g); },
                             [inv](const A& x) { return base::pow(x, inv.force()); },
                             base::Lazy<A>(g)};
}

// The two functions swapped; gamma 1 / f's gamma, computed when read (so an exact zero gamma
// throws only there).
template <base::FractionalType A>
TransferFunction<A> inverseTransferFunction(const TransferFunction<A>& f) {
  const base::Lazy<A> g = f.transferGamma;
  return TransferFunction<A>{f.transferInverse, f.transfer, base::Lazy<A>::deferAfter(g, [g] {
                               return base::divide(base::fromInteger<A>(base::Integer(1)),
                                                   g.force());
                             })};
}

// a <> b: b's transfer first, then a's; a's inverse first, then b's; gamma a's × b's (a's
// evaluated first; both are prerequisites, so the gamma of a long chain is read in Lazy's loop).
template <base::NumType A>
TransferFunction<A> combine(const TransferFunction<A>& a, const TransferFunction<A>& b) {
  const base::Lazy<A> ga = a.transferGamma;
  const base::Lazy<A> gb = b.transferGamma;
  return TransferFunction<A>{
      [ta = a.transfer, tb = b.transfer](const A& x) { return ta(tb(x)); },
      [ia = a.transferInverse, ib = b.transferInverse](const A& x) { return ib(ia(x)); },
      base::Lazy<A>::deferAfter(ga, gb, [ga, gb] {
        const A& first = ga.force();
        return base::times(first, gb.force());
      })};
}

// A gamut and the transfer function of its encoding.
template <class A>
struct RGBSpace {
  RGBGamut gamut;
  TransferFunction<A> transferFunction;
};

template <class A>
RGBSpace<A> mkRGBSpace(RGBGamut g, TransferFunction<A> f) {
  return RGBSpace<A>{std::move(g), std::move(f)};
}
template <class A>
const RGBGamut& gamut(const RGBSpace<A>& s) {
  return s.gamut;
}
template <class A>
const TransferFunction<A>& transferFunction(const RGBSpace<A>& s) {
  return s.transferFunction;
}

template <base::NumType A>
RGBSpace<A> linearRGBSpace(RGBGamut g) {
  return RGBSpace<A>{std::move(g), Data::Colour::RGBSpace::linearTransferFunction<A>()};
}

namespace detail {
// S⁻¹ · rgb2xyz(g): the gamut's linear RGB to the sRGB gamut's.
Matrix::Mat3<base::Rational> toInternal(const RGBGamut& g);
// xyz2rgb(g) · S: the sRGB gamut's linear RGB to the gamut's.
Matrix::Mat3<base::Rational> fromInternal(const RGBGamut& g);

template <base::FractionalType A>
std::array<A, 3> apply(const Matrix::Mat3<base::Rational>& m, const A& x0, const A& x1,
                       const A& x2) {
  Matrix::Mat3<A> t;
  for (std::size_t i = 0; i < 9; ++i) t[i] = base::fromRational<A>(m[i]);
  return Matrix::mult3(t, x0, x1, x2);
}
}  // namespace detail

// The colour of encoded components r, g, b of the space.
template <base::FractionalType A>
Colour<A> rgbUsingSpace(const RGBSpace<A>& s, const A& r, const A& g, const A& b) {
  const TransferFunction<A>& f = s.transferFunction;
  const A lr = f.transferInverse(r);
  const A lg = f.transferInverse(g);
  const A lb = f.transferInverse(b);
  auto v = detail::apply(detail::toInternal(s.gamut), lr, lg, lb);
  return Internal::colourOf(std::move(v[0]), std::move(v[1]), std::move(v[2]));
}

// The linear components of c in the gamut.
template <base::FractionalType A>
RGB::RGB<A> toRGBUsingGamut(const RGBGamut& g, const Colour<A>& c) {
  auto v = detail::apply(detail::fromInternal(g), c.red.value, c.green.value, c.blue.value);
  return RGB::RGB<A>{std::move(v[0]), std::move(v[1]), std::move(v[2])};
}

// The encoded components of c in the space.
template <base::FractionalType A>
RGB::RGB<A> toRGBUsingSpace(const RGBSpace<A>& s, const Colour<A>& c) {
  const RGB::RGB<A> l = Data::Colour::RGBSpace::toRGBUsingGamut(s.gamut, c);
  const TransferFunction<A>& f = s.transferFunction;
  A r = f.transfer(l.channelRed);
  A g = f.transfer(l.channelGreen);
  A b = f.transfer(l.channelBlue);
  return RGB::RGB<A>{std::move(r), std::move(g), std::move(b)};
}

// Whether every linear component of c in the gamut lies in [0, 1] (NaN does not).
template <base::FractionalType A>
bool inGamut(const RGBGamut& g, const Colour<A>& c) {
  const RGB::RGB<A> l = Data::Colour::RGBSpace::toRGBUsingGamut(g, c);
  const A zero = base::fromInteger<A>(base::Integer(0));
  const A one = base::fromInteger<A>(base::Integer(1));
  auto unit = [&](const A& x) { return zero <= x && x <= one; };
  const bool r = unit(l.channelRed);
  const bool gr = unit(l.channelGreen);
  const bool b = unit(l.channelBlue);
  return r && gr && b;
}

}  // namespace Data::Colour::RGBSpace

// Transfer functions combine by <>; the identity is linearTransferFunction. mconcat folds
// from the right into the identity, so the innermost gamma is multiplied by 1.
template <base::NumType A>
struct base::Semigroup<Data::Colour::RGBSpace::TransferFunction<A>>
    : base::SemigroupDefaults<Data::Colour::RGBSpace::TransferFunction<A>> {
  using T = Data::Colour::RGBSpace::TransferFunction<A>;
  static T sappend(const T& a, const T& b) { return Data::Colour::RGBSpace::combine(a, b); }
};
template <base::NumType A>
struct base::Monoid<Data::Colour::RGBSpace::TransferFunction<A>>
    : base::MonoidDefaults<Data::Colour::RGBSpace::TransferFunction<A>> {
  using T = Data::Colour::RGBSpace::TransferFunction<A>;
  static T mempty() { return Data::Colour::RGBSpace::linearTransferFunction<A>(); }
  static T mconcat(const base::List<T>& xs) {
    std::vector<T> items(xs.begin(), xs.end());
    T acc = mempty();
    for (std::size_t i = items.size(); i-- > 0;)
      acc = Data::Colour::RGBSpace::combine(items[i], acc);
    return acc;
  }
};
