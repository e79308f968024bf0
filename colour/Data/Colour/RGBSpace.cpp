// The exact conversion matrices between the sRGB gamut and other gamuts.
#include "Data/Colour/RGBSpace.hpp"

#include "Data/Colour/SRGB/Linear.hpp"

#include "qxbase/NoDestroy.hpp"

namespace Data::Colour::RGBSpace::detail {

namespace {
using M3 = Matrix::Mat3<base::Rational>;

// l · r, exact.
M3 product(const M3& l, const M3& r) {
  M3 out;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      base::Rational s(0);
      // Matrices are row-major, with entry (i, j) at 3 * i + j, so row 1, column 2 is element 5.
      for (std::size_t k = 0; k < 3; ++k) s = s + l[3 * i + k] * r[3 * k + j];
      out[3 * i + j] = s;
    }
  return out;
}

const M3& internalToXYZ() {
  static const base::NoDestroy<M3> s(RGB::rgb2xyz3(SRGB::Linear::sRGBGamut()));
  return *s;
}
// The first call also forms S through internalToXYZ, so this inverse matches the S that
// fromInternal uses.
const M3& xyzToInternal() {
  static const base::NoDestroy<M3> s(Matrix::inverse3(internalToXYZ()));
  return *s;
}
}  // namespace

M3 toInternal(const RGBGamut& g) { return product(xyzToInternal(), RGB::rgb2xyz3(g)); }

// The right factor acts first: S takes linear sRGB to XYZ, then the inverse takes XYZ to the
// gamut's RGB.
M3 fromInternal(const RGBGamut& g) {
  return product(Matrix::inverse3(RGB::rgb2xyz3(g)), internalToXYZ());
}

}  // namespace Data::Colour::RGBSpace::detail
