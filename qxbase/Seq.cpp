// The non-generic part of base::Seq: its error sites.
#include "qxbase/Seq.hpp"

#include <stdexcept>

#include "qxbase/Error.hpp"

namespace base::detail::seq {

void indexOutOfBounds(std::int64_t i, std::int64_t n) {
  raise("index out of bounds: " + std::to_string(i) + " in a sequence of length " +
        std::to_string(n));
}

void tooLarge() { throw std::length_error("sequence too large"); }

}  // namespace base::detail::seq
