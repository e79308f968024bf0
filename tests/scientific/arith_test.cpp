// Ring operations, the exact rational conversion and the numeric tables.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <stdexcept>
#include <vector>

#include "qxbase/Num.hpp"
#include "scientific/Support.hpp"
#include "support/MemoryLimit.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;

TEST(Arith, ResultsKeepTheSmallerExponentAndAreNotNormalised) {
  struct Case {
    const char* op;
    Scientific a, b, want;
  };
  const Case cases[] = {
      {"+", sci(1, 2), sci(5, 0), sci(105, 0)},
      {"+", sci(5, 0), sci(1, 2), sci(105, 0)},
      {"-", sci(1, 0), sci(1, -1), sci(9, -1)},
      {"+", sci(15, -1), sci(5, -1), sci(20, -1)},
      {"+", sci(1, 0), sci(-1, 0), sci(0, 0)},
      {"+", sci(0, 7), sci(0, 3), sci(0, 3)},
      {"*", sci(2, 3), sci(5, -1), sci(10, 2)},
      {"-", sci(5, 0), sci(1, 2), sci(-95, 0)},
      {"*", sci(-3, INT64_MAX), sci(2, 1), sci(-6, INT64_MIN)},
      {"+", sci(big("99999999999999999999"), 0), sci(1, 0), sci(big("100000000000000000000"), 0)},
  };
  for (const auto& c : cases) {
    const Scientific got = std::string(c.op) == "+"   ? c.a + c.b
                           : std::string(c.op) == "-" ? c.a - c.b
                                                      : c.a * c.b;
    EXPECT_PRED2(same, got, c.want) << c.a << " " << c.op << " " << c.b;
  }
}

TEST(Arith, UnaryOperations) {
  EXPECT_PRED2(same, DS::signum(sci(-250, 9)), sci(-1, 0));
  EXPECT_PRED2(same, DS::signum(sci(0, 9)), sci(0, 0));
  EXPECT_PRED2(same, DS::signum(sci(3, -9)), sci(1, 0));
  EXPECT_PRED2(same, DS::abs(sci(-250, 9)), sci(250, 9));
  EXPECT_PRED2(same, DS::negate(sci(250, -9)), sci(-250, -9));
  EXPECT_PRED2(same, -sci(INT64_MIN, 1), sci(-Integer(INT64_MIN), 1));
  EXPECT_PRED2(same, DS::fromInteger(1200), sci(1200, 0));
}

TEST(Arith, ToRational) {
  EXPECT_EQ(DS::toRational(sci(15, -1)), Rational(3, 2));
  EXPECT_EQ(DS::toRational(sci(12, 2)), Rational(1200));
  EXPECT_EQ(DS::toRational(sci(0, -5)), Rational(0));
  EXPECT_EQ(DS::toRational(sci(-7, -400)), Rational(-7, tenTo(400)));
  // Zero needs no power of ten, even at the extreme exponents.
  EXPECT_EQ(DS::toRational(sci(0, INT64_MIN)), Rational(0));
  EXPECT_THROW(DS::toRational(sci(1, INT64_MIN)), std::length_error);
}

TEST(Arith, PowersThatCannotBeHeldAreRefused) {
  EXPECT_THROW(sci(1, std::int64_t{1} << 62) + sci(1, 0), std::length_error);
  EXPECT_THROW(sci(1, 0) - sci(1, std::int64_t{1} << 62), std::length_error);
  EXPECT_THROW(sci(1, INT64_MAX) + sci(1, INT64_MIN), std::length_error);
  EXPECT_THROW(DS::toRational(sci(1, std::int64_t{1} << 40)), std::length_error);
  // A zero operand is scaled by nothing.
  EXPECT_PRED2(same, sci(0, std::int64_t{1} << 62) + sci(1, 0), sci(1, 0));
  EXPECT_PRED2(same, sci(3, INT64_MIN) + sci(0, INT64_MAX), sci(3, INT64_MIN));
}

