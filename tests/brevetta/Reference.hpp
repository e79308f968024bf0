// A plain reference for the UTF-8 helpers: a decoder that accepts a sequence only when
// re-encoding its value gives the same bytes back, and checkHelpers, which runs every helper
// on a byte buffer of exactly its size (so the sanitizers see any read outside it) and
// compares each result with the reference. Shared by the tests and the fuzz program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cbits/brevetta_utf8.h"

namespace brevetta_ref {

// The shortest UTF-8 form of a scalar value.
inline std::vector<std::uint8_t> encode(std::uint32_t c) {
  if (c < 0x80) return {std::uint8_t(c)};
  if (c < 0x800) return {std::uint8_t(0xC0 | (c >> 6)), std::uint8_t(0x80 | (c & 0x3F))};
  if (c < 0x10000)
    return {std::uint8_t(0xE0 | (c >> 12)), std::uint8_t(0x80 | ((c >> 6) & 0x3F)),
            std::uint8_t(0x80 | (c & 0x3F))};
  return {std::uint8_t(0xF0 | (c >> 18)), std::uint8_t(0x80 | ((c >> 12) & 0x3F)),
          std::uint8_t(0x80 | ((c >> 6) & 0x3F)), std::uint8_t(0x80 | (c & 0x3F))};
}

inline bool isScalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

struct CodePoint {
  std::size_t offset;
  std::uint32_t value;
};

// The code points of bytes[0, n) up to the first position where no well-formed sequence
// starts; `bad` is that position, or nothing when all the bytes are well-formed.
struct Decoding {
  std::vector<CodePoint> cps;
  std::optional<std::size_t> bad;
};

inline Decoding decode(std::span<const std::uint8_t> b) {
  Decoding d;
  std::size_t i = 0;
  while (i < b.size()) {
    bool found = false;
    for (std::size_t len = 1; len <= 4 && i + len <= b.size() && !found; ++len) {
      // Read the bits a sequence of this length would carry, then demand that the value
      // encodes back to exactly these bytes.
      std::uint32_t c = len == 1 ? b[i] : b[i] & (0x7F >> len);
      for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (b[i + k] & 0x3F);
      if (!isScalar(c)) continue;
      const std::vector<std::uint8_t> e = encode(c);
      if (e.size() == len && std::equal(e.begin(), e.end(), b.begin() + i)) {
        d.cps.push_back({i, c});
        i += len;
        found = true;
      }
    }
    if (!found) {
      d.bad = i;
      return d;
    }
  }
  return d;
}

// What qx_brevetta_is_valid_utf8 answers: 0, or at the first bad position minus the bytes
// missing when a lead byte there announces more bytes than remain, else 1.
inline int validity(std::span<const std::uint8_t> b) {
  const Decoding d = decode(b);
  if (!d.bad) return 0;
  const std::size_t i = *d.bad, left = b.size() - i;
  const std::uint8_t c = b[i];
  std::size_t need = 0;
  if (c >= 0xC2 && c <= 0xDF) need = 2;
  if (c >= 0xE0 && c <= 0xEF) need = 3;
  if (c >= 0xF0 && c <= 0xF4) need = 4;
  if (need > left) return static_cast<int>(left) - static_cast<int>(need);
  return 1;
}

// The bytes in a heap block of exactly their size (a non-null block even for none).
inline std::unique_ptr<std::uint8_t[]> exactCopy(std::span<const std::uint8_t> b) {
  auto p = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(b.size(), 1));
  if (!b.empty()) std::memcpy(p.get(), b.data(), b.size());
  return p;
}

