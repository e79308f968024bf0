// CIE XYZ and CIE L*a*b*: colours to and from tristimulus values, a colour from a
// chromaticity and a luminance, the luminance and CIE lightness of a colour, L*a*b* relative
// to a white point, and the affine combination of chromaticities.
//
// The conversion matrices between linear sRGB and XYZ are exact rationals, computed once from
// the sRGB gamut; their entries and the small constants (6/29, 841/108, ...) are converted
// into each number type once, on first use, and every quotient among the constants is formed
// in the number type from its converted integers. Matrix-vector products sum
// ((0 + e1 × m1) + e2 × m2) + e3 × m3, the vector's element the left factor. Nothing is
// guarded: a chromaticity with y = 0 gives infinities or NaN in floating types and throws
// base::ArithmeticError with exact rationals.
#pragma once

#include <array>
#include <concepts>
#include <ranges>
#include <tuple>
#include <utility>

#include "Data/Colour/CIE/Chromaticity.hpp"
#include "Data/Colour/Internal.hpp"
#include "Data/Colour/Matrix.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"

namespace Data::Colour::CIE {

namespace Ch = Chromaticity;
using Internal::Colour;

// Linear sRGB to XYZ and back, exact: rgb2xyz and xyz2rgb of the sRGB gamut.
const Matrix::Mat3<base::Rational>& rgb7092xyz3();
const Matrix::Mat3<base::Rational>& xyz2rgb7093();
Matrix::Matrix<base::Rational> rgb7092xyz();
Matrix::Matrix<base::Rational> xyz2rgb709();

namespace detail {
template <class A>
A num(long n) {
  return base::fromInteger<A>(base::Integer(n));
}

template <class A>
struct Constants {
  Matrix::Mat3<A> toXYZ;
  Matrix::Mat3<A> fromXYZ;
  A zero, one;
  A delta;         // 6 / 29
  A deltaSquared;  // delta × delta
  A threshold;     // (delta × delta) × delta
  A linearL;       // (k × k) × k, k = 29 / 3
  A fSlope;        // 841 / 108
  A fOffset;       // 4 / 29
  A gOffset;       // 16 / 116
  A three;         // 3
  A cubeRoot;      // 1 / 3
  A n116, n16, n500, n200;
};

template <class A>
Constants<A> makeConstants() {
  Constants<A> c;
  for (std::size_t i = 0; i < 9; ++i) {
    c.toXYZ[i] = base::fromRational<A>(rgb7092xyz3()[i]);
    c.fromXYZ[i] = base::fromRational<A>(xyz2rgb7093()[i]);
  }
  c.zero = detail::num<A>(0);
  c.one = base::fromRational<A>(base::Rational(1));
  c.delta = base::divide(detail::num<A>(6), detail::num<A>(29));
  c.deltaSquared = base::times(c.delta, c.delta);
  c.threshold = base::times(c.deltaSquared, c.delta);
  const A k = base::divide(detail::num<A>(29), detail::num<A>(3));
  c.linearL = base::times(base::times(k, k), k);
  c.fSlope = base::divide(detail::num<A>(841), detail::num<A>(108));
  c.fOffset = base::divide(detail::num<A>(4), detail::num<A>(29));
  c.gOffset = base::divide(detail::num<A>(16), detail::num<A>(116));
  c.three = detail::num<A>(3);
  c.cubeRoot = base::divide(detail::num<A>(1), detail::num<A>(3));
  c.n116 = detail::num<A>(116);
  c.n16 = detail::num<A>(16);
  c.n500 = detail::num<A>(500);
  c.n200 = detail::num<A>(200);
  return c;
}

template <class A>
const Constants<A>& constants() {
  static const base::NoDestroy<Constants<A>> c(detail::makeConstants<A>());
  return *c;
}

template <class A>
std::array<A, 3> toXYZ(const Colour<A>& c) {
  return Matrix::mult3(detail::constants<A>().toXYZ, c.red.value, c.green.value, c.blue.value);
}

template <class A>
Colour<A> fromXYZ(const A& x, const A& y, const A& z) {
  std::array<A, 3> v = Matrix::mult3(detail::constants<A>().fromXYZ, x, y, z);
  return Internal::colourOf(std::move(v[0]), std::move(v[1]), std::move(v[2]));
}

// z = (1 - x) - y; s = Y / y; the colour of XYZ (s × x, Y, s × z).
template <class A>
Colour<A> chromaColour(const Ch::Chromaticity<A>& ch, const A& luminance) {
  const A z = Ch::chromaZ(ch);
  const A s = base::divide(luminance, ch.y);
  return detail::fromXYZ(base::times(s, ch.x), luminance, base::times(s, z));
}

// The XYZ of the white point at luminance 1, measured back through both matrices.
template <class A>
std::array<A, 3> referenceWhite(const Ch::Chromaticity<A>& w) {
  return detail::toXYZ(detail::chromaColour(w, detail::constants<A>().one));
}

// L* of a luminance ratio t: 116 × t ** (1/3) - 16 above the threshold, (k³) × t otherwise.
template <class A>
A lightnessOf(const A& t) {
  const Constants<A>& k = detail::constants<A>();
  if (k.threshold < t) return base::minus(base::times(k.n116, base::pow(t, k.cubeRoot)), k.n16);
  return base::times(k.linearL, t);
}

// The companding of the a* and b* axes: t ** (1/3) above the threshold, otherwise
// ((841/108) × t) + 4/29.
template <class A>
A f(const A& t) {
  const Constants<A>& k = detail::constants<A>();
  if (k.threshold < t) return base::pow(t, k.cubeRoot);
  return base::plus(base::times(k.fSlope, t), k.fOffset);
}

// Its inverse: t³ above delta, otherwise ((t - 16/116) × 3) × delta².
template <class A>
A g(const A& t) {
  const Constants<A>& k = detail::constants<A>();
  if (t > k.delta) return base::times(base::times(t, t), t);
  return base::times(base::times(base::minus(t, k.gOffset), k.three), k.deltaSquared);
}
}  // namespace detail

// What the conversions need of a number type; lightness and L*a*b* need CIEFloating.
template <class A>
concept CIENumber = base::FractionalType<A>;
template <class A>
concept CIEFloating = base::FloatingType<A> && std::totally_ordered<A>;

// The colour with tristimulus values X, Y, Z (not clamped).
template <CIENumber A>
Colour<A> cieXYZ(const A& x, const A& y, const A& z) {
  return detail::fromXYZ(x, y, z);
}

// (X, Y, Z) of a colour.
template <CIENumber A>
std::tuple<A, A, A> cieXYZView(const Colour<A>& c) {
  std::array<A, 3> v = detail::toXYZ(c);
  return {std::move(v[0]), std::move(v[1]), std::move(v[2])};
}
template <CIENumber A>
std::tuple<A, A, A> toCIEXYZ(const Colour<A>& c) {
  return CIE::cieXYZView(c);
}

// Y of a colour.
template <CIENumber A>
A luminance(const Colour<A>& c) {
  return detail::toXYZ(c)[1];
}

// The colour of a chromaticity at luminance Y.
template <CIENumber A>
Colour<A> chromaColour(const Ch::Chromaticity<A>& ch, const A& y) {
  return detail::chromaColour(ch, y);
}

// CIE L* of c relative to the white point w: 0 for black, 100 for the white itself.
template <CIEFloating A>
A lightness(const Ch::Chromaticity<A>& w, const Colour<A>& c) {
  const A yn = detail::referenceWhite(w)[1];
  return detail::lightnessOf(base::divide(CIE::luminance(c), yn));
}

// (L*, a*, b*) of c relative to w: a* = 500 × (f(X/Xn) - f(Y/Yn)),
// b* = 200 × (f(Y/Yn) - f(Z/Zn)).
template <CIEFloating A>
std::tuple<A, A, A> cieLABView(const Ch::Chromaticity<A>& w, const Colour<A>& c) {
  const std::array<A, 3> v = detail::toXYZ(c);
  const std::array<A, 3> n = detail::referenceWhite(w);
  const detail::Constants<A>& k = detail::constants<A>();
  const A fy = detail::f(base::divide(v[1], n[1]));
  A l = detail::lightnessOf(base::divide(v[1], n[1]));
  A a = base::times(k.n500, base::minus(detail::f(base::divide(v[0], n[0])), fy));
  A b = base::times(k.n200, base::minus(fy, detail::f(base::divide(v[2], n[2]))));
  return {std::move(l), std::move(a), std::move(b)};
}

// The colour of L*, a*, b* relative to w.
template <CIEFloating A>
Colour<A> cieLAB(const Ch::Chromaticity<A>& w, const A& l, const A& a, const A& b) {
  const detail::Constants<A>& k = detail::constants<A>();
  const std::array<A, 3> n = detail::referenceWhite(w);
  const A fy = base::divide(base::plus(l, k.n16), k.n116);
  const A x = base::times(n[0], detail::g(base::plus(fy, base::divide(a, k.n500))));
  const A y = base::times(n[1], detail::g(fy));
  const A z = base::times(n[2], detail::g(base::minus(fy, base::divide(b, k.n200))));
  return CIE::cieXYZ(x, y, z);
}

}  // namespace Data::Colour::CIE

// Chromaticities combine as points: (1 - Σw) parts of the base, then each pair's w × x and
// w × y, added left to right from the scaled base. Nothing is normalised.
template <base::NumType A>
struct Data::Colour::Internal::AffineSpace<Data::Colour::CIE::Chromaticity::Chromaticity<A>> {
  using Number = A;
  using C = Data::Colour::CIE::Chromaticity::Chromaticity<A>;
  template <std::ranges::input_range R>
  static C affineCombo(const R& pairs, const C& z) {
    return detail::affineFold<A>(
        pairs, z,
        [](const A& w, const C& c) {
          return C{base::times(w, c.x), base::times(w, c.y)};
        },
        [](const C& p, const C& q) {
          return C{base::plus(p.x, q.x), base::plus(p.y, q.y)};
        });
  }
};
