// Decimal numbers: exact arithmetic, division with repeating decimals, rounding, text in and
// out, and long digit strings to big integers.
#include <fmt/core.h>

#include <iostream>
#include <string>

#include "Data/Ardentine.hpp"
#include "Data/Scientific.hpp"

int main() {
  namespace DS = Data::Scientific;
  const DS::Scientific price(1999, -2), qty(3, 0);
  const DS::Scientific total = price * qty;
  // << and fmt write the text form; the value is kept as built, coefficient and exponent.
  std::cout << "1999e-2 * 3     = " << total << '\n';
  fmt::print("stored as       = {} e{}\n", total.coefficient(), total.base10Exponent());
  fmt::print("1.5 == 1.50     : {}\n", DS::Scientific(15, -1) == DS::Scientific(150, -2));
  std::cout << "1 / 8e3         = " << DS::Scientific(1, 0) / DS::Scientific(8, 3) << '\n';
  const auto [v, k] = DS::fromRationalRepetendUnlimited(base::Rational(1, 7));
  fmt::print("1/7             = {}, period from fraction digit {}\n", v, *k);
  fmt::print("round 2.5, 3.5  = {}, {}\n", DS::round<int>(DS::Scientific(25, -1)),
             DS::round<int>(DS::Scientific(35, -1)));
  const auto read = base::readMaybe<DS::Scientific>("-12.3450e3");
  fmt::print("read -12.3450e3 = {}, fixed 1: {}\n", *read,
             DS::formatScientific(DS::FPFormat::Fixed, 1, *read));
  std::cout << "0.1 as double   = " << DS::fromFloatDigits(0.1) << '\n';
  const std::string digits(100, '9');
  const base::Integer n = Data::Ardentine::stringToInteger(digits);
  std::cout << "100 nines + 1   = " << n + base::Integer(1) << '\n';
}
