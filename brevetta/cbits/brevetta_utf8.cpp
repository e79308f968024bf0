// The UTF-8 scanning helpers. The scans that run over whole texts (validation, counting, the
// ASCII prefix, skipping code points) are compiled twice: for the x86-64 baseline (SSE2) and for
// AVX2 with BMI2; the first call picks the AVX2 build when the processor has it. Counting, the
// ASCII prefix and skipping have one body written with portable vector types. Validation checks
// 64-byte blocks whole, skipping blocks of ASCII: the AVX2 build classifies byte pairs by
// nibble-indexed tables (with a cheaper check for runs of blocks that hold only ASCII and
// two-byte sequences), the baseline build by comparisons. The last bytes go through a
// byte-serial automaton, and the byte-by-byte validator gives the exact result of a problem
// there (1 or minus the missing bytes).
#include "cbits/brevetta_utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// x86-64 processors with AVX2 get a second build of the scans, chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__)
#define QX_BREVETTA_AVX2 1
#include <immintrin.h>
#endif

#include "cbits/brevetta_utf8_scalar.hpp"

// The vector helpers are always inlined, so the ABI of passing vectors never matters.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr bool isCont(u8 b) noexcept { return qx_brevetta::isContinuation(b); }

// Sequence length announced by a lead byte: 1 below 0x80, 3 for 1110xxxx, 4 for 1111xxxx,
// 2 for anything else.
constexpr std::size_t leadLength(u8 b) noexcept {
  if (b < 0x80) return 1;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF0) == 0xF0) return 4;
  return 2;
}

