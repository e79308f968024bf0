// RGB triples, RGB gamuts and the hue-based views of a triple.
//
// RGB<A> is a plain record of three values of any type, one per primary (encoded or linear
// components, the chromaticities of a gamut's primaries, ...), with its mapping and
// applicative tables and the text form "RGB {channelRed = r, channelGreen = g,
// channelBlue = b}". RGBGamut holds the primaries and white point of an RGB space in exact
// rationals; rgb2xyz and xyz2rgb are its conversion matrices to and from CIE XYZ, in exact
// rationals. hslsv gives hue, HSL saturation, lightness, HSV saturation and value.
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Data/Colour/CIE/Chromaticity.hpp"
#include "Data/Colour/Matrix.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace Data::Colour::RGB {

using CIE::Chromaticity::Chromaticity;

template <class A>
struct RGB {
  A channelRed;
  A channelGreen;
  A channelBlue;

  // Red, green, blue, stopping at the first difference.
  friend bool operator==(const RGB& a, const RGB& b) {
    return a.channelRed == b.channelRed && a.channelGreen == b.channelGreen &&
           a.channelBlue == b.channelBlue;
  }
};

template <class A>
const A& channelRed(const RGB<A>& t) {
  return t.channelRed;
}
template <class A>
const A& channelGreen(const RGB<A>& t) {
  return t.channelGreen;
}
template <class A>
const A& channelBlue(const RGB<A>& t) {
  return t.channelBlue;
}

// f(red, green, blue).
template <class F, class A>
decltype(auto) uncurryRGB(F&& f, const RGB<A>& t) {
  return std::invoke(std::forward<F>(f), t.channelRed, t.channelGreen, t.channelBlue);
}

// f applied to the triple (r, g, b).
template <class F, class A>
decltype(auto) curryRGB(F&& f, A r, A g, A b) {
  return std::invoke(std::forward<F>(f), RGB<A>{std::move(r), std::move(g), std::move(b)});
}

// ---- Gamuts ------------------------------------------------------------------------------------

using Rational = base::Rational;

// The chromaticities of an RGB space's primaries and of its white, in exact rationals.
struct RGBGamut {
  RGB<Chromaticity<Rational>> primaries;
  Chromaticity<Rational> whitePoint;

  friend bool operator==(const RGBGamut&, const RGBGamut&) = default;
};

inline RGBGamut mkRGBGamut(RGB<Chromaticity<Rational>> p, Chromaticity<Rational> w) {
  return RGBGamut{std::move(p), std::move(w)};
}
inline const RGB<Chromaticity<Rational>>& primaries(const RGBGamut& g) { return g.primaries; }
inline const Chromaticity<Rational>& whitePoint(const RGBGamut& g) { return g.whitePoint; }

// The 3x3 matrix whose column j holds primary j's (x, y, z), z = (1 - x) - y.
template <base::FractionalType A>
Matrix::Matrix<A> primaryMatrix(const RGB<Chromaticity<A>>& p) {
  namespace Ch = CIE::Chromaticity;
  const Chromaticity<A>& r = p.channelRed;
  const Chromaticity<A>& g = p.channelGreen;
  const Chromaticity<A>& b = p.channelBlue;
  return Matrix::fromRows<A>(
      {{r.x, g.x, b.x}, {r.y, g.y, b.y}, {Ch::chromaZ(r), Ch::chromaZ(g), Ch::chromaZ(b)}});
}

// The gamut's linear RGB to CIE XYZ: the primary matrix with column j scaled by s[j], where
// s = inverse(primary matrix) · (xw / yw, 1, zw / yw), so that RGB (1, 1, 1) maps to the
// white with luminance 1. Entries are exact and computed together when the first is read; a
// white point with y = 0 or collinear primaries make that read throw base::ArithmeticError.
Matrix::Matrix<Rational> rgb2xyz(const RGBGamut& g);
// The same, all entries at once.
Matrix::Mat3<Rational> rgb2xyz3(const RGBGamut& g);
// inverse(rgb2xyz(g)).
Matrix::Matrix<Rational> xyz2rgb(const RGBGamut& g);

// ---- Hue, saturation, lightness and value --------------------------------------------------

