// expect: "Invalid URI: "
// The empty text is not a URI: the message ends after the colon.
#include "Ostrel.hpp"

using namespace Ostrel;

URI value() { return ""_uri; }
