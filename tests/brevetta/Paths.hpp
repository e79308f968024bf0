// Every build of the UTF-8 validator, callable whatever build the processor would pick: the
// helpers' source is compiled here under other names, so its internal validators can be named.
// checkValidators runs each one that this processor can run, on a byte buffer of exactly its
// size and at every offset from a 64-byte boundary, and compares it with the byte-by-byte one.
// Shared by the tests and the fuzz program; include it in one file of a program only.
#pragma once

// The declarations are read again under the other names, and once more afterwards.
#undef QX_BREVETTA_UTF8_H
#define qx_brevetta_length paths_qx_brevetta_length
#define qx_brevetta_index_ofs paths_qx_brevetta_index_ofs
#define qx_brevetta_index_ofs_rev paths_qx_brevetta_index_ofs_rev
#define qx_brevetta_ofs_cp paths_qx_brevetta_ofs_cp
#define qx_brevetta_ofs_cp_rev paths_qx_brevetta_ofs_cp_rev
#define qx_brevetta_index_cp paths_qx_brevetta_index_cp
#define qx_brevetta_index_cp_rev paths_qx_brevetta_index_cp_rev
#define qx_brevetta_is_valid_utf8 paths_qx_brevetta_is_valid_utf8
#define qx_brevetta_ascii_length paths_qx_brevetta_ascii_length
#define qx_brevetta_is_ascii paths_qx_brevetta_is_ascii
#define qx_brevetta_mutf8_strlen paths_qx_brevetta_mutf8_strlen
#define qx_brevetta_mutf8_trans paths_qx_brevetta_mutf8_trans

#include "../../brevetta/cbits/brevetta_utf8.cpp"  // NOLINT: the helpers' source itself

#undef qx_brevetta_length
#undef qx_brevetta_index_ofs
#undef qx_brevetta_index_ofs_rev
#undef qx_brevetta_ofs_cp
#undef qx_brevetta_ofs_cp_rev
#undef qx_brevetta_index_cp
#undef qx_brevetta_index_cp_rev
#undef qx_brevetta_is_valid_utf8
#undef qx_brevetta_ascii_length
#undef qx_brevetta_is_ascii
#undef qx_brevetta_mutf8_strlen
#undef qx_brevetta_mutf8_trans
#undef QX_BREVETTA_UTF8_H
#include "cbits/brevetta_utf8.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace brevetta_paths {

struct Validator {
  const char* name;
  int (*validate)(const std::uint8_t*, std::size_t);
};

inline int byteByByte(const std::uint8_t* buf, std::size_t n) {
  return qx_brevetta::validateFrom(buf, n, 0);
}

// The validators that this processor can run, the byte-by-byte definition first.
inline const std::vector<Validator>& validators() {
  static const std::vector<Validator> all = [] {
    std::vector<Validator> v = {
        {"byte-by-byte", byteByByte},
        {"automaton", validateByAutomaton<16>},
        {"baseline", kernelsBase.validate},
    };
#ifdef QX_BREVETTA_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"))
      v.push_back({"AVX2", kernelsAvx2.validate});
#endif
    return v;
  }();
  return all;
}

// Runs every validator on the bytes, placed first in a block of exactly their size (so the
// sanitizers see any read outside them), then (everyOffset) at each offset 1 to 63 past a
// 64-byte boundary, between lead bytes.
// Empty when every result is the byte-by-byte one, else the first disagreement.
inline std::string checkValidators(std::span<const std::uint8_t> bytes, bool everyOffset = true) {
  const std::size_t n = bytes.size();
  const std::vector<Validator>& vs = validators();
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[n == 0 ? 1 : n]);
  if (n != 0) std::memcpy(exact.get(), bytes.data(), n);
  const int expected = byteByByte(exact.get(), n);
  auto disagree = [&](const Validator& v, int got, std::size_t offset) {
    return std::string(v.name) + " gave " + std::to_string(got) + ", expected " +
           std::to_string(expected) + " (n = " + std::to_string(n) +
           ", offset = " + std::to_string(offset) + ")";
  };
  for (const Validator& v : vs) {
    const int got = v.validate(exact.get(), n);
    if (got != expected) return disagree(v, got, 0);
  }
  if (!everyOffset) return {};
  // A block aligned to 64 bytes, the bytes at its end after `offset` bytes of padding.
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  const std::size_t size = (n + 63 + 63) / 64 * 64;
  std::unique_ptr<std::uint8_t, Free> block(
      static_cast<std::uint8_t*>(std::aligned_alloc(64, size)));
  for (std::size_t offset = 1; offset < 64; ++offset) {
    // Around the bytes, lead bytes that would turn their results if read as theirs.
    std::memset(block.get(), 0xF4, size);
    std::uint8_t* p = block.get() + offset;
    if (n != 0) std::memcpy(p, bytes.data(), n);
    for (const Validator& v : vs) {
      const int got = v.validate(p, n);
      if (got != expected) return disagree(v, got, offset);
    }
  }
  return {};
}

}  // namespace brevetta_paths
