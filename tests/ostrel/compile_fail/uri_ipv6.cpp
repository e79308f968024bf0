// expect: "Invalid URI: s://[::1::2]/"
// An IPv6 address with two "::".
#include "Ostrel.hpp"

using namespace Ostrel;

URI value() { return "s://[::1::2]/"_uri; }
