// The numeric interface tables. Each is a class template specialised per type; generic code
// calls the free functions below, which dispatch to it, and names its requirements with the
// concepts:
//   Num        (NumType)        plus, minus, times, negate, abs, signum, fromInteger
//   Fractional (FractionalType) divide, recip, fromRational
//   Real       (RealType)       toRational
//   Integral   (IntegralType)   quot, rem, div, mod, quotRem, divMod, toInteger
//   RealFrac   (RealFracType)   properFraction, truncate, round, ceiling, floor (into any
//                               integral type I, named as a template argument)
//   Floating   (FloatingType)   pow, sqrt, exp, log
//   Enum       (EnumType)       succ, pred, toEnum, fromEnum
//   Bounded    (BoundedType)    minBound, maxBound
// A table may derive from the defaults helper of its interface (NumDefaults, FractionalDefaults,
// IntegralDefaults, RealFracDefaults), which supplies the operations that follow from the
// others; a type without a table is a compile error at the call.
//
// Instances:
//   machine integers (signed and unsigned char, short, int, long, long long):
//       Num, Real, Integral, Enum, Bounded;
//   base::Integer:  Num, Real, Integral, Enum;
//   base::Rational: Num, Fractional, Real, RealFrac, Enum;
//   double, float:  Num, Fractional, Real, RealFrac, Floating, Enum.
//
// Semantics:
//   - Machine integers wrap (two's complement): plus, minus, times, negate, abs of the least
//     value, fromInteger (the low bits of the Integer). quot and rem truncate toward zero, div
//     and mod round toward negative infinity. A zero divisor throws ArithmeticError ("divide by
//     zero"); the least signed value divided by -1 (quot, div, quotRem, divMod) throws
//     ArithmeticError ("arithmetic overflow"), while rem and mod of it are 0. succ of the
//     greatest value, pred of the least, toEnum of a number outside the type and fromEnum of a
//     value outside the signed 64-bit range are broken contracts.
//   - Integer and Rational are exact; division by zero throws ArithmeticError.
//   - double and float follow IEEE arithmetic (division by zero gives an infinity or NaN).
//     fromInteger and fromRational round the exact value once, to nearest with ties to even.
//     toRational is exact. signum keeps -0.0, 0.0 and NaN as they are.
//   - Rounding to an integral type I computes the exact integer first and converts it with I's
//     fromInteger (so a machine-integer target wraps). round sends halves to the even
//     neighbour. A NaN or an infinity given to toRational, properFraction, truncate, round,
//     ceiling, floor or fromEnum is a broken contract with the text
//     "base::<operation>: argument not finite".
//
// div_, mod_ and divMod_ divide values of any Real type with a flooring quotient.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "qxbase/DefaultSlot.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/Wrapping.hpp"

