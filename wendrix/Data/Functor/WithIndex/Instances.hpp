// The indexed mapping, folding and traversal tables (base::FunctorWithIndex,
// FoldableWithIndex, TraversableWithIndex) of the one-element tuple base::Solo and the tagged
// value base::Tagged (index: the unit value) and of the hash map (index: the key).
#pragma once

#include "Data/Functor/WithIndex/Instances/HashMap.hpp"
#include "Data/Functor/WithIndex/Instances/Unit.hpp"
