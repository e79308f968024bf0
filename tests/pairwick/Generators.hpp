// Random inputs of the alignment properties, drawn inside a property (RapidCheck records and
// shrinks each draw). They are compiled once, in Generators.cpp, so the test files instantiate
// none of RapidCheck's container generation and shrinking.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pairwick_test {

std::vector<int> anyInts();
std::vector<bool> anyFlags();
std::vector<std::string> anyStrings();
// Rows of any lengths, for transposes.
std::vector<std::vector<int>> anyIntRows();
// Rows of up to eight keys from 0..7, so that rows share keys.
std::vector<std::map<int, int>> anySmallKeyedRows();
std::map<std::int64_t, int> anyInt64Map();
std::vector<std::pair<std::uint8_t, int>> anyByteKeyedInts();

}  // namespace pairwick_test
