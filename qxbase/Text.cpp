/*
 * Checks, repairs and builds UTF-8 text and cuts or joins it by code point. Bytes from outside
 * pass through isValid, and repair runs only when that fails; both step with decode, so they agree
 * on where a sequence ends. Results made from text that is already well-formed skip the check and
 * go through fromUtf8Unchecked.
 */
#include "qxbase/Text.hpp"

#include <cstring>

#include "qxbase/Utf8Codec.hpp"

namespace base {

namespace utf8 {

void append(std::string& out, char32_t c) {
  std::uint8_t buf[4];
  out.append(reinterpret_cast<const char*>(buf), encode(c, buf));
}

// The sequence as scan() reads it; a cut-short sequence is ill-formed here, since the
// bytes given are all there is.
Decoded decode(const std::uint8_t* p, std::size_t n) noexcept {
  const Scanned s = scan(p, n);
  if (s.kind == Sequence::Valid) return {s.c, s.len, true};
  return {replacement, s.len, false};
}

bool isValid(const void* data, std::size_t n) noexcept {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t i = 0;
  while (i < n) {
    // Skip ASCII eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // One set high bit among the eight bytes ends the fast path; the code below then handles a
      // single character before the word test is tried again.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    // The word loop can consume the input exactly, as with 16 ASCII bytes, and p[i] would then lie
    // past the end.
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
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const Decoded d = decode(p + i, n - i);
    if (d.valid)
      out.append(bytes.data() + i, d.len);
    else
      append(out, replacement);
    // An ill-formed step still takes at least one byte, so the loop ends.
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
  // Measures first so the buffer is allocated at its exact size; the second pass must encode
  // identically to fill it.
  for (char32_t c : cs) n += utf8::encode(c, tmp);
  if (n == 0) return {};
  auto buf = detail::ByteBuffer::allocate(n);
  std::uint8_t* out = buf->bytes();
  for (char32_t c : cs) out += utf8::encode(c, out);
  return fromUtf8Unchecked(ByteString(std::move(buf), 0, n));
}

std::optional<Text> Text::fromUtf8(const ByteString& bytes) {
  if (!utf8::isValid(bytes.data(), bytes.size())) return std::nullopt;
  return fromUtf8Unchecked(bytes);
}

std::size_t Text::length() const noexcept {
  std::size_t n = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx): C3 A9 adds 1, not 2.
  for (std::uint8_t b : bytes_) n += (b & 0xC0) != 0x80;
  return n;
}

std::u32string Text::unpack() const {
  std::u32string out;
  // The byte count is an upper bound on the code points.
  out.reserve(size());
  for (char32_t c : *this) out.push_back(c);
  return out;
}

Text Text::slice(std::size_t start, std::size_t count) const noexcept {
  auto it = begin();
  const auto stop = end();
  for (std::size_t i = 0; i < start && it != stop; ++i) ++it;
  auto last = it;
  for (std::size_t i = 0; i < count && last != stop; ++i) ++last;
  // For the bytes 61 C3 A9 7A, slice(1, 1) gives from = 1 and to = 3. A start past the end leaves
  // both at size(), hence an empty text.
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
