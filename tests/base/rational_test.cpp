/*
 * Checks exact fractions end to end: reduction to lowest terms, field operations, ordering and
 * hashing, rounding to integers, and conversion to and from double and float. Fixed tables pin the
 * signs, ties and range limits, while properties draw random fractions through genRational and
 * compare results with integer cross products, exact distances or the C library's decimal parser.
 * The nearest-value properties share expectNearest, which converts a floating result back to a
 * fraction and judges it there. It therefore relies on exact construction, subtraction and
 * comparison, which have cases of their own; when several cases fail together, look at those
 * first.
 */
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "base/NumberSupport.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Rational.hpp"
#include "support/Property.hpp"

using base::Integer;
using base::Rational;
using namespace numtest;

namespace {

// Only an ArithmeticError is caught, so any other exception type leaves this helper and fails the
// calling case. ADD_FAILURE records the failure without throwing, so a call that returns normally
// is reported once and the following checks still run.
void expectDivideByZero(const std::function<void()>& f) {
  try {
    f();
    ADD_FAILURE() << "no ArithmeticError thrown";
  } catch (const base::ArithmeticError& e) {
    EXPECT_EQ(e.kind(), base::ArithmeticError::Kind::DivideByZero);
    EXPECT_STREQ(e.what(), "divide by zero");
  }
}

// The gcd test also fixes the form of zero: gcd(0, d) is d, so 0/5 is refused and only 0/1 passes.
bool isReduced(const Rational& r) {
  return r.denominator() > 0 && base::gcd(r.numerator(), r.denominator()) == 1;
}

// The denominator has to come from genNonZero because Rational(n, 0) throws. The pair itself may
// share factors or have a negative denominator; the constructor normalizes it.
rc::Gen<Rational> genRational() {
  return rc::gen::map(
      rc::gen::pair(genInteger(), genNonZero()),
      [](const std::pair<Integer, Integer>& p) { return Rational(p.first, p.second); });
}

// 2^k as a rational, for any sign of k.
Rational scale2(std::int64_t k) { return k >= 0 ? Rational(pow2(k)) : Rational(1, pow2(-k)); }

// The slow exact check that y is the value of the format (double or float) nearest to r,
// ties to even: compare |r - y| with the distances to both neighbours of y in exact
// arithmetic. The largest finite value's upper neighbour is 2^(maxExp + 1), which is where
// overflow to infinity begins; infinity is right exactly when r is at least halfway there.
template <class F>
void expectNearest(const Rational& r, F y) {
  using L = std::numeric_limits<F>;
  const Rational top = Rational(pow2(L::max_exponent));  // 2^1024 or 2^128
  const Rational maxv = Rational::fromDouble(static_cast<double>(L::max()));
  // Distances are measured on magnitudes, so the sign needs its own check. It uses signbit, not y
  // < 0, because a negative r too small for the format must give -0.0, while zero itself must give
  // +0.0.
  const Rational a = r.abs();
  const F m = std::fabs(y);
  RC_ASSERT(std::signbit(y) == (r.signum() < 0));
  // For double the bound is (2^1024 - 2^971 + 2^1024) / 2 = 2^1024 - 2^970. A value exactly there
  // goes to infinity, because the largest finite value has an odd mantissa. The return is needed
  // as fromDouble refuses an infinity.
  if (std::isinf(m)) {
    RC_ASSERT(a >= (maxv + top) * Rational(1, 2));
    return;
  }
  const Rational ry = Rational::fromDouble(static_cast<double>(m));
  // The neighbours are taken in F itself: for a float, the adjacent doubles would be far too
  // close. Widening each one to double afterwards is exact, so fromDouble sees the same value.
  const F below = std::nextafter(m, F(0));
  const F above = std::nextafter(m, L::infinity());
  const Rational rBelow = Rational::fromDouble(static_cast<double>(below));
  // Above the largest finite value nextafter gives infinity, which has no fraction, so the power
  // of two that would come next stands in for it.
  const Rational rAbove =
      std::isinf(above) ? top : Rational::fromDouble(static_cast<double>(above));
  const Rational d = (a - ry).abs();
  // The lowest bit of the encoding is the lowest mantissa bit. Both branches are compiled for
  // either F, and bit_cast needs equal sizes, hence the casts to double and float.
  const bool evenMantissa = sizeof(F) == 8
                                ? (std::bit_cast<std::uint64_t>(static_cast<double>(m)) & 1) == 0
                                : (std::bit_cast<std::uint32_t>(static_cast<float>(m)) & 1) == 0;
  for (const Rational& n : {rBelow, rAbove}) {
    if (n == ry) continue;  // zero has no lower neighbour
    const Rational dn = (a - n).abs();
    // Beating both adjacent values is enough, since every other value of the format lies further
    // away. An equal distance is a tie, which only the even mantissa may win.
    RC_ASSERT(d <= dn);
    if (d == dn) RC_ASSERT(evenMantissa);
  }
}

// ---- Construction and invariants -----------------------------------------------------------

TEST(Rational, KeepsLowestTermsAndAPositiveDenominator) {
  struct Case {
    Integer n, d, num, den;
  };
  // INT64_MIN / -1 is 2^63, one more than a 64-bit integer holds, so normalizing the sign must not
  // wrap. A zero numerator drops whatever denominator it was given.
  const Case cases[] = {
      {6, -4, -3, 2},
      {-6, -4, 3, 2},
      {0, -5, 0, 1},
      {0, pow2(90), 0, 1},
      {7, 1, 7, 1},
      {pow2(100), pow2(98) * 3, 4, 3},
      {INT64_MIN, -1, pow2(63), 1},
      {1, INT64_MIN, -1, pow2(63)},
  };
  for (const auto& c : cases) {
    const Rational r(c.n, c.d);
    EXPECT_EQ(r.numerator(), c.num) << c.n.toString() << "/" << c.d.toString();
    EXPECT_EQ(r.denominator(), c.den) << c.n.toString() << "/" << c.d.toString();
  }
  EXPECT_EQ(Rational(), Rational(0));
  EXPECT_EQ(Rational::fromInteger(5), Rational(10, 2));
  EXPECT_EQ(Rational(Integer(3)).denominator(), 1);
}

TEST(Rational, ZeroDenominatorsAndDivisorsThrowDivideByZero) {
  expectDivideByZero([] { Rational(1, 0); });
  expectDivideByZero([] { Rational(0, 0); });
  expectDivideByZero([] { Rational(pow2(100), 0); });
  expectDivideByZero([] { (void)(Rational(1, 2) / Rational(0)); });
  expectDivideByZero([] { (void)Rational(0).recip(); });
  Rational r(1, 3);
  expectDivideByZero([&] { r /= Rational(); });
  EXPECT_EQ(r, Rational(1, 3));  // untouched, and the process goes on
}

QX_PROPERTY(Rational, FieldOperationsAreExactAndReduced) {
  const Rational x = *genRational(), y = *genRational();
  const Integer &a = x.numerator(), &b = x.denominator(), &c = y.numerator(), &d = y.denominator();
  // p/q == n/m is checked as p*m == n*q: an independent cross-multiplied model.
  const auto same = [](const Rational& r, const Integer& n, const Integer& m) {
    // Nothing is reduced or divided here, so the model stays independent of the code under test
    // and n/m need not be in lowest terms: 1/2 + 1/2 gives the model 4/4 and the result 1/1, and 1
    // * 4 == 4 * 1.
    return r.numerator() * m == n * r.denominator();
  };
  const Rational sum = x + y, diff = x - y, prod = x * y;
  RC_ASSERT(isReduced(sum) && same(sum, a * d + c * b, b * d));
  RC_ASSERT(isReduced(diff) && same(diff, a * d - c * b, b * d));
  RC_ASSERT(isReduced(prod) && same(prod, a * c, b * d));
  // A zero y would make both the division and recip throw.
  if (c.signum() != 0) {
    const Rational quo = x / y;
    RC_ASSERT(isReduced(quo) && same(quo, a * d, b * c));
    RC_ASSERT(isReduced(y.recip()) && y.recip() * y == Rational(1));
  }
  RC_ASSERT(isReduced(-x) && -x + x == Rational(0));
  RC_ASSERT(x.abs() == (x.signum() < 0 ? -x : x));
}

QX_PROPERTY(Rational, OrderingMatchesCrossMultiplication) {
  const Rational x = *genRational(), y = *genRational();
  // Multiplying across keeps the direction of the comparison only because both denominators are
  // positive.
  RC_ASSERT((x <=> y) == (x.numerator() * y.denominator() <=> y.numerator() * x.denominator()));
  RC_ASSERT((x == y) == ((x <=> y) == 0));
  if (x == y) RC_ASSERT(base::hash(x) == base::hash(y));
}

TEST(Rational, HashesByValue) {
  EXPECT_EQ(base::hash(Rational(6, 4)), base::hash(Rational(3, 2)));
  EXPECT_EQ(base::hash(Rational(-6, -4)), base::hash(Rational(3, 2)));
  // Unequal values may share a hash in general; these pairs pin that swapping numerator and
  // denominator, or changing the sign, alters it.
  EXPECT_NE(base::hash(Rational(3, 2)), base::hash(Rational(2, 3)));
  EXPECT_NE(base::hash(Rational(3, 2)), base::hash(Rational(-3, 2)));
}

// ---- Rounding to integers -------------------------------------------------------------------

TEST(Rational, RoundingTable) {
  struct Case {
    Rational r;
    Integer truncate, floor, ceiling, round;
  };
  // Halves round to the even neighbour: 5/2 gives 2 but 7/2 gives 4. The large rows repeat this
  // beyond 64 bits: (2^100 + 3) / 2 is 2^99 + 1.5, which goes to the even 2^99 + 2.
  const Case cases[] = {
      {Rational(7, 2), 3, 3, 4, 4},
      {Rational(-7, 2), -3, -4, -3, -4},
      {Rational(5, 2), 2, 2, 3, 2},
      {Rational(-5, 2), -2, -3, -2, -2},
      {Rational(1, 2), 0, 0, 1, 0},
      {Rational(-1, 2), 0, -1, 0, 0},
      {Rational(3, 2), 1, 1, 2, 2},
      {Rational(-3, 2), -1, -2, -1, -2},
      {Rational(1, 3), 0, 0, 1, 0},
      {Rational(-1, 3), 0, -1, 0, 0},
      {Rational(2, 3), 0, 0, 1, 1},
      {Rational(-2, 3), 0, -1, 0, -1},
      {Rational(4), 4, 4, 4, 4},
      {Rational(-4), -4, -4, -4, -4},
      {Rational(0), 0, 0, 0, 0},
      {Rational(pow2(100) + 1, 2), pow2(99), pow2(99), pow2(99) + 1, pow2(99)},
      {Rational(pow2(100) + 3, 2), pow2(99) + 1, pow2(99) + 1, pow2(99) + 2, pow2(99) + 2},
      {Rational(-pow2(100) - 1, 2), -pow2(99), -pow2(99) - 1, -pow2(99), -pow2(99)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r.numerator().toString() + "/" + c.r.denominator().toString());
    EXPECT_EQ(c.r.truncate(), c.truncate);
    EXPECT_EQ(c.r.floor(), c.floor);
    EXPECT_EQ(c.r.ceiling(), c.ceiling);
    EXPECT_EQ(c.r.round(), c.round);
  }
}

QX_PROPERTY(Rational, RoundingBracketsTheValue) {
  const Rational x = *genRational();
  const Integer f = x.floor(), c = x.ceiling(), r = x.round();
  // Each pair of bounds admits exactly one integer, so floor and ceiling are fully determined here
  // without a second implementation.
  RC_ASSERT(Rational(f) <= x && x < Rational(f + 1));
  RC_ASSERT(Rational(c) >= x && x > Rational(c - 1));
  const Rational dist = (x - Rational(r)).abs();
  RC_ASSERT(dist <= Rational(1, 2));
  // A clear bit 0 means r is even, as a tie requires.
  if (dist == Rational(1, 2)) RC_ASSERT(!r.testBit(0));
  RC_ASSERT(x.truncate() == (x.signum() < 0 ? c : f));
}

// ---- Conversion to and from binary floating point ---------------------------------------------

TEST(Rational, ToDoubleKnownValues) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Rational r;
    double expected;
  };
  // Doubles end at 2^-1074 below and 2^1024 - 2^971 above, and the rows sit on and beside the
  // halfway points. For example, 3 / 2^1076 is 0.75 of the smallest subnormal and rounds up to it,
  // while 2^53 + 1 lies midway between 2^53 and 2^53 + 2 and goes to the even 2^53.
  const Case cases[] = {
      {Rational(1, 10), 0.1},
      {Rational(-1, 10), -0.1},
      {Rational(1, 3), 1.0 / 3.0},
      {Rational(2, 3), 2.0 / 3.0},
      {Rational(22, 7), 22.0 / 7.0},
      {Rational(0), 0.0},
      {Rational(1, pow2(1074)), std::numeric_limits<double>::denorm_min()},
      {Rational(1, pow2(1075)), 0.0},                                        // tie, to even zero
      {Rational(3, pow2(1076)), std::numeric_limits<double>::denorm_min()},  // above the tie
      {Rational(3, pow2(1075)),
       2 * std::numeric_limits<double>::denorm_min()},  // tie 1.5, to even 2
      {Rational(5, pow2(1075)),
       2 * std::numeric_limits<double>::denorm_min()},  // tie 2.5, to even 2
      {Rational(1, pow2(1022)), std::numeric_limits<double>::min()},
      {Rational(pow2(1024) - pow2(970) - 1), std::numeric_limits<double>::max()},
      {Rational(pow2(1024) - pow2(970)), inf},
      {Rational(pow2(1100), 3), inf},
      {Rational(-pow2(1100), 3), -inf},
      {Rational(1, pow2(5000)), 0.0},
      {Rational(pow2(53) + 1), 9007199254740992.0},
      {Rational(pow2(54) + 1, 2), 9007199254740992.0},
      {Rational(pow2(54) + 3, 2), 9007199254740994.0},
      // Just above a tie by less than the 64 bits of quotient the rounding looks at: only
      // the division's remainder shows that the value is not exactly halfway.
      {Rational((pow2(53) + 1) * 3 * pow2(20) + 1, 3 * pow2(20)), 9007199254740994.0},
      {Rational((pow2(53) + 1) * 3 * pow2(20) - 1, 3 * pow2(20)), 9007199254740992.0},
      // Subnormal: just above half the smallest subnormal, rounded once at subnormal precision.
      {Rational(pow2(60) + 1, pow2(1135)), std::numeric_limits<double>::denorm_min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r.numerator().toString() + "/" + c.r.denominator().toString());
    const double d = c.r.toDouble();
    EXPECT_EQ(d, c.expected);
    // Comparing with == treats 0.0 and -0.0 as equal, so the sign is checked separately.
    EXPECT_EQ(std::signbit(d), std::signbit(c.expected));
  }
  const double negTiny = Rational(-1, pow2(5000)).toDouble();
  EXPECT_EQ(negTiny, 0.0);
  EXPECT_TRUE(std::signbit(negTiny));
}

