// The fault names and the arming of tessaly/Faults.hpp: the copy and probe faults are the
// shared fixture's Copy and Compare points, the node allocations the map's own hook.
#include "tessaly/Faults.hpp"

#include "Data/HashMap/Internal/Node.hpp"

namespace tessaly_faults {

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
      faults::arm(faults::Point::Copy, n);
      break;
    case Fault::KeyProbe:
      faults::arm(faults::Point::Compare, n);
      break;
    case Fault::NodeAllocation:
      Data::HashMap::Internal::detail::failNodeAllocationAfter(static_cast<std::uint64_t>(n));
      break;
  }
}

bool disarm(Fault f) {
  switch (f) {
    case Fault::KeyCopy:
      return faults::disarm(faults::Point::Copy);
    case Fault::KeyProbe:
      return faults::disarm(faults::Point::Compare);
    case Fault::NodeAllocation:
      return Data::HashMap::Internal::detail::disarmNodeAllocationFailure();
  }
  return false;
}

}  // namespace tessaly_faults
