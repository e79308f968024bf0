// UTF-8 codec objects over caller buffers: utf8::Encoder turns characters (char32_t) into
// UTF-8 bytes, utf8::Decoder turns UTF-8 bytes into characters. Each call converts as much of
// the input as the output buffer takes and reports why it stopped: all input consumed, output
// full, or (under CodingPolicy::Reject) an ill-formed sequence or a character UTF-8 cannot
// carry. The caller resumes with the unconsumed input and fresh output room; the decoder keeps
// a sequence split across input chunks (at most 3 bytes) until the next call completes it.
//
//   utf8::Decoder d(utf8::CodingPolicy::Replace);
//   auto r = d.decode(bytes, chars);  // r.consumed bytes in, r.produced characters out
//   ...                               // more chunks, each a call like the one above
//   r = d.finish(chars);              // end of input: a held, unfinished sequence is ill-formed
//
// What is ill-formed: stray continuation bytes, the bytes C0, C1 and F5 to FF, overlong
// forms, surrogates (ED A0..BF ..), values above U+10FFFF and sequences cut short. Replace
// writes one U+FFFD per maximal ill-formed subsequence (the maximal subpart practice of the
// Unicode standard), so the result does not depend on how the input is cut into chunks. The
// encoder never writes invalid UTF-8: a surrogate (U+D800 to U+DFFF) or a value above U+10FFFF
// is rejected or written as U+FFFD.
//
// The objects hold no pointers and allocate nothing; any byte sequence and any buffer sizes,
// empty ones included, are valid input, and nothing outside the given spans is ever read or
// written. Splitting the input or the output anywhere gives the same result as one call, and
// a call on some input with room for one character (4 bytes for the encoder) always makes
// progress: a fuzz target can check both on any input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qxbase/Text.hpp"

namespace base::utf8 {

// What a codec does with input it cannot convert.
enum class CodingPolicy : std::uint8_t {
  Reject,   // stop with InvalidSequence
  Replace,  // write U+FFFD and go on
};

// Why a call stopped.
enum class CodingProgress : std::uint8_t {
  InputUnderflow,   // all input consumed (the decoder may hold the start of a split sequence)
  OutputUnderflow,  // the output buffer has no room for the next character or its bytes
  InvalidSequence,  // Reject only: input that cannot be converted was consumed and dropped
};

struct CodingResult {
  CodingProgress progress;
  std::size_t consumed;  // input elements taken by this call
  std::size_t produced;  // output elements written by this call (the output beyond them
                         // may have been used as scratch space, never beyond the span)
  // InvalidSequence: how many input elements form the rejected sequence. It ends at
  // `consumed`; in the decoder its first bytes may have come with an earlier call.
  std::size_t invalid = 0;

  bool operator==(const CodingResult&) const = default;
};

class Encoder {
 public:
  explicit Encoder(CodingPolicy policy) noexcept : policy_(policy) {}
  CodingPolicy policy() const noexcept { return policy_; }

  // Encodes characters from `in` into `out`. A character is written whole or not at all.
  CodingResult encode(std::span<const char32_t> in, std::span<std::uint8_t> out) const noexcept;

 private:
  CodingPolicy policy_;
};

class Decoder {
 public:
  explicit Decoder(CodingPolicy policy) noexcept : policy_(policy) {}
  CodingPolicy policy() const noexcept { return policy_; }

  // Decodes bytes from `in` into `out`. A well-formed sequence that `in` cuts short is
  // consumed and held; the next call completes it.
  CodingResult decode(std::span<const std::uint8_t> in, std::span<char32_t> out) noexcept;
  // Ends the input: a held sequence is ill-formed (U+FFFD or InvalidSequence). Afterwards the
  // decoder is ready for a new input.
  CodingResult finish(std::span<char32_t> out) noexcept;

  // The number of held bytes (0 to 3).
  std::size_t pending() const noexcept { return held_; }
  // Drops any held bytes.
  void reset() noexcept { held_ = 0; }

 private:
  // Keeps the start of a sequence that the input cut short (n <= 3 bytes).
  void hold(const std::uint8_t* p, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) hold_[i] = p[i];
    held_ = static_cast<std::uint8_t>(n);
  }

  CodingPolicy policy_;
  std::uint8_t held_ = 0;
  std::array<std::uint8_t, 3> hold_{};
};

// One step of the byte-level reading that the decoder and base::Text share.
enum class Sequence : std::uint8_t { Valid, Invalid, Truncated };
struct Scanned {
  char32_t c;         // the character (Valid only)
  std::uint32_t len;  // Valid: the sequence's length; Invalid: its maximal subpart (>= 1);
                      // Truncated: n, all of it a well-formed start of a sequence
  Sequence kind;
};

// Reads the sequence starting at p[0]; n >= 1 bytes are readable. Well-formed sequences:
// 00..7F; C2..DF 80..BF; E0 A0..BF 80..BF; E1..EC 80..BF 80..BF; ED 80..9F 80..BF;
// EE..EF 80..BF 80..BF; F0 90..BF 80..BF 80..BF; F1..F3 80..BF x3; F4 80..8F 80..BF 80..BF.
// The lead byte fixes the range of the second byte; a sequence that breaks off is ill-formed
// up to the byte that breaks it, which is not part of it.
inline Scanned scan(const std::uint8_t* p, std::size_t n) noexcept {
  const std::uint8_t b0 = p[0];
  if (b0 < 0x80) return {b0, 1, Sequence::Valid};
  std::uint32_t follow;
  char32_t c;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    follow = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    follow = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    follow = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, Sequence::Invalid};
  }
  for (std::uint32_t i = 1; i <= follow; ++i) {
    if (i >= n) return {0, i, Sequence::Truncated};
    if (p[i] < lo || p[i] > hi) return {0, i, Sequence::Invalid};
    c = (c << 6) | (p[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return {c, follow + 1, Sequence::Valid};
}

}  // namespace base::utf8
