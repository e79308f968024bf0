/*
 * Keeps the raise for an empty list out of the header, where the fromList template calls it
 * through a noreturn declaration.
 */
#include "Data/Holmcat/HolmcatNonEmpty/Internal.hpp"

namespace Data::Holmcat::HolmcatNonEmpty::Internal::detail {

void fromListEmpty() {
  base::raise("Data.Holmcat.HolmcatNonEmpty.fromList: empty list",
              base::CallSite{"error", "holmcat", "Data.Holmcat.HolmcatNonEmpty.Internal",
                             "./Data/Holmcat/HolmcatNonEmpty/Internal", 208, 15, 208, 20});
}

}  // namespace Data::Holmcat::HolmcatNonEmpty::Internal::detail
