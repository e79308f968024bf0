/*
 * Converts between characters, UTF-8 bytes and percent-escapes, and rewrites URI text in single
 * left-to-right passes that keep no state between calls. Decoding and escape normalisation both
 * recognise escapes through escapeAt, whose -1 means that the byte at that position is copied as
 * it stands. Escaping and case normalisation step through text with readChar, which advances by at
 * least one byte even on malformed input, so their loops end. Code points become bytes in
 * encodeUtf8 alone.
 */
#include "Ostrel/Escape.hpp"

#include "Ostrel/CharClass.hpp"
#include "qxbase/Unicode.hpp"

namespace Ostrel {

namespace detail {

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

// The value of a hexadecimal digit, or -1.
int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of the percent-escape at `i` ('%' and two hexadecimal digits), or -1.
int escapeAt(std::string_view s, std::size_t i) noexcept {
  // Both digits must lie inside the text, so "%4" at the end gives -1; "%C3" gives 12 * 16 + 3 =
  // 195.
  if (i + 2 >= s.size() || s[i] != '%') return -1;
  const int hi = hexValue(s[i + 1]);
  const int lo = hexValue(s[i + 2]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Encodes a code point (at most U+10FFFF) as UTF-8 bytes into `buf`; returns the length.
std::size_t encodeUtf8(char32_t v, unsigned char* buf) noexcept {
  // Clamping first keeps the result within the four bytes that the callers' buffers hold.
  if (v > 0x10FFFF) v = 0xFFFD;
  if (v <= 0x7F) {
    buf[0] = static_cast<unsigned char>(v);
    return 1;
  }
  if (v <= 0x7FF) {
    // U+00E9 gives 0xC0 + 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    buf[0] = static_cast<unsigned char>(0xC0 + (v >> 6));
    buf[1] = static_cast<unsigned char>(0x80 | (v & 0x3F));
    return 2;
  }
  if (v <= 0xFFFF) {
    buf[0] = static_cast<unsigned char>(0xE0 + (v >> 12));
    buf[1] = static_cast<unsigned char>(0x80 | ((v >> 6) & 0x3F));
    buf[2] = static_cast<unsigned char>(0x80 | (v & 0x3F));
    return 3;
  }
  buf[0] = static_cast<unsigned char>(0xF0 + (v >> 18));
  buf[1] = static_cast<unsigned char>(0x80 | ((v >> 12) & 0x3F));
  buf[2] = static_cast<unsigned char>(0x80 | ((v >> 6) & 0x3F));
  buf[3] = static_cast<unsigned char>(0x80 | (v & 0x3F));
  return 4;
}

}  // namespace

void appendUtf8(char32_t c, std::string& out) {
  unsigned char buf[4];
  const std::size_t n = encodeUtf8(c, buf);
  out.append(reinterpret_cast<const char*>(buf), n);
}

void appendEscapedByte(unsigned char b, std::string& out) {
  out += '%';
  out += kHexUpper[b >> 4];
  out += kHexUpper[b & 0xF];
}

void appendEscapedChar(char32_t c, std::string& out) {
  unsigned char buf[4];
  const std::size_t n = encodeUtf8(c, buf);
  for (std::size_t k = 0; k < n; ++k) appendEscapedByte(buf[k], out);
}

// The caller must pass i < s.size(), since the lead byte is read unchecked.
Utf8Step readChar(std::string_view s, std::size_t i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t n;
  char32_t v;
  char32_t least;
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past U+10FFFF,
  // so they fall to the invalid branch.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 1, v = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 2, v = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 3, v = b0 & 0x07, least = 0x10000;
  } else {
    return {0, 1, false};
  }
  // The lead and its n continuation bytes need n + 1 bytes from i on.
  if (s.size() - i <= n) return {0, 1, false};
  for (std::size_t k = 1; k <= n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {0, 1, false};
    v = (v << 6) | (b & 0x3F);
  }
  // Catches what the lead ranges let through: E0 80 80 decodes to 0, below 0x800, and F4 90 80 80
  // to 0x110000.
  if (v < least || v > 0x10FFFF) return {0, 1, false};
  return {v, n + 1, true};
}

}  // namespace detail

std::string unEscapeString(std::string_view s) {
  // Lead byte rows: continuation count, value bits and the smallest valid result.
  struct Lead {
    int n;
    char32_t bits;
    char32_t least;
  };
  auto lead = [](int b) -> Lead {
    if (b < 0x80) return {0, static_cast<char32_t>(b), 0};
    if (b < 0xC0) return {-1, 0, 0};
    if (b < 0xE0) return {1, static_cast<char32_t>(b & 0x1F), 0x80};
    if (b < 0xF0) return {2, static_cast<char32_t>(b & 0x0F), 0x800};
    if (b < 0xF8) return {3, static_cast<char32_t>(b & 0x07), 0x10000};
    // The five- and six-byte leads are accepted only to measure their sequences: their smallest
    // values exceed U+10FFFF, so a complete one becomes a single U+FFFD instead of one per escape.
    if (b < 0xFC) return {4, static_cast<char32_t>(b & 0x03), 0x200000};
    if (b < 0xFE) return {5, static_cast<char32_t>(b & 0x01), 0x4000000};
    return {-1, 0, 0};
  };
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const int b = detail::escapeAt(s, i);
    if (b < 0) {
      out += s[i++];
      continue;
    }
    i += 3;
    const Lead l = lead(b);
    if (l.n < 0) {
      detail::appendUtf8(0xFFFD, out);
      continue;
    }
    char32_t v = l.bits;
    bool complete = true;
    for (int k = 0; k < l.n; ++k) {
      const int r = detail::escapeAt(s, i);
      // The escape that breaks a sequence is not consumed, so the outer loop decodes it afresh:
      // "%C3%41" gives U+FFFD and then "A". A raw continuation byte breaks the sequence too, as
      // only escapes are joined.
      if (r < 0 || (r & 0xC0) != 0x80) {
        complete = false;
        break;
      }
      v = (v << 6) | static_cast<char32_t>(r & 0x3F);
      i += 3;
    }
    const bool good = complete && v >= l.least && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF) &&
                      v != 0xFFFE && v != 0xFFFF;
    detail::appendUtf8(good ? v : 0xFFFD, out);
  }
  return out;
}

