// Digits and text rendering: the table of every format and number of decimals, the digit
// rounding, the text form, and the rendering checked against the exact value.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <fmt/format.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "Data/Scientific/Utils.hpp"
#include "scientific/Support.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;
using DS::FPFormat;

TEST(Format, Table) {
  struct Case {
    Scientific x;
    // Without a count of decimals, Generic uses the fixed notation when the decimal point lies 0
    // to 7 places after the start of the digits, so 0.1 and 1234567.0 are fixed while 1.0e-2 and
    // 1.0e7 are not.
    const char* generic;
    const char* exponent;
    const char* fixed;
    // The exponent notation keeps at least one decimal, so the entries for 0 and 1 are equal in
    // each row.
    const char* exp[3];  // Exponent with 0, 1, 2 decimals
    // Exact ties go to the even digit: 1.5 gives 2 and 2.5 also gives 2, 0.5 gives 0, and 0.05
    // with one decimal gives 0.0.
    const char* fix[3];  // Fixed with 0, 1, 2 decimals
  };
  // Two edge cases are easy to break here. A carry can lengthen the number or raise its exponent,
  // as 9.99 with one decimal gives 10.0 and 1.0e1. A negative value that rounds to zero keeps its
  // sign, as -0.01 gives -0.
  const Case cases[] = {
      {sci(0, 5), "0.0", "0.0e0", "0.0", {"0.0e0", "0.0e0", "0.00e0"}, {"0", "0.0", "0.00"}},
      {sci(1, 0), "1.0", "1.0e0", "1.0", {"1.0e0", "1.0e0", "1.00e0"}, {"1", "1.0", "1.00"}},
      {sci(15, -1), "1.5", "1.5e0", "1.5", {"1.5e0", "1.5e0", "1.50e0"}, {"2", "1.5", "1.50"}},
      {sci(25, -1), "2.5", "2.5e0", "2.5", {"2.5e0", "2.5e0", "2.50e0"}, {"2", "2.5", "2.50"}},
      {sci(123456, -3),
       "123.456",
       "1.23456e2",
       "123.456",
       {"1.2e2", "1.2e2", "1.23e2"},
       {"123", "123.5", "123.46"}},
      {sci(999, -2),
       "9.99",
       "9.99e0",
       "9.99",
       {"1.0e1", "1.0e1", "9.99e0"},
       {"10", "10.0", "9.99"}},
      {sci(96, -2),
       "0.96",
       "9.6e-1",
       "0.96",
       {"9.6e-1", "9.6e-1", "9.60e-1"},
       {"1", "1.0", "0.96"}},
      {sci(5, -1), "0.5", "5.0e-1", "0.5", {"5.0e-1", "5.0e-1", "5.00e-1"}, {"0", "0.5", "0.50"}},
      {sci(1, -1), "0.1", "1.0e-1", "0.1", {"1.0e-1", "1.0e-1", "1.00e-1"}, {"0", "0.1", "0.10"}},
      {sci(1, -2),
       "1.0e-2",
       "1.0e-2",
       "0.01",
       {"1.0e-2", "1.0e-2", "1.00e-2"},
       {"0", "0.0", "0.01"}},
      {sci(5, -2),
       "5.0e-2",
       "5.0e-2",
       "0.05",
       {"5.0e-2", "5.0e-2", "5.00e-2"},
       {"0", "0.0", "0.05"}},
      {sci(7, -2),
       "7.0e-2",
       "7.0e-2",
       "0.07",
       {"7.0e-2", "7.0e-2", "7.00e-2"},
       {"0", "0.1", "0.07"}},
      {sci(15, -3),
       "1.5e-2",
       "1.5e-2",
       "0.015",
       {"1.5e-2", "1.5e-2", "1.50e-2"},
       {"0", "0.0", "0.02"}},
      {sci(1234567, 0),
       "1234567.0",
       "1.234567e6",
       "1234567.0",
       {"1.2e6", "1.2e6", "1.23e6"},
       {"1234567", "1234567.0", "1234567.00"}},
      {sci(1, 7),
       "1.0e7",
       "1.0e7",
       "10000000.0",
       {"1.0e7", "1.0e7", "1.00e7"},
       {"10000000", "10000000.0", "10000000.00"}},
      {sci(12345678, 0),
       "1.2345678e7",
       "1.2345678e7",
       "12345678.0",
       {"1.2e7", "1.2e7", "1.23e7"},
       {"12345678", "12345678.0", "12345678.00"}},
      {sci(-15, -1),
       "-1.5",
       "-1.5e0",
       "-1.5",
       {"-1.5e0", "-1.5e0", "-1.50e0"},
       {"-2", "-1.5", "-1.50"}},
      {sci(-1, -2),
       "-1.0e-2",
       "-1.0e-2",
       "-0.01",
       {"-1.0e-2", "-1.0e-2", "-1.00e-2"},
       {"-0", "-0.0", "-0.01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generic);
    EXPECT_EQ(DS::formatScientific(FPFormat::Generic, std::nullopt, c.x), c.generic);
    EXPECT_EQ(DS::formatScientific(FPFormat::Exponent, std::nullopt, c.x), c.exponent);
    EXPECT_EQ(DS::formatScientific(FPFormat::Fixed, std::nullopt, c.x), c.fixed);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(DS::formatScientific(FPFormat::Exponent, k, c.x), c.exp[k]) << k;
      EXPECT_EQ(DS::formatScientific(FPFormat::Fixed, k, c.x), c.fix[k]) << k;
    }
  }
}

TEST(Format, DecimalsAndGenericSwitch) {
  const auto fmt = [](FPFormat f, std::optional<std::int64_t> k, const Scientific& x) {
    return DS::formatScientific(f, k, x);
  };
  // A negative number of decimals counts as 0 (Fixed) or 1 (Exponent).
  EXPECT_EQ(fmt(FPFormat::Fixed, -3, sci(15, -1)), "2");
  EXPECT_EQ(fmt(FPFormat::Exponent, -3, sci(123456, -3)), "1.2e2");
  // Generic passes the decimals on to the notation it picks.
  EXPECT_EQ(fmt(FPFormat::Generic, 2, sci(123456, -3)), "123.46");
  EXPECT_EQ(fmt(FPFormat::Generic, 2, sci(12345678, 0)), "1.23e7");
  // The switch looks at the digit exponent, not the stored one.
  EXPECT_EQ(fmt(FPFormat::Generic, std::nullopt, sci(1, 6)), "1000000.0");
  // 1e6 and 1000000e0 both have the single digit 1 with the point after place 7, the last place
  // that Generic writes in fixed notation; 1e7 has it after place 8.
  EXPECT_EQ(fmt(FPFormat::Generic, std::nullopt, sci(1000000, 0)), "1000000.0");
  EXPECT_EQ(fmt(FPFormat::Generic, std::nullopt, sci(1, 7)), "1.0e7");
  EXPECT_EQ(fmt(FPFormat::Generic, std::nullopt, sci(1, 22)), "1.0e22");
  EXPECT_EQ(fmt(FPFormat::Fixed, std::nullopt, sci(1, 22)), "1" + std::string(22, '0') + ".0");
  // Rounding far below the first digit builds no list of leading zeros.
  EXPECT_EQ(fmt(FPFormat::Fixed, 2, sci(5, -4000000000000000000)), "0.00");
  EXPECT_EQ(fmt(FPFormat::Fixed, 0, sci(-5, INT64_MIN)), "-0");
  // A carry through every digit.
  EXPECT_EQ(fmt(FPFormat::Fixed, 1, sci(9996, -3)), "10.0");
  // 0.0996 rounds up at the second decimal: 09 becomes 10, the carry stays behind the point, and
  // the final zero is still written.
  EXPECT_EQ(fmt(FPFormat::Fixed, 2, sci(-996, -4)), "-0.10");
  // 996e5 is 9.96e7. Rounding to 1 decimal carries into a new first digit, so the exponent has to
  // go up to 8.
  EXPECT_EQ(fmt(FPFormat::Exponent, 1, sci(996, 5)), "1.0e8");
  // A count of decimals that cannot be counted is refused, not wrapped.
  EXPECT_THROW(fmt(FPFormat::Fixed, INT64_MAX, sci(1, 5)), std::length_error);
  EXPECT_THROW(fmt(FPFormat::Exponent, INT64_MAX, sci(1, 5)), std::length_error);
}

// 2^62 digits before the point, 2^62 zeros after it, 2^62 decimals asked for: refused before
// anything is allocated, in every notation that would write them.
TEST(Format, RenderingsTooLongToHoldAreRefused) {
  // 2^62 and its negation both fit in 64 bits, so these cases test the length of the text itself
  // and not a wrapped sum.
  const std::int64_t huge = std::int64_t{1} << 62;
  const auto refused = [](FPFormat f, std::optional<std::int64_t> k, const Scientific& x) {
    expectTooLong([&] { (void)DS::formatScientific(f, k, x); }, "Data.Scientific.formatScientific");
  };
  refused(FPFormat::Fixed, std::nullopt, sci(1, huge));
  refused(FPFormat::Fixed, std::nullopt, sci(-7, huge));
  refused(FPFormat::Fixed, std::nullopt, sci(1, -huge));
  // Few decimals don't make this one short: the digits before the point alone are too many.
  refused(FPFormat::Fixed, 3, sci(1, huge));
  refused(FPFormat::Fixed, huge, sci(1, 0));
  refused(FPFormat::Fixed, huge, sci(15, -5));
  refused(FPFormat::Fixed, huge, sci(1, -huge));
  refused(FPFormat::Fixed, INT64_MAX, sci(1, 5));
  refused(FPFormat::Exponent, huge, sci(15, -1));
  refused(FPFormat::Exponent, INT64_MAX, sci(1, 5));
  refused(FPFormat::Generic, huge, sci(1, 0));    // the fixed notation
  refused(FPFormat::Generic, huge, sci(1, 100));  // the exponent notation
  // Called directly, fmtAsFixed reports the failure under its own name instead of
  // formatScientific's.
  expectTooLong([&] { (void)DS::fmtAsFixed({1}, huge); }, "Data.Scientific.fmtAsFixed");
  expectTooLong([&] { (void)DS::fmtAsFixed({1, 2}, -huge); }, "Data.Scientific.fmtAsFixed");
  // Their neighbours that are short are rendered.
  EXPECT_EQ(DS::formatScientific(FPFormat::Exponent, std::nullopt, sci(1, huge)),
            "1.0e4611686018427387904");
  EXPECT_EQ(DS::formatScientific(FPFormat::Generic, std::nullopt, sci(-1, -huge)),
            "-1.0e-4611686018427387904");
  // The same number is refused without a count of decimals, since all its zeros would be written;
  // with 2 decimals it rounds to a short zero.
  EXPECT_EQ(DS::formatScientific(FPFormat::Fixed, 2, sci(1, -huge)), "0.00");
  EXPECT_EQ(DS::formatScientific(FPFormat::Exponent, 2, sci(1, huge)), "1.00e4611686018427387904");
  EXPECT_EQ(base::show(sci(1, huge)), "1.0e4611686018427387904");
}

TEST(Format, ExtremeExponentsDoNotCrash) {
  // 12 has two digits, so the printed exponent is e + 1, which lies outside 64 bits for INT64_MAX.
  // Only a non-empty text is asked for here, not its wording.
  for (std::int64_t e : {INT64_MAX, INT64_MAX - 1, INT64_MIN, INT64_MIN + 1}) {
    EXPECT_FALSE(DS::formatScientific(FPFormat::Exponent, std::nullopt, sci(12, e)).empty());
    EXPECT_FALSE(DS::formatScientific(FPFormat::Generic, 3, sci(-12, e)).empty());
  }
}

TEST(Format, DecimalDigits) {
  using Digits = std::pair<std::vector<int>, std::int64_t>;
  // The digits d1 d2 ... and the point p mean 0.d1d2... * 10^p, so 1.5 is {1, 5} with 1 and 0.005
  // is {5} with -2. Trailing zeros are dropped and move only the point: 12000 is {1, 2} with 5.
  EXPECT_EQ(DS::toDecimalDigits(sci(15, -1)), Digits({1, 5}, 1));
  EXPECT_EQ(DS::toDecimalDigits(sci(100, 0)), Digits({1}, 3));
  EXPECT_EQ(DS::toDecimalDigits(sci(5, -3)), Digits({5}, -2));
  EXPECT_EQ(DS::toDecimalDigits(sci(123456, -3)), Digits({1, 2, 3, 4, 5, 6}, 3));
  // A negative number has the sign on each digit, which is why the renderers must take the
  // absolute value first.
  EXPECT_EQ(DS::toDecimalDigits(sci(-15, -1)), Digits({-1, -5}, 1));
  EXPECT_EQ(DS::toDecimalDigits(sci(0, -7)), Digits({0}, 0));
  EXPECT_EQ(DS::toDecimalDigits(sci(1200, 1)), Digits({1, 2}, 5));
  EXPECT_EQ(DS::toDecimalDigits(sci(big("12345678901234567890123"), 0)),
            Digits({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3}, 23));
}

// The digits of toDecimalDigits against the normal form's decimal text, for coefficients
// around the word and double-word edges and the powers of ten where the digits are written
// from machine words (up to 128 bits) or by the big-integer conversion (beyond).
QX_PROPERTY(Format, DecimalDigitsAreThoseOfTheNormalForm) {
  const Integer base =
      *rc::gen::element(Integer(1), Integer(1).shiftL(63), Integer(1).shiftL(64),
                        Integer(1).shiftL(127), Integer(1).shiftL(128), tenTo(18), tenTo(19),
                        tenTo(38), tenTo(39), tenTo(19) * Integer(1).shiftL(64));
  // Offsets from -3 to 3 step across each edge. With base 1 they also give zero and negative
  // numbers, so the zero branch below is reached.
  const auto offset = *rc::gen::inRange<std::int64_t>(-3, 4);
  // The factor adds trailing zeros that the digit list has to drop again; 0 is listed twice so
  // that unscaled coefficients are drawn more often.
  const Integer scale = tenTo(*rc::gen::element(0, 0, 1, 5, 20));
  Integer c = (base + offset) * scale;
  if (*rc::gen::arbitrary<bool>()) c = -c;
  const auto e = *rc::gen::inRange<std::int64_t>(-30, 30);
  const auto [ds, point] = DS::toDecimalDigits(sci(c, e));
  if (c.signum() == 0) {
    RC_ASSERT(ds == std::vector<int>{0});
    RC_ASSERT(point == 0);
    return;
  }
  // The normal form has no trailing zeros in its coefficient, so its text has exactly the digits
  // expected.
  const Scientific n = DS::normalize(sci(c, e));
  const std::string text = n.coefficient().abs().toString();
  RC_ASSERT(ds.size() == text.size());
  for (std::size_t i = 0; i < ds.size(); ++i)
    RC_ASSERT(ds[i] == (c.signum() < 0 ? '0' - text[i] : text[i] - '0'));
  // The point is the exponent plus the number of digits: for 15e-1 it is -1 + 2 = 1.
  RC_ASSERT(point == n.base10Exponent() + static_cast<std::int64_t>(text.size()));
  // Reading back is compared with == because only the number has to survive, not the stored
  // coefficient: 150e-2 is shown as 1.5.
  RC_ASSERT(*base::readMaybe<Scientific>(base::show(sci(c, e))) == sci(c, e));
}

TEST(Format, FmtAsExponentAndFixed) {
  // The printed exponent is the point less one, as one digit stands before the point: {1, 2, 3}
  // with 4 is 1230, or 1.23e3. Zero is the exception and prints e0.
  EXPECT_EQ(DS::fmtAsExponent({0}, 0), "0.0e0");
  EXPECT_EQ(DS::fmtAsExponent({7}, -1), "7.0e-2");
  EXPECT_EQ(DS::fmtAsExponent({1, 2, 3}, 4), "1.23e3");
  EXPECT_EQ(DS::fmtAsFixed({1, 2, 3}, 0), "0.123");
  // A negative point puts that many zeros between the decimal point and the digits; a point beyond
  // the last digit, as with 5 below, fills up with zeros and adds ".0".
  EXPECT_EQ(DS::fmtAsFixed({1, 2, 3}, -2), "0.00123");
  EXPECT_EQ(DS::fmtAsFixed({1, 2, 3}, 2), "12.3");
  EXPECT_EQ(DS::fmtAsFixed({1, 2, 3}, 3), "123.0");
  EXPECT_EQ(DS::fmtAsFixed({1, 2, 3}, 5), "12300.0");
  EXPECT_EQ(testsupport::contractText([] { DS::fmtAsExponent({}, 3); }),
            "formatScientific/doFmt/FFExponent: []");
  // Digits toDecimalDigits gives only for negative values are refused.
  EXPECT_NE(testsupport::contractText([] { DS::fmtAsFixed({-1, -5}, 1); }), "<no failure>");
}

TEST(Format, RoundTo) {
  using R = std::pair<int, std::vector<int>>;
  // The first argument is the number of digits to keep. A 5 with nothing after it is a tie and
  // goes to the even digit, so 12|5 stays 12 and 13|5 becomes 14, while 12|51 lies above the tie
  // and becomes 13.
  EXPECT_EQ(Utils::roundTo(2, {1, 2, 5}), R(0, {1, 2}));
  EXPECT_EQ(Utils::roundTo(2, {1, 3, 5}), R(0, {1, 4}));
  EXPECT_EQ(Utils::roundTo(2, {1, 2, 5, 1}), R(0, {1, 3}));
  // When the carry runs out at the front, the first result is 1 and the list is one digit longer
  // than asked for. Callers have to allow for that extra digit.
  EXPECT_EQ(Utils::roundTo(1, {9, 9}), R(1, {1, 0}));
  EXPECT_EQ(Utils::roundTo(3, {1}), R(0, {1, 0, 0}));
  // With no digit kept, the tie is taken as lying next to an even 0, so 5 vanishes and 6 leaves
  // only the carry.
  EXPECT_EQ(Utils::roundTo(0, {5}), R(0, {}));
  EXPECT_EQ(Utils::roundTo(0, {6}), R(1, {1}));
  EXPECT_EQ(Utils::roundTo(-1, {4, 7}), R(0, {4, 7}));
  // Half to even at 0 decimals: 0.5, 1.5, 2.5, 3.5 and 0.51.
  EXPECT_EQ(Utils::roundTo(0, {5}), R(0, {}));
  EXPECT_EQ(Utils::roundTo(1, {1, 5}), R(0, {2}));
  EXPECT_EQ(Utils::roundTo(1, {2, 5}), R(0, {2}));
  EXPECT_EQ(Utils::roundTo(1, {3, 5}), R(0, {4}));
  EXPECT_EQ(Utils::roundTo(0, {5, 1}), R(1, {1}));
  EXPECT_EQ(Utils::i2d(0), '0');
  EXPECT_EQ(Utils::i2d(9), '9');
}

// Rounding to k decimals against the exact value: |x - rounded| <= half a unit of the last
// kept decimal, ties to even.
QX_PROPERTY(Format, FixedRoundingIsNearest) {
  const Scientific x = *genScientific(12);
  const int k = *rc::gen::inRange(0, 8);
  const std::string s = DS::formatScientific(FPFormat::Fixed, k, x);
  const auto back = base::readMaybe<Scientific>(s);
  RC_ASSERT(back.has_value());
  const Rational diff = model(x) - model(*back);
  // Half a unit of the last decimal is 1 / (2 * 10^k). On a tie both neighbours pass this bound,
  // so the choice of the even one rests on the tables and the comparison with the plain way.
  const Rational half(Integer(1), Integer(2) * tenTo(k));
  RC_ASSERT((diff < Rational(0) ? -diff : diff) <= half);
}

// The renderings with rounding against the plain way of making them: the whole digit list,
// zeros included, rounded by roundTo, then printed.
std::string plainRendering(FPFormat f, std::int64_t k, const Scientific& x) {
  // The sign is taken off before any rounding and put back in front, so a value that rounds to
  // zero still prints as -0.0, and the digits below are never negative.
  if (x.coefficient().signum() < 0)
    return "-" + plainRendering(f, k, Scientific(-x.coefficient(), x.base10Exponent()));
  const auto [ds, e] = DS::toDecimalDigits(x);
  if (f == FPFormat::Generic) f = (e < 0 || e > 7) ? FPFormat::Exponent : FPFormat::Fixed;
  const auto text = [](const std::vector<int>& r, std::size_t from, std::size_t to) {
    std::string t;
    for (std::size_t i = from; i < to; ++i) t.push_back(static_cast<char>('0' + r[i]));
    return t;
  };
  if (f == FPFormat::Exponent) {
    const std::int64_t k1 = std::max<std::int64_t>(k, 1);
    // Zero needs its own branch: its digit list is {0} with point 0, and the general formula would
    // print the exponent as -1.
    if (ds == std::vector<int>{0})
      return "0." + std::string(static_cast<std::size_t>(k1), '0') + "e0";
    // One digit before the point and k1 after it are kept. For 9.99 with 1 decimal roundTo gives
    // carry 1 and {1, 0, 0}; the extra last digit is dropped and the carry raises the exponent
    // from 0 to 1.
    auto [c, r] = Utils::roundTo(k1 + 1, ds);
    if (c == 1) r.pop_back();
    return text(r, 0, 1) + "." + text(r, 1, r.size()) + "e" + std::to_string(e - 1 + c);
  }
  const std::int64_t k0 = std::max<std::int64_t>(k, 0);
  if (e >= 0) {
    // Here e digits stand before the point, and a carry adds one more. For 9.996 with 1 decimal,
    // keeping 2 digits gives carry 1 and {1, 0, 0}, so the split at 2 prints 10.0. With 0.5 the
    // split is 0 and a "0" has to be supplied.
    auto [c, r] = Utils::roundTo(k0 + e, ds);
    const auto split = static_cast<std::size_t>(e + c);
    std::string t = split == 0 ? "0" : text(r, 0, split);
    if (split < r.size()) t += "." + text(r, split, r.size());
    return t;
  }
  // The zeros between the point and the first digit become real digits, so that k0 counts places
  // from the point. 0.05 is {0, 5}; keeping one digit is a tie that gives {0}, printed as 0.0.
  std::vector<int> padded(static_cast<std::size_t>(-e), 0);
  padded.insert(padded.end(), ds.begin(), ds.end());
  auto [c, r] = Utils::roundTo(k0, padded);
  // Without a carry the list holds decimals only, so the 0 of the whole part is put in front; the
  // first digit is then always what stands before the point.
  if (c != 1) r.insert(r.begin(), 0);
  return r.size() > 1 ? text(r, 0, 1) + "." + text(r, 1, r.size()) : text(r, 0, 1);
}

QX_PROPERTY(Format, RoundedRenderingsAgreeWithThePlainWay) {
  const Scientific x = *genScientific(30);
  const auto k = *rc::gen::inRange<std::int64_t>(-2, 45);
  for (auto f : {FPFormat::Exponent, FPFormat::Fixed, FPFormat::Generic})
    RC_ASSERT(DS::formatScientific(f, k, x) == plainRendering(f, k, x));
}

TEST(Show, TextForm) {
  EXPECT_EQ(base::show(sci(-15, -1)), "-1.5");
  std::string out;
  // In an operand position a negative number gets parentheses, while a positive one stays bare
  // even at precedence 11. List elements are written without them.
  base::showsPrec(7, sci(-15, -1), out);
  EXPECT_EQ(out, "(-1.5)");
  out.clear();
  base::showsPrec(11, sci(15, -1), out);
  EXPECT_EQ(out, "1.5");
  EXPECT_EQ(base::show(sci(0, -9)), "0.0");
  EXPECT_EQ(base::show(sci(1, -2)), "1.0e-2");
  out.clear();
  base::showList(std::vector<Scientific>{sci(15, -1), sci(-2, 0)}, out);
  EXPECT_EQ(out, "[1.5,-2.0]");
  std::ostringstream os;
  os << sci(150, -2);
  EXPECT_EQ(os.str(), "1.5");
}

// fmt writes the text form with the fill, alignment and width of a string, and refuses a
// precision, which would cut the number short (1234.5 as "12"); a literal format string with
// one does not compile (compile_fail/precision_scientific.cpp).
TEST(ScientificFormat, FmtPadsTheTextFormAndRefusesAPrecision) {
  // The text 1234.5 has six characters, so a width of 8 adds two fill characters, on the left or
  // the right as the alignment says.
  const Scientific x = sci(12345, -1);
  EXPECT_EQ(fmt::format("[{}|{:>8}|{:.<8}]", x, x, x), "[1234.5|  1234.5|1234.5..]");
  for (const char* spec : {"{:.2}", "{:>10.2}", "{:.0}"})
    EXPECT_THROW((void)fmt::format(fmt::runtime(spec), x), fmt::format_error) << spec;
  // The precision comes from an argument here, so it is refused on that path too, not just when it
  // is written as digits.
  EXPECT_THROW((void)fmt::format(fmt::runtime("{:.{}}"), x, 2), fmt::format_error);
}

}  // namespace
