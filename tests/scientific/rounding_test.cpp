// Rounding to integers: the three paths, the tables, machine-integer targets, and random
// values against the rational model.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <chrono>
#include <random>

#include "scientific/Support.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;

// Field order matters: roundAll and the braced rows below fill the four results by position, as
// truncate, floor, ceiling, round.
struct Rounded {
  Integer truncate, floor, ceiling, round;
  friend bool operator==(const Rounded&, const Rounded&) = default;
};

Rounded roundAll(const Scientific& s) {
  return {DS::truncate<Integer>(s), DS::floor<Integer>(s), DS::ceiling<Integer>(s),
          DS::round<Integer>(s)};
}

// Lets a failed EXPECT_EQ show all four results, in field order.
std::ostream& operator<<(std::ostream& os, const Rounded& r) {
  return os << r.truncate.toString() << " " << r.floor.toString() << " " << r.ceiling.toString()
            << " " << r.round.toString();
}

TEST(Rounding, Table) {
  struct Case {
    Scientific s;
    Rounded want;  // truncate, floor, ceiling, round
  };
  // Ties go to the even neighbour: 25·10^-1 is 2.5 and rounds to 2, while 35·10^-1 is 3.5 and
  // rounds to 4. 251·10^-2 lies just past the tie, so it gives 3. A very negative exponent alone
  // does not mean a tiny value: 10^400·10^-400 is exactly 1 in all four.
  const Case cases[] = {
      {sci(-25, -1), {-2, -3, -2, -2}},      {sci(25, -1), {2, 2, 3, 2}},
      {sci(35, -1), {3, 3, 4, 4}},           {sci(-35, -1), {-3, -4, -3, -4}},
      {sci(26, -1), {2, 2, 3, 3}},           {sci(24, -1), {2, 2, 3, 2}},
      {sci(-26, -1), {-2, -3, -2, -3}},      {sci(5, -1), {0, 0, 1, 0}},
      {sci(15, -1), {1, 1, 2, 2}},           {sci(250, -2), {2, 2, 3, 2}},
      {sci(251, -2), {2, 2, 3, 3}},          {sci(12, 2), {1200, 1200, 1200, 1200}},
      {sci(7, -400), {0, 0, 1, 0}},          {sci(-7, -400), {0, -1, 0, 0}},
      {sci(0, -400), {0, 0, 0, 0}},          {sci(3, -324), {0, 0, 1, 0}},
      {sci(tenTo(400), -400), {1, 1, 1, 1}}, {sci(-5, -1), {0, -1, 0, 0}},
      {sci(-20, -1), {-2, -2, -2, -2}},
  };
  for (const auto& c : cases) EXPECT_EQ(roundAll(c.s), c.want) << c.s;
}

TEST(Rounding, ProperFraction) {
  struct Case {
    Scientific s;
    Integer n;
    Scientific rest;
  };
  // The fraction keeps the exponent and sign of the input: -15·10^-1 splits into -1 and -5·10^-1.
  // A zero fraction keeps the exponent -400 too, but an input with a positive exponent leaves
  // 0·10^0.
  const Case cases[] = {
      {sci(-15, -1), -1, sci(-5, -1)}, {sci(15, -1), 1, sci(5, -1)},
      {sci(12, 2), 1200, sci(0, 0)},   {sci(7, -400), 0, sci(7, -400)},
      {sci(0, -400), 0, sci(0, -400)}, {sci(tenTo(400), -400), 1, sci(0, -400)},
  };
  for (const auto& c : cases) {
    const auto [n, rest] = DS::properFraction<Integer>(c.s);
    EXPECT_EQ(n, c.n) << c.s;
    EXPECT_PRED2(same, rest, c.rest) << c.s;
  }
}

TEST(Rounding, MachineTargetsWrap) {
  EXPECT_EQ(DS::round<int>(sci(35, -1)), 4);
  EXPECT_EQ(DS::floor<std::int8_t>(sci(-35, -1)), -4);
  // 300 in eight bits, and 10^20 in 64 bits, as their conversions and products wrap.
  EXPECT_EQ(DS::truncate<std::uint8_t>(sci(3, 2)), 44);
  // 10^20 less five times 2^64 is 7766279631452241920, which the low word holds.
  EXPECT_EQ(DS::truncate<std::int64_t>(sci(1, 20)),
            static_cast<std::int64_t>(Integer(10).pow(20).lowWord()));
  // 2^1000 divides 10^1000, so the low 64 bits are all zero.
  EXPECT_EQ(DS::ceiling<std::uint64_t>(sci(1, 1000)), 0u);
  // The whole part of -1.25 is cut toward zero, giving -1 and not the floor, -2.
  EXPECT_EQ(DS::properFraction<int>(sci(-125, -2)).first, -1);
}

