/*
 * Draws random vectors and maps from RapidCheck generators. Dereferencing a generator makes the
 * draw, so these functions may be called only while a property runs.
 */
#include "pairwick/Generators.hpp"

#include <rapidcheck.h>

namespace pairwick_test {

std::vector<int> anyInts() { return *rc::gen::arbitrary<std::vector<int>>(); }

std::vector<bool> anyFlags() { return *rc::gen::arbitrary<std::vector<bool>>(); }

std::vector<std::string> anyStrings() { return *rc::gen::arbitrary<std::vector<std::string>>(); }

std::vector<std::vector<int>> anyIntRows() {
  return *rc::gen::arbitrary<std::vector<std::vector<int>>>();
}

std::vector<std::map<int, int>> anySmallKeyedRows() {
  // The size of 8 governs each map alone, not the number of rows; inRange excludes its upper
  // bound.
  return *rc::gen::container<std::vector<std::map<int, int>>>(rc::gen::resize(
      8,
      rc::gen::container<std::map<int, int>>(rc::gen::inRange(0, 8), rc::gen::arbitrary<int>())));
}

std::map<std::int64_t, int> anyInt64Map() {
  return *rc::gen::arbitrary<std::map<std::int64_t, int>>();
}

std::vector<std::pair<std::uint8_t, int>> anyByteKeyedInts() {
  return *rc::gen::arbitrary<std::vector<std::pair<std::uint8_t, int>>>();
}

}  // namespace pairwick_test
