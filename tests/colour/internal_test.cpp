// Colour values, channels, compositing, conversions, quantisation and combining.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/Colour.hpp"
#include "Data/Colour/Chan.hpp"
#include "qxbase/NonEmpty.hpp"
#include "colour/Support.hpp"
#include "support/Property.hpp"

using namespace Data::Colour::Internal;
using colour_test::alphaOf;
using colour_test::q;
using colour_test::Rational;
namespace Ch = Data::Colour::Chan;

namespace {

// The tables take the Enable parameter of every table, defaulted to void, so a family of
// types can join them with one specialisation.
static_assert(std::is_same_v<ColourOps<Colour<double>>, ColourOps<Colour<double>, void>>);
static_assert(
    std::is_same_v<AffineSpace<AlphaColour<double>>, AffineSpace<AlphaColour<double>, void>>);

// The expected values spell out the same sequence of double operations that the channel functions
// perform, so plain equality pins the order of rounding as well as the result. Rewriting an
// expression here, even as an algebraically equal one, can change the last bit and fail the test.
TEST(Chan, Arithmetic) {
  using C = Ch::Chan<Ch::Red, double>;
  EXPECT_EQ((Ch::empty<Ch::Red, double>().value), 0.0);
  EXPECT_EQ((Ch::full<Ch::Red, double>().value), 1.0);
  EXPECT_EQ(Ch::scale(0.5, C{3.0}).value, 1.5);
  EXPECT_EQ(Ch::add(C{0.25}, C{0.5}).value, 0.75);
  // The arguments are the top, the top's opacity and the bottom. The top is added as it stands,
  // already multiplied by its opacity, and only the bottom is weighted: 0.1 + 0.75 × 0.4 = 0.4.
  EXPECT_EQ(Ch::over(C{0.1}, 0.25, C{0.4}).value, 0.1 + ((1 - 0.25) * 0.4));
  EXPECT_EQ(Ch::invert(C{0.25}).value, 0.75);
  EXPECT_EQ((Ch::convert<float>(C{0.1}).value), 0.1f);
  const std::vector<C> cs = {C{0.1}, C{0.2}, C{0.3}};
  // A left fold from 0. The grouping shows with these values: (0.1 + 0.2) + 0.3 is
  // 0.6000000000000001 in doubles, while 0.1 + (0.2 + 0.3) is 0.6.
  EXPECT_EQ(Ch::sum(cs).value, ((0.0 + 0.1) + 0.2) + 0.3);
  EXPECT_EQ(Ch::sum(std::vector<C>{}).value, 0.0);
  // The channel tag must live in the type alone, so that a colour is exactly three packed numbers.
  static_assert(sizeof(C) == sizeof(double));
  static_assert(sizeof(Colour<double>) == 3 * sizeof(double));
}

TEST(Colour, TransparentIsAnIdentityOfOver) {
  const auto x = alphaOf(q(1, 4), q(1, 2), q(1, 8), q(3, 4));
  const auto t = transparent<Rational>();
  EXPECT_EQ(over(t, x), x);
  EXPECT_EQ(over(x, t), x);
  const Colour<Rational> c = colourOf(q(1), q(2), q(3));
  EXPECT_EQ(over(t, c), c);
  // Doubles: 0 + (1 × x) and x + (1 - a) × 0 are exact.
  const auto xd = alphaOf(0.3, -0.2, 1.7, 0.6);
  EXPECT_EQ(over(transparent<double>(), xd), xd);
  EXPECT_EQ(over(xd, transparent<double>()), xd);
}

TEST(Colour, OverFormulas) {
  const auto top = alphaOf(0.1, 0.2, 0.3, 0.4);
  const Colour<double> bottom = colourOf(0.7, 0.8, 0.9);
  const Colour<double> r = over(top, bottom);
  EXPECT_EQ(r.red.value, 0.1 + ((1 - 0.4) * 0.7));
  EXPECT_EQ(r.green.value, 0.2 + ((1 - 0.4) * 0.8));
  EXPECT_EQ(r.blue.value, 0.3 + ((1 - 0.4) * 0.9));
  const auto ra = over(top, alphaOf(0.7, 0.8, 0.9, 0.35));
  // The colour part must match the plain-colour overload bit for bit. The bottom's opacity enters
  // only the resulting opacity, 0.4 + 0.6 × 0.35 = 0.61.
  EXPECT_EQ(ra.colour, r);
  EXPECT_EQ(ra.alpha.value, 0.4 + ((1 - 0.4) * 0.35));
  // An opaque top hides the bottom.
  const Colour<double> c = colourOf(0.25, 0.5, 2.0);
  // Opacity 1 gives the bottom a weight of 0, and the blue channel of 2.0 comes through without
  // clamping.
  EXPECT_EQ(over(opaque(c), bottom), c);
}

TEST(Colour, OpacityDarkenDissolve) {
  const Colour<double> c = colourOf(0.2, 0.4, 1.5);
  EXPECT_EQ(withOpacity(c, 0.0), alphaOf(0.0, 0.0, 0.0, 0.0));
  EXPECT_EQ(withOpacity(c, 1.0), alphaOf(0.2, 0.4, 1.5, 1.0));
  EXPECT_EQ(withOpacity(c, 0.5), alphaOf(0.1, 0.2, 0.75, 0.5));
  EXPECT_EQ(darken(0.5, c), colourOf(0.1, 0.2, 0.75));
  // Darkening scales the three channels and keeps the opacity at 0.8; dissolving, on the next
  // line, scales the opacity too, from 0.8 to 0.4.
  EXPECT_EQ(darken(0.5, alphaOf(0.2, 0.4, 0.6, 0.8)), alphaOf(0.1, 0.2, 0.3, 0.8));
  EXPECT_EQ(dissolve(0.5, alphaOf(0.2, 0.4, 0.6, 0.8)), alphaOf(0.1, 0.2, 0.3, 0.4));
  EXPECT_EQ(alphaChannel(alphaOf(0.2, 0.4, 0.6, 0.8)), 0.8);
  EXPECT_EQ(rgbaAdd(alphaOf(0.1, 0.2, 0.3, 0.4), alphaOf(1.0, 2.0, 3.0, 4.0)),
            alphaOf(0.1 + 1.0, 0.2 + 2.0, 0.3 + 3.0, 0.4 + 4.0));
}

TEST(Colour, ColourChannelUndoesPremultiplication) {
  const Colour<Rational> c = colourOf(q(1, 3), q(2, 7), q(5, 2));
  // The stored channels are 1/6, 1/7 and 5/4, and dividing by the opacity 1/2 restores the
  // original. Rationals make the round trip exact.
  EXPECT_EQ(colourChannel(withOpacity(c, q(1, 2))), c);
  colour_test::expectDivideByZero([&] { colourChannel(withOpacity(c, q(0))); });
  // Doubles: each channel times the one reciprocal; alpha 0 gives non-finite channels.
  const auto x = alphaOf(0.1, 0.0, 0.3, 0.3);
  const Colour<double> u = colourChannel(x);
  EXPECT_EQ(u.red.value, (1 / 0.3) * 0.1);
  EXPECT_EQ(u.blue.value, (1 / 0.3) * 0.3);
  // The reciprocal of 0 is infinity; infinity times 0.1 stays infinite, but infinity times the
  // zero green channel is NaN.
  const Colour<double> z = colourChannel(alphaOf(0.1, 0.0, 0.3, 0.0));
  EXPECT_TRUE(std::isinf(z.red.value));
  EXPECT_TRUE(std::isnan(z.green.value));
}

TEST(Colour, BlendAndAffineCombo) {
  const Colour<double> c1 = colourOf(0.2, 0.4, 0.6);
  const Colour<double> c2 = colourOf(0.9, -0.5, 3.0);
  // The weight belongs to the first colour, so weight 0 leaves only the second. At weight 1 the
  // second colour is still multiplied by 0 and added, not skipped.
  EXPECT_EQ(blend(0.0, c1, c2), darken(1.0, c2));
  EXPECT_EQ(blend(1.0, c1, c2), colourOf(0.0 * 0.9 + 0.2, 0.0 * -0.5 + 0.4, 0.0 * 3.0 + 0.6));
  const Colour<double> b = blend(0.25, c1, c2);
  EXPECT_EQ(b.red.value, ((1 - 0.25) * 0.9) + (0.25 * 0.2));
  EXPECT_EQ(b.green.value, ((1 - 0.25) * -0.5) + (0.25 * 0.4));
  // An empty list gives z with every channel times 1.
  const std::vector<std::pair<double, Colour<double>>> none;
  EXPECT_EQ(affineCombo(none, c2), c2);
  // (0 × z) + (0.5 × p), then + (0.5 × q).
  const Colour<double> p = colourOf(0.3, 0.7, 0.1), qq = colourOf(0.6, 0.2, 0.9);
  const Colour<double> r = affineCombo({{0.5, p}, {0.5, qq}}, c2);
  // The base gets what the weights leave over, 1 - (0.5 + 0.5) = 0, so red is 0 × 0.9 + 0.15 +
  // 0.3. The weights are summed from 0 in list order, and so are the terms, starting with the
  // base.
  EXPECT_EQ(r.red.value, ((((1 - ((0 + 0.5) + 0.5)) * 0.9) + (0.5 * 0.3)) + (0.5 * 0.6)));
  // Weights above 1 give the base a negative weight; nothing is validated.
  const Colour<Rational> zr = colourOf(q(1), q(1), q(1));
  const Colour<Rational> pr = colourOf(q(1, 2), q(0), q(2));
  // The base weight is 1 - 3/2 = -1/2, so red is -1/2 + 3/4 = 1/4, green -1/2 + 0 and blue -1/2 +
  // 3 = 5/2.
  EXPECT_EQ(affineCombo({{q(3, 2), pr}}, zr), colourOf(q(1, 4), q(-1, 2), q(5, 2)));
  // Alpha colours mix colour and opacity together.
  const auto a1 = alphaOf(q(1, 2), q(0), q(0), q(1, 2));
  const auto a2 = alphaOf(q(0), q(0), q(1), q(1));
  EXPECT_EQ(blend(q(1, 2), a1, a2), alphaOf(q(1, 4), q(0), q(1, 2), q(3, 4)));
}

// The result keeps the opacity of the destination. Its colour is the top times the destination's
// opacity plus the destination times one minus the top's opacity: red is 1 × 0.25 + 0.5 × 0.5 =
// 0.5. Over a transparent destination both terms vanish.
TEST(Colour, Atop) {
  const auto top = alphaOf(0.25, 0.5, 0.125, 0.5);
  const auto a = atop(top, transparent<double>());
  EXPECT_EQ(a, alphaOf(0.0, 0.0, 0.0, 0.0));
  const auto d = alphaOf(0.5, 0.25, 1.0, 1.0);
  const auto r = atop(top, d);
  EXPECT_EQ(r.alpha.value, 1.0);
  EXPECT_EQ(r.colour.red.value, (1.0 * 0.25) + ((1 - 0.5) * 0.5));
  EXPECT_EQ(r.colour.blue.value, (1.0 * 0.125) + ((1 - 0.5) * 1.0));
}

// Ties round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and results outside the target
// type are clamped to its nearest bound. The value just below 1.5 must give 1, which guards
// against a rounding step that first carries it up to the tie.
TEST(Colour, QuantizeTable) {
  const std::pair<double, std::uint8_t> cases[] = {
      {300, 255},
      {255, 255},
      {2.5, 2},
      {3.5, 4},
      {0.5, 0},
      {-3, 0},
      {0, 0},
      {254.5, 254},
      {253.5, 254},
      {1.4999999999999998, 1},
      {std::numeric_limits<double>::infinity(), 255},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::nan(""), 0},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(quantize<std::uint8_t>(x), want) << x;
  // NaN maps to the lowest value of the type, which a signed type tells apart from zero.
  EXPECT_EQ(quantize<std::int8_t>(std::nan("")), -128);
  EXPECT_EQ(quantize<std::int8_t>(-0.5), 0);
  EXPECT_EQ(quantize<std::int8_t>(-1.5), -2);
  EXPECT_EQ(quantize<std::uint8_t>(2.5f), 2);
  EXPECT_EQ(quantize<std::uint8_t>(q(7, 2)), 4);
  // 65535.5 lies halfway to the even 65536, which does not fit, so it is clamped to 65535; 65534.5
  // goes to the even 65534 without clamping.
  EXPECT_EQ(quantize<std::uint16_t>(q(131071, 2)), 65535);
  EXPECT_EQ(quantize<std::uint16_t>(q(131069, 2)), 65534);
}

TEST(Colour, Conversions) {
  const Colour<double> c = colourOf(0.1, -2.5, 1e300);
  const Colour<float> f = colourConvert<float>(c);
  EXPECT_EQ(f.red.value, 0.1f);
  EXPECT_EQ(f.green.value, -2.5f);
  // 1e300 is beyond the range of float and becomes infinity instead of failing.
  EXPECT_TRUE(std::isinf(f.blue.value));
  const Colour<Rational> r = colourConvert<Rational>(colourOf(0.5, 0.25, 3.0));
  EXPECT_EQ(r, colourOf(q(1, 2), q(1, 4), q(3)));
  const auto a = alphaColourConvert<double>(alphaOf(q(1, 3), q(0), q(1), q(1, 10)));
  EXPECT_EQ(a, alphaOf(1.0 / 3.0, 0.0, 1.0, 0.1));
}

TEST(Colour, Combining) {
  const Colour<double> x = colourOf(0.1, 0.2, 0.3), y = colourOf(0.7, 0.05, -1.0);
  EXPECT_EQ(base::sappend(x, y), colourOf(0.1 + 0.7, 0.2 + 0.05, 0.3 + -1.0));
  EXPECT_EQ(base::mempty<Colour<double>>(), black<double>());
  // Colours are summed from the left, starting at black, whereas alpha colours below nest to the
  // right and end in transparent. The expected values must keep these groupings because rounding
  // makes them differ.
  EXPECT_EQ(base::mconcat(base::List<Colour<double>>{x, y}),
            colourOf((0.0 + 0.1) + 0.7, (0.0 + 0.2) + 0.05, (0.0 + 0.3) + -1.0));
  EXPECT_EQ(base::mconcat(base::List<Colour<double>>{}), black<double>());

  const auto a = alphaOf(0.1, 0.2, 0.3, 0.4), b = alphaOf(0.5, 0.1, 0.0, 0.7),
             c = alphaOf(0.2, 0.2, 0.9, 0.9);
  EXPECT_EQ(base::sappend(a, b), over(a, b));
  EXPECT_EQ(base::mempty<AlphaColour<double>>(), transparent<double>());
  EXPECT_EQ(base::mconcat(base::List<AlphaColour<double>>{a, b}),
            over(a, over(b, transparent<double>())));
  EXPECT_EQ(
      base::sconcat(base::NonEmpty<AlphaColour<double>>(a, base::List<AlphaColour<double>>{b, c})),
      over(a, over(b, c)));
}

// Compositing doubles is not exactly associative, so the grouping of the copies is observable and
// pinned here. The exponent splits into powers of two, largest first: 7 copies are x4 over (x2
// over x), and 6 are x4 over x2.
TEST(Colour, StimesGroupsByRepeatedSquaring) {
  const auto x = alphaOf(0.1, 0.2, 0.3, 0.37);
  auto o = [](const AlphaColour<double>& p, const AlphaColour<double>& r) { return over(p, r); };
  const auto x2 = o(x, x);
  const auto x4 = o(x2, x2);
  EXPECT_EQ(base::stimes(1, x), x);
  EXPECT_EQ(base::stimes(2, x), x2);
  EXPECT_EQ(base::stimes(3, x), o(x2, x));
  EXPECT_EQ(base::stimes(5, x), o(x4, x));
  EXPECT_EQ(base::stimes(6, x), o(x4, x2));
  EXPECT_EQ(base::stimes(7, x), o(x4, o(x2, x)));
  EXPECT_EQ(base::stimes(base::Integer(4), x), x4);
  const Colour<double> c = colourOf(0.1, 0.2, 0.3);
  EXPECT_EQ(base::stimes(3, c), colourOf((0.1 + 0.1) + 0.1, (0.2 + 0.2) + 0.2, (0.3 + 0.3) + 0.3));
  // Zero copies are refused even though both types have an identity element that could stand for
  // them.
  for (int n : {0, -1})
    EXPECT_EQ(colour_test::contractText([&] { base::stimes(n, c); }),
              "stimes: positive multiplier expected");
  EXPECT_EQ(colour_test::contractText([&] { base::stimes(0, x); }),
            "stimes: positive multiplier expected");
  // With exact rationals the grouping cannot show: n copies over one another.
  const auto xr = alphaOf(q(1, 3), q(1, 5), q(0), q(1, 2));
  auto acc = xr;
  for (int n = 2; n <= 9; ++n) {
    acc = over(xr, acc);
    EXPECT_EQ(base::stimes(n, xr), acc) << n;
  }
}

QX_PROPERTY(Colour, OverIsAssociativeWithRationals) {
  auto gen = [] {
    // The upper bound of inRange is exclusive, so denominators run from 1 to 8 and are never zero.
    // Opacities come from the same range and may lie outside 0 to 1; the law is algebraic and
    // holds there too.
    const auto n = *rc::gen::inRange(-20, 21);
    const auto d = *rc::gen::inRange(1, 9);
    return q(n, d);
  };
  auto galpha = [&] { return alphaOf(gen(), gen(), gen(), gen()); };
  const auto a = galpha(), b = galpha(), c = galpha();
  RC_ASSERT(over(over(a, b), c) == over(a, over(b, c)));
  // blend w c1 c2 == c2 + w (c1 - c2) exactly.
  const Colour<Rational> c1 = colourOf(gen(), gen(), gen()), c2 = colourOf(gen(), gen(), gen());
  const Rational w = gen();
  const Colour<Rational> bl = blend(w, c1, c2);
  RC_ASSERT(bl.red.value == c2.red.value + w * (c1.red.value - c2.red.value));
}

QX_PROPERTY(Colour, ConvertThroughRationalIsExact) {
  double r = *rc::gen::arbitrary<double>();
  double g = *rc::gen::arbitrary<double>();
  double b = *rc::gen::arbitrary<double>();
  // Infinities and NaN have no rational counterpart. Every finite double is an integer times a
  // power of two, so the trip through a rational loses nothing.
  RC_PRE(std::isfinite(r) && std::isfinite(g) && std::isfinite(b));
  const Colour<double> c = colourOf(r, g, b);
  RC_ASSERT(colourConvert<double>(colourConvert<Rational>(c)) == c);
}

}  // namespace
