// Linear-light sRGB: a colour from its linear red, green and blue (rgb), the channels of a
// colour (toRGB), and the sRGB gamut (primaries and D65 white point, exact rationals).
#pragma once

#include <utility>

#include "Data/Colour/Internal.hpp"
#include "Data/Colour/RGB.hpp"

namespace Data::Colour::SRGB::Linear {

using Internal::Colour;

// The colour with exactly these linear channels.
template <class A>
Colour<A> rgb(A r, A g, A b) {
  return Internal::colourOf(std::move(r), std::move(g), std::move(b));
}

// The three linear channels, unchanged.
template <class A>
RGB::RGB<A> toRGB(const Colour<A>& c) {
  return RGB::RGB<A>{c.red.value, c.green.value, c.blue.value};
}

// Red (0.64, 0.33), green (0.30, 0.60), blue (0.15, 0.06), white (0.31271, 0.32902).
const RGB::RGBGamut& sRGBGamut();

}  // namespace Data::Colour::SRGB::Linear
