// Data.Align: the alignment interfaces and their operations (the same names as
// Data.Pairwick, indexed forms included).
#pragma once

#include "Data/Pairwick/Internal.hpp"

namespace Data::Align {
using ::Data::Pairwick::Internal::Align;
using ::Data::Pairwick::Internal::align;
using ::Data::Pairwick::Internal::AlignDefaults;
using ::Data::Pairwick::Internal::AlignType;
using ::Data::Pairwick::Internal::alignWith;
using ::Data::Pairwick::Internal::Halves;
using ::Data::Pairwick::Internal::ialignWith;
using ::Data::Pairwick::Internal::irepeat;
using ::Data::Pairwick::Internal::izipWith;
using ::Data::Pairwick::Internal::lpadZip;
using ::Data::Pairwick::Internal::lpadZipWith;
using ::Data::Pairwick::Internal::nil;
using ::Data::Pairwick::Internal::padZip;
using ::Data::Pairwick::Internal::padZipWith;
using ::Data::Pairwick::Internal::Pairwick;
using ::Data::Pairwick::Internal::PairwickDefaults;
using ::Data::Pairwick::Internal::PairwickType;
using ::Data::Pairwick::Internal::PairwickWithIndex;
using ::Data::Pairwick::Internal::PairwickWithIndexDefaults;
using ::Data::Pairwick::Internal::PairwickWithIndexType;
using ::Data::Pairwick::Internal::Repeat;
using ::Data::Pairwick::Internal::repeat;
using ::Data::Pairwick::Internal::RepeatDefaults;
using ::Data::Pairwick::Internal::RepeatType;
using ::Data::Pairwick::Internal::RepeatWithIndex;
using ::Data::Pairwick::Internal::RepeatWithIndexDefaults;
using ::Data::Pairwick::Internal::RepeatWithIndexType;
using ::Data::Pairwick::Internal::rpadZip;
using ::Data::Pairwick::Internal::rpadZipWith;
using ::Data::Pairwick::Internal::salign;
using ::Data::Pairwick::Internal::These;
using ::Data::Pairwick::Internal::Unalign;
using ::Data::Pairwick::Internal::unalign;
using ::Data::Pairwick::Internal::UnalignDefaults;
using ::Data::Pairwick::Internal::UnalignType;
using ::Data::Pairwick::Internal::unalignWith;
using ::Data::Pairwick::Internal::Unzip;
using ::Data::Pairwick::Internal::unzip;
using ::Data::Pairwick::Internal::unzipDefault;
using ::Data::Pairwick::Internal::UnzipDefaults;
using ::Data::Pairwick::Internal::UnzipType;
using ::Data::Pairwick::Internal::unzipWith;
using ::Data::Pairwick::Internal::Zip;
using ::Data::Pairwick::Internal::zip;
using ::Data::Pairwick::Internal::ZipDefaults;
using ::Data::Pairwick::Internal::ZipType;
using ::Data::Pairwick::Internal::zipWith;
using ::Data::Pairwick::Internal::ZipWithIndex;
using ::Data::Pairwick::Internal::ZipWithIndexDefaults;
using ::Data::Pairwick::Internal::ZipWithIndexType;
}  // namespace Data::Align
