// Decimal digits and text rendering.
#include "Data/Scientific/Format.hpp"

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

// A count of digits asked for that cannot be counted in 64 bits.
std::int64_t countAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r))
    throw std::length_error("Data.Scientific.formatScientific: too many digits");
  return r;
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
  auto [c, r] = Utils::roundTo(countAdd(k1, 1), ds);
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
    auto [c, r] = Utils::roundTo(countAdd(k0, e), ds);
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
  // The digit list is -e zeros followed by ds. When fewer than -e digits are kept, the
  // rounding digit is one of those zeros: k0 zeros, no carry, with no list built.
  const std::uint64_t zeros = 0 - static_cast<std::uint64_t>(e);
  int c = 0;
  std::vector<int> r;
  if (static_cast<std::uint64_t>(k0) < zeros) {
    r.assign(static_cast<std::size_t>(k0), 0);
  } else {
    std::vector<int> padded(static_cast<std::size_t>(zeros), 0);
    padded.insert(padded.end(), ds.begin(), ds.end());
    std::tie(c, r) = Utils::roundTo(k0, padded);
  }
  if (c != 1) r.insert(r.begin(), 0);
  out.ch(digitChar(r[0]));
  if (r.size() > 1) {
    out.ch('.');
    digits(r, 1, r.size(), out);
  }
}

template <class Out>
void formatMagnitude(FPFormat f, std::optional<std::int64_t> k, const Scientific& x, Out& out) {
  const auto [ds, e] = toDecimalDigits(x);
  if (f == FPFormat::Generic) f = (e < 0 || e > 7) ? FPFormat::Exponent : FPFormat::Fixed;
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

// A negative value is "-" and the rendering of its magnitude.
template <class Out>
void format(FPFormat f, std::optional<std::int64_t> k, const Scientific& x, Out& out) {
  if (x.coefficient().signum() < 0) {
    out.ch('-');
    formatMagnitude(f, k, Scientific(-x.coefficient(), x.base10Exponent()), out);
  } else {
    formatMagnitude(f, k, x, out);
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
  std::string s;
  StringOut out{s};
  asFixed(ds, e, out);
  return s;
}

std::string formatScientific(FPFormat f, std::optional<std::int64_t> decimals,
                             const Scientific& x) {
  std::string s;
  StringOut out{s};
  format(f, decimals, x, out);
  return s;
}

namespace detail {
void formatInto(base::Builder& b, FPFormat f, std::optional<std::int64_t> decimals,
                const Scientific& x) {
  BuilderOut<base::Builder> out{b};
  format(f, decimals, x, out);
}
void formatInto(base::TextBuilder& b, FPFormat f, std::optional<std::int64_t> decimals,
                const Scientific& x) {
  BuilderOut<base::TextBuilder> out{b};
  format(f, decimals, x, out);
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
