// Rational conversion with repeating decimals, division and the inverse conversion. The
// closed forms are checked against a literal long division that records every remainder.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <map>
#include <optional>

#include "qxbase/Error.hpp"
#include "scientific/Support.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;

// Quotients, reciprocals and fromRational are all compared with this text by equality, so the
// wording and its spaces must match the library's message exactly.
const char* const repeatingText =
    "fromRational has been applied to a repeating decimal which can't be represented as a "
    "Scientific! It's better to avoid performing fractional operations on Scientifics and "
    "convert them to other fractional types like Double as early as possible.";

// The long division, step by step, with a map of the remainders met; the limited form when
// `limit` is given. Left results carry the rest.
struct LongDivision {
  Scientific value;
  // Place of the repeating part's first digit, counted from 0 after the decimal point: 1/6 =
  // 0.1666... has index 1. It stays empty when the expansion ends or when the limit stops the
  // division.
  std::optional<std::int64_t> index;
  std::optional<Rational> rest;  // set for a left result
};

// Each turn of the loop keeps |r| = (c + n/d) * 10^e, with c the digits written so far and n what
// is still to be divided. Either a zero digit is opened (c and n times 10, e down by 1) or the
// quotient is moved from n into c. Without a limit it ends because only finitely many remainders
// lie below d.
LongDivision longDivision(const Rational& r, std::optional<std::int64_t> limit) {
  const Integer x = r.numerator(), d = r.denominator();
  Integer c = 0, n = x.abs();
  std::int64_t e = 0;
  std::map<Integer, std::int64_t> seen;
  LongDivision out;
  for (;;) {
    if (n == 0) break;
    // The order of the three checks matters. For 10/11 with limit 2 the digits 9 and 0 bring e to
    // -2 just as remainder 10 comes back; testing the limit first would give a left result instead
    // of 90e-2 with index 0.
    if (auto it = seen.find(n); it != seen.end()) {
      // The exponent stored with a remainder is minus the number of fraction digits written before
      // it. For 1/6, remainder 4 is stored at e = -1 and met again after the digit 6, so the index
      // is 1.
      out.index = -it->second;
      break;
    }
    if (limit && e <= -*limit) {
      // What is left is n/d at scale 10^e. For 7/2 with limit 1, c = 30, e = -1 and n = 10, so the
      // rest is 10 / (2 * 10) = 1/2.
      out.rest = Rational(n, d * tenTo(-e));
      break;
    }
    if (n < d) {
      seen.emplace(n, e);
      c = c * Integer(10);
      e -= 1;
      n = n * Integer(10);
    } else {
      auto [q, rem] = n.quotRem(d);
      c = c + q;
      n = rem;
    }
  }
  // The loop divides the absolute value, so the sign goes back on both the digits and the rest;
  // otherwise their sum would not be r. For -7/2 with limit 1 this gives -30e-1 and -1/2.
  if (x.signum() < 0) {
    c = -c;
    if (out.rest) out.rest = -*out.rest;
  }
  out.value = Scientific(c, e);
  return out;
}

Rational q(std::int64_t x, std::int64_t d) { return Rational(x, d); }

TEST(Repetend, Unlimited) {
  struct Case {
    Rational r;
    Scientific value;
    std::optional<std::int64_t> index;
  };
  // The expected coefficients hold exactly one period after any digits that don't repeat. Zeros
  // inside the period count: 1/101 = 0.00990099... is 99e-4 and 10/11 is 90e-2, not 9e-1.
  const Case cases[] = {
      {q(1, 3), sci(3, -1), 0},
      {q(1, 6), sci(16, -2), 1},
      {q(10, 3), sci(33, -1), 0},
      {q(1, 101), sci(99, -4), 0},
      {q(1, 7), sci(142857, -6), 0},
      {q(-1, 3), sci(-3, -1), 0},
      {q(7, 2), sci(35, -1), std::nullopt},
      {q(1, 4), sci(25, -2), std::nullopt},
      {q(0, 5), sci(0, 0), std::nullopt},
      {q(5, 1), sci(5, 0), std::nullopt},
      {q(10, 11), sci(90, -2), 0},
      {q(1, 12), sci(83, -3), 2},
  };
  for (const auto& c : cases) {
    const auto [v, k] = DS::fromRationalRepetendUnlimited(c.r);
    EXPECT_PRED2(same, v, c.value) << c.value;
    EXPECT_EQ(k, c.index) << c.value;
  }
}

