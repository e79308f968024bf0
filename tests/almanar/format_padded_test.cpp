// Padded numbers, two-digit seconds, division by 100, range helpers and the exact divisions
// with a truncated quotient, checked against exact rational and Integer models.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Data/Time/Calendar/Private.hpp"
#include "qxbase/Fixed.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "support/Property.hpp"

namespace {

using namespace Data::Time::Calendar::Private;
using base::Integer;
using base::Pico;
using base::Rational;
using I64 = std::int64_t;

constexpr I64 minI64 = std::numeric_limits<I64>::min();

TEST(Padded, ShowPadded) {
  const std::vector<std::tuple<PadOption, std::string, std::string>> cases{
      {Pad{3, U'0'}, "", "000"},
      {Pad{3, U'0'}, "7", "007"},
      {Pad{3, U'0'}, "1234", "1234"},
      {Pad{0, U'0'}, "12", "12"},
      {Pad{-5, U'0'}, "12", "12"},
      {Pad{4, U' '}, "ab", "  ab"},
      {Pad{3, U'\u00e9'}, "x", "\u00e9\u00e9x"},
      // The width counts characters, not bytes.
      {Pad{3, U'.'}, "\u00e9\u00e9", ".\u00e9\u00e9"},
      {NoPad{}, "", ""},
      {NoPad{}, "abc", "abc"},
  };
  for (const auto& [pad, in, out] : cases) EXPECT_EQ(showPadded(pad, in), out) << in;
  EXPECT_THROW(showPadded(Pad{3, char32_t{0x110000}}, "x"), base::ContractError);
  EXPECT_EQ(showPadded(Pad{1, char32_t{0x110000}}, "x"), "x");
  EXPECT_THROW(showPadded(Pad{std::numeric_limits<I64>::max(), U'\u00e9'}, "x"), std::length_error);
}

TEST(Padded, ShowNTable) {
  struct Case {
    I64 x;
    std::string two, three, four;
  };
  const std::vector<Case> cases{
      {0, "00", "000", "0000"},
      {7, "07", "007", "0007"},
      {-5, "-05", "-005", "-0005"},
      {-123, "-123", "-123", "-0123"},
      {100, "100", "100", "0100"},
      {12345, "12345", "12345", "12345"},
      {minI64, "-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show2(c.x), c.two) << c.x;
    EXPECT_EQ(show3(c.x), c.three) << c.x;
    EXPECT_EQ(show4(c.x), c.four) << c.x;
    const Integer big(c.x);
    EXPECT_EQ(show2(big), c.two) << c.x;
    EXPECT_EQ(show3(big), c.three) << c.x;
    EXPECT_EQ(show4(big), c.four) << c.x;
  }
  // The sign stays outside the width whatever the fill; NoPad is the plain rendering.
  EXPECT_EQ(showPaddedNum(PadOption(Pad{4, U' '}), I64{-5}), "-   5");
  EXPECT_EQ(showPaddedNum(PadOption(Pad{4, U' '}), Integer(-5)), "-   5");
  EXPECT_EQ(showPaddedNum(PadOption(NoPad{}), I64{-5}), "-5");
  EXPECT_EQ(showPaddedNum(PadOption(NoPad{}), Integer(-5)), "-5");
  // Beyond 64 bits.
  const Integer huge = *Integer::fromString("-123456789012345678901234567890");
  EXPECT_EQ(showPaddedNum(PadOption(Pad{32, U'0'}), huge), "-00123456789012345678901234567890");
}

// show2 against a model: "-" for negatives, then the magnitude with "0"s up to two digits.
QX_PROPERTY(PaddedProps, Show2MatchesAModel) {
  I64 x = *rc::gen::arbitrary<I64>();
  const Integer big(x);
  const std::string mag = big.abs().toString();
  const std::string model =
      (x < 0 ? "-" : "") + std::string(mag.size() < 2 ? 2 - mag.size() : 0, '0') + mag;
  RC_ASSERT(show2(big) == model);
  if (x != minI64) RC_ASSERT(show2(x) == model);
}

Pico picos(I64 n) { return Pico(Integer(n)); }
Pico seconds(I64 s) { return Pico::fromInteger(Integer(s)); }

TEST(Padded, Show2Fixed) {
  const I64 ps = 1000000000000;
  const std::vector<std::pair<Pico, std::string>> cases{
      {seconds(5), "05"},
      {picos(5 * ps + ps / 2), "05.5"},
      {picos(ps / 2), "00.5"},
      {seconds(12), "12"},
      {picos(60 * ps + ps / 2), "60.5"},
      {picos(ps / 100), "00.01"},
      {seconds(0), "00"},
      {picos(1), "00.000000000001"},
      {picos(10 * ps - 1), "09.999999999999"},
      {seconds(10), "10"},
      {seconds(123), "123"},
      // A negative value pads after its sign.
      {seconds(-5), "-05"},
      {picos(-ps / 2), "-00.5"},
      {seconds(-12), "-12"},
  };
  for (const auto& [x, s] : cases) EXPECT_EQ(show2Fixed(x), s) << s;
}

TEST(Padded, DivisionBy100) {
  EXPECT_EQ(mod100(Integer(-1)), Integer(99));
  EXPECT_EQ(div100(Integer(-1)), Integer(-1));
  EXPECT_EQ(mod100(I64{-101}), 99);
  EXPECT_EQ(div100(I64{-101}), -2);
  EXPECT_EQ(mod100(I64{250}), 50);
  EXPECT_EQ(div100(I64{250}), 2);
  EXPECT_EQ(div100(I64{99}), 0);
}

TEST(Padded, ClipAndClipValid) {
  const std::vector<std::tuple<I64, I64, I64, I64, std::optional<I64>>> cases{
      {1, 12, 0, 1, std::nullopt},
      {1, 12, 13, 12, std::nullopt},
      {1, 12, 7, 7, 7},
      {1, 12, 1, 1, 1},
      {1, 12, 12, 12, 12},
      // Limits in the wrong order: a below the lower, b otherwise, never valid.
      {12, 1, 0, 12, std::nullopt},
      {12, 1, 5, 12, std::nullopt},
      {12, 1, 20, 1, std::nullopt},
  };
  for (const auto& [a, b, x, clipped, valid] : cases) {
    EXPECT_EQ(clip(a, b, x), clipped) << a << " " << b << " " << x;
    EXPECT_EQ(clipValid(a, b, x), valid) << a << " " << b << " " << x;
  }
}

TEST(Padded, ExactDivisions) {
  EXPECT_EQ(quotBy<I64>(I64{2}, I64{7}), 3);
  EXPECT_EQ(quotBy<I64>(I64{2}, I64{-7}), -3);
  EXPECT_EQ(remBy(I64{2}, I64{-7}), -1);
  const auto [q, r] = quotRemBy<I64>(I64{7}, I64{-20});
  EXPECT_EQ(q.force(), -2);
  EXPECT_EQ(r.force(), -6);
  EXPECT_EQ(remBy(Rational(3, 2), Rational(17, 4)), Rational(5, 4));
  EXPECT_EQ(quotBy<Integer>(Rational(3, 2), Rational(17, 4)), Integer(2));
  // Fixed-point seconds: 3725.5 s is 62 whole minutes and 5.5 s.
  const auto [minutes, rest] = quotRemBy<I64>(seconds(60), picos(3725500000000000));
  EXPECT_EQ(minutes.force(), 62);
  EXPECT_EQ(rest.force(), picos(5500000000000));
}

TEST(Padded, ZeroDivisorRaisesWhenTheResultIsUsed) {
  EXPECT_THROW(quotBy<I64>(I64{0}, I64{5}), base::ArithmeticError);
  EXPECT_THROW(remBy(Rational(0), Rational(5)), base::ArithmeticError);
  const auto [q, r] = quotRemBy<I64>(I64{0}, I64{5});  // nothing computed yet
  EXPECT_THROW(q.force(), base::ArithmeticError);
  EXPECT_THROW(r.force(), base::ArithmeticError);
  try {
    r.force();
  } catch (const base::ArithmeticError& e) {
    EXPECT_EQ(e.kind(), base::ArithmeticError::Kind::DivideByZero);
  }
}

// The divisions against the models: the exact rational quotient truncated, and Integer's
// quotRem for integer operands.
QX_PROPERTY(PaddedProps, DivisionsMatchRationalModel) {
  const auto genRational = [] {
    const I64 n = *rc::gen::inRange<I64>(-1000000, 1000000);
    const I64 d = *rc::gen::inRange<I64>(1, 1000);
    return Rational(Integer(n), Integer(d));
  };
  const Rational d = genRational();
  const Rational n = genRational();
  if (d.signum() == 0) {
    RC_ASSERT_THROWS_AS(quotBy<Integer>(d, n), base::ArithmeticError);
    return;
  }
  const Integer q = (n / d).truncate();
  RC_ASSERT(quotBy<Integer>(d, n) == q);
  RC_ASSERT(remBy(d, n) == n - d * Rational(q));
  const auto [lq, lr] = quotRemBy<Integer>(d, n);
  RC_ASSERT(lq.force() == q);
  RC_ASSERT(lr.force() == n - d * Rational(q));
  // The remainder is smaller than the divisor and has the sign of n.
  RC_ASSERT(remBy(d, n).abs() < d.abs());
  RC_ASSERT(remBy(d, n).signum() * n.signum() >= 0);
}

QX_PROPERTY(PaddedProps, IntegerDivisionsMatchQuotRem) {
  I64 a = *rc::gen::arbitrary<I64>();
  I64 b = *rc::gen::arbitrary<I64>();
  const Integer n(a / 4), d(b % 100000);
  if (d.signum() == 0) {
    const auto [q, r] = quotRemBy<Integer>(d, n);
    RC_ASSERT_THROWS_AS(q.force(), base::ArithmeticError);
    RC_ASSERT_THROWS_AS(r.force(), base::ArithmeticError);
    return;
  }
  const auto [q, r] = n.quotRem(d);
  RC_ASSERT(quotBy<Integer>(d, n) == q);
  RC_ASSERT(remBy(d, n) == r);
  const auto [lq, lr] = quotRemBy<I64>(d, n);
  RC_ASSERT(Integer(lq.force()) == q);
  RC_ASSERT(lr.force() == r);
}

}  // namespace