namespace base {

template <class T, class Enable = void>
struct Num;
template <class T, class Enable = void>
struct Fractional;
template <class T, class Enable = void>
struct Real;
template <class T, class Enable = void>
struct Integral;
template <class T, class Enable = void>
struct RealFrac;
template <class T, class Enable = void>
struct Floating;
template <class T, class Enable = void>
struct Enum;
template <class T, class Enable = void>
struct Bounded;

template <class T>
concept NumType = requires(const T& a, const Integer& n) {
  { Num<T>::plus(a, a) } -> std::same_as<T>;
  { Num<T>::minus(a, a) } -> std::same_as<T>;
  { Num<T>::times(a, a) } -> std::same_as<T>;
  { Num<T>::negate(a) } -> std::same_as<T>;
  { Num<T>::abs(a) } -> std::same_as<T>;
  { Num<T>::signum(a) } -> std::same_as<T>;
  { Num<T>::fromInteger(n) } -> std::same_as<T>;
};

template <class T>
concept FractionalType = NumType<T> && requires(const T& a, const Rational& r) {
  { Fractional<T>::divide(a, a) } -> std::same_as<T>;
  { Fractional<T>::recip(a) } -> std::same_as<T>;
  { Fractional<T>::fromRational(r) } -> std::same_as<T>;
};

template <class T>
concept RealType = NumType<T> && std::totally_ordered<T> && requires(const T& a) {
  { Real<T>::toRational(a) } -> std::same_as<Rational>;
};

template <class T>
concept EnumType = requires(const T& a, std::int64_t n) {
  { Enum<T>::succ(a) } -> std::same_as<T>;
  { Enum<T>::pred(a) } -> std::same_as<T>;
  { Enum<T>::toEnum(n) } -> std::same_as<T>;
  { Enum<T>::fromEnum(a) } -> std::same_as<std::int64_t>;
};

template <class T>
concept IntegralType = RealType<T> && EnumType<T> && requires(const T& a) {
  { Integral<T>::quot(a, a) } -> std::same_as<T>;
  { Integral<T>::rem(a, a) } -> std::same_as<T>;
  { Integral<T>::div(a, a) } -> std::same_as<T>;
  { Integral<T>::mod(a, a) } -> std::same_as<T>;
  { Integral<T>::quotRem(a, a) } -> std::same_as<std::pair<T, T>>;
  { Integral<T>::divMod(a, a) } -> std::same_as<std::pair<T, T>>;
  { Integral<T>::toInteger(a) } -> std::same_as<Integer>;
};

// The rounding operations are templates over the target type; the concept checks them at
// base::Integer.
template <class T>
concept RealFracType = RealType<T> && FractionalType<T> && requires(const T& a) {
  { RealFrac<T>::template properFraction<Integer>(a) } -> std::same_as<std::pair<Integer, T>>;
  { RealFrac<T>::template truncate<Integer>(a) } -> std::same_as<Integer>;
  { RealFrac<T>::template round<Integer>(a) } -> std::same_as<Integer>;
  { RealFrac<T>::template ceiling<Integer>(a) } -> std::same_as<Integer>;
  { RealFrac<T>::template floor<Integer>(a) } -> std::same_as<Integer>;
};

template <class T>
concept FloatingType = FractionalType<T> && requires(const T& a) {
  { Floating<T>::pow(a, a) } -> std::same_as<T>;
  { Floating<T>::sqrt(a) } -> std::same_as<T>;
  { Floating<T>::exp(a) } -> std::same_as<T>;
  { Floating<T>::log(a) } -> std::same_as<T>;
};

template <class T>
concept BoundedType = requires {
  { Bounded<T>::minBound() } -> std::same_as<T>;
  { Bounded<T>::maxBound() } -> std::same_as<T>;
};

// ---- Free functions ------------------------------------------------------------------------

template <NumType T>
T plus(const T& a, const T& b) {
  return Num<T>::plus(a, b);
}
template <NumType T>
T minus(const T& a, const T& b) {
  return Num<T>::minus(a, b);
}
template <NumType T>
T times(const T& a, const T& b) {
  return Num<T>::times(a, b);
}
template <NumType T>
T negate(const T& a) {
  return Num<T>::negate(a);
}
template <NumType T>
T abs(const T& a) {
  return Num<T>::abs(a);
}
template <NumType T>
T signum(const T& a) {
  return Num<T>::signum(a);
}
template <NumType T>
T fromInteger(const Integer& n) {
  return Num<T>::fromInteger(n);
}

template <FractionalType T>
T divide(const T& a, const T& b) {
  return Fractional<T>::divide(a, b);
}
template <FractionalType T>
T recip(const T& a) {
  return Fractional<T>::recip(a);
}
template <FractionalType T>
T fromRational(const Rational& r) {
  return Fractional<T>::fromRational(r);
}

template <RealType T>
Rational toRational(const T& a) {
  return Real<T>::toRational(a);
}

template <IntegralType T>
T quot(const T& a, const T& b) {
  return Integral<T>::quot(a, b);
}
template <IntegralType T>
T rem(const T& a, const T& b) {
  return Integral<T>::rem(a, b);
}
template <IntegralType T>
T div(const T& a, const T& b) {
  return Integral<T>::div(a, b);
}
template <IntegralType T>
T mod(const T& a, const T& b) {
  return Integral<T>::mod(a, b);
}
template <IntegralType T>
std::pair<T, T> quotRem(const T& a, const T& b) {
  return Integral<T>::quotRem(a, b);
}
template <IntegralType T>
std::pair<T, T> divMod(const T& a, const T& b) {
  return Integral<T>::divMod(a, b);
}
template <IntegralType T>
Integer toInteger(const T& a) {
  return Integral<T>::toInteger(a);
}

template <IntegralType I, RealFracType T>
std::pair<I, T> properFraction(const T& a) {
  return RealFrac<T>::template properFraction<I>(a);
}
template <IntegralType I, RealFracType T>
I truncate(const T& a) {
  return RealFrac<T>::template truncate<I>(a);
}
template <IntegralType I, RealFracType T>
I round(const T& a) {
  return RealFrac<T>::template round<I>(a);
}
template <IntegralType I, RealFracType T>
I ceiling(const T& a) {
  return RealFrac<T>::template ceiling<I>(a);
}
template <IntegralType I, RealFracType T>
I floor(const T& a) {
  return RealFrac<T>::template floor<I>(a);
}

template <FloatingType T>
T pow(const T& a, const T& b) {
  return Floating<T>::pow(a, b);
}
template <FloatingType T>
T sqrt(const T& a) {
  return Floating<T>::sqrt(a);
}
template <FloatingType T>
T exp(const T& a) {
  return Floating<T>::exp(a);
}
template <FloatingType T>
T log(const T& a) {
  return Floating<T>::log(a);
}

template <EnumType T>
T succ(const T& a) {
  return Enum<T>::succ(a);
}
template <EnumType T>
T pred(const T& a) {
  return Enum<T>::pred(a);
}
template <EnumType T>
T toEnum(std::int64_t n) {
  return Enum<T>::toEnum(n);
}
template <EnumType T>
std::int64_t fromEnum(const T& a) {
  return Enum<T>::fromEnum(a);
}

template <BoundedType T>
T minBound() {
  return Bounded<T>::minBound();
}
template <BoundedType T>
T maxBound() {
  return Bounded<T>::maxBound();
}

// Flooring division of values of a Real type: div_ is the floor of the exact quotient n / d in
// the integral type I, mod_ is n - d * that quotient, and divMod_ gives both. A zero divisor
// throws ArithmeticError (divide by zero).
template <IntegralType I, RealType T>
I div_(const T& n, const T& d) {
  return base::fromInteger<I>((base::toRational(n) / base::toRational(d)).floor());
}
template <IntegralType I, RealType T>
std::pair<I, T> divMod_(const T& n, const T& d) {
  const Integer f = (base::toRational(n) / base::toRational(d)).floor();
  return {base::fromInteger<I>(f), base::minus(n, base::times(base::fromInteger<T>(f), d))};
}
template <RealType T>
T mod_(const T& n, const T& d) {
  return base::divMod_<Integer>(n, d).second;
}

// ---- Defaults ------------------------------------------------------------------------------

// minus from negate, or negate from minus: a table defines at least one of the two (one that
// defines neither fails to compile, see qxbase/DefaultSlot.hpp).
template <class T, class Self = Num<T>>
struct NumDefaults {
  static T minus(const T& a, const T& b, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::negate(b, DefaultSlot()); }, "a Num table defines minus or negate");
    return Self::plus(a, Self::negate(b));
  }
  static T negate(const T& a, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::minus(a, a, DefaultSlot()); }, "a Num table defines minus or negate");
    return Self::minus(Self::fromInteger(Integer(0)), a);
  }
};

