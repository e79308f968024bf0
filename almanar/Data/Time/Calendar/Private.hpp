// Helpers for writing calendar and clock fields as fixed-width text and for dividing
// quantities that are not integers: padding (PadOption, showPadded), padded numbers
// (ShowPadded / showPaddedNum for std::int64_t and base::Integer; show2, show3, show4),
// two-digit seconds (show2Fixed), division by 100 (mod100, div100), ranges (clip,
// clipValid) and exact divisions with a truncated quotient (quotBy, remBy, quotRemBy; the
// divisor first).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "qxbase/Fixed.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Num.hpp"
#include "qxbase/Rational.hpp"

namespace Data::Time::Calendar::Private {

// Pad(width, fill): fill characters before a shorter text; NoPad: the text as it is.
struct Pad {
  std::int64_t width;
  char32_t fill;
  friend bool operator==(const Pad&, const Pad&) = default;
};
struct NoPad {
  friend bool operator==(const NoPad&, const NoPad&) = default;
};
using PadOption = std::variant<Pad, NoPad>;

// NoPad: s. Pad w c: s after w minus its length (in characters) copies of c when that is
// positive; s is never cut. A fill above U+10FFFF, which is no character, is the broken
// contract "showPadded: fill character beyond U+10FFFF" when padding is needed.
std::string showPadded(const PadOption& pad, std::string s);

// The padded rendering of a number type. Implementations: std::int64_t and base::Integer.
template <class T, class Enable = void>
struct ShowPadded;

template <class T>
concept ShowPaddedType = requires(const PadOption& p, const T& x) {
  { ShowPadded<T>::showPaddedNum(p, x) } -> std::same_as<std::string>;
};

// NoPad: the plain decimal rendering. Pad: a negative value as "-" and the padded rendering
// of its negation (the sign outside the width), any other as showPadded of its rendering.
// The least std::int64_t, whose negation does not exist, renders plainly without padding.
template <>
struct ShowPadded<std::int64_t> {
  static std::string showPaddedNum(const PadOption& pad, std::int64_t x);
};
template <>
struct ShowPadded<base::Integer> {
  static std::string showPaddedNum(const PadOption& pad, const base::Integer& x);
};

template <ShowPaddedType T>
std::string showPaddedNum(const PadOption& pad, const T& x) {
  return ShowPadded<T>::showPaddedNum(pad, x);
}
template <ShowPaddedType T>
std::string show2(const T& x) {
  return Private::showPaddedNum(PadOption(Pad{2, U'0'}), x);
}
template <ShowPaddedType T>
std::string show3(const T& x) {
  return Private::showPaddedNum(PadOption(Pad{3, U'0'}), x);
}
template <ShowPaddedType T>
std::string show4(const T& x) {
  return Private::showPaddedNum(PadOption(Pad{4, U'0'}), x);
}

// Seconds as two-digit text: the rendering with trailing fractional zeros cut, after a "0"
// below ten seconds: 5 gives "05", 0.5 gives "00.5", 60.5 gives "60.5". A negative value is
// "-" and the text of its magnitude ("-05", "-00.5").
std::string show2Fixed(const base::Pico& x);

// The flooring modulus and division by 100.
template <base::IntegralType T>
T mod100(const T& x) {
  return base::mod(x, base::fromInteger<T>(100));
}
template <base::IntegralType T>
T div100(const T& x) {
  return base::div(x, base::fromInteger<T>(100));
}

// a when x < a; otherwise b when x > b; otherwise x.
template <class T>
T clip(const T& a, const T& b, const T& x) {
  if (x < a) return a;
  if (x > b) return b;
  return x;
}
// Absent when x < a or x > b; otherwise x.
template <class T>
std::optional<T> clipValid(const T& a, const T& b, const T& x) {
  if (x < a) return std::nullopt;
  if (x > b) return std::nullopt;
  return x;
}

namespace detail {
// n / d exactly, truncated toward zero; a zero d throws ArithmeticError (divide by zero).
base::Integer truncatedQuotient(const base::Rational& d, const base::Rational& n);
}  // namespace detail

// The exact quotient n / d truncated toward zero, in the integral type I.
template <base::IntegralType I, base::RealType T>
I quotBy(const T& d, const T& n) {
  return base::fromInteger<I>(detail::truncatedQuotient(base::toRational(d), base::toRational(n)));
}
// n minus d times the truncated quotient (the remainder has the sign of n).
template <base::RealType T>
T remBy(const T& d, const T& n) {
  const base::Integer q = detail::truncatedQuotient(base::toRational(d), base::toRational(n));
  return base::minus(n, base::times(d, base::fromInteger<T>(q)));
}
// The pair (quotBy d n, remBy d n), both deferred: each is computed when used.
template <base::IntegralType I, base::RealType T>
std::pair<base::Lazy<I>, base::Lazy<T>> quotRemBy(const T& d, const T& n) {
  auto q = base::Lazy<base::Integer>::defer(
      [d, n] { return detail::truncatedQuotient(base::toRational(d), base::toRational(n)); });
  auto quotient = q.map([](const base::Integer& f) { return base::fromInteger<I>(f); });
  auto remainder = q.map([d, n](const base::Integer& f) {
    return base::minus(n, base::times(d, base::fromInteger<T>(f)));
  });
  return {std::move(quotient), std::move(remainder)};
}

}  // namespace Data::Time::Calendar::Private
