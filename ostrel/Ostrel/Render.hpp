// Rendering a URI record back to text: the components concatenated as stored, the user
// information passed through a mapping (by default one that masks a password).
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "Ostrel/Types.hpp"

namespace Ostrel {

// The user information with a password masked: split at the first ':'; unchanged when there
// is no ':' or when the part from the ':' on is ":@" (an empty password); otherwise the part
// before the ':' followed by ":...@".
std::string defaultUserInfoMap(std::string_view userInfo);

// Appends the URI text: the scheme; when an authority is present "//", the user information
// mapped by `userInfoMap` (not called for empty user information), host and port; then path,
// query and fragment, each exactly as stored, with no delimiter added.
// Appends the authority text: nothing when absent; else "//", the user information mapped by
// `userInfoMap` (not called for empty user information), the host and the port.
template <class F>
  requires std::invocable<F&, const std::string&>
void appendURIAuthWith(F&& userInfoMap, const std::optional<URIAuth>& auth, std::string& out) {
  if (!auth) return;
  out += "//";
  if (!auth->uriUserInfo.empty()) out += userInfoMap(auth->uriUserInfo);
  out += auth->uriRegName;
  out += auth->uriPort;
}

// Appends the URI text: the scheme, the authority as appendURIAuthWith writes it, then path,
// query and fragment, each exactly as stored, with no delimiter added.
template <class F>
  requires std::invocable<F&, const std::string&>
void appendURIWith(F&& userInfoMap, const URI& u, std::string& out) {
  out += u.uriScheme;
  Ostrel::appendURIAuthWith(userInfoMap, u.uriAuthority, out);
  out += u.uriPath;
  out += u.uriQuery;
  out += u.uriFragment;
}

// The URI text with the user information mapped by `userInfoMap`.
template <class F>
  requires std::invocable<F&, const std::string&> std::string uriToString(F&& userInfoMap,
                                                                          const URI& u) {
    std::string out;
    Ostrel::appendURIWith(userInfoMap, u, out);
    return out;
  }

// The authority text ("//" included; empty when absent) with the user information mapped.
template <class F>
  requires std::invocable<F&, const std::string&> std::string uriAuthToString(
      F&& userInfoMap, const std::optional<URIAuth>& auth) {
    std::string out;
    Ostrel::appendURIAuthWith(userInfoMap, auth, out);
    return out;
  }

// `s` unchanged when it ends with `suffix`, else `s` followed by `suffix`.
std::string ensureSuffix(std::string_view suffix, std::string_view s);

// The authority with missing delimiters added: '@' after non-empty user information, ':'
// before a non-empty port.
URIAuth rectifyAuth(const URIAuth& a);

// The URI with missing delimiters added: the scheme always ends with ':' (an empty scheme
// becomes ":"), a non-empty query starts with '?', a non-empty fragment with '#', and the
// authority is repaired by rectifyAuth.
URI rectify(const URI& u);

// True when the scheme is not empty.
inline bool uriIsAbsolute(const URI& u) noexcept { return !u.uriScheme.empty(); }
// True when the scheme is empty.
inline bool uriIsRelative(const URI& u) noexcept { return u.uriScheme.empty(); }

// Components without their delimiters: the scheme without its last character, the authority
// as stored without "//" (and unmasked), the path, the query without its first character and
// the fragment without its first character; each empty when the component is.
std::string scheme(const URI& u);
std::string authority(const URI& u);
std::string path(const URI& u);
std::string query(const URI& u);
std::string fragment(const URI& u);

}  // namespace Ostrel
