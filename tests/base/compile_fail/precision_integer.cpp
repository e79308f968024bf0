// expect: precision is for text only
// A precision would print the number 123456 as "12".
#include <string>

#include <fmt/core.h>

#include "qxbase/Integer.hpp"

std::string value() { return fmt::format("{:.2}", base::Integer(123456)); }