namespace {

// Upper-cases the two characters after each '%' that has two characters after it.
void appendEscapeCaseNormalised(std::string_view s, std::string& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '%') {
      out += s[i++];
      continue;
    }
    const std::size_t start = i + 1;
    std::size_t j = start;
    int chars = 0;
    // Counts characters, not bytes, so a multi-byte character after '%' is taken whole; a
    // malformed byte counts as one.
    while (chars < 2 && j < s.size()) {
      j += detail::readChar(s, j).length;
      ++chars;
    }
    out += '%';
    // Too near the end: only the '%' is passed over, and the next round copies what follows
    // unchanged.
    if (chars < 2) {
      ++i;
      continue;
    }
    for (std::size_t k = start; k < j;) {
      const detail::Utf8Step st = detail::readChar(s, k);
      if (st.valid) {
        // Encoded anew because the upper-case form may differ in byte length.
        detail::appendUtf8(base::toUpper(st.c), out);
      } else {
        out += s[k];
      }
      k += st.length;
    }
    // Resumes after both characters, so a '%' among them starts no escape of its own: "%%aa" gives
    // "%%Aa".
    i = j;
  }
}

}  // namespace

std::string normalizeCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size() && isSchemeChar(static_cast<unsigned char>(s[i]))) ++i;
  // Without a ':' directly after the scheme characters there is no scheme, and letters outside
  // escapes keep their case: "HTTP/%7e" gives "HTTP/%7E".
  if (i < s.size() && s[i] == ':') {
    for (std::size_t k = 0; k < i; ++k) {
      const char c = s[k];
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out += ':';
    appendEscapeCaseNormalised(s.substr(i + 1), out);
  } else {
    appendEscapeCaseNormalised(s, out);
  }
  return out;
}

std::string normalizeEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const int v = detail::escapeAt(s, i);
    // Decoded characters go straight to the output and are not read again. In "%257e" the first
    // escape denotes '%', which is not unreserved, so the whole text stays as written.
    if (v >= 0 && isUnreserved(static_cast<char32_t>(v))) {
      out += static_cast<char>(v);
      i += 3;
    } else {
      out += s[i++];
    }
  }
  return out;
}

}  // namespace Ostrel
