// Rounding of the decimal number to any integral type I: properFraction, truncate, round
// (an exact half to the even neighbour), ceiling and floor. A non-negative exponent is an
// integer already; a tiny value (exponent below -324 and fewer digits than that) is answered
// without building a power of ten; everything else divides by 10^-e. Results are made in I
// with its own arithmetic, so a machine-integer target wraps.
#pragma once

#include <cstdint>
#include <utility>

#include "Data/Scientific/Division.hpp"
#include "Data/Scientific/Value.hpp"
#include "Data/Scientific/Utils.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Num.hpp"

namespace Data::Scientific {

namespace detail {

// The three ways of answering a rounding question; see the header comment.
enum class RoundPath { Integral, Tiny, Divide };

// Which path (c, e) takes: e >= 0; e < -324 with |c| < 10^(-e-1) (zero included, which both
// other paths answer alike); else division.
inline RoundPath roundPath(const base::Integer& c, std::int64_t e) {
  if (e >= 0) return RoundPath::Integral;
  if (c.signum() == 0) return RoundPath::Tiny;
  if (e < -Utils::maxExpt && e < -c.abs().log10Floor() - 1) return RoundPath::Tiny;
  return RoundPath::Divide;
}

template <class I>
I integralPart(const base::Integer& c, std::int64_t e) {
  return base::Num<I>::times(base::Num<I>::fromInteger(c), Utils::magnitude<I>(e));
}

// Truncating division of c by 10^-e (e < 0).
inline std::pair<base::Integer, base::Integer> splitAtPoint(const base::Integer& c,
                                                            std::int64_t e) {
  return c.quotRem(Utils::magnitude<base::Integer>(-e));
}

// The three paths: `tiny(c)` answers a tiny value, `divide(c, e)` every other one with a
// negative exponent; a non-negative exponent converts c * 10^e.
template <class I, class Tiny, class Divide>
I rounded(const Scientific& s, Tiny tiny, Divide divide) {
  const base::Integer& c = s.coefficient();
  const std::int64_t e = s.base10Exponent();
  switch (roundPath(c, e)) {
    case RoundPath::Integral:
      return detail::integralPart<I>(c, e);
    case RoundPath::Tiny:
      return tiny(c);
    case RoundPath::Divide:
      break;
  }
  return divide(c, e);
}

template <class I>
I fromInt(std::int64_t v) {
  return base::Num<I>::fromInteger(base::Integer(v));
}

}  // namespace detail

// (n, f): n the integral part in I (toward zero), f the rest with the value's sign.
template <base::IntegralType I>
std::pair<I, Scientific> properFraction(const Scientific& s) {
  const base::Integer& c = s.coefficient();
  const std::int64_t e = s.base10Exponent();
  switch (detail::roundPath(c, e)) {
    case detail::RoundPath::Integral:
      return {detail::integralPart<I>(c, e), Scientific()};
    case detail::RoundPath::Tiny:
      return {detail::fromInt<I>(0), s};
    case detail::RoundPath::Divide:
      break;
  }
  auto [q, r] = detail::splitAtPoint(c, e);
  return {base::Num<I>::fromInteger(q), Scientific(std::move(r), e)};
}

template <base::IntegralType I>
I truncate(const Scientific& s) {
  return detail::rounded<I>(
      s, [](const base::Integer&) { return detail::fromInt<I>(0); },
      [](const base::Integer& c, std::int64_t e) {
        return base::Num<I>::fromInteger(c.quot(Utils::magnitude<base::Integer>(-e)));
      });
}

template <base::IntegralType I>
I ceiling(const Scientific& s) {
  return detail::rounded<I>(
      s, [](const base::Integer& c) { return detail::fromInt<I>(c.signum() > 0 ? 1 : 0); },
      [](const base::Integer& c, std::int64_t e) {
        auto [q, r] = detail::splitAtPoint(c, e);
        return base::Num<I>::fromInteger(r.signum() > 0 ? q + base::Integer(1) : q);
      });
}

template <base::IntegralType I>
I floor(const Scientific& s) {
  return detail::rounded<I>(
      s, [](const base::Integer& c) { return detail::fromInt<I>(c.signum() < 0 ? -1 : 0); },
      [](const base::Integer& c, std::int64_t e) {
        return base::Num<I>::fromInteger(c.div(Utils::magnitude<base::Integer>(-e)));
      });
}

// The nearest integer; an exact half goes to the even neighbour. The fraction |r| * 10^e is
// compared with one half as 2|r| against 10^-e.
template <base::IntegralType I>
I round(const Scientific& s) {
  return detail::rounded<I>(
      s, [](const base::Integer&) { return detail::fromInt<I>(0); },
      [](const base::Integer& c, std::int64_t e) {
        const base::Integer m = Utils::magnitude<base::Integer>(-e);
        auto [q, r] = c.quotRem(m);
        const I n = base::Num<I>::fromInteger(q);
        const auto half = (r.abs() * base::Integer(2)) <=> m;
        if (half < 0) return n;
        const I away = r.signum() < 0 ? base::Num<I>::minus(n, detail::fromInt<I>(1))
                                      : base::Num<I>::plus(n, detail::fromInt<I>(1));
        if (half > 0) return away;
        const bool even = base::Integral<I>::rem(n, detail::fromInt<I>(2)) == detail::fromInt<I>(0);
        return even ? n : away;
      });
}

}  // namespace Data::Scientific

template <>
struct base::RealFrac<Data::Scientific::Scientific> {
  using S = Data::Scientific::Scientific;
  template <class I>
  static std::pair<I, S> properFraction(const S& a) {
    return Data::Scientific::properFraction<I>(a);
  }
  template <class I>
  static I truncate(const S& a) {
    return Data::Scientific::truncate<I>(a);
  }
  template <class I>
  static I round(const S& a) {
    return Data::Scientific::round<I>(a);
  }
  template <class I>
  static I ceiling(const S& a) {
    return Data::Scientific::ceiling<I>(a);
  }
  template <class I>
  static I floor(const S& a) {
    return Data::Scientific::floor<I>(a);
  }
};
