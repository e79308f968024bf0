// read . show is the identity on random values of base's Either and These, nested in the
// standard structures. (List and NonEmpty: read_roundtrip_lists_test.cpp.)
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TextSupport.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/These.hpp"

namespace {

RC_GTEST_PROP(RoundTrip, EitherAndThese, ()) {
  texttest::roundTripArbitrary<base::Either<int, std::string>>();
  texttest::roundTripArbitrary<base::These<int, bool>>();
  texttest::roundTripArbitrary<base::Either<std::vector<int>, std::optional<int>>>();
}

}  // namespace
