// Data.Brevetta.Internal: the compact text type Brevetta and all of its operations, in parts:
// Core (the value, construction, conversion, encoding, serialisation) and Literal (compile-time
// checked literals in static storage).
#pragma once

#include "Data/Brevetta/Internal/Core.hpp"
#include "Data/Brevetta/Internal/Literal.hpp"
