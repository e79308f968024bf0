// The draws of ArbitraryValues.hpp of strings, vectors and vectors of records, each from its
// type's arbitrary generator (the structures are in ArbitraryStructures.cpp).
#include "base/ArbitraryValues.hpp"

#include <rapidcheck.h>

#include "base/TextSupport.hpp"

namespace basedraw {

namespace {
template <class T>
T any() {
  return *rc::gen::arbitrary<T>();
}
}  // namespace

std::string anyString() { return any<std::string>(); }
std::vector<std::string> anyStrings() { return any<std::vector<std::string>>(); }
std::vector<int> anyInts() { return any<std::vector<int>>(); }
std::vector<std::int16_t> anyInt16s() { return any<std::vector<std::int16_t>>(); }
std::vector<std::int32_t> anyInt32s() { return any<std::vector<std::int32_t>>(); }
std::vector<std::uint32_t> anyUInt32s() { return any<std::vector<std::uint32_t>>(); }
std::vector<std::uint8_t> anyBytes() { return any<std::vector<std::uint8_t>>(); }
std::vector<std::size_t> anySizes() { return any<std::vector<std::size_t>>(); }

std::vector<std::tuple<std::int64_t, bool, std::string>> anyKeyFlagTexts() {
  return any<std::vector<std::tuple<std::int64_t, bool, std::string>>>();
}
std::vector<std::pair<std::size_t, std::uint8_t>> anyByteEdits() {
  return any<std::vector<std::pair<std::size_t, std::uint8_t>>>();
}

}  // namespace basedraw
