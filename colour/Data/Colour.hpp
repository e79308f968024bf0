// Colours: device-independent colours generic over the number type, premultiplied alpha
// compositing and blending, their conversions and their text forms. Brings the public names of
// Data::Colour::Internal in; the colour spaces are the modules Data/Colour/SRGB.hpp,
// Data/Colour/SRGB/Linear.hpp, Data/Colour/CIE.hpp, Data/Colour/CIE/Illuminant.hpp and
// Data/Colour/RGB.hpp.
#pragma once

#include "Data/Colour/Internal.hpp"
#include "Data/Colour/Text.hpp"

namespace Data::Colour {

using Internal::AffineSpace;
using Internal::AlphaColour;
using Internal::Colour;
using Internal::ColourOps;

using Internal::affineCombo;
using Internal::alphaChannel;
using Internal::alphaColourConvert;
using Internal::atop;
using Internal::black;
using Internal::blend;
using Internal::colourChannel;
using Internal::colourConvert;
using Internal::darken;
using Internal::dissolve;
using Internal::opaque;
using Internal::over;
using Internal::quantize;
using Internal::transparent;
using Internal::withOpacity;

}  // namespace Data::Colour
