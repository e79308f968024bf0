// read . show is the identity on random values of the basic types, the standard structures
// and base's own types.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "NumberSupport.hpp"
#include "TextSupport.hpp"

namespace {

RC_GTEST_PROP(RoundTrip, Integers,
              (std::int8_t a, std::uint8_t b, std::int16_t c, std::uint16_t d, std::int32_t e,
               std::uint32_t f, std::int64_t g, std::uint64_t h)) {
  texttest::checkRoundTrip(a);
  texttest::checkRoundTrip(b);
  texttest::checkRoundTrip(c);
  texttest::checkRoundTrip(d);
  texttest::checkRoundTrip(e);
  texttest::checkRoundTrip(f);
  texttest::checkRoundTrip(g);
  texttest::checkRoundTrip(h);
  texttest::checkRoundTrip(
      *rc::gen::element(INT64_MIN, INT64_MAX, std::int64_t{0}, std::int64_t{-1}));
}

RC_GTEST_PROP(RoundTrip, Floating, ()) {
  texttest::checkRoundTrip(*texttest::genDouble());
  texttest::checkRoundTrip(*texttest::genFloat());
}

RC_GTEST_PROP(RoundTrip, CharactersAndStrings, (bool b)) {
  texttest::checkRoundTrip(b);
  texttest::checkRoundTrip(*texttest::genChar());
  texttest::checkRoundTrip(*texttest::genBytes());
  texttest::checkRoundTrip(*rc::gen::container<std::u32string>(texttest::genChar()));
}

template <class T>
void roundTripArbitrary() {
  texttest::checkRoundTrip(*rc::gen::arbitrary<T>());
}

RC_GTEST_PROP(RoundTrip, Structures, ()) {
  roundTripArbitrary<base::Unit>();
  roundTripArbitrary<std::optional<int>>();
  roundTripArbitrary<std::pair<int, std::string>>();
  roundTripArbitrary<std::tuple<int, bool, std::optional<std::int8_t>>>();
  roundTripArbitrary<std::vector<std::optional<int>>>();
  roundTripArbitrary<std::optional<std::optional<int>>>();
  roundTripArbitrary<std::vector<std::vector<std::int16_t>>>();
  texttest::checkRoundTrip(*rc::gen::container<std::vector<std::pair<std::string, double>>>(
      rc::gen::pair(texttest::genBytes(), texttest::genDouble())));
}

RC_GTEST_PROP(RoundTrip, BaseTypes, ()) {
  roundTripArbitrary<base::Either<int, std::string>>();
  roundTripArbitrary<base::These<int, bool>>();
  roundTripArbitrary<base::List<int>>();
  roundTripArbitrary<base::NonEmpty<int>>();
  roundTripArbitrary<base::Either<std::vector<int>, std::optional<int>>>();
  roundTripArbitrary<base::These<base::NonEmpty<std::int8_t>, std::pair<bool, base::Unit>>>();
  texttest::checkRoundTrip(std::optional<base::NonEmpty<std::optional<int>>>(
      base::NonEmpty<std::optional<int>>(*rc::gen::arbitrary<std::optional<int>>())));
}

RC_GTEST_PROP(RoundTrip, BigNumbers, ()) {
  const base::Integer n = *numtest::genInteger();
  const base::Integer m = *numtest::genNonZero();
  texttest::checkRoundTrip(n);
  texttest::checkRoundTrip(base::Rational(n, m));
  texttest::checkRoundTrip(
      std::optional<base::Rational>(base::Rational(m, n.signum() ? n : base::Integer(1))));
}

}  // namespace