namespace detail {
[[noreturn]] void hueNoMaximum();

// The larger and the smaller of two values, each the first when they compare neither way.
template <class A>
const A& max2(const A& a, const A& b) {
  return a <= b ? b : a;
}
template <class A>
const A& min2(const A& a, const A& b) {
  return a <= b ? a : b;
}

template <base::FractionalType A>
A num(long n) {
  return base::fromInteger<A>(base::Integer(n));
}

// h0 = ((60 × (y - z)) / (mx - mn)) + (120 × o), where o is the first channel equal to mx and
// y, z the two channels after it (red follows blue); h0 + 360 when h0 < 0.
template <base::FractionalType A>
A hueOf(const A& r, const A& g, const A& b, const A& mx, const A& mn) {
  const A* seq[5] = {&r, &g, &b, &r, &g};
  int o = 0;
  while (o < 3 && !(*seq[o] == mx)) ++o;
  if (o == 3) hueNoMaximum();
  const A& y = *seq[o + 1];
  const A& z = *seq[o + 2];
  const A h0 = base::plus(
      base::divide(base::times(detail::num<A>(60), base::minus(y, z)), base::minus(mx, mn)),
      base::times(detail::num<A>(120), detail::num<A>(o)));
  return h0 < detail::num<A>(0) ? base::plus(h0, detail::num<A>(360)) : h0;
}

// The largest and the smallest channel of a triple (max2 and min2 over red, green, blue): what
// the hue and every saturation, lightness and value start from.
template <class A>
struct Extremes {
  A mx, mn;
};
template <base::FractionalType A>
Extremes<A> extremes(const RGB<A>& t) {
  const A& r = t.channelRed;
  const A& g = t.channelGreen;
  const A& b = t.channelBlue;
  return {detail::max2(detail::max2(r, g), b), detail::min2(detail::min2(r, g), b)};
}

// A view that starts from the hue: (0, 0, mx) when all channels are equal (nothing is
// divided), otherwise the hue followed by the two values rest(mx, mn) gives, computed after
// the hue.
template <base::FractionalType A, class Rest>
std::tuple<A, A, A> hueView(const RGB<A>& t, Rest rest) {
  const auto [mx, mn] = detail::extremes(t);
  if (mx == mn) return {detail::num<A>(0), detail::num<A>(0), mx};
  A h = detail::hueOf(t.channelRed, t.channelGreen, t.channelBlue, mx, mn);
  auto [second, third] = rest(mx, mn);
  return {std::move(h), std::move(second), std::move(third)};
}
}  // namespace detail

// (hue, HSL saturation, lightness, HSV saturation, value). With all channels equal the result
// is (0, 0, mx, 0, mx) and nothing is divided. Otherwise each element is computed on its own
// when it is read, so a division by zero (channels outside 0..1 with exact rationals) or a
// hue without a maximum channel (a NaN channel, a broken contract
// "Data/Colour/RGB:113:3-49|[x, y, z]") fails only where it is read.
template <base::FractionalType A>
std::tuple<base::Lazy<A>, base::Lazy<A>, base::Lazy<A>, base::Lazy<A>, base::Lazy<A>> hslsv(
    const RGB<A>& t) {
  const A& r = t.channelRed;
  const A& g = t.channelGreen;
  const A& b = t.channelBlue;
  const detail::Extremes<A> e = detail::extremes(t);
  const A& mx = e.mx;
  const A& mn = e.mn;
  if (mx == mn) {
    const A zero = detail::num<A>(0);
    return {base::Lazy<A>(zero), base::Lazy<A>(zero), base::Lazy<A>(mx), base::Lazy<A>(zero),
            base::Lazy<A>(mx)};
  }
  auto lightness = [mx, mn] { return base::divide(base::plus(mx, mn), detail::num<A>(2)); };
  base::Lazy<A> l = base::defer(lightness);
  base::Lazy<A> s = base::defer([mx, mn, l] {
    const A half = base::fromRational<A>(base::Rational(1, 2));
    if (l.force() <= half) return base::divide(base::minus(mx, mn), base::plus(mx, mn));
    return base::divide(base::minus(mx, mn), base::minus(detail::num<A>(2), base::plus(mx, mn)));
  });
  base::Lazy<A> s0 = base::defer([mx, mn] { return base::divide(base::minus(mx, mn), mx); });
  base::Lazy<A> h = base::defer([r, g, b, mx, mn] { return detail::hueOf(r, g, b, mx, mn); });
  return {std::move(h), std::move(s), std::move(l), std::move(s0), base::Lazy<A>(mx)};
}

// The hue alone, computed at once.
template <base::FractionalType A>
A hue(const RGB<A>& t) {
  const auto [mx, mn] = detail::extremes(t);
  if (mx == mn) return detail::num<A>(0);
  return detail::hueOf(t.channelRed, t.channelGreen, t.channelBlue, mx, mn);
}

