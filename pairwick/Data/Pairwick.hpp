// Data.Pairwick: every alignment interface, its tables and operations, and the free
// operations built on them (salign, padZip, lpadZip, rpadZip, unzipDefault).
#pragma once

#include "Data/Pairwick/Internal.hpp"

namespace Data::Pairwick {
using Internal::Align;
using Internal::align;
using Internal::AlignDefaults;
using Internal::AlignType;
using Internal::alignWith;
using Internal::Halves;
using Internal::ialignWith;
using Internal::irepeat;
using Internal::izipWith;
using Internal::lpadZip;
using Internal::lpadZipWith;
using Internal::nil;
using Internal::padZip;
using Internal::padZipWith;
using Internal::Pairwick;
using Internal::PairwickDefaults;
using Internal::PairwickType;
using Internal::PairwickWithIndex;
using Internal::PairwickWithIndexDefaults;
using Internal::PairwickWithIndexType;
using Internal::Repeat;
using Internal::repeat;
using Internal::RepeatDefaults;
using Internal::RepeatType;
using Internal::RepeatWithIndex;
using Internal::RepeatWithIndexDefaults;
using Internal::RepeatWithIndexType;
using Internal::rpadZip;
using Internal::rpadZipWith;
using Internal::salign;
using Internal::These;
using Internal::Unalign;
using Internal::unalign;
using Internal::UnalignDefaults;
using Internal::UnalignType;
using Internal::unalignWith;
using Internal::Unzip;
using Internal::unzip;
using Internal::unzipDefault;
using Internal::UnzipDefaults;
using Internal::UnzipType;
using Internal::unzipWith;
using Internal::Zip;
using Internal::zip;
using Internal::ZipDefaults;
using Internal::ZipType;
using Internal::zipWith;
using Internal::ZipWithIndex;
using Internal::ZipWithIndexDefaults;
using Internal::ZipWithIndexType;
}  // namespace Data::Pairwick
