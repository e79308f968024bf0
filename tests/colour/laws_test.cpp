// The shared law checks on the colour types: text forms (colours, alpha colours, triples,
// chromaticities, gamuts), colour addition and compositing as monoids, and the triple's
// mapping and position-wise applicative.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <utility>

#include "Data/Colour/CIE/Chromaticity.hpp"
#include "Data/Colour/RGB.hpp"
#include "Data/Colour/Text.hpp"
#include "colour/Support.hpp"
#include "support/Laws.hpp"
#include "support/MoreLaws.hpp"
#include "support/SmallGenerators.hpp"

namespace {

using colour_test::q;
using colour_test::Rational;
using Data::Colour::CIE::Chromaticity::Chroma;
using Data::Colour::CIE::Chromaticity::Chromaticity;
using Data::Colour::Internal::AlphaColour;
using Data::Colour::Internal::Colour;
using Data::Colour::Internal::colourOf;
using Data::Colour::RGB::RGB;
using Data::Colour::RGB::RGBGamut;

// Small fractions of either sign, so that sums stay exact and drawn values often coincide.
rc::Gen<Rational> fractions() {
  // Numerators run from -6 to 6 and denominators from 1 to 3, as the upper bounds are exclusive.
  // Different draws can meet in one value, such as 2/2 and 3/3.
  return rc::gen::apply([](int n, int d) { return q(n, d); }, rc::gen::inRange(-6, 7),
                        rc::gen::inRange(1, 4));
}
rc::Gen<Colour<Rational>> colours() {
  return rc::gen::apply([](Rational r, Rational g, Rational b) { return colourOf(r, g, b); },
                        fractions(), fractions(), fractions());
}
// Opacities in (0, 1]: a transparent colour reads back as the one transparent value.
rc::Gen<AlphaColour<Rational>> alphaColours() {
  // n runs from 1 to 4, giving opacities 1/4, 1/2, 3/4 and 1. withOpacity multiplies the channels,
  // so a channel of 1 at n = 2 is stored as 1/2.
  return rc::gen::apply([](const Colour<Rational>& c,
                           int n) { return Data::Colour::Internal::withOpacity(c, q(n, 4)); },
                        colours(), rc::gen::inRange(1, 5));
}
// Any finite doubles, and small ones.
rc::Gen<double> doubles() {
  // The filter drops NaN, which would not equal itself after being read back, and the infinities.
  // The second branch gives multiples of 1/8 from -5 to 5, all exact in binary.
  return rc::gen::oneOf(
      rc::gen::suchThat(rc::gen::arbitrary<double>(), [](double x) { return std::isfinite(x); }),
      rc::gen::map(rc::gen::inRange(-40, 41), [](int n) { return n / 8.0; }));
}
rc::Gen<Colour<double>> doubleColours() {
  return rc::gen::apply([](double r, double g, double b) { return colourOf(r, g, b); }, doubles(),
                        doubles(), doubles());
}
rc::Gen<RGB<double>> doubleTriples() {
  return rc::gen::apply(
      [](double r, double g, double b) {
        return RGB<double>{r, g, b};
      },
      doubles(), doubles(), doubles());
}
rc::Gen<RGB<int>> intTriples() {
  return rc::gen::apply(
      [](int r, int g, int b) {
        return RGB<int>{r, g, b};
      },
      lawgen::smallInt(), lawgen::smallInt(), lawgen::smallInt());
}
rc::Gen<Chromaticity<Rational>> chromaticities() {
  return rc::gen::apply([](Rational x, Rational y) { return Chroma(x, y); }, fractions(),
                        fractions());
}
// The four points are drawn independently, so the primaries may be collinear or the white point
// may have y = 0. That suits the text forms, which hold only the coordinates; reading matrix
// entries of such a gamut would divide by zero.
rc::Gen<RGBGamut> gamuts() {
  return rc::gen::apply(
      [](Chromaticity<Rational> r, Chromaticity<Rational> g, Chromaticity<Rational> b,
         Chromaticity<Rational> w) {
        return Data::Colour::RGB::mkRGBGamut({std::move(r), std::move(g), std::move(b)},
                                             std::move(w));
      },
      chromaticities(), chromaticities(), chromaticities(), chromaticities());
}

TEST(ColourLaws, TextForms) {
  testsupport::checkShowRead(colours());
  testsupport::checkShowRead(doubleColours());
  testsupport::checkShowRead(alphaColours());
  testsupport::checkShowRead(doubleTriples());
  testsupport::checkShowRead(chromaticities());
  testsupport::checkShowRead(gamuts());
}

TEST(ColourLaws, AdditionAndCompositingAreMonoids) {
  // Both checks use rationals, because with doubles the two groupings can round differently and
  // break associativity.
  testsupport::checkSemigroupAssoc(colours());
  testsupport::checkSemigroupAssoc(alphaColours());
}

TEST(ColourLaws, TripleMappingAndApplicative) {
  // The two functions do not commute, so composing them in the wrong order is noticeable: from 3,
  // halving first gives 1 and then 2, while the other order gives 8 and then 4.
  testsupport::checkFunctorLaws(
      intTriples(), [](int x) { return x / 2; }, [](int x) { return x * 3 - 1; });
  testsupport::checkApplicativeLaws(intTriples());
}

}  // namespace
