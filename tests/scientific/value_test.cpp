// The value, its normal form, equality, ordering, hashing, classification and the powers of
// ten.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <compare>
#include <thread>
#include <vector>

#include "scientific/Support.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;

// The entries run from 10^0 to 10^323, so maxExpt, 324, is the first exponent past the table.
TEST(Powers, TableHoldsEveryPowerExactly) {
  const auto& t = Utils::expts10();
  ASSERT_EQ(t.size(), 324u);
  EXPECT_EQ(Utils::maxExpt, 324);
  for (std::int64_t i = 0; i < 324; ++i) EXPECT_EQ(t[i], tenTo(i)) << i;
}

TEST(Powers, MagnitudeInsideAndBeyondTheTable) {
  // 323 is the last exponent in the table and 324 the first beyond it, so both sides of the
  // boundary are checked.
  for (std::int64_t e : {0, 1, 161, 322, 323, 324, 1000})
    EXPECT_EQ(Utils::magnitude<Integer>(e), tenTo(e)) << e;
  // In a machine type the power wraps as that type's multiplication does.
  EXPECT_EQ(Utils::magnitude<std::int64_t>(18), 1000000000000000000LL);
  // 10^19 exceeds the signed maximum, about 9.22·10^18, and wraps to 10^19 - 2^64 =
  // -8446744073709551616.
  EXPECT_EQ(Utils::magnitude<std::int64_t>(19), static_cast<std::int64_t>(10000000000000000000ULL));
  EXPECT_EQ(Utils::magnitude<std::int64_t>(400), 0);  // 2^64 divides 10^400
  // 10^10 less twice 2^32 is 1410065408.
  EXPECT_EQ(Utils::magnitude<std::int32_t>(10), static_cast<std::int32_t>(1410065408));
  // 10^22 is the largest power of ten that a double holds exactly, so plain equality is right
  // here.
  EXPECT_EQ(Utils::magnitude<double>(22), 1e22);
  // A negative exponent breaks the precondition, while one too large to build is a length error;
  // the two failures stay distinct.
  EXPECT_THROW(Utils::magnitude<Integer>(-1), base::ContractError);
  EXPECT_THROW(Utils::magnitude<Integer>(std::int64_t{1} << 40), std::length_error);
}

TEST(Powers, FirstUseFromManyThreadsSeesOneTable) {
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element of seen, which is never resized, and i is captured by
  // value because the loop changes it. The joins must come before the addresses are read.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = &Utils::expts10(); });
  for (auto& t : threads) t.join();
  for (const void* p : seen) EXPECT_EQ(p, seen[0]);
}

// Construction does not normalize: 100·10^0 stays as it is and does not become 1·10^2.
TEST(Value, FieldsAreStoredAsGiven) {
  const Scientific s = DS::scientific(100, 0);
  EXPECT_EQ(DS::coefficient(s), 100);
  EXPECT_EQ(DS::base10Exponent(s), 0);
  EXPECT_TRUE(same(Scientific(), sci(0, 0)));
  const DS::SP p{Integer(12), -3};
  EXPECT_EQ(p.first, 12);
  EXPECT_EQ(p.second, -3);
}

TEST(Value, Normalize) {
  struct Case {
    Scientific in, out;
  };
  // Each trailing zero removed raises the exponent by one: -1200·10^3 loses two and becomes
  // -12·10^5. Zero takes exponent 0 whatever it had before. A coefficient without a trailing zero,
  // such as 15 or INT64_MIN, comes back unchanged.
  const Case cases[] = {
      {sci(0, 5), sci(0, 0)},
      {sci(0, -7), sci(0, 0)},
      {sci(-1200, 3), sci(-12, 5)},
      {sci(15, -1), sci(15, -1)},
      {sci(INT64_MIN, 0), sci(INT64_MIN, 0)},
      {sci(big("123000000000000000000000000000"), -2), sci(123, 25)},
      {sci(big("-10000000000000000000000000000000000000000"), 0), sci(-1, 40)},
      {sci(big("100000000000000000000000000000000000000001"), 7),
       sci(big("100000000000000000000000000000000000000001"), 7)},
  };
  for (const auto& c : cases) EXPECT_PRED2(same, DS::normalize(c.in), c.out) << c.in;
}

TEST(Value, Compare) {
  struct Case {
    Scientific a, b;
    std::weak_ordering want;
  };
  const auto lt = std::weak_ordering::less, gt = std::weak_ordering::greater,
             eq = std::weak_ordering::equivalent;
  // Numbers are compared by value, not by field: 123 is less than 1234·10^-1 = 123.4, and 1·10^0
  // is equivalent to 10·10^-1. The rows with huge exponents need an answer although the power that
  // would align them is too large to build.
  const Case cases[] = {
      {sci(123, 0), sci(1234, -1), lt},
      {sci(-5, 0), sci(-4, 0), lt},
      {sci(0, 0), sci(-1, -9), gt},
      {sci(0, 3), sci(1, -9), lt},
      {sci(1, 1000000000), sci(1, -1000000000), gt},
      {sci(-1, 1000000000), sci(-1, -1000000000), lt},
      {sci(1, 0), sci(10, -1), eq},
      {sci(0, 5), sci(0, -5), eq},
      {sci(1235, -1), sci(123, 0), gt},
      {sci(99, 0), sci(1, 2), lt},
      {sci(1, INT64_MAX), sci(1, INT64_MIN), gt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a <=> c.b, c.want) << c.a << " " << c.b;
    // Comparing 0 with an ordering reverses it, so swapping the operands must give the mirrored
    // result.
    EXPECT_EQ(c.b <=> c.a, 0 <=> (c.a <=> c.b)) << c.a << " " << c.b;
    EXPECT_EQ(c.a == c.b, c.want == eq);
  }
}

