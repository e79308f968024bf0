// Path operations of reference resolution: removal of "." and ".." segments.
#pragma once

#include <string>
#include <string_view>

namespace Ostrel {

// The path with its "." and ".." segments removed. A path that starts with '/' keeps that
// '/' and gives the result of RFC 3986 section 5.2.4; for a relative path a ".." that removes
// the first segment leaves no '/' in front ("a/.." gives the empty path, "a/../../b" gives
// "b"). Only whole segments are dot segments; empty segments are kept and popped like others.
std::string removeDotSegments(std::string_view path);

}  // namespace Ostrel
