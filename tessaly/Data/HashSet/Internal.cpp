#include "Data/HashSet/Internal.hpp"

namespace Data::HashSet::Internal::detail {

const base::DataType& hashSetDataType() {
  static const base::DataType dt =
      base::DataType::algebraic("Data.HashSet.Internal.HashSet", {base::ConstrSpec{"fromList"}});
  return dt;
}

const base::Constructor& fromListConstr() {
  static const base::Constructor c = hashSetDataType().indexConstr(1);
  return c;
}

void gunfoldFailure() {
  base::raise("gunfold", base::CallSite{"error", "tessaly", "Data.HashSet.Internal",
                                        "./Data/HashSet/Internal", 234, 14, 234, 19});
}

}  // namespace Data::HashSet::Internal::detail
