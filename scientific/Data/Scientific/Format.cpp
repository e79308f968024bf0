// Decimal digits and text rendering.
#include "Data/Scientific/Format.hpp"

#include <stdexcept>
#include <string_view>

#include "Utils.hpp"
#include "base/Error.hpp"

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

void appendDigits(const std::vector<int>& ds, std::size_t from, std::size_t to, std::string& out) {
  for (std::size_t i = from; i < to; ++i) out.push_back(digitChar(ds[i]));
}

void appendZeros(std::uint64_t n, std::string& out) {
  out.append(static_cast<std::size_t>(n), '0');
}

void appendInt(std::int64_t v, std::string& out) { out += std::to_string(v); }

void exponentRounded(const std::vector<int>& ds, std::int64_t e, std::int64_t k, std::string& out) {
  const std::int64_t k1 = k < 1 ? 1 : k;
  if (ds.size() == 1 && ds[0] == 0) {
    out += "0.";
    appendZeros(static_cast<std::uint64_t>(k1), out);
    out += "e0";
    return;
  }
  auto [c, r] = Utils::roundTo(countAdd(k1, 1), ds);
  if (c == 1) r.pop_back();
  out.push_back(digitChar(r[0]));
  out.push_back('.');
  appendDigits(r, 1, r.size(), out);
  out.push_back('e');
  appendInt(wrapAdd(wrapAdd(e, -1), c), out);
}

void fixedRounded(const std::vector<int>& ds, std::int64_t e, std::int64_t k, std::string& out) {
  const std::int64_t k0 = k < 0 ? 0 : k;
  if (e >= 0) {
    auto [c, r] = Utils::roundTo(countAdd(k0, e), ds);
    const auto split = static_cast<std::size_t>(e) + static_cast<std::size_t>(c);
    if (split == 0) {
      out.push_back('0');
    } else {
      appendDigits(r, 0, split, out);
    }
    if (split < r.size()) {
      out.push_back('.');
      appendDigits(r, split, r.size(), out);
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
  out.push_back(digitChar(r[0]));
  if (r.size() > 1) {
    out.push_back('.');
    appendDigits(r, 1, r.size(), out);
  }
}

void formatMagnitude(FPFormat f, std::optional<std::int64_t> k, const Scientific& x,
                     std::string& out) {
  const auto [ds, e] = toDecimalDigits(x);
  if (f == FPFormat::Generic) f = (e < 0 || e > 7) ? FPFormat::Exponent : FPFormat::Fixed;
  if (f == FPFormat::Exponent) {
    if (k) {
      exponentRounded(ds, e, *k, out);
    } else {
      out += fmtAsExponent(ds, e);
    }
  } else if (k) {
    fixedRounded(ds, e, *k, out);
  } else {
    out += fmtAsFixed(ds, e);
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
  if (ds.empty()) emptyDigits();
  std::string out;
  if (ds.size() == 1 && ds[0] == 0) return "0.0e0";
  out.push_back(digitChar(ds[0]));
  out.push_back('.');
  if (ds.size() == 1) {
    out.push_back('0');
  } else {
    appendDigits(ds, 1, ds.size(), out);
  }
  out.push_back('e');
  appendInt(wrapAdd(e, -1), out);
  return out;
}

std::string fmtAsFixed(const std::vector<int>& ds, std::int64_t e) {
  std::string out;
  if (e <= 0) {
    out += "0.";
    appendZeros(0 - static_cast<std::uint64_t>(e), out);
    appendDigits(ds, 0, ds.size(), out);
    return out;
  }
  const auto whole = static_cast<std::uint64_t>(e);
  if (whole >= ds.size()) {
    appendDigits(ds, 0, ds.size(), out);
    appendZeros(whole - ds.size(), out);
    out += ".0";
  } else {
    appendDigits(ds, 0, static_cast<std::size_t>(whole), out);
    out.push_back('.');
    appendDigits(ds, static_cast<std::size_t>(whole), ds.size(), out);
  }
  return out;
}

std::string formatScientific(FPFormat f, std::optional<std::int64_t> decimals,
                             const Scientific& x) {
  std::string out;
  if (x.coefficient().signum() < 0) {
    out.push_back('-');
    formatMagnitude(f, decimals, Scientific(-x.coefficient(), x.base10Exponent()), out);
  } else {
    formatMagnitude(f, decimals, x, out);
  }
  return out;
}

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
