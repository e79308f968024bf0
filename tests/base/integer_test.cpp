/*
 * Checks the arbitrary-precision Integer against independent references: fixed tables, a 128-bit
 * machine model, algebraic laws, the C library's decimal conversions and GMP. Much of it turns on
 * a value having an inline form within the signed 64-bit range and a big form beyond it; results
 * must change form exactly at the edges, whichever operation produced them. Tables pin the edge
 * cases, while properties draw operands from shared generators. Two helpers near the top check the
 * type and text of a thrown error. The closing tests turn the roles round and use Integer as the
 * reference for wrapping 64-bit arithmetic.
 */
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <bit>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "base/NumberSupport.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Wrapping.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

using base::Integer;
using namespace numtest;

namespace {

// The optional is dereferenced without a check, so the text must be a valid decimal number.
Integer big(const char* digits) { return *Integer::fromString(digits); }

// Runs f and checks both the kind and the exact text of the error. An exception of another type is
// not caught here and reaches the test framework, which reports it as a failure.
void expectArithmetic(const std::function<void()>& f, base::ArithmeticError::Kind kind,
                      const char* text) {
  try {
    f();
    ADD_FAILURE() << "no ArithmeticError thrown";
  } catch (const base::ArithmeticError& e) {
    EXPECT_EQ(e.kind(), kind);
    // what() gives a char pointer, so the characters have to be compared and not the addresses.
    EXPECT_STREQ(e.what(), text);
  }
}

void expectContract(const std::function<void()>& f, const char* text) {
  try {
    f();
    ADD_FAILURE() << "no ContractError thrown";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), text);
  }
}

// ---- The 64-bit fast path and its edges -------------------------------------------------

