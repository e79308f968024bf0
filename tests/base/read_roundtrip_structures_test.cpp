// read . show is the identity on random values of the standard structures: optionals, pairs,
// tuples and vectors, nested.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "support/Property.hpp"
#include "base/ArbitraryValues.hpp"

namespace {

QX_PROPERTY(RoundTrip, Structures) {
  texttest::checkRoundTrip(basedraw::anyUnit());
  texttest::checkRoundTrip(basedraw::anyOptionalInt());
  texttest::checkRoundTrip(basedraw::anyIntAndString());
  texttest::checkRoundTrip(basedraw::anyIntBoolOptional());
  texttest::checkRoundTrip(basedraw::anyOptionalInts());
  texttest::checkRoundTrip(basedraw::anyOptionalOptionalInt());
  texttest::checkRoundTrip(basedraw::anyInt16Rows());
  texttest::checkRoundTrip(*rc::gen::container<std::vector<std::pair<std::string, double>>>(
      rc::gen::pair(texttest::genBytes(), texttest::genDouble())));
}

}  // namespace
