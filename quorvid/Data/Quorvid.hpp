// UUIDs: the 128-bit identifier, its word and byte forms, its canonical 36-character text
// form and random version-4 UUIDs. Brings the public names of Data::Quorvid::Internal in.
#pragma once

#include "Data/Quorvid/Internal.hpp"

namespace Data::Quorvid {

using Internal::UUID;

using Internal::fromWords;
using Internal::fromWords64;
using Internal::nil;
using Internal::null;
using Internal::toWords;
using Internal::toWords64;

using Internal::fromByteString;
using Internal::toByteString;
using Internal::toList;

using Internal::fromASCIIBytes;
using Internal::fromLazyASCIIBytes;
using Internal::fromString;
using Internal::fromText;
using Internal::toASCIIBytes;
using Internal::toLazyASCIIBytes;
using Internal::toString;
using Internal::toText;

}  // namespace Data::Quorvid
