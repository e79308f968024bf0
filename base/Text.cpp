/*
 * Checks, repairs, builds, measures and cuts UTF-8 text. decode reads one sequence and reports its
 * length and validity, and isValid and repair step through a buffer by that length. The
 * constructor and fromUtf8 check the bytes they are given; pack, slice and append yield
 * well-formed bytes by construction and skip the check. Length and slicing rely on the stored
 * bytes being well-formed.
 */
#include "base/Text.hpp"

#include <cstring>

namespace base {

namespace utf8 {

void append(std::string& out, char32_t c) {
  std::uint8_t buf[4];
  out.append(reinterpret_cast<const char*>(buf), encode(c, buf));
}

// Well-formed sequences: 00..7F; C2..DF 80..BF; E0 A0..BF 80..BF; E1..EC 80..BF 80..BF;
// ED 80..9F 80..BF; EE..EF 80..BF 80..BF; F0 90..BF 80..BF 80..BF; F1..F3 80..BF x3;
// F4 80..8F 80..BF 80..BF. The lead byte fixes the range of the second byte; a sequence
// that breaks off is replaced up to the byte that breaks it (its maximal subpart).
Decoded decode(const std::uint8_t* p, std::size_t n) noexcept {
  // Read without a bounds check, so n must be at least 1.
  const std::uint8_t b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t follow;
  char32_t c;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    follow = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    follow = 2;
    c = b0 & 0x0F;
    // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F would
    // give a surrogate, as ED A0 80 works out to D800.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    follow = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {replacement, 1, false};
  }
  for (std::size_t i = 1; i <= follow; ++i) {
    // i bytes were accepted before the break, so E2 82 41 reports length 2 and the caller resumes
    // at 41.
    if (i >= n || p[i] < lo || p[i] > hi) return {replacement, i, false};
    c = (c << 6) | (p[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return {c, follow + 1, true};
}

bool isValid(const void* data, std::size_t n) noexcept {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t i = 0;
  while (i < n) {
    // Skip ASCII eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // The mask tests the top bit of each of the eight bytes, so byte order does not matter.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Decoded d = decode(p + i, n - i);
    if (!d.valid) return false;
    i += d.len;
  }
  return true;
}

std::string repair(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  // Only a starting size: a one-byte error grows to the three bytes of U+FFFD.
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const Decoded d = decode(p + i, n - i);
    if (d.valid)
      out.append(bytes.data() + i, d.len);
    else
      append(out, replacement);
    i += d.len;
  }
  return out;
}

}  // namespace utf8

Text::Text(std::string_view s) {
  if (utf8::isValid(s.data(), s.size())) {
    bytes_ = ByteString(s);
  } else {
    const std::string fixed = utf8::repair(s);
    bytes_ = ByteString(std::string_view(fixed));
  }
}

Text Text::pack(std::u32string_view cs) {
  std::size_t n = 0;
  std::uint8_t tmp[4];
  for (char32_t c : cs) n += utf8::encode(c, tmp);
  if (n == 0) return {};
  auto buf = detail::ByteBuffer::allocate(n);
  std::uint8_t* out = buf->bytes();
  // encode returns the same lengths as in the counting pass, so the output fills the n bytes
  // exactly.
  for (char32_t c : cs) out += utf8::encode(c, out);
  return fromUtf8Unchecked(ByteString(std::move(buf), 0, n));
}

std::optional<Text> Text::fromUtf8(const ByteString& bytes) {
  if (!utf8::isValid(bytes.data(), bytes.size())) return std::nullopt;
  return fromUtf8Unchecked(bytes);
}

std::size_t Text::length() const noexcept {
  std::size_t n = 0;
  // Bytes 80..BF only continue a character, so counting the others gives one per character.
  for (std::uint8_t b : bytes_) n += (b & 0xC0) != 0x80;
  return n;
}

std::u32string Text::unpack() const {
  std::u32string out;
  out.reserve(size());
  for (char32_t c : *this) out.push_back(c);
  return out;
}

// start and count are in characters and stop at the end of the text: slice(1, 5) of a
// three-character text gives its last two.
Text Text::slice(std::size_t start, std::size_t count) const noexcept {
  auto it = begin();
  const auto stop = end();
  for (std::size_t i = 0; i < start && it != stop; ++i) ++it;
  auto last = it;
  for (std::size_t i = 0; i < count && last != stop; ++i) ++last;
  const std::size_t from = std::size_t(it.position() - data());
  const std::size_t to = std::size_t(last.position() - data());
  return fromUtf8Unchecked(bytes_.slice(from, to - from));
}

Text Text::append(const Text& o) const {
  if (o.empty()) return *this;
  if (empty()) return o;
  const std::size_t n = size() + o.size();
  auto buf = detail::ByteBuffer::allocate(n);
  std::memcpy(buf->bytes(), data(), size());
  std::memcpy(buf->bytes() + size(), o.data(), o.size());
  return fromUtf8Unchecked(ByteString(std::move(buf), 0, n));
}

}  // namespace base
