// Exponent arithmetic shared by the parts of the module: gaps and negations that must give
// a power of ten the library can hold. Internal to the library.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "qxbase/Integer.hpp"

namespace Data::Scientific::detail {

// Throws std::length_error: a power of ten that no Integer can hold.
[[noreturn]] void powerTooLarge();
// hi - lo for hi >= lo; a gap beyond the signed 64-bit range throws std::length_error.
std::int64_t exponentGap(std::int64_t hi, std::int64_t lo);
// -e; e = -2^63 throws std::length_error.
std::int64_t negatedExponent(std::int64_t e);
// c * 10^k (k >= 0), without a power of ten when c is zero or k is 0.
base::Integer scaleUp(const base::Integer& c, std::int64_t k);

}  // namespace Data::Scientific::detail
