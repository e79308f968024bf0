// The CIE standard illuminants as white points: A, B, C, the daylight series D50, D55, D65
// and D75, the equal-energy E, and the fluorescent series F1 to F12. Each is a chromaticity
// in the caller's number type, converted from its exact rational coordinates at every use
// (E is 1 / 3 formed in the number type, one value for both coordinates).
#pragma once

#include <utility>

#include "Data/Colour/CIE/Chromaticity.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"

namespace Data::Colour::CIE::Illuminant {

using Chromaticity::Chromaticity;

namespace detail {
struct Coords {
  const base::Rational* x;
  const base::Rational* y;
};
enum class Id { a, b, c, d50, d55, d65, d75, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12 };
// The stored exact coordinates of an illuminant.
Coords coords(Id id);

template <base::FractionalType T>
Chromaticity<T> make(Id id) {
  const Coords k = coords(id);
  T x = base::fromRational<T>(*k.x);
  T y = base::fromRational<T>(*k.y);
  return Chromaticity<T>{std::move(x), std::move(y)};
}
}  // namespace detail

// clang-format off
template <base::FractionalType T> Chromaticity<T> a() { return detail::make<T>(detail::Id::a); }
template <base::FractionalType T> Chromaticity<T> b() { return detail::make<T>(detail::Id::b); }
template <base::FractionalType T> Chromaticity<T> c() { return detail::make<T>(detail::Id::c); }
template <base::FractionalType T> Chromaticity<T> d50() { return detail::make<T>(detail::Id::d50); }
template <base::FractionalType T> Chromaticity<T> d55() { return detail::make<T>(detail::Id::d55); }
template <base::FractionalType T> Chromaticity<T> d65() { return detail::make<T>(detail::Id::d65); }
template <base::FractionalType T> Chromaticity<T> d75() { return detail::make<T>(detail::Id::d75); }
template <base::FractionalType T> Chromaticity<T> f1() { return detail::make<T>(detail::Id::f1); }
template <base::FractionalType T> Chromaticity<T> f2() { return detail::make<T>(detail::Id::f2); }
template <base::FractionalType T> Chromaticity<T> f3() { return detail::make<T>(detail::Id::f3); }
template <base::FractionalType T> Chromaticity<T> f4() { return detail::make<T>(detail::Id::f4); }
template <base::FractionalType T> Chromaticity<T> f5() { return detail::make<T>(detail::Id::f5); }
template <base::FractionalType T> Chromaticity<T> f6() { return detail::make<T>(detail::Id::f6); }
template <base::FractionalType T> Chromaticity<T> f7() { return detail::make<T>(detail::Id::f7); }
template <base::FractionalType T> Chromaticity<T> f8() { return detail::make<T>(detail::Id::f8); }
template <base::FractionalType T> Chromaticity<T> f9() { return detail::make<T>(detail::Id::f9); }
template <base::FractionalType T> Chromaticity<T> f10() { return detail::make<T>(detail::Id::f10); }
template <base::FractionalType T> Chromaticity<T> f11() { return detail::make<T>(detail::Id::f11); }
template <base::FractionalType T> Chromaticity<T> f12() { return detail::make<T>(detail::Id::f12); }
// clang-format on

// The equal-energy white: 1 / 3 for both coordinates.
template <base::FractionalType T>
Chromaticity<T> e() {
  const T third =
      base::divide(base::fromInteger<T>(base::Integer(1)), base::fromInteger<T>(base::Integer(3)));
  return Chromaticity<T>{third, third};
}

}  // namespace Data::Colour::CIE::Illuminant
