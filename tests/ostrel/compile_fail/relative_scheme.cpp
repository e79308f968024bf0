// expect: "Invalid relative reference: foo:bar"
// A text that starts with a scheme is not a relative reference.
#include "Ostrel.hpp"

using namespace Ostrel;

URI value() { return "foo:bar"_relativeReference; }
