/*
 * Builds the sRGB gamut once, on the first call, and hands every caller a reference to that same
 * object.
 */
#include "Data/Colour/SRGB/Linear.hpp"

#include "qxbase/NoDestroy.hpp"

namespace Data::Colour::SRGB::Linear {

const RGB::RGBGamut& sRGBGamut() {
  using base::Rational;
  using CIE::Chromaticity::Chroma;
  // White's y, 32902/100000, reduces to 16451/50000.
  static const base::NoDestroy<RGB::RGBGamut> g(RGB::RGBGamut{
      {Chroma(Rational(16, 25), Rational(33, 100)), Chroma(Rational(3, 10), Rational(3, 5)),
       Chroma(Rational(3, 20), Rational(3, 50))},
      Chroma(Rational(31271, 100000), Rational(16451, 50000))});
  return *g;
}

}  // namespace Data::Colour::SRGB::Linear
