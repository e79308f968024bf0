// Values drawn inside a property from RapidCheck's default generators of common types. Each is a
// plain function compiled once (Draws.cpp): a call instantiates nothing of RapidCheck in the test
// file, and RapidCheck records, shrinks and shows the drawn value as it does for `*gen`.
//
//   QX_PROPERTY(List, ReverseTwiceIsTheList) {
//     const auto v = testsupport::anyIntVector();
//     ...
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

bool anyBool();
int anyInt();
std::int64_t anyInt64();
std::uint64_t anyUint64();
std::uint32_t anyUint32();
unsigned anyUnsigned();
std::size_t anySize();
std::string anyString();
std::vector<int> anyIntVector();
std::vector<std::pair<int, bool>> anyIntBoolPairs();
std::vector<std::uint8_t> anyByteVector();

}  // namespace testsupport
