// sRGB: the curves, encoded and bounded components, and the "#rrggbb" text form.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Data/Colour/SRGB.hpp"
#include "Data/Colour/SRGB/Linear.hpp"
#include "colour/Support.hpp"
#include "support/Property.hpp"

using namespace Data::Colour::SRGB;
using colour_test::q;
using colour_test::Rational;
using Data::Colour::Internal::colourOf;
using Data::Colour::RGB::RGB;

namespace {

TEST(SRGB, CurveEnds) {
  EXPECT_EQ(transferFunction(1.0), 1.0);
  EXPECT_EQ(invTransferFunction(1.0), 1.0);
  EXPECT_EQ(transferFunction(0.0), 0.0);
  EXPECT_EQ(invTransferFunction(0.0), 0.0);
  EXPECT_EQ(transferFunction(1.0f), 1.0f);
  EXPECT_EQ(invTransferFunction(1.0f), 1.0f);
}

TEST(SRGB, CurveBranchesAreTheWrittenFormulas) {
  // Thresholds are inclusive: the linear branch.
  EXPECT_EQ(transferFunction(0.0031308), 12.92 * 0.0031308);
  EXPECT_EQ(invTransferFunction(0.04045), 0.04045 / 12.92);
  EXPECT_EQ(transferFunction(-0.5), 12.92 * -0.5);
  EXPECT_EQ(invTransferFunction(-0.5), -0.5 / 12.92);
  for (double x : {0.0031309, 0.2, 0.5, 0.999, 1.5, 7.0})
    EXPECT_EQ(transferFunction(x), (1.0 + 0.055) * std::pow(x, 1.0 / 2.4) - 0.055) << x;
  for (double y : {0.04046, 0.2, 0.5, 0.999, 1.5})
    EXPECT_EQ(invTransferFunction(y), std::pow((y + 0.055) / (1.0 + 0.055), 2.4)) << y;
  for (float x : {0.2f, 0.5f, 0.75f})
    EXPECT_EQ(transferFunction(x), (1.0f + 0.055f) * std::pow(x, 1.0f / 2.4f) - 0.055f) << x;
  const auto e = toSRGB(rgb(0.5, 0.001, 1.0));
  EXPECT_EQ(e, (RGB<double>{transferFunction(0.5), transferFunction(0.001), 1.0}));
  EXPECT_EQ(sRGB(0.5, 0.01, 1.0), rgb(invTransferFunction(0.5), invTransferFunction(0.01), 1.0));
}

TEST(SRGB, Bounded) {
  EXPECT_EQ(toSRGB24(rgb(1.0, 0.0, 0.0)), (RGB<std::uint8_t>{255, 0, 0}));
  EXPECT_EQ(toSRGB24(rgb(2.0, -1.0, 1e300)), (RGB<std::uint8_t>{255, 0, 255}));
  EXPECT_EQ(toSRGB24(rgb(std::nan(""), 0.5, 0.0)).channelRed, 0);
  // 16-bit components divide by 65535; signed ones by their greatest value.
  EXPECT_EQ((sRGBBounded<double, std::uint16_t>(65535, 0, 32768)),
            rgb(1.0, 0.0, invTransferFunction(32768.0 / 65535.0)));
  EXPECT_EQ((sRGBBounded<double, std::int8_t>(-127, 127, 64)),
            rgb(-1.0 / 12.92, 1.0, invTransferFunction(64.0 / 127.0)));
  EXPECT_EQ(
      (toSRGBBounded<std::uint16_t>(rgb(1.0, 0.0, 0.5))),
      (RGB<std::uint16_t>{
          65535, 0, static_cast<std::uint16_t>(std::nearbyint(65535.0 * transferFunction(0.5)))}));
  EXPECT_EQ((toSRGBBounded<std::int8_t>(rgb(-1.0, 1.0, 0.0))), (RGB<std::int8_t>{-128, 127, 0}));
}

TEST(SRGB, EveryByteRoundTrips) {
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<std::uint8_t>(v);
    const auto w = static_cast<std::uint8_t>(255 - v);
    const auto m = static_cast<std::uint8_t>((v * 7) & 255);
    EXPECT_EQ(toSRGB24(sRGB24<double>(b, w, m)), (RGB<std::uint8_t>{b, w, m})) << v;
    EXPECT_EQ(toSRGB24(sRGB24<float>(b, w, m)), (RGB<std::uint8_t>{b, w, m})) << v;
  }
}

TEST(SRGB, Show) {
  EXPECT_EQ(sRGB24show(rgb(1.0, 0.0, 0.0)), "#ff0000");
  EXPECT_EQ(sRGB24show(sRGB24<double>(10, 11, 255)), "#0a0bff");
  EXPECT_EQ(sRGB24shows(sRGB24<double>(0, 0, 0), " tail"), "#000000 tail");
}

TEST(SRGB, Reads) {
  const auto one = sRGB24reads<double>("#FFaa00 and more");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].first, sRGB24<double>(255, 170, 0));
  EXPECT_EQ(one[0].second, " and more");
  const auto bare = sRGB24reads<double>("ffaa00");
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].first, sRGB24<double>(255, 170, 0));
  EXPECT_EQ(bare[0].second, "");
  EXPECT_EQ(sRGB24reads<double>("#0123456789")[0].second, "6789");
  for (std::string_view bad : {"#fa0", "##ffaa00", "#ffag00", " #ffaa00", "", "#", "#ffaa0",
                               "ffaa0", "#ff aa00", "#-1aa00", "#+faa00"})
    EXPECT_TRUE(sRGB24reads<double>(bad).empty()) << bad;
}

