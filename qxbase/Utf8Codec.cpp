#include "qxbase/Utf8Codec.hpp"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace base::utf8 {

namespace {

// Bytes needed for c; a character that is not a scalar value is written as U+FFFD.
constexpr std::size_t encodedLength(char32_t c) noexcept {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000 || !isScalar(c)) return 3;
  return 4;
}

// Writes p[0..16) to o[0..16) as bytes and returns how many of them, from the first, are
// ASCII: those bytes are right, the rest is scratch. p[0..16) is readable, o[0..16) writable.
inline std::size_t encodeAscii16(const char32_t* p, std::uint8_t* o) noexcept {
#ifdef __SSE2__
  const __m128i mask = _mm_set1_epi32(~0x7F), zero = _mm_setzero_si128();
  std::uint64_t ascii = 0;  // 4 bits per character
  __m128i v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i));
    const int m = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v[i], mask), zero));
    ascii |= std::uint64_t(static_cast<std::uint16_t>(m)) << (16 * i);
  }
  // Exact for ASCII lanes; other lanes saturate to scratch.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                   _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3])));
  return ascii == ~std::uint64_t{0} ? 16 : std::countr_one(ascii) / 4;
#else
  std::size_t n = 0;
  while (n < 16 && p[n] < 0x80) {
    o[n] = static_cast<std::uint8_t>(p[n]);
    ++n;
  }
  return n;
#endif
}

// Widens p[0..16) into o[0..16) and returns how many bytes, from the first, are ASCII: those
// characters are right, the rest is scratch. p[0..16) is readable, o[0..16) writable.
inline std::size_t decodeAscii16(const std::uint8_t* p, char32_t* o) noexcept {
#ifdef __SSE2__
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(v, zero);
  const __m128i hi = _mm_unpackhi_epi8(v, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi16(lo, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_unpackhi_epi16(lo, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpacklo_epi16(hi, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), _mm_unpackhi_epi16(hi, zero));
  return std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(v)) | 0x10000u);
#else
  std::size_t n = 0;
  while (n < 16 && p[n] < 0x80) {
    o[n] = p[n];
    ++n;
  }
  return n;
#endif
}

// Copies the ASCII at p (p < stop, *p < 0x80) to o, 16 at a time through Wide where the
// next element is ASCII too (not so after a lone space between words), else just the one.
// There is room for every element before stop.
template <auto Wide, class In, class Out>
inline void copyAscii(const In*& p, const In* stop, Out*& o) noexcept {
  if (stop - p >= 16 && p[1] < 0x80) {
    // Whole steps advance by a constant, so the next load need not wait for this one.
    std::size_t n;
    while ((n = Wide(p, o)) == 16 && stop - p >= 32) {
      p += 16;
      o += 16;
    }
    p += n;
    o += n;
  } else {
    *o++ = static_cast<Out>(*p++);
  }
}

}  // namespace

CodingResult Encoder::encode(std::span<const char32_t> in,
                             std::span<std::uint8_t> out) const noexcept {
  const char32_t* p = in.data();
  const char32_t* const end = p + in.size();
  std::uint8_t* o = out.data();
  std::uint8_t* const oend = o + out.size();
  const auto result = [&](CodingProgress progress, std::size_t invalid = 0) {
    return CodingResult{progress, std::size_t(p - in.data()), std::size_t(o - out.data()), invalid};
  };
  while (p < end) {
    // A stretch of characters that fits whatever they are (at most 4 bytes each): no room
    // checks inside it.
    const std::size_t sure = std::min<std::size_t>(end - p, (oend - o) / 4);
    const char32_t* const stop = p + sure;
    while (p < stop) {
      char32_t c = *p;
      if (c < 0x80) {
        copyAscii<encodeAscii16>(p, stop, o);
        continue;
      }
      if (!isScalar(c)) {
        if (policy_ == CodingPolicy::Reject) {
          ++p;
          return result(CodingProgress::InvalidSequence, 1);
        }
        c = replacement;
      }
      o += utf8::encode(c, o);
      ++p;
    }
    if (sure == 0) {
      // Fewer than 4 bytes of room: the next character only when it fits.
      const char32_t c = *p;
      if (!isScalar(c) && policy_ == CodingPolicy::Reject) {
        ++p;
        return result(CodingProgress::InvalidSequence, 1);
      }
      if (encodedLength(c) > std::size_t(oend - o)) return result(CodingProgress::OutputUnderflow);
      o += utf8::encode(c, o);  // a non-scalar becomes U+FFFD
      ++p;
    }
  }
  return result(CodingProgress::InputUnderflow);
}