// The forward decoding of the sequence at p[0], its announced bytes all readable.
inline std::uint32_t decodeAt(const u8* p) noexcept {
  const u8 b0 = p[0];
  if (b0 < 0x80) return b0;
  if ((b0 & 0xF0) == 0xE0) return (u32(b0 & 0x0F) << 12) | (u32(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  if ((b0 & 0xF0) == 0xF0)
    return (u32(b0 & 0x07) << 18) | (u32(p[1] & 0x3F) << 12) | (u32(p[2] & 0x3F) << 6) |
           (p[3] & 0x3F);
  return (u32(b0 & 0x1F) << 6) | (p[1] & 0x3F);
}

// As decodeAt, for p[0, avail) only: bytes the lead announces beyond them read as zero.
inline std::uint32_t decodeBounded(const u8* p, std::size_t avail) noexcept {
  const std::size_t len = leadLength(p[0]);
  if (len <= avail) return decodeAt(p);
  u8 tmp[4] = {0, 0, 0, 0};
  std::memcpy(tmp, p, avail);
  return decodeAt(tmp);
}

using qx_brevetta::validateFrom;

// ---- The automaton --------------------------------------------------------------------------

// States are shift amounts into a 64-bit row: the row of a byte holds, at bit s, the state
// that follows state s on that byte (6 bits each). Nine states fit in 54 bits.
enum : u64 {
  sAccept = 0,  // between sequences
  sError = 6,   // absorbing
  sCont1 = 12,  // one more continuation byte
  sCont2 = 18,
  sCont3 = 24,
  sE0 = 30,  // after E0: A0..BF, then one more
  sED = 36,  // after ED: 80..9F, then one more
  sF0 = 42,  // after F0: 90..BF, then two more
  sF4 = 48,  // after F4: 80..8F, then two more
};

constexpr u64 nextState(u64 s, unsigned b) noexcept {
  const bool cont = b >= 0x80 && b <= 0xBF;
  switch (s) {
    case sAccept:
      if (b < 0x80) return sAccept;
      if (b >= 0xC2 && b <= 0xDF) return sCont1;
      if (b == 0xE0) return sE0;
      if (b == 0xED) return sED;
      if (b >= 0xE1 && b <= 0xEF) return sCont2;
      if (b == 0xF0) return sF0;
      if (b >= 0xF1 && b <= 0xF3) return sCont3;
      if (b == 0xF4) return sF4;
      return sError;
    case sCont1:
      return cont ? sAccept : sError;
    case sCont2:
      return cont ? sCont1 : sError;
    case sCont3:
      return cont ? sCont2 : sError;
    case sE0:
      return b >= 0xA0 && b <= 0xBF ? sCont1 : sError;
    case sED:
      return b >= 0x80 && b <= 0x9F ? sCont1 : sError;
    case sF0:
      return b >= 0x90 && b <= 0xBF ? sCont2 : sError;
    case sF4:
      return b >= 0x80 && b <= 0x8F ? sCont2 : sError;
    default:
      return sError;
  }
}

struct DfaTable {
  u64 row[256];
  constexpr DfaTable() : row{} {
    for (unsigned b = 0; b < 256; ++b) {
      u64 r = 0;
      for (u64 s = 0; s <= sF4; s += 6) r |= nextState(s, b) << s;
      row[b] = r;
    }
  }
};
constexpr DfaTable dfa;

// ---- The vector bodies ----------------------------------------------------------------------

// Vectors of W bytes: 16 for the baseline build (SSE2 registers), 32 for the AVX2 build.
template <std::size_t W>
struct VecTypes;
template <>
struct VecTypes<16> {
  using U8 = u8 __attribute__((vector_size(16)));
  using I8 = signed char __attribute__((vector_size(16)));
  using U64 = u64 __attribute__((vector_size(16)));
};
template <>
struct VecTypes<32> {
  using U8 = u8 __attribute__((vector_size(32)));
  using I8 = signed char __attribute__((vector_size(32)));
  using U64 = u64 __attribute__((vector_size(32)));
};

template <std::size_t W>
struct Vec {
  using U8 = typename VecTypes<W>::U8;
  using I8 = typename VecTypes<W>::I8;
  using U64 = typename VecTypes<W>::U64;
  static constexpr std::size_t words = W / 8;

  [[gnu::always_inline]] static U8 load(const u8* p) noexcept {
    U8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  [[gnu::always_inline]] static bool anyHighBit(U8 v) noexcept {
    const U64 w = reinterpret_cast<U64>(v);
    u64 o = 0;
    for (std::size_t k = 0; k < words; ++k) o |= w[k];
    return (o & 0x8080808080808080ULL) != 0;
  }

  // The sum of the bytes (each at most 31, so no 64-bit lane's sum passes 255).
  [[gnu::always_inline]] static u64 sumBytes(U8 acc) noexcept {
    const U64 w = reinterpret_cast<U64>(acc);
    constexpr u64 ones = 0x0101010101010101ULL;
    u64 total = 0;
    for (std::size_t k = 0; k < words; ++k) total += (w[k] * ones) >> 56;
    return total;
  }

  // 1 in each lane holding a byte that starts a sequence (not 80..BF).
  [[gnu::always_inline]] static U8 leadMask(U8 v) noexcept {
    const I8 lead = reinterpret_cast<I8>(v) > static_cast<signed char>(-65);
    return reinterpret_cast<U8>(lead) & static_cast<u8>(1);
  }

  // Whether all 64 bytes at p are below 0x80.
  [[gnu::always_inline]] static bool ascii64(const u8* p) noexcept {
    U8 o = load(p);
    for (std::size_t k = W; k < 64; k += W) o |= load(p + k);
    return !anyHighBit(o);
  }

  // The lead bytes among the 64 at p.
  [[gnu::always_inline]] static std::size_t leadsIn64(const u8* p) noexcept {
    U8 acc = leadMask(load(p));
    for (std::size_t k = W; k < 64; k += W) acc += leadMask(load(p + k));
    return sumBytes(acc);
  }
};

template <std::size_t W>
[[gnu::always_inline]] inline std::size_t asciiPrefixImpl(const u8* buf, std::size_t n) noexcept {
  using V = Vec<W>;
  std::size_t i = 0;
  while (n - i >= 64 && V::ascii64(buf + i)) i += 64;
  while (n - i >= 8) {
    u64 w;
    std::memcpy(&w, buf + i, 8);
    if (w & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < n && buf[i] < 0x80) ++i;
  return i;
}

template <std::size_t W>
[[gnu::always_inline]] inline std::size_t countLeadsImpl(const u8* buf, std::size_t n) noexcept {
  using V = Vec<W>;
  std::size_t i = 0, total = 0;
  while (n - i >= W) {
    // At most 31 vectors per round, so no byte of the accumulator passes 31.
    typename V::U8 acc = {};
    for (std::size_t k = 0; k < 31 && n - i >= W; ++k, i += W) acc += V::leadMask(V::load(buf + i));
    total += V::sumBytes(acc);
  }
  for (; i < n; ++i) total += !isCont(buf[i]);
  return total;
}

// ---- Validation -------------------------------------------------------------------------------
//
// A vector pass checks whole 64-byte blocks for one property: that the bytes read so far, buf[0,
// m), begin some well-formed UTF-8 text (a last sequence may still be open). It checks, for each
// byte, the pair it forms with the byte before it, and whether it must be a continuation byte
// because a lead one, two or three places before announced it. The pass stops at least three
// bytes before the end, so a problem it finds lies before the lead byte of any sequence that the
// end cuts short: the answer is 1, as the byte-by-byte validator would give. Otherwise the
// automaton finishes from the start of the last sequence the pass entered.

// The smallest buffer the vector pass takes: one block plus the three bytes it stays clear of.
constexpr std::size_t vectorMinimum = 64 + 3;

// Validates buf[q, n) with the automaton, q at the start of a sequence of well-formed bytes
// buf[0, q); on a problem the byte-by-byte validator gives the exact result from q.
inline int validateTail(const u8* buf, std::size_t n, std::size_t q) noexcept {
  u64 st = sAccept;
  for (std::size_t j = q; j < n; ++j) st = dfa.row[buf[j]] >> (st & 63);
  if ((st & 63) == sAccept) return 0;
  return validateFrom(buf, n, q);
}

// The start of the sequence that holds buf[i - 1], or i when that byte ends one; buf[0, i) is a
// well-formed beginning and i >= 3.
inline std::size_t lastSequenceStart(const u8* buf, std::size_t i) noexcept {
  for (std::size_t k = 1; k <= 3; ++k)
    if (!isCont(buf[i - k])) return i - k;
  return i;
}

// The byte-serial automaton over 64-byte blocks, ASCII blocks skipped: a simpler and slower
// validator, kept as a second reference for the tests.
template <std::size_t W>
[[gnu::always_inline]] inline int validateByAutomaton(const u8* buf, std::size_t n) noexcept {
  using V = Vec<W>;
  std::size_t i = 0, boundary = 0;
  u64 st = sAccept;
  while (n - i >= 64) {
    if ((st & 63) == sAccept) {
      boundary = i;
      if (V::ascii64(buf + i)) {
        i += 64;
        continue;
      }
    }
    for (std::size_t j = 0; j < 64; ++j) st = dfa.row[buf[i + j]] >> (st & 63);
    i += 64;
    if ((st & 63) == sError) return validateFrom(buf, n, boundary);
  }
  if ((st & 63) == sAccept) boundary = i;
  for (; i < n; ++i) st = dfa.row[buf[i]] >> (st & 63);
  if ((st & 63) == sAccept) return 0;
  return validateFrom(buf, n, boundary);
}

// The portable vector pass, by comparisons (the x86-64 baseline has no byte table lookup).
template <std::size_t W>
struct CompareCheck {
  using V = Vec<W>;
  using U8 = typename V::U8;
  using I8 = typename V::I8;

  // Lanes of all ones where byte c, preceded by p1, p2 and p3, breaks well-formedness.
  [[gnu::always_inline]] static U8 errors(U8 c, U8 p1, U8 p2, U8 p3) noexcept {
    const I8 s = reinterpret_cast<I8>(c);
    // A continuation byte exactly where a lead byte at most three places before needs one.
    const I8 needed = (p1 >= 0xC0) | (p2 >= 0xE0) | (p3 >= 0xF0);
    I8 e = needed ^ (s < -64);
    e |= ((c & 0xFE) == 0xC0) | (c >= 0xF5);  // bytes no sequence holds
    // The second byte after E0 (at least A0), ED (at most 9F), F0 (at least 90) and F4 (at most
    // 8F). Where it is no continuation byte, the line above has flagged it.
    e |= ((p1 == 0xE0) & (s < -96)) | ((p1 == 0xED) & (s > -97)) | ((p1 == 0xF0) & (s < -112)) |
         ((p1 == 0xF4) & (s > -113));
    return reinterpret_cast<U8>(e);
  }

  // The errors of the 64 bytes at p, reading p[-3, 0) as the bytes before them.
  [[gnu::always_inline]] static U8 blockErrors(const u8* p) noexcept {
    U8 e = {};
    for (std::size_t k = 0; k < 64; k += W)
      e |= errors(V::load(p + k), V::load(p + k - 1), V::load(p + k - 2), V::load(p + k - 3));
    return e;
  }

  // Lanes of all ones where the last bytes of the 64 at p open a sequence they do not finish.
  [[gnu::always_inline]] static U8 openAtEnd(const u8* p) noexcept {
    U8 limit;
    for (std::size_t k = 0; k < W; ++k) limit[k] = 0xFF;
    limit[W - 3] = 0xEF;
    limit[W - 2] = 0xDF;
    limit[W - 1] = 0xBF;
    return reinterpret_cast<U8>(V::load(p + 64 - W) > limit);
  }

  [[gnu::always_inline]] static bool any(U8 v) noexcept {
    const auto w = reinterpret_cast<typename V::U64>(v);
    u64 o = 0;
    for (std::size_t k = 0; k < V::words; ++k) o |= w[k];
    return o != 0;
  }
};

template <std::size_t W>
[[gnu::always_inline]] inline int validateCompare(const u8* buf, std::size_t n) noexcept {
  using C = CompareCheck<W>;
  using U8 = typename C::U8;
  if (n < vectorMinimum) return validateTail(buf, n, 0);
  U8 err = {}, open = {};
  if (!Vec<W>::ascii64(buf)) {
    // The first block, after three zero bytes (as if ASCII came before it).
    u8 first[3 + 64] = {};
    std::memcpy(first + 3, buf, 64);
    err = C::blockErrors(first + 3);
    open = C::openAtEnd(buf);
  }
  std::size_t i = 64;
  for (; n - i >= vectorMinimum; i += 64) {
    const u8* p = buf + i;
    if (Vec<W>::ascii64(p)) {
      err |= open;
      open = U8{};
      continue;
    }
    err |= C::blockErrors(p);
    if (C::any(err)) return 1;
    open = C::openAtEnd(p);
  }
  if (C::any(err)) return 1;
  return validateTail(buf, n, lastSequenceStart(buf, i));
}

// The offset of the lead byte that follows `skip` others, from the start; n when none does.
template <std::size_t W>
[[gnu::always_inline]] inline std::size_t skipLeadsImpl(const u8* buf, std::size_t n,
                                                        std::size_t skip) noexcept {
  std::size_t i = 0;
  while (n - i >= 64) {
    if (skip >= n - i) return n;  // fewer bytes than code points still to pass
    const std::size_t l = Vec<W>::leadsIn64(buf + i);
    if (l > skip) break;
    skip -= l;
    i += 64;
  }
  for (; i < n; ++i) {
    if (isCont(buf[i])) continue;
    if (skip == 0) return i;
    --skip;
  }
  return n;
}

// The offset of the lead byte that comes `skip` leads before the last one, from the end; n
// when there is none.
template <std::size_t W>
[[gnu::always_inline]] inline std::size_t skipLeadsRevImpl(const u8* buf, std::size_t n,
                                                           std::size_t skip) noexcept {
  std::size_t pos = n;
  while (pos >= 64) {
    if (skip >= pos) return n;
    const std::size_t l = Vec<W>::leadsIn64(buf + pos - 64);
    if (l > skip) break;
    skip -= l;
    pos -= 64;
  }
  while (pos > 0) {
    --pos;
    if (isCont(buf[pos])) continue;
    if (skip == 0) return pos;
    --skip;
  }
  return n;
}

#ifdef QX_BREVETTA_AVX2
// The AVX2 vector pass classifies byte pairs by table: three 16-entry tables, indexed by the high
// and the low half of the earlier byte and by the high half of the later one, each give a set
// of the faults below that the pair might show; the faults all three sets hold are the pair's.
namespace pairs {

enum : u8 {
  tooShort = 0x01,   // a lead byte, then no continuation byte
  tooLong = 0x02,    // ASCII, then a continuation byte
  overlong3 = 0x04,  // E0, then 80..9F
  tooLarge = 0x08,   // F4, then 90..BF; F5..FF, then 90..BF
  surrogate = 0x10,  // ED, then A0..BF
  overlong2 = 0x20,  // C0 or C1, then a continuation byte
  large4 = 0x40,     // F0, then 80..8F (overlong); F5..FF, then 80..8F
  twoConts = 0x80,   // two continuation bytes: a fault unless a lead two or three bytes before
                     // announced the second
};

// By the high half of the earlier byte.
constexpr u8 firstHigh[16] = {tooLong,
                              tooLong,
                              tooLong,
                              tooLong,
                              tooLong,
                              tooLong,
                              tooLong,
                              tooLong,
                              twoConts,
                              twoConts,
                              twoConts,
                              twoConts,
                              tooShort | overlong2,
                              tooShort,
                              tooShort | overlong3 | surrogate,
                              tooShort | tooLarge | large4};

// By the low half of the earlier byte (the faults that do not depend on it pass).
constexpr u8 any = tooShort | tooLong | twoConts;
constexpr u8 firstLow[16] = {any | overlong3 | overlong2 | large4,
                             any | overlong2,
                             any,
                             any,
                             any | tooLarge,
                             any | tooLarge | large4,
                             any | tooLarge | large4,
                             any | tooLarge | large4,
                             any | tooLarge | large4,
                             any | tooLarge | large4,
                             any | tooLarge | large4,
                             any | tooLarge | large4,
                             any | tooLarge | large4,
                             any | tooLarge | large4 | surrogate,
                             any | tooLarge | large4,
                             any | tooLarge | large4};

// By the high half of the later byte.
constexpr u8 secondHigh[16] = {tooShort,
                               tooShort,
                               tooShort,
                               tooShort,
                               tooShort,
                               tooShort,
                               tooShort,
                               tooShort,
                               tooLong | twoConts | overlong3 | overlong2 | large4,
                               tooLong | twoConts | overlong3 | overlong2 | tooLarge,
                               tooLong | twoConts | surrogate | overlong2 | tooLarge,
                               tooLong | twoConts | surrogate | overlong2 | tooLarge,
                               tooShort,
                               tooShort,
                               tooShort,
                               tooShort};

}  // namespace pairs

#define QX_AVX2_INLINE __attribute__((target("avx2,bmi2"), always_inline)) inline
// The runs are functions of their own, so each loop gets its registers to itself.
#define QX_AVX2_RUN __attribute__((target("avx2,bmi2"), noinline))

namespace avx2 {

QX_AVX2_INLINE __m256i load(const u8* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QX_AVX2_INLINE __m256i table(const u8 (&t)[16]) noexcept {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

struct Tables {
  __m256i firstHigh, firstLow, secondHigh, nibble, third, fourth, top, openLimit, twoByteLimit,
      threeByteLimit;
};

QX_AVX2_INLINE Tables tables() noexcept {
  return {table(pairs::firstHigh), table(pairs::firstLow), table(pairs::secondHigh),
          _mm256_set1_epi8(0x0F), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)),
          _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)),
          _mm256_set1_epi8(static_cast<char>(0x80)),
          // The largest byte that leaves no sequence open at each of the last three places.
          _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xEF),
                           static_cast<char>(0xDF), static_cast<char>(0xBF)),
          _mm256_set1_epi8(static_cast<char>(0xDF)), _mm256_set1_epi8(static_cast<char>(0xEF))};
}

// Non-zero bytes where byte c, preceded by p1, p2 and p3, breaks well-formedness.
QX_AVX2_INLINE __m256i errors(const Tables& t, __m256i c, __m256i p1, __m256i p2,
                              __m256i p3) noexcept {
  const __m256i h1 = _mm256_and_si256(_mm256_srli_epi16(p1, 4), t.nibble);
  const __m256i l1 = _mm256_and_si256(p1, t.nibble);
  const __m256i hc = _mm256_and_si256(_mm256_srli_epi16(c, 4), t.nibble);
  const __m256i faults = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(t.firstHigh, h1), _mm256_shuffle_epi8(t.firstLow, l1)),
      _mm256_shuffle_epi8(t.secondHigh, hc));
  // Top bit: a lead two or three places before announced c (a third or fourth byte).
  const __m256i announced = _mm256_and_si256(
      _mm256_or_si256(_mm256_subs_epu8(p2, t.third), _mm256_subs_epu8(p3, t.fourth)), t.top);
  return _mm256_xor_si256(faults, announced);
}

