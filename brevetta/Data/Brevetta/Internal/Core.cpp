#include "Data/Brevetta/Internal/Core.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Data::Brevetta::Internal {

namespace {

constinit base::StaticByteArray<3> replacementBlock{"\xEF\xBF\xBD"};

// A new text holding a copy of n bytes (the empty text for none).
Brevetta copyBytes(const void* p, std::size_t n) {
  if (n == 0) return Brevetta();
  base::MutableByteArray a(n);
  std::memcpy(a.data(), p, n);
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

// The encoded length of a code point by its value.
constexpr std::size_t encodedLength(CP c) noexcept {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The code point at ofs; a sequence that the end of the bytes cuts short (only in a text
// built unchecked from bad bytes) is decoded with zeros for the missing bytes.
CP decodeAt(const std::uint8_t* p, std::size_t n, std::size_t ofs) noexcept {
  const std::uint8_t b0 = p[ofs];
  const std::size_t need = b0 < 0x80 ? 1 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF0) == 0xF0 ? 4 : 2;
  if (n - ofs >= need) return qx_brevetta_ofs_cp(p, ofs);
  std::uint8_t tmp[4] = {0, 0, 0, 0};
  std::memcpy(tmp, p + ofs, n - ofs);
  return qx_brevetta_ofs_cp(tmp, 0);
}

// The characters from byte ofs on, each decoded when its cell is first examined. The walk
// steps by the encoded length of the decoded value, so it always moves forward.
base::List<char32_t> charactersFrom(Brevetta t, std::size_t ofs) {
  return base::List<char32_t>::defer([t = std::move(t), ofs] {
    if (ofs >= t.size()) return base::List<char32_t>();
    const CP c = decodeAt(t.data(), t.size(), ofs);
    return base::List<char32_t>::cons(cp2ch(c), charactersFrom(t, ofs + encodedLength(c)));
  });
}

}  // namespace

Brevetta replacementText() noexcept { return fromShortByteStringUnsafe(replacementBlock.share()); }

Brevetta singleton(char32_t c) {
  if (isSurrogate(c)) return replacementText();
  return singleton_(static_cast<CP>(c));
}

Brevetta singleton_(CP cp) {
  std::uint8_t buf[4];
  const std::size_t n = base::utf8::encode(cp2ch(cp), buf);
  return copyBytes(buf, n);
}

Brevetta fromString(std::u32string_view s) {
  if (s.empty()) return Brevetta();
  if (s.size() == 1) return singleton(s[0]);
  std::size_t n = 0;
  for (char32_t c : s) n += isSurrogate(c) ? 3 : encodedLength(c);
  base::MutableByteArray a(n);
  std::uint8_t* out = a.data();
  // base::utf8::encode writes U+FFFD for exactly the characters isSurrogate names.
  for (char32_t c : s) out += base::utf8::encode(c, out);
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

Brevetta fromString(std::string_view utf8) {
  // The block validator of the helpers (vector code) accepts exactly the well-formed bytes.
  if (qx_brevetta_is_valid_utf8(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()) ==
      0)
    return copyBytes(utf8.data(), utf8.size());
  const std::string repaired = base::utf8::repair(utf8);
  return copyBytes(repaired.data(), repaired.size());
}

base::List<char32_t> toString(const Brevetta& t) { return charactersFrom(t, 0); }

Brevetta fromText(const base::Text& t) { return fromShortByteStringUnsafe(t.bytes().toShort()); }

base::Text toText(const Brevetta& t) {
  return base::Text::fromUtf8Unchecked(toShortByteString(t).toByteString());
}

std::optional<Brevetta> fromShortByteString(base::ShortByteString b) {
  if (qx_brevetta_is_valid_utf8(b.data(), b.size()) != 0) return std::nullopt;
  return fromShortByteStringUnsafe(std::move(b));
}

std::optional<Brevetta> fromByteString(const base::ByteString& b) {
  Brevetta t = fromByteStringUnsafe(b);
  if (qx_brevetta_is_valid_utf8(t.data(), t.size()) != 0) return std::nullopt;
  return t;
}

Brevetta fromByteStringUnsafe(const base::ByteString& b) { return copyBytes(b.data(), b.size()); }

base::ByteString toByteString(const Brevetta& t) { return base::ByteString(t.data(), t.size()); }

base::Builder toBuilder(const Brevetta& t) {
  base::Builder b;
  b.bytes(toShortByteString(t));
  return b;
}

bool isValidUtf8(const Brevetta& t) noexcept {
  return qx_brevetta_is_valid_utf8(t.data(), t.size()) == 0;
}

bool isAscii(const Brevetta& t) noexcept { return qx_brevetta_is_ascii(t.data(), t.size()) != 0; }

std::int64_t length(const Brevetta& t) noexcept {
  return static_cast<std::int64_t>(qx_brevetta_length(t.data(), t.size()));
}

Brevetta fromLitAsciiAddrRaw(const char* s) { return copyBytes(s, std::strlen(s)); }

Brevetta fromLitMUtf8AddrRaw(const char* s) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s);
  const std::int64_t r = qx_brevetta_mutf8_strlen(p);
  if (r >= 0) return copyBytes(p, static_cast<std::size_t>(r));
  base::MutableByteArray a(static_cast<std::size_t>(-r));
  qx_brevetta_mutf8_trans(p, a.data());
  return fromShortByteStringUnsafe(std::move(a).freeze());
}

base::ShortByteString encodeStringShort(base::utf8::CodingPolicy e, std::u32string_view s) {
  const base::utf8::Encoder enc(e);
  std::size_t capacity = s.size() + 1;
  for (;;) {
    base::MutableByteArray out(capacity);
    const base::utf8::CodingResult r = enc.encode(s, out.span());
    switch (r.progress) {
      case base::utf8::CodingProgress::InputUnderflow:
        out.shrink(r.produced);
        return std::move(out).freeze();
      case base::utf8::CodingProgress::InvalidSequence:
        throw std::invalid_argument("encodeStringShort: cannot encode character");
      case base::utf8::CodingProgress::OutputUnderflow:
        capacity *= 2;  // and start again from the first character
        break;
    }
  }
}

base::List<char32_t> decodeStringShort_(base::utf8::CodingPolicy e, base::ShortByteString b) {
  return base::List<char32_t>::defer([e, b = std::move(b)] {
    base::utf8::Decoder dec(e);
    // n bytes never give more than n characters, so one pass fills the buffer.
    std::vector<char32_t> chars(std::max<std::size_t>(1, b.size()));
    std::size_t done = 0;
    std::span<const std::uint8_t> in(b.data(), b.size());
    for (;;) {
      const base::utf8::CodingResult r = dec.decode(in, std::span(chars).subspan(done));
      done += r.produced;
      in = in.subspan(r.consumed);
      if (r.progress == base::utf8::CodingProgress::InvalidSequence)
        throw std::invalid_argument("decodeStringShort': invalid byte sequence");
      if (r.progress == base::utf8::CodingProgress::InputUnderflow) break;
      if (r.progress == base::utf8::CodingProgress::OutputUnderflow)
        chars.resize(chars.size() * 2);  // not reached: kept so that no pass can stall
    }
    const base::utf8::CodingResult r = dec.finish(std::span(chars).subspan(done));
    if (r.progress == base::utf8::CodingProgress::InvalidSequence)
      throw std::invalid_argument("decodeStringShort': invalid byte sequence");
    done += r.produced;
    chars.resize(done);
    return base::List<char32_t>::fromVector(chars);
  });
}

}  // namespace Data::Brevetta::Internal

namespace base {

void Binary<Data::Brevetta::Internal::Brevetta>::put(Put& p,
                                                     const Data::Brevetta::Internal::Brevetta& x) {
  Binary<ShortByteString>::put(p, toShortByteString(x));
}

Data::Brevetta::Internal::Brevetta Binary<Data::Brevetta::Internal::Brevetta>::get(Get& g) {
  ShortByteString b = Binary<ShortByteString>::get(g);
  if (qx_brevetta_is_valid_utf8(b.data(), b.size()) != 0)
    g.fail("Binary.get(Brevetta): Invalid UTF-8 stream");
  return Data::Brevetta::Internal::fromShortByteStringUnsafe(std::move(b));
}

}  // namespace base
