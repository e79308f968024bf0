// base::Integer: an arbitrary-precision signed integer. Values that fit a signed 64-bit word
// live inline and never touch GMP; larger values live in a shared, immutable GMP number, so
// copying any Integer is a word copy plus, for large values, one atomic increment.
//
// Invariant: the GMP form is used exactly for values outside the signed 64-bit range. Every
// result that fits 64 bits is stored inline, so equality, hashing and fitsInt64 never have to
// look inside GMP for small values.
//
// Failures: a zero divisor throws base::ArithmeticError ("divide by zero") before GMP is
// asked; a negative shift count throws base::ArithmeticError ("arithmetic overflow"); a result
// whose magnitude would need more than Integer::maxBits bits throws std::length_error before
// GMP is asked (GMP aborts the process on sizes it cannot hold). Running out of memory anywhere
// in an operation, GMP's own scratch space included, throws std::bad_alloc with the operands
// unchanged and nothing leaked (qxbase/GmpMemory.hpp). A negative exponent of pow,
// log10Floor of a non-positive value and fromDouble of NaN or an infinity are broken contracts
// (base::ContractError).
#pragma once

#include <gmp.h>

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qxbase/Interop.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

class Integer;

namespace detail {

// A value outside the signed 64-bit range, shared by every Integer that holds it. Its limbs
// either follow the node in the same allocation (when the result's size was known before it
// was computed) or are GMP's own.
struct IntegerBig : RefCounted {
  bool inlineLimbs = false;  // the limbs are not GMP's to free
  mpz_t z;
};

// Frees a node whose last reference is gone.
void freeIntegerBig(IntegerBig* p) noexcept;

inline void releaseIntegerBig(IntegerBig* p) noexcept {
  if (dropRef(p)) freeIntegerBig(p);
}

// The number of bits of |z| (0 for zero); cheaper than mpz_sizeinbase(z, 2).
inline std::uint64_t mpzBitLength(mpz_srcptr z) noexcept {
  const std::size_t n = mpz_size(z);
  if (n == 0) return 0;
  return static_cast<std::uint64_t>(n) * GMP_NUMB_BITS -
         static_cast<std::uint64_t>(std::countl_zero(mpz_getlimbn(z, n - 1)));
}

// Binary floating formats that exact values round to.
struct BinaryFormat {
  int precision;  // mantissa digits, the leading bit included
  int minExp;     // exponent of the smallest normal power of two
  int maxExp;     // exponent of the largest finite power of two
};
inline constexpr BinaryFormat doubleFormat{53, -1022, 1023};
inline constexpr BinaryFormat floatFormat{24, -126, 127};

// Rounds the positive value (top + f) * 2^exp2 to the nearest value of the format, ties to
// even, where top has its bit 63 set and 0 <= f < 1 with f > 0 exactly when `sticky` is set.
// Subnormal results and overflow to infinity are handled; the result is negated when
// `negative` is set. The result is a double holding a value of the format exactly.
double roundToBinary(std::uint64_t top, bool sticky, std::int64_t exp2, bool negative,
                     BinaryFormat fmt) noexcept;

}  // namespace detail

template <class T>
concept IntegerSource = std::integral<T> && !std::same_as<T, bool>;

class Integer {
 public:
  // The largest magnitude an Integer may have, in bits (512 MiB of digits, about 1.29 billion
  // decimal digits). Operations whose result could be larger throw std::length_error.
  static constexpr std::uint64_t maxBits = std::uint64_t{1} << 32;

  constexpr Integer() noexcept = default;

