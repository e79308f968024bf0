#include "qxbase/Functors.hpp"

namespace base::detail {

void absurdReached() { raise("absurd"); }

}  // namespace base::detail