CodingResult Decoder::decode(std::span<const std::uint8_t> in, std::span<char32_t> out) noexcept {
  const std::uint8_t* p = in.data();
  const std::uint8_t* const end = p + in.size();
  char32_t* o = out.data();
  char32_t* const oend = o + out.size();
  const auto result = [&](CodingProgress progress, std::size_t invalid = 0) {
    return CodingResult{progress, std::size_t(p - in.data()), std::size_t(o - out.data()), invalid};
  };

  if (held_ != 0) {
    // Complete the held start of a sequence with the first bytes of this input. The held
    // bytes are well-formed so far, so whatever ends the sequence lies in this input.
    std::uint8_t buf[4];
    const std::size_t take = std::min<std::size_t>(4 - held_, in.size());
    for (std::size_t i = 0; i < held_; ++i) buf[i] = hold_[i];
    for (std::size_t i = 0; i < take; ++i) buf[held_ + i] = p[i];
    const Scanned s = scan(buf, held_ + take);
    if (s.kind == Sequence::Truncated) {  // still unfinished, so take <= 2
      hold(buf, held_ + take);
      p += take;
      return result(CodingProgress::InputUnderflow);
    }
    const bool valid = s.kind == Sequence::Valid;
    if (!valid && policy_ == CodingPolicy::Reject) {
      p += s.len - held_;
      held_ = 0;
      return result(CodingProgress::InvalidSequence, s.len);
    }
    if (o == oend) return result(CodingProgress::OutputUnderflow);
    *o++ = valid ? s.c : replacement;
    p += s.len - held_;
    held_ = 0;
  }

  while (p < end) {
    // A stretch of input that cannot overfill the output, as every byte gives at most one
    // character: no room checks inside it. A sequence may run on past its end.
    const std::uint8_t* const stop = p + std::min<std::size_t>(end - p, oend - o);
    while (p < stop) {
      if (*p < 0x80) {
        copyAscii<decodeAscii16>(p, stop, o);
        continue;
      }
      const Scanned s = scan(p, std::size_t(end - p));
      if (s.kind == Sequence::Valid) {
        *o++ = s.c;
      } else if (s.kind == Sequence::Truncated) {
        hold(p, s.len);
      } else if (policy_ == CodingPolicy::Reject) {
        p += s.len;
        return result(CodingProgress::InvalidSequence, s.len);
      } else {
        *o++ = replacement;
      }
      p += s.len;
    }
    if (p < end && o == oend) {
      // No room: only what writes nothing can still be taken.
      const Scanned s = scan(p, std::size_t(end - p));
      if (s.kind == Sequence::Truncated) {
        hold(p, s.len);
        p += s.len;
      } else if (s.kind == Sequence::Invalid && policy_ == CodingPolicy::Reject) {
        p += s.len;
        return result(CodingProgress::InvalidSequence, s.len);
      } else {
        return result(CodingProgress::OutputUnderflow);
      }
    }
  }
  return result(CodingProgress::InputUnderflow);
}

CodingResult Decoder::finish(std::span<char32_t> out) noexcept {
  if (held_ == 0) return {CodingProgress::InputUnderflow, 0, 0};
  if (policy_ == CodingPolicy::Reject) {
    const std::size_t n = held_;
    held_ = 0;
    return {CodingProgress::InvalidSequence, 0, 0, n};
  }
  if (out.empty()) return {CodingProgress::OutputUnderflow, 0, 0};
  out[0] = replacement;
  held_ = 0;
  return {CodingProgress::InputUnderflow, 0, 1};
}

}  // namespace base::utf8
