// Reading of base::Integer and base::Rational, and with them their rendering (declared beside
// each type, in Integer.hpp and Rational.hpp). Kept apart from Read.hpp so that the interfaces
// do not pull in the big-number library.
//
// An Integer renders as its decimal digits, "-" in front of a negative one, parenthesised when
// the surrounding precedence exceeds 6. A Rational renders as the infix form "n % d" of its
// reduced numerator and positive denominator, the operator % at precedence 7: both operands
// at 8 (so a negative numerator is parenthesised: "(-3) % 4"), the whole parenthesised when
// the precedence exceeds 7. Reading accepts the same forms; "n % 0" does not parse, and an
// unreduced or negative-denominator fraction reads as its reduced value.
#pragma once

#include <string>

#include "qxbase/Integer.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace base {

template <>
struct Read<Integer> : ReadDefaults<Integer> {
  static read::Parser<Integer> readPrec();
};

template <>
struct Read<Rational> : ReadDefaults<Rational> {
  static read::Parser<Rational> readPrec();
};

}  // namespace base
