// read . show is the identity on random values of base's List and NonEmpty, nested in These
// and in the standard structures. (Either and These: read_roundtrip_types_test.cpp.)
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/These.hpp"

namespace {

RC_GTEST_PROP(RoundTrip, ListsAndNonEmpty, ()) {
  texttest::roundTripArbitrary<base::List<int>>();
  texttest::roundTripArbitrary<base::NonEmpty<int>>();
  texttest::roundTripArbitrary<
      base::These<base::NonEmpty<std::int8_t>, std::pair<bool, base::Unit>>>();
  texttest::checkRoundTrip(std::optional<base::NonEmpty<std::optional<int>>>(
      base::NonEmpty<std::optional<int>>(*rc::gen::arbitrary<std::optional<int>>())));
}

}  // namespace
