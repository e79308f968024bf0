/*
 * Addition and subtraction bring both operands to one exponent through rescale, which takes the
 * distance from exponentGap and multiplies by a power of ten in scaleUp. toRational uses the same
 * scaling, or puts the power in the denominator. Distances outside the signed 64-bit range end in
 * powerTooLarge.
 */
#include "Data/Scientific/Arith.hpp"

#include "Data/Scientific/Exponent.hpp"
#include "Data/Scientific/Utils.hpp"
#include "qxbase/Wrapping.hpp"

namespace Data::Scientific {

namespace detail {

std::int64_t exponentGap(std::int64_t hi, std::int64_t lo) {
  // Subtracting as unsigned avoids signed overflow: INT64_MAX and -1 give 2^63, which the next
  // test refuses.
  const std::uint64_t gap = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  if (gap > static_cast<std::uint64_t>(INT64_MAX)) powerTooLarge();
  return static_cast<std::int64_t>(gap);
}

std::int64_t negatedExponent(std::int64_t e) {
  // 2^63 has no signed 64-bit form, so negating this value would overflow.
  if (e == INT64_MIN) powerTooLarge();
  return -e;
}

void powerTooLarge() { throw std::length_error("Data.Scientific: power of ten too large to hold"); }

base::Integer scaleUp(const base::Integer& c, std::int64_t k) {
  if (k == 0 || c.signum() == 0) return c;
  return c * Utils::magnitude<base::Integer>(k);
}

namespace {
// c scaled from exponent hi down to exponent lo.
base::Integer rescale(const base::Integer& c, std::int64_t hi, std::int64_t lo) {
  // Tested before exponentGap, which could throw for a zero whose exponent is far away.
  if (c.signum() == 0) return c;
  return scaleUp(c, exponentGap(hi, lo));
}
}  // namespace

}  // namespace detail

// The operand with the larger exponent is scaled to the smaller one. A zero operand needs no
// power of ten: its scaled coefficient is zero whatever the gap.
Scientific operator+(const Scientific& a, const Scientific& b) {
  const std::int64_t e1 = a.base10Exponent(), e2 = b.base10Exponent();
  if (e1 < e2) return Scientific(a.coefficient() + detail::rescale(b.coefficient(), e2, e1), e1);
  // Equal exponents also come here, with gap 0. (5, 0) + (25, -2) scales 5 to 500 and gives (525,
  // -2).
  return Scientific(detail::rescale(a.coefficient(), e1, e2) + b.coefficient(), e2);
}

Scientific operator-(const Scientific& a, const Scientific& b) {
  const std::int64_t e1 = a.base10Exponent(), e2 = b.base10Exponent();
  if (e1 < e2) return Scientific(a.coefficient() - detail::rescale(b.coefficient(), e2, e1), e1);
  return Scientific(detail::rescale(a.coefficient(), e1, e2) - b.coefficient(), e2);
}

Scientific operator*(const Scientific& a, const Scientific& b) {
  return Scientific(a.coefficient() * b.coefficient(),
                    base::wrapAdd(a.base10Exponent(), b.base10Exponent()));
}

base::Rational toRational(const Scientific& s) {
  const base::Integer& c = s.coefficient();
  const std::int64_t e = s.base10Exponent();
  // Returning first keeps a zero with exponent -2^63 from throwing in negatedExponent.
  if (c.signum() == 0) return base::Rational();
  if (e < 0) return base::Rational(c, Utils::magnitude<base::Integer>(detail::negatedExponent(e)));
  return base::Rational(detail::scaleUp(c, e));
}

}  // namespace Data::Scientific
