// Decimal digit strings to big integers, from a byte string, a character string (UTF-8) or a
// UTF-8 text. Nothing is validated: every character counts as its code point minus 48, so a
// sign, a point or a letter yields a meaningless number rather than an error; callers pass
// the digits 0 to 9 only and strip any sign themselves. Empty input gives 0.
//
// Short inputs accumulate digit by digit. Long inputs are cut into chunks that `algorithm`
// combines pairwise, round after round, with a base squared each round, so that the products
// of a round have operands of about equal size. Input of the digits 0 to 9 only takes GMP's
// subquadratic conversion instead, which gives the same value faster.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "qxbase/ByteString.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Text.hpp"

namespace Data::Ardentine {

// The digits of the bytes, each byte b counting as b - 48.
base::Integer byteStringToInteger(const base::ByteString& digits);
base::Integer byteStringToInteger(std::string_view digits);

// The digits of a character string (UTF-8; an ill-formed sequence is the character U+FFFD).
base::Integer stringToInteger(std::string_view digits);

// The same, with the number of characters given. Below 40 the whole string is read whatever
// len says. From 40 on, len decides the chunking: (len + 1) / 2 two-digit chunks are filled
// from the string until either runs out, and chunks left unfilled count as 00 (the value is
// multiplied by 100 for each); a length that cannot be held throws std::length_error. No
// memory is taken for chunks beyond the string.
base::Integer stringToIntegerWithLen(std::string_view digits, std::int64_t len);

// The digits of a text, one character a chunk.
base::Integer textToInteger(const base::Text& digits);

// c - 48.
base::Integer fromChar(char32_t c);

// Combines the first n chunks (most significant first, each weighing `base` times the next)
// into sum chunks[i] * base^(n - 1 - i), pairing neighbours while more than 40 are left and
// squaring the base each round. The chunks are used as scratch space: slots consumed by a
// round are reset to 0. n <= 0 gives 0; n beyond chunks.size() is a broken contract.
base::Integer algorithm(std::span<base::Integer> chunks, std::int64_t n, base::Integer base);

}  // namespace Data::Ardentine
