// Rendering a URI record back to text: the components concatenated as stored, the user
// information passed through a mapping (by default one that masks a password).
#pragma once

#include <concepts>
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
template <class F>
  requires std::invocable<F&, const std::string&>
void appendURIWith(F&& userInfoMap, const URI& u, std::string& out) {
  out += u.uriScheme;
  if (u.uriAuthority) {
    const URIAuth& a = *u.uriAuthority;
    out += "//";
    if (!a.uriUserInfo.empty()) out += userInfoMap(a.uriUserInfo);
    out += a.uriRegName;
    out += a.uriPort;
  }
  out += u.uriPath;
  out += u.uriQuery;
  out += u.uriFragment;
}

// The URI text with the user information mapped by `userInfoMap`.
template <class F>
  requires std::invocable<F&, const std::string&> std::string uriToString(F&& userInfoMap,
                                                                          const URI& u) {
    std::string out;
    appendURIWith(userInfoMap, u, out);
    return out;
  }

}  // namespace Ostrel