TEST(Repetend, Limited) {
  // EXPECT_TRUE lets the test go on after a failure, so a result on the wrong side is replaced by
  // a default pair rather than dereferenced. The helper for right results does the same.
  auto left = [](std::int64_t l, const Rational& r) {
    const auto res = DS::fromRationalRepetendLimited(l, r);
    EXPECT_TRUE(res.isLeft());
    return res.isLeft() ? *res.leftValue() : std::pair<Scientific, Rational>{};
  };
  auto right = [](std::int64_t l, const Rational& r) {
    const auto res = DS::fromRationalRepetendLimited(l, r);
    EXPECT_TRUE(res.isRight());
    return res.isRight() ? *res.rightValue() : DS::Repetend{};
  };
  // The limit is reached after the step to e = -1 but before the digit 3 is divided out, so the
  // value is still 0 and the rest is the whole 1/3. Limit 2 leaves room to meet remainder 1 again.
  auto [v1, r1] = left(1, q(1, 3));
  EXPECT_PRED2(same, v1, sci(0, -1));
  EXPECT_EQ(r1, q(1, 3));
  auto [v2, k2] = right(2, q(1, 3));
  EXPECT_PRED2(same, v2, sci(3, -1));
  EXPECT_EQ(k2, 0);
  // With limit 0 even the whole part 3 is not divided out: everything stays in the rest.
  auto [v3, r3] = left(0, q(7, 2));
  EXPECT_PRED2(same, v3, sci(0, 0));
  EXPECT_EQ(r3, q(7, 2));
  auto [v4, r4] = left(1, q(-7, 2));
  EXPECT_PRED2(same, v4, sci(-30, -1));
  EXPECT_EQ(r4, q(-1, 2));
  auto [v5, r5] = left(1, q(7, 2));
  EXPECT_PRED2(same, v5, sci(30, -1));
  EXPECT_EQ(r5, q(1, 2));
  auto [v6, k6] = right(2, q(7, 2));
  EXPECT_PRED2(same, v6, sci(35, -1));
  EXPECT_EQ(k6, std::nullopt);
  // Zero has nothing left to divide, so it succeeds even under a negative limit, which would stop
  // any other number at once.
  auto [v7, k7] = right(-5, q(0, 1));
  EXPECT_PRED2(same, v7, sci(0, 0));
  EXPECT_EQ(k7, std::nullopt);
  // The period's last digit is a zero: its remainder is met again before the limit.
  auto [v8, k8] = right(2, q(10, 11));
  EXPECT_PRED2(same, v8, sci(90, -2));
  EXPECT_EQ(k8, 0);
  // A large limit costs nothing when the expansion ends early.
  auto [v9, k9] = right(INT64_MAX, q(1, 7));
  EXPECT_PRED2(same, v9, sci(142857, -6));
  EXPECT_EQ(k9, 0);
  EXPECT_TRUE(DS::fromRationalRepetend(std::nullopt, q(1, 3)).isRight());
  EXPECT_TRUE(DS::fromRationalRepetend(1, q(1, 3)).isLeft());
}

TEST(Repetend, FromRational) {
  EXPECT_PRED2(same, DS::fromRational(q(3, 8)), sci(375, -3));
  EXPECT_PRED2(same, DS::fromRational(q(30, 1)), sci(30, 0));
  EXPECT_PRED2(same, DS::fromRational(q(-1, 2)), sci(-5, -1));
  EXPECT_PRED2(same, DS::unsafeFromRational(q(3, 8)), sci(375, -3));
  EXPECT_EQ(testsupport::contractText([] { DS::fromRational(q(2, 3)); }), repeatingText);
  EXPECT_THROW(DS::unsafeFromRational(q(2, 3)), base::ContractError);
  // A zero denominator fails as the division by zero it is.
  EXPECT_THROW(DS::fromRational(Rational(Integer(1), Integer(0))), base::ArithmeticError);
}

TEST(Repetend, RepeatingFailureCarriesItsSite) {
  // The unary plus turns each captureless lambda into a plain function pointer, giving the list a
  // single element type. The three entry points must all report the same call site, although only
  // the first calls fromRational directly.
  for (auto f : {+[] { DS::fromRational(q(1, 3)); }, +[] { (void)(sci(1, 0) / sci(3, 0)); },
                 +[] { DS::recip(sci(3, 0)); }}) {
    try {
      f();
      ADD_FAILURE() << "no failure";
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), repeatingText);
      // ASSERT rather than EXPECT, because the next check indexes the first site and must not run
      // on an empty list.
      ASSERT_EQ(e.sites().size(), 1u);
      EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "scientific", "Data.Scientific",
                                              "src/Data/Scientific", 326, 23, 326, 28}));
    }
  }
}

