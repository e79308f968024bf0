// Decimal numbers: exact arithmetic, division with repeating decimals, rounding, text in and
// out, and long digit strings to big integers.
#include <cstdio>
#include <string>

#include "Data/Ardentine.hpp"
#include "Data/Scientific.hpp"

namespace {
std::string text(const Data::Scientific::Scientific& s) {
  return "(" + s.coefficient().toString() + ", " + std::to_string(s.base10Exponent()) + ")";
}
}  // namespace

int main() {
  namespace DS = Data::Scientific;
  const DS::Scientific price(1999, -2), qty(3, 0);
  std::printf("1999e-2 * 3     = %s\n", text(price * qty).c_str());
  std::printf("1.5 == 1.50     : %s\n",
              DS::Scientific(15, -1) == DS::Scientific(150, -2) ? "yes" : "no");
  std::printf("1 / 8e3         = %s\n", text(DS::Scientific(1, 0) / DS::Scientific(8, 3)).c_str());
  const auto [v, k] = DS::fromRationalRepetendUnlimited(base::Rational(1, 7));
  std::printf("1/7             = %s, period from fraction digit %lld\n", text(v).c_str(),
              static_cast<long long>(*k));
  std::printf("round 2.5, 3.5  = %d, %d\n", DS::round<int>(DS::Scientific(25, -1)),
              DS::round<int>(DS::Scientific(35, -1)));
  const auto read = base::readMaybe<DS::Scientific>("-12.3450e3");
  std::printf("read -12.3450e3 = %s, shown %s, fixed 1: %s\n", text(*read).c_str(),
              base::show(*read).c_str(),
              DS::formatScientific(DS::FPFormat::Fixed, 1, *read).c_str());
  std::printf("0.1 as double   = %s\n", base::show(DS::fromFloatDigits(0.1)).c_str());
  const std::string digits(100, '9');
  const base::Integer n = Data::Ardentine::stringToInteger(digits);
  std::printf("100 nines + 1   = %s\n", (n + base::Integer(1)).toString().c_str());
}
