// Decoding and encoding of binary floating values, and their shortest decimal digits.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/NumTablesSupport.hpp"
#include "qxbase/Float.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"

using base::Integer;
using base::Rational;
using testsupport::contractText;
using namespace numtest;

namespace {

// m * 2^e as an exact rational.
Rational scaled(const Integer& m, std::int64_t e) {
  return e >= 0 ? Rational(m.shiftL(e)) : Rational(m, Integer(1).shiftL(-e));
}

// decodeFloat is exact and normalised, and encodeFloat gives the value back.
template <class F>
void checkDecode(F x) {
  const auto [m, e] = base::decodeFloat(x);
  const auto digits = base::floatDigits<F>();
  RC_ASSERT(scaled(m, e) == base::toRational(x));
  if (x != 0) {
    RC_ASSERT(m.abs().bitLength() == static_cast<std::uint64_t>(digits));
    // Normal values have their exponent (as 0.1xxx * 2^k) within floatRange.
    if (std::isnormal(x)) {
      const auto [lo, hi] = base::floatRange<F>();
      RC_ASSERT(e + digits >= lo);
      RC_ASSERT(e + digits <= hi);
    }
  } else {
    RC_ASSERT(m == 0);
    RC_ASSERT(e == 0);
  }
  const F back = base::encodeFloat<F>(m, e);
  RC_ASSERT(back == x);
  if (x != 0) RC_ASSERT(std::signbit(back) == std::signbit(x));
}

rc::Gen<double> genEdgeDouble() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return rc::gen::element<double>(
      0.0, -0.0, 1.0, -1.0, 0.5, std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      std::nextafter(std::numeric_limits<double>::min(), 0.0), std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
      std::nextafter(1.0, inf), 0x1p-1060, 0x1.fffffffffffffp-1030);
}

QX_PROPERTY(Float, DecodeEncodeRoundTripOfDoubles) {
  checkDecode(*rc::gen::oneOf(genFiniteDouble(), genEdgeDouble()));
}

QX_PROPERTY(Float, DecodeEncodeRoundTripOfFloats) {
  const float x = *rc::gen::oneOf(
      rc::gen::suchThat(rc::gen::map(rc::gen::arbitrary<std::uint32_t>(),
                                     [](std::uint32_t b) { return std::bit_cast<float>(b); }),
                        [](float f) { return std::isfinite(f); }),
      rc::gen::element<float>(0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max()));
  checkDecode(x);
}

