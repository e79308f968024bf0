// Hue, saturation and value of an RGB triple, and the triple of given hue, saturation and
// value. Hue is in degrees; any hue is accepted by hsv and wraps into [0, 360).
#pragma once

#include <tuple>
#include <utility>

#include "Data/Colour/RGB.hpp"
#include "qxbase/Num.hpp"

namespace Data::Colour::RGBSpace::HSV {

using Data::Colour::RGB::RGB;

// (hue, saturation, value): the first, fourth and fifth values of hslsv, computed here
// directly with the same formulas (no deferred cells), hue first.
template <base::FractionalType A>
std::tuple<A, A, A> hsvView(const RGB<A>& t) {
  return Data::Colour::RGB::detail::hueView(t, [](const A& mx, const A& mn) {
    return std::pair<A, A>{base::divide(base::minus(mx, mn), mx), mx};
  });
}

template <base::FractionalType A>
A saturation(const RGB<A>& t) {
  return std::get<3>(Data::Colour::RGB::hslsv(t)).force();
}

template <base::FractionalType A>
A value(const RGB<A>& t) {
  return std::get<4>(Data::Colour::RGB::hslsv(t)).force();
}

// Sector i = floor(h / 60) mod 6 (floored, so 0..5 for negative hues too), f = mod1(h / 60),
// p = v × (1 - s), q = v × (1 - f × s), t = v × (1 - (1 - f) × s); the sector picks
// (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v) or (v, p, q).
template <class A>
  requires base::RealFracType<A> && base::FractionalType<A> RGB<A> hsv(const A& h, const A& s,
                                                                       const A& v) {
    const A one = base::fromInteger<A>(base::Integer(1));
    const A h60 = base::divide(h, base::fromInteger<A>(base::Integer(60)));
    const base::Integer i = base::floor<base::Integer>(h60).mod(base::Integer(6));
    const A f = Data::Colour::RGB::mod1(h60);
    const A p = base::times(v, base::minus(one, s));
    const A q = base::times(v, base::minus(one, base::times(f, s)));
    const A t = base::times(v, base::minus(one, base::times(base::minus(one, f), s)));
    int sector = 5;
    for (int k = 0; k < 5; ++k)
      if (i == base::Integer(k)) sector = k;
    switch (sector) {
      case 0:
        return RGB<A>{v, t, p};
      case 1:
        return RGB<A>{q, v, p};
      case 2:
        return RGB<A>{p, v, t};
      case 3:
        return RGB<A>{p, q, v};
      case 4:
        return RGB<A>{t, p, v};
      default:
        return RGB<A>{v, p, q};
    }
  }

}  // namespace Data::Colour::RGBSpace::HSV
