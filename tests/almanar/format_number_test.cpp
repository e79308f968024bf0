// Number descriptions: sign options, digit counts, fractions, the deferred conversion, the
// rendering (showNumber, trimTrailing), and round trips of random numbers against a model.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Data/Format.hpp"
#include "almanar/Support.hpp"
#include "qxbase/Fixed.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "support/Property.hpp"

namespace {

using namespace Data::Format;
using almanar_test::outcome;
using almanar_test::readings;
using I64 = std::int64_t;
using Digits = std::optional<I64>;

std::string showI(I64 x) { return std::to_string(x); }
std::string showD(double x) { return base::show(x); }

struct ReadCase {
  SignOption sign;
  Digits digits;
  std::string input;
  std::string expected;
};

TEST(FormatNumber, IntegerReadingBySignAndDigitCount) {
  const std::vector<ReadCase> cases{
      {NoSign, 2, "07", "7"},
      {NoSign, 2, "7", "fail: no parse of \"7\""},
      {NoSign, 2, "-07", "fail: no parse of \"-07\""},
      {NoSign, 2, "+07", "fail: no parse of \"+07\""},
      {NoSign, 2, "007", "fail: no parse of \"007\""},
      {NegSign, 2, "-07", "-7"},
      {NegSign, 2, "07", "7"},
      {NegSign, 2, "+07", "fail: no parse of \"+07\""},
      {PosNegSign, 2, "07", "fail: no parse of \"07\""},
      {PosNegSign, 2, "+07", "7"},
      {PosNegSign, 2, "-07", "-7"},
      {NoSign, std::nullopt, "0042", "42"},
      {NoSign, std::nullopt, "", "fail: no parse of \"\""},
      {NegSign, std::nullopt, "-", "fail: no parse of \"-\""},
      {NegSign, std::nullopt, "-123", "-123"},
      {PosNegSign, std::nullopt, "+0", "0"},
      {NoSign, std::nullopt, "1.5", "fail: no parse of \"1.5\""},
      {NoSign, std::nullopt, "9223372036854775807", "9223372036854775807"},
      {NegSign, std::nullopt, "-9223372036854775808", "-9223372036854775808"},
      {PosNegSign, 19, "-9223372036854775808", "-9223372036854775808"},
      {PosNegSign, std::nullopt, "+9223372036854775808", "raise: base::readOrRaise: no parse"},
      {NegSign, std::nullopt, "-9223372036854775809", "raise: base::readOrRaise: no parse"},
      // The digits are read; the type's text reading refuses them when the value is used.
      {NoSign, std::nullopt, "9223372036854775808", "raise: base::readOrRaise: no parse"},
      {NoSign, 0, "", "raise: base::readOrRaise: no parse"},
      {NoSign, -3, "", "raise: base::readOrRaise: no parse"},
      {NoSign, 0, "5", "fail: no parse of \"5\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(integerFormat<I64>(c.sign, c.digits), c.input, showI), c.expected)
        << c.input << " sign " << static_cast<int>(c.sign);
}

TEST(FormatNumber, DecimalReadingAcceptsPointOrComma) {
  const std::vector<ReadCase> cases{
      {NoSign, std::nullopt, "1,5", "1.5"},
      {NoSign, std::nullopt, "1.5", "1.5"},
      {NoSign, std::nullopt, "1.", "fail: no parse of \"1.\""},
      {NoSign, std::nullopt, ".5", "fail: no parse of \".5\""},
      {NoSign, std::nullopt, "1.5.5", "fail: no parse of \"1.5.5\""},
      {NoSign, std::nullopt, "12", "12.0"},
      {NegSign, std::nullopt, "-0,25", "-0.25"},
      {PosNegSign, 2, "+03.125", "3.125"},
      {NoSign, 2, "3.125", "fail: no parse of \"3.125\""},
      {NoSign, 1, "3,", "fail: no parse of \"3,\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(decimalFormat<double>(c.sign, c.digits), c.input, showD), c.expected)
        << c.input;
}

TEST(FormatNumber, EveryDigitLengthAndBothFractionChoicesAreReadings) {
  using V = std::vector<std::pair<double, std::string>>;
  EXPECT_EQ(readings(decimalFormat<double>(NoSign, std::nullopt), "12.5x"),
            (V{{12, ".5x"}, {1, "2.5x"}, {12.5, "x"}}));
  EXPECT_EQ(readings(decimalFormat<double>(NegSign, 1), "-1,25"),
            (V{{-1.25, ""}, {-1, ",25"}, {-1.2, "5"}}));
}

TEST(FormatNumber, ARejectedTextFailsOnlyWhenItsValueIsUsed) {
  // "1.5" as an integer is a reading whose conversion fails; followed by the literal ".5" the
  // complete reading is 1, and the rejected one is never converted.
  const auto f = pLeft(decimalFormat<I64>(NoSign, std::nullopt), literalFormat(".5"));
  EXPECT_EQ(outcome(f, "1.5", showI), "1");
  // Alone, the complete reading is the rejected text: using it raises.
  EXPECT_EQ(outcome(decimalFormat<I64>(NoSign, std::nullopt), "1.5", showI),
            "raise: base::readOrRaise: no parse");
  // The reading itself succeeds; its value raises on every use.
  const auto all =
      base::read::toReadS(decimalFormat<I64>(NoSign, std::nullopt).formatReadP, 0, "1.5");
  ASSERT_EQ(all.size(), 2u);
  for (const auto& [x, rest] : all) {
    if (!rest.empty()) continue;
    EXPECT_THROW(x.force(), base::ContractError);
    EXPECT_THROW(x.force(), base::ContractError);
  }
  // A filter forces each candidate it tests.
  const auto clipped = clipFormat<I64>({0, 9}, decimalFormat<I64>(NoSign, std::nullopt));
  EXPECT_THROW((void)base::read::toReadS(clipped.formatReadP, 0, "1.5"), base::ContractError);
}

struct ShowCase {
  SignOption sign;
  Digits digits;
  std::string rendered;  // the value's own text rendering
  std::optional<std::string> expected;
};

TEST(FormatNumber, ShowNumberTable) {
  const std::vector<ShowCase> cases{
      {NoSign, std::nullopt, "-5", std::nullopt},
      {NoSign, 3, "-5", std::nullopt},
      {NegSign, 3, "-5", "-005"},
      {PosNegSign, 3, "-5", "-005"},
      {PosNegSign, std::nullopt, "0", "+0"},
      {PosNegSign, 2, "7", "+07"},
      {NegSign, 2, "123", "123"},
      {NegSign, 2, "5.50", "05.5"},
      {NegSign, 2, "7.00", "07"},
      {NoSign, 4, "0.010", "0000.01"},
      {NoSign, 0, "12", "12"},
      {NoSign, -2, "12", "12"},
      {NegSign, 2, "", "00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::showNumberText(c.sign, c.digits, c.rendered), c.expected) << c.rendered;
  // Through the types' own renderings.
  EXPECT_EQ(showNumber(NegSign, 2, base::Centi(550)), "05.5");
  EXPECT_EQ(showNumber(NegSign, 2, base::Centi(-700)), "-07");
  EXPECT_EQ(showNumber(NoSign, std::nullopt, base::Pico(1500000000000)), "1.5");
  EXPECT_EQ(showNumber(PosNegSign, std::nullopt, I64{0}), "+0");
  EXPECT_EQ(showNumber(NoSign, std::nullopt, I64{-1}), std::nullopt);
}

TEST(FormatNumber, TrimTrailing) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},     {".", ""},      {".500", ".5"}, {".000", ""},  {"100", "1"},
      {"1.", "1."}, {".05", ".05"}, {"abc", "abc"}, {"0.00", "0."}};
  for (const auto& [in, out] : cases) EXPECT_EQ(trimTrailing(in), out) << in;
}

// ---------------------------------------------------------------------------------------
// Round trips against a model of the rendering.

const std::vector<SignOption> signs{NoSign, NegSign, PosNegSign};

// The rendering by the rules, from the magnitude's digits: absent for a negative value with
// NoSign; "-" or (PosNegSign) "+", then the digits padded with "0" to the count.
std::optional<std::string> model(SignOption sign, Digits digits, bool negative,
                                 const std::string& magnitude) {
  if (negative && sign == NoSign) return std::nullopt;
  std::string out = negative ? "-" : sign == PosNegSign ? "+" : "";
  if (digits && *digits > static_cast<I64>(magnitude.size()))
    out.append(static_cast<std::size_t>(*digits) - magnitude.size(), '0');
  return out + magnitude;
}

Digits genDigits() {
  return *rc::gen::weightedOneOf<Digits>(
      {{1, rc::gen::just<Digits>(std::nullopt)},
       {3, rc::gen::map(rc::gen::inRange<I64>(-1, 22), [](I64 n) { return Digits(n); })}});
}

// Parsing the rendering gives the value back, unless a digit count shorter than the digits
// makes the reading stop early.
template <class T>
void roundTrip(SignOption sign, Digits digits, const T& x, bool negative,
               const std::string& magnitude, bool decimal) {
  const Format<T> f = decimal ? decimalFormat<T>(sign, digits) : integerFormat<T>(sign, digits);
  const std::optional<std::string> shown = f.formatShowM(x);
  RC_ASSERT(shown == model(sign, digits, negative, magnitude));
  if (!shown) return;
  const base::Result<T> back = formatParseM(f, *shown);
  if (digits && *digits < static_cast<I64>(magnitude.size())) {
    RC_ASSERT(back.error() == "no parse of \"" + *shown + "\"");
  } else {
    RC_ASSERT(back.ok());
    RC_ASSERT(*back == x);
  }
}

QX_PROPERTY(FormatNumberProps, Int64RoundTrip) {
  const auto x = *rc::gen::weightedOneOf<I64>(
      {{8, rc::gen::arbitrary<I64>()},
       {1, rc::gen::elementOf(std::vector<I64>{std::numeric_limits<I64>::min(),
                                               std::numeric_limits<I64>::max(), 0, -1})}});
  const auto sign = *rc::gen::elementOf(signs);
  const Digits digits = genDigits();
  const bool decimal = *rc::gen::arbitrary<bool>();
  std::string magnitude = std::to_string(x);
  if (x < 0) magnitude.erase(0, 1);
  roundTrip<I64>(sign, digits, x, x < 0, magnitude, decimal);
}

QX_PROPERTY(FormatNumberProps, IntegerRoundTrip) {
  const auto body = *rc::gen::container<std::string>(rc::gen::inRange('0', ':'));
  const std::string magnitude =
      std::to_string(*rc::gen::inRange(1, 10)) + body.substr(0, body.size() % 40);
  const bool negative = *rc::gen::arbitrary<bool>();
  const auto x = *base::Integer::fromString((negative ? "-" : "") + magnitude);
  const auto sign = *rc::gen::elementOf(signs);
  const Digits digits = genDigits();
  roundTrip<base::Integer>(sign, digits, x, negative, magnitude, *rc::gen::arbitrary<bool>());
}

// Multiples of 1/16 in the range where doubles render in fixed notation, read back through
// the fraction.
QX_PROPERTY(FormatNumberProps, DoubleWithFractionRoundTrip) {
  const I64 sixteenths = *rc::gen::inRange<I64>(2, 16 * 1000000);
  const bool negative = *rc::gen::arbitrary<bool>();
  const double x = (negative ? -1.0 : 1.0) * static_cast<double>(sixteenths) / 16.0;
  const auto sign = *rc::gen::elementOf(signs);
  const Digits digits = genDigits();
  const Format<double> f = decimalFormat<double>(sign, digits);
  const std::optional<std::string> shown = f.formatShowM(x);
  RC_ASSERT(shown.has_value() == !(negative && sign == NoSign));
  if (!shown) return;
  const std::string whole = std::to_string(sixteenths / 16);
  const base::Result<double> back = formatParseM(f, *shown);
  if (digits && *digits < static_cast<I64>(whole.size())) {
    RC_ASSERT(!back.ok());
  } else {
    RC_ASSERT(back.ok());
    RC_ASSERT(*back == x);
  }
}

// A Rational renders in its own text form ("n % d"), which no number description reads back.
QX_PROPERTY(FormatNumberProps, RationalRendersItsTextFormAndIsNotReadBack) {
  const I64 n = *rc::gen::inRange<I64>(-100000, 100000);
  const I64 d = *rc::gen::inRange<I64>(1, 1000);
  const base::Rational x{base::Integer{n}, base::Integer{d}};
  const auto sign = *rc::gen::elementOf(signs);
  const Digits digits = genDigits();
  const bool decimal = *rc::gen::arbitrary<bool>();
  const Format<base::Rational> f = decimal ? decimalFormat<base::Rational>(sign, digits)
                                           : integerFormat<base::Rational>(sign, digits);
  const std::optional<std::string> shown = f.formatShowM(x);
  RC_ASSERT(shown == showNumber(sign, digits, x));
  // The text form never starts with "-" (a negative numerator is parenthesised), so every
  // value has a rendering, whatever the sign option.
  RC_ASSERT(shown.has_value());
  RC_ASSERT(shown->find(" % ") != std::string::npos);
  RC_ASSERT(formatParseM(f, *shown).error().starts_with("no parse of "));
}

}  // namespace
