// Rigget: the strict list List<A> (Rigget/Core.hpp: the type, its constructors Cons and Nil
// and its operations, most with a reversed-order form that saves a pass), its container
// tables (Rigget/Instances.hpp) and its value tables, text forms and reflection
// (Rigget/Value.hpp).
#pragma once

#include "Rigget/Core.hpp"
#include "Rigget/Instances.hpp"
#include "Rigget/Value.hpp"
