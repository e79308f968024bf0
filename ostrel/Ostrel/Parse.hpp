// The parse and test entry points: each runs one grammar rule over the whole text and
// accepts the text only when the rule succeeds and nothing is left over. None fails: a
// rejected text gives the empty result or false, and the reason is not reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Ostrel/Grammar.hpp"
#include "Ostrel/Types.hpp"

namespace Ostrel {

// URI = scheme ":" hier-part [ "?" query ] [ "#" fragment ].
std::optional<URI> parseURI(std::string_view text);
// URI-reference = URI / relative-ref.
std::optional<URI> parseURIReference(std::string_view text);
// relative-ref: no scheme; a text that begins with a scheme and ':' is refused.
std::optional<URI> parseRelativeReference(std::string_view text);
// absolute-URI = scheme ":" hier-part [ "?" query ]: no fragment.
std::optional<URI> parseAbsoluteURI(std::string_view text);
// The same operation as parseAbsoluteURI under its second name.
std::optional<URI> parseabsoluteURI(std::string_view text);

bool isURI(std::string_view text) noexcept;
bool isURIReference(std::string_view text) noexcept;
bool isRelativeReference(std::string_view text) noexcept;
bool isAbsoluteURI(std::string_view text) noexcept;

// A dotted IPv4 address alone (leading zeros allowed, octets at most 255).
bool isIPv4address(std::string_view text) noexcept;
// An IPv6 address alone: no brackets and no zone.
bool isIPv6address(std::string_view text) noexcept;

// Parses the text as parseURI does; when it is a URI, removes the dot segments of its path
// and renders it as its text form does (so a password comes back masked); otherwise returns
// the text unchanged.
std::string normalizePathSegments(std::string_view text);

namespace detail {
// The record cut from s along spans the grammar found in it (by a top rule over all of s).
URI uriFromSpans(std::string_view s, const grammar::UriSpans& spans);
}  // namespace detail

}  // namespace Ostrel
