// Chromaticity coordinates, the standard illuminants, CIE XYZ and CIE L*a*b*.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Data/Colour/CIE.hpp"
#include "Data/Colour/CIE/Chromaticity.hpp"
#include "Data/Colour/CIE/Illuminant.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "colour/Support.hpp"
#include "support/Property.hpp"

// The CIE names are used unqualified in this file only.
namespace cie_test {

using namespace Data::Colour::CIE;
using colour_test::q;
using colour_test::Rational;
using Data::Colour::CIE::Chromaticity::Chroma;
using Data::Colour::CIE::Chromaticity::mkChromaticity;
using Data::Colour::Internal::Colour;
using Data::Colour::Internal::colourOf;
namespace Ill = Data::Colour::CIE::Illuminant;
namespace Chr = Data::Colour::CIE::Chromaticity;
// Chromaticity is also the name of the enclosing namespace, so the tests use this alias for the
// class template.
template <class A>
using ChromaT = Chr::Chromaticity<A>;

namespace {

// Only x and y are given; z is derived as what remains of 1, so 3/10 and 3/5 leave 1/10.
TEST(Chromaticity, Coordinates) {
  EXPECT_EQ(Chr::chromaCoords(mkChromaticity(q(3, 10), q(3, 5))),
            std::make_tuple(q(3, 10), q(3, 5), q(1, 10)));
  const auto [x, y, z] = Chr::chromaCoords(mkChromaticity(0.3, 0.6));
  // The comparison is exact, so the grouping matters: 1 - (0.3 + 0.6) may round differently.
  EXPECT_EQ(z, (1 - 0.3) - 0.6);
  EXPECT_EQ(Chr::chromaX(Chroma(0.1, 0.2)), 0.1);
  EXPECT_EQ(Chr::chromaY(Chroma(0.1, 0.2)), 0.2);
  // Coordinates are not clamped: 1/2 + 2/3 is 7/6, which leaves z at -1/6.
  EXPECT_EQ(Chr::chromaZ(Chroma(q(1, 2), q(2, 3))), q(-1, 6));
  EXPECT_EQ(Chr::chromaConvert<float>(Chroma(0.1, 0.7)), Chroma(0.1f, 0.7f));
  // 0.25 and -0.5 are exact in binary, so they convert to small fractions. A value such as 0.1 has
  // no exact double.
  EXPECT_EQ(Chr::chromaConvert<Rational>(Chroma(0.25, -0.5)), Chroma(q(1, 4), q(-1, 2)));
}

// The text form is a constructor applied to two arguments. It takes parentheses at precedence 11,
// the level of an argument, and so do negative numbers and fractions inside it. Reading follows
// the same rules, so shown text can be read back.
TEST(Chromaticity, TextForms) {
  EXPECT_EQ(base::show(mkChromaticity(0.25, 0.5)), "mkChromaticity 0.25 0.5");
  std::string at11;
  base::showsPrec(11, mkChromaticity(0.25, 0.5), at11);
  EXPECT_EQ(at11, "(mkChromaticity 0.25 0.5)");
  EXPECT_EQ(base::show(mkChromaticity(-0.1, 0.5)), "mkChromaticity (-0.1) 0.5");
  EXPECT_EQ(base::show(mkChromaticity(q(1, 3), q(-2, 5))), "mkChromaticity (1 % 3) ((-2) % 5)");

  using C = ChromaT<double>;
  for (const char* text : {"mkChromaticity 0.25 0.5", " ( mkChromaticity 0.25 0.5 ) "}) {
    const auto parses = base::readsPrec<C>(0, text);
    ASSERT_EQ(parses.size(), 1u) << text;
    EXPECT_EQ(parses[0].first, Chroma(0.25, 0.5));
    EXPECT_TRUE(base::read::atEnd(parses[0].second, 0));
  }
  // At precedence 11 the bare form is no parse: the result is an empty list, not a failure.
  EXPECT_TRUE(base::readsPrec<C>(11, "mkChromaticity 0.25 0.5").empty());
  EXPECT_EQ(base::readsPrec<C>(11, "(mkChromaticity 0.25 0.5)").size(), 1u);
  EXPECT_EQ(base::readMaybe<C>("((mkChromaticity (-0.1) 0.5))"), Chroma(-0.1, 0.5));
  EXPECT_FALSE(base::readMaybe<C>("mkchromaticity 0.25 0.5"));
  EXPECT_FALSE(base::readMaybe<C>("Chroma 0.25 0.5"));
  // A negative argument must be in parentheses, as in the accepted text above.
  EXPECT_FALSE(base::readMaybe<C>("mkChromaticity -0.1 0.5"));
  const auto r = mkChromaticity(q(31271, 100000), q(-16451, 50000));
  EXPECT_EQ(base::readMaybe<ChromaT<Rational>>(base::show(r)), r);
  EXPECT_EQ(base::readMaybe<std::vector<C>>("[mkChromaticity 1 2,(mkChromaticity 3 4)]"),
            (std::vector<C>{Chroma(1.0, 2.0), Chroma(3.0, 4.0)}));
}

// Each listed point carries its weight, and the last point z takes whatever is left of 1.
TEST(Chromaticity, AffineCombo) {
  using Data::Colour::Internal::affineCombo;
  const auto z = Chroma(0.3, 0.4);
  const std::vector<std::pair<double, ChromaT<double>>> none;
  // With no listed points, z has the full weight 1.
  EXPECT_EQ(affineCombo(none, z), Chroma(1 * 0.3, 1 * 0.4));
  const auto c = Chroma(0.7, 0.1);
  // The weight left for z is 1 - 0.5, and its term stands first in the expected sums, since
  // doubles are compared exactly.
  EXPECT_EQ(affineCombo({{0.5, c}}, z),
            Chroma((0.5 * 0.3) + (0.5 * 0.7), (0.5 * 0.4) + (0.5 * 0.1)));
  const auto zr = Chroma(q(1, 2), q(1, 2));
  // The weights 1 and 1 leave -1 for zr, so x is 1 + 0 - 1/2 and y is 0 + 1 - 1/2.
  EXPECT_EQ(affineCombo({{q(1), Chroma(q(1), q(0))}, {q(1), Chroma(q(0), q(1))}}, zr),
            Chroma(q(1, 2), q(1, 2)));
}

// Every illuminant but e, in table order.
template <class A>
std::vector<ChromaT<A>> illuminants() {
  // The order is the same for every A, which lets a test pair the Rational and double lists by
  // position.
  return {Ill::a<A>(),   Ill::b<A>(),   Ill::c<A>(),   Ill::d50<A>(), Ill::d55<A>(),
          Ill::d65<A>(), Ill::d75<A>(), Ill::f1<A>(),  Ill::f2<A>(),  Ill::f3<A>(),
          Ill::f4<A>(),  Ill::f5<A>(),  Ill::f6<A>(),  Ill::f7<A>(),  Ill::f8<A>(),
          Ill::f9<A>(),  Ill::f10<A>(), Ill::f11<A>(), Ill::f12<A>()};
}

TEST(Illuminant, ExactCoordinates) {
  // The fractions are the decimal coordinates in lowest terms: 0.31271 and 0.32902 here.
  EXPECT_EQ(Ill::d65<Rational>(), Chroma(q(31271, 100000), q(16451, 50000)));
  EXPECT_EQ(Ill::a<Rational>(), Chroma(q(44757, 100000), q(8149, 20000)));
  EXPECT_EQ(Ill::c<Rational>(), Chroma(q(15503, 50000), q(988, 3125)));
  EXPECT_EQ(Ill::f8<Rational>(), Chroma(q(8647, 25000), q(287, 800)));
  EXPECT_EQ(Ill::f12<Rational>(), Chroma(q(8739, 20000), q(40441, 100000)));
  EXPECT_EQ(Ill::d50<double>(), Chroma(0.34567, 0.3585));
  EXPECT_EQ(Ill::f2<double>(), Chroma(0.37208, 0.37529));
  EXPECT_EQ(Ill::e<Rational>(), Chroma(q(1, 3), q(1, 3)));
  EXPECT_EQ(Ill::e<double>(), Chroma(1.0 / 3.0, 1.0 / 3.0));
  EXPECT_EQ(Ill::e<float>().x, Ill::e<float>().y);
  // Every illuminant at double is its exact fraction rounded once.
  const std::vector<ChromaT<Rational>> all = illuminants<Rational>();
  const std::vector<ChromaT<double>> dbl = illuminants<double>();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(dbl[i], Chroma(all[i].x.toDouble(), all[i].y.toDouble())) << i;
    // x + y below 1 means that the derived z is positive. For D65 the sum is 0.64173.
    EXPECT_LT(all[i].x + all[i].y, q(1)) << i;
  }
}

// Rows give X, Y and Z; columns belong to red, green and blue. The Y row sums to exactly 1, so
// linear white has luminance 1.
const std::vector<std::vector<Rational>> rgbToXyz = {
    {q(5067776, 12288897), q(4394405, 12288897), q(4435075, 24577794)},
    {q(871024, 4096299), q(8788810, 12288897), q(887015, 12288897)},
    {q(79184, 4096299), q(4394405, 36866691), q(70074185, 73733382)}};
// The exact inverse of the matrix above. Its negative entries mean that an XYZ value can lead to
// channels below 0.
const std::vector<std::vector<Rational>> xyzToRgb = {
    {q(641589, 197960), q(-608687, 395920), q(-49353, 98980)},
    {q(-42591639, 43944050), q(82435961, 43944050), q(1826061, 43944050)},
    {q(49353, 887015), q(-180961, 887015), q(49353, 46685)}};

TEST(CIE, MatricesAreExact) {
  EXPECT_EQ(Data::Colour::Matrix::toRows(rgb7092xyz()), rgbToXyz);
  EXPECT_EQ(Data::Colour::Matrix::toRows(xyz2rgb709()), xyzToRgb);
  // Unit colours and unit XYZ read the columns out: the doubles are the fractions rounded once.
  for (int j = 0; j < 3; ++j) {
    // u is the j-th unit vector. The other two products are zero, so each result is a single
    // matrix entry and can be compared exactly.
    const double u[3] = {j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0, j == 2 ? 1.0 : 0.0};
    const auto [x, y, z] = cieXYZView(colourOf(u[0], u[1], u[2]));
    EXPECT_EQ(x, rgbToXyz[0][j].toDouble());
    EXPECT_EQ(y, rgbToXyz[1][j].toDouble());
    EXPECT_EQ(z, rgbToXyz[2][j].toDouble());
    const Colour<double> c = cieXYZ(u[0], u[1], u[2]);
    EXPECT_EQ(c.red.value, xyzToRgb[0][j].toDouble());
    EXPECT_EQ(c.green.value, xyzToRgb[1][j].toDouble());
    EXPECT_EQ(c.blue.value, xyzToRgb[2][j].toDouble());
  }
}

TEST(CIE, XYZ) {
  // White has the chromaticity of D65 at Y = 1, so X is 0.31271/0.32902 and Z is 0.35827/0.32902,
  // where 0.35827 is 1 - 0.31271 - 0.32902.
  EXPECT_EQ(cieXYZView(colourOf(q(1), q(1), q(1))),
            std::make_tuple(q(31271, 32902), q(1), q(35827, 32902)));
  EXPECT_EQ(toCIEXYZ(colourOf(q(1), q(1), q(1))), cieXYZView(colourOf(q(1), q(1), q(1))));
  // The luminance of a pure primary is its entry in the Y row of the matrix.
  EXPECT_EQ(luminance(colourOf(q(1), q(0), q(0))), q(871024, 4096299));
  EXPECT_EQ(luminance(colourOf(q(0), q(1), q(0))), q(8788810, 12288897));
  EXPECT_EQ(luminance(colourOf(q(0), q(0), q(1))), q(887015, 12288897));
  // The white of D65 at luminance 1 is linear (1, 1, 1).
  EXPECT_EQ(chromaColour(Ill::d65<Rational>(), q(1)), colourOf(q(1), q(1), q(1)));
  // y = 0: floating types give non-finite channels, rationals fail.
  const Colour<double> inf = chromaColour(Chroma(0.3, 0.0), 1.0);
  EXPECT_FALSE(std::isfinite(inf.red.value));
  colour_test::expectDivideByZero([] { chromaColour(Chroma(q(1, 3), q(0)), q(1)); });
}

// A colour equal to the white has ratios of 1 to it, which gives L* = 116 - 16 = 100 and no a* or
// b*. Black has ratios of 0, where the linear part applies and all three values vanish. The
// equalities are exact, so a reordered calculation can break them.
TEST(CIE, LabOfTheWhiteAndBlack) {
  const std::vector<ChromaT<double>> whites = {Ill::d65<double>(), Ill::d50<double>(),
                                               Ill::a<double>(), Ill::e<double>(),
                                               Ill::f11<double>()};
  for (const auto& w : whites) {
    const Colour<double> white = chromaColour(w, 1.0);
    EXPECT_EQ(lightness(w, white), 100.0);
    EXPECT_EQ(cieLABView(w, white), std::make_tuple(100.0, 0.0, 0.0));
    EXPECT_EQ(lightness(w, Data::Colour::Internal::black<double>()), 0.0);
    EXPECT_EQ(cieLABView(w, Data::Colour::Internal::black<double>()),
              std::make_tuple(0.0, 0.0, 0.0));
    const auto [xn, yn, zn] = cieXYZView(white);
    // The expected colour is rebuilt from the white's XYZ and not taken as white itself, because a
    // trip through both matrices may round.
    EXPECT_EQ(cieLAB(w, 100.0, 0.0, 0.0), cieXYZ(xn, yn, zn));
  }
  EXPECT_EQ(lightness(Ill::d65<float>(), chromaColour(Ill::d65<float>(), 1.0f)), 100.0f);
}

// L* and f switch from a linear part to a cube root above the threshold (6/29)^3, about 0.008856.
// The two formulas meet there: L* is 8 and f is 6/29 by either. Only rounding can tell them apart,
// so the expected values repeat the exact grouping of the operations.
TEST(CIE, LabBranches) {
  const auto& k = detail::constants<double>();
  const double delta = 6.0 / 29.0;
  EXPECT_EQ(k.threshold, (delta * delta) * delta);
  // At the threshold both L* and f take their linear parts.
  EXPECT_EQ(detail::lightnessOf(k.threshold),
            ((29.0 / 3.0) * (29.0 / 3.0) * (29.0 / 3.0)) * k.threshold);
  EXPECT_EQ(detail::f(k.threshold), ((841.0 / 108.0) * k.threshold) + (4.0 / 29.0));
  EXPECT_EQ(detail::lightnessOf(0.5), 116.0 * std::pow(0.5, 1.0 / 3.0) - 16.0);
  // An fy of exactly 6/29 takes the linear part of the inverse.
  EXPECT_EQ(detail::g(delta), ((delta - (16.0 / 116.0)) * 3.0) * (delta * delta));
  EXPECT_EQ(detail::g(0.5), (0.5 * 0.5) * 0.5);
  // A mid grey: L* ~ 53.39 for sRGB 0.5 linear... checked against the formulas directly.
  const auto w = Ill::d65<double>();
  const Colour<double> grey = colourOf(0.2, 0.2, 0.2);
  const auto [l, a, b] = cieLABView(w, grey);
  // A linear grey of 0.2 has Y = 0.2, so L* is 116 * 0.5848 - 16, about 51.837. Its ratios to the
  // white are all 0.2, which leaves a* and b* at zero apart from rounding.
  EXPECT_NEAR(l, 51.8372, 1e-4);
  EXPECT_NEAR(a, 0.0, 1e-9);
  EXPECT_NEAR(b, 0.0, 1e-9);
}

QX_PROPERTY(CIE, XYZRoundTripsExactlyWithRationals) {
  // inRange excludes its upper bound: numerators run from -300 to 300 and denominators from 1 to
  // 299, so none is zero. Channels may be negative or above 1, and they must still come back
  // unchanged.
  auto gen = [] { return q(*rc::gen::inRange(-300, 301), *rc::gen::inRange(1, 300)); };
  const Colour<Rational> c = colourOf(gen(), gen(), gen());
  const auto [x, y, z] = cieXYZView(c);
  RC_ASSERT(cieXYZ(x, y, z) == c);
  RC_ASSERT(luminance(c) == y);
  // Both coordinates lie between 1/100 and 99/100. A y of 0 would make chromaColour fail with a
  // division by zero.
  const auto ch = Chroma(q(*rc::gen::inRange(1, 100), 100), q(*rc::gen::inRange(1, 100), 100));
  const Rational lum = gen();
  RC_ASSERT(luminance(chromaColour(ch, lum)) == lum);
  const auto [cx, cy, cz] = cieXYZView(chromaColour(ch, lum));
  // At luminance 0 the colour is black and X + Y + Z is 0, so its chromaticity is undefined and
  // the division would throw.
  if (lum != q(0)) RC_ASSERT(cx / (cx + cy + cz) == ch.x);
}

QX_PROPERTY(CIE, RoundTripsWithDoubles) {
  // Channels from 0 to 1 inclusive, in steps of a millionth.
  auto gen = [] { return *rc::gen::inRange(0, 1000001) / 1e6; };
  const Colour<double> c = colourOf(gen(), gen(), gen());
  const auto [x, y, z] = cieXYZView(c);
  const Colour<double> back = cieXYZ(x, y, z);
  RC_ASSERT(std::fabs(back.red.value - c.red.value) < 1e-12);
  RC_ASSERT(std::fabs(back.green.value - c.green.value) < 1e-12);
  RC_ASSERT(std::fabs(back.blue.value - c.blue.value) < 1e-12);
  const auto w = Ill::d65<double>();
  const auto [l, a, b] = cieLABView(w, c);
  RC_ASSERT(l >= -1e-9);
  // Channels within 0 to 1 keep Y within 0 to 1, and so L* within 0 to 100; the slack is for
  // rounding.
  RC_ASSERT(l <= 100 + 1e-9);
  const Colour<double> lab = cieLAB(w, l, a, b);
  // The tolerance is wider than for XYZ alone, as this path also takes cube roots and undoes them.
  RC_ASSERT(std::fabs(lab.red.value - c.red.value) < 1e-9);
  RC_ASSERT(std::fabs(lab.green.value - c.green.value) < 1e-9);
  RC_ASSERT(std::fabs(lab.blue.value - c.blue.value) < 1e-9);
  // A chromaticity and luminance come back from the colour they make.
  const auto ch = Chroma(0.05 + gen() * 0.6, 0.05 + gen() * 0.6);
  // Luminance starts at 0.01 and y at 0.05, which keeps the divisors here and in chromaColour well
  // away from zero.
  const double lum = 0.01 + gen();
  const auto [cx, cy, cz] = cieXYZView(chromaColour(ch, lum));
  RC_ASSERT(std::fabs(cy - lum) < 1e-12);
  RC_ASSERT(std::fabs(cx / ((cx + cy) + cz) - ch.x) < 1e-12);
  RC_ASSERT(std::fabs(cy / ((cx + cy) + cz) - ch.y) < 1e-12);
}

}  // namespace

}  // namespace cie_test
