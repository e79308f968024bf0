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
// the exponent (its text left over) and with it. An exponent whose digits or sum with the
// fraction's exponent leave the signed 64-bit range gives no parse with it; a coefficient
// too large for base::Integer gives no parse at all.
base::read::Parser<Scientific> scientificP();

}  // namespace Data::Scientific

// Any number of enclosing parentheses around leading white space and scientificP; the
// precedence is ignored, so a negative number needs no parentheses.
template <>
struct base::Read<Data::Scientific::Scientific> : base::ReadDefaults<Data::Scientific::Scientific> {
  static base::read::Parser<Data::Scientific::Scientific> readPrec();
};
