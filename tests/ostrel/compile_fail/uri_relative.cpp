// expect: "Invalid URI: /a"
// A relative reference is not a URI.
#include "Ostrel.hpp"

using namespace Ostrel;

URI value() { return "/a"_uri; }
