// Conversions to and from binary floating point and to bounded integers: the screens, the
// tables, and random values against base's conversions.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <bit>
#include <cmath>
#include <limits>

#include "scientific/Support.hpp"
#include "support/Failures.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"

namespace {

using namespace scientific_test;
namespace DS = Data::Scientific;

// The side and the value of a toBoundedRealFloat result, kept together so that a test can check
// both. Left means the size screen answered without converting; right means the value was
// converted, even if that gave infinity or zero.
template <class F>
struct Bounded {
  bool left;
  F value;
};
template <class F>
Bounded<F> bounded(const Scientific& s) {
  const auto r = DS::toBoundedRealFloat<F>(s);
  // leftValue gives a null pointer for a right result, so rightValue is dereferenced only once the
  // left side is ruled out.
  if (r.leftValue()) return {true, *r.leftValue()};
  return {false, *r.rightValue()};
}
// The same float, the sign of a zero included.
template <class F>
bool sameFloat(F a, F b) {
  // == alone would accept -0.0 for 0.0 and reject NaN against NaN, so the sign bit is compared
  // first and NaN has its own clause.
  return std::signbit(a) == std::signbit(b) && (a == b || (std::isnan(a) && std::isnan(b)));
}

TEST(Convert, FromFloatDigits) {
  EXPECT_PRED2(same, DS::fromFloatDigits(0.0), sci(0, 0));
  // The sign of zero is lost here, as an integer coefficient has no negative zero.
  EXPECT_PRED2(same, DS::fromFloatDigits(-0.0), sci(0, 0));
  // The coefficient carries no trailing zeros: 1e2, not 100e0.
  EXPECT_PRED2(same, DS::fromFloatDigits(100.0), sci(1, 2));
  EXPECT_PRED2(same, DS::fromFloatDigits(1.5), sci(15, -1));
  EXPECT_PRED2(same, DS::fromFloatDigits(-2.5), sci(-25, -1));
  // The result holds the shortest digits that read back as the same float, not its exact binary
  // value, which for 0.1f is about 0.10000000149.
  EXPECT_PRED2(same, DS::fromFloatDigits(0.1f), sci(1, -1));
  EXPECT_PRED2(same, DS::fromFloatDigits(0.1), sci(1, -1));
  EXPECT_PRED2(same, DS::fromFloatDigits(5e-324), sci(5, -324));
  // The largest finite double. Its 17 digits become an integer by moving the point 16 places, so
  // the exponent is 308 - 16 = 292.
  EXPECT_PRED2(same, DS::fromFloatDigits(1.7976931348623157e308), sci(17976931348623157, 292));
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(testsupport::contractText([&] { DS::fromFloatDigits(bad); }),
              "Data.Scientific.fromFloatDigits: argument not finite");
}

TEST(Convert, BoundedRealFloatDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Scientific s;
    bool left;
    double want;
  };
  // Zero is right whatever its exponent. On the high side the exponent alone decides: 1e325 is
  // left, while 1e324 and 10^400 with exponent 0 are converted and overflow on the right. On the
  // low side the digits count too: 100000e-328 is 1e-323, which a double can still hold, so it
  // must not be screened to zero.
  const Case cases[] = {
      {sci(0, 5000), false, 0.0},
      {sci(1, 325), true, inf},
      {sci(-1, 325), true, -inf},
      {sci(1, 324), false, inf},
      {sci(1, 310), false, inf},
      {sci(1, -325), true, 0.0},
      {sci(-1, -325), true, -0.0},
      {sci(100000, -328), false, 1e-323},
      {sci(tenTo(400), 0), false, inf},
      {sci(15, -1), false, 1.5},
      {sci(1, 1000000000000000), true, inf},
      {sci(1, -1000000000000000), true, 0.0},
  };
  for (const auto& c : cases) {
    const auto got = bounded<double>(c.s);
    EXPECT_EQ(got.left, c.left) << c.s;
    EXPECT_PRED2(sameFloat<double>, got.value, c.want) << c.s;
  }
  EXPECT_EQ(DS::toRealFloat<double>(sci(1, 400)), inf);
  // The sign survives underflow, so the comparison has to be sameFloat: with == a plain 0.0 would
  // pass.
  EXPECT_PRED2(sameFloat<double>, DS::toRealFloat<double>(sci(-1, -400)), -0.0);
}

TEST(Convert, BoundedRealFloatSingle) {
  const float inf = std::numeric_limits<float>::infinity();
  const auto a = bounded<float>(sci(1, 325));
  EXPECT_TRUE(a.left);
  EXPECT_EQ(a.value, inf);
  // 1e100 is far above the largest float, yet it comes back on the right: the screen uses the same
  // limits for float as for double. The same holds for 1e-100 below.
  const auto b = bounded<float>(sci(1, 100));
  EXPECT_FALSE(b.left);
  EXPECT_EQ(b.value, inf);
  const auto c = bounded<float>(sci(1, -325));
  EXPECT_TRUE(c.left);
  EXPECT_PRED2(sameFloat<float>, c.value, 0.0f);
  const auto d = bounded<float>(sci(1, -100));
  EXPECT_FALSE(d.left);
  EXPECT_PRED2(sameFloat<float>, d.value, 0.0f);
}

