// The indexed mapping, folding and traversal tables (base::FunctorWithIndex,
// FoldableWithIndex, TraversableWithIndex) of the one-element tuple base::Solo and the tagged
// value base::Tagged (index: the unit value) and of the hash map (index: the key). The boxed
// vector base::Vector carries its indexed tables beside its type (qxbase/Vector.hpp, index
// std::size_t counted from 0); this module brings them in with the others.
#pragma once

#include "Data/Functor/WithIndex/Instances/HashMap.hpp"
#include "Data/Functor/WithIndex/Instances/Unit.hpp"
#include "qxbase/Vector.hpp"