// Runs every helper on the bytes; an empty string when all agree with the reference, else a
// description of the first disagreement. Offsets and indices are tried at every position of
// short inputs and at a spread of positions of long ones.
inline std::string checkHelpers(std::span<const std::uint8_t> bytes) {
  const auto owned = exactCopy(bytes);
  const std::uint8_t* buf = owned.get();
  const std::size_t n = bytes.size();
  auto fail = [&](const std::string& what) { return what + " (n = " + std::to_string(n) + ")"; };

  std::size_t leads = 0;
  for (std::size_t i = 0; i < n; ++i) leads += (buf[i] & 0xC0) != 0x80;
  if (qx_brevetta_length(buf, n) != leads) return fail("qx_brevetta_length");

  const std::size_t ascii =
      std::size_t(std::find_if(buf, buf + n, [](std::uint8_t c) { return c >= 0x80; }) - buf);
  if (qx_brevetta_ascii_length(buf, n) != ascii) return fail("qx_brevetta_ascii_length");
  if (qx_brevetta_is_ascii(buf, n) != (ascii == n ? 1 : 0)) return fail("qx_brevetta_is_ascii");

  const int valid = validity(bytes);
  if (qx_brevetta_is_valid_utf8(buf, n) != valid)
    return fail("qx_brevetta_is_valid_utf8 gave " +
                std::to_string(qx_brevetta_is_valid_utf8(buf, n)) + ", expected " +
                std::to_string(valid));

  std::vector<std::size_t> indices;
  const std::size_t step = n <= 80 ? 1 : n / 40;
  for (std::size_t i = 0; i <= n + 1; i += step) indices.push_back(i);
  indices.push_back(n + 1);
  indices.push_back(leads);
  if (leads > 0) indices.push_back(leads - 1);
  indices.push_back(SIZE_MAX);

  if (valid == 0) {
    const std::vector<CodePoint> cps = decode(bytes).cps;
    const std::size_t m = cps.size();
    for (std::size_t k = 0; k < m; ++k) {
      if (qx_brevetta_ofs_cp(buf, cps[k].offset) != cps[k].value) return fail("qx_brevetta_ofs_cp");
      const std::size_t end = k + 1 < m ? cps[k + 1].offset : n;
      if (qx_brevetta_ofs_cp_rev(buf, end) != cps[k].value) return fail("qx_brevetta_ofs_cp_rev");
    }
    for (std::size_t i : indices) {
      const std::size_t fwd = n == 0 ? 0 : i == 0 ? 0 : i < m ? cps[i].offset : n;
      const std::size_t rev = i < m ? cps[m - 1 - i].offset : n;
      if (qx_brevetta_index_ofs(buf, n, i) != fwd) return fail("qx_brevetta_index_ofs");
      if (qx_brevetta_index_ofs_rev(buf, n, i) != rev) return fail("qx_brevetta_index_ofs_rev");
      const std::int64_t cf = i < m ? std::int64_t(cps[i].value) : -1;
      const std::int64_t cr = i < m ? std::int64_t(cps[m - 1 - i].value) : -1;
      if (qx_brevetta_index_cp(buf, n, i) != cf) return fail("qx_brevetta_index_cp");
      if (qx_brevetta_index_cp_rev(buf, n, i) != cr) return fail("qx_brevetta_index_cp_rev");
    }
  } else {
    // Malformed bytes: any result, but offsets within the buffer and no read outside it.
    for (std::size_t i : indices) {
      if (qx_brevetta_index_ofs(buf, n, i) > n) return fail("qx_brevetta_index_ofs out of range");
      if (qx_brevetta_index_ofs_rev(buf, n, i) > n)
        return fail("qx_brevetta_index_ofs_rev out of range");
      if (qx_brevetta_index_cp(buf, n, i) > 0x1FFFFF) return fail("qx_brevetta_index_cp range");
      if (qx_brevetta_index_cp_rev(buf, n, i) > 0x1FFFFF)
        return fail("qx_brevetta_index_cp_rev range");
    }
  }

  // Modified UTF-8: the bytes up to the first NUL, terminated, in a block of exactly that size;
  // the transcoding goes to a block of exactly the size the measure gives.
  const std::size_t len = std::size_t(std::find(buf, buf + n, 0) - buf);
  std::vector<std::uint8_t> z(buf, buf + len);
  z.push_back(0);
  const auto src = exactCopy(z);
  const std::int64_t r = qx_brevetta_mutf8_strlen(src.get());
  const std::size_t outLen = static_cast<std::size_t>(r < 0 ? -r : r);
  if (outLen > len) return fail("qx_brevetta_mutf8_strlen beyond the string");
  if ((r == 0) != (len == 0)) return fail("qx_brevetta_mutf8_strlen of the empty string");
  auto dst = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(outLen, 1));
  qx_brevetta_mutf8_trans(src.get(), dst.get());
  if (r > 0 && std::memcmp(dst.get(), src.get(), outLen) != 0)
    return fail("qx_brevetta_mutf8_trans changed a string that needs no transcoding");
  if (valid == 0 && len == n && r != std::int64_t(len))
    return fail("qx_brevetta_mutf8_strlen of well-formed UTF-8 without NUL");
  return {};
}

}  // namespace brevetta_ref
