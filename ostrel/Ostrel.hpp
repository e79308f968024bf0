// URIs: the URI and authority records, the RFC 3986 character classes and grammar, the parse
// and test entry points, percent-encoding and normalisation, rendering with a masked password
// and delimiter repair, reference resolution and relative references, field lenses and URI
// literals checked at compile time.
#pragma once

#include "Ostrel/CharClass.hpp"
#include "Ostrel/Escape.hpp"
#include "Ostrel/Grammar.hpp"
#include "Ostrel/Lens.hpp"
#include "Ostrel/Parse.hpp"
#include "Ostrel/Render.hpp"
#include "Ostrel/Resolve.hpp"
#include "Ostrel/Static.hpp"
#include "Ostrel/Types.hpp"
