// Values the recursion properties draw, each from RapidCheck's arbitrary generator of its type.
// They are compiled once, in Draws.cpp: a property calls them in its body (RapidCheck records
// and shrinks every draw as it does a property's arguments) and instantiates no generator.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnel_test {

std::vector<int> anyInts();
std::vector<std::uint8_t> anyBytes();

}  // namespace tarnel_test