  template <IntegerSource T>
  constexpr Integer(T v) {  // NOLINT: integers convert implicitly
    if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t)) {
      small_ = static_cast<std::int64_t>(v);
    } else {
      if (static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(INT64_MAX))
        small_ = static_cast<std::int64_t>(v);
      else
        big_ = bigFromUnsigned(static_cast<std::uint64_t>(v));
    }
  }

  Integer(const Integer& o) noexcept : small_(o.small_), big_(o.big_) {
    if (big_) retain(big_);
  }
  Integer(Integer&& o) noexcept
      : small_(std::exchange(o.small_, 0)), big_(std::exchange(o.big_, nullptr)) {}
  Integer& operator=(const Integer& o) noexcept {
    Integer(o).swap(*this);
    return *this;
  }
  Integer& operator=(Integer&& o) noexcept {
    Integer(std::move(o)).swap(*this);
    return *this;
  }
  ~Integer() {
    if (big_) detail::releaseIntegerBig(big_);
  }
  void swap(Integer& o) noexcept {
    std::swap(small_, o.small_);
    std::swap(big_, o.big_);
  }

  // ---- Arithmetic -------------------------------------------------------------------
  friend Integer operator+(const Integer& a, const Integer& b) {
    std::int64_t r;
    if (!a.big_ && !b.big_ && !__builtin_add_overflow(a.small_, b.small_, &r)) return Integer(r);
    return addSlow(a, b);
  }
  friend Integer operator-(const Integer& a, const Integer& b) {
    std::int64_t r;
    if (!a.big_ && !b.big_ && !__builtin_sub_overflow(a.small_, b.small_, &r)) return Integer(r);
    return subSlow(a, b);
  }
  friend Integer operator*(const Integer& a, const Integer& b) {
    std::int64_t r;
    if (!a.big_ && !b.big_ && !__builtin_mul_overflow(a.small_, b.small_, &r)) return Integer(r);
    return mulSlow(a, b);
  }
  Integer operator-() const {
    if (!big_ && small_ != INT64_MIN) return Integer(-small_);
    return negSlow(*this);
  }
  Integer& operator+=(const Integer& b) { return *this = *this + b; }
  Integer& operator-=(const Integer& b) { return *this = *this - b; }
  Integer& operator*=(const Integer& b) { return *this = *this * b; }

  // Truncating division: the quotient rounds toward zero and the remainder takes the sign
  // of the dividend. A zero divisor throws ArithmeticError (divide by zero).
  Integer quot(const Integer& b) const {
    if (!big_ && !b.big_ && b.small_ != 0 && b.small_ != -1) return Integer(small_ / b.small_);
    return quotSlow(*this, b);
  }
  Integer rem(const Integer& b) const {
    if (!big_ && !b.big_ && b.small_ != 0 && b.small_ != -1) return Integer(small_ % b.small_);
    return remSlow(*this, b);
  }
  std::pair<Integer, Integer> quotRem(const Integer& b) const {
    if (!big_ && !b.big_ && b.small_ != 0 && b.small_ != -1)
      return {Integer(small_ / b.small_), Integer(small_ % b.small_)};
    return quotRemSlow(*this, b);
  }
  // Flooring division: the quotient rounds toward negative infinity and the modulus takes
  // the sign of the divisor. A zero divisor throws ArithmeticError (divide by zero).
  Integer div(const Integer& b) const { return divMod(b).first; }
  Integer mod(const Integer& b) const {
    if (!big_ && !b.big_ && b.small_ != 0 && b.small_ != -1) {
      std::int64_t r = small_ % b.small_;
      if (r != 0 && ((r ^ b.small_) < 0)) r += b.small_;
      return Integer(r);
    }
    return modSlow(*this, b);
  }
  std::pair<Integer, Integer> divMod(const Integer& b) const {
    if (!big_ && !b.big_ && b.small_ != 0 && b.small_ != -1) {
      std::int64_t q = small_ / b.small_, r = small_ % b.small_;
      if (r != 0 && ((r ^ b.small_) < 0)) {
        q -= 1;
        r += b.small_;
      }
      return {Integer(q), Integer(r)};
    }
    return divModSlow(*this, b);
  }
  // The C++ operators / and % divide the way the built-in integers do: truncating.
  friend Integer operator/(const Integer& a, const Integer& b) { return a.quot(b); }
  friend Integer operator%(const Integer& a, const Integer& b) { return a.rem(b); }

  Integer abs() const {
    if (!big_ && small_ != INT64_MIN) return Integer(small_ < 0 ? -small_ : small_);
    return absSlow(*this);
  }
  // -1, 0 or 1.
  int signum() const noexcept {
    if (!big_) return (small_ > 0) - (small_ < 0);
    return mpz_sgn(big_->z);
  }
  // This value raised to a non-negative power; a negative exponent is a broken contract.
  // Throws std::length_error when the result would exceed maxBits.
  Integer pow(std::int64_t exponent) const;
  // The floor of the base-10 logarithm of a positive value: its number of decimal digits
  // minus one. A value of zero or less is a broken contract.
  std::int64_t log10Floor() const;
  // The number of bits of the magnitude (0 for zero).
  std::uint64_t bitLength() const noexcept {
    if (!big_) {
      auto m = magnitudeOf(small_);
      return static_cast<std::uint64_t>(64 - std::countl_zero(m));
    }
    return detail::mpzBitLength(big_->z);
  }

  // ---- Comparison -------------------------------------------------------------------
  friend bool operator==(const Integer& a, const Integer& b) noexcept {
    if (!a.big_ && !b.big_) return a.small_ == b.small_;
    if (!a.big_ || !b.big_) return false;
    return mpz_cmp(a.big_->z, b.big_->z) == 0;
  }
  friend std::strong_ordering operator<=>(const Integer& a, const Integer& b) noexcept {
    if (!a.big_ && !b.big_) return a.small_ <=> b.small_;
    return compareSlow(a, b) <=> 0;
  }
  template <IntegerSource T>
  friend bool operator==(const Integer& a, T b) noexcept {
    return (a <=> b) == 0;
  }
  template <IntegerSource T>
  friend std::strong_ordering operator<=>(const Integer& a, T b) noexcept {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(std::uint64_t)) {
      if (static_cast<std::uint64_t>(b) > static_cast<std::uint64_t>(INT64_MAX))
        return compareUnsigned(a, static_cast<std::uint64_t>(b)) <=> 0;
    }
    const auto w = static_cast<std::int64_t>(b);
    if (!a.big_) return a.small_ <=> w;
    // A big value lies outside the 64-bit range: its sign decides.
    return mpz_sgn(a.big_->z) <=> 0;
  }

  // ---- Shifts and bits (two's complement semantics) -----------------------------------
  // Multiplies by 2^n. A negative n throws ArithmeticError (arithmetic overflow); a result
  // beyond maxBits throws std::length_error.
  Integer shiftL(std::int64_t n) const;
  // Divides by 2^n rounding toward negative infinity (-1 >> n is -1). A negative n throws
  // ArithmeticError (arithmetic overflow).
  Integer shiftR(std::int64_t n) const;
  friend Integer operator&(const Integer& a, const Integer& b) {
    if (!a.big_ && !b.big_) return Integer(a.small_ & b.small_);
    return bitSlow(a, b, '&');
  }
  friend Integer operator|(const Integer& a, const Integer& b) {
    if (!a.big_ && !b.big_) return Integer(a.small_ | b.small_);
    return bitSlow(a, b, '|');
  }
  friend Integer operator^(const Integer& a, const Integer& b) {
    if (!a.big_ && !b.big_) return Integer(a.small_ ^ b.small_);
    return bitSlow(a, b, '^');
  }
  Integer operator~() const {
    if (!big_) return Integer(~small_);
    return complementSlow(*this);
  }
  // Bit i of the two's complement form (a negative value has infinitely many leading ones).
  bool testBit(std::uint64_t i) const noexcept {
    if (!big_) return i >= 63 ? small_ < 0 : ((small_ >> i) & 1) != 0;
    return mpz_tstbit(big_->z, i) != 0;
  }
  // The number of one bits of a non-negative value; of a negative value, minus the number of
  // one bits of its complement (the number of zero bits of its two's complement form).
  std::int64_t popCount() const noexcept;

  // ---- Conversions ------------------------------------------------------------------
  bool fitsInt64() const noexcept { return big_ == nullptr; }
  bool fitsUint64() const noexcept {
    if (!big_) return small_ >= 0;
    return mpz_sgn(big_->z) > 0 && mpz_size(big_->z) == 1;
  }
  // The low 64 bits of the two's complement form.
  std::uint64_t lowWord() const noexcept {
    if (!big_) return static_cast<std::uint64_t>(small_);
    return lowWordSlow();
  }
  // The value wrapped into T: its low bits in two's complement.
  template <IntegerSource T>
  T toWrapped() const noexcept {
    return static_cast<T>(lowWord());
  }
  // The nearest double, ties to even; values beyond the double range give an infinity.
  double toDouble() const noexcept {
    if (!big_) return static_cast<double>(small_);
    return toDoubleSlow(detail::doubleFormat);
  }
  // The nearest float, rounded once from the exact value, ties to even.
  float toFloat() const noexcept {
    if (!big_) return static_cast<float>(small_);
    return static_cast<float>(toDoubleSlow(detail::floatFormat));
  }
  // The integer part of a finite double (truncation toward zero: 2.7 gives 2, -2.7 gives -2).
  // NaN and the infinities are a broken contract.
  static Integer fromDouble(double d);

  // Decimal text: an optional '-' and the digits, no other characters.
  std::string toString() const;
  // Reads an optional '-' followed by one or more decimal digits and nothing else; anything
  // else gives nothing. Throws std::length_error for a value beyond maxBits.
  static std::optional<Integer> fromString(std::string_view text);

  // The magnitude as bytes (most significant first unless `order` says little), without
  // leading zero bytes; zero gives no bytes. The sign is signum().
  std::vector<std::uint8_t> toMagnitudeBytes(std::endian order = std::endian::big) const;
  // The value with the given magnitude bytes, negated when `negative` is set.
  static Integer fromMagnitudeBytes(std::span<const std::uint8_t> bytes, bool negative,
                                    std::endian order = std::endian::big);
  // The value whose magnitude has the given 64-bit limbs, least significant first (zero limbs
  // at the top allowed), negated when `negative` is set. Throws std::length_error beyond
  // maxBits.
  static Integer fromLimbs(std::span<const std::uint64_t> limbs, bool negative);

  // ---- GMP access -------------------------------------------------------------------
  // Calls f with a read-only GMP view of the value (no allocation for inline values); the
  // view is valid only during the call.
  template <class F>
  decltype(auto) withMpz(F&& f) const {
    mp_limb_t limb;
    mpz_t view;
    mpz_srcptr p = big_ ? static_cast<mpz_srcptr>(big_->z) : smallView(view, limb);
    return std::forward<F>(f)(p);
  }
  // A copy of a GMP number (throws std::length_error beyond maxBits).
  static Integer fromMpz(mpz_srcptr z);

  // Hashing: values that fit 64 bits hash exactly as that signed 64-bit integer; larger
  // values mix their 64-bit limbs from the least significant, then their signed limb count.
  std::int64_t hashWithSalt(std::int64_t salt) const noexcept {
    if (!big_) return mixWord(salt, static_cast<std::uint64_t>(small_));
    return hashBigWithSalt(salt);
  }

  // The very same value: equal inline values, or the same shared GMP number.
  bool identicalTo(const Integer& o) const noexcept {
    return big_ ? big_ == o.big_ : (!o.big_ && small_ == o.small_);
  }

 private:
  friend struct IntegerOps;

  static constexpr std::uint64_t magnitudeOf(std::int64_t v) noexcept {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  }
  mpz_srcptr smallView(mpz_ptr view, mp_limb_t& limb) const noexcept {
    limb = magnitudeOf(small_);
    return mpz_roinit_n(view, &limb, small_ < 0 ? -1 : small_ > 0 ? 1 : 0);
  }

  static detail::IntegerBig* bigFromUnsigned(std::uint64_t v);
  static Integer addSlow(const Integer& a, const Integer& b);
  static Integer subSlow(const Integer& a, const Integer& b);
  static Integer mulSlow(const Integer& a, const Integer& b);
  static Integer negSlow(const Integer& a);
  static Integer absSlow(const Integer& a);
  static Integer quotSlow(const Integer& a, const Integer& b);
  static Integer remSlow(const Integer& a, const Integer& b);
  static std::pair<Integer, Integer> quotRemSlow(const Integer& a, const Integer& b);
  static Integer modSlow(const Integer& a, const Integer& b);
  static std::pair<Integer, Integer> divModSlow(const Integer& a, const Integer& b);
  static int compareSlow(const Integer& a, const Integer& b) noexcept;
  static int compareUnsigned(const Integer& a, std::uint64_t b) noexcept;
  static Integer bitSlow(const Integer& a, const Integer& b, char op);
  static Integer complementSlow(const Integer& a);
  std::uint64_t lowWordSlow() const noexcept;
  double toDoubleSlow(detail::BinaryFormat fmt) const noexcept;
  std::int64_t hashBigWithSalt(std::int64_t salt) const noexcept;

  std::int64_t small_ = 0;             // the value, when big_ is null
  detail::IntegerBig* big_ = nullptr;  // the value, when it lies outside the 64-bit range
};

// The greatest common divisor, never negative; gcd(0, 0) is 0.
Integer gcd(const Integer& a, const Integer& b);

template <>
struct Hashable<Integer> {
  static std::int64_t hashWithSalt(std::int64_t s, const Integer& x) noexcept {
    return x.hashWithSalt(s);
  }
};

template <>
struct Identical<Integer> {
  static bool identical(const Integer& a, const Integer& b) noexcept { return a.identicalTo(b); }
};

// Deep evaluation: an Integer holds nothing deferred.
template <>
struct NFData<Integer> : NFDataNothing<Integer> {};

// The decimal digits, "-" in front of a negative number, parenthesised when d > 6 and
// negative (compiled in ShowReadInteger.cpp, with the reader of qxbase/ShowReadInteger.hpp).
template <>
struct Show<Integer> : ShowDefaults<Integer> {
  static void showsPrec(int d, const Integer& x, std::string& out);
};

// The C++ spellings of its tables (qxbase/Interop.hpp).
template <>
inline constexpr bool enableInterop<Integer> = true;

}  // namespace base
