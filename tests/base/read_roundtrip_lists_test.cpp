// read . show is the identity on random values of base's List and NonEmpty, nested in These
// and in the standard structures. (Either and These: read_roundtrip_types_test.cpp.)
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/These.hpp"
#include "support/Property.hpp"
#include "base/ArbitraryValues.hpp"

namespace {

QX_PROPERTY(RoundTrip, ListsAndNonEmpty) {
  texttest::checkRoundTrip(basedraw::anyListOfInt());
  texttest::checkRoundTrip(basedraw::anyNonEmptyOfInt());
  texttest::checkRoundTrip(basedraw::anyTheseNested());
  texttest::checkRoundTrip(std::optional<base::NonEmpty<std::optional<int>>>(
      base::NonEmpty<std::optional<int>>(basedraw::anyOptionalInt())));
}

}  // namespace