TEST(Float, DecodedForms) {
  EXPECT_EQ(base::decodeFloat(1.0), std::make_pair(Integer(1).shiftL(52), std::int64_t{-52}));
  EXPECT_EQ(base::decodeFloat(-0.75f), std::make_pair(-Integer(3).shiftL(22), std::int64_t{-24}));
  // The smallest subnormal is normalised: 2^52 * 2^-1126.
  EXPECT_EQ(base::decodeFloat(std::numeric_limits<double>::denorm_min()),
            std::make_pair(Integer(1).shiftL(52), std::int64_t{-1126}));
  EXPECT_EQ(base::decodeFloat(std::numeric_limits<float>::denorm_min()),
            std::make_pair(Integer(1).shiftL(23), std::int64_t{-172}));
  EXPECT_EQ(base::decodeFloat(-0.0), std::make_pair(Integer(0), std::int64_t{0}));
  EXPECT_EQ(base::decodeFloat(std::numeric_limits<double>::max()),
            std::make_pair(Integer(1).shiftL(53) - 1, std::int64_t{971}));
  for (const double x : {std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(contractText([&] { (void)base::decodeFloat(x); }),
              "base::decodeFloat: argument not finite");
  EXPECT_EQ(contractText([] { (void)base::decodeFloat(-std::numeric_limits<float>::infinity()); }),
            "base::decodeFloat: argument not finite");

  EXPECT_EQ(base::floatRadix<double>(), 2);
  EXPECT_EQ(base::floatDigits<double>(), 53);
  EXPECT_EQ(base::floatDigits<float>(), 24);
  EXPECT_EQ(base::floatRange<double>(), std::make_pair(std::int64_t{-1021}, std::int64_t{1024}));
  EXPECT_EQ(base::floatRange<float>(), std::make_pair(std::int64_t{-125}, std::int64_t{128}));
}

// For mantissas the format holds exactly, encodeFloat is ldexp, which rounds the subnormal
// results correctly to nearest.
QX_PROPERTY(Float, EncodeOfShortMantissasIsLdexp) {
  const auto m =
      *rc::gen::inRange<std::int64_t>(-(std::int64_t{1} << 53) + 1, std::int64_t{1} << 53);
  const auto e = *rc::gen::inRange<std::int64_t>(-1200, 1100);
  RC_ASSERT(base::encodeFloat<double>(m, e) ==
            std::ldexp(static_cast<double>(m), static_cast<int>(e)));
  const auto mf = *rc::gen::inRange<std::int32_t>(-(1 << 24) + 1, 1 << 24);
  const auto ef = *rc::gen::inRange<std::int64_t>(-200, 140);
  RC_ASSERT(base::encodeFloat<float>(mf, ef) ==
            std::ldexp(static_cast<float>(mf), static_cast<int>(ef)));
}

// Any mantissa: the exact value rounded once.
QX_PROPERTY(Float, EncodeRoundsTheExactValueOnce) {
  const Integer m = *genInteger();
  const auto e = *rc::gen::inRange<std::int64_t>(-1400, 1100);
  const Rational exact = scaled(m, e);
  RC_ASSERT(base::encodeFloat<double>(m, e) == exact.toDouble());
  RC_ASSERT(base::encodeFloat<float>(m, e) == exact.toFloat());
}

TEST(Float, EncodeEdges) {
  const Integer two53 = Integer(1).shiftL(53);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // mantissa, exponent, expected double
  const std::vector<std::tuple<Integer, std::int64_t, double>> cases = {
      {two53 + 1, 0, 0x1p53},           // halfway: to the even neighbour
      {two53 + 3, 0, 0x1p53 + 4},       // halfway: to the even neighbour, upward
      {two53 * 4 + 5, -2, 0x1p53 + 2},  // just above halfway: upward (sticky bits)
      {Integer(1), -1075, 0.0},         // half the smallest subnormal: to even zero
      {Integer(3), -1076, 0x1p-1074},   // three quarters of it: up
      {Integer(-1), -1074, -0x1p-1074},
      {Integer(1), 1023, 0x1p1023},
      {Integer(1), 1024, inf},
      {two53 - 1, 971, std::numeric_limits<double>::max()},
      {Integer(1).shiftL(54) - 1, 970, inf},  // rounds up past the largest finite value
      {Integer(1), INT64_MAX, inf},
      {Integer(-1), INT64_MAX, -inf},
      {Integer(1).shiftL(5000), INT64_MIN, 0.0},
      {Integer(1).shiftL(5000), -5000, 1.0},
      {Integer(0), 100, 0.0}};
  for (const auto& [m, e, expected] : cases) {
    SCOPED_TRACE(m.toString() + " * 2^" + std::to_string(e));
    const double got = base::encodeFloat<double>(m, e);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(std::signbit(got), std::signbit(expected));
  }
  EXPECT_TRUE(std::signbit(base::encodeFloat<double>(Integer(-1), -2000)));
  EXPECT_EQ(base::encodeFloat<float>(Integer((1 << 24) + 1), 0), 0x1p24f);
  EXPECT_EQ(base::encodeFloat<float>(Integer(1), -150), 0.0f);
  EXPECT_EQ(base::encodeFloat<float>(Integer(3), -151), 0x1p-149f);
  EXPECT_EQ(base::encodeFloat<float>(Integer(1), 128), std::numeric_limits<float>::infinity());
}

// ---- Shortest digits -----------------------------------------------------------------------

// The oracle of floatToDigits does not restate it: the digits read back as the value (through
// std::from_chars, which rounds to nearest), no shorter digit string does, and the digits are
// those of std::to_chars's shortest exponent form, which among the shortest strings that read
// back picks the one nearest the value. (std::to_chars without a format is no oracle: it prints
// an integral value in its exact digits when they are no longer than the exponent form, so
// 33554448.0f comes out as 33554448, where the shortest digits are 3355445 with exponent 8.)

// 0.d1...dn * 10^e as text that std::from_chars reads.
std::string decimalText(const std::vector<int>& digits, std::int64_t e) {
  std::string s = "0.";
  for (const int d : digits) s += static_cast<char>('0' + d);
  return s + "e" + std::to_string(e);
}

// Whether 0.d1...dn * 10^e reads back as x.
template <class F>
bool readsBackAs(const std::vector<int>& digits, std::int64_t e, F x) {
  const std::string s = decimalText(digits, e);
  F back{};
  const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
  // An out-of-range result rounds to zero or an infinity: not the finite, nonzero x.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && back == x;
}

// The digits and exponent of std::to_chars's shortest exponent form "d.ddde+XX", as
// (d1 ... dn, E) with value 0.d1...dn * 10^E.
template <class F>
std::pair<std::vector<int>, std::int64_t> exponentFormDigits(F x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  const std::string s(buf, r.ptr);
  const auto ePos = s.find('e');
  std::vector<int> digits;
  for (const char c : s.substr(0, ePos))
    if (c != '.') digits.push_back(c - '0');
  return {digits, std::stoll(s.substr(ePos + 1)) + 1};
}

// floatToDigits(x) for a finite, nonzero x, against the oracle above. Of the strings shorter
// than the n digits, two need reading: the digits cut to n - 1 (down) and down plus one in its
// last place (up, carrying). The values that read back as x form an interval (rounding is
// monotone) holding the digits' value v, in [10^(E-1), 10^E). A decimal of fewer than n
// significant digits in that interval puts a multiple of 10^(E-n+1) in it: itself when it lies
// in v's decade, else the power of ten at that end. The multiples nearest v on either side are
// down and up, so one of them would read back as x too.
template <class F>
void checkShortestDigits(F x) {
  const auto [digits, e] = base::floatToDigits(x);
  RC_ASSERT(!digits.empty());
  RC_ASSERT(digits.front() != 0);
  RC_ASSERT(digits.back() != 0);
  RC_ASSERT(readsBackAs(digits, e, std::fabs(x)));
  if (digits.size() > 1) {
    std::vector<int> down(digits.begin(), digits.end() - 1);
    RC_ASSERT(!readsBackAs(down, e, std::fabs(x)));
    std::vector<int> up = down;
    std::int64_t upExponent = e;
    auto d = up.rbegin();
    for (; d != up.rend() && *d == 9; ++d) *d = 0;
    if (d != up.rend()) {
      ++*d;
    } else {
      up.insert(up.begin(), 1);
      ++upExponent;
    }
    RC_ASSERT(!readsBackAs(up, upExponent, std::fabs(x)));
  }
  RC_ASSERT((std::make_pair(digits, e) == exponentFormDigits(x)));
}

// Large integral values, where std::to_chars's plain form is exact and as short as the
// exponent form: 2^24 to 2^31 (floats there lie 2 to 128 apart) and 2^53 to 2^62 (doubles 2 to
// 512 apart).
rc::Gen<double> genIntegralDouble() {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::inRange<std::int64_t>(std::int64_t{1} << 24, std::int64_t{1} << 31),
                   [](std::int64_t n) { return static_cast<double>(n); }),
      rc::gen::map(rc::gen::inRange<std::int64_t>(std::int64_t{1} << 53, std::int64_t{1} << 62),
                   [](std::int64_t n) { return static_cast<double>(n); }));
}

