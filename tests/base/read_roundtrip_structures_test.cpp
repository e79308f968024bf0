// read . show is the identity on random values of the standard structures: optionals, pairs,
// tuples and vectors, nested.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"

namespace {

RC_GTEST_PROP(RoundTrip, Structures, ()) {
  texttest::roundTripArbitrary<base::Unit>();
  texttest::roundTripArbitrary<std::optional<int>>();
  texttest::roundTripArbitrary<std::pair<int, std::string>>();
  texttest::roundTripArbitrary<std::tuple<int, bool, std::optional<std::int8_t>>>();
  texttest::roundTripArbitrary<std::vector<std::optional<int>>>();
  texttest::roundTripArbitrary<std::optional<std::optional<int>>>();
  texttest::roundTripArbitrary<std::vector<std::vector<std::int16_t>>>();
  texttest::checkRoundTrip(*rc::gen::container<std::vector<std::pair<std::string, double>>>(
      rc::gen::pair(texttest::genBytes(), texttest::genDouble())));
}

}  // namespace