// divide from recip, or recip from divide: a table defines at least one of the two.
template <class T, class Self = Fractional<T>>
struct FractionalDefaults {
  static T divide(const T& a, const T& b, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::recip(b, DefaultSlot()); }, "a Fractional table defines divide or recip");
    return Num<T>::times(a, Self::recip(b));
  }
  static T recip(const T& a, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::divide(a, a, DefaultSlot()); },
        "a Fractional table defines divide or recip");
    return Self::divide(Num<T>::fromInteger(Integer(1)), a);
  }
};

// Everything from quotRem (and toInteger, which has no default): quot and rem are its halves;
// divMod moves a remainder whose sign is opposite to the divisor's across by one divisor.
template <class T, class Self = Integral<T>>
struct IntegralDefaults {
  static T quot(const T& a, const T& b) { return Self::quotRem(a, b).first; }
  static T rem(const T& a, const T& b) { return Self::quotRem(a, b).second; }
  static T div(const T& a, const T& b) { return Self::divMod(a, b).first; }
  static T mod(const T& a, const T& b) { return Self::divMod(a, b).second; }
  static std::pair<T, T> divMod(const T& a, const T& b) {
    auto qr = Self::quotRem(a, b);
    if (Num<T>::signum(qr.second) == Num<T>::negate(Num<T>::signum(b)))
      return {Num<T>::minus(qr.first, Num<T>::fromInteger(Integer(1))), Num<T>::plus(qr.second, b)};
    return qr;
  }
};

