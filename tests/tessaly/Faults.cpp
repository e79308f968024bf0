// The countdowns of tessaly/Faults.hpp, compiled once for the test files that inject faults.
#include "tessaly/Faults.hpp"

#include <utility>

#include "Data/HashMap/Internal/Node.hpp"

namespace tessaly_faults {

namespace {
// Opportunities left before the failing one; -1: off.
thread_local std::int64_t copyFuse = -1;
thread_local std::int64_t probeFuse = -1;

template <class Failure>
void tick(std::int64_t& fuse) {
  if (fuse < 0) return;
  if (fuse-- == 0) {
    fuse = -1;
    throw Failure{};
  }
}
}  // namespace

void tickCopy() { tick<KeyCopyFailed>(copyFuse); }
void tickProbe() { tick<KeyProbeFailed>(probeFuse); }

std::string name(Fault f) {
  switch (f) {
    case Fault::KeyCopy:
      return "key or value copy";
    case Fault::NodeAllocation:
      return "node allocation";
    case Fault::KeyProbe:
      return "key hash or ==";
  }
  return "?";
}

void arm(Fault f, std::int64_t n) {
  switch (f) {
    case Fault::KeyCopy:
      copyFuse = n;
      break;
    case Fault::KeyProbe:
      probeFuse = n;
      break;
    case Fault::NodeAllocation:
      Data::HashMap::Internal::detail::failNodeAllocationAfter(static_cast<std::uint64_t>(n));
      break;
  }
}

bool disarm(Fault f) {
  switch (f) {
    case Fault::KeyCopy:
      return std::exchange(copyFuse, -1) >= 0;
    case Fault::KeyProbe:
      return std::exchange(probeFuse, -1) >= 0;
    case Fault::NodeAllocation:
      return Data::HashMap::Internal::detail::disarmNodeAllocationFailure();
  }
  return false;
}

}  // namespace tessaly_faults
