#include "qxbase/Lift.hpp"

#include <bit>
#include <charconv>
#include <cmath>

namespace base::detail {

namespace {

void appendOctal(std::string& out, unsigned char b) {
  out += '\\';
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

// One byte inside a literal delimited by `quote`: printable ASCII as itself, the usual
// escapes, everything else as three octal digits (an octal escape never swallows a following
// digit beyond the third, unlike a hex escape).
void appendByte(std::string& out, unsigned char b, char quote) {
  switch (b) {
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (b == static_cast<unsigned char>(quote)) {
    out += '\\';
    out += quote;
  } else if (b >= 0x20 && b < 0x7f) {
    out += static_cast<char>(b);
  } else {
    appendOctal(out, b);
  }
}

void appendShortest(std::string& out, double x, bool isFloat) {
  char buf[64];
  auto r = isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(x))
                   : std::to_chars(buf, buf + sizeof buf, x);
  std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
  out += digits;
  // A literal without a point or an exponent would be an integer.
  if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
  if (isFloat) out += 'f';
}

template <class F, class Bits>
bool specialFloating(std::string& out, F x, std::string_view type, std::string_view bitsSuffix) {
  if (std::isinf(x)) {
    if (x < 0) out += '-';
    out += "std::numeric_limits<";
    out += type;
    out += ">::infinity()";
    return true;
  }
  if (!std::isnan(x)) return false;
  const auto bits = std::bit_cast<Bits>(x);
  if (bits == std::bit_cast<Bits>(std::numeric_limits<F>::quiet_NaN())) {
    out += "std::numeric_limits<";
    out += type;
    out += ">::quiet_NaN()";
  } else {
    // A NaN with its sign or payload kept.
    out += "std::bit_cast<";
    out += type;
    out += ">(0x";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
    out.append(buf, r.ptr);
    out += bitsSuffix;
    out += ')';
  }
  return true;
}

void appendCast(std::string& out, const IntegerSpelling& s, std::string_view literal) {
  if (!s.cast) {
    out += literal;
    out += s.suffix;
    return;
  }
  out += "static_cast<";
  out += s.name;
  out += ">(";
  out += literal;
  out += ')';
}

}  // namespace

void liftSigned(std::string& out, long long v, long long min, const IntegerSpelling& s) {
  if (!s.cast && v == min) {
    // The literal of -min does not fit the type, so write (-(max) - 1).
    out += "(-";
    out += std::to_string(-(v + 1));
    out += s.suffix;
    out += " - 1)";
    return;
  }
  appendCast(out, s, std::to_string(v));
}

void liftUnsigned(std::string& out, unsigned long long v, const IntegerSpelling& s) {
  appendCast(out, s, std::to_string(v));
}

void liftChar(std::string& out, char c) {
  out += '\'';
  appendByte(out, static_cast<unsigned char>(c), '\'');
  out += '\'';
}

void liftChar32(std::string& out, char32_t c) {
  out += "U'";
  if (c >= 0x20 && c < 0x7f && c != U'\'' && c != U'\\') {
    out += static_cast<char>(c);
  } else {
    // A hex escape holds any 32-bit value, surrogates and values above 0x10ffff included.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c), 16);
    out += "\\x";
    out.append(buf, r.ptr);
  }
  out += '\'';
}

void liftDouble(std::string& out, double x) {
  if (!specialFloating<double, std::uint64_t>(out, x, "double", "ULL"))
    appendShortest(out, x, false);
}

void liftFloat(std::string& out, float x) {
  if (!specialFloating<float, std::uint32_t>(out, x, "float", "U")) appendShortest(out, x, true);
}

void liftString(std::string& out, std::string_view s) {
  out += "std::string(\"";
  bool nul = false;
  for (char c : s) {
    nul |= c == '\0';
    appendByte(out, static_cast<unsigned char>(c), '"');
  }
  out += '"';
  // A literal stops at its first NUL unless the length is given.
  if (nul) {
    out += ", ";
    out += std::to_string(s.size());
  }
  out += ')';
}

}  // namespace base::detail