// Every rounding from properFraction, which splits a value into its integral part (toward
// zero) and the rest, which has the value's sign.
template <class T, class Self = RealFrac<T>>
struct RealFracDefaults {
  template <class I>
  static I truncate(const T& a) {
    return Self::template properFraction<I>(a).first;
  }
  template <class I>
  static I round(const T& a) {
    auto [n, r] = Self::template properFraction<I>(a);
    const T half = Fractional<T>::fromRational(Rational(1, 2));
    const T zero = Num<T>::fromInteger(Integer(0));
    const T size = Num<T>::abs(r);
    if (size < half) return n;
    I away = r < zero ? Num<I>::minus(n, Num<I>::fromInteger(Integer(1)))
                      : Num<I>::plus(n, Num<I>::fromInteger(Integer(1)));
    if (half < size) return away;
    // An exact half: the even one of n and its neighbour away from zero.
    return Integral<I>::rem(n, Num<I>::fromInteger(Integer(2))) == Num<I>::fromInteger(Integer(0))
               ? n
               : away;
  }
  template <class I>
  static I ceiling(const T& a) {
    auto [n, r] = Self::template properFraction<I>(a);
    return r > Num<T>::fromInteger(Integer(0)) ? Num<I>::plus(n, Num<I>::fromInteger(Integer(1)))
                                               : n;
  }
  template <class I>
  static I floor(const T& a) {
    auto [n, r] = Self::template properFraction<I>(a);
    return r < Num<T>::fromInteger(Integer(0)) ? Num<I>::minus(n, Num<I>::fromInteger(Integer(1)))
                                               : n;
  }
};

// ---- Machine integers ----------------------------------------------------------------------

template <class T>
concept MachineInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                         !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

namespace detail {
[[noreturn]] void numNotFinite(const char* operation);
[[noreturn]] void numOutOfRange(const char* operation);
[[noreturn]] void numNoSuccessor();
[[noreturn]] void numNoPredecessor();

// Wrapping arithmetic for any machine integer: computed on the 64-bit pattern, then cut to T.
template <class T>
T wrapTo(std::int64_t v) noexcept {
  return static_cast<T>(v);
}
template <class T>
std::int64_t widen(T v) noexcept {
  return static_cast<std::int64_t>(v);
}

// The divisor checks of a machine-integer quotient: zero, and the least value over -1.
template <class T>
void checkQuotient(T a, T b) {
  if (b == 0) divideByZero();
  if constexpr (std::is_signed_v<T>)
    if (b == T(-1) && a == std::numeric_limits<T>::min()) overflowError();
}
}  // namespace detail

template <MachineInteger T>
struct Num<T> {
  static T plus(T a, T b) noexcept {
    return detail::wrapTo<T>(base::wrapAdd(detail::widen(a), detail::widen(b)));
  }
  static T minus(T a, T b) noexcept {
    return detail::wrapTo<T>(base::wrapSub(detail::widen(a), detail::widen(b)));
  }
  static T times(T a, T b) noexcept {
    return detail::wrapTo<T>(base::wrapMul(detail::widen(a), detail::widen(b)));
  }
  static T negate(T a) noexcept { return detail::wrapTo<T>(base::wrapNeg(detail::widen(a))); }
  static T abs(T a) noexcept {
    if constexpr (std::is_signed_v<T>)
      return a < 0 ? negate(a) : a;
    else
      return a;
  }
  static T signum(T a) noexcept {
    if constexpr (std::is_signed_v<T>)
      return static_cast<T>((a > 0) - (a < 0));
    else
      return static_cast<T>(a != 0);
  }
  static T fromInteger(const Integer& n) noexcept { return n.toWrapped<T>(); }
};

template <MachineInteger T>
struct Real<T> {
  static Rational toRational(T a) { return Rational(Integer(a)); }
};

template <MachineInteger T>
struct Integral<T> : IntegralDefaults<T> {
  static std::pair<T, T> quotRem(T a, T b) {
    detail::checkQuotient(a, b);
    return {static_cast<T>(a / b), static_cast<T>(a % b)};
  }
  // The least value over -1 leaves no remainder, although its quotient overflows.
  static T rem(T a, T b) {
    if (b == 0) divideByZero();
    if constexpr (std::is_signed_v<T>)
      if (b == T(-1)) return 0;
    return static_cast<T>(a % b);
  }
  static T mod(T a, T b) {
    const T r = rem(a, b);
    if constexpr (std::is_signed_v<T>)
      if (r != 0 && ((r < 0) != (b < 0))) return static_cast<T>(r + b);
    return r;
  }
  static Integer toInteger(T a) { return Integer(a); }
};

