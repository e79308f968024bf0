// The unchecked constructors of compact text: the caller guarantees well-formed UTF-8.
#pragma once

#include "Data/Brevetta/Internal/Core.hpp"

namespace Data::Brevetta::Unsafe {

using Internal::fromByteStringUnsafe;
using Internal::fromShortByteStringUnsafe;

}  // namespace Data::Brevetta::Unsafe
