/*
 * Keeps the array templates' two failure exits out of line, so the header can declare them without
 * including the standard exception types.
 */
#include "Data/HashMap/Internal/Array.hpp"

#include <stdexcept>

namespace Data::HashMap::Internal::Array::detail {

// Runs when a slot still holding the placeholder is forced, not when the placeholder is stored.
void undefinedElement() {
  base::raise("Data.HashMap.Internal.Array: Undefined element",
              base::CallSite{"error", "tessaly", "Data.HashMap.Internal.Array",
                             "./Data/HashMap/Internal/Array", 432, 17, 432, 22});
}

void arrayTooLarge() { throw std::length_error("Data.HashMap.Internal.Array: array too large"); }

}  // namespace Data::HashMap::Internal::Array::detail
