// Transfer functions, their combination, and conversions through RGB spaces.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <limits>

#include "Data/Colour/RGBSpace.hpp"
#include "Data/Colour/SRGB.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Semigroup.hpp"
#include "colour/Support.hpp"
#include "support/Property.hpp"
#include "support/SmallStack.hpp"

using namespace Data::Colour::RGBSpace;
namespace SRGB = Data::Colour::SRGB;
using colour_test::Colour;
using colour_test::colourOf;
using colour_test::q;
using colour_test::Rational;
using Data::Colour::CIE::Chromaticity::Chromaticity;
using Data::Colour::RGB::RGB;

namespace {

// Builds y = m * x + c with its inverse; m must not be zero, since the inverse divides by it. The
// lambdas capture by value because they outlive this call. Passing m as the gamma is only a
// convenient number to follow through combinations.
TransferFunction<double> affine(double m, double c) {
  return mkTransferFunction<double>([m, c](const double& x) { return m * x + c; },
                                    [m, c](const double& y) { return (y - c) / m; }, m);
}

TEST(TransferFunction, LinearAndPower) {
  const auto lin = linearTransferFunction<double>();
  // Negative values and values above 1 are included, as the linear function must not clamp.
  for (double x : {-2.5, 0.0, 0.3, 7.0}) {
    EXPECT_EQ(transfer(lin, x), x);
    EXPECT_EQ(transferInverse(lin, x), x);
  }
  EXPECT_EQ(transferGamma(lin), 1.0);
  const auto sq = powerTransferFunction(2.0);
  EXPECT_EQ(transfer(sq, 3.0), 9.0);
  EXPECT_EQ(transferInverse(sq, 9.0), 3.0);
  EXPECT_EQ(transferGamma(sq), 2.0);
  // Inverting swaps the two functions and takes the reciprocal of the gamma: 2 becomes 0.5, and 9
  // now maps to 3.
  const auto root = inverseTransferFunction(sq);
  EXPECT_EQ(transferGamma(root), 0.5);
  EXPECT_EQ(transfer(root, 9.0), 3.0);
  const auto back = inverseTransferFunction(root);
  // Comparing ids shows that a second inversion brings back the original function pair instead of
  // wrapping it in further layers.
  EXPECT_EQ(back.transfer.id(), sq.transfer.id());
  EXPECT_EQ(back.transferInverse.id(), sq.transferInverse.id());
  EXPECT_EQ(transferGamma(back), 2.0);
}

// Inverting a gamma of zero needs 1/0, which exact rationals report as an error. The inversion and
// the use of its functions must still work, so the reciprocal has to stay unevaluated until
// transferGamma asks for it.
TEST(TransferFunction, ExactZeroGammaFailsOnlyWhenRead) {
  const auto f = mkTransferFunction<Rational>([](const Rational& x) { return x + q(1); },
                                              [](const Rational& x) { return x - q(1); }, q(0));
  const auto inv = inverseTransferFunction(f);
  // The swapped function subtracts one, so 3 gives 2.
  EXPECT_EQ(transfer(inv, q(3)), q(2));
  colour_test::expectDivideByZero([&] { (void)transferGamma(inv); });
}

TEST(TransferFunction, Combining) {
  const auto a = affine(2, 0);  // doubling
  const auto b = affine(1, 1);  // adding one
  // The right operand is applied first: 3 + 1 = 4, then doubled to 8; the other order would give
  // 7. The inverse undoes them in reverse, 8 / 2 = 4, then 4 - 1 = 3. Gammas multiply: 2 * 1 = 2.
  const auto ab = base::sappend(a, b);
  EXPECT_EQ(transfer(ab, 3.0), 8.0);
  EXPECT_EQ(transferInverse(ab, 8.0), 3.0);
  EXPECT_EQ(transferGamma(ab), 2.0);
  using L = base::List<TransferFunction<double>>;
  // Combining nothing gives the identity, whose gamma is 1, the neutral factor of the product.
  const auto none = base::mconcat(L{});
  EXPECT_EQ(transfer(none, 4.5), 4.5);
  EXPECT_EQ(transferGamma(none), 1.0);
  const auto one = base::mconcat(L{affine(3, 0)});
  EXPECT_EQ(transfer(one, 2.0), 6.0);
  EXPECT_EQ(transferGamma(one), 3.0);
  // The list form must keep the same order as sappend, hence the same 8 and 3.
  const auto two = base::mconcat(L{a, b});
  EXPECT_EQ(transfer(two, 3.0), 8.0);
  EXPECT_EQ(transferInverse(two, 8.0), 3.0);
  EXPECT_EQ(transfer(base::mempty<TransferFunction<double>>(), -1.0), -1.0);
}

// The gamma of a long chain of combinations or inversions is read with bounded stack: each
// deferred gamma names the gammas it reads as its prerequisites.
TEST(TransferFunction, GammaOfALongChainReadsOnASmallStack) {
  // With a million links, recursion at even one byte per link would exceed these 262144 bytes.
  testsupport::onSmallStackOfBuild(256 * 1024, [] {
    const auto two = powerTransferFunction(2.0);
    const auto lin = linearTransferFunction<double>();
    auto left = two;
    auto right = two;
    // The chains grow in the left operand, in the right operand and through inversion, so each way
    // of nesting is covered.
    auto inverted = two;
    for (int i = 0; i < 1000000; ++i) {
      left = base::sappend(left, lin);
      right = base::sappend(lin, right);
      inverted = inverseTransferFunction(inverted);
    }
    // The expected values are exact: multiplying by 1 changes nothing, and the inversions
    // alternate between 2 and 0.5, ending at 2 after an even number of steps.
    EXPECT_EQ(transferGamma(left), 2.0);
    EXPECT_EQ(transferGamma(right), 2.0);
    EXPECT_EQ(transferGamma(inverted), 2.0);
  });
}

// Colours are held as linear components in the sRGB gamut, so converting through that gamut must
// leave them bit for bit unchanged, also outside 0 to 1.
TEST(RGBSpace, SRGBGamutIsTheIdentity) {
  const auto lin = linearRGBSpace<double>(SRGB::sRGBGamut());
  for (double x : {0.0, 0.1, 0.7, 1.0, -3.25, 12.0}) {
    const Colour<double> c = rgbUsingSpace(lin, x, 0.5, -x);
    EXPECT_EQ(c, colourOf(x, 0.5, -x));
    EXPECT_EQ(toRGBUsingGamut(SRGB::sRGBGamut(), c), (RGB<double>{x, 0.5, -x}));
  }
  EXPECT_EQ(rgbUsingSpace(linearRGBSpace<Rational>(SRGB::sRGBGamut()), q(1, 3), q(2), q(0)),
            colourOf(q(1, 3), q(2), q(0)));
}

TEST(RGBSpace, SRGBSpace) {
  const auto s = SRGB::sRGBSpace<double>();
  EXPECT_EQ(gamut(s), SRGB::sRGBGamut());
  // The gamma is a nominal figure; the sRGB curve itself is piecewise, so the next checks compare
  // against sRGB and toSRGB and not against a power of 1 / 2.2.
  EXPECT_EQ(transferGamma(transferFunction(s)), 1.0 / 2.2);
  const Colour<double> c = rgbUsingSpace(s, 0.2, 0.5, 0.9);
  EXPECT_EQ(c, SRGB::sRGB(0.2, 0.5, 0.9));
  EXPECT_EQ(toRGBUsingSpace(s, c), SRGB::toSRGB(c));
}

// A different gamut: primaries of a wider space with the same white.
Data::Colour::RGB::RGBGamut wide() {
  using Ch = Chromaticity<Rational>;
  const auto& w = SRGB::sRGBGamut().whitePoint;
  return Data::Colour::RGB::mkRGBGamut(
      RGB<Ch>{Ch{q(64, 100), q(33, 100)}, Ch{q(21, 100), q(71, 100)}, Ch{q(15, 100), q(6, 100)}},
      w);
}

// Channels from 0.001 up: at 0 the matrices' rounding can leave a linear value a hair below
// zero, and the power transfer function of a negative number is NaN, as the formula gives.
QX_PROPERTY(RGBSpace, RoundTrip) {
  // Primaries and curve both differ from sRGB's, so the trip exercises the matrices and the power
  // function in both directions.
  const auto s = mkRGBSpace(wide(), powerTransferFunction(1 / 2.2));
  // The upper bound of inRange is excluded, so the channel runs from 0.001 to 1.0.
  const double r = *rc::gen::inRange(1, 1001) / 1000.0;
  const double g = *rc::gen::inRange(1, 1001) / 1000.0;
  const double b = *rc::gen::inRange(1, 1001) / 1000.0;
  const RGB<double> back = toRGBUsingSpace(s, rgbUsingSpace(s, r, g, b));
  // The tolerance allows for rounding in the matrices and in the power function.
  RC_ASSERT(std::abs(back.channelRed - r) < 1e-9);
  RC_ASSERT(std::abs(back.channelGreen - g) < 1e-9);
  RC_ASSERT(std::abs(back.channelBlue - b) < 1e-9);
}

// Rationals with a linear transfer function leave nothing to round, so the trip must be exact. The
// three channels lie between 0 and 1, hence the colour is also in the gamut.
TEST(RGBSpace, ExactRoundTrip) {
  const auto s = linearRGBSpace<Rational>(wide());
  const Colour<Rational> c = rgbUsingSpace(s, q(1, 3), q(1, 7), q(5, 6));
  EXPECT_EQ(toRGBUsingSpace(s, c), (RGB<Rational>{q(1, 3), q(1, 7), q(5, 6)}));
  EXPECT_TRUE(inGamut(wide(), c));
}

TEST(RGBSpace, InGamutBounds) {
  const auto& g = SRGB::sRGBGamut();
  // The neighbouring doubles just outside 0 and 1 show that the bounds are inclusive and have no
  // tolerance.
  const double below = std::nextafter(0.0, -1.0);
  const double above = std::nextafter(1.0, 2.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(inGamut(g, colourOf(0.0, 1.0, 0.0)));
  EXPECT_TRUE(inGamut(g, colourOf(1.0, 1.0, 1.0)));
  EXPECT_FALSE(inGamut(g, colourOf(below, 0.5, 0.5)));
  EXPECT_FALSE(inGamut(g, colourOf(0.5, above, 0.5)));
  // A NaN channel counts as outside, as comparisons with NaN are false.
  EXPECT_FALSE(inGamut(g, colourOf(0.5, 0.5, nan)));
  // Pure sRGB green lies inside the wider gamut.
  EXPECT_TRUE(inGamut(wide(), colourOf(q(0), q(1), q(0))));
}

TEST(RGBSpace, CollinearPrimariesFail) {
  using Ch = Chromaticity<Rational>;
  // The primaries lie on the line y = x, so their matrix has determinant zero and no inverse.
  // Building the gamut succeeds; the error comes when a conversion needs the matrices.
  const auto bad = Data::Colour::RGB::mkRGBGamut(
      RGB<Ch>{Ch{q(1, 10), q(1, 10)}, Ch{q(2, 10), q(2, 10)}, Ch{q(3, 10), q(3, 10)}},
      SRGB::sRGBGamut().whitePoint);
  colour_test::expectDivideByZero([&] { (void)toRGBUsingGamut(bad, colourOf(0.1, 0.2, 0.3)); });
  colour_test::expectDivideByZero([&] { (void)inGamut(bad, colourOf(0.1, 0.2, 0.3)); });
  // The opposite direction fails too. The channels are doubles, but the gamut is rational, so the
  // result is an error and not an infinity.
  colour_test::expectDivideByZero(
      [&] { (void)rgbUsingSpace(linearRGBSpace<double>(bad), 0.1, 0.2, 0.3); });
}

}  // namespace
