// Decimal digits and text rendering: the digit list of a value, exponent notation, plain
// notation and the generic notation that picks one by the size of the exponent, with all
// digits or rounded half to even to a number of decimals; and the text form (base::Show).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Data/Scientific/Value.hpp"
#include "qxbase/Builder.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Show.hpp"

namespace Data::Scientific {

// Exponent: one digit before the point and an exponent (1.5e2). Fixed: plain notation
// (150.0). Generic: Exponent for exponents outside 0..7 of toDecimalDigits, Fixed inside.
enum class FPFormat { Exponent, Fixed, Generic };

// (d1 .. dn, e) with x = 0.d1..dn * 10^e: the digits of the normal coefficient, first and
// last never 0; zero gives ([0], 0). Meant for x >= 0; a negative x gives the magnitude's
// digits, each negated. The exponent sum wraps at the 64-bit limit.
std::pair<std::vector<int>, std::int64_t> toDecimalDigits(const Scientific& x);

// The rendering of x in the format f, with every digit (decimals empty) or rounded half to
// even to the given number of decimals (a negative number counts as 0 for Fixed and 1 for
// Exponent). A negative x is "-" and the rendering of its magnitude, also when that rounds to
// zero. Throws std::length_error when the decimals asked for cannot be counted.
std::string formatScientific(FPFormat f, std::optional<std::int64_t> decimals, const Scientific& x);

// Exponent notation with every digit: "0.0e0" for [0]. An empty list is a broken contract.
std::string fmtAsExponent(const std::vector<int>& ds, std::int64_t e);
// Plain notation with every digit, at least one digit on each side of the point.
std::string fmtAsFixed(const std::vector<int>& ds, std::int64_t e);

namespace detail {
// formatScientific's characters appended to a byte or text builder.
void formatInto(base::Builder& b, FPFormat f, std::optional<std::int64_t> decimals,
                const Scientific& x);
void formatInto(base::TextBuilder& b, FPFormat f, std::optional<std::int64_t> decimals,
                const Scientific& x);
}  // namespace detail

// os << x writes show(x).
using base::operator<<;

}  // namespace Data::Scientific

// The generic notation with all digits; a negative value is parenthesised above precedence 6.
template <>
struct base::Show<Data::Scientific::Scientific> : base::ShowDefaults<Data::Scientific::Scientific> {
  static void showsPrec(int d, const Data::Scientific::Scientific& x, std::string& out);
};
