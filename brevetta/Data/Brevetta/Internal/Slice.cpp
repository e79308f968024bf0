/*
 * Turns code point positions into byte offsets and cuts texts there. The splitting functions get
 * an offset from splitOffset or splitEndOffset, which clamp it to the text, and hand it to before
 * and from, which return the text itself or go through slice for a copy. The functions uncons and
 * unsnoc decode one code point at an end and cut by its encoded length, while the affix functions
 * compare bytes and need no decoding.
 */
#include "Data/Brevetta/Internal/Slice.hpp"

#include <algorithm>
#include <cstring>

#include "qxbase/Error.hpp"

namespace Data::Brevetta::Internal {

namespace {

base::CallSite sliceSite(int line) {
  return base::CallSite{
      "error", "brevetta", "Data.Brevetta.Internal", "src/Data/Brevetta/Internal", line, 18,
      line,    23};
}

// The same block: the comparison of the bytes can be skipped.
bool sameBlock(const Brevetta& a, const Brevetta& b) noexcept { return a.data() == b.data(); }

// Callers rule out negative values first, since one would wrap to a huge size here.
std::size_t toSize(std::int64_t i) noexcept { return static_cast<std::size_t>(i); }

}  // namespace

namespace detail {

CP decodeAtSlow(const Brevetta& t, std::size_t ofs) noexcept {
  const std::uint8_t* p = t.data();
  const std::size_t n = t.size();
  // Four readable bytes cover the longest sequence. With fewer, the zero-padded copy keeps the
  // decoder inside its buffer: a final E2 82 is read as E2 82 00.
  if (n - ofs >= 4) return qx_brevetta_ofs_cp(p, ofs);
  std::uint8_t tmp[4] = {0, 0, 0, 0};
  std::memcpy(tmp, p + ofs, n - ofs);
  return qx_brevetta_ofs_cp(tmp, 0);
}

CP decodeBefore(const Brevetta& t, std::size_t ofs) noexcept {
  if (ofs >= 4) return qx_brevetta_ofs_cp_rev(t.data(), ofs);
  std::uint8_t tmp[4] = {0, 0, 0, 0};
  // The bytes are aligned to the right because the decoder steps back from offset 4, at most to
  // tmp[0]. For C3 A9 with ofs 2 they land in tmp[2] and tmp[3].
  std::memcpy(tmp + (4 - ofs), t.data(), ofs);
  return qx_brevetta_ofs_cp_rev(tmp, 4);
}

}  // namespace detail

Brevetta slice(const Brevetta& t, std::int64_t o, std::int64_t m) {
  if (o < 0) base::raise("invalid offset", sliceSite(1238));
  if (m < 0) base::raise("invalid length", sliceSite(1239));
  const std::int64_t len = static_cast<std::int64_t>(t.size());
  if (o >= len) return Brevetta();
  // Subtracting from len avoids the overflow that o + m could have. With len 5, o 3 and m 10, two
  // bytes are copied.
  m = std::min(m, len - o);
  if (m == 0) return Brevetta();
  base::MutableByteArray a(toSize(m));
  std::memcpy(a.data(), t.data() + o, toSize(m));
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

std::optional<char32_t> indexMaybe(const Brevetta& t, std::int64_t i) {
  if (i < 0) return std::nullopt;
  const std::int64_t r = qx_brevetta_index_cp(t.data(), t.size(), toSize(i));
  // As an unsigned number the -1 for no such position is huge, so one comparison rejects it
  // together with values above 0x10FFFF.
  if (static_cast<std::uint64_t>(r) < 0x110000) return static_cast<char32_t>(r);
  return std::nullopt;
}

std::optional<char32_t> indexEndMaybe(const Brevetta& t, std::int64_t i) {
  if (i < 0) return std::nullopt;
  const std::int64_t r = qx_brevetta_index_cp_rev(t.data(), t.size(), toSize(i));
  if (static_cast<std::uint64_t>(r) < 0x110000) return static_cast<char32_t>(r);
  return std::nullopt;
}

namespace {

// The byte offset where splitAt n divides t: 0 for (empty, t), len for (t, empty).
std::size_t splitOffset(std::int64_t n, const Brevetta& t) noexcept {
  if (n <= 0) return 0;
  // In "aéb" (4 bytes) n = 2 gives offset 3, the start of "b".
  return std::min(qx_brevetta_index_ofs(t.data(), t.size(), toSize(n)), t.size());
}

// The byte offset where splitAtEnd n divides t: len for (t, empty), 0 for (empty, t).
std::size_t splitEndOffset(std::int64_t n, const Brevetta& t) noexcept {
  if (n <= 0) return t.size();
  // The reverse scan counts the last character as 0, hence n - 1. It answers t.size() when there
  // are fewer than n code points, and that becomes 0 so that the whole text goes to the end part.
  const std::size_t ofs = qx_brevetta_index_ofs_rev(t.data(), t.size(), toSize(n - 1));
  return ofs >= t.size() ? 0 : ofs;
}

// The bytes before ofs and from ofs, each the text itself or the empty text at the ends.
Brevetta before(const Brevetta& t, std::size_t ofs) {
  if (ofs >= t.size()) return t;
  return slice(t, 0, static_cast<std::int64_t>(ofs));
}
Brevetta from(const Brevetta& t, std::size_t ofs) {
  if (ofs == 0) return t;
  return slice(t, static_cast<std::int64_t>(ofs), static_cast<std::int64_t>(t.size() - ofs));
}

}  // namespace

std::pair<Brevetta, Brevetta> splitAt(std::int64_t n, const Brevetta& t) {
  const std::size_t ofs = splitOffset(n, t);
  return {before(t, ofs), from(t, ofs)};
}

std::pair<Brevetta, Brevetta> splitAtEnd(std::int64_t n, const Brevetta& t) {
  const std::size_t ofs = splitEndOffset(n, t);
  return {before(t, ofs), from(t, ofs)};
}

Brevetta take(std::int64_t n, const Brevetta& t) { return before(t, splitOffset(n, t)); }
Brevetta drop(std::int64_t n, const Brevetta& t) { return from(t, splitOffset(n, t)); }
Brevetta takeEnd(std::int64_t n, const Brevetta& t) { return from(t, splitEndOffset(n, t)); }
Brevetta dropEnd(std::int64_t n, const Brevetta& t) { return before(t, splitEndOffset(n, t)); }

std::optional<std::pair<char32_t, Brevetta>> uncons(const Brevetta& t) {
  const std::size_t len = t.size();
  if (len == 0) return std::nullopt;
  const CP c = detail::decodeAt(t, 0);
  // The length comes from the decoded value, which for a cut-short sequence can exceed the bytes
  // present: a lone F4 decodes to 0x100000, length 4. The clamp keeps the size computed in from
  // from going negative.
  const std::size_t k = std::min(detail::encodedLength(c), len);
  return std::pair{cp2ch(c), from(t, k)};
}

std::optional<std::pair<Brevetta, char32_t>> unsnoc(const Brevetta& t) {
  const std::size_t len = t.size();
  if (len == 0) return std::nullopt;
  const CP c = detail::decodeBefore(t, len);
  // Without the clamp len - k could wrap, and before would then return the whole text.
  const std::size_t k = std::min(detail::encodedLength(c), len);
  return std::pair{before(t, len - k), cp2ch(c)};
}

bool isPrefixOf(const Brevetta& p, const Brevetta& t) noexcept {
  if (p.size() > t.size()) return false;
  if (p.size() == 0 || sameBlock(p, t)) return true;
  return std::memcmp(p.data(), t.data(), p.size()) == 0;
}

bool isSuffixOf(const Brevetta& p, const Brevetta& t) noexcept {
  if (p.size() > t.size()) return false;
  if (p.size() == 0 || sameBlock(p, t)) return true;
  // The size test above keeps this subtraction from wrapping.
  return std::memcmp(p.data(), t.data() + (t.size() - p.size()), p.size()) == 0;
}

std::optional<Brevetta> stripPrefix(const Brevetta& p, const Brevetta& t) {
  if (!isPrefixOf(p, t)) return std::nullopt;
  // An affix as long as t equals t, so nothing is left. An empty p goes on to from, which returns
  // t for offset 0.
  if (p.size() == t.size() && p.size() != 0) return Brevetta();
  return from(t, p.size());
}

std::optional<Brevetta> stripSuffix(const Brevetta& p, const Brevetta& t) {
  if (!isSuffixOf(p, t)) return std::nullopt;
  if (p.size() == t.size() && p.size() != 0) return Brevetta();
  return before(t, t.size() - p.size());
}

}  // namespace Data::Brevetta::Internal
