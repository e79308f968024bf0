#include "Data/Holmcat/Internal/Core.hpp"

namespace Data::Holmcat::Internal::detail {
namespace {
base::CallSite site(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "holmcat", "Data.Holmcat.Internal", "./Data/Holmcat/Internal", line, startCol,
      line,    endCol};
}
thread_local std::vector<WalkItem> spareWalkStack;
thread_local bool spareTaken = false;
// Larger stacks are released rather than kept for the next walk.
constexpr std::size_t keptWalkStack = std::size_t(1) << 22;
}  // namespace

std::vector<WalkItem> takeWalkStack(bool& owner) noexcept {
  owner = !spareTaken;
  if (!owner) return {};
  spareTaken = true;
  return std::move(spareWalkStack);
}

void giveBackWalkStack(std::vector<WalkItem>&& st, bool owner) noexcept {
  if (!owner) return;
  st.clear();
  if (st.capacity() <= keptWalkStack) spareWalkStack = std::move(st);
  spareTaken = false;
}

void headEmpty() { base::raise("Data.Holmcat.head: empty Holmcat", site(385, 9, 14)); }
void tailEmpty() { base::raise("Data.Holmcat.tail: empty Holmcat", site(408, 9, 14)); }
void stimesNegative() {
  base::raise("Data.Holmcat.stimes: negative multiplier", site(674, 11, 16));
}
}  // namespace Data::Holmcat::Internal::detail
