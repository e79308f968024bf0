// Gamut matrices, gamut text forms and the failures of the RGB module.
#include "Data/Colour/RGB.hpp"

#include <array>
#include <memory>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace Data::Colour::RGB {

namespace detail {
void hueNoMaximum() { base::raise("Data/Colour/RGB:113:3-49|[x, y, z]"); }
}  // namespace detail

Matrix::Mat3<Rational> rgb2xyz3(const RGBGamut& g) {
  namespace Ch = CIE::Chromaticity;
  const Chromaticity<Rational>& r = g.primaries.channelRed;
  const Chromaticity<Rational>& gr = g.primaries.channelGreen;
  const Chromaticity<Rational>& b = g.primaries.channelBlue;
  // Row-major, so each primary fills a column: red takes indices 0, 3 and 6.
  const Matrix::Mat3<Rational> m = {
      r.x, gr.x, b.x, r.y, gr.y, b.y, Ch::chromaZ(r), Ch::chromaZ(gr), Ch::chromaZ(b)};
  const auto [xn, yn, zn] = Ch::chromaCoords(g.whitePoint);
  // Solves for the weight of each primary. Dividing by yn fixes the white's luminance at 1: a
  // white of x = 0.3127, y = 0.3290 gives a first component of about 0.9505.
  const std::array<Rational, 3> s =
      Matrix::mult3(Matrix::inverse3(m), xn / yn, Rational(1), zn / yn);
  Matrix::Mat3<Rational> out;
  // i % 3 is the column, so index 5 (row 1, column 2) is scaled by the blue weight s[2].
  for (std::size_t i = 0; i < 9; ++i) out[i] = s[i % 3] * m[i];
  return out;
}

Matrix::Matrix<Rational> rgb2xyz(const RGBGamut& g) {
  // The rows exist at once; every entry waits for the one shared computation.
  const base::Lazy<Matrix::Mat3<Rational>> all = base::defer([g] { return rgb2xyz3(g); });
  std::vector<base::List<Rational>> rows;
  for (std::size_t r = 0; r < 3; ++r) {
    base::List<Rational> row;
    // Counts 2, 1, 0 because cons adds at the front; testing before the decrement ends the loop
    // without the unsigned index wrapping into the body.
    for (std::size_t c = 3; c-- > 0;) {
      const std::size_t k = r * 3 + c;
      // Each cell holds its own handle to the shared value, so the cells stay usable after this
      // function returns.
      row = base::List<Rational>::cons(base::defer([all, k] { return all.force()[k]; }),
                                       std::move(row));
    }
    rows.push_back(std::move(row));
  }
  return Matrix::Matrix<Rational>::fromVector(rows);
}

Matrix::Matrix<Rational> xyz2rgb(const RGBGamut& g) { return Matrix::inverse(rgb2xyz(g)); }

}  // namespace Data::Colour::RGB

void base::Show<Data::Colour::RGB::RGBGamut>::showsPrec(int d, const Data::Colour::RGB::RGBGamut& g,
                                                        std::string& out) {
  base::showCon(d, out, "mkRGBGamut", g.primaries, g.whitePoint);
}

base::read::Parser<Data::Colour::RGB::RGBGamut>
base::Read<Data::Colour::RGB::RGBGamut>::readPrec() {
  using namespace Data::Colour::RGB;
  // Built on the first call and reused; the two argument parsers must keep the order that
  // showsPrec writes, primaries and then white point.
  static const base::NoDestroy<base::read::Parser<RGBGamut>> p(base::read::con(
      "mkRGBGamut",
      [](RGB<Chromaticity<Rational>> prim, Chromaticity<Rational> w) {
        return RGBGamut{std::move(prim), std::move(w)};
      },
      base::readPrec<RGB<Chromaticity<Rational>>>(), base::readPrec<Chromaticity<Rational>>()));
  return *p;
}