// The errors of the 32 bytes c after the 32 bytes prev.
QX_AVX2_INLINE __m256i errorsAfter(const Tables& t, __m256i prev, __m256i c) noexcept {
  const __m256i before = _mm256_permute2x128_si256(prev, c, 0x21);
  return errors(t, c, _mm256_alignr_epi8(c, before, 15), _mm256_alignr_epi8(c, before, 14),
                _mm256_alignr_epi8(c, before, 13));
}

QX_AVX2_INLINE bool ascii(__m256i a, __m256i b) noexcept {
  return _mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0;
}

QX_AVX2_INLINE bool none(__m256i v) noexcept { return _mm256_testz_si256(v, v); }

// Text of ASCII and two-byte sequences (prose in most Latin scripts) has a cheaper check: each
// byte is a continuation byte exactly when the byte before it is a lead byte, and C0 and C1
// occur nowhere. It holds for blocks without a byte of E0 or above, after a block that leaves
// no sequence of three or four bytes open. The run checks up to 32 such blocks (then the caller
// skips ASCII blocks again) and gives the start of the first block it did not pass: one with a
// longer sequence or a problem, which the full check then reads.
QX_AVX2_RUN std::size_t twoByteRun(const u8* buf, std::size_t i, std::size_t end) noexcept {
  const __m256i leadFloor = _mm256_set1_epi8(0x40);   // top bit of (b -sat 40): b >= C0
  const __m256i contCeiling = _mm256_set1_epi8(-64);  // signed b < -64: 80..BF
  // (b ^ 20) + 1E is DE or above for C0, C1 and E0..FF, the bytes this check does not take.
  const __m256i swap = _mm256_set1_epi8(0x20), shift = _mm256_set1_epi8(0x1E);
  const __m256i foreignFloor = _mm256_set1_epi8(0x5E);  // top bit of (f -sat 5E): f >= DE
  for (std::size_t k = 0; k < 32 && i < end; ++k, i += 64) {
    const u8* p = buf + i;
    const __m256i a = load(p), b = load(p + 32);
    const __m256i ea = _mm256_xor_si256(_mm256_subs_epu8(load(p - 1), leadFloor),
                                        _mm256_cmpgt_epi8(contCeiling, a));
    const __m256i eb = _mm256_xor_si256(_mm256_subs_epu8(load(p + 31), leadFloor),
                                        _mm256_cmpgt_epi8(contCeiling, b));
    const __m256i fa = _mm256_add_epi8(_mm256_xor_si256(a, swap), shift);
    const __m256i fb = _mm256_add_epi8(_mm256_xor_si256(b, swap), shift);
    const __m256i foreign = _mm256_subs_epu8(_mm256_max_epu8(fa, fb), foreignFloor);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(ea, eb), foreign)) != 0) break;
  }
  return i;
}

