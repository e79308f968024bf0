// Values the comonad properties draw, each from RapidCheck's arbitrary generator of its type.
// They are compiled once, in Draws.cpp: a property calls them in its body (RapidCheck records
// and shrinks every draw as it does a property's arguments) and instantiates no generator.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace comonadtest {

int anyInt();
unsigned anyUnsigned();
bool anyBool();
std::string anyString();
std::vector<int> anyInts();
std::vector<std::pair<int, bool>> anyIntsWithFlags();

}  // namespace comonadtest
