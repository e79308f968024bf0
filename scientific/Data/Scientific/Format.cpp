// Decimal digits and text rendering.
#include "Data/Scientific/Format.hpp"

#include <gmp.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "Data/Scientific/Utils.hpp"
#include "qxbase/Error.hpp"

namespace Data::Scientific {

namespace {

using base::Integer;

// Wrapping 64-bit addition: exponents within a few units of the limits wrap, never trap.
std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The longest rendering made, in characters, as for a builder's run of one character.
constexpr std::uint64_t maxRendering = std::uint64_t{1} << 60;

// Refuses, before anything is written, a rendering in the notation f (Exponent or Fixed)
// with k decimals of `count` digits whose point lies at e that would be longer than
// maxRendering: std::length_error naming the operation. The bound allows for the sign, the
// point, a carried digit and the exponent; it is returned.
std::uint64_t checkLength(const char* operation, FPFormat f, std::optional<std::int64_t> k,
                          std::size_t count, std::int64_t e) {
  using u128 = unsigned __int128;
  const u128 d = count;
  const u128 whole = e > 0 ? static_cast<u128>(e) : 0;
  const u128 zeros = e < 0 ? static_cast<u128>(0 - static_cast<std::uint64_t>(e)) : 0;
  u128 n;
  if (f == FPFormat::Exponent)
    n = d + (k ? static_cast<u128>(std::max<std::int64_t>(*k, 1)) : 0);
  else if (!k)
    n = d + whole + zeros;
  else
    n = whole + static_cast<u128>(std::max<std::int64_t>(*k, 0));
  if (n + 32 > maxRendering)
    throw std::length_error(std::string(operation) +
                            ": rendering too long (more than 2^60 characters)");
  return static_cast<std::uint64_t>(n + 32);
}

[[noreturn]] void emptyDigits() {
  base::raise("formatScientific/doFmt/FFExponent: []",
              base::CallSite{"error", "scientific", "Data.Scientific", "src/Data/Scientific", 981,
                             18, 981, 23});
}

char digitChar(int d) {
  if (d < 0 || d > 9) base::raise("Data.Scientific: digit out of range in a digit list");
  return Utils::i2d(d);
}

// Where a rendering goes: a string, a byte builder or a text builder. Each writes fixed
// texts, single characters, runs of zeros (one block) and 64-bit integers in decimal.
struct StringOut {
  std::string& s;
  // Room for a short rendering at once (a long one is mostly runs of zeros).
  void expect(std::uint64_t n) {
    if (n <= 4096) s.reserve(s.size() + static_cast<std::size_t>(n));
  }
  void lit(std::string_view t) { s.append(t); }
  void ch(char c) { s.push_back(c); }
  void zeros(std::uint64_t n) { s.append(static_cast<std::size_t>(n), '0'); }
  void int64(std::int64_t v) {
    char buf[24];
    s.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
};
template <class B>
struct BuilderOut {
  B& b;
  void expect(std::uint64_t) {}
  void lit(std::string_view t) { b.string(t); }
  void ch(char c) { b.character(static_cast<char32_t>(static_cast<unsigned char>(c))); }
  void zeros(std::uint64_t n) { b.replicate(static_cast<std::size_t>(n), U'0'); }
  void int64(std::int64_t v) { b.int64Dec(v); }
};

// The renderings below take the digits of toDecimalDigits as the characters '0' to '9'.

// Positions from to to of the digits ds followed by as many zeros as it takes.
template <class Out>
void paddedDigits(std::string_view ds, std::uint64_t from, std::uint64_t to, Out& out) {
  const std::uint64_t n = ds.size();
  if (from < n)
    out.lit(ds.substr(static_cast<std::size_t>(from),
                      static_cast<std::size_t>(std::min(to, n) - from)));
  if (to > n) out.zeros(to - std::max(from, n));
}

// The first `keep` digits of ds (keep < ds.size()) rounded half to even, with the carry out
// of the first digit in front as a '1' when there is one: roundTo's result as characters.
std::string rounded(std::string_view ds, std::size_t keep) {
  std::string r(keep + 1, '1');
  const int carry = Utils::detail::roundKept(ds.data(), ds.size(), keep, r.data() + 1, '0');
  if (carry == 0) r.erase(0, 1);
  return r;
}

template <class Out>
void asExponent(std::string_view ds, std::int64_t e, Out& out) {
  if (ds.empty()) emptyDigits();
  if (ds == "0") return out.lit("0.0e0");
  out.ch(ds[0]);
  if (ds.size() == 1) {
    out.lit(".0e");
  } else {
    out.ch('.');
    out.lit(ds.substr(1));
    out.ch('e');
  }
  out.int64(wrapAdd(e, -1));
}

template <class Out>
void asFixed(std::string_view ds, std::int64_t e, Out& out) {
  if (e <= 0) {
    out.lit("0.");
    out.zeros(0 - static_cast<std::uint64_t>(e));
    out.lit(ds);
    return;
  }
  const auto whole = static_cast<std::uint64_t>(e);
  if (whole >= ds.size()) {
    out.lit(ds);
    out.zeros(whole - ds.size());
    out.lit(".0");
  } else {
    out.lit(ds.substr(0, static_cast<std::size_t>(whole)));
    out.ch('.');
    out.lit(ds.substr(static_cast<std::size_t>(whole)));
  }
}

template <class Out>
void exponentRounded(std::string_view ds, std::int64_t e, std::int64_t k, Out& out) {
  const std::int64_t k1 = k < 1 ? 1 : k;
  if (ds == "0") {
    out.lit("0.");
    out.zeros(static_cast<std::uint64_t>(k1));
    out.lit("e0");
    return;
  }
  // Rounding keeps k1 + 1 digits; with no more than that there is nothing to round.
  const auto keep = static_cast<std::uint64_t>(k1) + 1;
  if (keep >= ds.size()) {
    out.ch(ds[0]);
    out.ch('.');
    paddedDigits(ds, 1, keep, out);
    out.ch('e');
    out.int64(wrapAdd(e, -1));
    return;
  }
  // A carry makes the digits 1 followed by zeros: one digit more, the last one dropped.
  std::string r = rounded(ds, static_cast<std::size_t>(keep));
  const int c = r.size() > keep ? 1 : 0;
  if (c == 1) r.pop_back();
  out.ch(r[0]);
  out.ch('.');
  out.lit(std::string_view(r).substr(1));
  out.ch('e');
  out.int64(wrapAdd(wrapAdd(e, -1), c));
}

template <class Out>
void fixedRounded(std::string_view ds, std::int64_t e, std::int64_t k, Out& out) {
  const std::int64_t k0 = k < 0 ? 0 : k;
  if (e >= 0) {
    // The digits kept; with no more than that, the digits and zeros up to the count.
    const auto keep = static_cast<std::uint64_t>(k0) + static_cast<std::uint64_t>(e);
    if (keep >= ds.size()) {
      if (e == 0)
        out.ch('0');
      else
        paddedDigits(ds, 0, static_cast<std::uint64_t>(e), out);
      if (static_cast<std::uint64_t>(e) < keep) {
        out.ch('.');
        paddedDigits(ds, static_cast<std::uint64_t>(e), keep, out);
      }
      return;
    }
    const std::string r = rounded(ds, static_cast<std::size_t>(keep));
    const std::size_t split =
        static_cast<std::size_t>(e) + (r.size() - static_cast<std::size_t>(keep));
    if (split == 0) {
      out.ch('0');
    } else {
      out.lit(std::string_view(r).substr(0, split));
    }
    if (split < r.size()) {
      out.ch('.');
      out.lit(std::string_view(r).substr(split));
    }
    return;
  }
  // The digits after the point are -e zeros followed by ds, and no list of them is built.
  // When fewer than -e are kept, the rounding digit is one of those zeros: k0 zeros.
  const std::uint64_t zeros = 0 - static_cast<std::uint64_t>(e);
  const auto kept = static_cast<std::uint64_t>(k0);
  if (kept < zeros) {
    out.ch('0');
    if (kept > 0) {
      out.ch('.');
      out.zeros(kept);
    }
    return;
  }
  out.lit("0.");
  const std::uint64_t keptOfDs = kept - zeros;
  if (keptOfDs >= ds.size()) {
    out.zeros(zeros);
    paddedDigits(ds, 0, keptOfDs, out);
    return;
  }
  // A carry out of ds turns the last of the zeros into the one in front of the digits.
  const std::string r = rounded(ds, static_cast<std::size_t>(keptOfDs));
  out.zeros(zeros - (r.size() - keptOfDs));
  out.lit(r);
}

constexpr std::uint64_t e19 = 10000000000000000000ULL;  // at least 2^63

// (hi * 2^64 + lo) / 10^19 and its remainder, for hi < 10^19: two multiplications by the
// precomputed reciprocal of the divisor (which has its top bit set) and two corrections,
// instead of a machine division.
std::uint64_t divideBy1e19(std::uint64_t hi, std::uint64_t lo, std::uint64_t& remainder) noexcept {
  using u128 = unsigned __int128;
  constexpr std::uint64_t inverse = static_cast<std::uint64_t>(~u128{0} / e19 - (u128{1} << 64));
  u128 q = static_cast<u128>(hi) * inverse;
  q += (static_cast<u128>(hi + 1) << 64) | lo;
  auto qHi = static_cast<std::uint64_t>(q >> 64);
  const auto qLo = static_cast<std::uint64_t>(q);
  std::uint64_t r = lo - qHi * e19;
  if (r > qLo) {
    --qHi;
    r += e19;
  }
  if (r >= e19) {
    ++qHi;
    r -= e19;
  }
  remainder = r;
  return qHi;
}

// The decimal digits of v (at most 39) written at out; the end.
char* decimalChars(unsigned __int128 v, char* out) {
  const auto hi = static_cast<std::uint64_t>(v >> 64), lo = static_cast<std::uint64_t>(v);
  if (hi == 0) return std::to_chars(out, out + 20, lo).ptr;
  // v = q * 10^19 + r, the quotient's high word first.
  const std::uint64_t qHi = hi / e19;
  std::uint64_t r = 0;
  const std::uint64_t qLo = divideBy1e19(hi % e19, lo, r);
  out = decimalChars(static_cast<unsigned __int128>(qHi) << 64 | qLo, out);
  // r with its leading zeros: 19 digits.
  char buf[20];
  const auto n = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, r).ptr - buf);
  std::memset(out, '0', 19 - n);
  std::memcpy(out + 19 - n, buf, n);
  return out + 19;
}

// The digits of toDecimalDigits as characters, with the position of the point: the decimal
// digits of the coefficient's magnitude with the trailing zeros dropped (which normalising
// would remove), and the stored exponent plus the number of all those digits. Magnitudes of
// up to 128 bits are written from machine words into the small buffer, larger ones by
// base::Integer into `big`.
struct DigitText {
  char small[40];
  std::string big;
  std::string_view digits;
  std::int64_t e = 0;
  bool negative = false;

