// Hue, saturation and lightness of an RGB triple, and the triple of given hue, saturation and
// lightness. Hue is in degrees; any hue is accepted by hsl and wraps into [0, 360).
#pragma once

#include <tuple>
#include <utility>

#include "Data/Colour/RGB.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Num.hpp"

namespace Data::Colour::RGBSpace::HSL {

using Data::Colour::RGB::RGB;

namespace detail {
template <class A>
A num(long n) {
  return base::fromInteger<A>(base::Integer(n));
}

// The exact rational 1/2 converted into A, once per number type (the same bits as converting
// at every use).
template <base::FractionalType A>
const A& exactHalf() {
  static const base::NoDestroy<A> h(base::fromRational<A>(base::Rational(1, 2)));
  return *h;
}
}  // namespace detail

// (hue, saturation, lightness): the first three values of hslsv, computed here directly with
// the same formulas (no deferred cells), in the order hue, saturation, lightness.
template <base::FractionalType A>
std::tuple<A, A, A> hslView(const RGB<A>& t) {
  namespace D = Data::Colour::RGB::detail;
  return D::hueView(t, [](const A& mx, const A& mn) {
    A l = base::divide(base::plus(mx, mn), D::num<A>(2));
    A s = l <= detail::exactHalf<A>()
              ? base::divide(base::minus(mx, mn), base::plus(mx, mn))
              : base::divide(base::minus(mx, mn), base::minus(D::num<A>(2), base::plus(mx, mn)));
    return std::pair<A, A>{std::move(s), std::move(l)};
  });
}

template <base::FractionalType A>
A saturation(const RGB<A>& t) {
  return std::get<1>(Data::Colour::RGB::hslsv(t)).force();
}

template <base::FractionalType A>
A lightness(const RGB<A>& t) {
  return std::get<2>(Data::Colour::RGB::hslsv(t)).force();
}

// h' = h / 360; offsets mod1(h' + 1/3), mod1(h'), mod1(h' - 1/3) for red, green, blue;
// q = l × (1 + s) when l < 1/2, else (l + s) - l × s; p = 2 × l - q; k = (q - p) × 6. An
// offset t gives p + k × t below 1/6, q below 1/2, p + k × (2/3 - t) below 2/3, else p.
template <class A>
  requires base::RealFracType<A> && base::FractionalType<A> RGB<A> hsl(const A& h, const A& s,
                                                                       const A& l) {
    const A h1 = base::divide(h, detail::num<A>(360));
    const A third = base::divide(detail::num<A>(1), detail::num<A>(3));
    const A sixth = base::divide(detail::num<A>(1), detail::num<A>(6));
    const A twoThirds = base::divide(detail::num<A>(2), detail::num<A>(3));
    const A half = base::divide(detail::num<A>(1), detail::num<A>(2));
    const A tR = Data::Colour::RGB::mod1(base::plus(h1, third));
    const A tG = Data::Colour::RGB::mod1(h1);
    const A tB = Data::Colour::RGB::mod1(base::minus(h1, third));
    const A q = l < detail::exactHalf<A>() ? base::times(l, base::plus(detail::num<A>(1), s))
                                           : base::minus(base::plus(l, s), base::times(l, s));
    const A p = base::minus(base::times(detail::num<A>(2), l), q);
    const A k = base::times(base::minus(q, p), detail::num<A>(6));
    auto channel = [&](const A& t) {
      if (t < sixth) return base::plus(p, base::times(k, t));
      if (t < half) return q;
      if (t < twoThirds) return base::plus(p, base::times(k, base::minus(twoThirds, t)));
      return p;
    };
    A r = channel(tR);
    A g = channel(tG);
    A b = channel(tB);
    return RGB<A>{std::move(r), std::move(g), std::move(b)};
  }

}  // namespace Data::Colour::RGBSpace::HSL