TEST(Rational, ToFloatRoundsOnceFromTheExactValue) {
  const float inf = std::numeric_limits<float>::infinity();
  // 1 + 2^-24 + 2^-60 lies just above the float tie 1 + 2^-24: rounding it straight gives
  // 1 + 2^-23, but through a double (which drops the 2^-60) the tie would go to 1.
  const Rational x = Rational(pow2(60) + pow2(36) + 1, pow2(60));
  EXPECT_EQ(x.toFloat(), 1.0f + std::ldexp(1.0f, -23));
  // Shows that x really tells the two routes apart; without this the line above might pass even
  // with double rounding.
  EXPECT_EQ(static_cast<float>(x.toDouble()), 1.0f);
  struct Case {
    Rational r;
    float expected;
  };
  // The same limits for float: 2^-149 is the smallest value and 2^128 - 2^103 the halfway point to
  // overflow. 2^24 + 3 is a tie between 2^24 + 2 and 2^24 + 4, and the latter is even.
  const Case cases[] = {
      {Rational(1, 10), 0.1f},
      {Rational(1, 3), 1.0f / 3.0f},
      {Rational(-2, 3), -2.0f / 3.0f},
      {Rational(1, pow2(149)), std::numeric_limits<float>::denorm_min()},
      {Rational(1, pow2(150)), 0.0f},
      {Rational(3, pow2(151)), std::numeric_limits<float>::denorm_min()},
      {Rational(pow2(128) - pow2(103) - 1), std::numeric_limits<float>::max()},
      {Rational(pow2(128) - pow2(103)), inf},
      {Rational(-pow2(200)), -inf},
      {Rational(pow2(24) + 1), 16777216.0f},
      {Rational(pow2(24) + 3), 16777220.0f},
      {Rational((pow2(24) + 1) * 3 * pow2(50) + 1, 3 * pow2(50)), 16777218.0f},
      {Rational(pow2(60) + 1, pow2(210)), std::numeric_limits<float>::denorm_min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r.numerator().toString() + "/" + c.r.denominator().toString());
    EXPECT_EQ(c.r.toFloat(), c.expected);
  }
}

