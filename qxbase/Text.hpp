// UTF-8 text: base::Text, an immutable run of well-formed UTF-8 bytes held as a ByteString
// (a shared buffer with offset and length; slicing shares the buffer). Built from a UTF-8
// character string (ill-formed input is repaired: each maximal ill-formed subsequence becomes
// one U+FFFD), from code points (surrogates and values above U+10FFFF become U+FFFD), or,
// checked or trusted, from a ByteString. Iteration yields code points (char32_t).
//
// base::utf8 holds the encoder and the decoder every text operation uses.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "qxbase/Interop.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/NFData.hpp"

namespace base {

namespace utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// A Unicode scalar value: at most U+10FFFF and not a surrogate (U+D800 to U+DFFF).
constexpr bool isScalar(char32_t c) noexcept { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Writes the encoding of c (U+FFFD for a non-scalar) to out[0..4); returns its length.
constexpr std::size_t encode(char32_t c, std::uint8_t* out) noexcept {
  if (!isScalar(c)) c = replacement;
  if (c < 0x80) {
    out[0] = static_cast<std::uint8_t>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
    out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
  out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  return 4;
}

// Appends the encoding of c to a character string.
void append(std::string& out, char32_t c);

struct Decoded {
  char32_t c;       // the character, or U+FFFD for an ill-formed sequence
  std::size_t len;  // bytes taken: the sequence, or its maximal ill-formed subpart (>= 1)
  bool valid;
};

// Decodes the sequence starting at p[0]; n >= 1 bytes are readable.
Decoded decode(const std::uint8_t* p, std::size_t n) noexcept;

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates, <= U+10FFFF).
bool isValid(const void* data, std::size_t n) noexcept;

// The bytes with each maximal ill-formed subsequence replaced by U+FFFD.
std::string repair(std::string_view bytes);

}  // namespace utf8

class Text {
 public:
  // Walks the code points. On bytes that are not well-formed (only reachable through
  // fromUtf8Unchecked) it yields U+FFFD per maximal ill-formed subsequence.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;

    const_iterator() noexcept = default;
    char32_t operator*() const noexcept { return utf8::decode(p_, std::size_t(end_ - p_)).c; }
    const_iterator& operator++() noexcept {
      p_ += utf8::decode(p_, std::size_t(end_ - p_)).len;
      return *this;
    }
    const_iterator operator++(int) noexcept {
      auto r = *this;
      ++*this;
      return r;
    }
    // The byte position of the current code point.
    const std::uint8_t* position() const noexcept { return p_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.p_ == b.p_;
    }

   private:
    friend class Text;
    const_iterator(const std::uint8_t* p, const std::uint8_t* end) noexcept : p_(p), end_(end) {}
    const std::uint8_t* p_ = nullptr;
    const std::uint8_t* end_ = nullptr;
  };

  Text() noexcept = default;
  // From a UTF-8 character string; ill-formed input is repaired (see above).
  explicit Text(std::string_view utf8);
  // From code points; each non-scalar becomes U+FFFD.
  static Text pack(std::u32string_view cs);
  // The bytes as text when they are well-formed UTF-8 (sharing them), else nothing.
  static std::optional<Text> fromUtf8(const ByteString& bytes);
  // The bytes as text without a check: the caller guarantees well-formed UTF-8.
  static Text fromUtf8Unchecked(ByteString bytes) noexcept {
    Text t;
    t.bytes_ = std::move(bytes);
    return t;
  }

  const ByteString& bytes() const noexcept { return bytes_; }
  const std::uint8_t* data() const noexcept { return bytes_.data(); }
  // Size in bytes.
  std::size_t size() const noexcept { return bytes_.size(); }
  bool empty() const noexcept { return bytes_.empty(); }
  // Number of code points (linear in the size).
  std::size_t length() const noexcept;
  std::string_view view() const noexcept { return bytes_.view(); }
  std::string toString() const { return bytes_.toString(); }
  std::u32string unpack() const;

  const_iterator begin() const noexcept { return {bytes_.begin(), bytes_.end()}; }
  const_iterator end() const noexcept { return {bytes_.end(), bytes_.end()}; }

  // The code points [start, start + count), clamped to the text; shares the buffer.
  Text slice(std::size_t start, std::size_t count) const noexcept;
  // This text followed by o.
  Text append(const Text& o) const;

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.bytes_ == b.bytes_; }
  // Byte order, which for UTF-8 is code point order.
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) noexcept {
    return a.bytes_ <=> b.bytes_;
  }

 private:
  ByteString bytes_;
};

template <>
struct Hashable<Text> {
  static std::int64_t hashWithSalt(std::int64_t s, const Text& x) noexcept {
    return hashBytes(s, x.data(), x.size());
  }
};
template <>
struct Identical<Text> {
  static bool identical(const Text& a, const Text& b) noexcept {
    return base::identical(a.bytes(), b.bytes());
  }
};
template <>
struct NFData<Text> : NFDataNothing<Text> {};

// Rendered as the string literal of its characters ("a\"b"), at every precedence, never in
// parentheses; a list of texts as ["a","b"].
template <>
struct Show<Text> : ShowDefaults<Text> {
  static void showsPrec(int, const Text& t, std::string& out) { showLitString(t.view(), out); }
};

// The C++ spellings of its tables (qxbase/Interop.hpp): std::hash, and operator<< and fmt
// writing the characters themselves (not the quoted text form), with the fill, alignment,
// width and precision of a string argument.
template <>
inline constexpr bool enableInterop<Text> = true;
template <>
inline constexpr bool interopCharacters<Text> = true;

}  // namespace base
