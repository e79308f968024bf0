// Reference resolution (RFC 3986 section 5.2, strict and non-strict), the path operations it
// is built from (dot-segment removal, splitting paths), and the converse: a reference that
// names a target relative to a base.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ostrel/Types.hpp"

namespace Ostrel {

// The path with its "." and ".." segments removed. A path that starts with '/' keeps that
// '/' and gives the result of RFC 3986 section 5.2.4; for a relative path a ".." that removes
// the first segment leaves no '/' in front ("a/.." gives the empty path, "a/../../b" gives
// "b"). Only whole segments are dot segments; empty segments are kept and popped like others.
std::string removeDotSegments(std::string_view path);

// (directory, name): the path up to and including its last '/', and the rest.
std::pair<std::string, std::string> splitLast(std::string_view path);

// (first segment with its '/', rest): split after the first '/'; without one, the whole path
// and the empty text.
std::pair<std::string, std::string> splitFirstSegment(std::string_view path);

// The segments of the URI's path without slashes: a leading '/' gives no empty first segment
// and a trailing '/' no empty last one; other empty segments (from "//") stay.
std::vector<std::string> pathSegments(const URI& u);

// The target of resolving `ref` against `base` (RFC 3986 section 5.2.2, strict: a reference
// with a scheme is taken as it is). A component counts as defined when its stored text is not
// empty. Dot segments are removed from the target path, also when it comes from the base.
URI relativeTo(const URI& ref, const URI& base);

// relativeTo, except that a reference whose scheme text equals the base's (exactly, ':'
// included) is resolved as if it had no scheme.
URI nonStrictRelativeTo(const URI& ref, const URI& base);

// A reference that names `target` relative to `base`: the components shared with the base
// are dropped, and a path below a shared first segment is written with "../" steps. The
// result always resolves against `base` (relativeTo) back to `target`, up to dot segments in
// the path and an empty path under an authority standing for "/"; where the shortest form
// would not, the nearest longer one that does is returned (see docs/ostrel.md).
URI relativeFrom(const URI& target, const URI& base);

}  // namespace Ostrel