// CJK text (ASCII, two- and three-byte sequences) has the next cheaper check: each byte is a
// continuation byte exactly when the byte before it is a lead byte or the byte two before is a
// three-byte lead. It holds where second bytes are free: for blocks without C0, C1, E0,
// ED or a byte of F0 or above, after a block that leaves no longer sequence open; the run is
// as for two-byte text.
QX_AVX2_RUN std::size_t threeByteRun(const u8* buf, std::size_t i, std::size_t end) noexcept {
  const __m256i leadFloor = _mm256_set1_epi8(0x40);   // top bit of (b -sat 40): b >= C0
  const __m256i threeFloor = _mm256_set1_epi8(0x60);  // top bit of (b -sat 60): b >= E0
  const __m256i fourFloor = _mm256_set1_epi8(0x70);   // top bit of (b -sat 70): b >= F0
  const __m256i contCeiling = _mm256_set1_epi8(-64);  // signed b < -64: 80..BF
  const __m256i one = _mm256_set1_epi8(1), c1 = _mm256_set1_epi8(static_cast<char>(0xC1));
  const __m256i e0 = _mm256_set1_epi8(static_cast<char>(0xE0));
  const __m256i ed = _mm256_set1_epi8(static_cast<char>(0xED));
  for (const std::size_t stop = std::min(end, i + 32 * 64); i < stop; i += 64) {
    const u8* p = buf + i;
    const __m256i a = load(p), b = load(p + 32);
    const __m256i na = _mm256_or_si256(_mm256_subs_epu8(load(p - 1), leadFloor),
                                       _mm256_subs_epu8(load(p - 2), threeFloor));
    const __m256i nb = _mm256_or_si256(_mm256_subs_epu8(load(p + 31), leadFloor),
                                       _mm256_subs_epu8(load(p + 30), threeFloor));
    const __m256i ea = _mm256_xor_si256(na, _mm256_cmpgt_epi8(contCeiling, a));
    const __m256i eb = _mm256_xor_si256(nb, _mm256_cmpgt_epi8(contCeiling, b));
    const __m256i oa =
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, one), c1),
                        _mm256_or_si256(_mm256_cmpeq_epi8(a, e0), _mm256_cmpeq_epi8(a, ed)));
    const __m256i ob =
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(b, one), c1),
                        _mm256_or_si256(_mm256_cmpeq_epi8(b, e0), _mm256_cmpeq_epi8(b, ed)));
    const __m256i four = _mm256_subs_epu8(_mm256_max_epu8(a, b), fourFloor);
    const __m256i e =
        _mm256_or_si256(_mm256_or_si256(ea, eb), _mm256_or_si256(_mm256_or_si256(oa, ob), four));
    if (_mm256_movemask_epi8(e) != 0) break;
  }
  return i;
}