// 1·10^0 and 10·10^-1 are equal but stored differently, so the test can tell which argument was
// returned: on a tie max gives the second and min the first. Checking with == would accept either.
TEST(Value, MaxAndMinOfEqualNumbers) {
  const Scientific one = sci(1, 0), ten = sci(10, -1);
  EXPECT_PRED2(same, DS::max(one, ten), ten);
  EXPECT_PRED2(same, DS::min(one, ten), one);
  EXPECT_PRED2(same, DS::max(sci(3, 0), sci(2, 0)), sci(3, 0));
  EXPECT_PRED2(same, DS::min(sci(3, 0), sci(2, 0)), sci(2, 0));
}

TEST(Value, IsIntegerAndIsFloating) {
  struct Case {
    Scientific s;
    bool integer;
  };
  // A negative exponent does not rule out an integer: 120·10^-1 is 12, while 125·10^-1 is 12.5.
  // Zero counts as an integer with any exponent.
  const Case cases[] = {{sci(120, -1), true}, {sci(125, -1), false}, {sci(0, -5), true},
                        {sci(7, 3), true},    {sci(-1, -1), false},  {sci(-100, -2), true}};
  for (const auto& c : cases) {
    EXPECT_EQ(DS::isInteger(c.s), c.integer) << c.s;
    EXPECT_EQ(DS::isFloating(c.s), !c.integer) << c.s;
  }
}

TEST(Value, HashIsTheNormalCoefficientThenTheExponent) {
  const Scientific s = sci(1500, -1);
  // 1500·10^-1 has the normal form 15·10^1, so 15 is hashed with the default salt and the exponent
  // 1 is mixed in after it.
  EXPECT_EQ(base::hash(s), base::mixWord(Integer(15).hashWithSalt(base::defaultSalt), 1));
  // Equal numbers must hash alike whatever their stored form and whatever the salt, or a hash
  // table would miss a key that == accepts.
  for (std::int64_t salt : {std::int64_t{0}, std::int64_t{1}, base::defaultSalt, INT64_MIN})
    EXPECT_EQ(base::hashWithSalt(salt, sci(1, 0)), base::hashWithSalt(salt, sci(10, -1)));
  EXPECT_EQ(std::hash<Scientific>{}(sci(5, 0)), std::hash<Scientific>{}(sci(500, -2)));
}

TEST(Value, ReflectionKeepsTheStoredRepresentation) {
  const DS::Scientific x(Integer(150), -2);
  // The constructor and the field values are both needed below: fromConstrFields takes the two
  // together to rebuild the value.
  const base::Constructor c = base::toConstr(x);
  EXPECT_EQ(c.name(), "Scientific");
  EXPECT_EQ(c.fields(), (std::vector<std::string>{"coefficient", "base10Exponent"}));
  EXPECT_EQ(base::dataTypeOf(x).name(), "Data.Scientific.Scientific");
  const auto fields = base::fieldValues(x);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].as<Integer>(), Integer(150));
  EXPECT_EQ(fields[1].as<std::int64_t>(), -2);
  // Rebuilt from its fields: the same stored fields, not the normal form.
  const DS::Scientific back = base::fromConstrFields<DS::Scientific>(c, fields);
  EXPECT_EQ(back.coefficient(), Integer(150));
  EXPECT_EQ(back.base10Exponent(), -2);
  // A big coefficient travels through its own reflection.
  const Integer big = *Integer::fromString("123456789012345678901234567890");
  const DS::Scientific y(big, 7);
  const DS::Scientific yBack =
      base::fromConstrFields<DS::Scientific>(base::toConstr(y), base::fieldValues(y));
  EXPECT_EQ(yBack.coefficient(), big);
  EXPECT_EQ(yBack.base10Exponent(), 7);
  // The constructor of an Integer does not belong to Scientific, so the rebuild is refused.
  EXPECT_THROW(base::fromConstrFields<DS::Scientific>(base::toConstr(Integer(1)), {}),
               base::ContractError);
}