TEST(SRGB, ReadFailsWithItsSite) {
  EXPECT_EQ(sRGB24read<double>("#ffaa00"), sRGB24<double>(255, 170, 0));
  for (std::string_view bad : {"#ffaa00 ", "", "#ffag00"}) {
    try {
      sRGB24read<double>(bad);
      ADD_FAILURE() << "no failure for " << bad;
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), "Data.Colour.SRGB.sRGB24read: no parse");
      ASSERT_EQ(e.sites().size(), 1u);
      EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "colour", "Data.Colour.SRGB",
                                              "./Data/Colour/SRGB", 128, 3, 128, 8}));
    }
  }
}

TEST(SRGB, Gamut) {
  const auto& g = sRGBGamut();
  EXPECT_EQ(g.primaries.channelRed.x, q(16, 25));
  EXPECT_EQ(g.primaries.channelGreen.y, q(3, 5));
  EXPECT_EQ(g.primaries.channelBlue.y, q(3, 50));
  EXPECT_EQ(g.whitePoint.x, q(31271, 100000));
  EXPECT_EQ(g.whitePoint.y, q(16451, 50000));
  EXPECT_EQ(toRGB(rgb(q(1, 3), q(-1), q(5))), (RGB<Rational>{q(1, 3), q(-1), q(5)}));
}

// The two curves do not meet exactly at their junction. The decoding curve takes its linear
// branch at its threshold 0.04045 (thresholds are inclusive), giving 0.04045 / 12.92 =
// 0.0031308049..., above the encoding threshold 0.0031308, where the encoding takes its power
// branch: 0.0404499704..., 2.96e-8 short of 0.04045. A round trip that takes one curve's linear
// branch and the other's power branch comes back off by that gap: an encoded value in
// (12.92 * 0.0031308, 0.04045] = (0.040449936, 0.04045] by up to 2.96e-8, a linear one in
// (0.0031308, 0.0031308073] (which the power branch carries to at most 0.04045) by up to
// 2.33e-9. Everywhere else a round trip is exact to 1e-12.
double roundTripTolerance(double x, bool encoded) {
  if (encoded) return x > 0.04044993 && x <= 0.04045 ? 3e-8 : 1e-12;
  return x > 0.0031308 && x < 0.00313081 ? 2.4e-9 : 1e-12;
}

QX_PROPERTY(SRGB, CurvesRoundTrip) {
  // Values in steps of 1e-6 from 0 to 1, and values around the junction on either side of it:
  // around 0.04045 in steps of 1e-10 and around 0.0031308 in steps of 1e-11.
  const double x = *rc::gen::oneOf(
      rc::gen::map(rc::gen::inRange(0, 1000001), [](int k) { return k / 1e6; }),
      rc::gen::map(rc::gen::inRange(-1000, 1001), [](int k) { return 0.04045 + k * 1e-10; }),
      rc::gen::map(rc::gen::inRange(-1000, 1001), [](int k) { return 0.0031308 + k * 1e-11; }));
  const double back = invTransferFunction(transferFunction(x));
  RC_ASSERT(std::fabs(back - x) <= roundTripTolerance(x, false));
  const double y = transferFunction(invTransferFunction(x));
  RC_ASSERT(std::fabs(y - x) <= roundTripTolerance(x, true));
}

TEST(SRGB, CurvesJunction) {
  // At 0.04045 the decoding's linear branch lands above the encoding threshold, and the
  // encoding's power branch does not give 0.04045 back.
  const double atThreshold = invTransferFunction(0.04045);
  EXPECT_EQ(atThreshold, 0.04045 / 12.92);
  EXPECT_GT(atThreshold, 0.0031308);
  EXPECT_NEAR(0.04045 - transferFunction(atThreshold), 2.95919e-8, 1e-12);
  // Encoded values around 0.04045 decoded and encoded again, and linear values around 0.0031308
  // encoded and decoded again: value, the round trip's error at least and at most.
  struct Case {
    double v;
    bool encoded;  // v is an encoded value (decoded, then encoded again), else a linear one
    double least;
    double most;
  };
  const std::vector<Case> cases = {
      {0.040449, true, 0, 1e-12},
      {0.04044993, true, 0, 1e-12},
      {0.040449937, true, 2.8e-8, 2.9e-8},
      {0.04045, true, 2.95e-8, 2.96e-8},
      {0.0404501, true, 0, 1e-12},
      {0.040451, true, 0, 1e-12},
      {0.0031307, false, 0, 1e-12},
      {0.0031308, false, 0, 1e-12},
      {0.0031308001, false, 2.2e-9, 2.3e-9},
      {0.0031308072, false, 2.3e-9, 2.4e-9},
      {0.0031308073, false, 0, 1e-12},
      {0.0031309, false, 0, 1e-12},
  };
  for (const auto& [v, encoded, least, most] : cases) {
    const double back = encoded ? transferFunction(invTransferFunction(v))
                                : invTransferFunction(transferFunction(v));
    const double error = std::fabs(back - v);
    EXPECT_GE(error, least) << v;
    EXPECT_LE(error, most) << v;
    EXPECT_LE(error, roundTripTolerance(v, encoded)) << v;
  }
}

QX_PROPERTY(SRGB, ShowThenReadIsTheQuantisedColour) {
  double r = *rc::gen::arbitrary<double>();
  double g = *rc::gen::arbitrary<double>();
  double b = *rc::gen::arbitrary<double>();
  RC_PRE(std::isfinite(r) && std::isfinite(g) && std::isfinite(b));
  const auto c = rgb(r, g, b);
  const auto q24 = toSRGB24(c);
  RC_ASSERT(sRGB24read<double>(sRGB24show(c)) ==
            sRGB24<double>(q24.channelRed, q24.channelGreen, q24.channelBlue));
}

}  // namespace
