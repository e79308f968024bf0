// Helpers shared by the numeric table and fixed-point tests; the generators are compiled once,
// in NumTablesSupport.cpp.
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
rc::Gen<Rational> genRational();

// Finite doubles: any bit pattern that is not NaN or infinite, and small values with few
// fraction bits (halves and quarters included).
rc::Gen<double> genFiniteDouble();

}  // namespace numtest
