#include "Tarnel.hpp"

namespace Tarnel::detail {

int& readDepth() noexcept {
  thread_local int depth = 0;
  return depth;
}

int& walkNesting() noexcept {
  thread_local int depth = 0;
  return depth;
}

const base::DataType& fixDataType() {
  static const base::DataType dt =
      base::DataType::algebraic("Tarnel.Fix", {base::ConstrSpec{"Fix", {"unFix"}}});
  return dt;
}

base::TypeRep fixTypeRep(base::TypeRep layerKind) {
  return base::TypeRep(base::TyCon{"tarnel", "Tarnel", "Fix"}, {std::move(layerKind)});
}

}  // namespace Tarnel::detail

namespace Tarnel::detail {

void eagerMappingNeeded() {
  base::raise(
      "Tarnel: a strict fold needs a layer mapping that calls its function at once for every "
      "element");
}

}  // namespace Tarnel::detail