TEST(Convert, FloatingOrInteger) {
  using E = base::Either<double, Integer>;
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((DS::floatingOrInteger<double, Integer>(sci(15, -1))), E::left(1.5));
  // A negative exponent does not make a value fractional: 150e-1 is exactly 15, so it goes right.
  EXPECT_EQ((DS::floatingOrInteger<double, Integer>(sci(150, -1))), E::right(Integer(15)));
  EXPECT_EQ((DS::floatingOrInteger<double, Integer>(sci(-150, -1))), E::right(Integer(-15)));
  EXPECT_EQ((DS::floatingOrInteger<double, Integer>(sci(-15, -1))), E::left(-1.5));
  EXPECT_EQ((DS::floatingOrInteger<double, Integer>(sci(0, -3))), E::right(Integer(0)));
  EXPECT_EQ((DS::floatingOrInteger<double, Integer>(sci(3, 2))), E::right(Integer(300)));
  // A 64-bit target wraps in its own arithmetic.
  using W = base::Either<double, std::int64_t>;
  // 10^30 needs 100 bits, so the expected value is its lowest 64 bits read as a signed number.
  EXPECT_EQ((DS::floatingOrInteger<double, std::int64_t>(sci(1, 30))),
            W::right(static_cast<std::int64_t>(tenTo(30).lowWord())));
}

QX_PROPERTY(Convert, DoubleRoundTrip) {
  std::uint64_t bits = *rc::gen::arbitrary<std::uint64_t>();
  const double x = std::bit_cast<double>(bits);
  // Random bits reach subnormals and extreme exponents as readily as ordinary values. About one
  // pattern in 2048 is an infinity or NaN, which fromFloatDigits refuses, and is discarded.
  RC_PRE(std::isfinite(x));
  // x == 0 holds for -0.0 too, which comes back as 0.0, so both zeros expect the positive one.
  RC_ASSERT(sameFloat(DS::toRealFloat<double>(DS::fromFloatDigits(x)), x == 0 ? 0.0 : x));
}

QX_PROPERTY(Convert, FloatRoundTrip) {
  std::uint32_t bits = *rc::gen::arbitrary<std::uint32_t>();
  const float x = std::bit_cast<float>(bits);
  RC_PRE(std::isfinite(x));
  RC_ASSERT(sameFloat(DS::toRealFloat<float>(DS::fromFloatDigits(x)), x == 0 ? 0.0f : x));
}

// The conversion agrees with rounding the exact rational, screened or not.
QX_PROPERTY(Convert, AgreesWithRational) {
  // Exponents from -400 to 400 pass the screens at both ends, so screened and converted values are
  // both drawn.
  const Scientific s = *genScientific(400);
  RC_ASSERT(sameFloat(DS::toRealFloat<double>(s), base::fromRational<double>(model(s))));
  // The expected float is rounded straight from the rational; going through double would round
  // twice and could differ in the last bit.
  RC_ASSERT(sameFloat(DS::toRealFloat<float>(s), base::fromRational<float>(model(s))));
}

// Around the limits of the exact-operand shortcut: the result is still the rounding of the
// exact rational.
TEST(Convert, ShortcutLimits) {
  // Every integer up to 2^53 is exact in a double, and up to 2^24 in a float; 2^53 + 1 and 2^24 +
  // 1 are the first that are not.
  const std::int64_t p53 = std::int64_t{1} << 53, p24 = std::int64_t{1} << 24;
  for (std::int64_t c :
       {p53 - 1, p53, p53 + 1, -p53, -p53 - 1, p24, p24 + 1, std::int64_t{7}, std::int64_t{-3}}) {
    // 10^22 is the largest power of ten a double holds exactly and 10^10 the largest for a float,
    // so the exponents step across both limits in each direction. With two exact operands, a
    // single multiplication or division rounds only once.
    for (std::int64_t e :
         std::initializer_list<std::int64_t>{-23, -22, -11, -10, -1, 0, 1, 10, 11, 22, 23}) {
      const Scientific s = sci(c, e);
      EXPECT_PRED2(sameFloat<double>, DS::toRealFloat<double>(s),
                   base::fromRational<double>(model(s)))
          << c << "e" << e;
      EXPECT_PRED2(sameFloat<float>, DS::toRealFloat<float>(s), base::fromRational<float>(model(s)))
          << c << "e" << e;
    }
  }
}