QX_PROPERTY(Float, ShortestDigitsAgreeWithToChars) {
  const double x = *rc::gen::oneOf(genFiniteDouble(), genEdgeDouble(), genIntegralDouble());
  RC_PRE(x != 0);
  checkShortestDigits(x);
  const float f = static_cast<float>(x);
  if (std::isfinite(f) && f != 0) checkShortestDigits(f);
}

TEST(Float, ShortestDigitsTable) {
  using D = std::pair<std::vector<int>, std::int64_t>;
  EXPECT_EQ(base::floatToDigits(0.0), (D{{0}, 0}));
  EXPECT_EQ(base::floatToDigits(-0.0), (D{{0}, 0}));
  EXPECT_EQ(base::floatToDigits(100.0), (D{{1}, 3}));
  EXPECT_EQ(base::floatToDigits(1.5), (D{{1, 5}, 1}));
  EXPECT_EQ(base::floatToDigits(-2.5), (D{{2, 5}, 1}));
  EXPECT_EQ(base::floatToDigits(0.1), (D{{1}, 0}));
  EXPECT_EQ(base::floatToDigits(0.1f), (D{{1}, 0}));
  EXPECT_EQ(base::floatToDigits(0.015625), (D{{1, 5, 6, 2, 5}, -1}));
  EXPECT_EQ(base::floatToDigits(1e23), (D{{1}, 24}));
  EXPECT_EQ(base::floatToDigits(std::numeric_limits<double>::denorm_min()), (D{{5}, -323}));
  EXPECT_EQ(base::floatToDigits(std::numeric_limits<double>::max()),
            (D{{1, 7, 9, 7, 6, 9, 3, 1, 3, 4, 8, 6, 2, 3, 1, 5, 7}, 309}));
  EXPECT_EQ(base::floatToDigits(16777216.0f), (D{{1, 6, 7, 7, 7, 2, 1, 6}, 8}));
  // Integral values whose shortest digits are fewer than their exact ones, which std::to_chars
  // without a format prints (33554448, 18014398509481992), beside neighbours that need every
  // digit. Floats here lie 4 apart: 33554450, halfway between 33554448 and 33554452, reads
  // back as the one with the even mantissa, 33554448; doubles here lie 4 apart too.
  EXPECT_EQ(base::floatToDigits(33554444.0f), (D{{3, 3, 5, 5, 4, 4, 4, 4}, 8}));
  EXPECT_EQ(base::floatToDigits(33554448.0f), (D{{3, 3, 5, 5, 4, 4, 5}, 8}));
  EXPECT_EQ(base::floatToDigits(33554452.0f), (D{{3, 3, 5, 5, 4, 4, 5, 2}, 8}));
  EXPECT_EQ(base::floatToDigits(33554472.0f), (D{{3, 3, 5, 5, 4, 4, 7}, 8}));
  EXPECT_EQ(base::floatToDigits(18014398509481988.0),
            (D{{1, 8, 0, 1, 4, 3, 9, 8, 5, 0, 9, 4, 8, 1, 9, 8, 8}, 17}));
  EXPECT_EQ(base::floatToDigits(18014398509481992.0),
            (D{{1, 8, 0, 1, 4, 3, 9, 8, 5, 0, 9, 4, 8, 1, 9, 9}, 17}));
  EXPECT_EQ(base::floatToDigits(18014398509481996.0),
            (D{{1, 8, 0, 1, 4, 3, 9, 8, 5, 0, 9, 4, 8, 1, 9, 9, 6}, 17}));
  EXPECT_EQ(contractText([] { (void)base::floatToDigits(std::nan("")); }),
            "base::floatToDigits: argument not finite");
  EXPECT_EQ(
      contractText([] { (void)base::floatToDigits(-std::numeric_limits<float>::infinity()); }),
      "base::floatToDigits: argument not finite");
}

}  // namespace