// Twelve bytes of text whose sum needs a coefficient of about 415 MB: with 64 MiB to spare,
// the failure reaches the caller as std::bad_alloc instead of ending the process, and so do
// the other operations that build large powers of ten.
TEST(Arith, RunningOutOfMemoryThrowsBadAlloc) {
  if (!testsupport::memoryLimitsApply()) GTEST_SKIP() << "address-space limits do not apply";
  const Scientific a = *base::readMaybe<Scientific>("1e1000000000");
  // The shared table of powers of ten is built on first use and kept: build it here first.
  EXPECT_PRED2(same, sci(1, 400) + sci(1, 0), sci(tenTo(400) + 1, 0));
  const auto intact = [a] { return same(a, sci(1, 1'000'000'000)); };
  const std::vector<testsupport::MemoryProbe> probes = {
      {"a + 1", [a] { return (a + sci(1, 0)).coefficient().signum() > 0; }, intact},
      {"1 - a", [a] { return (sci(1, 0) - a).coefficient().signum() < 0; }, intact},
      {"toRational a", [a] { return DS::toRational(a).numerator().signum() > 0; }, intact},
      {"toRational 1e-1000000000",
       [] { return DS::toRational(sci(1, -1'000'000'000)).denominator().signum() > 0; }},
  };
  EXPECT_EXIT(
      testsupport::runProbesAndExit(std::size_t{64} << 20, probes, testsupport::failsCleanly),
      ::testing::ExitedWithCode(0), "");
}

// The big-integer work written directly against GMP (removing every factor of ten from a
// coefficient; searching the period of a repeating expansion, whose running remainder grows
// to the size of the denominator) when memory runs out: each completes with the value it
// gives without a limit, or throws std::bad_alloc with its operands intact and nothing leaked,
// wherever the limit falls.
TEST(Arith, FactorRemovalAndPeriodSearchFailCleanlyWhereverMemoryEnds) {
  if (!testsupport::memoryLimitsApply()) GTEST_SKIP() << "address-space limits do not apply";
  const Integer digits = Integer(7).pow(100'000);  // about 35 KB
  const Scientific trailing = sci(digits * tenTo(3'000), -5);
  const Scientific normal = DS::normalize(trailing);
  ASSERT_PRED2(same, normal, sci(digits, 2'995));
  // 1 / 3^40000 (19,085 digits): a period far beyond the 20,000 digits searched.
  const Integer power = Integer(3).pow(40'000);
  const Rational third(Integer(1), power);
  const DS::Limited limited = DS::fromRationalRepetendLimited(20'000, third);
  ASSERT_TRUE(limited.isLeft());
  const auto intact = [&] {
    return same(trailing, sci(digits * tenTo(3'000), -5)) && third.denominator() == power &&
           power == Integer(3).pow(40'000);
  };
  const std::vector<testsupport::MemoryProbe> normalizing = {
      {"normalize", [&] { return same(DS::normalize(trailing), normal); }, intact}};
  testsupport::expectCleanFailureWhereverMemoryEnds(normalizing, std::size_t{32} << 10,
                                                    std::size_t{512} << 10);
  const std::vector<testsupport::MemoryProbe> searching = {
      {"fromRationalRepetendLimited",
       [&] { return DS::fromRationalRepetendLimited(20'000, third) == limited; }, intact}};
  testsupport::expectCleanFailureWhereverMemoryEnds(searching, std::size_t{4} << 10,
                                                    std::size_t{64} << 10);
}

TEST(Arith, NumericTables) {
  static_assert(base::NumType<Scientific> && base::RealType<Scientific> &&
                base::FractionalType<Scientific> && base::RealFracType<Scientific>);
  EXPECT_PRED2(same, base::plus(sci(1, 0), sci(1, -1)), sci(11, -1));
  EXPECT_PRED2(same, base::fromInteger<Scientific>(7), sci(7, 0));
  EXPECT_EQ(base::toRational(sci(25, -2)), Rational(1, 4));
  EXPECT_PRED2(same, base::divide(sci(1, 0), sci(4, 0)), sci(25, -2));
  EXPECT_PRED2(same, base::fromRational<Scientific>(Rational(3, 8)), sci(375, -3));
  EXPECT_EQ(base::round<int>(sci(25, -1)), 2);
  EXPECT_EQ(base::floor<Integer>(sci(-25, -1)), -3);
}

QX_PROPERTY(ArithProperties, RingOperationsAgreeWithTheRationals) {
  const Scientific a = *genScientific(), b = *genScientific();
  RC_ASSERT(model(a + b) == model(a) + model(b));
  RC_ASSERT(model(a - b) == model(a) - model(b));
  RC_ASSERT(model(a * b) == model(a) * model(b));
  RC_ASSERT(model(-a) == -model(a));
  RC_ASSERT(model(DS::abs(a)) == model(a).abs());
  RC_ASSERT(model(DS::signum(a)) == Rational(model(a).signum()));
  RC_ASSERT(DS::toRational(a) == model(a));
  // The exponent of a sum or difference is the smaller one.
  const std::int64_t e = std::min(a.base10Exponent(), b.base10Exponent());
  RC_ASSERT((a + b).base10Exponent() == e);
  RC_ASSERT((a - b).base10Exponent() == e);
}

}  // namespace
