// The draws of Draws.hpp, compiled once for the recursion properties.
#include "tarnel/Draws.hpp"

#include <rapidcheck.h>

namespace tarnel_test {

std::vector<int> anyInts() { return *rc::gen::arbitrary<std::vector<int>>(); }
std::vector<std::uint8_t> anyBytes() { return *rc::gen::arbitrary<std::vector<std::uint8_t>>(); }

}  // namespace tarnel_test
