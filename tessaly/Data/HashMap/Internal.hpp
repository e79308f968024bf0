// Module Data.HashMap.Internal: the persistent hash map, a hash array mapped trie, with every
// operation on it. This header holds no code; it gathers the module's parts:
//   Internal/Node.hpp       the node kinds, hash slicing and node storage
//   Internal/Core.hpp       lookup, insertion, deletion, alteration and building
//   Internal/Walk.hpp       mapping, folding, traversal and filtering
//   Internal/Merge.hpp      union, intersection, difference, composition and submap tests
//   Internal/Instances.hpp  the interface implementations (equality, ordering, hashing, text)
// Internal/Array.hpp (the small arrays), Internal/List.hpp (collision-list helpers),
// Internal/Strict.hpp (the value-strict operations) and Internal/Debug.hpp (the invariant
// checker) are modules of their own.
#pragma once

#include "Data/HashMap/Internal/Core.hpp"
#include "Data/HashMap/Internal/Instances.hpp"
#include "Data/HashMap/Internal/Merge.hpp"
#include "Data/HashMap/Internal/Walk.hpp"
