// The non-generic part of base::Seq: its error site.
#include "qxbase/Seq.hpp"

#include "qxbase/Error.hpp"

namespace base::detail::seq {

void indexOutOfBounds(std::int64_t i, std::int64_t n) {
  raise("index out of bounds: " + std::to_string(i) + " in a sequence of length " +
        std::to_string(n));
}

}  // namespace base::detail::seq