template <MachineInteger T>
struct Enum<T> {
  static T succ(T a) {
    if (a == std::numeric_limits<T>::max()) detail::numNoSuccessor();
    return static_cast<T>(a + 1);
  }
  static T pred(T a) {
    if (a == std::numeric_limits<T>::min()) detail::numNoPredecessor();
    return static_cast<T>(a - 1);
  }
  static T toEnum(std::int64_t n) {
    if (!std::in_range<T>(n)) detail::numOutOfRange("toEnum");
    return static_cast<T>(n);
  }
  static std::int64_t fromEnum(T a) {
    if (!std::in_range<std::int64_t>(a)) detail::numOutOfRange("fromEnum");
    return static_cast<std::int64_t>(a);
  }
};

template <MachineInteger T>
struct Bounded<T> {
  static constexpr T minBound() noexcept { return std::numeric_limits<T>::min(); }
  static constexpr T maxBound() noexcept { return std::numeric_limits<T>::max(); }
};

// ---- Integer -------------------------------------------------------------------------------

template <>
struct Num<Integer> {
  static Integer plus(const Integer& a, const Integer& b) { return a + b; }
  static Integer minus(const Integer& a, const Integer& b) { return a - b; }
  static Integer times(const Integer& a, const Integer& b) { return a * b; }
  static Integer negate(const Integer& a) { return -a; }
  static Integer abs(const Integer& a) { return a.abs(); }
  static Integer signum(const Integer& a) { return Integer(a.signum()); }
  static Integer fromInteger(const Integer& n) { return n; }
};

template <>
struct Real<Integer> {
  static Rational toRational(const Integer& a) { return Rational(a); }
};

template <>
struct Integral<Integer> {
  static Integer quot(const Integer& a, const Integer& b) { return a.quot(b); }
  static Integer rem(const Integer& a, const Integer& b) { return a.rem(b); }
  static Integer div(const Integer& a, const Integer& b) { return a.div(b); }
  static Integer mod(const Integer& a, const Integer& b) { return a.mod(b); }
  static std::pair<Integer, Integer> quotRem(const Integer& a, const Integer& b) {
    return a.quotRem(b);
  }
  static std::pair<Integer, Integer> divMod(const Integer& a, const Integer& b) {
    return a.divMod(b);
  }
  static Integer toInteger(const Integer& a) { return a; }
};

template <>
struct Enum<Integer> {
  static Integer succ(const Integer& a) { return a + 1; }
  static Integer pred(const Integer& a) { return a - 1; }
  static Integer toEnum(std::int64_t n) { return Integer(n); }
  static std::int64_t fromEnum(const Integer& a) {
    if (!a.fitsInt64()) detail::numOutOfRange("fromEnum");
    return static_cast<std::int64_t>(a.lowWord());
  }
};

// ---- Rational ------------------------------------------------------------------------------

template <>
struct Num<Rational> {
  static Rational plus(const Rational& a, const Rational& b) { return a + b; }
  static Rational minus(const Rational& a, const Rational& b) { return a - b; }
  static Rational times(const Rational& a, const Rational& b) { return a * b; }
  static Rational negate(const Rational& a) { return -a; }
  static Rational abs(const Rational& a) { return a.abs(); }
  static Rational signum(const Rational& a) { return Rational(a.signum()); }
  static Rational fromInteger(const Integer& n) { return Rational(n); }
};

template <>
struct Fractional<Rational> {
  static Rational divide(const Rational& a, const Rational& b) { return a / b; }
  static Rational recip(const Rational& a) { return a.recip(); }
  static Rational fromRational(const Rational& r) { return r; }
};

template <>
struct Real<Rational> {
  static Rational toRational(const Rational& a) { return a; }
};

template <>
struct RealFrac<Rational> {
  template <class I>
  static std::pair<I, Rational> properFraction(const Rational& a) {
    Integer n = a.truncate();
    Rational rest = a - Rational(n);
    return {Num<I>::fromInteger(n), std::move(rest)};
  }
  template <class I>
  static I truncate(const Rational& a) {
    return Num<I>::fromInteger(a.truncate());
  }
  template <class I>
  static I round(const Rational& a) {
    return Num<I>::fromInteger(a.round());
  }
  template <class I>
  static I ceiling(const Rational& a) {
    return Num<I>::fromInteger(a.ceiling());
  }
  template <class I>
  static I floor(const Rational& a) {
    return Num<I>::fromInteger(a.floor());
  }
};

