/*
 * Builds new texts out of existing texts and characters, working on their UTF-8 bytes. Most
 * functions work out the byte size first, fill one mutable array of that size with memcpy and
 * freeze it into the result. Where the size is only an upper bound, as in filtering, the array is
 * shrunk before it is frozen. Joining and repeating go through the short byte string helpers
 * instead. Inputs are never written, and several edge cases return the input or the empty text
 * without building an array.
 */
#include "Data/Brevetta/Internal/Build.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "Data/Brevetta/Internal/Fold.hpp"
#include "Data/Brevetta/Internal/Slice.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Utf8Codec.hpp"

namespace Data::Brevetta::Internal {

namespace detail {

// Here ofs counts bytes, not characters, and must fall on a character boundary, or a character is
// cut in two. With 5 bytes and ofs = 2 the slices are (0, 2) and (2, 3), each an offset and a
// length. At either end t itself is returned beside an empty text.
std::pair<Brevetta, Brevetta> splitBytes(const Brevetta& t, std::size_t ofs) {
  if (ofs == 0) return {Brevetta(), t};
  if (ofs >= t.size()) return {t, Brevetta()};
  return {slice(t, 0, static_cast<std::int64_t>(ofs)),
          slice(t, static_cast<std::int64_t>(ofs), static_cast<std::int64_t>(t.size() - ofs))};
}

void emptyFold(const char* text, int line) {
  const int col = line == 1225 ? 30 : 18;
  base::raise(text, base::CallSite{"error", "brevetta", "Data.Brevetta.Internal",
                                   "src/Data/Brevetta/Internal", line, col, line, col + 5});
}

// Copies the bytes before o1 untested, drops those from o1 up to o2 and asks keep about each
// character from o2 on; this needs o1 <= o2 <= t.size(). For "abcde" with o1 = 1 and o2 = 2, cap
// is 4; if keep rejects only d, "ace" is written and the array shrinks to 3.
Brevetta filterFrom(const Brevetta& t, std::size_t o1, std::size_t o2,
                    bool (*keep)(void*, char32_t), void* ctx) {
  const std::size_t cap = o1 + (t.size() - o2);
  base::MutableByteArray a(cap);
  std::uint8_t* out = a.data();
  std::memcpy(out, t.data(), o1);
  std::size_t w = o1;
  walkForward(t, o2, [&](char32_t c, std::size_t, std::size_t) {
    // A character of bad bytes may encode longer than it was read; never write past cap.
    std::uint8_t buf[4];
    if (keep(ctx, c)) {
      const std::size_t k = base::utf8::encode(c, buf);
      if (w + k <= cap) std::memcpy(out + w, buf, k), w += k;
    }
    return true;
  });
  if (w < cap) a.shrink(w);
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

}  // namespace detail

namespace {

// The stored encoding of c (U+FFFD for a surrogate) into buf; its length.
std::size_t encodeStored(char32_t c, std::uint8_t* buf) noexcept {
  return base::utf8::encode(isSurrogate(c) ? char32_t(0xFFFD) : c, buf);
}

}  // namespace

// Copies the whole text on each call, so prepending in a loop costs quadratic time.
Brevetta cons(char32_t c, const Brevetta& t) {
  if (t.size() == 0) return singleton(c);
  std::uint8_t buf[4];
  const std::size_t k = encodeStored(c, buf);
  base::MutableByteArray a(k + t.size());
  std::memcpy(a.data(), buf, k);
  std::memcpy(a.data() + k, t.data(), t.size());
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

Brevetta snoc(const Brevetta& t, char32_t c) {
  if (t.size() == 0) return singleton(c);
  std::uint8_t buf[4];
  const std::size_t k = encodeStored(c, buf);
  base::MutableByteArray a(t.size() + k);
  std::memcpy(a.data(), t.data(), t.size());
  std::memcpy(a.data() + t.size(), buf, k);
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

Brevetta concat(const base::List<Brevetta>& ts) {
  // Holds pointers, not copies, so the texts must stay in place until they are joined.
  std::vector<const base::ShortByteString*> pieces;
  for (const Brevetta& x : ts) pieces.push_back(&toShortByteString(x));
  return fromShortByteStringUnsafe(base::detail::concatShort(pieces));
}

Brevetta intercalate(const Brevetta& sep, const base::List<Brevetta>& ts) {
  std::vector<const base::ShortByteString*> pieces;
  bool first = true;
  for (const Brevetta& x : ts) {
    // An empty separator adds no piece: three texts give five pieces with a separator and three
    // without.
    if (!first && sep.size() != 0) pieces.push_back(&toShortByteString(sep));
    pieces.push_back(&toShortByteString(x));
    first = false;
  }
  if (pieces.size() == 1) return fromShortByteStringUnsafe(*pieces[0]);
  return fromShortByteStringUnsafe(base::detail::concatShort(pieces));
}

Brevetta intersperse(char32_t c, const Brevetta& t) {
  if (t.size() == 0) return Brevetta();
  const std::size_t count = qx_brevetta_length(t.data(), t.size());
  // Without a gap between characters there is nothing to insert, and count - 1 below cannot wrap
  // around.
  if (count <= 1) return t;
  std::uint8_t sep[4];
  const std::size_t k = encodeStored(c, sep);
  // For "abc" and a one-byte separator this is 3 + 2 * 1 = 5.
  const std::size_t cap = t.size() + (count - 1) * k;
  base::MutableByteArray a(cap);
  std::uint8_t* out = a.data();
  std::size_t w = 0;
  detail::walkForward(t, 0, [&](char32_t, std::size_t ofs, std::size_t len) {
    // Bad bytes may hold more steps than lead bytes; never write past cap.
    if (ofs != 0) {
      if (w + k > cap) return false;
      std::memcpy(out + w, sep, k), w += k;
    }
    // Since w never exceeds cap, the subtraction cannot wrap.
    const std::size_t m = std::min(len, cap - w);
    std::memcpy(out + w, t.data() + ofs, m), w += m;
    return true;
  });
  if (w < cap) a.shrink(w);
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

Brevetta reverse(const Brevetta& t) {
  const std::size_t len = t.size();
  if (len == 0) return Brevetta();
  const CP c0 = detail::decodeAt(t, 0);
  // The first character already fills the text, so it is its own reverse.
  if (detail::encodedLength(c0) >= len) return t;
  base::MutableByteArray a(len);
  std::uint8_t* out = a.data();
  detail::walkForward(t, 0, [&](char32_t, std::size_t ofs, std::size_t k) {
    // Characters swap places but keep their own byte order. In a 3-byte text, a one-byte character
    // at offset 0 goes to 2, and the two-byte one at offset 1 goes to 0.
    std::memcpy(out + (len - ofs - k), t.data() + ofs, k);
    return true;
  });
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

Brevetta replicate(std::int64_t n, const Brevetta& t) {
  // Also keeps a zero length away from the division below.
  if (n <= 0 || t.size() == 0) return Brevetta();
  const std::size_t len = t.size();
  // Divides rather than multiplies, because n * len could itself overflow.
  if (static_cast<std::uint64_t>(n) >
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / len)
    throw std::length_error("replicate: size overflow");
  return fromShortByteStringUnsafe(
      base::detail::replicateShort(toShortByteString(t), static_cast<std::size_t>(n)));
}

}  // namespace Data::Brevetta::Internal
