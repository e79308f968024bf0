// read . show is the identity on random values of base's Either and These, nested in the
// standard structures. (List and NonEmpty: read_roundtrip_lists_test.cpp.)
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/These.hpp"
#include "support/Property.hpp"
#include "base/ArbitraryValues.hpp"

namespace {

QX_PROPERTY(RoundTrip, EitherAndThese) {
  texttest::checkRoundTrip(basedraw::anyEitherIntString());
  texttest::checkRoundTrip(basedraw::anyTheseIntBool());
  texttest::checkRoundTrip(basedraw::anyEitherNested());
}

}  // namespace
