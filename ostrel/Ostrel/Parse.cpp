/*
 * Turns text into URI records, or only tests it, by matching one grammar rule against the whole
 * text. A match yields offsets; parseWith passes them to uriFromSpans, which copies the slices
 * into a record, while the boolean tests stop at the match and build no record.
 * normalizePathSegments makes the round trip of parsing, rewriting the path and rendering.
 */
#include "Ostrel/Parse.hpp"

#include "Ostrel/Grammar.hpp"
#include "Ostrel/Resolve.hpp"

namespace Ostrel {

namespace G = grammar;

URI detail::uriFromSpans(std::string_view s, const G::UriSpans& sp) {
  URI u;
  u.uriScheme.assign(s.substr(0, sp.schemeEnd));
  if (sp.authority) {
    const std::size_t start = sp.schemeEnd + 2;
    u.uriAuthority.emplace();
    u.uriAuthority->uriUserInfo.assign(s.substr(start, sp.userInfoEnd - start));
    u.uriAuthority->uriRegName.assign(s.substr(sp.userInfoEnd, sp.hostEnd - sp.userInfoEnd));
    u.uriAuthority->uriPort.assign(s.substr(sp.hostEnd, sp.pathStart - sp.hostEnd));
  }
  u.uriPath.assign(s.substr(sp.pathStart, sp.pathEnd - sp.pathStart));
  u.uriQuery.assign(s.substr(sp.pathEnd, sp.queryEnd - sp.pathEnd));
  u.uriFragment.assign(s.substr(sp.queryEnd, sp.fragmentEnd - sp.queryEnd));
  return u;
}

namespace {

template <class Rule>
std::optional<URI> parseWith(Rule rule, std::string_view text) {
  const std::optional<G::UriSpans> spans = G::matchWhole(rule, text);
  if (!spans) return std::nullopt;
  return detail::uriFromSpans(text, *spans);
}

// Each lambda has its own type, so parseWith is instantiated separately for each rule.
constexpr auto uriRule = [](std::string_view s, std::size_t i, G::UriSpans& out) {
  return G::uri(s, i, out);
};
constexpr auto uriReferenceRule = [](std::string_view s, std::size_t i, G::UriSpans& out) {
  return G::uriReference(s, i, out);
};
constexpr auto relativeRefRule = [](std::string_view s, std::size_t i, G::UriSpans& out) {
  return G::relativeRef(s, i, out);
};
constexpr auto absoluteURIRule = [](std::string_view s, std::size_t i, G::UriSpans& out) {
  return G::absoluteURI(s, i, out);
};

}  // namespace

std::optional<URI> parseURI(std::string_view text) { return parseWith(uriRule, text); }
std::optional<URI> parseURIReference(std::string_view text) {
  return parseWith(uriReferenceRule, text);
}
std::optional<URI> parseRelativeReference(std::string_view text) {
  return parseWith(relativeRefRule, text);
}
std::optional<URI> parseAbsoluteURI(std::string_view text) {
  return parseWith(absoluteURIRule, text);
}
std::optional<URI> parseabsoluteURI(std::string_view text) { return parseAbsoluteURI(text); }

bool isURI(std::string_view text) noexcept { return G::matchWhole(uriRule, text).has_value(); }
bool isURIReference(std::string_view text) noexcept {
  return G::matchWhole(uriReferenceRule, text).has_value();
}
bool isRelativeReference(std::string_view text) noexcept {
  return G::matchWhole(relativeRefRule, text).has_value();
}
bool isAbsoluteURI(std::string_view text) noexcept {
  return G::matchWhole(absoluteURIRule, text).has_value();
}

bool isIPv4address(std::string_view text) noexcept { return G::matchesWhole(G::IPv4address, text); }
bool isIPv6address(std::string_view text) noexcept { return G::matchesWhole(G::IPv6address, text); }

std::string normalizePathSegments(std::string_view text) {
  std::optional<URI> u = parseURI(text);
  // A relative reference has no scheme and so ends here: "a/../b" comes back as it is.
  if (!u) return std::string(text);
  u->uriPath = removeDotSegments(u->uriPath);
  return base::show(*u);
}

}  // namespace Ostrel
