// Data.Holmcat: the difference list Holmcat<A> with its operations and interface tables;
// the raw constructor and field are in Data/Holmcat/Unsafe.hpp.
#pragma once

#include "Data/Holmcat/Internal.hpp"

namespace Data::Holmcat {
using Internal::append;
using Internal::apply;
using Internal::concat;
using Internal::Cons;
using Internal::cons;
using Internal::deferred;
using Internal::empty;
using Internal::foldr;
using Internal::forEach;
using Internal::fromList;
using Internal::fromString;
using Internal::head;
using Internal::Holmcat;
using Internal::intercalate;
using Internal::map;
using Internal::mplus;
using Internal::mzero;
using Internal::Nil;
using Internal::replicate;
using Internal::singleton;
using Internal::snoc;
using Internal::stimes;
using Internal::tail;
using Internal::toList;
using Internal::toVector;
using Internal::unfoldr;
}  // namespace Data::Holmcat
