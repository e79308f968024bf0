#include "Data/Holmcat/Internal/Core.hpp"

namespace Data::Holmcat::Internal::detail {
namespace {
base::CallSite site(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "holmcat", "Data.Holmcat.Internal", "./Data/Holmcat/Internal", line, startCol,
      line,    endCol};
}
}  // namespace

void headEmpty() { base::raise("Data.Holmcat.head: empty Holmcat", site(385, 9, 14)); }
void tailEmpty() { base::raise("Data.Holmcat.tail: empty Holmcat", site(408, 9, 14)); }
void stimesNegative() {
  base::raise("Data.Holmcat.stimes: negative multiplier", site(674, 11, 16));
}
}  // namespace Data::Holmcat::Internal::detail
