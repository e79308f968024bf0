/*
 * Turns URI records back into text, repairs missing delimiters and extracts components without
 * them. Fields are expected to carry their own delimiters, so rendering is plain concatenation
 * plus "//"; rectify establishes that form for records built by hand. Rendering and showing mask
 * the password through appendMaskedUserInfo, but authority returns it in clear.
 */
#include "Ostrel/Render.hpp"

namespace Ostrel {

namespace detail {
namespace {

// Appends defaultUserInfoMap(userInfo) without building it first.
void appendMaskedUserInfo(std::string_view userInfo, std::string& out) {
  const std::size_t colon = userInfo.find(':');
  // Splitting at the first ':' hides everything after it: "bob:a:b@" gives "bob:...@", while
  // "bob:@" stays as it is. Empty text has no ':' and appends nothing.
  if (colon == std::string_view::npos || userInfo.substr(colon) == ":@") {
    out += userInfo;
    return;
  }
  out += userInfo.substr(0, colon);
  out += ":...@";
}

}  // namespace

void appendURI(const URI& u, std::string& out) {
  out += u.uriScheme;
  if (u.uriAuthority) {
    const URIAuth& a = *u.uriAuthority;
    out += "//";
    appendMaskedUserInfo(a.uriUserInfo, out);
    out += a.uriRegName;
    out += a.uriPort;
  }
  out += u.uriPath;
  out += u.uriQuery;
  out += u.uriFragment;
}

void appendURIAuth(int d, const URIAuth& a, std::string& out) {
  const std::string shown = defaultUserInfoMap(a.uriUserInfo);
  base::showRecord(d, out, "URIAuth", base::showField("uriUserInfo", shown),
                   base::showField("uriRegName", a.uriRegName),
                   base::showField("uriPort", a.uriPort));
}

}  // namespace detail

std::string defaultUserInfoMap(std::string_view userInfo) {
  std::string out;
  detail::appendMaskedUserInfo(userInfo, out);
  return out;
}

std::string ensureSuffix(std::string_view suffix, std::string_view s) {
  std::string out(s);
  if (!s.ends_with(suffix)) out += suffix;
  return out;
}

namespace {

// `s` with `prefix` in front, unless `s` is empty or already starts with it.
std::string ensureNonEmptyPrefix(char prefix, const std::string& s) {
  if (s.empty() || s.front() == prefix) return s;
  return prefix + s;
}

// Drops the first (`front`) or last UTF-8 character; the empty text stays empty.
std::string dropOne(const std::string& s, bool front) {
  auto continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
  };
  // Without this return, size() - 1 below would wrap around.
  if (s.empty()) return s;
  if (front) {
    std::size_t i = 1;
    while (i < s.size() && continuation(i)) ++i;
    return s.substr(i);
  }
  std::size_t j = s.size() - 1;
  while (j > 0 && continuation(j)) --j;
  return s.substr(0, j);
}

}  // namespace

URIAuth rectifyAuth(const URIAuth& a) {
  // The empty case is tested first because ensureSuffix would turn empty user information into
  // "@".
  return URIAuth{a.uriUserInfo.empty() ? std::string() : ensureSuffix("@", a.uriUserInfo),
                 a.uriRegName, ensureNonEmptyPrefix(':', a.uriPort)};
}

URI rectify(const URI& u) {
  std::optional<URIAuth> auth;
  if (u.uriAuthority) auth = rectifyAuth(*u.uriAuthority);
  return URI{ensureSuffix(":", u.uriScheme), std::move(auth), u.uriPath,
             ensureNonEmptyPrefix('?', u.uriQuery), ensureNonEmptyPrefix('#', u.uriFragment)};
}

std::string scheme(const URI& u) { return dropOne(u.uriScheme, false); }

std::string authority(const URI& u) {
  // An absent authority and one with three empty fields both give the empty text.
  if (!u.uriAuthority) return {};
  const URIAuth& a = *u.uriAuthority;
  return a.uriUserInfo + a.uriRegName + a.uriPort;
}

std::string path(const URI& u) { return u.uriPath; }
std::string query(const URI& u) { return dropOne(u.uriQuery, true); }
std::string fragment(const URI& u) { return dropOne(u.uriFragment, true); }

}  // namespace Ostrel
