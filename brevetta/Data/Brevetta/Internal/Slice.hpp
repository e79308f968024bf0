// Code-point indexing, slicing and affixes of Brevetta. Positions are code point counts; a
// proper part of a text is a fresh copy of its bytes, a part that is the whole text is the
// text itself (the same block) and an empty part the shared empty text.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "Data/Brevetta/Internal/Core.hpp"

namespace Data::Brevetta::Internal {

// A copy of m bytes from byte offset o, clamped to the end (the empty text when nothing is
// left). A negative o is the broken contract "invalid offset", a negative m "invalid length".
Brevetta slice(const Brevetta& t, std::int64_t o, std::int64_t m);

// The character at code point position i (from the start), or nothing.
std::optional<char32_t> indexMaybe(const Brevetta& t, std::int64_t i);
// The character i places before the end (0: the last one), or nothing.
std::optional<char32_t> indexEndMaybe(const Brevetta& t, std::int64_t i);

// The first n code points and the rest; clamped (n <= 0: (empty, t); n at or beyond the
// count: (t, empty)).
std::pair<Brevetta, Brevetta> splitAt(std::int64_t n, const Brevetta& t);
// All but the last n code points and the last n; clamped (n <= 0: (t, empty); n at or beyond
// the count: (empty, t)).
std::pair<Brevetta, Brevetta> splitAtEnd(std::int64_t n, const Brevetta& t);
// The components of splitAt / splitAtEnd, each copying only its own bytes.
Brevetta take(std::int64_t n, const Brevetta& t);
Brevetta drop(std::int64_t n, const Brevetta& t);
Brevetta takeEnd(std::int64_t n, const Brevetta& t);
Brevetta dropEnd(std::int64_t n, const Brevetta& t);

// The first character and the rest, or nothing for the empty text.
std::optional<std::pair<char32_t, Brevetta>> uncons(const Brevetta& t);
// All but the last character and the last one, or nothing for the empty text.
std::optional<std::pair<Brevetta, char32_t>> unsnoc(const Brevetta& t);

// Byte prefix and suffix tests (on well-formed UTF-8 they fall on character boundaries).
bool isPrefixOf(const Brevetta& p, const Brevetta& t) noexcept;
bool isSuffixOf(const Brevetta& p, const Brevetta& t) noexcept;
// t without the prefix (suffix) p, or nothing when p is not one; the empty p gives t itself.
std::optional<Brevetta> stripPrefix(const Brevetta& p, const Brevetta& t);
std::optional<Brevetta> stripSuffix(const Brevetta& p, const Brevetta& t);

namespace detail {
// The encoded length of a code point by its value (1 to 4).
constexpr std::size_t encodedLength(CP c) noexcept {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}
// The code point starting at byte ofs < t.size(). A sequence that the end cuts short (only in
// a text built unchecked from bad bytes) is decoded from a bounded copy, zeros for the rest.
CP decodeAtSlow(const Brevetta& t, std::size_t ofs) noexcept;
// The same decoding as qx_brevetta_ofs_cp, inline for the walks.
inline CP decodeAt(const Brevetta& t, std::size_t ofs) noexcept {
  const std::uint8_t* p = t.data() + ofs;
  const std::uint8_t b0 = p[0];
  if (b0 < 0x80) return b0;
  if (t.size() - ofs < 4) return decodeAtSlow(t, ofs);
  if ((b0 & 0xF0) == 0xE0) return (CP(b0 & 0x0F) << 12) | (CP(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  if ((b0 & 0xF0) == 0xF0)
    return (CP(b0 & 0x07) << 18) | (CP(p[1] & 0x3F) << 12) | (CP(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
  return (CP(b0 & 0x1F) << 6) | (p[1] & 0x3F);
}
// The code point ending at byte ofs > 0 and its encoded length; bounded at the start the same
// way.
CP decodeBefore(const Brevetta& t, std::size_t ofs) noexcept;
}  // namespace detail

}  // namespace Data::Brevetta::Internal
