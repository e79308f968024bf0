// Text forms of colours and colours with opacity: rendering, reading and read of show.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <string>
#include <vector>

#include "Data/Colour.hpp"
#include "Data/Colour/CIE.hpp"
#include "Data/Colour/CIE/Illuminant.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "qxbase/Show.hpp"
#include "colour/Support.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"
#include "support/TestTypes.hpp"

using colour_test::AlphaColour;
using colour_test::alphaOf;
using colour_test::Colour;
using colour_test::colourOf;
using colour_test::q;
using colour_test::Rational;

namespace {

using testsupport::showAt;

// Parses s at precedence d and keeps the parses that leave only whitespace. An empty vector means
// no parse. Comparing the result with a one-element vector also fails on an ambiguous parse that
// yields the same value twice.
template <class T>
std::vector<T> readsWhole(std::string_view s, int d = 0) {
  std::vector<T> out;
  // An empty rest gives npos too, so a parse that uses up all the input counts as whole.
  for (auto& [v, rest] : base::readsPrec<T>(d, s))
    if (rest.find_first_not_of(" \t\n") == std::string_view::npos) out.push_back(v);
  return out;
}

TEST(ColourText, Rendering) {
  const Colour<double> c = colourOf(1.0, 0.5, 0.0);
  EXPECT_EQ(base::show(c), "Data.Colour.SRGB.Linear.rgb 1.0 0.5 0.0");
  EXPECT_EQ(showAt(10, c), "Data.Colour.SRGB.Linear.rgb 1.0 0.5 0.0");
  // Parentheses appear only when the surrounding precedence is above 10: 10 shows the bare form,
  // 11 the wrapped one.
  EXPECT_EQ(showAt(11, c), "(Data.Colour.SRGB.Linear.rgb 1.0 0.5 0.0)");
  // A negative channel needs its own parentheses, since the reader refuses a bare minus in
  // argument position.
  EXPECT_EQ(base::show(colourOf(-0.5, 0.0, 2.0)), "Data.Colour.SRGB.Linear.rgb (-0.5) 0.0 2.0");
  EXPECT_EQ(base::show(std::vector{c, c}),
            "[Data.Colour.SRGB.Linear.rgb 1.0 0.5 0.0,Data.Colour.SRGB.Linear.rgb 1.0 0.5 0.0]");
  // A rational is wrapped even when it is a whole number, and a negative numerator gets a second
  // pair inside.
  EXPECT_EQ(base::show(colourOf(q(1, 3), q(0), q(-2))),
            "Data.Colour.SRGB.Linear.rgb (1 % 3) (0 % 1) ((-2) % 1)");
}

TEST(ColourText, AlphaRendering) {
  const AlphaColour<double> red = Data::Colour::withOpacity(colourOf(1.0, 0.0, 0.0), 0.5);
  // The channels are stored already multiplied by the opacity, 1.0 * 0.5 = 0.5, while the text
  // below shows the undivided 1.0 again.
  EXPECT_EQ(red, alphaOf(0.5, 0.0, 0.0, 0.5));
  const std::string form = "Data.Colour.SRGB.Linear.rgb 1.0 0.0 0.0 `withOpacity` 0.5";
  EXPECT_EQ(showAt(9, red), form);
  // The infix form needs parentheses from precedence 10 on, one level earlier than a plain colour.
  EXPECT_EQ(showAt(10, red), "(" + form + ")");
  // At zero opacity, of either sign, the channels are left out of the text, and a single word
  // needs no parentheses at any of these precedences.
  for (int d : {0, 10, 11}) {
    EXPECT_EQ(showAt(d, alphaOf(0.2, 0.3, 0.4, 0.0)), "transparent");
    EXPECT_EQ(showAt(d, alphaOf(0.2, 0.3, 0.4, -0.0)), "transparent");
  }
  EXPECT_EQ(base::show(Data::Colour::transparent<Rational>()), "transparent");
}

TEST(ColourText, ReadingColours) {
  const Colour<double> c = colourOf(1.0, 0.5, 0.0);
  const char* accepted[] = {"Data.Colour.SRGB.Linear.rgb 1.0 0.5 0.0", "rgb 1.0 0.5 0.0",
                            "  rgb 1 0.5 0", "((rgb 1.0 0.5 0.0))",
                            "( Data.Colour.SRGB.Linear.rgb 1.0 0.5 (0.0) )"};
  for (const char* s : accepted) EXPECT_EQ(readsWhole<Colour<double>>(s), std::vector{c}) << s;
  // The name must match as one whole lexeme, so a longer identifier, other case or a space inside
  // it is refused, as are a missing channel and a minus without parentheses.
  const char* refused[] = {"RGB 1.0 0.5 0.0",  "rgb1 1.0 0.5 0.0",
                           "r gb 1.0 0.5 0.0", "Data.Colour.SRGB.Linear. rgb 1 1 1",
                           "rgb 1.0 0.5",      "",
                           "rgb 1.0 -0.5 0.0", "rgbé 1 1 1",
                           "rgb_ 1 1 1"};
  for (const char* s : refused) EXPECT_TRUE(readsWhole<Colour<double>>(s).empty()) << s;
  EXPECT_EQ(readsWhole<Colour<double>>("rgb 1 (-0.5) 0"), std::vector{colourOf(1.0, -0.5, 0.0)});
  // Above precedence 10 a pair of parentheses is required.
  EXPECT_TRUE(readsWhole<Colour<double>>("rgb 1 1 1", 11).empty());
  EXPECT_EQ(readsWhole<Colour<double>>("(rgb 1 1 1)", 11).size(), 1u);
  // The rest after the colour is handed back.
  const auto r = base::reads<Colour<double>>("rgb 1 2 3 tail");
  // Stops the test here if there is no parse, because the next line indexes the first one.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].second, " tail");
}

TEST(ColourText, ReadingAlphaColours) {
  const AlphaColour<double> half = alphaOf(0.5, 0.0, 0.0, 0.5);
  // Spaces inside the backquotes are accepted because the quotes and the name are separate
  // lexemes.
  const char* accepted[] = {"rgb 1 0 0 `withOpacity` 0.5", "rgb 1 0 0 ` withOpacity ` 0.5",
                            "(Data.Colour.SRGB.Linear.rgb 1.0 0.0 0.0 `withOpacity` 0.5)",
                            "((rgb 1 0 0) `withOpacity` (0.5))"};
  for (const char* s : accepted)
    EXPECT_EQ(readsWhole<AlphaColour<double>>(s), std::vector{half}) << s;
  EXPECT_EQ(readsWhole<AlphaColour<double>>(" transparent"),
            std::vector{Data::Colour::transparent<double>()});
  // Parentheses around the bare word are refused here, although the infix form accepts them. The
  // operator needs its backquotes and its exact case.
  for (const char* s :
       {"(transparent)", "rgb 1 0 0 withOpacity 0.5", "rgb 1 0 0 `withopacity` 1", "transparentx"})
    EXPECT_TRUE(readsWhole<AlphaColour<double>>(s).empty()) << s;
  EXPECT_TRUE(readsWhole<AlphaColour<double>>("rgb 1 0 0 `withOpacity` 0.5", 10).empty());
}

// Deep nesting, truncation and forged lexemes: no crash, no parse where none is due.
TEST(ColourText, HostileInput) {
  const std::size_t n = 20000;
  const std::string deep = std::string(n, '(') + "rgb 1 2 3" + std::string(n, ')');
  EXPECT_EQ(readsWhole<Colour<double>>(deep), std::vector{colourOf(1.0, 2.0, 3.0)});
  // Dropping the last character leaves 20000 opening parentheses against 19999 closing ones.
  EXPECT_TRUE(readsWhole<Colour<double>>(deep.substr(0, deep.size() - 1)).empty());
  EXPECT_TRUE(readsWhole<AlphaColour<double>>(std::string(n, '(') + "transparent").empty());
  const std::string alpha = "rgb 1 0 0 `withOpacity` 0.5";
  // The longest prefix tried ends at the closing backquote. Two characters more would end in " 0",
  // which is already a complete opacity.
  for (std::size_t k = 0; k <= alpha.find(" 0.5"); ++k)
    EXPECT_TRUE(readsWhole<AlphaColour<double>>(alpha.substr(0, k)).empty()) << k;
  EXPECT_TRUE(readsWhole<Colour<double>>(std::string(n, 'r')).empty());
  EXPECT_TRUE(readsWhole<Colour<double>>("rgb\xff 1 1 1").empty());
  EXPECT_TRUE(readsWhole<Colour<double>>("\xd9\xa1rgb 1 1 1").empty());
}

// The upper bounds of inRange are excluded, so the divisor runs from 1 to 999 and is never zero.
// The magnitude stays within 2000, and zero itself can be drawn.
template <class A>
A smallNumber() {
  return A(*rc::gen::inRange(-2000, 2000)) / A(*rc::gen::inRange(1, 1000));
}

QX_PROPERTY(ColourText, ReadShowDouble) {
  const Colour<double> c =
      colourOf(*rc::gen::arbitrary<double>(), *rc::gen::arbitrary<double>(), smallNumber<double>());
  // NaN is unequal to itself, so it would fail the comparison even after a correct round trip.
  // Blue needs no check, being a quotient of finite numbers with a non-zero divisor.
  RC_PRE(!std::isnan(c.red.value) && !std::isnan(c.green.value));
  RC_ASSERT(base::readMaybe<Colour<double>>(base::show(c)) == c);
  const double a = smallNumber<double>();
  const auto x = Data::Colour::withOpacity(c, a);
  const auto back = base::readMaybe<AlphaColour<double>>(base::show(x));
  RC_ASSERT(back.has_value());
  // Zero opacity is shown as one word, so the original channels cannot come back and the result is
  // the transparent value.
  if (a == 0) {
    RC_ASSERT(*back == Data::Colour::transparent<double>());
  } else {
    // Un-premultiplied and multiplied again: the last digit may differ.
    RC_ASSERT(back->alpha.value == a);
    // Only blue is compared: it and the opacity are both small, so their product cannot overflow.
    // Red and green are arbitrary doubles, whose products can.
    const double chans[][2] = {{back->colour.blue.value, x.colour.blue.value}};
    // The bound is relative for large values and absolute near zero: for v = 3 it allows 4e-12.
    for (const auto& [u, v] : chans) RC_ASSERT(std::abs(u - v) <= 1e-12 * (1 + std::abs(v)));
  }
}

// Rational arithmetic is exact, so dividing by the opacity and multiplying again restores each
// channel, and plain equality is enough where the double property needs a tolerance.
QX_PROPERTY(ColourText, ReadShowRational) {
  const Colour<Rational> c = colourOf(q(*rc::gen::inRange(-50, 50), *rc::gen::inRange(1, 30)),
                                      q(*rc::gen::inRange(-50, 50), *rc::gen::inRange(1, 30)),
                                      q(*rc::gen::arbitrary<int>()));
  RC_ASSERT(base::readMaybe<Colour<Rational>>(base::show(c)) == c);
  // The numerator runs from -5 to 4, so zero and negative opacities are both drawn.
  const Rational a = q(*rc::gen::inRange(-5, 5), *rc::gen::inRange(1, 9));
  const auto x = Data::Colour::withOpacity(c, a);
  RC_ASSERT(base::readMaybe<AlphaColour<Rational>>(base::show(x)) ==
            (a == 0 ? Data::Colour::transparent<Rational>() : x));
}

// Reading colours and converting them in a static object's destructor: the parsers, the sRGB
// gamut and the matrices (made on first use) are never destroyed.
bool readsAndConvertsColours() {
  using Data::Colour::RGB::RGB;
  const auto rgb = base::readMaybe<RGB<double>>(
      "RGB {channelRed = 0.5, channelGreen = 0.25, channelBlue = 1.0}");
  // The results are joined into one bool, which the caller passes on to the destructor check. The
  // last two comparisons go opposite ways: white to XYZ with Y = 1, and the D65 chromaticity at
  // luminance 1 back to white.
  return base::readMaybe<Colour<double>>("rgb 1.0 0.5 0.0") == colourOf(1.0, 0.5, 0.0) &&
         base::readMaybe<AlphaColour<double>>("rgb 1 0 0 `withOpacity` 0.5") ==
             Data::Colour::withOpacity(colourOf(1.0, 0.0, 0.0), 0.5) &&
         rgb == RGB<double>{0.5, 0.25, 1.0} && !base::readMaybe<Colour<double>>("rgb 1.0 0.5") &&
         Data::Colour::CIE::cieXYZView(colourOf(q(1), q(1), q(1))) ==
             std::make_tuple(q(31271, 32902), q(1), q(35827, 32902)) &&
         Data::Colour::CIE::chromaColour(Data::Colour::CIE::Illuminant::d65<Rational>(), q(1)) ==
             colourOf(q(1), q(1), q(1));
}

TEST(ColourText, ReadsAndConvertsInAStaticObjectsDestructor) {
  testsupport::expectRightInStaticDestructor("colours", readsAndConvertsColours);
}

}  // namespace
