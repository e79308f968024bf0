// Data.Holmcat.Unsafe: the raw constructor UnsafeHolmcat, which wraps any function from a
// tail to a list unchecked, and the field unsafeApplyHolmcat.
#pragma once

#include "Data/Holmcat/Internal.hpp"

namespace Data::Holmcat::Unsafe {
using Internal::Holmcat;
using Internal::unsafeApplyHolmcat;
using Internal::UnsafeHolmcat;
}  // namespace Data::Holmcat::Unsafe
