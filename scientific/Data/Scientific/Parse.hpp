// Reading a decimal number from text: the rule scientificP (optional sign, integer digits,
// optional fraction, optional exponent) and the reading table (base::Read), which adds
// leading white space and enclosing parentheses. Values are stored as read: "1.50" is
// (150, -2).
#pragma once

#include "Data/Scientific/Value.hpp"
#include "qxbase/Read.hpp"

namespace Data::Scientific {

// The decimal grammar at the current position, skipping no white space: an optional "+" or
// "-", one or more digits 0-9, optionally "." and one or more digits, optionally "e" or "E",
// an optional sign and one or more digits. A number with an exponent gives two parses: without
// the exponent (its text left over) and with it. The stored exponent is the exact sum of the
// exponent and the fraction's exponent (minus the number of fraction digits); when it lies
// outside the signed 64-bit range there is no parse with the exponent (so "1e-9223372036854775808"
// reads as (1, -2^63) and "1e9223372036854775808" only as (1, 0) with its exponent left over).
// A coefficient too large for base::Integer gives no parse at all.
base::read::Parser<Scientific> scientificP();

}  // namespace Data::Scientific

// Any number of enclosing parentheses around leading white space and scientificP; the
// precedence is ignored, so a negative number needs no parentheses.
template <>
struct base::Read<Data::Scientific::Scientific> : base::ReadDefaults<Data::Scientific::Scientific> {
  static base::read::Parser<Data::Scientific::Scientific> readPrec();
};