TEST(Rounding, TinyValuesBuildNoPower) {
  // 10^1000000000000 cannot be held; the tiny path never asks for it.
  const Scientific tiny = sci(123, -1000000000000);
  EXPECT_EQ(roundAll(tiny), (Rounded{0, 0, 1, 0}));
  // INT64_MIN has no positive counterpart in 64 bits, so this exponent cannot simply be negated to
  // get a digit count.
  EXPECT_EQ(roundAll(sci(-1, INT64_MIN)), (Rounded{0, -1, 0, 0}));
  EXPECT_PRED2(same, DS::properFraction<Integer>(tiny).second, tiny);
  // An integer too large to hold is refused in a big-integer target.
  EXPECT_THROW(DS::truncate<Integer>(sci(1, 1000000000000)), std::length_error);
}

QX_PROPERTY(RoundingProperties, AgreeWithTheRationals) {
  const Scientific s = *genScientific(30);
  const Rational r = model(s);
  RC_ASSERT(roundAll(s) == (Rounded{r.truncate(), r.floor(), r.ceiling(), r.round()}));
  const auto [n, rest] = DS::properFraction<Integer>(s);
  // The two parts must add up to the input exactly. The next two checks fix which split it is:
  // whole part cut toward zero, and a fraction that is zero or has the input's sign.
  RC_ASSERT(Rational(n) + model(rest) == r);
  RC_ASSERT(n == r.truncate());
  RC_ASSERT(rest.coefficient().signum() * r.signum() >= 0);
  // The exact result is reduced to its low 64 bits, so the check also holds for values that wrap.
  RC_ASSERT(DS::round<std::int64_t>(s) == static_cast<std::int64_t>(r.round().lowWord()));
}

// Random values of every size of coefficient and exponent through division and rounding:
// every call ends quickly, with a result or a documented failure.
TEST(Rounding, RandomValuesThroughDivisionAndRoundingEndQuickly) {
  // A fixed seed makes the engine give the same sequence in every run.
  std::mt19937_64 rng(20261214);
  auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  auto coefficient = [&] {
    // The shift of 0 to 63 bits spreads the sizes: a shift of 63 leaves only 0 or -1, so zero
    // coefficients and zero divisors do occur.
    Integer c(static_cast<std::int64_t>(rng()) >> pick(0, 63));
    for (int limbs = static_cast<int>(pick(0, 3)); limbs > 0; --limbs)
      c = c * Integer(rng()) + Integer(rng() >> 1);
    // About a quarter of the draws are multiplied by a power up to 10^40, which gives them
    // trailing zeros.
    return c * tenTo(pick(0, 3) == 0 ? pick(0, 40) : 0);
  };
  // Mixes small exponents with arbitrary 64-bit ones and the two ends of the range.
  auto exponent = [&]() -> std::int64_t {
    switch (pick(0, 4)) {
      case 0:
        return pick(-30, 30);
      case 1:
        return pick(-400, 400);
      case 2:
        return static_cast<std::int64_t>(rng());
      case 3:
        return pick(0, 1) ? INT64_MIN : INT64_MAX;
      default:
        return pick(-100000, 100000);
    }
  };
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    const Scientific a(coefficient(), exponent()), b(coefficient(), exponent());
    // Only the listed failures are accepted; another exception type escapes and fails the test.
    try {
      (void)(a / b);
    } catch (const base::ContractError&) {
    } catch (const base::ArithmeticError&) {
    } catch (const std::length_error&) {
    }
    try {
      (void)roundAll(a);
      (void)DS::properFraction<std::int64_t>(a);
    } catch (const std::length_error&) {
    }
    // The digit limit may be negative, and a zero denominator is replaced by 7 so that the
    // Rational can be built.
    try {
      (void)DS::fromRationalRepetendLimited(
          pick(-3, 60),
          Rational(a.coefficient(), b.coefficient() == 0 ? Integer(7) : b.coefficient()));
    } catch (const std::length_error&) {
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
