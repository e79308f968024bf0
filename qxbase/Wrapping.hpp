// Signed 64-bit arithmetic that wraps modulo 2^64, for the places where machine-integer
// arithmetic is allowed to overflow. Each helper computes in unsigned arithmetic and converts
// back, so no operation has signed overflow.
#pragma once

#include <cstdint>

#include "qxbase/Error.hpp"

namespace base {

constexpr std::int64_t wrapAdd(std::int64_t a, std::int64_t b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

constexpr std::int64_t wrapSub(std::int64_t a, std::int64_t b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

constexpr std::int64_t wrapMul(std::int64_t a, std::int64_t b) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// -INT64_MIN wraps to INT64_MIN.
constexpr std::int64_t wrapNeg(std::int64_t a) noexcept {
  return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
}

// Left shift dropping the bits shifted out; a count of 64 or more gives 0. A negative count
// throws ArithmeticError (arithmetic overflow).
constexpr std::int64_t wrapShiftL(std::int64_t a, std::int64_t n) {
  if (n < 0) overflowError();
  if (n >= 64) return 0;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << n);
}

// Arithmetic right shift (rounds toward negative infinity); a count of 64 or more gives 0 or
// -1 by the sign. A negative count throws ArithmeticError (arithmetic overflow).
constexpr std::int64_t wrapShiftR(std::int64_t a, std::int64_t n) {
  if (n < 0) overflowError();
  if (n >= 64) return a < 0 ? -1 : 0;
  return a >> n;
}

// Logical right shift of the 64-bit pattern; a count of 64 or more gives 0. A negative count
// throws ArithmeticError (arithmetic overflow).
constexpr std::int64_t wrapShiftRLogical(std::int64_t a, std::int64_t n) {
  if (n < 0) overflowError();
  if (n >= 64) return 0;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) >> n);
}

}  // namespace base
