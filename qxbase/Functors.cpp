/*
 * Holds the failure exits that header templates call; neither returns normally.
 */
#include "qxbase/Functors.hpp"

#include <stdexcept>

namespace base::detail {

void absurdReached() { raise("absurd"); }

void lengthTooLarge() { throw std::length_error("base::length: count too large"); }

}  // namespace base::detail