TEST(Integer, PromotesAtTheEdgesOfTheMachineRange) {
  // The range is lopsided: -INT64_MIN is 2^63, one more than INT64_MAX. That is why negation, abs,
  // and multiplication or division by -1 overflow for this single value.
  const Integer max = INT64_MAX, min = INT64_MIN;
  EXPECT_TRUE(max.fitsInt64());
  EXPECT_TRUE(min.fitsInt64());
  struct Case {
    Integer value;
    const char* text;
  };
  // Each result lies outside the signed 64-bit range, some by just one. For instance, max * max is
  // 2^126 - 2^64 + 1, and max - min is 2^64 - 1, which would fit an unsigned word but not a signed
  // one.
  const Case cases[] = {
      {max + 1, "9223372036854775808"},
      {min - 1, "-9223372036854775809"},
      {-min, "9223372036854775808"},
      {min.abs(), "9223372036854775808"},
      {min * -1, "9223372036854775808"},
      {max * max, "85070591730234615847396907784232501249"},
      {min * min, "85070591730234615865843651857942052864"},
      {min.quot(-1), "9223372036854775808"},
      {min.div(-1), "9223372036854775808"},
      {min.quotRem(-1).first, "9223372036854775808"},
      {min.divMod(-1).first, "9223372036854775808"},
      {max - min, "18446744073709551615"},
      {Integer(UINT64_MAX), "18446744073709551615"},
      {Integer(std::uint64_t{1} << 63), "9223372036854775808"},
      {max.shiftL(1), "18446744073709551614"},
      {Integer(1).shiftL(63), "9223372036854775808"},
      {Integer(-2).pow(64), "18446744073709551616"},
      {base::gcd(min, 0), "9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(c.value.fitsInt64());
    EXPECT_EQ(c.value.toString(), c.text);
    EXPECT_EQ(Integer::fromString(c.text), c.value);
  }
  // Remainders of the one overflowing machine division are zero, not a fault.
  EXPECT_EQ(min.rem(-1), 0);
  EXPECT_EQ(min.mod(-1), 0);
  EXPECT_EQ(min.quotRem(-1).second, 0);
  EXPECT_EQ(min.divMod(-1).second, 0);
  // The magnitude 2^63 does not fit, but with the minus sign the value is exactly INT64_MIN, so
  // the finished power must be back in the inline form.
  EXPECT_EQ(Integer(-2).pow(63), INT64_MIN);
  EXPECT_TRUE(Integer(-2).pow(63).fitsInt64());
}

TEST(Integer, DemotesWhenABigResultFitsAgain) {
  const Integer over = Integer(INT64_MAX) + 1;  // 2^63
  struct Case {
    Integer value;
    std::int64_t expected;
  };
  // Every operand pair involves a big value while the result fits. For example (over *
  // over).quot(over + over) is 2^126 / 2^64 = 2^62, and over.rem(over - 5) is 5 because the
  // divisor goes in once.
  const Case cases[] = {
      {over - 1, INT64_MAX},
      {-over, INT64_MIN},
      {(over * 3).quot(3) - 1, INT64_MAX},
      {over.shiftR(1), std::int64_t{1} << 62},
      {(over * over).quot(over + over), std::int64_t{1} << 62},
      {over.rem(over - 5), 5},
      {(over + 7) - over, 7},
      {(over | 1) ^ over, 1},
      {over & Integer(INT64_MAX), 0},
      {Integer::fromString("-0009223372036854775808").value(), INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_TRUE(c.value.fitsInt64());
    EXPECT_EQ(c.value, c.expected);
    // A demoted value is indistinguishable from one built inline.
    EXPECT_EQ(base::hash(c.value), base::hash(Integer(c.expected)));
    // Two big values built separately are equal but not identical, as the next test shows, so this
    // would fail if the result had stayed in the big form.
    EXPECT_TRUE(base::identical(c.value, Integer(c.expected)));
  }
}

TEST(Integer, CopiesShareAndMovesEmpty) {
  const Integer a = pow2(100) + 1;
  Integer b = a;
  EXPECT_TRUE(base::identical(a, b));
  // Equal values computed separately do not share storage, so identical tells a copy from a
  // recomputed value.
  EXPECT_FALSE(base::identical(a, pow2(100) + 1));
  EXPECT_EQ(a, pow2(100) + 1);
  Integer c = std::move(b);
  EXPECT_EQ(b, 0);  // NOLINT: a moved-from Integer is zero
  EXPECT_EQ(c, a);
  const Integer& same = c;  // through a reference, so the self-assignment is deliberate
  c = same;                 // self-assignment keeps the value
  EXPECT_EQ(c, a);
  // Before this line c has the value that a holds, and the two may share storage. The addition
  // must give c a value of its own; the text of a, checked last, shows that nothing was written
  // through to it.
  c += 1;
  EXPECT_EQ(c - a, 1);
  EXPECT_EQ(a.toString(), "1267650600228229401496703205377");
}

TEST(Integer, ComparesWithMachineIntegersExactly) {
  // UINT64_MAX is above the signed range and so is held in the big form, yet it must compare
  // exactly with both signed and unsigned machine integers.
  const Integer umax = UINT64_MAX;
  EXPECT_TRUE(umax == UINT64_MAX);
  EXPECT_TRUE(umax > INT64_MAX);
  EXPECT_TRUE(umax + 1 > UINT64_MAX);
  EXPECT_TRUE(umax - 1 < UINT64_MAX);
  EXPECT_TRUE(Integer(-1) < 0u);  // no conversion of -1 to a huge unsigned value
  EXPECT_TRUE(Integer(-1) < UINT64_MAX);
  EXPECT_TRUE(Integer(INT64_MIN) - 1 < INT64_MIN);
  EXPECT_TRUE(Integer(INT64_MAX) + 1 > INT64_MAX);
  EXPECT_TRUE(5 == Integer(5));
  EXPECT_TRUE(4 < Integer(5));
  EXPECT_EQ(Integer(3) <=> 3, std::strong_ordering::equal);
  EXPECT_EQ(-pow2(70) <=> pow2(70), std::strong_ordering::less);
  EXPECT_EQ(pow2(70) <=> pow2(70) - 1, std::strong_ordering::greater);
  EXPECT_EQ(pow2(70) <=> Integer(1), std::strong_ordering::greater);
}

// A 128-bit integer holds every sum, difference and product of two 64-bit values, the largest
// product being 2^126, so the model itself cannot overflow.
QX_PROPERTY(Integer, ArithmeticOnMachineIntegersMatchesWideModel) {
  auto a = testsupport::anyInt64();
  auto b = testsupport::anyInt64();
  const Integer x = a, y = b;
  RC_ASSERT((x + y).toString() == toString(i128(a) + b));
  RC_ASSERT((x - y).toString() == toString(i128(a) - b));
  RC_ASSERT((x * y).toString() == toString(i128(a) * b));
  RC_ASSERT((-x).toString() == toString(-i128(a)));
  RC_ASSERT(x.abs().toString() == toString(a < 0 ? -i128(a) : i128(a)));
  RC_ASSERT((x + y).fitsInt64() == (i128(a) + b >= INT64_MIN && i128(a) + b <= INT64_MAX));
  RC_ASSERT((x <=> y) == (a <=> b));
  RC_ASSERT(x.signum() == (a > 0) - (a < 0));
  if (b != 0) {
    // Dividing in 128 bits keeps INT64_MIN by -1 within range; in 64 bits the model itself would
    // overflow.
    const i128 q = i128(a) / b, r = i128(a) % b;
    // The machine truncates, while div and mod floor. They differ when there is a remainder whose
    // sign is not the divisor's: for -7 by 2 the machine gives -3 and -1, and the adjustment gives
    // -4 and 1.
    const bool adjust = r != 0 && ((r < 0) != (b < 0));
    RC_ASSERT(x.quot(y).toString() == toString(q));
    RC_ASSERT(x.rem(y).toString() == toString(r));
    RC_ASSERT(x.div(y).toString() == toString(adjust ? q - 1 : q));
    RC_ASSERT(x.mod(y).toString() == toString(adjust ? r + b : r));
  }
}

QX_PROPERTY(Integer, RingLawsHoldAcrossSizes) {
  const Integer a = *genInteger(), b = *genInteger(), c = *genInteger();
  RC_ASSERT((a + b) - b == a);
  RC_ASSERT(a + b == b + a);
  RC_ASSERT(a * b == b * a);
  RC_ASSERT(a * (b + c) == a * b + a * c);
  RC_ASSERT((a * b) * c == a * (b * c));
  RC_ASSERT(-(-a) == a);
  RC_ASSERT(a - b == -(b - a));
  // Whether a value fits must follow from the value alone, even when a big operand took part in
  // computing it.
  RC_ASSERT((a + b).fitsInt64() == ((a + b) >= INT64_MIN && (a + b) <= INT64_MAX));
  if (b.signum() != 0) RC_ASSERT((a * b).quot(b) == a);
}

// ---- Division ----------------------------------------------------------------------------

TEST(Integer, DivisionTableForEverySignCombination) {
  const Integer P = pow2(70) + 1;  // 1180591620717411303425 = 3 * 393530540239137101141 + 2
  struct Case {
    Integer a, b;
    Integer quot, rem, div, mod;
  };
  // Columns quot and rem truncate toward zero, so rem takes the dividend's sign; div and mod
  // floor, so mod takes the divisor's. With -5 by P the quotient truncates to 0 but floors to -1,
  // which makes mod the big number P - 5 although the dividend is small.
  const Case cases[] = {
      {7, 2, 3, 1, 3, 1},
      {-7, 2, -3, -1, -4, 1},
      {7, -2, -3, 1, -4, -1},
      {-7, -2, 3, -1, 3, -1},
      {6, 3, 2, 0, 2, 0},
      {-6, 3, -2, 0, -2, 0},
      {6, -3, -2, 0, -2, 0},
      {0, -5, 0, 0, 0, 0},
      {1, 5, 0, 1, 0, 1},
      {-1, 5, 0, -1, -1, 4},
      {P, 3, big("393530540239137101141"), 2, big("393530540239137101141"), 2},
      {-P, 3, big("-393530540239137101141"), -2, big("-393530540239137101142"), 1},
      {P, -3, big("-393530540239137101141"), 2, big("-393530540239137101142"), -1},
      {-P, -3, big("393530540239137101141"), -2, big("393530540239137101141"), -2},
      {5, P, 0, 5, 0, 5},
      {-5, P, 0, -5, -1, P - 5},
      {5, -P, 0, 5, -1, 5 - P},
      {-5, -P, 0, -5, 0, -5},
      {P * P, P, P, 0, P, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.toString() + " by " + c.b.toString());
    EXPECT_EQ(c.a.quot(c.b), c.quot);
    EXPECT_EQ(c.a.rem(c.b), c.rem);
    EXPECT_EQ(c.a.div(c.b), c.div);
    EXPECT_EQ(c.a.mod(c.b), c.mod);
    // The operators follow quot and rem, not the flooring pair.
    EXPECT_EQ(c.a / c.b, c.quot);
    EXPECT_EQ(c.a % c.b, c.rem);
    EXPECT_EQ(c.a.quotRem(c.b), std::make_pair(c.quot, c.rem));
    EXPECT_EQ(c.a.divMod(c.b), std::make_pair(c.div, c.mod));
  }
}

QX_PROPERTY(Integer, DivisionIdentitiesHoldAcrossSizes) {
  const Integer a = *genInteger(), b = *genNonZero();
  const auto [q, r] = a.quotRem(b);
  RC_ASSERT(q * b + r == a);
  // The identity alone would accept many pairs; the bound on the remainder and the rule for its
  // sign leave a single one. For divMod below the sign has to match the divisor instead of the
  // dividend.
  RC_ASSERT(r.abs() < b.abs());
  RC_ASSERT(r.signum() == 0 || r.signum() == a.signum());
  const auto [d, m] = a.divMod(b);
  RC_ASSERT(d * b + m == a);
  RC_ASSERT(m.abs() < b.abs());
  RC_ASSERT(m.signum() == 0 || m.signum() == b.signum());
  RC_ASSERT(a.quot(b) == q);
  RC_ASSERT(a.rem(b) == r);
  RC_ASSERT(a.div(b) == d);
  RC_ASSERT(a.mod(b) == m);
}

TEST(Integer, DivisionByZeroThrowsAndLeavesTheProcessRunning) {
  using K = base::ArithmeticError::Kind;
  // The dividends cover zero, inline values and big values of both signs. GMP answers a zero
  // divisor with a fatal signal, so the divisor has to be checked before GMP is called.
  for (const Integer& a : {Integer(0), Integer(7), Integer(INT64_MIN), pow2(100), -pow2(100)}) {
    SCOPED_TRACE(a.toString());
    const Integer zero = 0;
    expectArithmetic([&] { (void)a.quot(zero); }, K::DivideByZero, "divide by zero");
    expectArithmetic([&] { (void)a.rem(zero); }, K::DivideByZero, "divide by zero");
    expectArithmetic([&] { (void)a.quotRem(zero); }, K::DivideByZero, "divide by zero");
    expectArithmetic([&] { (void)a.div(zero); }, K::DivideByZero, "divide by zero");
    expectArithmetic([&] { (void)a.mod(zero); }, K::DivideByZero, "divide by zero");
    expectArithmetic([&] { (void)a.divMod(zero); }, K::DivideByZero, "divide by zero");
    expectArithmetic([&] { (void)(a / zero); }, K::DivideByZero, "divide by zero");
  }
  EXPECT_EQ(Integer(7).quot(2), 3);  // still alive and computing
}

// ---- Shifts and bits ----------------------------------------------------------------------

TEST(Integer, ShiftsFloorAndRefuseNegativeCounts) {
  struct Case {
    Integer a;
    std::int64_t n;
    Integer left, right;
  };
  // Right shifts round down, not toward zero: -5 by 1 gives -3, and -2^100 - 1 by 100 gives -2
  // because a bit was lost below -1. Once the bits are used up, a negative value stays at -1 and a
  // non-negative one at 0.
  const Case cases[] = {
      {1, 0, 1, 1},
      {5, 1, 10, 2},
      {-5, 1, -10, -3},
      {-1, 10, -1024, -1},
      {-1, 1000, -pow2(1000), -1},
      {7, 63, Integer(7) * pow2(63), 0},
      {-7, 64, Integer(-7) * pow2(64), -1},
      {INT64_MIN, 63, -pow2(126), -1},
      {pow2(100), 100, pow2(200), 1},
      {-pow2(100) - 1, 100, (-pow2(100) - 1) * pow2(100), -2},
      {-pow2(100), 101, -pow2(201), -1},
      {pow2(100), 101, pow2(201), 0},
      {0, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.toString() + " by " + std::to_string(c.n));
    EXPECT_EQ(c.a.shiftL(c.n), c.left);
    EXPECT_EQ(c.a.shiftR(c.n), c.right);
  }
  using K = base::ArithmeticError::Kind;
  // One inline and one big value, because a negative count must be refused for either form.
  for (const Integer& a : {Integer(1), pow2(80)}) {
    expectArithmetic([&] { (void)a.shiftL(-1); }, K::Overflow, "arithmetic overflow");
    expectArithmetic([&] { (void)a.shiftR(-1); }, K::Overflow, "arithmetic overflow");
  }
  // The same count applied to 1 is refused as too large in a later test; zero has no bits to move
  // and must be let through.
  EXPECT_EQ(Integer(0).shiftL(std::int64_t{1} << 40), 0);  // zero never grows
  EXPECT_EQ(Integer(-3).shiftR(INT64_MAX), -1);
}

QX_PROPERTY(Integer, ShiftsAreMultiplicationAndFlooringDivision) {
  const Integer a = *genInteger();
  const auto n = *rc::gen::inRange<std::int64_t>(0, 300);
  RC_ASSERT(a.shiftL(n) == a * pow2(n));
  // This holds for negative values because div floors; quot would be one too high whenever a bit
  // is lost.
  RC_ASSERT(a.shiftR(n) == a.div(pow2(n)));
  RC_ASSERT(a.shiftL(n).shiftR(n) == a);
}

// Negative numbers act as if they had endless one bits to the left. With a = 6 and b = 3, or is 7,
// and is 2 and xor is 5, and 7 + 2 equals 6 + 3.
QX_PROPERTY(Integer, BitwiseOperationsFollowTwosComplement) {
  const Integer a = *genInteger(), b = *genInteger();
  RC_ASSERT(~a == -a - 1);
  RC_ASSERT((a ^ b) == (a | b) - (a & b));
  RC_ASSERT((a & b) + (a | b) == a + b);
  RC_ASSERT(~(a & b) == (~a | ~b));
  RC_ASSERT((a & ~a) == 0);
  RC_ASSERT((a | ~a) == -1);
  const auto i = *rc::gen::inRange<std::uint64_t>(0, 1400);
  // The flooring mod gives 0 or 1 even for negative values, so it can stand for the bit. Positions
  // beyond the top of the number must read as its sign.
  RC_ASSERT(a.testBit(i) == (a.shiftR(static_cast<std::int64_t>(i)).mod(2) == 1));
  RC_ASSERT(a.lowWord() == a.mod(pow2(64)).lowWord());
}

QX_PROPERTY(Integer, BitwiseOperationsOnMachineIntegersMatchTheMachine) {
  auto a = testsupport::anyInt64();
  auto b = testsupport::anyInt64();
  RC_ASSERT((Integer(a) & Integer(b)) == (a & b));
  RC_ASSERT((Integer(a) | Integer(b)) == (a | b));
  RC_ASSERT((Integer(a) ^ Integer(b)) == (a ^ b));
  RC_ASSERT(~Integer(a) == ~a);
  // A negative number has endless one bits, so the count is that of the ones in its complement,
  // negated: -8 has the complement 7 and gives -3.
  RC_ASSERT(Integer(a).popCount() == (a >= 0 ? std::popcount(static_cast<std::uint64_t>(a))
                                             : -std::popcount(static_cast<std::uint64_t>(~a))));
}

TEST(Integer, PopCountAndTestBit) {
  EXPECT_EQ(Integer(0).popCount(), 0);
  EXPECT_EQ(Integer(7).popCount(), 3);
  EXPECT_EQ(Integer(-1).popCount(), 0);
  EXPECT_EQ(Integer(-8).popCount(), -3);
  EXPECT_EQ(pow2(100).popCount(), 1);
  EXPECT_EQ((pow2(100) - 1).popCount(), 100);
  // The complement of -2^100 is 2^100 - 1, which has 100 ones.
  EXPECT_EQ((-pow2(100)).popCount(), -100);
  EXPECT_TRUE(Integer(-1).testBit(5000));
  EXPECT_FALSE(Integer(1).testBit(63));
  EXPECT_TRUE((-pow2(100)).testBit(100));
  EXPECT_FALSE((-pow2(100)).testBit(99));
  EXPECT_TRUE(Integer(INT64_MIN).testBit(63));
}

// ---- Powers, gcd, logarithm ---------------------------------------------------------------

TEST(Integer, PowersAndTheirLimits) {
  EXPECT_EQ(Integer(0).pow(0), 1);
  EXPECT_EQ(Integer(0).pow(5), 0);
  EXPECT_EQ(Integer(2).pow(62), std::int64_t{1} << 62);
  EXPECT_EQ(Integer(2).pow(63), pow2(63));
  EXPECT_EQ(Integer(3).pow(40), big("12157665459056928801"));
  EXPECT_EQ(Integer(10).pow(19), big("10000000000000000000"));
  EXPECT_EQ(Integer(-10).pow(21), big("-1000000000000000000000"));
  EXPECT_EQ(pow2(64).pow(3), pow2(192));
  EXPECT_EQ((-pow2(64)).pow(3), -pow2(192));
  // Bases whose powers never grow, with exponents far beyond any size limit.
  EXPECT_EQ(Integer(1).pow(INT64_MAX), 1);
  // INT64_MAX is odd, so the power keeps the minus sign; one less is even and gives 1. A size
  // estimate made from the exponent alone would wrongly refuse these.
  EXPECT_EQ(Integer(-1).pow(INT64_MAX), -1);
  EXPECT_EQ(Integer(-1).pow(INT64_MAX - 1), 1);
  EXPECT_EQ(Integer(0).pow(INT64_MAX), 0);
  // A negative exponent is a broken contract, unlike a negative shift count, which is reported as
  // an arithmetic overflow.
  expectContract([] { (void)Integer(2).pow(-1); }, "base::Integer::pow: negative exponent");
}

TEST(Integer, SizesThatCannotBeHeldAreRefused) {
  // Expects std::length_error and no other type, so a request too large to represent is told apart
  // from an allocation that failed.
  const auto refused = [](const std::function<void()>& f) { EXPECT_THROW(f(), std::length_error); };
  refused([] { (void)Integer(10).pow(std::int64_t{1} << 62); });
  refused([] { (void)Integer(2).pow(INT64_MAX); });
  refused([] { (void)Integer(3).pow(static_cast<std::int64_t>(Integer::maxBits)); });
  // The power has the magnitude 2^(maxBits + 1), which needs more than maxBits bits.
  refused([] { (void)Integer(-2).pow(static_cast<std::int64_t>(Integer::maxBits) + 1); });
  refused([] { (void)Integer(1).shiftL(std::int64_t{1} << 40); });
  refused([] { (void)pow2(1000).shiftL(static_cast<std::int64_t>(Integer::maxBits)); });
  refused([] { (void)Integer(-1).shiftL(INT64_MAX); });
  EXPECT_EQ(Integer(7) * 6, 42);  // still alive
}

TEST(Integer, GcdTable) {
  struct Case {
    Integer a, b, g;
  };
  // The result is never negative, and gcd(0, 0) is 0. For INT64_MIN with itself the answer is
  // 2^63, which no longer fits the signed word the operands came from.
  const Case cases[] = {
      {0, 0, 0},
      {0, -5, 5},
      {-5, 0, 5},
      {12, -18, 6},
      {-12, -18, 6},
      {17, 5, 1},
      {INT64_MIN, INT64_MIN, pow2(63)},
      {INT64_MIN, 6, 2},
      {pow2(100) * 3, pow2(70) * 9, pow2(70) * 3},
      {-pow2(100), 12, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::gcd(c.a, c.b), c.g) << c.a.toString() << ", " << c.b.toString();
    EXPECT_EQ(base::gcd(c.b, c.a), c.g);
  }
}

QX_PROPERTY(Integer, GcdDividesBothAndIsGreatest) {
  const Integer a = *genInteger(), b = *genInteger(), k = *genNonZero();
  const Integer g = base::gcd(a, b);
  RC_ASSERT(g.signum() >= 0);
  // A zero gcd is allowed just when both numbers are zero. This case is split off because the
  // other branch divides by g.
  if (g.signum() == 0) {
    RC_ASSERT(a == 0 && b == 0);
  } else {
    RC_ASSERT(a.rem(g) == 0 && b.rem(g) == 0);
    // With g divided out nothing common may remain, which is what makes g the greatest divisor and
    // not merely a common one.
    RC_ASSERT(base::gcd(a.quot(g), b.quot(g)) == 1);
  }
  RC_ASSERT(base::gcd(a * k, b * k) == g * k.abs());
}

TEST(Integer, Log10FloorAtPowersOfTen) {
  Integer p = 1;
  // For each k the loop tries 10^k, its successor, its double and 10^(k+1) - 1, all of which have
  // k + 1 digits. An estimate taken from the bit length is likeliest to be off by one at these
  // edges.
  for (std::int64_t k = 0; k <= 400; ++k, p = p * 10) {
    SCOPED_TRACE(k);
    EXPECT_EQ(p.log10Floor(), k);
    EXPECT_EQ((p + 1).log10Floor(), k);
    EXPECT_EQ((p * 10 - 1).log10Floor(), k);
    EXPECT_EQ((p * 2).log10Floor(), k);
  }
  EXPECT_EQ(Integer(INT64_MAX).log10Floor(), 18);
  // 10^18 is the last power of ten below both INT64_MAX and 2^63, while UINT64_MAX is about 1.8 *
  // 10^19 and so gives 19.
  EXPECT_EQ(pow2(63).log10Floor(), 18);
  EXPECT_EQ(Integer(UINT64_MAX).log10Floor(), 19);
  expectContract([] { (void)Integer(0).log10Floor(); },
                 "base::Integer::log10Floor: argument not positive");
  expectContract([] { (void)Integer(-10).log10Floor(); },
                 "base::Integer::log10Floor: argument not positive");
  expectContract([] { (void)(-pow2(90)).log10Floor(); },
                 "base::Integer::log10Floor: argument not positive");
}

QX_PROPERTY(Integer, Log10FloorIsTheDigitCountMinusOne) {
  // Adding 1 after abs keeps the argument positive, which log10Floor requires.
  const Integer a = (*genInteger()).abs() + 1;
  RC_ASSERT(a.log10Floor() == static_cast<std::int64_t>(a.toString().size()) - 1);
  const auto n = *rc::gen::inRange<std::int64_t>(1, 3000);
  RC_ASSERT(pow2(n).log10Floor() == static_cast<std::int64_t>(pow2(n).toString().size()) - 1);
}

// ---- Text ----------------------------------------------------------------------------------

TEST(Integer, ReadsOnlyAnOptionalMinusAndDigits) {
  // The whole text has to match, so blanks, a plus sign, prefixes and fractions are refused. The
  // long entry goes wrong only at its last character, after more digits than 64 bits can hold.
  const char* rejected[] = {"",
                            "-",
                            "+1",
                            " 1",
                            "1 ",
                            "1a",
                            "--1",
                            "0x10",
                            "1.0",
                            "1e3",
                            "- 1",
                            "\xd9\xa1",
                            "12345678901234567890123x",
                            "-+1"};
  for (const char* s : rejected) EXPECT_EQ(Integer::fromString(s), std::nullopt) << s;
  EXPECT_EQ(Integer::fromString("-0"), 0);
  EXPECT_EQ(Integer::fromString("007"), 7);
  EXPECT_EQ(Integer::fromString("-9223372036854775808"), INT64_MIN);
  // Leading zeros do not count toward the size: this text is long, but its value is still small.
  EXPECT_EQ(Integer::fromString("000000000000000000000000000000000000000042"), 42);
  EXPECT_EQ(Integer::fromString("-00012345678901234567890")->toString(), "-12345678901234567890");
  // The view ends after three characters although digits follow in memory, so the reader must
  // respect the length it is given.
  EXPECT_EQ(Integer::fromString(std::string_view("123456", 3)), 123);  // no terminator needed
}

QX_PROPERTY(Integer, TextRoundTrips) {
  const Integer a = *genInteger();
  const std::string s = a.toString();
  RC_ASSERT(Integer::fromString(s) == a);
  RC_ASSERT(s == (a.signum() < 0 ? "-" + a.abs().toString() : s));
  if (a.fitsInt64()) RC_ASSERT(s == std::to_string(a.toWrapped<std::int64_t>()));
}

QX_PROPERTY(Integer, ReadsDigitStringsOfAnyLength) {
  // The upper bound of inRange is exclusive, so '9' + 1 is needed for the digit 9 to be drawn.
  const auto digits = *rc::gen::nonEmpty(
      rc::gen::container<std::string>(rc::gen::inRange('0', static_cast<char>('9' + 1))));
  const bool negative = testsupport::anyBool();
  Integer expected = 0;
  // Rebuilds the value one digit at a time, so 407 passes through 4 and 40. Being independent of
  // the reader's own method, it can serve as the reference for any length.
  for (char c : digits) expected = expected * 10 + (c - '0');
  if (negative) expected = -expected;
  RC_ASSERT(Integer::fromString((negative ? "-" : "") + digits) == expected);
}

// A digit string with one byte that is not a digit, any byte at any place (in a group of eight
// characters or in the tail), is refused.
QX_PROPERTY(Integer, RefusesAnyOtherByteAnywhere) {
  std::string s = *rc::gen::nonEmpty(
      rc::gen::container<std::string>(rc::gen::inRange('0', static_cast<char>('9' + 1))));
  const auto at = *rc::gen::inRange<std::size_t>(0, s.size());
  const auto other = [](char c) { return c < '0' || c > '9'; };
  // The listed bytes include '/' and ':', the direct neighbours of the digit range, and several
  // with the top bit set, which are negative where char is signed.
  s[at] = *rc::gen::suchThat(
      rc::gen::oneOf(rc::gen::element('/', ':', '\x00', ' ', '\x7f', '\x80', '\xfa', '\xff'),
                     rc::gen::arbitrary<char>()),
      other);
  // A minus in front of further digits makes a valid number, so that draw is discarded. A lone
  // minus stays in, because it has to be refused.
  RC_PRE(!(at == 0 && s[0] == '-' && s.size() > 1));  // a sign
  RC_ASSERT(Integer::fromString(s) == std::nullopt);
  RC_ASSERT(Integer::fromString("-" + s) == std::nullopt);
}

// ---- Conversions ---------------------------------------------------------------------------

TEST(Integer, WrapsIntoFixedWidthTypes) {
  // Wrapping keeps the low bits of the two's complement form: 300 becomes 300 - 256 = 44 in eight
  // signed bits, and -(2^64 + 1) leaves a word of ones, which reads as -1 or as UINT64_MAX.
  EXPECT_EQ((pow2(64) + 5).toWrapped<std::uint8_t>(), 5);
  EXPECT_EQ((-(pow2(64) + 1)).toWrapped<std::int64_t>(), -1);
  EXPECT_EQ((-(pow2(64) + 1)).toWrapped<std::uint64_t>(), UINT64_MAX);
  EXPECT_EQ(Integer(-1).toWrapped<std::uint32_t>(), 0xffffffffu);
  EXPECT_EQ(Integer(300).toWrapped<std::int8_t>(), 44);
  EXPECT_EQ(Integer(UINT64_MAX).toWrapped<std::int64_t>(), -1);
  EXPECT_EQ(pow2(63).toWrapped<std::int64_t>(), INT64_MIN);
  EXPECT_EQ((-pow2(200)).lowWord(), 0u);
  EXPECT_TRUE(Integer(UINT64_MAX).fitsUint64());
  EXPECT_FALSE((Integer(UINT64_MAX) + 1).fitsUint64());
  EXPECT_FALSE(Integer(-1).fitsUint64());
  // The magnitude 2^63 + 1 would fit an unsigned word, so the sign has to be looked at as well.
  EXPECT_FALSE((-pow2(63) - 1).fitsUint64());
}

QX_PROPERTY(Integer, WrappingMatchesTheMachineOnWideValues) {
  auto hi = testsupport::anyInt64();
  auto lo = testsupport::anyUint64();
  // The high half is shifted as an unsigned value and combined before turning signed again. This
  // gives hi * 2^64 + lo, the sum formed with Integer below; hi = -1 with every bit of lo set is
  // -1.
  const i128 v =
      static_cast<i128>(static_cast<unsigned __int128>(static_cast<std::uint64_t>(hi)) << 64 | lo);
  const Integer x = Integer(hi).shiftL(64) + Integer(lo);
  RC_ASSERT(x.toString() == toString(v));
  RC_ASSERT(x.toWrapped<std::uint64_t>() == static_cast<std::uint64_t>(v));
  RC_ASSERT(x.toWrapped<std::int32_t>() == static_cast<std::int32_t>(v));
  RC_ASSERT(x.toWrapped<std::uint16_t>() == static_cast<std::uint16_t>(v));
  RC_ASSERT(x.toWrapped<std::int8_t>() == static_cast<std::int8_t>(v));
}

// strtod and strtof round a decimal string correctly: an independent exact reference.
QX_PROPERTY(Integer, ToDoubleAndToFloatRoundLikeAnExactReference) {
  const Integer a = *genInteger();
  const std::string s = a.toString();
  const double d = std::strtod(s.c_str(), nullptr);
  const float f = std::strtof(s.c_str(), nullptr);
  // The bit patterns are compared because == would take -0.0 for 0.0. Each width is read from the
  // text separately, so the float reference is rounded once and does not pass through a double.
  RC_ASSERT(std::bit_cast<std::uint64_t>(a.toDouble()) == std::bit_cast<std::uint64_t>(d));
  RC_ASSERT(std::bit_cast<std::uint32_t>(a.toFloat()) == std::bit_cast<std::uint32_t>(f));
}

TEST(Integer, ToDoubleRoundsHalfwayCasesToEven) {
  struct Case {
    Integer value;
    double expected;
  };
  // From 2^53 on, doubles are 2 apart, so an odd integer is a tie and goes to the even mantissa.
  // At 2^100 they are 2^48 apart, so adding 2^47 is a tie that a single further 1 breaks upward.
  // The largest double is 2^1024 - 2^971, and halfway from it to 2^1024 is 2^1024 - 2^970.
  const Case cases[] = {
      {pow2(53) + 1, 9007199254740992.0},                                      // tie, even below
      {pow2(53) + 3, 9007199254740996.0},                                      // tie, even above
      {pow2(100) + pow2(47), std::ldexp(1.0, 100)},                            // tie at 2^100
      {pow2(100) + pow2(47) + 1, std::ldexp(1.0, 100) + std::ldexp(1.0, 48)},  // sticky bit decides
      {-(pow2(100) + pow2(47) + 1), -(std::ldexp(1.0, 100) + std::ldexp(1.0, 48))},
      {pow2(1024) - pow2(971), std::numeric_limits<double>::max()},
      {pow2(1024) - pow2(970) - 1, std::numeric_limits<double>::max()},
      {pow2(1024) - pow2(970),
       std::numeric_limits<double>::infinity()},  // tie goes up, to infinity
      {pow2(5000), std::numeric_limits<double>::infinity()},
      {-pow2(5000), -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toDouble(), c.expected) << c.value.toString();
  // Rounding once from the exact value: via a double the 2^0 bit would be lost and the
  // float tie would go to even (down); the exact value lies above the tie.
  const Integer x = pow2(60) + pow2(36) + 1;
  EXPECT_EQ(x.toFloat(), std::ldexp(1.0f, 60) + std::ldexp(1.0f, 37));
  EXPECT_EQ(static_cast<float>(x.toDouble()), std::ldexp(1.0f, 60));
  // The largest float is 2^128 - 2^104, so 2^128 - 2^103 is the tie that rounds to infinity and
  // one less still rounds down.
  EXPECT_EQ((pow2(128) - pow2(103)).toFloat(), std::numeric_limits<float>::infinity());
  EXPECT_EQ((pow2(128) - pow2(103) - 1).toFloat(), std::numeric_limits<float>::max());
}

TEST(Integer, FromDoubleTruncatesTowardZero) {
  struct Case {
    double d;
    Integer expected;
  };
  // -2^63 still fits a signed word but 2^63 does not, so the two need different paths although
  // both are exact doubles.
  const Case cases[] = {
      {2.7, 2},
      {-2.7, -2},
      {-0.0, 0},
      {0.9999, 0},
      {-9223372036854775808.0, INT64_MIN},
      {9223372036854775808.0, pow2(63)},
      {1e20, big("100000000000000000000")},
      {-1e20, big("-100000000000000000000")},
      {std::ldexp(1.0, 1023), pow2(1023)},
      {std::numeric_limits<double>::max(), pow2(1024) - pow2(971)},
      {std::numeric_limits<double>::denorm_min(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Integer::fromDouble(c.d), c.expected) << c.d;
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    expectContract([&] { (void)Integer::fromDouble(bad); },
                   "base::Integer::fromDouble: argument not finite");
}

QX_PROPERTY(Integer, FromDoubleIsExactOnIntegralDoubles) {
  auto bits = testsupport::anyUint64();
  const double d = std::bit_cast<double>(bits);
  // Random bit patterns include NaN and the infinities, which fromDouble refuses.
  RC_PRE(std::isfinite(d));
  // Cutting off the fraction leaves no more than 53 significant bits, so converting back is exact.
  // For -0.5 the two sides are 0.0 and -0.0, which == treats as equal.
  RC_ASSERT(Integer::fromDouble(d).toDouble() == std::trunc(d));
}

// ---- Bytes, GMP access, hashing -------------------------------------------------------------

TEST(Integer, MagnitudeBytes) {
  const Integer ten10 = Integer(10).pow(10);
  EXPECT_EQ(ten10.toMagnitudeBytes(), (std::vector<std::uint8_t>{0x02, 0x54, 0x0B, 0xE4, 0x00}));
  EXPECT_EQ(ten10.toMagnitudeBytes(std::endian::little),
            (std::vector<std::uint8_t>{0x00, 0xE4, 0x0B, 0x54, 0x02}));
  // The bytes hold the magnitude alone, so a caller that needs the sign has to keep it separately.
  EXPECT_EQ((-ten10).toMagnitudeBytes(), ten10.toMagnitudeBytes());
  EXPECT_TRUE(Integer(0).toMagnitudeBytes().empty());
  const std::vector<std::uint8_t> padded{0, 0, 0x01, 0x00};
  // Zero bytes at the most significant end add nothing: read from the big end the four bytes are
  // 256. Read from the little end, the 1 stands at the third byte and means 2^16.
  EXPECT_EQ(Integer::fromMagnitudeBytes(padded, false), 256);
  EXPECT_EQ(Integer::fromMagnitudeBytes(padded, true, std::endian::little), -pow2(16));
  // No bytes mean zero, and the negative flag has no effect on it.
  EXPECT_EQ(Integer::fromMagnitudeBytes({}, true), 0);
  const std::vector<std::uint8_t> nine(9, 0xff);
  EXPECT_EQ(Integer::fromMagnitudeBytes(nine, true), -(pow2(72) - 1));
}

QX_PROPERTY(Integer, MagnitudeBytesRoundTrip) {
  const Integer a = *genInteger();
  for (auto order : {std::endian::big, std::endian::little}) {
    const auto bytes = a.toMagnitudeBytes(order);
    RC_ASSERT(Integer::fromMagnitudeBytes(bytes, a.signum() < 0, order) == a);
    // The size is the bit length rounded up to whole bytes, with no padding; zero has no bits and
    // gives no bytes.
    RC_ASSERT(bytes.size() == (a.bitLength() + 7) / 8);
  }
}

// Limbs least significant first, zero limbs at the top ignored, each sign; the inline form
// exactly when the value fits 64 bits.
QX_PROPERTY(Integer, FromLimbsIsTheValueOfTheLimbs) {
  auto limbs = *rc::gen::container<std::vector<std::uint64_t>>(rc::gen::oneOf(
      rc::gen::arbitrary<std::uint64_t>(),
      rc::gen::element<std::uint64_t>(0, 1, INT64_MAX, std::uint64_t{1} << 63, UINT64_MAX)));
  const bool negative = testsupport::anyBool();
  // The member under test is compared with the test support's function of the same name, which the
  // unqualified call on the next line finds.
  const Integer got = Integer::fromLimbs(limbs, negative);
  const Integer want = fromLimbs(limbs, negative);
  RC_ASSERT(got == want);
  RC_ASSERT(got.fitsInt64() == (want >= INT64_MIN && want <= INT64_MAX));
  RC_ASSERT(got.hashWithSalt(7) == want.hashWithSalt(7));
}

TEST(Integer, GmpViewAndCopy) {
  for (const Integer& a :
       {Integer(0), Integer(-42), Integer(INT64_MIN), pow2(90) - 3, -pow2(200)}) {
    const std::string viaGmp = a.withMpz([](mpz_srcptr z) {
      // The size from GMP leaves out the sign and the terminator, hence the 2 extra characters.
      std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
      mpz_get_str(s.data(), 10, z);
      // Copying through c_str() drops the unused tail of the buffer. The text is made inside the
      // callback, so the GMP view is not used after withMpz returns.
      return std::string(s.c_str());
    });
    EXPECT_EQ(viaGmp, a.toString());
    const Integer back = a.withMpz([](mpz_srcptr z) { return Integer::fromMpz(z); });
    EXPECT_EQ(back, a);
    // A small value seen through GMP must come back in the inline form, and a big one in the big
    // form.
    EXPECT_EQ(back.fitsInt64(), a.fitsInt64());
  }
}

TEST(Integer, HashesSmallValuesLikeMachineIntegers) {
  for (std::int64_t v :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
    EXPECT_EQ(base::hash(Integer(v)), base::hash(v));
    EXPECT_EQ(base::hashWithSalt(99, Integer(v)), base::hashWithSalt(99, v));
  }
  const Integer a = pow2(64) + 5;
  // The same number reached by another route must hash alike, since equal values need equal
  // hashes.
  EXPECT_EQ(base::hash(a), base::hash(pow2(64) + 4 + 1));
  EXPECT_NE(base::hash(a), base::hash(-a));
  EXPECT_NE(base::hash(a), base::hash(a + 1));
  // Both numbers have zero low words and a single one bit, so the hash has to reflect the position
  // of the top word too.
  EXPECT_NE(base::hash(pow2(64)), base::hash(pow2(128)));
  EXPECT_NE(base::hashWithSalt(1, a), base::hashWithSalt(2, a));
}

// ---- Wrapping machine arithmetic ------------------------------------------------------------

TEST(Wrapping, WrapsModuloTwoToThe64) {
  EXPECT_EQ(base::wrapAdd(INT64_MAX, 1), INT64_MIN);
  EXPECT_EQ(base::wrapSub(INT64_MIN, 1), INT64_MAX);
  EXPECT_EQ(base::wrapMul(INT64_MAX, 2), -2);
  EXPECT_EQ(base::wrapMul(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(base::wrapNeg(INT64_MIN), INT64_MIN);
  EXPECT_EQ(base::wrapNeg(5), -5);
  EXPECT_EQ(base::wrapShiftL(1, 63), INT64_MIN);
  // Of the two one bits in 3, the upper is pushed out and the lower lands in the sign position.
  EXPECT_EQ(base::wrapShiftL(3, 63), INT64_MIN);
  EXPECT_EQ(base::wrapShiftL(-1, 64), 0);
  EXPECT_EQ(base::wrapShiftR(-8, 1), -4);
  // Counts of 64 and more have a defined result here, unlike the built-in shift: the arithmetic
  // right shift leaves the sign, the left and logical ones leave 0.
  EXPECT_EQ(base::wrapShiftR(-8, 64), -1);
  EXPECT_EQ(base::wrapShiftR(8, 100), 0);
  // The logical shift fills with zeros, so 64 one bits moved by 60 leave four, which is 15.
  EXPECT_EQ(base::wrapShiftRLogical(-1, 60), 15);
  EXPECT_EQ(base::wrapShiftRLogical(-1, 64), 0);
  // Signed overflow is not allowed in a constant expression, so this compiles only if wrapAdd
  // wraps without it.
  static_assert(base::wrapAdd(INT64_MAX, 2) == INT64_MIN + 1);
  using K = base::ArithmeticError::Kind;
  expectArithmetic([] { (void)base::wrapShiftL(1, -1); }, K::Overflow, "arithmetic overflow");
  expectArithmetic([] { (void)base::wrapShiftR(1, -1); }, K::Overflow, "arithmetic overflow");
  expectArithmetic([] { (void)base::wrapShiftRLogical(1, -1); }, K::Overflow,
                   "arithmetic overflow");
}

QX_PROPERTY(Wrapping, AgreesWithBigArithmeticReducedModulo2To64) {
  auto a = testsupport::anyInt64();
  auto b = testsupport::anyInt64();
  RC_ASSERT(base::wrapAdd(a, b) == (Integer(a) + b).toWrapped<std::int64_t>());
  RC_ASSERT(base::wrapSub(a, b) == (Integer(a) - b).toWrapped<std::int64_t>());
  RC_ASSERT(base::wrapMul(a, b) == (Integer(a) * b).toWrapped<std::int64_t>());
  RC_ASSERT(base::wrapNeg(a) == (-Integer(a)).toWrapped<std::int64_t>());
  // The range runs past 63 so that counts as wide as the word or wider are compared too. Integer
  // shifts without losing high bits, and the reduction afterwards cuts the result down to 64.
  const auto n = *rc::gen::inRange<std::int64_t>(0, 70);
  RC_ASSERT(base::wrapShiftL(a, n) == Integer(a).shiftL(n).toWrapped<std::int64_t>());
  RC_ASSERT(base::wrapShiftR(a, n) == Integer(a).shiftR(n).toWrapped<std::int64_t>());
}

}  // namespace