TEST(Division, Quotients) {
  struct Case {
    Scientific a, b, want;
  };
  // Exact quotients come out with the fewest fraction digits and an exponent of at most 0: 300 /
  // 15 is 20e0, not 2e1, and 0.6 / 3 is 2e-1. The last row would need a power of ten with 10^12
  // zeros if the dividend were expanded.
  const Case cases[] = {
      {sci(1, 0), sci(4, 0), sci(25, -2)},
      {sci(1, 0), sci(8, 3), sci(125, -6)},
      {sci(-1, 0), sci(4, 0), sci(-25, -2)},
      {sci(3, 2), sci(15, 0), sci(20, 0)},
      {sci(0, 9), sci(7, 0), sci(0, 0)},
      {sci(6, -3), sci(3, 0), sci(2, -3)},
      {sci(600, -3), sci(3, 0), sci(2, -1)},
      {sci(1, -1000000000000), sci(1, 0), sci(1, -1000000000000)},
  };
  for (const auto& c : cases) EXPECT_PRED2(same, c.a / c.b, c.want) << c.a << " / " << c.b;
  EXPECT_PRED2(same, DS::recip(sci(4, 0)), sci(25, -2));
  EXPECT_PRED2(same, DS::recip(sci(-8, -2)), sci(-125, -1));
}

TEST(Division, ZeroDivisorFailsFirst) {
  EXPECT_THROW(sci(1, 0) / sci(0, 5), base::ArithmeticError);
  // Negating this exponent would overflow 64 bits, so the zero coefficient has to be noticed
  // whatever exponent is stored with it.
  EXPECT_THROW(sci(1, 0) / sci(0, INT64_MIN), base::ArithmeticError);
  EXPECT_THROW(DS::recip(sci(0, 0)), base::ArithmeticError);
}

TEST(Division, ToRationalRepetend) {
  EXPECT_EQ(DS::toRationalRepetend(sci(3, -1), 0), q(1, 3));
  // The digits before the index stand once and the others repeat: 0.1 + 6/90 = 15/90 = 1/6.
  EXPECT_EQ(DS::toRationalRepetend(sci(16, -2), 1), q(1, 6));
  EXPECT_EQ(DS::toRationalRepetend(sci(33, -1), 0), q(10, 3));
  EXPECT_EQ(DS::toRationalRepetend(sci(-33, -1), 0), q(-10, 3));
  EXPECT_EQ(DS::toRationalRepetend(sci(30, -2), 1), q(3, 10));
  const char* tooLarge =
      "toRationalRepetend: Repetend index >= than number of digits in the fractional part!";
  const char* negative = "toRationalRepetend: Negative repetend index!";
  // An index must be below the number of fraction digits, so 5e0, which has none, rejects even
  // index 0, and 3e-1 accepts 0 but not 1.
  EXPECT_EQ(testsupport::contractText([] { DS::toRationalRepetend(sci(5, 0), 0); }), tooLarge);
  EXPECT_EQ(testsupport::contractText([] { DS::toRationalRepetend(sci(3, -1), 1); }), tooLarge);
  EXPECT_EQ(testsupport::contractText([] { DS::toRationalRepetend(sci(5, 0), -1); }), negative);
  try {
    DS::toRationalRepetend(sci(3, -1), -1);
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.sites().at(0), (base::CallSite{"error", "scientific", "Data.Scientific",
                                               "src/Data/Scientific", 518, 16, 518, 21}));
  }
  try {
    DS::toRationalRepetend(sci(3, -1), 1);
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.sites().at(0).startLine, 519);
  }
}

// Small rationals, against the step-by-step division.
rc::Gen<Rational> genSmallRational() {
  // inRange leaves out its upper bound, so denominators run from 1 to 399. That rules out zero and
  // keeps each period under 399 digits, short enough for the remainder map.
  return rc::gen::apply([](std::int64_t x, std::int64_t d) { return Rational(x, d); },
                        rc::gen::inRange<std::int64_t>(-5000, 5000),
                        rc::gen::inRange<std::int64_t>(1, 400));
}

