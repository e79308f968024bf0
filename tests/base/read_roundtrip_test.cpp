// read . show is the identity on random values of the basic types and the big numbers. The
// standard structures are in read_roundtrip_structures_test.cpp, base's own types in
// read_roundtrip_types_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/NumberSupport.hpp"
#include "base/TextSupport.hpp"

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

RC_GTEST_PROP(RoundTrip, BigNumbers, ()) {
  const base::Integer n = *numtest::genInteger();
  const base::Integer m = *numtest::genNonZero();
  texttest::checkRoundTrip(n);
  texttest::checkRoundTrip(base::Rational(n, m));
  texttest::checkRoundTrip(
      std::optional<base::Rational>(base::Rational(m, n.signum() ? n : base::Integer(1))));
}

}  // namespace
