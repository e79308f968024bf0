// The byte-by-byte UTF-8 validator, usable in constant expressions: the definition that
// qx_brevetta_is_valid_utf8 gives its results by, and the check of compile-time literals.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx_brevetta {

constexpr bool isContinuation(std::uint8_t b) noexcept { return (b & 0xC0) == 0x80; }

// Validates buf[i, n), i at the start of a sequence: 0 when well-formed, 1 at an invalid byte
// or sequence, minus the missing bytes when the buffer ends inside the last sequence (the
// bytes present after such a lead are not examined).
constexpr int validateFrom(const std::uint8_t* buf, std::size_t n, std::size_t i) noexcept {
  while (i < n) {
    const std::uint8_t c = buf[i];
    if (c < 0x80) {
      ++i;
    } else if (c < 0xC2) {  // a continuation byte, or the overlong leads C0 and C1
      return 1;
    } else if (c < 0xE0) {
      if (i + 1 >= n) return -1;
      if (!isContinuation(buf[i + 1])) return 1;
      i += 2;
    } else if (c < 0xF0) {
      if (i + 2 >= n) return static_cast<int>(n - i) - 3;
      const std::uint8_t b1 = buf[i + 1];
      if (!isContinuation(b1)) return 1;
      if (c == 0xE0 && b1 < 0xA0) return 1;   // overlong
      if (c == 0xED && b1 >= 0xA0) return 1;  // surrogate
      if (!isContinuation(buf[i + 2])) return 1;
      i += 3;
    } else if (c < 0xF5) {
      if (i + 3 >= n) return static_cast<int>(n - i) - 4;
      const std::uint8_t b1 = buf[i + 1];
      if (c == 0xF4) {
        if (b1 < 0x80 || b1 > 0x8F) return 1;  // above U+10FFFF
      } else {
        if (!isContinuation(b1)) return 1;
        if (c == 0xF0 && b1 < 0x90) return 1;  // overlong
      }
      if (!isContinuation(buf[i + 2]) || !isContinuation(buf[i + 3])) return 1;
      i += 4;
    } else {
      return 1;
    }
  }
  return 0;
}

}  // namespace qx_brevetta
