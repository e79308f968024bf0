// expect: "Invalid URI: http://a b/c"
// A space is refused; the message quotes the literal as written.
#include "Ostrel.hpp"

using namespace Ostrel;

URI value() { return staticURI<"http://a b/c">(); }
