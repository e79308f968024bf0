#include "base/Utf8Codec.hpp"

#include <algorithm>
#include <cstring>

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

// Copies 16 ASCII characters from p to o when all 16 are ASCII; p[0..16) is readable and
// o[0..16) writable.
inline bool encodeAscii16(const char32_t* p, std::uint8_t* o) noexcept {
#ifdef __SSE2__
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
  const __m128i high =
      _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), _mm_set1_epi32(~0x7F));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) != 0xFFFF) return false;
  // Every lane is below 0x80, so the saturating packs are exact.
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
  return true;
#else
  char32_t any = 0;
  for (int i = 0; i < 16; ++i) any |= p[i];
  if (any >= 0x80) return false;
  for (int i = 0; i < 16; ++i) o[i] = static_cast<std::uint8_t>(p[i]);
  return true;
#endif
}

// Widens 16 ASCII bytes from p into o when all 16 are ASCII; p[0..16) is readable and
// o[0..16) writable.
inline bool decodeAscii16(const std::uint8_t* p, char32_t* o) noexcept {
#ifdef __SSE2__
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  if (_mm_movemask_epi8(v) != 0) return false;
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(v, zero);
  const __m128i hi = _mm_unpackhi_epi8(v, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi16(lo, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_unpackhi_epi16(lo, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpacklo_epi16(hi, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), _mm_unpackhi_epi16(hi, zero));
  return true;
#else
  std::uint64_t w[2];
  std::memcpy(w, p, 16);
  if ((w[0] | w[1]) & 0x8080808080808080ULL) return false;
  for (int i = 0; i < 16; ++i) o[i] = p[i];
  return true;
#endif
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
    // A stretch of characters that fits whatever they are (at most 4 bytes each), so that
    // only the last few characters of a full buffer need their room checked one by one.
    const std::size_t sure = std::min<std::size_t>(end - p, (oend - o) / 4);
    if (sure == 0) {
      if (!isScalar(*p) && policy_ == CodingPolicy::Reject) {
        ++p;
        return result(CodingProgress::InvalidSequence, 1);
      }
      if (encodedLength(*p) > std::size_t(oend - o)) return result(CodingProgress::OutputUnderflow);
      o += utf8::encode(*p++, o);
      continue;
    }
    const char32_t* const stop = p + sure;
    while (p < stop) {
      const char32_t c = *p;
      if (c < 0x80) {
        // A run of ASCII: 16 characters at a time, then the rest of it one by one.
        while (stop - p >= 16 && encodeAscii16(p, o)) {
          p += 16;
          o += 16;
        }
        while (p < stop && *p < 0x80) *o++ = static_cast<std::uint8_t>(*p++);
        continue;
      }
      if (!isScalar(c) && policy_ == CodingPolicy::Reject) {
        ++p;
        return result(CodingProgress::InvalidSequence, 1);
      }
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
    std::memcpy(buf, hold_.data(), held_);
    const std::size_t take = std::min<std::size_t>(4 - held_, in.size());
    if (take != 0) std::memcpy(buf + held_, p, take);
    const Scanned s = scan(buf, held_ + take);
    if (s.kind == Sequence::Truncated) {
      std::memcpy(hold_.data() + held_, p, take);
      held_ = static_cast<std::uint8_t>(held_ + take);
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
    if (*p < 0x80) {
      // A run of ASCII: 16 bytes at a time, then the rest of it one by one.
      while (end - p >= 16 && oend - o >= 16 && decodeAscii16(p, o)) {
        p += 16;
        o += 16;
      }
      while (p < end && *p < 0x80) {
        if (o == oend) return result(CodingProgress::OutputUnderflow);
        *o++ = *p++;
      }
      continue;
    }
    const Scanned s = scan(p, std::size_t(end - p));
    if (s.kind == Sequence::Valid) {
      if (o == oend) return result(CodingProgress::OutputUnderflow);
      *o++ = s.c;
    } else if (s.kind == Sequence::Truncated) {
      std::memcpy(hold_.data(), p, s.len);  // at most 3 bytes: a full sequence is not cut
      held_ = static_cast<std::uint8_t>(s.len);
    } else if (policy_ == CodingPolicy::Reject) {
      p += s.len;
      return result(CodingProgress::InvalidSequence, s.len);
    } else {
      if (o == oend) return result(CodingProgress::OutputUnderflow);
      *o++ = replacement;
    }
    p += s.len;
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
