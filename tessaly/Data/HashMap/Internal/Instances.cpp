/*
 * Builds the map's two reflection constants once, on first use, and raises the errors for two
 * cases that the map's templates cannot continue from.
 */
#include "Data/HashMap/Internal/Instances.hpp"

#include "qxbase/NoDestroy.hpp"

namespace Data::HashMap::Internal::detail {

namespace {
base::CallSite errorSite(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "tessaly", "Data.HashMap.Internal", "./Data/HashMap/Internal", line, startCol,
      line,    endCol};
}
}  // namespace

const base::DataType& hashMapDataType() {
  static const base::NoDestroy<base::DataType> dt(
      base::DataType::algebraic("Data.HashMap.Internal.HashMap", {base::ConstrSpec{"fromList"}}));
  return *dt;
}

const base::Constructor& fromListConstr() {
  // Constructors are numbered from 1, so this picks fromList, the only one; the call builds the
  // data type first if needed.
  static const base::NoDestroy<base::Constructor> c(hashMapDataType().indexConstr(1));
  return *c;
}

void gunfoldFailure() { base::raise("gunfold", errorSite(335, 14, 19)); }

void cmpNonLeaf() {
  base::raise("cmp: Should never happen, leavesAndCollisions includes non Leaf / Collision",
              errorSite(489, 14, 19));
}

}  // namespace Data::HashMap::Internal::detail
