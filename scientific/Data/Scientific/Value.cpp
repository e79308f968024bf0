#include "Data/Scientific/Value.hpp"

#include <gmp.h>

#include <array>
#include <optional>

#include "Data/Scientific/Normal.hpp"
#include "Data/Scientific/Utils.hpp"
#include "qxbase/GmpMemory.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Wrapping.hpp"

namespace Data::Scientific {

namespace detail {

Normal normalParts(const base::Integer& c, std::int64_t e) {
  const int sign = c.signum();
  if (sign == 0) return {base::Integer(0), 0};
  if (c.fitsInt64()) {
    const auto v = static_cast<std::int64_t>(c.lowWord());
    std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (m % 10 != 0) return {c, e};
    std::int64_t zeros = 0;
    while (m % 10 == 0) {
      m /= 10;
      ++zeros;
    }
    const auto w = static_cast<std::int64_t>(m);
    return {base::Integer(sign < 0 ? -w : w), base::wrapAdd(e, zeros)};
  }
  // A big coefficient: every factor of ten at once, which gives the same result as dividing
  // by ten one step at a time.
  Removed r = removeFactor(c, 10);
  return {std::move(r.rest), base::wrapAdd(e, r.count)};
}

Removed removeFactor(const base::Integer& c, unsigned long f) {
  return c.withMpz([&](mpz_srcptr z) -> Removed {
    if (!mpz_divisible_ui_p(z, f)) return {c, 0};
    mpz_t q;
    std::int64_t count = 0;
    // GMP calls only, as a recoverable call: running out of memory throws std::bad_alloc.
    base::detail::gmpRecoverably([&] {
      mpz_t factor;
      mpz_init(q);
      mpz_init_set_ui(factor, f);
      count = static_cast<std::int64_t>(mpz_remove(q, z, factor));
      mpz_clear(factor);
    });
    base::Integer rest;
    try {
      rest = base::Integer::fromMpz(q);
    } catch (...) {
      mpz_clear(q);
      throw;
    }
    mpz_clear(q);
    return {std::move(rest), count};
  });
}

namespace {

// The order of two positive normal values, never equal: their magnitudes (digit count - 1 +
// exponent, computed without overflow) first, then the digits.
std::weak_ordering positiveCompare(const base::Integer& x1, std::int64_t y1,
                                   const base::Integer& x2, std::int64_t y2) {
  const std::int64_t l1 = x1.log10Floor();
  const std::int64_t l2 = x2.log10Floor();
  const __int128 m1 = static_cast<__int128>(l1) + y1;
  const __int128 m2 = static_cast<__int128>(l2) + y2;
  if (m1 != m2) return m1 < m2 ? std::weak_ordering::less : std::weak_ordering::greater;
  if (l1 < l2) {
    const base::Integer q = x2.quot(Utils::magnitude<base::Integer>(l2 - l1));
    return x1 <= q ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  if (l1 > l2) {
    const base::Integer q = x1.quot(Utils::magnitude<base::Integer>(l1 - l2));
    return x2 > q ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  return x1 < x2 ? std::weak_ordering::less : std::weak_ordering::greater;
}

// Exponents this close are compared by scaling one coefficient: one small product costs less
// than two normal forms. Farther apart, the digit counts decide without any power of ten.
constexpr std::uint64_t closeGap = 38;

// The bit length of 10^g for g up to closeGap.
constexpr auto powerBits = [] {
  std::array<std::uint64_t, closeGap + 1> bits{};
  unsigned __int128 p = 1;
  for (std::size_t g = 0; g <= closeGap; ++g, p *= 10)
    while (bits[g] < 128 && (p >> bits[g]) != 0) ++bits[g];
  return bits;
}();

// Scaled products of coefficients up to this many limbs are formed on the stack.
constexpr std::size_t stackLimbs = 64;

// |a| * 10^gap against |b| (gap <= closeGap) when the bit lengths leave it open: the product
// is formed in limbs on the stack (one or two multiplications by a limb) and compared with
// |b|'s limbs; larger coefficients are multiplied as base::Integer.
[[gnu::noinline]] std::weak_ordering scaledMagnitudeCompare(const base::Integer& a,
                                                            std::uint64_t gap,
                                                            const base::Integer& b) {
  return a.withMpz([&](mpz_srcptr za) {
    return b.withMpz([&](mpz_srcptr zb) {
      const std::size_t n = mpz_size(za), m = mpz_size(zb);
      if (n + 3 > stackLimbs) {
        const base::Integer scaled =
            a.abs() * Utils::magnitude<base::Integer>(static_cast<std::int64_t>(gap));
        return std::weak_ordering(scaled <=> b.abs());
      }
      mp_limb_t product[stackLimbs];
      std::size_t size = n;
      const mp_limb_t* from = mpz_limbs_read(za);
      for (std::uint64_t left = gap; left > 0;) {
        const std::uint64_t step = left < 19 ? left : 18;
        product[size] = mpn_mul_1(product, from, static_cast<mp_size_t>(size),
                                  static_cast<mp_limb_t>(Utils::wordPowers[step]));
        if (product[size] != 0) ++size;
        from = product;
        left -= step;
      }
      if (size != m) return size < m ? std::weak_ordering::less : std::weak_ordering::greater;
      const int c = mpn_cmp(product, mpz_limbs_read(zb), static_cast<mp_size_t>(size));
      return c < 0   ? std::weak_ordering::less
             : c > 0 ? std::weak_ordering::greater
                     : std::weak_ordering::equivalent;
    });
  });
}

// a * 10^gap against b (gap <= closeGap) beyond machine words. The signs, then the bit
// lengths decide most pairs without any product; the rest compare a product formed without
// allocation.
[[gnu::noinline]] std::weak_ordering wideScaledCompare(const base::Integer& a, std::uint64_t gap,
                                                       const base::Integer& b) {
  const int sa = a.signum(), sb = b.signum();
  if (sa != sb) return sa < sb ? std::weak_ordering::less : std::weak_ordering::greater;
  if (sa == 0) return std::weak_ordering::equivalent;
  // |a| 10^gap lies in [2^(la + p - 2), 2^(la + p)) for p the bit length of 10^gap, and |b|
  // in [2^(lb - 1), 2^lb).
  const std::uint64_t la = a.bitLength(), lb = b.bitLength(), p = powerBits[gap];
  std::weak_ordering magnitude = std::weak_ordering::equivalent;
  if (la + p >= lb + 2)
    magnitude = std::weak_ordering::greater;
  else if (la + p + 1 <= lb)
    magnitude = std::weak_ordering::less;
  else
    magnitude = scaledMagnitudeCompare(a, gap, b);
  return sa > 0 ? magnitude : 0 <=> magnitude;
}

// a * 10^gap against b for gap <= closeGap, in 128-bit arithmetic when both fit 64 bits and
// the power fits a word.
inline std::weak_ordering scaledCompare(const base::Integer& a, std::uint64_t gap,
                                        const base::Integer& b) {
  if (gap < 19 && a.fitsInt64() && b.fitsInt64()) {
    const __int128 x = static_cast<__int128>(static_cast<std::int64_t>(a.lowWord())) *
                       static_cast<__int128>(Utils::wordPowers[gap]);
    const auto y = static_cast<std::int64_t>(b.lowWord());
    return x < y   ? std::weak_ordering::less
           : x > y ? std::weak_ordering::greater
                   : std::weak_ordering::equivalent;
  }
  return wideScaledCompare(a, gap, b);
}

// The order of (c1, e1) and (c2, e2) for different exponents at most closeGap apart, or
// nothing when they are farther apart.
inline std::optional<std::weak_ordering> closeCompare(const base::Integer& c1, std::int64_t e1,
                                                      const base::Integer& c2, std::int64_t e2) {
  if (e1 > e2) {
    const auto gap = static_cast<std::uint64_t>(e1) - static_cast<std::uint64_t>(e2);
    if (gap > closeGap) return std::nullopt;
    return scaledCompare(c1, gap, c2);
  }
  const auto gap = static_cast<std::uint64_t>(e2) - static_cast<std::uint64_t>(e1);
  if (gap > closeGap) return std::nullopt;
  return 0 <=> scaledCompare(c2, gap, c1);
}

// The order of two values whose exponents are farther apart than closeGap: their normal
// forms, then their signs, then digit counts and exponents.
[[gnu::noinline]] std::weak_ordering farCompare(const base::Integer& c1, std::int64_t e1,
                                                const base::Integer& c2, std::int64_t e2) {
  const auto x = normalParts(c1, e1);
  const auto y = normalParts(c2, e2);
  if (x.c == y.c && x.e == y.e) return std::weak_ordering::equivalent;
  const int s1 = x.c.signum(), s2 = y.c.signum();
  if (s1 < 0) {
    if (s2 < 0) return positiveCompare(-y.c, y.e, -x.c, x.e);
    return std::weak_ordering::less;
  }
  if (s1 > 0) {
    if (s2 > 0) return positiveCompare(x.c, x.e, y.c, y.e);
    return std::weak_ordering::greater;
  }
  return s2 > 0 ? std::weak_ordering::less : std::weak_ordering::greater;
}

// Whether two values whose exponents are farther apart than closeGap are the same number.
[[gnu::noinline]] bool farEqual(const base::Integer& c1, std::int64_t e1, const base::Integer& c2,
                                std::int64_t e2) {
  const auto x = normalParts(c1, e1);
  const auto y = normalParts(c2, e2);
  return x.c == y.c && x.e == y.e;
}

}  // namespace
}  // namespace detail

Scientific normalize(const Scientific& s) {
  auto n = detail::normalParts(s.coefficient(), s.base10Exponent());
  return Scientific(std::move(n.c), n.e);
}

bool operator==(const Scientific& a, const Scientific& b) {
  // Equal exponents: the coefficients decide, as they do between the normal forms.
  if (a.e_ == b.e_) return a.c_ == b.c_;
  if (auto o = detail::closeCompare(a.c_, a.e_, b.c_, b.e_)) return *o == 0;
  return detail::farEqual(a.c_, a.e_, b.c_, b.e_);
}

std::weak_ordering operator<=>(const Scientific& a, const Scientific& b) {
  if (a.e_ == b.e_) return a.c_ <=> b.c_;
  if (auto o = detail::closeCompare(a.c_, a.e_, b.c_, b.e_)) return *o;
  return detail::farCompare(a.c_, a.e_, b.c_, b.e_);
}

bool isInteger(const Scientific& s) {
  if (s.base10Exponent() >= 0) return true;
  return detail::normalParts(s.coefficient(), s.base10Exponent()).e >= 0;
}

std::int64_t hashWithSalt(std::int64_t salt, const Scientific& s) {
  const auto n = detail::normalParts(s.coefficient(), s.base10Exponent());
  return base::mixWord(n.c.hashWithSalt(salt), static_cast<std::uint64_t>(n.e));
}

}  // namespace Data::Scientific

void base::Lift<Data::Scientific::Scientific>::lift(const Data::Scientific::Scientific& x,
                                                    std::string& out) {
  const base::Integer& c = x.coefficient();
  out += "Data::Scientific::Scientific(";
  if (c.fitsInt64()) {
    out += "base::Integer(";
    base::liftInto(out, static_cast<std::int64_t>(c.lowWord()));
    out += ')';
  } else {
    out += "*base::Integer::fromString(\"";
    out += c.toString();
    out += "\")";
  }
  out += ", ";
  base::liftInto(out, x.base10Exponent());
  out += ')';
}

base::TypeRep base::Generic<Data::Scientific::Scientific>::typeRep() {
  return TypeRep(TyCon{"scientific", "Data.Scientific", "Scientific"});
}

base::DataType base::Generic<Data::Scientific::Scientific>::dataTypeOf() {
  static const base::NoDestroy<DataType> dt(DataType::algebraic(
      "Data.Scientific.Scientific", {{"Scientific", {"coefficient", "base10Exponent"}}}));
  return *dt;
}

Data::Scientific::Scientific base::Generic<Data::Scientific::Scientific>::gunfold(
    const Constructor& c, FieldReader& r) {
  if (!(c.dataType() == dataTypeOf())) detail::gunfoldMismatch(c, dataTypeOf());
  detail::gunfoldIndex(c, 1);
  base::Integer coefficient = r.read<base::Integer>();
  const std::int64_t exponent = r.read<std::int64_t>();
  return Data::Scientific::scientific(std::move(coefficient), exponent);
}
