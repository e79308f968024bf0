// URIs: parse references, look at their parts, render them with the password masked, test
// addresses, normalise a path, resolve a reference, escape and unescape a component; a
// literal checked at compile time, updated through a lens.
#include <cstdio>
#include <string>

#include "Ostrel.hpp"

int main() {
  const auto u = Ostrel::parseURI("https://alice:secret@example.com:8443/a/./b/../c?q=1#top");
  if (!u) return 1;
  std::printf("scheme:    %s\n", u->uriScheme.c_str());
  std::printf("host:      %s\n", u->uriAuthority->uriRegName.c_str());
  std::printf("port:      %s\n", u->uriAuthority->uriPort.c_str());
  std::printf("path:      %s\n", u->uriPath.c_str());
  std::printf("shown:     %s\n", base::show(*u).c_str());
  std::printf("authority: %s\n", base::show(*u->uriAuthority).c_str());
  std::printf("normal:    %s\n", Ostrel::normalizePathSegments("http://h/a/./b/../c?x").c_str());
  const auto rel = Ostrel::parseURIReference("../d?e#f");
  std::printf("relative:  path %s, query %s\n", rel->uriPath.c_str(), rel->uriQuery.c_str());
  const Ostrel::URI target = Ostrel::relativeTo(*rel, *u);
  std::printf("resolved:  %s\n", base::show(target).c_str());
  std::printf("back:      %s\n", base::show(Ostrel::relativeFrom(target, *u)).c_str());
  const std::string esc =
      Ostrel::escapeURIString(Ostrel::isUnreserved, "caf\xC3\xA9 & cr\xC3\xA8me");
  std::printf("escaped:   %s -> %s\n", esc.c_str(), Ostrel::unEscapeString(esc).c_str());
  std::printf("refused:   %s\n", Ostrel::isURIReference("http://[::1/") ? "no" : "yes");
  std::printf("addresses: %d %d %d\n", Ostrel::isIPv4address("10.0.0.1"),
              Ostrel::isIPv6address("fe80::1"), Ostrel::isIPv6address("fe80::1%25eth0"));
  using namespace Ostrel::literals;
  const Ostrel::URI home = "https://example.com/index.html"_uri;  // "/a"_uri would not compile
  const Ostrel::URI moved = Ostrel::set(Ostrel::uriPathLens, std::string("/about"), home);
  std::printf("literal:   %s -> %s\n", base::show(home).c_str(), base::show(moved).c_str());
}
