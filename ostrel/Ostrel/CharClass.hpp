// URI character classes: the RFC 3986 sets (unreserved, reserved and the sets derived from
// them for escaping), the scheme and future-literal sets, and the ASCII tests the grammar is
// written with. Every test is ASCII-only: no character above U+007F is in any class.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Ostrel {

namespace detail {

// One bit per class, looked up in a 256-entry table by byte. The last four bits mark the
// single characters that the grammar's character rules add to the unreserved, pct-encoded
// and sub-delims core (Grammar.hpp).
enum CharBit : std::uint16_t {
  kUnreserved = 1 << 0,  // ALPHA, DIGIT, "-_.~"
  kSubDelim = 1 << 1,    // "!$&'()*+,;="
  kGenDelim = 1 << 2,    // ":/?#[]@"
  kAlpha = 1 << 3,
  kDigit = 1 << 4,
  kHexDigit = 1 << 5,
  kSchemeChar = 1 << 6,  // ALPHA, DIGIT, "+-."
  kColon = 1 << 7,
  kAt = 1 << 8,
  kSlash = 1 << 9,
  kQuestion = 1 << 10,
};

constexpr std::array<std::uint16_t, 256> makeCharTable() {
  std::array<std::uint16_t, 256> t{};
  auto mark = [&t](std::string_view chars, std::uint16_t bits) {
    for (char c : chars) t[static_cast<unsigned char>(c)] |= bits;
  };
  for (int c = 'A'; c <= 'Z'; ++c) {
    t[c] |= kAlpha | kUnreserved | kSchemeChar | (c <= 'F' ? kHexDigit : 0);
    t[c + ('a' - 'A')] |= kAlpha | kUnreserved | kSchemeChar | (c <= 'F' ? kHexDigit : 0);
  }
  for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit | kHexDigit | kUnreserved | kSchemeChar;
  mark("-_.~", kUnreserved);
  mark("!$&'()*+,;=", kSubDelim);
  mark(":/?#[]@", kGenDelim);
  mark("+-.", kSchemeChar);
  mark(":", kColon);
  mark("@", kAt);
  mark("/", kSlash);
  mark("?", kQuestion);
  return t;
}

inline constexpr std::array<std::uint16_t, 256> charTable = makeCharTable();

constexpr bool inClass(char32_t c, std::uint16_t bits) noexcept {
  return c < 0x80 && (charTable[c] & bits) != 0;
}

}  // namespace detail

// 'A'..'Z', 'a'..'z'.
constexpr bool isAsciiLetter(char32_t c) noexcept { return detail::inClass(c, detail::kAlpha); }
// '0'..'9'.
constexpr bool isAsciiDigit(char32_t c) noexcept { return detail::inClass(c, detail::kDigit); }
// '0'..'9', 'a'..'f', 'A'..'F'.
constexpr bool isHexDigitChar(char32_t c) noexcept { return detail::inClass(c, detail::kHexDigit); }
// The 11 sub-delims "!$&'()*+,;=".
constexpr bool isSubDelimChar(char32_t c) noexcept { return detail::inClass(c, detail::kSubDelim); }

// RFC 3986 unreserved: ALPHA, DIGIT and "-_.~" (66 characters).
constexpr bool isUnreserved(char32_t c) noexcept { return detail::inClass(c, detail::kUnreserved); }
// RFC 3986 reserved: the 7 gen-delims and the 11 sub-delims (18 characters).
constexpr bool isReserved(char32_t c) noexcept {
  return detail::inClass(c, detail::kGenDelim | detail::kSubDelim);
}
// Reserved or unreserved (84 characters).
constexpr bool isUnescapedInURI(char32_t c) noexcept {
  return detail::inClass(c, detail::kGenDelim | detail::kSubDelim | detail::kUnreserved);
}
// Not reserved, and reserved or unreserved: exactly the unreserved characters (66).
constexpr bool isUnescapedInURIComponent(char32_t c) noexcept {
  return !isReserved(c) && (isReserved(c) || isUnreserved(c));
}
// The 84 characters of isUnescapedInURI and '%' (85).
constexpr bool isAllowedInURI(char32_t c) noexcept { return isUnescapedInURI(c) || c == U'%'; }
// ALPHA, DIGIT and "+-." (65 characters).
constexpr bool isSchemeChar(char32_t c) noexcept { return detail::inClass(c, detail::kSchemeChar); }
// Unreserved or sub-delims; not ':' (77 characters).
constexpr bool isIPvFutureChar(char32_t c) noexcept {
  return detail::inClass(c, detail::kUnreserved | detail::kSubDelim);
}

// The same predicates under their second names.
inline constexpr bool (&unreserved)(char32_t) noexcept = isUnreserved;
inline constexpr bool (&reserved)(char32_t) noexcept = isReserved;

}  // namespace Ostrel
