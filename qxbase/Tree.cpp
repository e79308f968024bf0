// Non-generic pieces of base::Tree: the per-thread nesting count of its reader.
#include "qxbase/Tree.hpp"

namespace base::detail {

int& treeReadDepth() noexcept {
  static thread_local int depth = 0;
  return depth;
}

}  // namespace base::detail