QX_PROPERTY(DivisionProperties, ClosedFormsAgreeWithTheLongDivision) {
  const Rational r = *genSmallRational();
  const LongDivision u = longDivision(r, std::nullopt);
  const auto [v, k] = DS::fromRationalRepetendUnlimited(r);
  RC_ASSERT(same(v, u.value));
  RC_ASSERT(k == u.index);
  // Limits from -2 to 11 cover those that stop before any digit and those on either side of the
  // point where a short expansion ends or repeats.
  const std::int64_t l = *rc::gen::inRange<std::int64_t>(-2, 12);
  const LongDivision m = longDivision(r, l);
  const auto res = DS::fromRationalRepetendLimited(l, r);
  RC_ASSERT(res.isLeft() == m.rest.has_value());
  if (res.isLeft()) {
    RC_ASSERT(same(res.leftValue()->first, m.value));
    RC_ASSERT(res.leftValue()->second == *m.rest);
    // A left result must lose nothing: the digits written plus the rest give back the input.
    RC_ASSERT(model(m.value) + *m.rest == r);
  } else {
    RC_ASSERT(same(res.rightValue()->first, m.value));
    RC_ASSERT(res.rightValue()->second == m.index);
  }
  if (k) RC_ASSERT(DS::toRationalRepetend(v, *k) == r);
}

// The fewest fraction digits that hold r exactly, or nothing when its expansion repeats.
std::optional<Scientific> exactDecimal(const Rational& r) {
  Integer d = r.denominator();
  while (d.rem(2) == 0) d = d.quot(2);
  while (d.rem(5) == 0) d = d.quot(5);
  // A decimal expansion ends only when the reduced denominator has no prime factors but 2 and 5.
  // This return must come before the scaling loop, which would never reach denominator 1
  // otherwise.
  if (d != 1) return std::nullopt;
  Rational v = r;
  std::int64_t j = 0;
  while (v.denominator() != 1) v = v * Rational(10), ++j;
  // For 3/8 three multiplications by 10 give 375, hence 375e-3. A whole number takes none and
  // keeps exponent 0, so 30 stays 30e0.
  return Scientific(v.numerator(), -j);
}

QX_PROPERTY(DivisionProperties, QuotientsAgreeWithTheRationals) {
  const Scientific a = *genScientific(), b = *genScientific();
  // A zero divisor is thrown out before the model quotient below is formed, since that would
  // divide by zero too.
  RC_PRE(b.coefficient() != 0);
  const Rational want = model(a) / model(b);
  const std::optional<Scientific> exact = exactDecimal(want);
  if (!exact) {
    RC_ASSERT(testsupport::contractText([&] { (void)(a / b); }) == repeatingText);
    RC_ASSERT(testsupport::contractText([&] { DS::fromRational(want); }) == repeatingText);
  } else {
    RC_ASSERT(same(a / b, *exact));
    RC_ASSERT(same(DS::fromRational(want), *exact));
  }
  if (b.coefficient() != 0) {
    // The reciprocal is judged on its own, as it can repeat when the quotient does not: 3/3 is 1,
    // but 1/3 repeats.
    if (const auto inverse = exactDecimal(model(b).recip()))
      RC_ASSERT(same(DS::recip(b), *inverse));
    else
      RC_ASSERT(testsupport::contractText([&] { DS::recip(b); }) == repeatingText);
  }
}

// Denominators with large prime factors decide at once: no remainder is recorded.
TEST(Division, LargePrimeDenominatorsDoNotHang) {
  const Integer p = big("170141183460469231731687303715884105727");  // 2^127 - 1
  EXPECT_EQ(testsupport::contractText([&] { DS::fromRational(Rational(Integer(1), p)); }),
            repeatingText);
  EXPECT_EQ(testsupport::contractText([&] { (void)(sci(1, 0) / Scientific(p, 3)); }),
            repeatingText);
  EXPECT_TRUE(DS::fromRationalRepetendLimited(50, Rational(Integer(1), p)).isLeft());
  const Rational r(Integer(1), Integer(1000003));
  const auto [v, k] = DS::fromRationalRepetendUnlimited(r);
  EXPECT_EQ(k, 0);
  // The period of a prime other than 2 and 5 divides the prime less one, and here 1000002 / 6 =
  // 166667.
  EXPECT_EQ(v.base10Exponent(), -166667);  // the full period of 1/1000003
  EXPECT_EQ(DS::toRationalRepetend(v, 0), r);
}

}  // namespace