  explicit DigitText(const Scientific& x) {
    const Integer& c = x.coefficient();
    const int sign = c.signum();
    if (sign == 0) {
      digits = "0";
      return;
    }
    negative = sign < 0;
    std::string_view all;
    if (c.bitLength() <= 128) {
      unsigned __int128 m;
      if (c.fitsInt64()) {
        const auto v = static_cast<std::int64_t>(c.lowWord());
        m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      } else {
        m = c.withMpz([](mpz_srcptr z) {
          return static_cast<unsigned __int128>(mpz_getlimbn(z, 1)) << 64 | mpz_getlimbn(z, 0);
        });
      }
      all = std::string_view(small, static_cast<std::size_t>(decimalChars(m, small) - small));
    } else {
      big = c.toString();
      all = std::string_view(big).substr(negative ? 1 : 0);
    }
    std::size_t n = all.size();
    while (all[n - 1] == '0') --n;
    digits = all.substr(0, n);
    e = wrapAdd(x.base10Exponent(), static_cast<std::int64_t>(all.size()));
  }
};

// A negative value is "-" and the rendering of its magnitude. Nothing is written when the
// rendering would be too long (std::length_error naming the operation).
template <class Out>
void format(const char* operation, FPFormat f, std::optional<std::int64_t> k, const Scientific& x,
            Out& out) {
  const DigitText t(x);
  const std::int64_t e = t.e;
  if (f == FPFormat::Generic) f = (e < 0 || e > 7) ? FPFormat::Exponent : FPFormat::Fixed;
  out.expect(checkLength(operation, f, k, t.digits.size(), e));
  if (t.negative) out.ch('-');
  if (f == FPFormat::Exponent) {
    if (k) {
      exponentRounded(t.digits, e, *k, out);
    } else {
      asExponent(t.digits, e, out);
    }
  } else if (k) {
    fixedRounded(t.digits, e, *k, out);
  } else {
    asFixed(t.digits, e, out);
  }
}

// The digit list as characters: every digit checked.
std::string digitText(const std::vector<int>& ds) {
  std::string t(ds.size(), '0');
  for (std::size_t i = 0; i < ds.size(); ++i) t[i] = digitChar(ds[i]);
  return t;
}

}  // namespace

