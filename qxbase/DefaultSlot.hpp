// base::DefaultSlot marks the default member of a pair of operations that a defaults helper
// writes through each other (Num's minus and negate, Fractional's divide and recip,
// Bifunctor's bimap and first/second). The default takes a trailing DefaultSlot argument; a
// table's own member takes none and hides the default. Each default first asserts that its
// partner does not accept a DefaultSlot, that is, that the table wrote the partner itself; so
// a table that writes neither member fails to compile with a message, instead of the two
// defaults calling each other forever.
#pragma once

namespace base {

struct DefaultSlot {
  explicit DefaultSlot() = default;
};

}  // namespace base