__attribute__((target("avx2,bmi2"))) int validate(const u8* buf, std::size_t n) noexcept {
  if (n < vectorMinimum) return validateTail(buf, n, 0);
  const Tables t = tables();
  __m256i err = _mm256_setzero_si256(), open = err;
  {
    const __m256i a = load(buf), b = load(buf + 32);
    if (!ascii(a, b)) {
      err = _mm256_or_si256(errorsAfter(t, _mm256_setzero_si256(), a), errorsAfter(t, a, b));
      open = _mm256_subs_epu8(b, t.openLimit);
    }
  }
  // The next blocks lie on 64-byte boundaries of memory (the first may overlap the block
  // above), which spares loads across cache lines. They start below `end`, so every block ends
  // at least three bytes before n.
  const std::size_t end = n - vectorMinimum + 1;
  std::size_t i = 64 - (reinterpret_cast<std::uintptr_t>(buf) & 63);
  if (i < 32 && i < end) {
    // Fewer than 32 bytes come before this block: it reads those before the buffer as zeros.
    u8 head[32 + 64] = {};
    std::memcpy(head + 32, buf, 64);
    const __m256i a = load(buf + i), b = load(buf + i + 32);
    err = _mm256_or_si256(err,
                          _mm256_or_si256(errorsAfter(t, load(head + i), a), errorsAfter(t, a, b)));
    open = _mm256_subs_epu8(b, t.openLimit);
    i += 64;
  }
  while (i < end) {
    const u8* p = buf + i;
    const __m256i a = load(p), b = load(p + 32), high = _mm256_max_epu8(a, b);
    if (_mm256_movemask_epi8(high) == 0) {  // ASCII
      err = _mm256_or_si256(err, open);
      open = _mm256_setzero_si256();
      i += 64;
      continue;
    }
    if (none(open)) {
      std::size_t j = i;
      if (none(_mm256_subs_epu8(high, t.twoByteLimit)))
        j = twoByteRun(buf, i, end);
      else if (none(_mm256_subs_epu8(high, t.threeByteLimit)))
        j = threeByteRun(buf, i, end);
      if (j != i) {
        i = j;
        open = _mm256_subs_epu8(load(buf + i - 32), t.openLimit);
        continue;
      }
    }
    err = _mm256_or_si256(err,
                          _mm256_or_si256(errorsAfter(t, load(p - 32), a), errorsAfter(t, a, b)));
    if (!none(err)) return 1;
    open = _mm256_subs_epu8(b, t.openLimit);
    i += 64;
  }
  if (!none(err)) return 1;
  return validateTail(buf, n, lastSequenceStart(buf, std::max<std::size_t>(i, 64)));
}

}  // namespace avx2

