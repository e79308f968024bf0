/* The byte-level UTF-8 scans of compact text, callable from C: validation, counting code
 * points, the byte offset of the i-th code point from either end, decoding one code point at
 * an offset, the ASCII test, and measuring and transcoding modified UTF-8 string literals.
 * They allocate nothing, keep no state, never fail and may be called from any thread.
 *
 * Every function that takes a length reads only buf[0, n), whatever the bytes are. The
 * counting, offset and index functions give the documented results on well-formed UTF-8 and
 * in-range results (offsets <= n) on anything else. qx_brevetta_ofs_cp reads the bytes that
 * the lead byte at buf[ofs] announces (up to buf[ofs + 3]) and qx_brevetta_ofs_cp_rev up to
 * four bytes before ofs: the caller makes sure they exist. The modified UTF-8 functions stop
 * at the first NUL byte, also one inside a sequence that its lead byte announced as longer. */
#ifndef QX_BREVETTA_UTF8_H
#define QX_BREVETTA_UTF8_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The number of bytes whose top two bits are not 10 (the code points of valid UTF-8). */
size_t qx_brevetta_length(const uint8_t* buf, size_t n);
/* The byte offset of code point i; n when there are i or fewer code points. */
size_t qx_brevetta_index_ofs(const uint8_t* buf, size_t n, size_t i);
/* The byte offset of the code point i places before the end (0: the last one); n when there
 * are i or fewer code points. */
size_t qx_brevetta_index_ofs_rev(const uint8_t* buf, size_t n, size_t i);
/* The code point whose first byte is buf[ofs]. */
uint32_t qx_brevetta_ofs_cp(const uint8_t* buf, size_t ofs);
/* The code point whose last byte is buf[ofs - 1]. */
uint32_t qx_brevetta_ofs_cp_rev(const uint8_t* buf, size_t ofs);
/* The code point with index i (from the start, or i places before the end), or -1. */
int64_t qx_brevetta_index_cp(const uint8_t* buf, size_t n, size_t i);
int64_t qx_brevetta_index_cp_rev(const uint8_t* buf, size_t n, size_t i);
/* 0: well-formed UTF-8; 1: an invalid byte or sequence; negative: minus the number of bytes
 * missing from a final sequence that the buffer cuts short. */
int32_t qx_brevetta_is_valid_utf8(const uint8_t* buf, size_t n);
/* The length of the leading run of bytes below 0x80. */
size_t qx_brevetta_ascii_length(const uint8_t* buf, size_t n);
/* 1 when every byte is below 0x80, else 0. */
int32_t qx_brevetta_is_ascii(const uint8_t* buf, size_t n);
/* For a NUL-terminated modified UTF-8 string (NUL as C0 80, surrogates as their own 3-byte
 * sequences): its byte length when it needs no transcoding, else minus the byte length of
 * its transcoded form; 0 for the empty string. */
int64_t qx_brevetta_mutf8_strlen(const uint8_t* s);
/* Writes the transcoded form of src (C0 80 as 00, a surrogate as EF BF BD) to dst, which
 * holds -qx_brevetta_mutf8_strlen(src) bytes. */
void qx_brevetta_mutf8_trans(const uint8_t* src, uint8_t* dst);

#ifdef __cplusplus
}
#endif

#endif
