// The exact conversion matrices between linear sRGB and CIE XYZ.
#include "Data/Colour/CIE.hpp"

#include "Data/Colour/RGB.hpp"
#include "Data/Colour/SRGB/Linear.hpp"

#include "qxbase/NoDestroy.hpp"

namespace Data::Colour::CIE {

// The function-local static is built on the first call, under the language's thread-safe
// initialisation, so callers in other files' static initialisers never see an unbuilt matrix.
const Matrix::Mat3<base::Rational>& rgb7092xyz3() {
  static const base::NoDestroy<Matrix::Mat3<base::Rational>> m(
      RGB::rgb2xyz3(SRGB::Linear::sRGBGamut()));
  return *m;
}

const Matrix::Mat3<base::Rational>& xyz2rgb7093() {
  // Calling rgb7092xyz3() here forces the forward matrix to exist before it is inverted, whichever
  // accessor runs first.
  static const base::NoDestroy<Matrix::Mat3<base::Rational>> m(Matrix::inverse3(rgb7092xyz3()));
  return *m;
}

// Converts the cached matrix again on each call and returns it by value.
Matrix::Matrix<base::Rational> rgb7092xyz() { return Matrix::fromMat3(rgb7092xyz3()); }
Matrix::Matrix<base::Rational> xyz2rgb709() { return Matrix::fromMat3(xyz2rgb7093()); }

}  // namespace Data::Colour::CIE
