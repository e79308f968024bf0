// Conversions to and from binary floating point and to bounded integers. fromFloatDigits
// takes a float's shortest decimal digits; toBoundedRealFloat converts with an exponent screen
// that answers out-of-range values (an infinity or a zero, on the left) without building a
// power of ten; toRealFloat takes either side; floatingOrInteger gives a float for a value with
// a fractional part and an integral value otherwise. toBoundedInteger converts to a bounded
// integral type, empty for a fractional value or one outside the type's range.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "Data/Scientific/Arith.hpp"
#include "Data/Scientific/Value.hpp"
#include "Data/Scientific/Utils.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Float.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Num.hpp"

namespace Data::Scientific {

namespace detail {
// The stored exponent beyond which the screens of toBoundedRealFloat and toBoundedInteger
// consult the type's limits (the size of the cached table of powers of ten).
inline constexpr std::int64_t exponentScreen = Utils::maxExpt;

// The value read off a float's shortest digits.
Scientific fromDigits(const std::vector<int>& ds, std::int64_t e, bool negative);
[[noreturn]] void notFinite();

// The exponent limits of a floating type: U (above it every value is infinite) and L (a
// value whose exponent plus digit count lies below it is zero).
struct FloatLimits {
  std::int64_t upper;
  std::int64_t lower;
};
template <class F>
const FloatLimits& floatLimits() {
  static const FloatLimits limits = [] {
    const double log10Radix = std::log(base::floatRadix<F>().toDouble()) / std::log(10.0);
    const auto [lo, hi] = base::floatRange<F>();
    const double digits = static_cast<double>(base::floatDigits<F>());
    return FloatLimits{static_cast<std::int64_t>(std::ceil(static_cast<double>(hi) * log10Radix)),
                       static_cast<std::int64_t>(std::floor(static_cast<double>(lo) * log10Radix)) -
                           static_cast<std::int64_t>(std::ceil(digits * log10Radix))};
  }();
  return limits;
}

// c * 10^e when c and 10^|e| are both exact in F (double: |c| <= 2^53, |e| <= 22; float:
// |c| <= 2^24, |e| <= 10): one multiplication or division of exact operands, rounded once,
// which is the correctly rounded value. Empty otherwise, and for other types.
template <class F>
std::optional<F> exactQuotient(const base::Integer& c, std::int64_t e) {
  if constexpr (std::is_same_v<F, double> || std::is_same_v<F, float>) {
    constexpr int mantissa = std::numeric_limits<F>::digits;
    constexpr std::int64_t maxPower = std::is_same_v<F, double> ? 22 : 10;
    if (!c.fitsInt64() || e < -maxPower || e > maxPower) return std::nullopt;
    const std::int64_t v = c.toWrapped<std::int64_t>();
    constexpr std::int64_t limit = std::int64_t{1} << mantissa;
    if (v < -limit || v > limit) return std::nullopt;
    F power = 1;
    for (std::int64_t i = 0; i < (e < 0 ? -e : e); ++i) power *= F(10);
    return e < 0 ? static_cast<F>(v) / power : static_cast<F>(v) * power;
  } else {
    (void)c;
    (void)e;
    return std::nullopt;
  }
}
}  // namespace detail

// The decimal with x's shortest digits (0.1 gives (1, -1)); both zeros give (0, 0). NaN and
// the infinities are a broken contract ("Data.Scientific.fromFloatDigits: argument not
// finite").
template <base::RealFloatType F>
Scientific fromFloatDigits(F x) {
  if (x == F(0)) return Scientific();
  if (!std::isfinite(x)) detail::notFinite();
  const bool negative = x < F(0);
  const auto [ds, e] = base::floatToDigits(negative ? -x : x);
  return detail::fromDigits(ds, e, negative);
}

// Left: +-infinity or +-0 when the stored exponent (for small values with the digit count)
// puts the value out of F's range; right: the exact value rounded once to nearest.
template <base::RealFloatType F>
base::Either<F, F> toBoundedRealFloat(const Scientific& s) {
  using R = base::Either<F, F>;
  const base::Integer& c = s.coefficient();
  const std::int64_t e = s.base10Exponent();
  if (c.signum() == 0) return R::right(F(0));
  if (e > detail::exponentScreen) {
    if (e > detail::floatLimits<F>().upper)
      return R::left(c.signum() > 0 ? std::numeric_limits<F>::infinity()
                                    : -std::numeric_limits<F>::infinity());
  } else if (e < -detail::exponentScreen) {
    const std::int64_t lower = detail::floatLimits<F>().lower;
    if (e < lower) {
      const base::Integer m = c.signum() < 0 ? -c : c;
      if (e + m.log10Floor() < lower) return R::left(c.signum() > 0 ? F(0) : -F(0));
    }
  }
  if (const auto fast = detail::exactQuotient<F>(c, e)) return R::right(*fast);
  return R::right(base::fromRational<F>(toRational(s)));
}

// The float on whichever side toBoundedRealFloat lands.
template <base::RealFloatType F>
F toRealFloat(const Scientific& s) {
  const auto r = Data::Scientific::toBoundedRealFloat<F>(s);
  return r.leftValue() ? *r.leftValue() : *r.rightValue();
}

// Left: the float of a value with a fractional part; right: the integral value, computed in
// I's own arithmetic (no range check; a stored exponent >= 0 is used without normalising).
template <base::RealFloatType F, base::NumType I>
base::Either<F, I> floatingOrInteger(const Scientific& s) {
  using R = base::Either<F, I>;
  const auto integral = [](const Scientific& v) {
    return R::right(base::Num<I>::times(base::Num<I>::fromInteger(v.coefficient()),
                                        Utils::magnitude<I>(v.base10Exponent())));
  };
  if (s.base10Exponent() >= 0) return integral(s);
  const Scientific n = normalize(s);
  if (n.base10Exponent() < 0) return R::left(Data::Scientific::toRealFloat<F>(n));
  return integral(n);
}

// n in T when lo <= n <= hi, else empty.
template <std::integral T>
std::optional<T> fromIntegerBounded(const base::Integer& n) {
  if (n < base::Integer(std::numeric_limits<T>::min())) return std::nullopt;
  if (n > base::Integer(std::numeric_limits<T>::max())) return std::nullopt;
  return n.toWrapped<T>();
}

// The integral value of s in T, or empty when s has a fractional part or lies outside T's
// range. Exponents beyond 324 are refused from T's digit count without building a power.
template <std::integral T>
std::optional<T> toBoundedInteger(const Scientific& s) {
  if (s.coefficient().signum() == 0) return T(0);
  if (s.base10Exponent() > detail::exponentScreen) {
    static const std::int64_t guard = [] {
      const base::Integer lo = base::Integer(std::numeric_limits<T>::min());
      const base::Integer hi = base::Integer(std::numeric_limits<T>::max());
      const base::Integer alo = lo.signum() < 0 ? -lo : lo;
      return (alo > hi ? alo : hi).log10Floor();
    }();
    if (guard < s.base10Exponent()) return std::nullopt;
  }
  const Scientific n = normalize(s);
  if (n.base10Exponent() < 0) return std::nullopt;
  return Data::Scientific::fromIntegerBounded<T>(
      n.coefficient() * Utils::magnitude<base::Integer>(n.base10Exponent()));
}

}  // namespace Data::Scientific
