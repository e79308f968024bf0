// The draws of Draws.hpp, compiled once for the comonad properties.
#include "comonad/Draws.hpp"

#include <rapidcheck.h>

namespace comonadtest {

int anyInt() { return *rc::gen::arbitrary<int>(); }
unsigned anyUnsigned() { return *rc::gen::arbitrary<unsigned>(); }
bool anyBool() { return *rc::gen::arbitrary<bool>(); }
std::string anyString() { return *rc::gen::arbitrary<std::string>(); }
std::vector<int> anyInts() { return *rc::gen::arbitrary<std::vector<int>>(); }
std::vector<std::pair<int, bool>> anyIntsWithFlags() {
  return *rc::gen::arbitrary<std::vector<std::pair<int, bool>>>();
}

}  // namespace comonadtest
