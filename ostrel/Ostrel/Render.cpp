#include "Ostrel/Render.hpp"

namespace Ostrel {

namespace detail {
namespace {

// Appends defaultUserInfoMap(userInfo) without building it first.
void appendMaskedUserInfo(std::string_view userInfo, std::string& out) {
  const std::size_t colon = userInfo.find(':');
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

}  // namespace Ostrel
