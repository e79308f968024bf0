// Compiled renderers of the basic types: integers, floating values, characters and strings.
#include "qxbase/Show.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace base {

namespace detail {

// One code point from UTF-8 at s[i], advancing i. Well-formed sequences only (no overlong
// forms, no surrogates, nothing above 0x10FFFF); a byte b that does not begin one gives
// 0xDC00 + b and advances by one.
char32_t decodeUtf8Lenient(std::string_view s, std::size_t& i) noexcept {
  // The caller must pass i < s.size(), since this read is not checked.
  const auto b0 = static_cast<unsigned char>(s[i]);
  const std::size_t n = s.size();
  // Tests the bound before reading, so a sequence cut off by the end of s is rejected rather than
  // read past. lo and hi narrow the range for second bytes that need it.
  auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
    if (i + k >= n) return false;
    const auto b = static_cast<unsigned char>(s[i + k]);
    return b >= lo && b <= hi;
  };
  // Has no bounds check of its own: call it only after cont(k) has succeeded.
  auto byte = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F);
  };
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of values below 0x80.
  // Bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
    char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
    i += 2;
    return c;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // After 0xE0 a second byte below 0xA0 would encode a value under 0x800; after 0xED one above
    // 0x9F would encode a surrogate.
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    if (cont(1, lo, hi) && cont(2)) {
      char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
      i += 3;
      return c;
    }
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    // The same narrowing for four bytes: 0xF0 needs at least 0x90 to reach 0x10000, and 0xF4 at
    // most 0x8F to stay within 0x10FFFF.
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (cont(1, lo, hi) && cont(2) && cont(3)) {
      char32_t c =
          (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
      i += 4;
      return c;
    }
  }
  // Consumes just the one byte, so those after it are tried afresh: a trailing E2 82 gives 0xDCE2,
  // then 0xDC82. No well-formed sequence yields these values, as surrogates are rejected above.
  ++i;
  return 0xDC00 + b0;
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace detail

namespace {

void appendUnsigned(std::uint64_t x, std::string& out) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  out.append(buf, r.ptr);
}

// Writes the escape of c inside a literal delimited by quote. Returns true when the escape
// is numeric, so that a following digit needs the "\&" separator.
bool escapeChar(char32_t c, char quote, std::string& out) {
  // The backslash and the quote are printable, so both tests must come before the range test
  // below.
  if (c == U'\\') {
    out.append("\\\\");
    return false;
  }
  if (c == static_cast<char32_t>(quote)) {
    out.push_back('\\');
    out.push_back(quote);
    return false;
  }
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
    return false;
  }
  static constexpr char names[] = "abtnvfr";  // codes 7 to 13
  if (c >= 7 && c <= 13) {
    out.push_back('\\');
    out.push_back(names[c - 7]);
    return false;
  }
  // What remains is written in decimal: 0xE9 becomes \233.
  out.push_back('\\');
  appendUnsigned(c, out);
  return true;
}

// Lays out shortest scientific digits ("d.ddde±x" from to_chars) of a finite |x|.
void layoutScientific(const char* first, const char* last, std::string& out) {
  char digits[40];
  std::size_t nd = 0;
  const char* p = first;
  // Collects the digits without the point: "1.25e+02" leaves "125" and, below, e = 2.
  for (; p != last && *p != 'e'; ++p)
    if (*p != '.') digits[nd++] = *p;
  int e = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over.
  if (p != last) std::from_chars(p + 1 + (p[1] == '+'), last, e);
  if (nd == 1 && digits[0] == '0') {
    out.append("0.0");
    return;
  }
  if (e >= -1 && e <= 6) {
    if (e == -1) {
      out.append("0.");
      out.append(digits, nd);
      return;
    }
    // With e = 3, "1.2e+03" pads to "1200.0"; with e = 2, "1.255e+02" splits into "125.5".
    const auto intLen = static_cast<std::size_t>(e) + 1;
    if (nd <= intLen) {
      out.append(digits, nd);
      out.append(intLen - nd, '0');
      out.append(".0");
    } else {
      out.append(digits, intLen);
      out.push_back('.');
      out.append(digits + intLen, nd - intLen);
    }
    return;
  }
  out.push_back(digits[0]);
  out.push_back('.');
  if (nd > 1)
    out.append(digits + 1, nd - 1);
  else
    out.push_back('0');
  // The exponent is printed afresh as an integer, which drops the plus and leading zeros: "1e+07"
  // becomes "1.0e7".
  out.push_back('e');
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, e);
  out.append(buf, r.ptr);
}

template <class F>
void showFloating(int d, F x, std::string& out) {
  // Tested first because a NaN can carry a sign bit, which would otherwise print a minus.
  if (std::isnan(x)) {
    out.append("NaN");
    return;
  }
  // signbit also catches -0.0, which x < 0 would miss.
  const bool neg = std::signbit(x);
  const bool paren = neg && d > 6;
  if (paren) out.push_back('(');
  if (neg) out.push_back('-');
  const F a = std::fabs(x);
  if (std::isinf(a)) {
    out.append("Infinity");
  } else {
    char buf[48];
    // Converting in type F keeps the digits shortest for that type: 0.1f gives "0.1", not the
    // longer digits of its double value.
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    layoutScientific(buf, r.ptr, out);
  }
  if (paren) out.push_back(')');
}

}  // namespace

void showSigned(int d, std::int64_t x, std::string& out) {
  const bool paren = x < 0 && d > 6;
  if (paren) out.push_back('(');
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  out.append(buf, r.ptr);
  if (paren) out.push_back(')');
}

void showUnsigned(std::uint64_t x, std::string& out) { appendUnsigned(x, out); }

void showDouble(int d, double x, std::string& out) { showFloating(d, x, out); }
void showFloat(int d, float x, std::string& out) { showFloating(d, x, out); }

void showLitChar(char32_t c, std::string& out) {
  out.push_back('\'');
  // The result is ignored because a closing quote follows, never a digit.
  escapeChar(c, '\'', out);
  out.push_back('\'');
}

void showLitString(std::string_view s, std::string& out) {
  out.reserve(out.size() + s.size() + 2);
  out.push_back('"');
  bool numeric = false;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = detail::decodeUtf8Lenient(s, i);
    // Keeps a digit from joining the preceding numeric escape: code point 200 followed by '1' is
    // written \200\&1, not \2001.
    if (numeric && c >= U'0' && c <= U'9') out.append("\\&");
    numeric = escapeChar(c, '"', out);
  }
  out.push_back('"');
}

void showLitString(std::u32string_view s, std::string& out) {
  out.push_back('"');
  bool numeric = false;
  // Elements are taken as code points without decoding, so 0xDC80 is written \56448.
  for (char32_t c : s) {
    if (numeric && c >= U'0' && c <= U'9') out.append("\\&");
    numeric = escapeChar(c, '"', out);
  }
  out.push_back('"');
}

}  // namespace base