template <>
struct Enum<Rational> {
  static Rational succ(const Rational& a) { return a + Rational(1); }
  static Rational pred(const Rational& a) { return a - Rational(1); }
  static Rational toEnum(std::int64_t n) { return Rational(n); }
  static std::int64_t fromEnum(const Rational& a) { return Enum<Integer>::fromEnum(a.truncate()); }
};

// ---- double and float ----------------------------------------------------------------------

template <class T>
concept BinaryFloat = std::same_as<T, double> || std::same_as<T, float>;

namespace detail {
// The integer nearest to a finite x, an exact half going to the even neighbour. Computed
// exactly in F: when x has a fraction, its integral part is small enough that adding one is
// exact.
template <BinaryFloat F>
F roundHalfEven(F x) noexcept {
  const F t = std::trunc(x);
  const F r = std::fabs(x - t);
  if (r > F(0.5) || (r == F(0.5) && std::fmod(t, F(2)) != F(0))) return t + std::copysign(F(1), x);
  return t;
}

// An integral finite value as I, through its exact Integer.
template <class I, BinaryFloat F>
I integralTo(F t) {
  const double d = static_cast<double>(t);
  if (std::fabs(d) < 0x1p63) return Num<I>::fromInteger(Integer(static_cast<std::int64_t>(d)));
  return Num<I>::fromInteger(Integer::fromDouble(d));
}

template <BinaryFloat F>
F checkFinite(F x, const char* operation) {
  if (!std::isfinite(x)) numNotFinite(operation);
  return x;
}
}  // namespace detail

template <BinaryFloat F>
struct Num<F> {
  static F plus(F a, F b) noexcept { return a + b; }
  static F minus(F a, F b) noexcept { return a - b; }
  static F times(F a, F b) noexcept { return a * b; }
  static F negate(F a) noexcept { return -a; }
  static F abs(F a) noexcept { return std::fabs(a); }
  // 1 or -1 by the sign; the zeros and NaN are their own signum.
  static F signum(F a) noexcept { return a > 0 ? F(1) : a < 0 ? F(-1) : a; }
  static F fromInteger(const Integer& n) noexcept {
    if constexpr (std::same_as<F, double>)
      return n.toDouble();
    else
      return n.toFloat();
  }
};

template <BinaryFloat F>
struct Fractional<F> {
  static F divide(F a, F b) noexcept { return a / b; }
  static F recip(F a) noexcept { return F(1) / a; }
  static F fromRational(const Rational& r) {
    if constexpr (std::same_as<F, double>)
      return r.toDouble();
    else
      return r.toFloat();
  }
};

template <BinaryFloat F>
struct Real<F> {
  static Rational toRational(F a) {
    return Rational::fromDouble(static_cast<double>(detail::checkFinite(a, "toRational")));
  }
};

template <BinaryFloat F>
struct RealFrac<F> {
  template <class I>
  static std::pair<I, F> properFraction(F a) {
    const F t = std::trunc(detail::checkFinite(a, "properFraction"));
    return {detail::integralTo<I>(t), a - t};
  }
  template <class I>
  static I truncate(F a) {
    return detail::integralTo<I>(std::trunc(detail::checkFinite(a, "truncate")));
  }
  template <class I>
  static I round(F a) {
    return detail::integralTo<I>(detail::roundHalfEven(detail::checkFinite(a, "round")));
  }
  template <class I>
  static I ceiling(F a) {
    return detail::integralTo<I>(std::ceil(detail::checkFinite(a, "ceiling")));
  }
  template <class I>
  static I floor(F a) {
    return detail::integralTo<I>(std::floor(detail::checkFinite(a, "floor")));
  }
};

template <BinaryFloat F>
struct Floating<F> {
  static F pow(F a, F b) noexcept { return std::pow(a, b); }
  static F sqrt(F a) noexcept { return std::sqrt(a); }
  static F exp(F a) noexcept { return std::exp(a); }
  static F log(F a) noexcept { return std::log(a); }
};

template <BinaryFloat F>
struct Enum<F> {
  static F succ(F a) noexcept { return a + F(1); }
  static F pred(F a) noexcept { return a - F(1); }
  static F toEnum(std::int64_t n) noexcept { return static_cast<F>(n); }
  // The integral part, which must lie in the signed 64-bit range.
  static std::int64_t fromEnum(F a) {
    const double t = std::trunc(static_cast<double>(detail::checkFinite(a, "fromEnum")));
    if (!(t >= -0x1p63 && t < 0x1p63)) detail::numOutOfRange("fromEnum");
    return static_cast<std::int64_t>(t);
  }
};

}  // namespace base
