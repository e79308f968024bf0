// Data.Brevetta.Internal: the compact text type Brevetta and all of its operations, in parts:
// Core (the value, construction, conversion, encoding, serialisation), Literal (compile-time
// checked literals in static storage), Instances (equality, ordering, hashing, combining, text
// forms), Slice (indexing, splitting, affixes), Fold (folds, searches, splitting by a
// predicate), Build (texts built from texts and characters) and Reflect (reflection and
// compile-time embedding).
#pragma once

#include "Data/Brevetta/Internal/Build.hpp"
#include "Data/Brevetta/Internal/Core.hpp"
#include "Data/Brevetta/Internal/Fold.hpp"
#include "Data/Brevetta/Internal/Instances.hpp"
#include "Data/Brevetta/Internal/Literal.hpp"
#include "Data/Brevetta/Internal/Reflect.hpp"
#include "Data/Brevetta/Internal/Slice.hpp"