// Values spread over the whole double range: subnormal, normal and overflowing.
QX_PROPERTY(Rational, ToDoubleIsTheNearestDouble) {
  const Rational base = *genRational();
  // Zero stays zero under any scaling and would test nothing.
  RC_PRE(base.signum() != 0);
  const auto k = *rc::gen::inRange<std::int64_t>(-1250, 1150);
  const Rational r = base * scale2(k);
  expectNearest(r, r.toDouble());
}

QX_PROPERTY(Rational, ToFloatIsTheNearestFloat) {
  const Rational base = *genRational();
  RC_PRE(base.signum() != 0);
  // The scale passes both ends of the float range, 2^-149 and 2^128, so underflow, subnormals and
  // overflow can all occur.
  const auto k = *rc::gen::inRange<std::int64_t>(-200, 160);
  const Rational r = base * scale2(k);
  expectNearest(r, r.toFloat());
}

// Decimal fractions n / 10^k: glibc's strtod and strtof are an independent exact reference.
QX_PROPERTY(Rational, DecimalFractionsConvertLikeStrtod) {
  const auto n = *rc::gen::arbitrary<std::int64_t>();
  const auto k = *rc::gen::inRange<std::int64_t>(0, 400);
  const Rational r(Integer(n), Integer(10).pow(k));
  const std::string text = std::to_string(n) + "e-" + std::to_string(k);
  // Bits are compared so that the sign of zero counts: -1 / 10^399 must give -0.0, as strtod does.
  RC_ASSERT(std::bit_cast<std::uint64_t>(r.toDouble()) ==
            std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)));
  // strtof parses the text itself; narrowing the strtod result would round twice.
  RC_ASSERT(std::bit_cast<std::uint32_t>(r.toFloat()) ==
            std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)));
}

