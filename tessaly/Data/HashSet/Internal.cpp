/*
 * Builds the set's reflection data type and constructor once each, on first call, and returns
 * references to them; gunfold raises through here for a constructor index other than 1.
 */
#include "Data/HashSet/Internal.hpp"

#include "qxbase/NoDestroy.hpp"

namespace Data::HashSet::Internal::detail {

const base::DataType& hashSetDataType() {
  static const base::NoDestroy<base::DataType> dt(
      base::DataType::algebraic("Data.HashSet.Internal.HashSet", {base::ConstrSpec{"fromList"}}));
  return *dt;
}

const base::Constructor& fromListConstr() {
  // Constructor indices start at 1; this call builds the data type first if needed.
  static const base::NoDestroy<base::Constructor> c(hashSetDataType().indexConstr(1));
  return *c;
}

void gunfoldFailure() {
  base::raise("gunfold", base::CallSite{"error", "tessaly", "Data.HashSet.Internal",
                                        "./Data/HashSet/Internal", 234, 14, 234, 19});
}

}  // namespace Data::HashSet::Internal::detail
