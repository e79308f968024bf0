// expect: precision is for text only
// A precision after fill, alignment and width is refused too: 12.50 would print as "......12".
#include <string>

#include <fmt/core.h>

#include "qxbase/Fixed.hpp"

std::string value() { return fmt::format("{:.>8.2}", base::Fixed<base::E2>(base::Integer(1250))); }
