// Data.Pairwick.Indexed: the indexed alignment interfaces and their operations, the index
// first in every call of the caller's function (see Data/Pairwick/Internal/Classes.hpp).
#pragma once

#include "Data/Pairwick/Internal.hpp"

namespace Data::Pairwick::Indexed {
using Internal::ialignWith;
using Internal::irepeat;
using Internal::izipWith;
using Internal::PairwickWithIndex;
using Internal::PairwickWithIndexDefaults;
using Internal::PairwickWithIndexType;
using Internal::RepeatWithIndex;
using Internal::RepeatWithIndexDefaults;
using Internal::RepeatWithIndexType;
using Internal::ZipWithIndex;
using Internal::ZipWithIndexDefaults;
using Internal::ZipWithIndexType;
}  // namespace Data::Pairwick::Indexed
