// Decimal digits and text rendering.
#include "Data/Scientific/Format.hpp"

#include <algorithm>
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
// point, a carried digit and the exponent.
void checkLength(const char* operation, FPFormat f, std::optional<std::int64_t> k,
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
  void lit(std::string_view t) { s.append(t); }
  void ch(char c) { s.push_back(c); }
  void zeros(std::uint64_t n) { s.append(static_cast<std::size_t>(n), '0'); }
  void int64(std::int64_t v) { s += std::to_string(v); }
};
template <class B>
struct BuilderOut {
  B& b;
  void lit(std::string_view t) { b.string(t); }
  void ch(char c) { b.character(static_cast<char32_t>(static_cast<unsigned char>(c))); }
  void zeros(std::uint64_t n) { b.replicate(static_cast<std::size_t>(n), U'0'); }
  void int64(std::int64_t v) { b.int64Dec(v); }
};

template <class Out>
void digits(const std::vector<int>& ds, std::size_t from, std::size_t to, Out& out) {
  for (std::size_t i = from; i < to; ++i) out.ch(digitChar(ds[i]));
}

// Positions from to to of the digits ds followed by as many zeros as it takes.
template <class Out>
void paddedDigits(const std::vector<int>& ds, std::uint64_t from, std::uint64_t to, Out& out) {
  const std::uint64_t n = ds.size();
  if (from < n)
    digits(ds, static_cast<std::size_t>(from), static_cast<std::size_t>(std::min(to, n)), out);
  if (to > n) out.zeros(to - std::max(from, n));
}

template <class Out>
void asExponent(const std::vector<int>& ds, std::int64_t e, Out& out) {
  if (ds.empty()) emptyDigits();
  if (ds.size() == 1 && ds[0] == 0) return out.lit("0.0e0");
  out.ch(digitChar(ds[0]));
  if (ds.size() == 1) {
    out.lit(".0e");
  } else {
    out.ch('.');
    digits(ds, 1, ds.size(), out);
    out.ch('e');
  }
  out.int64(wrapAdd(e, -1));
}

template <class Out>
void asFixed(const std::vector<int>& ds, std::int64_t e, Out& out) {
  if (e <= 0) {
    out.lit("0.");
    out.zeros(0 - static_cast<std::uint64_t>(e));
    digits(ds, 0, ds.size(), out);
    return;
  }
  const auto whole = static_cast<std::uint64_t>(e);
  if (whole >= ds.size()) {
    digits(ds, 0, ds.size(), out);
    out.zeros(whole - ds.size());
    out.lit(".0");
  } else {
    digits(ds, 0, static_cast<std::size_t>(whole), out);
    out.ch('.');
    digits(ds, static_cast<std::size_t>(whole), ds.size(), out);
  }
}

template <class Out>
void exponentRounded(const std::vector<int>& ds, std::int64_t e, std::int64_t k, Out& out) {
  const std::int64_t k1 = k < 1 ? 1 : k;
  if (ds.size() == 1 && ds[0] == 0) {
    out.lit("0.");
    out.zeros(static_cast<std::uint64_t>(k1));
    out.lit("e0");
    return;
  }
  // Rounding keeps k1 + 1 digits; with no more than that there is nothing to round.
  const auto keep = static_cast<std::uint64_t>(k1) + 1;
  if (keep >= ds.size()) {
    out.ch(digitChar(ds[0]));
    out.ch('.');
    paddedDigits(ds, 1, keep, out);
    out.ch('e');
    out.int64(wrapAdd(e, -1));
    return;
  }
  auto [c, r] = Utils::roundTo(static_cast<std::int64_t>(keep), ds);
  if (c == 1) r.pop_back();
  out.ch(digitChar(r[0]));
  out.ch('.');
  digits(r, 1, r.size(), out);
  out.ch('e');
  out.int64(wrapAdd(wrapAdd(e, -1), c));
}

template <class Out>
void fixedRounded(const std::vector<int>& ds, std::int64_t e, std::int64_t k, Out& out) {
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
    auto [c, r] = Utils::roundTo(static_cast<std::int64_t>(keep), ds);
    const auto split = static_cast<std::size_t>(e) + static_cast<std::size_t>(c);
    if (split == 0) {
      out.ch('0');
    } else {
      digits(r, 0, split, out);
    }
    if (split < r.size()) {
      out.ch('.');
      digits(r, split, r.size(), out);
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
  // A carry out of ds turns the last of the zeros into a one (which roundTo puts in front).
  const auto [c, r] = Utils::roundTo(static_cast<std::int64_t>(keptOfDs), ds);
  out.zeros(zeros - static_cast<std::uint64_t>(c));
  digits(r, 0, r.size(), out);
}

// A negative value is "-" and the rendering of its magnitude. Nothing is written when the
// rendering would be too long (std::length_error naming the operation).
template <class Out>
void format(const char* operation, FPFormat f, std::optional<std::int64_t> k, const Scientific& x,
            Out& out) {
  const bool negative = x.coefficient().signum() < 0;
  const auto [ds, e] =
      toDecimalDigits(negative ? Scientific(-x.coefficient(), x.base10Exponent()) : x);
  if (f == FPFormat::Generic) f = (e < 0 || e > 7) ? FPFormat::Exponent : FPFormat::Fixed;
  checkLength(operation, f, k, ds.size(), e);
  if (negative) out.ch('-');
  if (f == FPFormat::Exponent) {
    if (k) {
      exponentRounded(ds, e, *k, out);
    } else {
      asExponent(ds, e, out);
    }
  } else if (k) {
    fixedRounded(ds, e, *k, out);
  } else {
    asFixed(ds, e, out);
  }
}

}  // namespace

std::pair<std::vector<int>, std::int64_t> toDecimalDigits(const Scientific& x) {
  if (x.coefficient().signum() == 0) return {{0}, 0};
  const Scientific n = normalize(x);
  const Integer& c = n.coefficient();
  const bool negative = c.signum() < 0;
  std::string text = (negative ? -c : c).toString();
  std::vector<int> ds;
  ds.reserve(text.size());
  for (char ch : text) ds.push_back(negative ? '0' - ch : ch - '0');
  return {std::move(ds), wrapAdd(n.base10Exponent(), static_cast<std::int64_t>(text.size()))};
}

std::string fmtAsExponent(const std::vector<int>& ds, std::int64_t e) {
  std::string s;
  StringOut out{s};
  asExponent(ds, e, out);
  return s;
}

std::string fmtAsFixed(const std::vector<int>& ds, std::int64_t e) {
  checkLength("Data.Scientific.fmtAsFixed", FPFormat::Fixed, std::nullopt, ds.size(), e);
  std::string s;
  StringOut out{s};
  asFixed(ds, e, out);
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
  if (x.coefficient().signum() >= 0) {
    out += formatScientific(FPFormat::Generic, std::nullopt, x);
    return;
  }
  if (d > 6) out.push_back('(');
  out += formatScientific(FPFormat::Generic, std::nullopt, x);
  if (d > 6) out.push_back(')');
}
