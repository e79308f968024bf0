// The numeric tables through their free functions: ring and field laws, integer division,
// rounding against an exact model, enumeration and bounds, and the defaults helpers.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "base/NumTablesSupport.hpp"
#include "qxbase/Num.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"

using base::Integer;
using base::Rational;
using testsupport::contractText;
using namespace numtest;

namespace {

// ---- Ring laws -----------------------------------------------------------------------------

// The laws of a commutative ring with an absolute value, checked exactly.
template <class T>
void checkRingLaws(const T& a, const T& b, const T& c) {
  using base::abs, base::minus, base::negate, base::plus, base::signum, base::times;
  // The constants come through fromInteger, so the same checks work for machine types, Integer and
  // Rational alike.
  const T zero = base::fromInteger<T>(0), one = base::fromInteger<T>(1);
  RC_ASSERT(plus(plus(a, b), c) == plus(a, plus(b, c)));
  RC_ASSERT(plus(a, b) == plus(b, a));
  RC_ASSERT(plus(a, zero) == a);
  RC_ASSERT(plus(a, negate(a)) == zero);
  RC_ASSERT(minus(a, b) == plus(a, negate(b)));
  RC_ASSERT(times(times(a, b), c) == times(a, times(b, c)));
  RC_ASSERT(times(a, b) == times(b, a));
  RC_ASSERT(times(a, one) == a);
  RC_ASSERT(times(a, plus(b, c)) == plus(times(a, b), times(a, c)));
  // This holds even for the least value of a signed type. For int8, abs(-128) wraps to -128 and
  // signum is -1; their product 128 wraps back to -128.
  RC_ASSERT(times(abs(a), signum(a)) == a);
}

QX_PROPERTY(NumTables, IntegerIsACommutativeRing) {
  checkRingLaws<Integer>(*genInteger(), *genInteger(), *genInteger());
}

QX_PROPERTY(NumTables, RationalIsAField) {
  const Rational a = *genRational(), b = *genRational(), c = *genRational();
  checkRingLaws(a, b, c);
  RC_ASSERT(base::fromRational<Rational>(a) == a);
  RC_ASSERT(base::toRational(a) == a);
  // Zero has no reciprocal, so the two division laws are checked only for a nonzero b.
  if (b.signum() != 0) {
    RC_ASSERT(base::times(base::divide(a, b), b) == a);
    RC_ASSERT(base::times(b, base::recip(b)) == Rational(1));
  }
}

// Machine integers are a ring modulo 2^bits: every operation equals the exact Integer result
// cut to the type.
template <class T>
void checkWrappingRing() {
  const T a = *rc::gen::arbitrary<T>(), b = *rc::gen::arbitrary<T>(), c = *rc::gen::arbitrary<T>();
  checkRingLaws(a, b, c);
  // The operands are lifted to exact integers first, so x + y and the like cannot overflow.
  // Cutting that result to T is the model: for int8, 100 + 100 is 200 exactly and -56 after the
  // cut.
  const Integer x(a), y(b);
  RC_ASSERT(base::plus(a, b) == base::fromInteger<T>(x + y));
  RC_ASSERT(base::minus(a, b) == base::fromInteger<T>(x - y));
  RC_ASSERT(base::times(a, b) == base::fromInteger<T>(x * y));
  RC_ASSERT(base::negate(a) == base::fromInteger<T>(-x));
  // The exact absolute value may not fit T: for int8, 128 is cut back to -128.
  RC_ASSERT(base::abs(a) == base::fromInteger<T>(x.abs()));
  RC_ASSERT(base::toInteger(base::signum(a)) == Integer(x.signum()));
  RC_ASSERT(base::toInteger(a) == x);
  RC_ASSERT(base::toRational(a) == Rational(x));
  // fromInteger keeps the low bits of any Integer.
  const Integer big = *genInteger();
  // The model is built by hand. Flooring mod gives the low bits as a number from 0 to 2^bits - 1,
  // and a signed type with its top bit set subtracts 2^bits. For int8 and 200: bit 7 is set, so
  // 200 - 256 = -56.
  RC_ASSERT(base::toInteger(base::fromInteger<T>(big)) ==
            big.mod(Integer(1).shiftL(8 * sizeof(T))) -
                (std::is_signed_v<T> && big.testBit(8 * sizeof(T) - 1)
                     ? Integer(1).shiftL(8 * sizeof(T))
                     : Integer(0)));
}

// With only 256 values, random operands wrap often, and edge values such as -128 turn up
// regularly.
QX_PROPERTY(NumTables, Int8WrapsModulo256) { checkWrappingRing<std::int8_t>(); }
QX_PROPERTY(NumTables, Uint16Wraps) { checkWrappingRing<std::uint16_t>(); }
QX_PROPERTY(NumTables, IntWraps) { checkWrappingRing<int>(); }
QX_PROPERTY(NumTables, Int64Wraps) { checkWrappingRing<std::int64_t>(); }
QX_PROPERTY(NumTables, Uint64Wraps) { checkWrappingRing<std::uint64_t>(); }
// Where int64_t is long, long long is a separate type of the same width and needs a table of its
// own.
QX_PROPERTY(NumTables, LongLongWraps) { checkWrappingRing<long long>(); }

TEST(NumTables, MachineIntegerEdgesWrap) {
  EXPECT_EQ(base::plus<std::int64_t>(INT64_MAX, 1), INT64_MIN);
  // The exact product is 2^63, one more than INT64_MAX, and wraps to INT64_MIN. Negation and
  // absolute value of the least value meet the same limit.
  EXPECT_EQ(base::times<std::int64_t>(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(base::negate<std::int64_t>(INT64_MIN), INT64_MIN);
  EXPECT_EQ(base::abs<std::int64_t>(INT64_MIN), INT64_MIN);
  EXPECT_EQ(base::abs<std::int8_t>(-128), -128);
  // 65535 is -1 modulo 65536, so the product is 1. Plain uint16 operands would be promoted to int,
  // where 65535 * 65535 overflows a 32-bit int, so the multiplication has to be done in a wider or
  // unsigned type.
  EXPECT_EQ(base::times<std::uint16_t>(65535, 65535), 1);
  EXPECT_EQ(base::minus<std::uint32_t>(0, 1), UINT32_MAX);
  // 200 has its top bit set but is positive as an unsigned value, so its sign must not be read
  // from that bit.
  EXPECT_EQ(base::signum<std::uint8_t>(200), 1);
  EXPECT_EQ(base::fromInteger<std::int8_t>(Integer(200)), -56);
}

// IEEE addition, subtraction, multiplication and division round the exact result once: each
// equals the exact rational result converted by fromRational.
QX_PROPERTY(NumTables, DoubleArithmeticIsTheRoundedExactResult) {
  const double a = *genFiniteDouble(), b = *genFiniteDouble();
  const Rational x = base::toRational(a), y = base::toRational(b);
  // The right side adds without error and rounds once at the end, which is what IEEE addition
  // promises. Comparing with == treats 0.0 and -0.0 as equal, so the sign of a zero result is not
  // checked here.
  RC_ASSERT(base::plus(a, b) == base::fromRational<double>(x + y));
  RC_ASSERT(base::minus(a, b) == base::fromRational<double>(x - y));
  RC_ASSERT(base::times(a, b) == base::fromRational<double>(x * y));
  // Division by a zero b has no exact rational result to compare with.
  if (b != 0) RC_ASSERT(base::divide(a, b) == base::fromRational<double>(x / y));
  // The laws IEEE arithmetic keeps exactly.
  RC_ASSERT(base::plus(a, b) == base::plus(b, a));
  RC_ASSERT(base::times(a, b) == base::times(b, a));
  RC_ASSERT(base::negate(base::negate(a)) == a);
  RC_ASSERT(base::times(a, 1.0) == a);
  RC_ASSERT(base::times(base::abs(a), base::signum(a)) == a);
  RC_ASSERT(base::fromRational<double>(base::toRational(a)) == a);
  // The truncated value goes into an Integer because a finite double can lie far outside the
  // 64-bit range.
  RC_ASSERT(base::fromInteger<double>(base::truncate<Integer>(a)) == std::trunc(a));
}

QX_PROPERTY(NumTables, FloatArithmeticIsTheRoundedExactResult) {
  const float a = static_cast<float>(*genFiniteDouble()),
              b = static_cast<float>(*genFiniteDouble());
  // A double beyond the float range becomes infinite in the cast, and an infinity has no rational
  // value, so such draws are discarded.
  RC_PRE(std::isfinite(a) && std::isfinite(b));
  const Rational x = base::toRational(a), y = base::toRational(b);
  // The exact sum is converted straight to float. Passing through double on the way could round
  // twice and miss the correct result.
  RC_ASSERT(base::plus(a, b) == base::fromRational<float>(x + y));
  RC_ASSERT(base::times(a, b) == base::fromRational<float>(x * y));
  if (b != 0) RC_ASSERT(base::divide(a, b) == base::fromRational<float>(x / y));
}

TEST(NumTables, FloatingSignumAndConversions) {
  EXPECT_EQ(base::signum(-3.5), -1.0);
  // 2e-320 is a subnormal double; it must count as positive and not be taken for zero.
  EXPECT_EQ(base::signum(2e-320), 1.0);
  // The sign of zero survives signum. The test uses signbit because -0.0 == 0.0 would hide a lost
  // sign.
  EXPECT_TRUE(std::signbit(base::signum(-0.0)));
  EXPECT_TRUE(std::isnan(base::signum(std::nan(""))));
  EXPECT_EQ(base::recip(4.0f), 0.25f);
  // Floating division by zero follows IEEE and gives an infinity, whereas Rational division by
  // zero fails.
  EXPECT_TRUE(std::isinf(base::divide(1.0, 0.0)));
  // 2^53 + 1 lies halfway between two doubles: the even one is taken.
  EXPECT_EQ(base::fromInteger<double>(Integer(1).shiftL(53) + 1), 0x1p53);
  // Doubles are 2 apart here, so 2^53 + 3 lies halfway between 2^53 + 2 and 2^53 + 4. The tie goes
  // up this time, because 2^53 + 4 has the even significand.
  EXPECT_EQ(base::fromInteger<double>(Integer(1).shiftL(53) + 3), 0x1p53 + 4);
  // The same tie for float, whose significand has 24 bits: 2^24 + 1 goes down to 2^24.
  EXPECT_EQ(base::fromInteger<float>(Integer((1 << 24) + 1)), 0x1p24f);
  EXPECT_EQ(base::fromRational<double>(Rational(1, 3)), 1.0 / 3.0);
  // 2^1024 is beyond the greatest finite double, so the conversion gives infinity and does not
  // fail.
  EXPECT_TRUE(std::isinf(base::fromInteger<double>(Integer(1).shiftL(1024))));
}

TEST(NumTables, FloatingPowersRootsAndLogarithms) {
  EXPECT_EQ(base::pow(2.0, 10.0), 1024.0);
  EXPECT_EQ(base::pow(8.0f, 1.0f / 3.0f), 2.0f);
  EXPECT_EQ(base::sqrt(2.25), 1.5);
  EXPECT_TRUE(std::isnan(base::sqrt(-1.0)));
  EXPECT_EQ(base::exp(0.0), 1.0);
  EXPECT_EQ(base::log(1.0f), 0.0f);
  // Both exp and log round, so the round trip is compared within a few units in the last place and
  // not exactly.
  EXPECT_DOUBLE_EQ(base::log(base::exp(1.5)), 1.5);
  EXPECT_EQ(base::log(0.0), -std::numeric_limits<double>::infinity());
}

// ---- Integral ------------------------------------------------------------------------------

// quotRem truncates and divMod floors; both rebuild the dividend, with a remainder smaller
// than the divisor that takes the sign of the dividend (quot) or of the divisor (div).
template <class T>
void checkDivision(const T& a, const T& b) {
  // The checks run on exact integers because a product can leave T even when the quotient fits.
  // For int8, -128 divided by 3 floors to -43, and -43 * 3 = -129 is below the least value.
  const Integer x = base::toInteger(a), y = base::toInteger(b);
  // The two pairs differ when the signs do and the division is not exact: -7 by 2 gives quotient
  // -3 and remainder -1 here, but -4 and 1 from divMod.
  const auto [q, r] = base::quotRem(a, b);
  const auto [d, m] = base::divMod(a, b);
  RC_ASSERT(base::toInteger(q) * y + base::toInteger(r) == x);
  RC_ASSERT(base::toInteger(d) * y + base::toInteger(m) == x);
  RC_ASSERT(base::toInteger(r).abs() < y.abs());
  RC_ASSERT(base::toInteger(m).abs() < y.abs());
  // The product of the signs is 0 for a zero remainder, so >= 0 accepts that case and rejects only
  // opposite signs.
  RC_ASSERT(base::toInteger(r).signum() * x.signum() >= 0);
  RC_ASSERT(base::toInteger(m).signum() * y.signum() >= 0);
  // The single operations must agree with the halves of the pairs, whichever way a table defines
  // them.
  RC_ASSERT(base::quot(a, b) == q);
  RC_ASSERT(base::rem(a, b) == r);
  RC_ASSERT(base::div(a, b) == d);
  RC_ASSERT(base::mod(a, b) == m);
}

QX_PROPERTY(NumTables, IntegerDivisionLaws) {
  checkDivision<Integer>(*genInteger(), *genNonZero());
}

template <class T>
void checkMachineDivision() {
  const T a = *rc::gen::arbitrary<T>();
  const T b = *rc::gen::suchThat(rc::gen::arbitrary<T>(), [](T v) { return v != 0; });
  // The least value over -1 is left out because its quotient does not fit T; DivisionFailures
  // covers it. The test is limited to signed types, since T(-1) in an unsigned type is the
  // greatest value, a normal divisor.
  if constexpr (std::is_signed_v<T>) RC_PRE(!(a == std::numeric_limits<T>::min() && b == T(-1)));
  checkDivision(a, b);
}

QX_PROPERTY(NumTables, Int8DivisionLaws) { checkMachineDivision<std::int8_t>(); }
QX_PROPERTY(NumTables, Int64DivisionLaws) { checkMachineDivision<std::int64_t>(); }
QX_PROPERTY(NumTables, Uint32DivisionLaws) { checkMachineDivision<std::uint32_t>(); }

TEST(NumTables, DivisionFailures) {
  // Every division by zero, of every integral type.
  const auto zeroDivisions = [](auto a) {
    using T = decltype(a);
    // The zero takes the type of the argument, so one list of six calls serves each integral type
    // passed in below.
    const T z = 0;
    for (const auto& f : std::vector<std::function<void()>>{
             [&] { (void)base::quot(a, z); }, [&] { (void)base::rem(a, z); },
             [&] { (void)base::div(a, z); }, [&] { (void)base::mod(a, z); },
             [&] { (void)base::quotRem(a, z); }, [&] { (void)base::divMod(a, z); }})
      EXPECT_EQ(arithmeticKind(f), divideByZero);
  };
  zeroDivisions(std::int8_t{5});
  zeroDivisions(std::uint64_t{5});
  // INT64_MIN is also the dividend of the overflow case, yet with a zero divisor the failure must
  // still be divideByZero.
  zeroDivisions(std::int64_t{INT64_MIN});
  zeroDivisions(Integer(7));
  EXPECT_EQ(arithmeticKind([] { (void)base::divide(Rational(1), Rational(0)); }), divideByZero);
  EXPECT_EQ(arithmeticKind([] { (void)base::recip(Rational(0)); }), divideByZero);

  // The least value over -1: the quotient overflows, the remainder is 0.
  const std::int64_t lo = INT64_MIN;
  EXPECT_EQ(arithmeticKind([&] { (void)base::quot<std::int64_t>(lo, -1); }), overflow);
  EXPECT_EQ(arithmeticKind([&] { (void)base::div<std::int64_t>(lo, -1); }), overflow);
  EXPECT_EQ(arithmeticKind([&] { (void)base::quotRem<std::int64_t>(lo, -1); }), overflow);
  EXPECT_EQ(arithmeticKind([&] { (void)base::divMod<std::int64_t>(lo, -1); }), overflow);
  // For int8 the quotient 128 would fit in the int that C++ computes with, so the overflow has to
  // be judged against the range of int8 itself.
  EXPECT_EQ(arithmeticKind([] { (void)base::quot<std::int8_t>(-128, -1); }), overflow);
  // The remainder is 0 mathematically, but the built-in % is undefined for this pair because the
  // quotient does not fit, so the expected 0 cannot be left to it.
  EXPECT_EQ(base::rem<std::int64_t>(lo, -1), 0);
  EXPECT_EQ(base::mod<std::int64_t>(lo, -1), 0);
  EXPECT_EQ(base::mod<std::int8_t>(-128, -1), 0);
  // An unsigned divisor of all ones is an ordinary divisor.
  EXPECT_EQ(base::rem<std::uint8_t>(7, 255), 7);
  // Integer has no greatest value, so the same division succeeds and gives 2^63.
  EXPECT_EQ(base::quot(Integer(INT64_MIN), Integer(-1)), -Integer(INT64_MIN));
}

// ---- Rounding ------------------------------------------------------------------------------

// The five roundings of a value with exact value v, into Integer.
template <class T>
void checkRoundings(const T& a, const Rational& v) {
  // Model: floor by flooring division, the others from it.
  const Integer fl = v.numerator().div(v.denominator());
  // Because fl is the floor, the fraction lies from 0 up to but not including 1, for negative
  // values too: -5/2 has floor -3 and fraction 1/2.
  const Rational frac = v - Rational(fl);
  const Integer ce = frac.signum() == 0 ? fl : fl + 1;
  // Truncation goes toward zero, which is up for negative values and down for the rest.
  const Integer tr = v.signum() < 0 ? ce : fl;
  // Here half is -1, 0 or 1 as the fraction is below, equal to or above one half.
  const int half = (frac * Rational(2) <=> Rational(1)) < 0 ? -1 : frac == Rational(1, 2) ? 0 : 1;
  // A tie goes to the even neighbour: an odd floor moves up, an even one stays. For -5/2 the floor
  // -3 is odd, so the result is -2; for 5/2 the floor 2 is even and stays.
  const Integer ro = half < 0 ? fl : half > 0 ? ce : (fl.testBit(0) ? ce : fl);
  RC_ASSERT(base::floor<Integer>(a) == fl);
  RC_ASSERT(base::ceiling<Integer>(a) == ce);
  RC_ASSERT(base::truncate<Integer>(a) == tr);
  RC_ASSERT(base::round<Integer>(a) == ro);
  const auto [n, rest] = base::properFraction<Integer>(a);
  RC_ASSERT(n == tr);
  // The sum is compared exactly, so the fractional part must come back without any rounding error.
  RC_ASSERT(Rational(n) + base::toRational(rest) == v);
  // A machine-integer target gets the same integer, cut to its width.
  RC_ASSERT(base::round<std::int8_t>(a) == base::fromInteger<std::int8_t>(ro));
  // A large double can exceed the 64-bit range; the expected result is then the low 64 bits of the
  // exact floor and not a failure.
  RC_ASSERT(base::floor<std::int64_t>(a) == base::fromInteger<std::int64_t>(fl));
}

QX_PROPERTY(NumTables, DoubleRoundingMatchesTheExactModel) {
  const double a = *genFiniteDouble();
  checkRoundings(a, base::toRational(a));
}

QX_PROPERTY(NumTables, FloatRoundingMatchesTheExactModel) {
  const float a = static_cast<float>(*genFiniteDouble());
  RC_PRE(std::isfinite(a));
  checkRoundings(a, base::toRational(a));
}

QX_PROPERTY(NumTables, RationalRoundingMatchesTheExactModel) {
  // The second generator gives odd numerators over 2, the exact halves from -99/2 to 99/2, so that
  // ties are drawn often enough to test rounding to even.
  const Rational a = *rc::gen::oneOf(
      genRational(), rc::gen::map(rc::gen::inRange<std::int64_t>(-50, 50),
                                  [](std::int64_t k) { return Rational(2 * k + 1, 2); }));
  checkRoundings(a, a);
}

TEST(NumTables, RoundingTableWithHalves) {
  // value, truncate, floor, ceiling, round
  const std::vector<std::tuple<Rational, int, int, int, int>> cases = {
      {Rational(-5, 2), -2, -3, -2, -2}, {Rational(5, 2), 2, 2, 3, 2},
      {Rational(7, 2), 3, 3, 4, 4},      {Rational(-7, 2), -3, -4, -3, -4},
      {Rational(1, 2), 0, 0, 1, 0},      {Rational(-1, 2), 0, -1, 0, 0},
      {Rational(3, 2), 1, 1, 2, 2},      {Rational(-3, 2), -1, -2, -1, -2},
      {Rational(7, 4), 1, 1, 2, 2},      {Rational(-1, 4), 0, -1, 0, 0},
      {Rational(4), 4, 4, 4, 4}};
  for (const auto& [v, tr, fl, ce, ro] : cases) {
    // The denominators in the table are 1, 2 and 4, so each value is exact as a double and as a
    // float, and one row of expected results serves all three types.
    const double d = v.toDouble();
    const float f = v.toFloat();
    SCOPED_TRACE(d);
    EXPECT_EQ(base::truncate<int>(d), tr);
    EXPECT_EQ(base::floor<int>(d), fl);
    EXPECT_EQ(base::ceiling<int>(d), ce);
    EXPECT_EQ(base::round<int>(d), ro);
    EXPECT_EQ(base::truncate<Integer>(f), tr);
    EXPECT_EQ(base::floor<Integer>(f), fl);
    EXPECT_EQ(base::ceiling<Integer>(f), ce);
    EXPECT_EQ(base::round<Integer>(f), ro);
    EXPECT_EQ(base::truncate<long>(v), tr);
    EXPECT_EQ(base::floor<long>(v), fl);
    EXPECT_EQ(base::ceiling<long>(v), ce);
    EXPECT_EQ(base::round<long>(v), ro);
  }
  // Beyond the 64-bit range and wrapped into a machine integer.
  EXPECT_EQ(base::round<Integer>(0x1p70), Integer(1).shiftL(70));
  // -2^70 is a multiple of 2^64, so its low 64 bits are all zero.
  EXPECT_EQ(base::truncate<std::int64_t>(-0x1p70), 0);
  // 300 - 256 = 44.
  EXPECT_EQ(base::round<std::uint8_t>(300.0), 44);
  // -2^63 is exactly the least int64 value, so nothing is cut.
  EXPECT_EQ(base::floor<std::int64_t>(-0x1p63), INT64_MIN);
  const auto [n, rest] = base::properFraction<int>(-3.75);
  EXPECT_EQ(n, -3);
  // The fractional part keeps the sign of the argument: -3.75 is -3 plus -0.75, not -4 plus 0.25.
  EXPECT_EQ(rest, -0.75);
}

TEST(NumTables, NonFiniteValuesHaveNoIntegerValue) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  for (const double x : {nan, inf, -inf}) {
    // The cast keeps NaN and the infinities as they are, so the loop tests float along with
    // double.
    const float f = static_cast<float>(x);
    // The message names the function that was called, so each rounding has to report under its own
    // name even if it shares code with another.
    EXPECT_EQ(contractText([&] { (void)base::round<int>(x); }), "base::round: argument not finite");
    EXPECT_EQ(contractText([&] { (void)base::round<Integer>(f); }),
              "base::round: argument not finite");
    EXPECT_EQ(contractText([&] { (void)base::truncate<int>(x); }),
              "base::truncate: argument not finite");
    EXPECT_EQ(contractText([&] { (void)base::floor<std::int64_t>(f); }),
              "base::floor: argument not finite");
    EXPECT_EQ(contractText([&] { (void)base::ceiling<Integer>(x); }),
              "base::ceiling: argument not finite");
    EXPECT_EQ(contractText([&] { (void)base::properFraction<Integer>(x); }),
              "base::properFraction: argument not finite");
    EXPECT_EQ(contractText([&] { (void)base::toRational(f); }),
              "base::toRational: argument not finite");
    EXPECT_EQ(contractText([&] { (void)base::fromEnum(x); }),
              "base::fromEnum: argument not finite");
  }
}

// Flooring division of Real values: 7.5 = 3 * 2 + 1.5 and -7.5 = -4 * 2 + 0.5.
TEST(NumTables, FlooringDivisionOfRealValues) {
  EXPECT_EQ(base::divMod_<Integer>(7.5, 2.0), std::make_pair(Integer(3), 1.5));
  EXPECT_EQ(base::divMod_<int>(-7.5, 2.0), std::make_pair(-4, 0.5));
  // The exact quotient is 21/2, whose floor is 10. The remainder in the next line is -7/2 + 10/3 =
  // -1/6, with the sign of the divisor.
  EXPECT_EQ(base::div_<int>(Rational(-7, 2), Rational(-1, 3)), 10);
  EXPECT_EQ(base::mod_(Rational(-7, 2), Rational(-1, 3)), Rational(-1, 6));
  EXPECT_EQ(base::mod_<std::int64_t>(-7, 3), 2);
  // Although the operands are doubles, the quotient has to be an integer, so a zero divisor fails
  // here where divide would give an infinity.
  EXPECT_EQ(arithmeticKind([] { (void)base::div_<int>(1.0, 0.0); }), divideByZero);
}

// ---- Enum and Bounded ----------------------------------------------------------------------

TEST(NumTables, EnumerationAndBounds) {
  EXPECT_EQ(base::minBound<std::int8_t>(), -128);
  EXPECT_EQ(base::maxBound<std::int8_t>(), 127);
  EXPECT_EQ(base::minBound<std::uint64_t>(), 0u);
  EXPECT_EQ(base::maxBound<std::uint64_t>(), UINT64_MAX);
  EXPECT_EQ(base::maxBound<long long>(), INT64_MAX);

  // 126 is the last int8 value with a successor; the failing step from 127 is checked further
  // down.
  EXPECT_EQ(base::succ<std::int8_t>(126), 127);
  EXPECT_EQ(base::pred<std::uint8_t>(1), 0);
  EXPECT_EQ(base::succ(Integer(INT64_MAX)), Integer(INT64_MAX) + 1);
  // For fractional types a step is 1 and not the next representable value.
  EXPECT_EQ(base::pred(Rational(1, 2)), Rational(-1, 2));
  EXPECT_EQ(base::succ(0.5), 1.5);
  EXPECT_EQ(base::pred(0.5f), -0.5f);
  EXPECT_EQ(base::toEnum<std::uint8_t>(255), 255);
  EXPECT_EQ(base::toEnum<double>(-3), -3.0);
  EXPECT_EQ(base::toEnum<Integer>(INT64_MIN), Integer(INT64_MIN));
  EXPECT_EQ(base::toEnum<Rational>(5), Rational(5));
  // INT64_MAX is the greatest uint64 value that fromEnum accepts, as its result is an int64.
  EXPECT_EQ(base::fromEnum<std::uint64_t>(INT64_MAX), INT64_MAX);
  // Fractions are dropped toward zero: -7/2 gives -3, where a floor would give -4.
  EXPECT_EQ(base::fromEnum(Rational(-7, 2)), -3);
  EXPECT_EQ(base::fromEnum(-2.7), -2);
  EXPECT_EQ(base::fromEnum(Integer(INT64_MIN)), INT64_MIN);

  // Stepping past a bound fails, unlike plus, which wraps.
  EXPECT_EQ(contractText([] { (void)base::succ(base::maxBound<std::int8_t>()); }),
            "base::succ: argument is the greatest value");
  EXPECT_EQ(contractText([] { (void)base::succ(base::maxBound<std::uint64_t>()); }),
            "base::succ: argument is the greatest value");
  EXPECT_EQ(contractText([] { (void)base::pred(base::minBound<std::int64_t>()); }),
            "base::pred: argument is the least value");
  EXPECT_EQ(contractText([] { (void)base::pred(base::minBound<unsigned>()); }),
            "base::pred: argument is the least value");
  const std::string outOfRange = "base::toEnum: argument out of range";
  EXPECT_EQ(contractText([] { (void)base::toEnum<std::uint8_t>(256); }), outOfRange);
  EXPECT_EQ(contractText([] { (void)base::toEnum<std::uint8_t>(-1); }), outOfRange);
  // The sign has to be checked before any conversion to unsigned, since -1 converted to uint64 is
  // the greatest value and would look in range.
  EXPECT_EQ(contractText([] { (void)base::toEnum<std::uint64_t>(-1); }), outOfRange);
  EXPECT_EQ(contractText([] { (void)base::toEnum<std::int16_t>(-32769); }), outOfRange);
  const std::string notInt64 = "base::fromEnum: argument out of range";
  EXPECT_EQ(contractText([] { (void)base::fromEnum<std::uint64_t>(UINT64_MAX); }), notInt64);
  EXPECT_EQ(contractText([] { (void)base::fromEnum(Integer(INT64_MAX) + 1); }), notInt64);
  // 2^65 / 3 is about 1.2 * 10^19, above the int64 limit of about 9.2 * 10^18, so the range check
  // must apply to the truncated value and not only to whole numbers.
  EXPECT_EQ(contractText([] { (void)base::fromEnum(Rational(Integer(1).shiftL(65), 3)); }),
            notInt64);
  // 2^63 is one past INT64_MAX. INT64_MAX itself is not a double and rounds up to 2^63, so a test
  // of x <= INT64_MAX done in double would let this value through.
  EXPECT_EQ(contractText([] { (void)base::fromEnum(0x1p63); }), notInt64);
  // The lower limit is not symmetric: -2^63 is a valid int64 value and exactly a double.
  EXPECT_EQ(base::fromEnum(-0x1p63), INT64_MIN);
}

// ---- Defaults helpers ----------------------------------------------------------------------

// A number that defines only the operations the defaults helpers cannot derive: exact
// rationals behind a wrapper.
struct Q {
  Rational v;
  friend bool operator==(const Q&, const Q&) = default;
  // Forwards to the order of Rational, so Q needs no ordering logic of its own.
  friend auto operator<=>(const Q& a, const Q& b) { return a.v <=> b.v; }
};

// A 64-bit integer whose Integral table defines only quotRem and toInteger.
struct Z {
  std::int64_t v;
  friend bool operator==(const Z&, const Z&) = default;
  // Only the ordering concepts look at it (it is never called), so clang reports it as unneeded.
  [[maybe_unused]] friend auto operator<=>(const Z&, const Z&) = default;
};

}  // namespace

template <>
struct base::Num<Q> : base::NumDefaults<Q> {  // no minus
  static Q plus(const Q& a, const Q& b) { return {a.v + b.v}; }
  static Q times(const Q& a, const Q& b) { return {a.v * b.v}; }
  static Q negate(const Q& a) { return {-a.v}; }
  static Q abs(const Q& a) { return {a.v.abs()}; }
  // The sign comes back from Rational as a plain integer and is wrapped again, because signum must
  // return the number type itself.
  static Q signum(const Q& a) { return {Rational(a.v.signum())}; }
  static Q fromInteger(const Integer& n) { return {Rational(n)}; }
};
template <>
struct base::Fractional<Q> : base::FractionalDefaults<Q> {  // no recip
  static Q divide(const Q& a, const Q& b) { return {a.v / b.v}; }
  static Q fromRational(const Rational& r) { return {r}; }
};
template <>
struct base::Real<Q> {
  static Rational toRational(const Q& a) { return a.v; }
};
template <>
struct base::RealFrac<Q> : base::RealFracDefaults<Q> {  // only properFraction
  template <class I>
  static std::pair<I, Q> properFraction(const Q& a) {
    const Integer n = a.v.truncate();
    return {base::fromInteger<I>(n), Q{a.v - Rational(n)}};
  }
};

template <>
struct base::Num<Z> : base::NumDefaults<Z> {  // no negate
  // This is plain signed arithmetic without wrapping, so operands must keep the results inside 64
  // bits; the property below draws values of at most a million in magnitude.
  static Z plus(Z a, Z b) { return {a.v + b.v}; }
  static Z minus(Z a, Z b) { return {a.v - b.v}; }
  static Z times(Z a, Z b) { return {a.v * b.v}; }
  static Z abs(Z a) { return {a.v < 0 ? -a.v : a.v}; }
  // The difference of the two comparisons is 1, 0 or -1.
  static Z signum(Z a) { return {(a.v > 0) - (a.v < 0)}; }
  static Z fromInteger(const Integer& n) { return {n.toWrapped<std::int64_t>()}; }
};
template <>
struct base::Real<Z> {
  static Rational toRational(Z a) { return Rational(a.v); }
};
template <>
struct base::Enum<Z> {
  static Z succ(Z a) { return {a.v + 1}; }
  static Z pred(Z a) { return {a.v - 1}; }
  static Z toEnum(std::int64_t n) { return {n}; }
  static std::int64_t fromEnum(Z a) { return a.v; }
};
template <>
struct base::Integral<Z> : base::IntegralDefaults<Z> {
  static std::pair<Z, Z> quotRem(Z a, Z b) {
    // The check must come before the division, because the built-in / and % are undefined for a
    // zero divisor.
    if (b.v == 0) base::divideByZero();
    // Built-in division truncates toward zero, which is what quotRem requires; flooring is left to
    // the derived operations.
    return {{a.v / b.v}, {a.v % b.v}};
  }
  static Integer toInteger(Z a) { return Integer(a.v); }
};

namespace {

QX_PROPERTY(NumTables, DefaultsHelpersDeriveTheMissingOperations) {
  const Rational a = *genRational(), b = *genRational();
  // Q defines no minus, so this result comes from NumDefaults and must match exact subtraction.
  RC_ASSERT(base::minus(Q{a}, Q{b}) == Q{a - b});
  if (b.signum() != 0) RC_ASSERT(base::recip(Q{b}) == Q{b.recip()});
  // The four roundings have only properFraction to work from, and each must match the one that
  // Rational provides itself.
  RC_ASSERT(base::floor<Integer>(Q{a}) == a.floor());
  RC_ASSERT(base::ceiling<Integer>(Q{a}) == a.ceiling());
  RC_ASSERT(base::truncate<Integer>(Q{a}) == a.truncate());
  RC_ASSERT(base::round<Integer>(Q{a}) == a.round());
  // With a narrow target, the whole part that properFraction returns is already cut to 8 bits. The
  // derived rounding must still give the exact rounding cut to the type.
  RC_ASSERT(base::round<std::int8_t>(Q{a}) == a.round().toWrapped<std::int8_t>());

  const auto x = *rc::gen::inRange<std::int64_t>(-1000000, 1000000);
  // Zero divisors are filtered out here and tested separately below.
  const auto y = *rc::gen::suchThat(rc::gen::inRange<std::int64_t>(-1000, 1000),
                                    [](std::int64_t v) { return v != 0; });
  RC_ASSERT(base::negate(Z{x}) == Z{-x});
  // Z supplies only quotRem, so this checks the derived quot, rem, div, mod and divMod against the
  // division laws, over all sign combinations.
  checkDivision(Z{x}, Z{y});
  // The derived flooring division is also compared with the int64 table on the same operands.
  RC_ASSERT(base::div(Z{x}, Z{y}).v == base::div(x, y));
  RC_ASSERT(base::mod(Z{x}, Z{y}).v == base::mod(x, y));
}

TEST(NumTables, DefaultRoundingOfHalves) {
  // With halves the default has to look at whether the whole part is even: 5/2 splits into 2 and
  // 1/2 and stays at 2, while 7/2 splits into 3 and 1/2 and goes to 4. For -1/2 the whole part is
  // 0, so only the fraction carries the sign.
  for (const auto& [v, ro] : std::vector<std::pair<Rational, int>>{
           {Rational(5, 2), 2}, {Rational(-5, 2), -2}, {Rational(7, 2), 4}, {Rational(-1, 2), 0}})
    EXPECT_EQ(base::round<int>(Q{v}), ro);
  // Z checks for zero only in quotRem, so this shows that the failure comes through the derived
  // mod.
  EXPECT_EQ(arithmeticKind([] { (void)base::mod(Z{1}, Z{0}); }), divideByZero);
}

}  // namespace
