/*
 * Raises the strict map's internal failures out of line: each function the header's templates call
 * pairs a fixed message with a fixed source position.
 */
#include "Data/HashMap/Internal/Strict.hpp"

namespace Data::HashMap::Internal::Strict::detail {

namespace {
base::CallSite errorSite(int line, int startCol, int endCol) {
  return base::CallSite{"error",
                        "tessaly",
                        "Data.HashMap.Internal.Strict",
                        "./Data/HashMap/Internal/Strict",
                        line,
                        startCol,
                        line,
                        endCol};
}
}  // namespace

void hitTestBottom() {
  base::raise("Data.HashMap.alterF internal error: hit test_bottom", errorSite(353, 15, 20));
}

void hitBogus() {
  base::raise("Data.HashMap.alterF internal error: hit bogus#", errorSite(356, 12, 17));
}

void hitImpossibleAdjust() {
  base::raise("Data.HashMap.alterF internal error: impossible adjust", errorSite(359, 20, 25));
}

// Reached from leafHash for a node neither Leaf nor Collision, and from mergeDifferentHashes when
// the masks still match at shift 64 or more.
void leafHashCode() { base::raise("leafHashCode", errorSite(529, 22, 27)); }

}  // namespace Data::HashMap::Internal::Strict::detail
