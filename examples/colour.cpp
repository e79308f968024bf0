// Colours: read an sRGB text, composite with opacity, blend, and measure in CIE L*a*b*.
#include <cstdio>
#include <string>

#include "Data/Colour.hpp"
#include "Data/Colour/CIE.hpp"
#include "Data/Colour/CIE/Illuminant.hpp"
#include "Data/Colour/Names.hpp"
#include "Data/Colour/RGBSpace/HSL.hpp"
#include "Data/Colour/SRGB.hpp"

int main() {
  namespace C = Data::Colour;
  namespace SRGB = Data::Colour::SRGB;
  namespace CIE = Data::Colour::CIE;
  const auto orange = SRGB::sRGB24read<double>("#ffaa00");
  const auto navy = SRGB::sRGB24<double>(0, 0, 128);
  std::printf("orange:             %s\n", SRGB::sRGB24show(orange).c_str());
  // Half-transparent orange over navy, and an even blend of the two (in linear light).
  std::printf("orange/2 over navy: %s\n",
              SRGB::sRGB24show(C::over(C::withOpacity(orange, 0.5), navy)).c_str());
  std::printf("blend 0.5:          %s\n", SRGB::sRGB24show(C::blend(0.5, orange, navy)).c_str());
  const auto [l, a, b] = CIE::cieLABView(CIE::Illuminant::d65<double>(), orange);
  std::printf("orange L*a*b*:      %.3f %.3f %.3f\n", l, a, b);
  // A named colour, its hue, saturation and lightness, and its linear text form.
  const auto teal = Data::Colour::Names::teal<double>();
  const auto [h, s, li] = Data::Colour::RGBSpace::HSL::hslView(SRGB::toSRGB(teal));
  std::printf("teal HSL:           %.1f %.3f %.3f\n", h, s, li);
  std::printf("teal:               %s\n", base::show(teal).c_str());
  std::printf("luminance:          %.6f\n", CIE::luminance(orange));
  // Exact arithmetic: the white of D65 at luminance 1 is linear (1, 1, 1).
  const auto white = CIE::chromaColour(CIE::Illuminant::d65<base::Rational>(), base::Rational(1));
  std::printf("D65 white (exact):  %s\n",
              white == SRGB::rgb(base::Rational(1), base::Rational(1), base::Rational(1))
                  ? "rgb 1 1 1"
                  : "?");
}
