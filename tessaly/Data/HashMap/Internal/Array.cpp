#include "Data/HashMap/Internal/Array.hpp"

namespace Data::HashMap::Internal::Array::detail {

void undefinedElement() {
  base::raise("Data.HashMap.Internal.Array: Undefined element",
              base::CallSite{"error", "tessaly", "Data.HashMap.Internal.Array",
                             "./Data/HashMap/Internal/Array", 432, 17, 432, 22});
}

}  // namespace Data::HashMap::Internal::Array::detail
