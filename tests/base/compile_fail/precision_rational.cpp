// expect: precision is for text only
// A precision would print the rational 1 % 3 as "1 %".
#include <string>

#include <fmt/core.h>

#include "qxbase/Rational.hpp"

std::string value() {
  return fmt::format("{:.3}", base::Rational(base::Integer(1), base::Integer(3)));
}
