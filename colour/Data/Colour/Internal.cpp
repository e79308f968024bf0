// The failure of repeated combining with a count below 1.
#include "Data/Colour/Internal.hpp"

#include "qxbase/Error.hpp"

namespace Data::Colour::Internal::detail {

void stimesNotPositive() { base::raise("stimes: positive multiplier expected"); }

}  // namespace Data::Colour::Internal::detail
