// The decimal number: a big-integer coefficient scaled by a power of ten with a 64-bit
// exponent, stored as built (not normalised). Equality, ordering and hashing treat every
// representation of one number alike; normalize gives the one normal form. Also the strict
// pair SP in which a reader accumulates coefficient and exponent.
#pragma once

#include <compare>
#include <cstdint>
#include <utility>

#include "qxbase/Generic.hpp"
#include "qxbase/GenericInstances.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/NFData.hpp"

namespace Data::Scientific {

// coefficient * 10^base10Exponent. The default value is (0, 0).
class Scientific {
 public:
  Scientific() = default;
  Scientific(base::Integer coefficient, std::int64_t base10Exponent) noexcept
      : c_(std::move(coefficient)), e_(base10Exponent) {}

  // The stored fields, never normalised.
  const base::Integer& coefficient() const noexcept { return c_; }
  std::int64_t base10Exponent() const noexcept { return e_; }

  // The same number, whatever the representation: (1, 0) == (10, -1).
  friend bool operator==(const Scientific& a, const Scientific& b);
  // Numeric order, found from digit counts and exponents without building a power of ten of
  // the exponent difference.
  friend std::weak_ordering operator<=>(const Scientific& a, const Scientific& b);

 private:
  base::Integer c_;
  std::int64_t e_ = 0;
};

// The constructor as a function: both fields stored unchanged.
inline Scientific scientific(base::Integer c, std::int64_t e) noexcept {
  return Scientific(std::move(c), e);
}
inline const base::Integer& coefficient(const Scientific& s) noexcept { return s.coefficient(); }
inline std::int64_t base10Exponent(const Scientific& s) noexcept { return s.base10Exponent(); }

// The normal form: a coefficient with no trailing decimal zero, or (0, 0). The exponent grows
// by one per zero removed, wrapping at the 64-bit limit.
Scientific normalize(const Scientific& s);

// True when the number has no fractional part; isFloating is its negation.
bool isInteger(const Scientific& s);
inline bool isFloating(const Scientific& s) { return !isInteger(s); }

// The greater (max) or lesser (min) of two values; of two equal numbers, max gives the second
// and min the first.
inline const Scientific& max(const Scientific& a, const Scientific& b) { return a <= b ? b : a; }
inline const Scientific& min(const Scientific& a, const Scientific& b) { return a <= b ? a : b; }

// The normal coefficient hashed with the salt, then the normal exponent mixed in.
std::int64_t hashWithSalt(std::int64_t salt, const Scientific& s);

// The strict pair of a running coefficient and exponent.
struct SP {
  base::Integer first;
  std::int64_t second = 0;
  friend bool operator==(const SP&, const SP&) = default;
};

}  // namespace Data::Scientific

template <>
struct base::Hashable<Data::Scientific::Scientific> {
  static std::int64_t hashWithSalt(std::int64_t s, const Data::Scientific::Scientific& x) {
    return Data::Scientific::hashWithSalt(s, x);
  }
};
// Both fields are always evaluated: nothing deferred to force.
template <>
struct base::NFData<Data::Scientific::Scientific>
    : base::NFDataNothing<Data::Scientific::Scientific> {};
// Compile-time embedding: the constructor applied to the stored coefficient and exponent,
// not normalised: `Data::Scientific::Scientific(base::Integer(15L), -1L)`. A coefficient
// beyond 64 bits is written as `*base::Integer::fromString("<digits>")`. The code using it
// includes "Data/Scientific.hpp".
template <>
struct base::Lift<Data::Scientific::Scientific> {
  static void lift(const Data::Scientific::Scientific& x, std::string& out);
  static void typeName(std::string& out) { out += "Data::Scientific::Scientific"; }
};
// Reflection: one constructor "Scientific" with the fields coefficient and base10Exponent
// (data type "Data.Scientific.Scientific"); rebuilding from fields goes through scientific,
// so the stored representation comes back unchanged.
template <>
struct base::Generic<Data::Scientific::Scientific> {
  static TypeRep typeRep();
  static DataType dataTypeOf();
  static Constructor toConstr(const Data::Scientific::Scientific&) {
    return dataTypeOf().indexConstr(1);
  }
  static std::vector<AnyData> fieldValues(const Data::Scientific::Scientific& x) {
    return {x.coefficient(), x.base10Exponent()};
  }
  static Data::Scientific::Scientific gunfold(const Constructor& c, FieldReader& r);
};
template <>
inline constexpr bool base::enableInterop<Data::Scientific::Scientific> = true;