#undef QX_AVX2_INLINE
#undef QX_AVX2_RUN
#endif

struct Kernels {
  std::size_t (*asciiPrefix)(const u8*, std::size_t);
  std::size_t (*countLeads)(const u8*, std::size_t);
  int (*validate)(const u8*, std::size_t);
  std::size_t (*skipLeads)(const u8*, std::size_t, std::size_t);
  std::size_t (*skipLeadsRev)(const u8*, std::size_t, std::size_t);
};

#define QX_BREVETTA_KERNELS(suffix, width, attrs, validator)                                      \
  attrs std::size_t asciiPrefix##suffix(const u8* b, std::size_t n) noexcept {                    \
    return asciiPrefixImpl<width>(b, n);                                                          \
  }                                                                                               \
  attrs std::size_t countLeads##suffix(const u8* b, std::size_t n) noexcept {                     \
    return countLeadsImpl<width>(b, n);                                                           \
  }                                                                                               \
  attrs int validate##suffix(const u8* b, std::size_t n) noexcept { return validator(b, n); }     \
  attrs std::size_t skipLeads##suffix(const u8* b, std::size_t n, std::size_t k) noexcept {       \
    return skipLeadsImpl<width>(b, n, k);                                                         \
  }                                                                                               \
  attrs std::size_t skipLeadsRev##suffix(const u8* b, std::size_t n, std::size_t k) noexcept {    \
    return skipLeadsRevImpl<width>(b, n, k);                                                      \
  }                                                                                               \
  constexpr Kernels kernels##suffix = {asciiPrefix##suffix, countLeads##suffix, validate##suffix, \
                                       skipLeads##suffix, skipLeadsRev##suffix};

