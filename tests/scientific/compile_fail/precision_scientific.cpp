// expect: precision is for text only
// A precision would print the decimal 1234.5 as "12".
#include <string>

#include <fmt/core.h>

#include "Data/Scientific.hpp"

std::string value() { return fmt::format("{:.2}", Data::Scientific::Scientific(12345, -1)); }
