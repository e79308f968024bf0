// Module Data.HashSet: the persistent hash set of elements with equality and hashing; the
// hash map with unit values. Re-exports; holds no code.
#pragma once

#include "Data/HashSet/Internal.hpp"

namespace Data::HashSet {

using Data::HashSet::Internal::delete_;
using Data::HashSet::Internal::difference;
using Data::HashSet::Internal::empty;
using Data::HashSet::Internal::filter;
using Data::HashSet::Internal::foldl;
using Data::HashSet::Internal::foldl_;
using Data::HashSet::Internal::foldr;
using Data::HashSet::Internal::foldr_;
using Data::HashSet::Internal::fromList;
using Data::HashSet::Internal::fromMap;
using Data::HashSet::Internal::HashSet;
using Data::HashSet::Internal::insert;
using Data::HashSet::Internal::intersection;
using Data::HashSet::Internal::isSubsetOf;
using Data::HashSet::Internal::keysSet;
using Data::HashSet::Internal::liftCompare;
using Data::HashSet::Internal::liftEq;
using Data::HashSet::Internal::liftHashWithSalt;
using Data::HashSet::Internal::liftRnf;
using Data::HashSet::Internal::map;
using Data::HashSet::Internal::member;
using Data::HashSet::Internal::null;
using Data::HashSet::Internal::singleton;
using Data::HashSet::Internal::size;
using Data::HashSet::Internal::toList;
using Data::HashSet::Internal::toMap;
using Data::HashSet::Internal::union_;
using Data::HashSet::Internal::unions;

}  // namespace Data::HashSet
