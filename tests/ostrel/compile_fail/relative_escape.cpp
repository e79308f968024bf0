// expect: "Invalid relative reference: //h/%zz"
// A broken percent-escape.
#include "Ostrel.hpp"

using namespace Ostrel;

URI value() { return staticRelativeReference<"//h/%zz">(); }