// The fractional part of x (toward zero, so with x's sign), plus 1 when it is negative. With
// binary floating types a tiny negative x gives exactly 1. A NaN or infinite x is the broken
// contract of properFraction.
template <base::RealFracType A>
A mod1(const A& x) {
  const A f = base::properFraction<base::Integer>(x).second;
  return f < base::fromInteger<A>(base::Integer(0)) ? base::plus(f, base::fromInteger<A>(1)) : f;
}

}  // namespace Data::Colour::RGB

// ---- Tables ------------------------------------------------------------------------------------

template <class A>
struct base::Functor<Data::Colour::RGB::RGB<A>> : base::FunctorDefaults<Data::Colour::RGB::RGB<A>> {
  template <class F>
  static auto fmap(F&& f, const Data::Colour::RGB::RGB<A>& t) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    B r = std::invoke(f, t.channelRed);
    B g = std::invoke(f, t.channelGreen);
    B b = std::invoke(f, t.channelBlue);
    return Data::Colour::RGB::RGB<B>{std::move(r), std::move(g), std::move(b)};
  }
  template <class B>
  static Data::Colour::RGB::RGB<B> as(const B& v, const Data::Colour::RGB::RGB<A>&) {
    return {v, v, v};
  }
};

template <class A>
struct base::Applicative<Data::Colour::RGB::RGB<A>>
    : base::ApplicativeDefaults<Data::Colour::RGB::RGB<A>> {
  template <class X>
  static Data::Colour::RGB::RGB<X> pure(X x) {
    return {x, x, x};
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const Data::Colour::RGB::RGB<X>& a,
                     const Data::Colour::RGB::RGB<Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    C r = std::invoke(f, a.channelRed, b.channelRed);
    C g = std::invoke(f, a.channelGreen, b.channelGreen);
    C bl = std::invoke(f, a.channelBlue, b.channelBlue);
    return Data::Colour::RGB::RGB<C>{std::move(r), std::move(g), std::move(bl)};
  }
  template <class X, class Y>
  static Data::Colour::RGB::RGB<Y> apRight(const Data::Colour::RGB::RGB<X>&,
                                           const Data::Colour::RGB::RGB<Y>& b) {
    return b;
  }
  template <class X, class Y>
  static Data::Colour::RGB::RGB<X> apLeft(const Data::Colour::RGB::RGB<X>& a,
                                          const Data::Colour::RGB::RGB<Y>&) {
    return a;
  }
};

template <base::ShowType A>
struct base::Show<Data::Colour::RGB::RGB<A>> : base::ShowDefaults<Data::Colour::RGB::RGB<A>> {
  static void showsPrec(int d, const Data::Colour::RGB::RGB<A>& t, std::string& out) {
    base::showRecord(d, out, "RGB", base::showField("channelRed", t.channelRed),
                     base::showField("channelGreen", t.channelGreen),
                     base::showField("channelBlue", t.channelBlue));
  }
};

template <base::ReadType A>
struct base::Read<Data::Colour::RGB::RGB<A>> : base::ReadDefaults<Data::Colour::RGB::RGB<A>> {
  using T = Data::Colour::RGB::RGB<A>;
  static base::read::Parser<T> readPrec() {
    static const base::NoDestroy<base::read::Parser<T>> p(base::read::record(
        "RGB",
        [](A r, A g, A b) {
          return T{std::move(r), std::move(g), std::move(b)};
        },
        base::read::field("channelRed", base::readPrec<A>()),
        base::read::field("channelGreen", base::readPrec<A>()),
        base::read::field("channelBlue", base::readPrec<A>())));
    return *p;
  }
};

// "mkRGBGamut " then the primaries and the white point, each at precedence 11.
template <>
struct base::Show<Data::Colour::RGB::RGBGamut> : base::ShowDefaults<Data::Colour::RGB::RGBGamut> {
  static void showsPrec(int d, const Data::Colour::RGB::RGBGamut& g, std::string& out);
};
template <>
struct base::Read<Data::Colour::RGB::RGBGamut> : base::ReadDefaults<Data::Colour::RGB::RGBGamut> {
  static base::read::Parser<Data::Colour::RGB::RGBGamut> readPrec();
};

template <class A>
inline constexpr bool base::enableInterop<Data::Colour::RGB::RGB<A>> = true;
template <>
inline constexpr bool base::enableInterop<Data::Colour::RGB::RGBGamut> = true;

namespace Data::Colour::RGB {
using base::operator<<;
}  // namespace Data::Colour::RGB
