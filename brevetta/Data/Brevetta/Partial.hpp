// Data.Brevetta.Partial: the accessors that have nothing to return for some texts. Each fails
// at the call with a broken contract naming its call site in this module.
#pragma once

#include <cstdint>

#include "Data/Brevetta/Internal.hpp"

namespace Data::Brevetta::Partial {

using Internal::Brevetta;

// The first character; "head: empty Brevetta" for the empty text.
char32_t head(const Brevetta& t);
// All but the first character; "tail: empty Brevetta" for the empty text.
Brevetta tail(const Brevetta& t);
// All but the last character; "init: empty Brevetta" for the empty text.
Brevetta init(const Brevetta& t);
// The last character; "last: empty Brevetta" for the empty text.
char32_t last(const Brevetta& t);
// The character at code point position i; "index: not within Brevetta" when i < 0 or i is not
// below the code point count.
char32_t index(const Brevetta& t, std::int64_t i);

}  // namespace Data::Brevetta::Partial
