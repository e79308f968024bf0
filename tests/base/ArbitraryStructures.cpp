// The draws of ArbitraryValues.hpp of the standard and base's structures, each from its type's
// arbitrary generator (the strings and vectors are in ArbitraryValues.cpp: two objects, so
// that neither is costly to compile).
#include "base/ArbitraryValues.hpp"

#include <rapidcheck.h>

#include "base/TextSupport.hpp"

namespace basedraw {

namespace {
template <class T>
T drawAny() {
  return *rc::gen::arbitrary<T>();
}
}  // namespace

std::optional<int> anyOptionalInt() { return drawAny<std::optional<int>>(); }
std::pair<int, std::string> anyIntAndString() { return drawAny<std::pair<int, std::string>>(); }
std::tuple<int, bool, std::optional<std::int8_t>> anyIntBoolOptional() {
  return drawAny<std::tuple<int, bool, std::optional<std::int8_t>>>();
}
std::vector<std::optional<int>> anyOptionalInts() {
  return drawAny<std::vector<std::optional<int>>>();
}
std::optional<std::optional<int>> anyOptionalOptionalInt() {
  return drawAny<std::optional<std::optional<int>>>();
}
std::vector<std::vector<std::int16_t>> anyInt16Rows() {
  return drawAny<std::vector<std::vector<std::int16_t>>>();
}

base::Unit anyUnit() { return drawAny<base::Unit>(); }
base::List<int> anyListOfInt() { return drawAny<base::List<int>>(); }
base::NonEmpty<int> anyNonEmptyOfInt() { return drawAny<base::NonEmpty<int>>(); }
base::These<base::NonEmpty<std::int8_t>, std::pair<bool, base::Unit>> anyTheseNested() {
  return drawAny<base::These<base::NonEmpty<std::int8_t>, std::pair<bool, base::Unit>>>();
}
base::Either<int, std::string> anyEitherIntString() {
  return drawAny<base::Either<int, std::string>>();
}
base::These<int, bool> anyTheseIntBool() { return drawAny<base::These<int, bool>>(); }
base::Either<std::vector<int>, std::optional<int>> anyEitherNested() {
  return drawAny<base::Either<std::vector<int>, std::optional<int>>>();
}

}  // namespace basedraw
