// Built by a plain compiler command with the flags of the installed pkg-config file alone:
//   c++ pkgconfig.cpp $(pkg-config --cflags --libs qx-ostrel)
// Exits non-zero when a result is not the expected one.
#include <cstdio>
#include <string>

#include "Ostrel.hpp"

static_assert(__cplusplus >= 202002L, "qx-ostrel.pc must bring C++20 to its users");

int main() {
  using namespace Ostrel::literals;
  const auto uri = Ostrel::parseURI("https://me:pw@example.com/a?b#c");
  const std::string shown = uri ? base::show(*uri) : "none";
  const std::string literal = base::show("s://h/a"_uri);
  const bool ok = uri && uri->uriAuthority->uriRegName == "example.com" &&
                  shown == "https://me:...@example.com/a?b#c" && literal == "s://h/a";
  std::printf("%-8s ostrel through pkg-config: %s %s\n", ok ? "ok" : "FAILED", shown.c_str(),
              literal.c_str());
  return ok ? 0 : 1;
}
