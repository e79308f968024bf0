// Powers of ten for the decimal number: the table of 10^0 to 10^323 as big integers, built
// once on first use, and magnitude, which gives 10^e in any numeric type. Also the digit
// rounding and digit characters shared by the text renderings.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Integer.hpp"
#include "qxbase/Num.hpp"

namespace Utils {

// 10^0 to 10^19: the powers of ten that fit a 64-bit word.
inline constexpr std::array<std::uint64_t, 20> wordPowers = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The number of cached powers: 10^0 to 10^(maxExpt - 1).
inline constexpr std::int64_t maxExpt = 324;

// The shared table: element i is 10^i. Built on the first call, once even when threads race.
const std::array<base::Integer, maxExpt>& expts10();

namespace detail {
[[noreturn]] void negativeMagnitude();

// x^n by repeated squaring in T (T's own multiplication, so a machine integer wraps).
template <class T>
T integralPower(T x, std::int64_t n) {
  T result = base::Num<T>::fromInteger(base::Integer(1));
  while (n > 0) {
    if (n & 1) result = base::Num<T>::times(result, x);
    n >>= 1;
    if (n > 0) x = base::Num<T>::times(x, x);
  }
  return result;
}
}  // namespace detail

// 10^e in T: from the table below maxExpt, else 10^323 * 10^(e - 323) with the power taken in
// T. e must not be negative (a broken contract). At base::Integer a power that cannot be held
// throws std::length_error.
template <base::NumType T>
T magnitude(std::int64_t e) {
  if (e < 0) detail::negativeMagnitude();
  const auto& table = expts10();
  if (e < maxExpt) return base::Num<T>::fromInteger(table[static_cast<std::size_t>(e)]);
  if constexpr (std::is_same_v<T, base::Integer>) {
    return table[maxExpt - 1] * base::Integer(10).pow(e - (maxExpt - 1));
  } else {
    return base::Num<T>::times(
        base::Num<T>::fromInteger(table[maxExpt - 1]),
        detail::integralPower(base::Num<T>::fromInteger(base::Integer(10)), e - (maxExpt - 1)));
  }
}

}  // namespace Utils

namespace Utils {

namespace detail {
// Rounds the digits ds[0, size) (each of value d - zero) to their first k, k < size, half to
// even: the kept digits with the carry added go to out[0, k), and the carry out of the first
// is returned. The digits after the rounding digit are looked at only for an exact half after
// an even digit.
template <class D>
int roundKept(const D* ds, std::size_t size, std::size_t k, D* out, D zero) {
  for (std::size_t i = 0; i < k; ++i) out[i] = ds[i];
  const int x = ds[k] - zero;
  const bool evenPrev = k == 0 || (ds[k - 1] - zero) % 2 == 0;
  int carry = x >= 5 ? 1 : 0;
  if (x == 5 && evenPrev) {
    bool restZero = true;
    for (std::size_t i = k + 1; i < size && restZero; ++i) restZero = ds[i] == zero;
    if (restZero) carry = 0;
  }
  for (std::size_t i = k; i-- > 0 && carry != 0;) {
    const int s = out[i] - zero + carry;
    if (s == 10) {
      out[i] = zero;
    } else {
      out[i] = static_cast<D>(zero + s);
      carry = 0;
    }
  }
  return carry;
}
}  // namespace detail

// Keeps n digits of ds, rounding the rest away half to even: (carry, digits). With carry 0
// the list has n digits (padded with zeros when ds is shorter); with carry 1 it is the
// carried 1 followed by n digits. An exact half rounds to the even last kept digit. A
// negative n keeps every digit unchanged.
std::pair<int, std::vector<int>> roundTo(std::int64_t n, const std::vector<int>& ds);

// The character of a digit value: 48 + d, unchecked.
inline char i2d(int d) noexcept { return static_cast<char>(48 + d); }

}  // namespace Utils
