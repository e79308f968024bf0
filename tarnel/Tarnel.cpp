#include "Tarnel.hpp"

#include <cstddef>
#include <new>
#include <vector>

namespace Tarnel::detail {

int& readDepth() noexcept {
  thread_local int depth = 0;
  return depth;
}

int& walkNesting() noexcept {
  thread_local int depth = 0;
  return depth;
}

namespace {
struct WalkBlocks {
  std::vector<void*> kept;
  ~WalkBlocks() {
    for (void* b : kept) ::operator delete(b);
  }
};
WalkBlocks& walkBlocks() noexcept {
  thread_local WalkBlocks blocks;
  return blocks;
}
constexpr std::size_t keptBlocks = (std::size_t{4} << 20) / walkBlockBytes;
}  // namespace

void* takeWalkBlock() {
  std::vector<void*>& kept = walkBlocks().kept;
  if (kept.empty()) return ::operator new(walkBlockBytes);
  void* b = kept.back();
  kept.pop_back();
  return b;
}

void giveWalkBlock(void* block) noexcept {
  std::vector<void*>& kept = walkBlocks().kept;
  if (kept.size() < keptBlocks) {
    try {
      kept.push_back(block);
      return;
    } catch (...) {
    }
  }
  ::operator delete(block);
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
