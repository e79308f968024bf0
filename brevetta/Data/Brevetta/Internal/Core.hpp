// The compact text value Brevetta: well-formed UTF-8 bytes in one immutable reference-counted
// block and nothing else (no offset, no cached length). Construction from characters, from
// UTF-8 text and byte strings (checked or trusted), from literals; conversion back to
// characters, text and bytes; the encode and decode helpers; byte serialisation.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "qxbase/Builder.hpp"
#include "qxbase/ByteArray.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Serialize.hpp"
#include "qxbase/Text.hpp"
#include "qxbase/Utf8Codec.hpp"
#include "qxbase/Wrapping.hpp"
#include "cbits/brevetta_utf8.h"

namespace Data::Brevetta::Internal {

// A code point as the helpers decode it.
using CP = std::uint32_t;

// A byte count or byte offset, with the arithmetic of a signed 64-bit integer (wrapping).
struct B {
  std::int64_t unB = 0;

  friend constexpr bool operator==(B, B) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(B, B) noexcept = default;
  friend constexpr B operator+(B a, B b) noexcept { return {base::wrapAdd(a.unB, b.unB)}; }
  friend constexpr B operator-(B a, B b) noexcept { return {base::wrapSub(a.unB, b.unB)}; }
  friend constexpr B operator*(B a, B b) noexcept { return {base::wrapMul(a.unB, b.unB)}; }
  friend constexpr B operator-(B a) noexcept { return {base::wrapNeg(a.unB)}; }
};

// The byte array of a text that is still being filled; it never leaves the operation that
// fills it, which freezes it into the text.
struct MBARaw {
  base::MutableByteArray unMBARaw;
};

class Brevetta {
 public:
  // The empty text (the one shared empty byte string).
  Brevetta() noexcept = default;

  // The UTF-8 bytes and their count.
  const std::uint8_t* data() const noexcept { return bytes_.data(); }
  std::size_t size() const noexcept { return bytes_.size(); }
  std::string_view view() const noexcept { return bytes_.view(); }

  // The same block, no copy, no check.
  friend Brevetta fromShortByteStringUnsafe(base::ShortByteString b) noexcept {
    return Brevetta(std::move(b));
  }
  friend const base::ShortByteString& toShortByteString(const Brevetta& t) noexcept {
    return t.bytes_;
  }

 private:
  explicit Brevetta(base::ShortByteString b) noexcept : bytes_(std::move(b)) {}
  base::ShortByteString bytes_;
};

Brevetta fromShortByteStringUnsafe(base::ShortByteString b) noexcept;
const base::ShortByteString& toShortByteString(const Brevetta& t) noexcept;

// Whether a character cannot be stored: a surrogate (U+D800 to U+DFFF) or a value above
// U+10FFFF. Such characters are stored as U+FFFD.
constexpr bool isSurrogate(char32_t c) noexcept { return (c & 0xFFF800) == 0xD800 || c > 0x10FFFF; }

// The text holding only U+FFFD (EF BF BD), in static storage and shared.
Brevetta replacementText() noexcept;

// One character; a surrogate (or a value above U+10FFFF) gives the shared U+FFFD text.
Brevetta singleton(char32_t c);
// A new text of the 1 to 4 bytes encoding cp. No check: cp is a scalar value.
Brevetta singleton_(CP cp);

// From characters: each surrogate (or value above U+10FFFF) becomes U+FFFD. The empty string
// gives the empty text; one character is as singleton.
Brevetta fromString(std::u32string_view s);
// From a UTF-8 character string: each maximal ill-formed subsequence becomes U+FFFD.
Brevetta fromString(std::string_view utf8);
inline Brevetta fromStringLit(std::u32string_view s) { return fromString(s); }
inline Brevetta fromStringLit(std::string_view utf8) { return fromString(utf8); }

// The characters, decoded one at a time as the list is walked: the first when the list is
// first inspected, each further one when its cell is reached.
base::List<char32_t> toString(const Brevetta& t);

// Shares the text's buffer when it covers all of it; otherwise copies the slice. No check.
Brevetta fromText(const base::Text& t);
// The same bytes as a Text (no copy).
base::Text toText(const Brevetta& t);

// The same block when the bytes are well-formed UTF-8, else nothing.
std::optional<Brevetta> fromShortByteString(base::ShortByteString b);
// A copy of the bytes when they are well-formed UTF-8, else nothing.
std::optional<Brevetta> fromByteString(const base::ByteString& b);
// A copy of the bytes, unchecked.
Brevetta fromByteStringUnsafe(const base::ByteString& b);

// A copy into a new strict byte string.
base::ByteString toByteString(const Brevetta& t);
// A byte builder that writes the text's bytes.
base::Builder toBuilder(const Brevetta& t);

// Whether the bytes are well-formed UTF-8 (always, unless built unchecked from bad bytes).
bool isValidUtf8(const Brevetta& t) noexcept;
bool isAscii(const Brevetta& t) noexcept;
inline bool null(const Brevetta& t) noexcept { return t.size() == 0; }
// The number of code points (linear in the byte length).
std::int64_t length(const Brevetta& t) noexcept;

constexpr char32_t cp2ch(CP cp) noexcept { return static_cast<char32_t>(cp); }

// A NUL-terminated ASCII string (unchecked): a copy of its bytes.
Brevetta fromLitAsciiAddrRaw(const char* s);
// A NUL-terminated modified UTF-8 string (NUL as C0 80, surrogates as their own 3-byte
// sequences), transcoded: C0 80 becomes 00, a surrogate U+FFFD. Unchecked otherwise.
Brevetta fromLitMUtf8AddrRaw(const char* s);

// The UTF-8 encoding of characters through the codec (qxbase/Utf8Codec.hpp), into a buffer of
// one byte per character plus one, doubled and started again until the output fits, then
// shrunk and frozen. Under CodingPolicy::Reject a surrogate or a value above U+10FFFF throws
// std::invalid_argument "encodeStringShort: cannot encode character"; under Replace it is
// written as U+FFFD.
base::ShortByteString encodeStringShort(base::utf8::CodingPolicy e, std::u32string_view s);
// The characters of UTF-8 bytes through the codec, decoded when the list is first examined.
// Under Reject an ill-formed sequence throws std::invalid_argument "decodeStringShort':
// invalid byte sequence" at that point; under Replace it becomes U+FFFD.
base::List<char32_t> decodeStringShort_(base::utf8::CodingPolicy e, base::ShortByteString b);

}  // namespace Data::Brevetta::Internal

namespace base {

// Identity: the same block.
template <>
struct Identical<Data::Brevetta::Internal::Brevetta> {
  static bool identical(const Data::Brevetta::Internal::Brevetta& a,
                        const Data::Brevetta::Internal::Brevetta& b) noexcept {
    return a.data() == b.data();
  }
};

// Serialised as its short byte string (a big-endian 64-bit count, then the bytes); reading
// checks the bytes and fails with "Binary.get(Brevetta): Invalid UTF-8 stream".
template <>
struct Binary<Data::Brevetta::Internal::Brevetta> {
  static void put(Put& p, const Data::Brevetta::Internal::Brevetta& x);
  static Data::Brevetta::Internal::Brevetta get(Get& g);
};

}  // namespace base
