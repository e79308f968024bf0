// read . show is the identity on random values of the basic types and the big numbers. The
// standard structures are in read_roundtrip_structures_test.cpp, base's own types in
// read_roundtrip_types_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/NumberSupport.hpp"
#include "base/TextSupport.hpp"
#include "support/Property.hpp"

namespace {

QX_PROPERTY(RoundTrip, Integers) {
  const auto a = *rc::gen::arbitrary<std::int8_t>();
  const auto b = *rc::gen::arbitrary<std::uint8_t>();
  const auto c = *rc::gen::arbitrary<std::int16_t>();
  const auto d = *rc::gen::arbitrary<std::uint16_t>();
  const auto e = *rc::gen::arbitrary<std::int32_t>();
  const auto f = *rc::gen::arbitrary<std::uint32_t>();
  const auto g = *rc::gen::arbitrary<std::int64_t>();
  const auto h = *rc::gen::arbitrary<std::uint64_t>();
  texttest::checkRoundTrip(a);
  texttest::checkRoundTrip(b);
  texttest::checkRoundTrip(c);
  texttest::checkRoundTrip(d);
  texttest::checkRoundTrip(e);
  texttest::checkRoundTrip(f);
  texttest::checkRoundTrip(g);
  texttest::checkRoundTrip(h);
  // Adds the edges that random draws may miss. The magnitude of INT64_MIN is one more than
  // INT64_MAX, so a reader that built the positive number first and then negated it would
  // overflow.
  texttest::checkRoundTrip(
      *rc::gen::element(INT64_MIN, INT64_MAX, std::int64_t{0}, std::int64_t{-1}));
}

QX_PROPERTY(RoundTrip, Floating) {
  texttest::checkRoundTrip(*texttest::genDouble());
  // float needs its own check: 0.1f and 0.1 are different values, so the text has to be read back
  // at the precision it was shown in.
  texttest::checkRoundTrip(*texttest::genFloat());
}

QX_PROPERTY(RoundTrip, CharactersAndStrings) {
  const auto b = *rc::gen::arbitrary<bool>();
  texttest::checkRoundTrip(b);
  texttest::checkRoundTrip(*texttest::genChar());
  texttest::checkRoundTrip(*texttest::genBytes());
  // Covers strings made of whole code points, next to the byte strings above.
  texttest::checkRoundTrip(*rc::gen::container<std::u32string>(texttest::genChar()));
}

QX_PROPERTY(RoundTrip, BigNumbers) {
  const base::Integer n = *numtest::genInteger();
  // m is drawn as non-zero because it serves as a denominator in the next Rational.
  const base::Integer m = *numtest::genNonZero();
  texttest::checkRoundTrip(n);
  texttest::checkRoundTrip(base::Rational(n, m));
  // Turns the fraction over and puts it inside an optional, so the infix form is also read as an
  // argument of Just. A zero n cannot be a denominator and is replaced by 1, which gives m over 1.
  texttest::checkRoundTrip(
      std::optional<base::Rational>(base::Rational(m, n.signum() ? n : base::Integer(1))));
}

}  // namespace
