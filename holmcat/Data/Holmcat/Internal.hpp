// Data.Holmcat.Internal: the difference list Holmcat<A> (Internal/Core.hpp) and its
// interface tables (Internal/Instances.hpp).
#pragma once

#include "Data/Holmcat/Internal/Core.hpp"
#include "Data/Holmcat/Internal/Instances.hpp"