std::pair<std::vector<int>, std::int64_t> toDecimalDigits(const Scientific& x) {
  const DigitText t(x);
  std::vector<int> ds;
  ds.reserve(t.digits.size());
  for (char ch : t.digits) ds.push_back(t.negative ? '0' - ch : ch - '0');
  return {std::move(ds), t.e};
}

std::string fmtAsExponent(const std::vector<int>& ds, std::int64_t e) {
  if (ds.empty()) emptyDigits();
  std::string s;
  StringOut out{s};
  asExponent(digitText(ds), e, out);
  return s;
}

std::string fmtAsFixed(const std::vector<int>& ds, std::int64_t e) {
  checkLength("Data.Scientific.fmtAsFixed", FPFormat::Fixed, std::nullopt, ds.size(), e);
  std::string s;
  StringOut out{s};
  asFixed(digitText(ds), e, out);
  return s;
}

std::string formatScientific(FPFormat f, std::optional<std::int64_t> decimals,
                             const Scientific& x) {
  std::string s;
  StringOut out{s};
  format("Data.Scientific.formatScientific", f, decimals, x, out);
  return s;
}

namespace detail {
void formatInto(base::Builder& b, FPFormat f, std::optional<std::int64_t> decimals,
                const Scientific& x) {
  BuilderOut<base::Builder> out{b};
  format("Data.ByteString.Builder.Scientific.formatScientificBuilder", f, decimals, x, out);
}
void formatInto(base::TextBuilder& b, FPFormat f, std::optional<std::int64_t> decimals,
                const Scientific& x) {
  BuilderOut<base::TextBuilder> out{b};
  format("Data.Text.Lazy.Builder.Scientific.formatScientificBuilder", f, decimals, x, out);
}
}  // namespace detail

}  // namespace Data::Scientific

void base::Show<Data::Scientific::Scientific>::showsPrec(int d,
                                                         const Data::Scientific::Scientific& x,
                                                         std::string& out) {
  using namespace Data::Scientific;
  const bool parenthesised = d > 6 && x.coefficient().signum() < 0;
  if (parenthesised) out.push_back('(');
  StringOut o{out};
  format("Data.Scientific.formatScientific", FPFormat::Generic, std::nullopt, x, o);
  if (parenthesised) out.push_back(')');
}
