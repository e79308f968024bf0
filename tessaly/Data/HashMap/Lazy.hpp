// Module Data.HashMap.Lazy: the persistent hash map whose values are stored as given, possibly
// deferred (a value computed by a caller's function runs when it is first read).
// Re-exports; holds no code.
#pragma once

#include "Data/HashMap/Internal.hpp"
#include "Data/HashSet/Internal.hpp"

namespace Data::HashMap::Lazy {

using Data::HashMap::Internal::at;
using Data::HashMap::Internal::compose;
using Data::HashMap::Internal::delete_;
using Data::HashMap::Internal::difference;
using Data::HashMap::Internal::elems;
using Data::HashMap::Internal::empty;
using Data::HashMap::Internal::filter;
using Data::HashMap::Internal::filterWithKey;
using Data::HashMap::Internal::find;
using Data::HashMap::Internal::findWithDefault;
using Data::HashMap::Internal::foldl;
using Data::HashMap::Internal::foldl_;
using Data::HashMap::Internal::foldlWithKey;
using Data::HashMap::Internal::foldlWithKey_;
using Data::HashMap::Internal::foldMapWithKey;
using Data::HashMap::Internal::foldr;
using Data::HashMap::Internal::foldr_;
using Data::HashMap::Internal::foldrWithKey;
using Data::HashMap::Internal::foldrWithKey_;
using Data::HashMap::Internal::HashMap;
using Data::HashMap::Internal::intersection;
using Data::HashMap::Internal::isSubmapOf;
using Data::HashMap::Internal::isSubmapOfBy;
using Data::HashMap::Internal::keys;
using Data::HashMap::Internal::liftCompare;
using Data::HashMap::Internal::liftEq;
using Data::HashMap::Internal::liftHashWithSalt;
using Data::HashMap::Internal::liftRnf;
using Data::HashMap::Internal::lookup;
using Data::HashMap::Internal::lookupDefault;
using Data::HashMap::Internal::mapKeys;
using Data::HashMap::Internal::member;
using Data::HashMap::Internal::null;
using Data::HashMap::Internal::singleton;
using Data::HashMap::Internal::size;
using Data::HashMap::Internal::toList;
using Data::HashMap::Internal::traverseWithKey;
using Data::HashMap::Internal::union_;
using Data::HashMap::Internal::unions;

using Data::HashMap::Internal::adjust;
using Data::HashMap::Internal::alter;
using Data::HashMap::Internal::alterF;
using Data::HashMap::Internal::differenceWith;
using Data::HashMap::Internal::fromList;
using Data::HashMap::Internal::fromListWith;
using Data::HashMap::Internal::fromListWithKey;
using Data::HashMap::Internal::insert;
using Data::HashMap::Internal::insertWith;
using Data::HashMap::Internal::intersectionWith;
using Data::HashMap::Internal::intersectionWithKey;
using Data::HashMap::Internal::map;
using Data::HashMap::Internal::mapMaybe;
using Data::HashMap::Internal::mapMaybeWithKey;
using Data::HashMap::Internal::mapWithKey;
using Data::HashMap::Internal::unionWith;
using Data::HashMap::Internal::unionWithKey;
using Data::HashMap::Internal::update;
using Data::HashSet::Internal::keysSet;

}  // namespace Data::HashMap::Lazy
