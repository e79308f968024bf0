// The one instantiation of RapidCheck's property runner that every property run through
// expectProperty shares.
#include "support/Property.hpp"

namespace testsupport::detail {

bool runProperty(const char* law, const base::Fn<void()>& property) {
  return rc::check(law, [&property] { property(); });
}

}  // namespace testsupport::detail
