// Helpers shared by the colour tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Data/Colour/Internal.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Rational.hpp"
#include "support/Failures.hpp"

namespace colour_test {

using base::Rational;
using Data::Colour::Internal::AlphaColour;
using Data::Colour::Internal::Colour;
using Data::Colour::Internal::colourOf;

inline Rational q(long n, long d = 1) { return Rational(n, d); }

using testsupport::contractText;

// Runs f, which must throw the division-by-zero failure.
template <class F>
void expectDivideByZero(F&& f) {
  try {
    f();
    ADD_FAILURE() << "no arithmetic failure";
  } catch (const base::ArithmeticError& e) {
    EXPECT_EQ(e.kind(), base::ArithmeticError::Kind::DivideByZero);
  }
}

// Bitwise equality of doubles (tells -0.0 from 0.0 and compares NaN with NaN).
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class A>
AlphaColour<A> alphaOf(A r, A g, A b, A a) {
  return AlphaColour<A>{colourOf(r, g, b), {a}};
}

}  // namespace colour_test
