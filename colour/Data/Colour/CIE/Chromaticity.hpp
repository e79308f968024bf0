// CIE chromaticity coordinates: the colour of a light without its brightness, held as x and
// y; z is never stored and is computed as (1 - x) - y in the number type when asked for.
// Nothing is validated. Text form: "mkChromaticity x y" with both coordinates at precedence
// 11, parenthesised above precedence 10; the reader accepts the same, in any number of
// parentheses.
#pragma once

#include <string>
#include <tuple>
#include <utility>

#include "qxbase/Interop.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadInteger.hpp"

namespace Data::Colour::CIE::Chromaticity {

template <class A>
struct Chromaticity {
  A x;
  A y;

  // x first, then y.
  friend bool operator==(const Chromaticity& a, const Chromaticity& b) {
    return a.x == b.x && a.y == b.y;
  }
};

// The constructor.
template <class A>
Chromaticity<A> Chroma(A x, A y) {
  return Chromaticity<A>{std::move(x), std::move(y)};
}

template <base::FractionalType A>
Chromaticity<A> mkChromaticity(A x, A y) {
  return Chromaticity<A>{std::move(x), std::move(y)};
}

template <class A>
const A& chromaX(const Chromaticity<A>& c) {
  return c.x;
}
template <class A>
const A& chromaY(const Chromaticity<A>& c) {
  return c.y;
}
// (1 - x) - y.
template <base::NumType A>
A chromaZ(const Chromaticity<A>& c) {
  return base::minus(base::minus(base::fromInteger<A>(base::Integer(1)), c.x), c.y);
}

// (x, y, z).
template <base::NumType A>
std::tuple<A, A, A> chromaCoords(const Chromaticity<A>& c) {
  return {c.x, c.y, CIE::Chromaticity::chromaZ(c)};
}

// Both coordinates in another number type, each through its exact rational, x first.
template <base::FractionalType B, base::RealType A>
Chromaticity<B> chromaConvert(const Chromaticity<A>& c) {
  B x = base::fromRational<B>(base::toRational(c.x));
  B y = base::fromRational<B>(base::toRational(c.y));
  return Chromaticity<B>{std::move(x), std::move(y)};
}

}  // namespace Data::Colour::CIE::Chromaticity

template <base::ShowType A>
struct base::Show<Data::Colour::CIE::Chromaticity::Chromaticity<A>>
    : base::ShowDefaults<Data::Colour::CIE::Chromaticity::Chromaticity<A>> {
  static void showsPrec(int d, const Data::Colour::CIE::Chromaticity::Chromaticity<A>& c,
                        std::string& out) {
    base::showCon(d, out, "mkChromaticity", c.x, c.y);
  }
};

template <base::ReadType A>
struct base::Read<Data::Colour::CIE::Chromaticity::Chromaticity<A>>
    : base::ReadDefaults<Data::Colour::CIE::Chromaticity::Chromaticity<A>> {
  using C = Data::Colour::CIE::Chromaticity::Chromaticity<A>;
  static base::read::Parser<C> readPrec() {
    static const base::NoDestroy<base::read::Parser<C>> p(base::read::con(
        "mkChromaticity",
        [](A x, A y) {
          return C{std::move(x), std::move(y)};
        },
        base::readPrec<A>(), base::readPrec<A>()));
    return *p;
  }
};

template <class A>
inline constexpr bool base::enableInterop<Data::Colour::CIE::Chromaticity::Chromaticity<A>> = true;

namespace Data::Colour::CIE::Chromaticity {
using base::operator<<;
}  // namespace Data::Colour::CIE::Chromaticity
