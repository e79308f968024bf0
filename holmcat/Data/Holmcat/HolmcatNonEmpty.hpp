// Data.Holmcat.HolmcatNonEmpty: the non-empty difference list and its tables.
#pragma once

#include "Data/Holmcat/HolmcatNonEmpty/Internal.hpp"

namespace Data::Holmcat::HolmcatNonEmpty {
using Internal::append;
using Internal::cons;
using Internal::fromList;
using Internal::fromNonEmpty;
using Internal::fromString;
using Internal::head;
using Internal::HolmcatNonEmpty;
using Internal::map;
using Internal::max;
using Internal::min;
using Internal::singleton;
using Internal::snoc;
using Internal::tail;
using Internal::toHolmcat;
using Internal::toList;
using Internal::toNonEmpty;
using Internal::unfoldr;
}  // namespace Data::Holmcat::HolmcatNonEmpty