QX_BREVETTA_KERNELS(Base, 16, , validateCompare<16>)
#ifdef QX_BREVETTA_AVX2
QX_BREVETTA_KERNELS(Avx2, 32, __attribute__((target("avx2,bmi2"))), avx2::validate)
#endif
#undef QX_BREVETTA_KERNELS

const Kernels& chooseKernels() noexcept {
#if defined(QX_BREVETTA_AVX2) && !defined(QX_BREVETTA_BASELINE_ONLY)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) return kernelsAvx2;
#endif
  return kernelsBase;
}

// Chosen on first use (nothing runs at load time); the choice is the same in every thread.
const Kernels& kernels() noexcept {
  static const Kernels& k = chooseKernels();
  return k;
}

}  // namespace

extern "C" {

std::size_t qx_brevetta_length(const u8* buf, std::size_t n) {
  if (n == 0) return 0;
  return kernels().countLeads(buf, n);
}

std::size_t qx_brevetta_index_ofs(const u8* buf, std::size_t n, std::size_t i) {
  if (n == 0 || i == 0) return 0;
  if (n <= i) return n;
  // In well-formed text code point i starts at the lead byte that follows i others.
  return kernels().skipLeads(buf, n, i);
}

std::size_t qx_brevetta_index_ofs_rev(const u8* buf, std::size_t n, std::size_t i) {
  if (n <= i) return n;
  return kernels().skipLeadsRev(buf, n, i);
}

std::uint32_t qx_brevetta_ofs_cp(const u8* buf, std::size_t ofs) { return decodeAt(buf + ofs); }

std::uint32_t qx_brevetta_ofs_cp_rev(const u8* buf, std::size_t ofs) {
  const u8 z = buf[ofs - 1];
  if (z < 0x80) return z;
  const u8 y = buf[ofs - 2];
  const std::uint32_t v = (std::uint32_t(y & 0x3F) << 6) | (z & 0x3F);
  if (y & 0x40) return v;
  const u8 x = buf[ofs - 3];
  if (x & 0x40) return (std::uint32_t(x & 0x0F) << 12) | v;
  const u8 w = buf[ofs - 4];
  return (std::uint32_t(w & 0x07) << 18) | (std::uint32_t(x & 0x3F) << 12) | v;
}

std::int64_t qx_brevetta_index_cp(const u8* buf, std::size_t n, std::size_t i) {
  const std::size_t ofs = qx_brevetta_index_ofs(buf, n, i);
  if (ofs >= n) return -1;
  return decodeBounded(buf + ofs, n - ofs);
}

std::int64_t qx_brevetta_index_cp_rev(const u8* buf, std::size_t n, std::size_t i) {
  const std::size_t ofs = qx_brevetta_index_ofs_rev(buf, n, i);
  if (ofs >= n) return -1;
  return decodeBounded(buf + ofs, n - ofs);
}

std::int32_t qx_brevetta_is_valid_utf8(const u8* buf, std::size_t n) {
  if (n == 0) return 0;
  return kernels().validate(buf, n);
}

std::size_t qx_brevetta_ascii_length(const u8* buf, std::size_t n) {
  if (n == 0) return 0;
  return kernels().asciiPrefix(buf, n);
}

std::int32_t qx_brevetta_is_ascii(const u8* buf, std::size_t n) {
  if (n == 0) return 1;
  // One byte is tested too: a buffer of one byte 0x80 or above is not ASCII.
  if (n == 1) return buf[0] < 0x80;
  return kernels().asciiPrefix(buf, n) == n;
}

std::int64_t qx_brevetta_mutf8_strlen(const u8* s) {
  std::size_t pos = 0, nuls = 0;
  bool surrogate = false;
  while (s[pos] != 0) {
    const u8 c = s[pos];
    const std::size_t len = leadLength(c);
    // The string ends at its first NUL, also one inside an announced sequence.
    std::size_t k = 1;
    while (k < len && s[pos + k] != 0) ++k;
    if (k == 2 && c == 0xC0 && s[pos + 1] == 0x80) ++nuls;
    if (k == 3 && c == 0xED && (s[pos + 1] & 0x20)) surrogate = true;
    pos += k;
    if (k < len) break;
  }
  if (nuls == 0 && !surrogate) return static_cast<std::int64_t>(pos);
  return -static_cast<std::int64_t>(pos - nuls);
}

void qx_brevetta_mutf8_trans(const u8* src, u8* dst) {
  std::size_t pos = 0;
  while (src[pos] != 0) {
    const u8 c = src[pos];
    const std::size_t len = leadLength(c);
    std::size_t k = 1;
    while (k < len && src[pos + k] != 0) ++k;
    if (k == 2 && c == 0xC0 && src[pos + 1] == 0x80) {
      *dst++ = 0;
    } else if (k == 3 && c == 0xED && (src[pos + 1] & 0x20)) {
      *dst++ = 0xEF;
      *dst++ = 0xBF;
      *dst++ = 0xBD;
    } else {
      std::memcpy(dst, src + pos, k);
      dst += k;
    }
    pos += k;
    if (k < len) break;
  }
}

}  // extern "C"