TEST(Value, CompileTimeEmbeddingKeepsTheStoredFields) {
  EXPECT_EQ(base::lift(sci(150, -2)), "Data::Scientific::Scientific(base::Integer(150L), -2L)");
  // C++ has no plain literal for INT64_MIN, since the minus sign is applied to a number that is
  // already too large. The expected text therefore takes its spelling from base::lift.
  EXPECT_EQ(base::lift(sci(INT64_MIN, INT64_MIN)), "Data::Scientific::Scientific(base::Integer(" +
                                                       base::lift(INT64_MIN) + "), " +
                                                       base::lift(INT64_MIN) + ")");
  // A 30-digit coefficient fits no integer literal, so the text rebuilds it from a string.
  EXPECT_EQ(base::lift(sci(big("-123456789012345678901234567890"), 3)),
            "Data::Scientific::Scientific(*base::Integer::fromString("
            "\"-123456789012345678901234567890\"), 3L)");
  EXPECT_EQ(base::typeName<Scientific>(), "Data::Scientific::Scientific");
}

// The embedded text, compiled back: the same stored fields.
TEST(Value, CompileTimeEmbeddingCompiles) {
  // These two expressions repeat the texts expected by the test above and must be changed together
  // with them.
  const Scientific s = Data::Scientific::Scientific(base::Integer(150L), -2L);
  const Scientific b = Data::Scientific::Scientific(
      *base::Integer::fromString("-123456789012345678901234567890"), 3L);
  EXPECT_PRED2(same, s, sci(150, -2));
  EXPECT_PRED2(same, b, sci(big("-123456789012345678901234567890"), 3));
}

QX_PROPERTY(ValueProperties, OrderAndEqualityFollowTheRationals) {
  const Scientific a = *genScientific();
  // Two independent draws would seldom be equal, so about half the time b is a rewritten: the
  // coefficient times 10^k with the exponent lowered by k, for k from 0 to 29. For example, 5·10^0
  // with k = 2 becomes 500·10^-2.
  const Scientific b = *rc::gen::oneOf(
      genScientific(), rc::gen::apply(
                           [a](int k) {
                             // The same number in another representation.
                             return Scientific(a.coefficient() * tenTo(k), a.base10Exponent() - k);
                           },
                           rc::gen::inRange(0, 30)));
  const Rational x = model(a), y = model(b);
  RC_ASSERT((a <=> b) == (x <=> y));
  RC_ASSERT((a == b) == (x == y));
  RC_ASSERT((a < b) == (x < y));
}

// Numbers whose exponents differ by up to 38 and whose magnitudes are within a few units of
// each other: the bit lengths cannot tell them apart, so the product of one coefficient and
// the power of ten decides, for coefficients of one limb to beyond the stack's room.
QX_PROPERTY(ValueProperties, CloseNumbersOrderExactly) {
  // Counts of 64-bit limbs; the loop below shifts c up by one limb and adds a random word for
  // each.
  const auto limbs = *rc::gen::element<std::size_t>(1, 2, 3, 4, 8, 61, 62, 70);
  Integer c(0);
  for (std::size_t i = 0; i < limbs; ++i)
    c = c.shiftL(64) + Integer(*rc::gen::arbitrary<std::uint64_t>());
  // A zero c would make a zero, and its sign alone could settle the order, so 1 takes its place.
  if (c.signum() == 0) c = 1;
  if (*rc::gen::arbitrary<bool>()) c = -c;
  // The upper bound of inRange is excluded: gap runs from 1 to 38 and delta from -2 to 2.
  const auto gap = *rc::gen::inRange<std::int64_t>(1, 39);
  const auto delta = *rc::gen::inRange<std::int64_t>(-2, 3);
  const auto e = *rc::gen::inRange<std::int64_t>(-50, 50);
  // b equals a + delta·10^(e - gap), so the sign of delta alone decides the order, for negative c
  // as well. With c = 5, e = 0, gap = 2 and delta = -1, a is 5 and b is 499·10^-2 = 4.99, so a is
  // greater.
  const Scientific a = sci(c, e), b = sci(c * tenTo(gap) + delta, e - gap);
  const std::weak_ordering want = delta > 0   ? std::weak_ordering::less
                                  : delta < 0 ? std::weak_ordering::greater
                                              : std::weak_ordering::equivalent;
  RC_ASSERT((a <=> b) == want);
  RC_ASSERT((b <=> a) == 0 <=> want);
  RC_ASSERT((a == b) == (delta == 0));
  RC_ASSERT((a <=> b) == (model(a) <=> model(b)));
}

QX_PROPERTY(ValueProperties, NormalFormIsTheSameNumberWithoutTrailingZeros) {
  const Scientific a = *genScientific();
  const Scientific n = DS::normalize(a);
  // The rational model checks the value without relying on Scientific's own equality, which the
  // next line tests.
  RC_ASSERT(model(n) == model(a));
  RC_ASSERT(n == a);
  // Zero has no last nonzero digit to stop at, so its normal form is fixed by the exponent 0
  // instead.
  if (n.coefficient() == 0)
    RC_ASSERT(n.base10Exponent() == 0);
  else
    RC_ASSERT(n.coefficient().rem(10) != 0);
  // Normalizing a second time must leave both stored fields alone.
  RC_ASSERT(same(DS::normalize(n), n));
  // The number is an integer exactly when its rational has denominator 1.
  RC_ASSERT(DS::isInteger(a) == (model(a).denominator() == 1));
}

}  // namespace