TEST(BoundedInteger, Table) {
  // Zero fits every type, whatever its exponent.
  EXPECT_EQ(DS::toBoundedInteger<std::int8_t>(sci(0, 5)), std::int8_t{0});
  EXPECT_EQ(DS::toBoundedInteger<std::uint64_t>(sci(0, -7)), 0u);
  EXPECT_EQ(DS::toBoundedInteger<int>(sci(15, -1)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<int>(sci(150, -1)), 15);
  EXPECT_EQ(DS::toBoundedInteger<int>(sci(1200, -2)), 12);
  EXPECT_EQ(DS::toBoundedInteger<std::int8_t>(sci(127, 0)), std::int8_t{127});
  EXPECT_EQ(DS::toBoundedInteger<std::int8_t>(sci(128, 0)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::int8_t>(sci(-128, 0)), std::int8_t{-128});
  EXPECT_EQ(DS::toBoundedInteger<std::int8_t>(sci(-129, 0)), std::nullopt);
  // The coefficient alone would fit: it is the scaled value -130 that falls below -128.
  EXPECT_EQ(DS::toBoundedInteger<std::int8_t>(sci(-13, 1)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::uint8_t>(sci(255, 0)), std::uint8_t{255});
  EXPECT_EQ(DS::toBoundedInteger<std::uint8_t>(sci(-1, 0)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::uint8_t>(sci(25, 1)), std::uint8_t{250});
  EXPECT_EQ(DS::toBoundedInteger<std::uint8_t>(sci(26, 1)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(INT64_MAX, 0)), INT64_MAX);
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(big("9223372036854775808"), 0)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(INT64_MIN, 0)), INT64_MIN);
  EXPECT_EQ(DS::toBoundedInteger<std::uint64_t>(sci(big("18446744073709551615"), 0)), UINT64_MAX);
  EXPECT_EQ(DS::toBoundedInteger<std::uint64_t>(sci(big("18446744073709551616"), 0)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(1, 19)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(1, 325)), std::nullopt);
  // Has to be refused from the exponent alone, since 10 to this power could never be built.
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(1, INT64_MAX)), std::nullopt);
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(1, 18)), 1000000000000000000);
  // The reverse case: the coefficient is far too big for 64 bits, but 10^30 * 10^-12 = 10^18 fits.
  EXPECT_EQ(DS::toBoundedInteger<std::int64_t>(sci(tenTo(30), -12)), 1000000000000000000);
  EXPECT_EQ(DS::toBoundedInteger<std::int16_t>(sci(-32768, 0)), std::int16_t{-32768});
  EXPECT_EQ(DS::toBoundedInteger<std::uint32_t>(sci(big("4294967296"), 0)), std::nullopt);
}

// Against base::Integer's own range test of the exact integral value.
template <class T>
void agreesWithIntegerRange(const Scientific& s) {
  const Rational r = model(s);
  std::optional<T> want;
  // Relies on Rational being in lowest terms: 150e-1 is 150/10, reduced to 15/1, so a denominator
  // of 1 means an integral value.
  if (r.denominator() == Integer(1)) {
    const Integer& n = r.numerator();
    // The bounds are compared as big integers before narrowing, so toWrapped never has anything to
    // wrap.
    if (n >= Integer(std::numeric_limits<T>::min()) && n <= Integer(std::numeric_limits<T>::max()))
      want = n.template toWrapped<T>();
  }
  RC_ASSERT(DS::toBoundedInteger<T>(s) == want);
}

QX_PROPERTY(BoundedInteger, AgreesWithIntegerRange) {
  const Scientific s = *genScientific(25);
  agreesWithIntegerRange<std::int8_t>(s);
  agreesWithIntegerRange<std::uint16_t>(s);
  agreesWithIntegerRange<std::int32_t>(s);
  agreesWithIntegerRange<std::int64_t>(s);
  agreesWithIntegerRange<std::uint64_t>(s);
}

// Conversions and reading in a static object's destructor: the table of powers of ten and the
// parsers (made on first use) are never destroyed.
bool convertsAndReads() {
  // One chain, so the caller gets a single bool and the first mismatch ends it. Besides the
  // conversions it covers showing, reading with spaces and parentheses around a negative number,
  // and refusing "1e", whose exponent has no digits.
  return DS::toRealFloat<double>(sci(12345, -300)) == 1.2345e-296 &&
         DS::toRealFloat<float>(sci(-15, -1)) == -1.5f &&
         DS::toBoundedInteger<std::int64_t>(sci(12345, 3)) == std::int64_t{12345000} &&
         DS::floatingOrInteger<double, std::int64_t>(sci(25, -1)).leftValue() != nullptr &&
         same(DS::fromFloatDigits(0.1), sci(1, -1)) &&
         base::show(sci(12345, -300)) == "1.2345e-296" &&
         base::readMaybe<Scientific>("1.2345e-296") == sci(12345, -300) &&
         base::readMaybe<Scientific>(" (-0.5) ") == sci(-5, -1) &&
         !base::readMaybe<Scientific>("1e");
}

TEST(Convert, ConvertsAndReadsInAStaticObjectsDestructor) {
  // The function is passed, not called: its result matters when it runs during static destruction.
  testsupport::expectRightInStaticDestructor("scientific", convertsAndReads);
}

}  // namespace
