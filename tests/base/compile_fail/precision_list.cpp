// expect: precision is for text only
// A precision given as an argument is refused as well, and on a value that holds numbers.
#include <string>

#include <fmt/core.h>

#include "qxbase/List.hpp"

std::string value() { return fmt::format("{:.{}}", base::List<int>{123, 456}, 3); }
