// Binary floating-point structure: the RealFloat table of double and float, with its free
// functions
//   floatRadix<F>()      the radix, 2;
//   floatDigits<F>()     digits of the mantissa, the leading one included (53 and 24);
//   floatRange<F>()      the least and greatest exponent e of a normal value 0.1xxx (base 2)
//                        times 2^e: (-1021, 1024) for double, (-125, 128) for float;
//   decodeFloat(x)       (m, e) with x = m * 2^e exactly; for x != 0, 2^(d-1) <= |m| < 2^d
//                        with d = floatDigits (subnormals are normalised, so e may lie below
//                        the normal range); (0, 0) for both zeros;
//   encodeFloat<F>(m, e) m * 2^e rounded once to nearest, ties to even, subnormal results
//                        and overflow to an infinity included;
//   floatToDigits(x)     the shortest decimal digits that read back as x: (d1 ... dn, E) with
//                        |x| = 0.d1...dn * 10^E, d1 != 0; zero gives ({0}, 0). The sign of x
//                        is ignored.
// decodeFloat and floatToDigits of NaN or an infinity are broken contracts
// ("base::decodeFloat: argument not finite", "base::floatToDigits: argument not finite").
#pragma once

#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

#include "qxbase/Integer.hpp"
#include "qxbase/Num.hpp"

namespace base {

template <class T, class Enable = void>
struct RealFloat;

template <class T>
concept RealFloatType = RealFracType<T> && FloatingType<T> &&
    requires(const T& x, const Integer& m, std::int64_t e) {
  { RealFloat<T>::floatRadix() } -> std::same_as<Integer>;
  { RealFloat<T>::floatDigits() } -> std::same_as<std::int64_t>;
  { RealFloat<T>::floatRange() } -> std::same_as<std::pair<std::int64_t, std::int64_t>>;
  { RealFloat<T>::decodeFloat(x) } -> std::same_as<std::pair<Integer, std::int64_t>>;
  { RealFloat<T>::encodeFloat(m, e) } -> std::same_as<T>;
  { RealFloat<T>::floatToDigits(x) } -> std::same_as<std::pair<std::vector<int>, std::int64_t>>;
};

template <RealFloatType T>
Integer floatRadix() {
  return RealFloat<T>::floatRadix();
}
template <RealFloatType T>
std::int64_t floatDigits() {
  return RealFloat<T>::floatDigits();
}
template <RealFloatType T>
std::pair<std::int64_t, std::int64_t> floatRange() {
  return RealFloat<T>::floatRange();
}
template <RealFloatType T>
std::pair<Integer, std::int64_t> decodeFloat(const T& x) {
  return RealFloat<T>::decodeFloat(x);
}
template <RealFloatType T>
T encodeFloat(const Integer& m, std::int64_t e) {
  return RealFloat<T>::encodeFloat(m, e);
}
template <RealFloatType T>
std::pair<std::vector<int>, std::int64_t> floatToDigits(const T& x) {
  return RealFloat<T>::floatToDigits(x);
}

namespace detail {
std::pair<Integer, std::int64_t> decodeBinary(double x);
std::pair<Integer, std::int64_t> decodeBinary(float x);
// m * 2^e rounded once into the format.
double encodeBinary(const Integer& m, std::int64_t e, BinaryFormat fmt);
std::pair<std::vector<int>, std::int64_t> shortestDigits(double x);
std::pair<std::vector<int>, std::int64_t> shortestDigits(float x);
}  // namespace detail

// The format's limits: floatRange counts the exponent of 0.1xxx (base 2), one above that of
// 1.xxx, so it is the format's normal exponent range shifted up by one.
template <BinaryFloat F>
struct RealFloat<F> {
  static constexpr detail::BinaryFormat format =
      std::same_as<F, double> ? detail::doubleFormat : detail::floatFormat;
  static Integer floatRadix() { return Integer(2); }
  static std::int64_t floatDigits() noexcept { return format.precision; }
  static std::pair<std::int64_t, std::int64_t> floatRange() noexcept {
    return {format.minExp + 1, format.maxExp + 1};
  }
  static std::pair<Integer, std::int64_t> decodeFloat(F x) { return detail::decodeBinary(x); }
  static F encodeFloat(const Integer& m, std::int64_t e) {
    return static_cast<F>(detail::encodeBinary(m, e, format));
  }
  static std::pair<std::vector<int>, std::int64_t> floatToDigits(F x) {
    return detail::shortestDigits(x);
  }
};

}  // namespace base
