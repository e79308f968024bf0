// Texts built from texts and characters: a character at either end, joining, interspersing,
// reversing and repeating. Each result is sized before it is written; a result equal to an
// input is that input.
#pragma once

#include <cstdint>

#include "Data/Brevetta/Internal/Core.hpp"
#include "qxbase/List.hpp"

namespace Data::Brevetta::Internal {

// c (a surrogate stored as U+FFFD) followed by t; t followed by c.
Brevetta cons(char32_t c, const Brevetta& t);
Brevetta snoc(const Brevetta& t, char32_t c);
// The bytes of every text in order.
Brevetta concat(const base::List<Brevetta>& ts);
// The texts with sep between each two; one text is returned itself.
Brevetta intercalate(const Brevetta& sep, const base::List<Brevetta>& ts);
// c (a surrogate stored as U+FFFD) between each two characters of t.
Brevetta intersperse(char32_t c, const Brevetta& t);
// The characters in the opposite order.
Brevetta reverse(const Brevetta& t);
// n copies of t one after another; the empty text for n <= 0. A total beyond what a byte
// array can hold throws std::length_error ("replicate: size overflow").
Brevetta replicate(std::int64_t n, const Brevetta& t);

}  // namespace Data::Brevetta::Internal
