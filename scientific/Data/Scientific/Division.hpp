// Exact rationals to decimal numbers, division and repeating decimals. A rational converts
// exactly when its reduced denominator has no prime factor other than 2 and 5; otherwise its
// expansion repeats, and the forms below report where the repeating part (the repetend)
// begins, stop at a limit of fraction digits, or fail. Results are not normalised: they carry
// exactly as many fraction digits as the expansion needs (1/4 is (25, -2), 30/1 is (30, 0)).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "Data/Scientific/Arith.hpp"
#include "Data/Scientific/Value.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"

namespace Data::Scientific {

// The value and, for a repeating expansion, the repetend index k: the number of fraction
// digits before the period. A repeating value holds exactly one full period at its end.
using Repetend = std::pair<Scientific, std::optional<std::int64_t>>;
// Left: the value reached at the limit and the rest, with input = value + rest.
using Limited = base::Either<std::pair<Scientific, base::Rational>, Repetend>;

// The whole expansion, one period of a repeating part included (1/7 is ((142857, -6), 0)).
// A period too long to hold throws std::length_error.
Repetend fromRationalRepetendUnlimited(const base::Rational& r);
// The expansion, stopped with left once the division reaches l fraction digits without
// ending (see docs/scientific.md for the exact rule); l <= 0 gives left ((0, 0), r) for
// every r other than 0.
Limited fromRationalRepetendLimited(std::int64_t l, const base::Rational& r);
// With a limit, fromRationalRepetendLimited; without, the unlimited result as right.
Limited fromRationalRepetend(std::optional<std::int64_t> l, const base::Rational& r);

// A rational whose expansion terminates; any other is a broken contract.
Scientific unsafeFromRational(const base::Rational& r);
// The exact value; a repeating expansion is a broken contract.
Scientific fromRational(const base::Rational& r);

// The exact quotient. A zero divisor throws base::ArithmeticError (divide by zero); a
// repeating quotient is the broken contract of fromRational.
Scientific operator/(const Scientific& a, const Scientific& b);
// 1 divided by the value, as operator/.
Scientific recip(const Scientific& s);

// The exact rational of s read with a repeating part of its last -e - k fraction digits.
// k < 0, and k at or beyond the number of fraction digits, are broken contracts.
base::Rational toRationalRepetend(const Scientific& s, std::int64_t k);

}  // namespace Data::Scientific

template <>
struct base::Fractional<Data::Scientific::Scientific> {
  using S = Data::Scientific::Scientific;
  static S divide(const S& a, const S& b) { return a / b; }
  static S recip(const S& a) { return Data::Scientific::recip(a); }
  static S fromRational(const base::Rational& r) { return Data::Scientific::fromRational(r); }
};
