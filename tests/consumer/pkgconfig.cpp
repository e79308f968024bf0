// Built by a plain compiler command with the flags of the installed pkg-config file, which
// leave the language standard to the command: C++20, and C++23 where the compiler has it,
//   c++ -std=c++20 pkgconfig.cpp $(pkg-config --cflags --libs qx-ostrel)
//   c++ -std=c++23 -DCONSUMER_CXX23 pkgconfig.cpp $(pkg-config --cflags --libs qx-ostrel)
// Exits non-zero when a result is not the expected one.
#include <cstdio>
#include <string>

#include "Ostrel.hpp"

static_assert(__cplusplus >= 202002L, "the qx headers need C++20 or later");

#ifdef CONSUMER_CXX23
// The command's standard wins: no -std in the pkg-config flags turns it back to C++20.
#include <utility>
static_assert(__cplusplus > 202002L, "the pkg-config flags override the command's -std=c++23");
enum class Level { cxx23 = 23 };
static_assert(std::to_underlying(Level::cxx23) == 23);
#endif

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
