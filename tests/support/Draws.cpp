// The draws of Draws.hpp: each calls the default generator of its type (instantiated once, in
// DrawnScalars.cpp and DrawnSequences.cpp, for most of them).
#include "support/Draws.hpp"

#include <rapidcheck.h>

#include "support/DrawnTypes.hpp"

namespace testsupport {

bool anyBool() { return *rc::gen::arbitrary<bool>(); }
int anyInt() { return *rc::gen::arbitrary<int>(); }
std::int64_t anyInt64() { return *rc::gen::arbitrary<std::int64_t>(); }
std::uint64_t anyUint64() { return *rc::gen::arbitrary<std::uint64_t>(); }
std::uint32_t anyUint32() { return *rc::gen::arbitrary<std::uint32_t>(); }
unsigned anyUnsigned() { return *rc::gen::arbitrary<unsigned>(); }
std::size_t anySize() { return *rc::gen::arbitrary<std::size_t>(); }
std::string anyString() { return *rc::gen::arbitrary<std::string>(); }
std::vector<int> anyIntVector() { return *rc::gen::arbitrary<std::vector<int>>(); }
std::vector<std::pair<int, bool>> anyIntBoolPairs() {
  return *rc::gen::arbitrary<std::vector<std::pair<int, bool>>>();
}
std::vector<std::uint8_t> anyByteVector() {
  return *rc::gen::arbitrary<std::vector<std::uint8_t>>();
}

}  // namespace testsupport