TEST(Rational, FromDoubleIsExact) {
  EXPECT_EQ(Rational::fromDouble(0.1), Rational(Integer(3602879701896397), pow2(55)));
  EXPECT_EQ(Rational::fromDouble(-2.5), Rational(-5, 2));
  EXPECT_EQ(Rational::fromDouble(1e300), Rational(Integer::fromDouble(1e300)));
  EXPECT_EQ(Rational::fromDouble(std::numeric_limits<double>::denorm_min()),
            Rational(1, pow2(1074)));
  // A fraction has a single zero, so the sign of -0.0 is lost.
  EXPECT_EQ(Rational::fromDouble(-0.0), Rational(0));
  EXPECT_EQ(Rational::fromFloat(0.1f), Rational(13421773, pow2(27)));
  EXPECT_EQ(Rational::fromFloat(std::numeric_limits<float>::max()),
            Rational(pow2(128) - pow2(104)));
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    try {
      (void)Rational::fromDouble(bad);
      ADD_FAILURE() << "no ContractError for " << bad;
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), "base::Rational::fromDouble: argument not finite");
    }
  }
  EXPECT_THROW((void)Rational::fromFloat(std::numeric_limits<float>::infinity()),
               base::ContractError);
}

QX_PROPERTY(Rational, DoublesAndFloatsRoundTripExactly) {
  const auto bits = *rc::gen::arbitrary<std::uint64_t>();
  const auto fbits = *rc::gen::arbitrary<std::uint32_t>();
  const double d = std::bit_cast<double>(bits);
  if (std::isfinite(d)) {
    const Rational r = Rational::fromDouble(d);
    RC_ASSERT(isReduced(r));
    // This must stay ==, not a comparison of bits: -0.0 comes back as 0.0.
    RC_ASSERT(r.toDouble() == d);
    // Every finite double is an integer times a power of two, so after reduction the denominator
    // has a single set bit; for whole numbers it is 1.
    RC_ASSERT(r.denominator().popCount() == 1);  // a power of two
  }
  const float f = std::bit_cast<float>(fbits);
  if (std::isfinite(f)) RC_ASSERT(Rational::fromFloat(f).toFloat() == f);
}

}  // namespace
