// Helpers shared by the numeric table and fixed-point tests.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/NumberSupport.hpp"
#include "qxbase/Error.hpp"

namespace numtest {

// The kind of ArithmeticError that f throws, or nothing when it returns.
inline std::optional<base::ArithmeticError::Kind> arithmeticKind(const std::function<void()>& f) {
  try {
    f();
  } catch (const base::ArithmeticError& e) {
    return e.kind();
  }
  return std::nullopt;
}

inline constexpr auto divideByZero = base::ArithmeticError::Kind::DivideByZero;
inline constexpr auto overflow = base::ArithmeticError::Kind::Overflow;

// Rationals with small and multi-limb parts.
inline rc::Gen<Rational> genRational() {
  return rc::gen::map(
      rc::gen::pair(genInteger(), genNonZero()),
      [](const std::pair<Integer, Integer>& p) { return Rational(p.first, p.second); });
}

// Finite doubles: any bit pattern that is not NaN or infinite, and small values with few
// fraction bits (halves and quarters included).
inline rc::Gen<double> genFiniteDouble() {
  return rc::gen::oneOf(
      rc::gen::suchThat(rc::gen::map(rc::gen::arbitrary<std::uint64_t>(),
                                     [](std::uint64_t b) { return std::bit_cast<double>(b); }),
                        [](double d) { return std::isfinite(d); }),
      rc::gen::map(rc::gen::inRange<std::int64_t>(-4000, 4000),
                   [](std::int64_t k) { return static_cast<double>(k) / 4; }));
}

}  // namespace numtest
