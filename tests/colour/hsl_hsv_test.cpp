// The HSL and HSV views of RGB triples and the triples built from hue, saturation and
// lightness or value.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <tuple>

#include "Data/Colour/RGBSpace/HSL.hpp"
#include "Data/Colour/RGBSpace/HSV.hpp"
#include "colour/Support.hpp"
#include "support/Property.hpp"

namespace HSL = Data::Colour::RGBSpace::HSL;
namespace HSV = Data::Colour::RGBSpace::HSV;
using colour_test::q;
using colour_test::Rational;
using Data::Colour::RGB::RGB;

namespace {

using D3 = RGB<double>;

TEST(HSLHSV, PureHues) {
  const struct {
    D3 c;
    double hue;
  } cases[] = {{{1, 0, 0}, 0},   {{1, 1, 0}, 60},  {{0, 1, 0}, 120},
               {{0, 1, 1}, 180}, {{0, 0, 1}, 240}, {{1, 0, 1}, 300}};
  for (const auto& k : cases) {
    EXPECT_EQ(std::get<0>(HSL::hslView(k.c)), k.hue);
    EXPECT_EQ(std::get<0>(HSV::hsvView(k.c)), k.hue);
    // The rising and falling edges of hsl round: 60, 180 and 300 give 1 - 2^-52.
    const D3 c = HSL::hsl(k.hue, 1.0, 0.5);
    EXPECT_NEAR(c.channelRed, k.c.channelRed, 1e-15);
    EXPECT_NEAR(c.channelGreen, k.c.channelGreen, 1e-15);
    EXPECT_NEAR(c.channelBlue, k.c.channelBlue, 1e-15);
    EXPECT_EQ(HSV::hsv(k.hue, 1.0, 1.0), k.c) << k.hue;
  }
}

TEST(HSLHSV, PrimariesExactly) {
  EXPECT_EQ(HSL::hsl(0.0, 1.0, 0.5), (D3{1, 0, 0}));
  EXPECT_EQ(HSL::hsl(120.0, 1.0, 0.5), (D3{0, 1, 0}));
}

TEST(HSLHSV, Greys) {
  for (double x : {0.0, 0.25, 1.0}) {
    EXPECT_EQ(HSL::hslView(D3{x, x, x}), std::make_tuple(0.0, 0.0, x));
    EXPECT_EQ(HSV::hsvView(D3{x, x, x}), std::make_tuple(0.0, 0.0, x));
    for (double h : {0.0, 77.0, -400.0}) {
      EXPECT_EQ(HSL::hsl(h, 0.0, x), (D3{x, x, x}));
      EXPECT_EQ(HSV::hsv(h, 0.0, x), (D3{x, x, x}));
    }
  }
}

TEST(HSLHSV, ViewsOfExactTriples) {
  const RGB<Rational> t{q(1, 2), q(1, 4), q(0)};
  EXPECT_EQ(HSL::hslView(t), std::make_tuple(q(30), q(1), q(1, 4)));
  EXPECT_EQ(HSL::saturation(t), q(1));
  EXPECT_EQ(HSL::lightness(t), q(1, 4));
  EXPECT_EQ(HSV::hsvView(t), std::make_tuple(q(30), q(1), q(1, 2)));
  EXPECT_EQ(HSV::saturation(t), q(1));
  EXPECT_EQ(HSV::value(t), q(1, 2));
  // Lightness above one half takes the other saturation formula.
  const RGB<Rational> u{q(1), q(1, 2), q(1, 2)};
  EXPECT_EQ(HSL::saturation(u), q(1));
  EXPECT_EQ(HSL::lightness(u), q(3, 4));
  EXPECT_EQ(HSV::saturation(u), q(1, 2));
  // Exact constructors.
  EXPECT_EQ(HSL::hsl(q(30), q(1), q(1, 4)), t);
  EXPECT_EQ(HSV::hsv(q(30), q(1), q(1, 2)), t);
}

TEST(HSLHSV, HueWraps) {
  EXPECT_EQ(HSV::hsv(360.0, 0.7, 0.9), HSV::hsv(0.0, 0.7, 0.9));
  EXPECT_EQ(HSV::hsv(-60.0, 1.0, 1.0), (D3{1, 0, 1}));
  EXPECT_EQ(HSL::hsl(q(-120), q(1, 2), q(1, 3)), HSL::hsl(q(240), q(1, 2), q(1, 3)));
  const D3 a = HSL::hsl(360.0, 0.5, 0.4);
  const D3 b = HSL::hsl(0.0, 0.5, 0.4);
  EXPECT_NEAR(a.channelRed, b.channelRed, 1e-12);
  EXPECT_NEAR(a.channelGreen, b.channelGreen, 1e-12);
  EXPECT_NEAR(a.channelBlue, b.channelBlue, 1e-12);
  // Hue 0: the blue offset wraps from -1/3 and is not below 2/3, so blue is exactly p.
  EXPECT_EQ(HSL::hsl(0.0, 1.0, 0.5).channelBlue, 0.0);
}

TEST(HSLHSV, SectorBoundary) {
  const D3 below = HSV::hsv(59.999, 1.0, 1.0);
  const D3 on = HSV::hsv(60.0, 1.0, 1.0);
  EXPECT_EQ(below.channelRed, 1.0);
  EXPECT_NEAR(below.channelGreen, 1.0, 1e-4);
  EXPECT_EQ(on, (D3{1, 1, 0}));
}

// Views of hsl and hsv give back the hue, saturation and lightness or value.
QX_PROPERTY(HSLHSV, RoundTrips) {
  const double h = *rc::gen::inRange(0, 35999) / 100.0;
  const double s = *rc::gen::inRange(1, 1000) / 1000.0;
  const double l = *rc::gen::inRange(1, 999) / 1000.0;
  const auto [h1, s1, l1] = HSL::hslView(HSL::hsl(h, s, l));
  RC_ASSERT(std::abs(l1 - l) < 1e-9);
  RC_ASSERT(std::abs(s1 - s) < 1e-9);
  RC_ASSERT(std::abs(h1 - h) < 1e-6 || std::abs(std::abs(h1 - h) - 360) < 1e-6);
  const auto [h2, s2, v2] = HSV::hsvView(HSV::hsv(h, s, l));
  RC_ASSERT(std::abs(v2 - l) < 1e-9);
  RC_ASSERT(std::abs(s2 - s) < 1e-9);
  RC_ASSERT(std::abs(h2 - h) < 1e-6 || std::abs(std::abs(h2 - h) - 360) < 1e-6);
}

// The views are the matching elements of hslsv, bit for bit.
QX_PROPERTY(HSLHSV, ViewsAreHslsv) {
  const auto channel = [] {
    return *rc::gen::oneOf(
        rc::gen::just(0.0), rc::gen::just(1.0),
        rc::gen::map(rc::gen::inRange(-1000, 3000), [](int n) { return n / 2000.0; }));
  };
  const D3 t{channel(), channel(), channel()};
  auto [h, s, l, s0, v] = Data::Colour::RGB::hslsv(t);
  RC_ASSERT(HSL::hslView(t) == std::make_tuple(h.force(), s.force(), l.force()));
  RC_ASSERT(HSV::hsvView(t) == std::make_tuple(h.force(), s0.force(), v.force()));
}

// Exact: the round trip is the identity with rationals.
QX_PROPERTY(HSLHSV, ExactRoundTrips) {
  const Rational h = q(*rc::gen::inRange(0, 359), *rc::gen::inRange(1, 7));
  const Rational s = q(*rc::gen::inRange(1, 10), 10);
  const Rational l = q(*rc::gen::inRange(1, 9), 10);
  RC_ASSERT(HSV::hsvView(HSV::hsv(h, s, l)) == std::make_tuple(h, s, l));
  RC_ASSERT(HSL::hslView(HSL::hsl(h, s, l)) == std::make_tuple(h, s, l));
}

}  // namespace
