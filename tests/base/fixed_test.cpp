// Fixed-point numbers against an exact rational model, and their text forms.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/NumTablesSupport.hpp"
#include "qxbase/Fixed.hpp"
#include "support/Property.hpp"

using base::Integer;
using base::Milli;
using base::Pico;
using base::Rational;
using namespace numtest;

namespace base {
// googletest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Fixed. It prints the full form, so a failed comparison shows every decimal place.
template <class R>
void PrintTo(const Fixed<R>& x, std::ostream* os) {
  *os << showFixed(false, x);
}
}  // namespace base

namespace {

template <class F>
rc::Gen<F> genFixed() {
  // The constructor takes a count of units, not a whole value: n = 1500 gives the Milli 1.5.
  return rc::gen::map(genInteger(), [](const Integer& n) { return F(n); });
}

// Every operation against the exact value: + and - exact, *, / and fromRational the exact
// result rounded down to a unit, divMod_ a flooring quotient with the divisor's sign on the
// remainder, and the ordering that of the values.
template <class F>
void checkAgainstRationals() {
  const F a = *genFixed<F>(), b = *genFixed<F>();
  const Rational x = base::toRational(a), y = base::toRational(b);
  const Rational unit(1, F::resolution);
  // v / unit is the number of units in v, and floor goes towards negative infinity: for Milli,
  // -1/3 is -333.33... units, which becomes -334, so -0.334.
  const auto floorToUnit = [&](const Rational& v) { return Rational((v / unit).floor()) * unit; };
  RC_ASSERT(x == Rational(a.count(), Integer(F::resolution)));
  RC_ASSERT(base::toRational(base::plus(a, b)) == x + y);
  RC_ASSERT(base::toRational(base::minus(a, b)) == x - y);
  RC_ASSERT(base::toRational(base::negate(a)) == -x);
  RC_ASSERT(base::toRational(base::abs(a)) == x.abs());
  RC_ASSERT(base::toRational(base::signum(a)) == Rational(x.signum()));
  RC_ASSERT(base::toRational(base::times(a, b)) == floorToUnit(x * y));
  RC_ASSERT((a < b) == (x < y));
  RC_ASSERT((a == b) == (x == y));
  // x is already a whole number of units, so nothing is rounded and the round trip must be exact;
  // r below can fall between two units.
  RC_ASSERT(base::fromRational<F>(x) == a);
  const Rational r = *genRational();
  RC_ASSERT(base::toRational(base::fromRational<F>(r)) == floorToUnit(r));
  // The model cannot divide by zero either, so such draws skip this block; DivisionByZero covers
  // them.
  if (y.signum() != 0) {
    RC_ASSERT(base::toRational(base::divide(a, b)) == floorToUnit(x / y));
    RC_ASSERT(base::toRational(base::recip(b)) == floorToUnit(y.recip()));
    const auto [q, m] = base::divMod_<Integer>(a, b);
    RC_ASSERT(q == (x / y).floor());
    RC_ASSERT(base::toRational(m) == x - Rational(q) * y);
    // The product is also zero when the remainder is, which has no sign to compare. Together with
    // the bound on its size below, this leaves only one possible quotient.
    RC_ASSERT(base::toRational(m).signum() * y.signum() >= 0);
    RC_ASSERT(base::toRational(m).abs() < y.abs());
    RC_ASSERT(base::mod_(a, b) == m);
    RC_ASSERT(base::div_<Integer>(a, b) == q);
  }
}

QX_PROPERTY(Fixed, PicoMatchesTheRationalModel) { checkAgainstRationals<Pico>(); }
QX_PROPERTY(Fixed, MilliMatchesTheRationalModel) { checkAgainstRationals<Milli>(); }
// Uni has a resolution of 1, so here rounding down to a unit means rounding down to a whole
// number.
QX_PROPERTY(Fixed, UniMatchesTheRationalModel) { checkAgainstRationals<base::Uni>(); }

TEST(Fixed, RoundingIsDownward) {
  const Milli thousandth(1), half(500);
  EXPECT_EQ(thousandth * half, Milli(0));
  // The exact product is -0.0005, which lies between -0.001 and 0; rounding towards zero would
  // give 0 here.
  EXPECT_EQ(-thousandth * half, Milli(-1));
  EXPECT_EQ(Milli(1000) / Milli(3000), Milli(333));
  EXPECT_EQ(Milli(-1000) / Milli(3000), Milli(-334));
  EXPECT_EQ(Milli(3000).recip(), Milli(333));
  EXPECT_EQ(base::fromRational<Milli>(Rational(-1, 3)), Milli(-334));
  // fromInteger takes a value and scales it by the resolution, while the constructor takes the
  // count as it is.
  EXPECT_EQ(base::fromInteger<Pico>(Integer(2)), Pico(Integer(2000000000000)));
  // The sign comes back as the value -1, which is 1000 units of Milli, not as a count of -1.
  EXPECT_EQ(base::signum(Milli(-7)), Milli(-1000));
  // divMod_ of 7 seconds by 2.5: 2 and 2; of -7 seconds: -3 and 0.5.
  EXPECT_EQ(base::divMod_<int>(Pico(7000000000000), Pico(2500000000000)),
            std::make_pair(2, Pico(2000000000000)));
  // -7 = -3 * 2.5 + 0.5; a truncating division would give -2 and -2 instead.
  EXPECT_EQ(base::divMod_<int>(Pico(-7000000000000), Pico(2500000000000)),
            std::make_pair(-3, Pico(500000000000)));
}

TEST(Fixed, DivisionByZero) {
  // one is a single unit, 10^-12, which is enough for a nonzero numerator.
  const Pico zero, one(1);
  EXPECT_EQ(arithmeticKind([&] { (void)(one / zero); }), divideByZero);
  EXPECT_EQ(arithmeticKind([&] { (void)base::recip(zero); }), divideByZero);
  EXPECT_EQ(arithmeticKind([&] { (void)base::divMod_<Integer>(one, zero); }), divideByZero);
}

TEST(Fixed, TextForms) {
  // Pico count, chopped form, full form
  const std::vector<std::tuple<Integer, std::string, std::string>> pico = {
      {Integer(1500000000000), "1.5", "1.500000000000"},
      {Integer(2000000000000), "2", "2.000000000000"},
      {Integer(10000000000), "0.01", "0.010000000000"},
      {Integer(9999999999999), "9.999999999999", "9.999999999999"},
      {Integer(-500000000000), "-0.5", "-0.500000000000"},
      {Integer(-1), "-0.000000000001", "-0.000000000001"},
      {Integer(0), "0", "0.000000000000"},
      {Integer(60500000000000), "60.5", "60.500000000000"},
      {Integer(1).shiftL(100), "1267650600228229401.496703205376",
       "1267650600228229401.496703205376"}};
  // The chopped form drops trailing zeros, and the point too when no decimals remain. A count of
  // -1 must keep its sign although its whole part is 0, and 2^100 needs more than 64 bits.
  for (const auto& [count, chopped, full] : pico) {
    EXPECT_EQ(base::showFixed(true, Pico(count)), chopped);
    EXPECT_EQ(base::showFixed(false, Pico(count)), full);
    EXPECT_EQ(base::show(Pico(count)), full);
  }
  EXPECT_EQ(base::showFixed(true, Milli(-1500)), "-1.5");
  EXPECT_EQ(base::showFixed(false, base::Deci(7)), "0.7");
  // The fraction is padded to the two places of the resolution: 5 hundredths are 05, not 5.
  EXPECT_EQ(base::showFixed(false, base::Centi(-5)), "-0.05");
  EXPECT_EQ(base::showFixed(false, base::Micro(1)), "0.000001");
  EXPECT_EQ(base::showFixed(true, base::Nano(1000000000)), "1");
  EXPECT_EQ(base::showFixed(false, base::Uni(-42)), "-42");
  EXPECT_EQ(base::showFixed(true, base::Uni(5)), "5");
  std::string out;
  // showsPrec appends to out, so one string collects all three results: only a negative value at a
  // precedence above 6 gets parentheses.
  base::showsPrec(7, Milli(-1500), out);
  base::showsPrec(7, Milli(1500), out);
  base::showsPrec(6, Milli(-1500), out);
  EXPECT_EQ(out, "(-1.500)1.500-1.500");
}

}  // namespace
