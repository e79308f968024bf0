// UUIDs: parse, render, build from words, and draw random version-4 UUIDs.
#include <cstdio>
#include <random>

#include "Data/Quorvid.hpp"
#include "qxbase/Random.hpp"

int main() {
  namespace Q = Data::Quorvid;
  auto u = Q::fromString("550e8400-e29b-41d4-a716-446655440000");
  // The dereferences below need a value in u, so a failed parse ends the program here with status
  // 1.
  if (!u) return 1;
  std::printf("parsed:   %s\n", Q::toString(*u).c_str());
  auto [a, b, c, d] = Q::toWords(*u);
  std::printf("words:    %08x %08x %08x %08x\n", a, b, c, d);
  std::printf("bad text: %s\n", Q::fromString("not-a-uuid") ? "parsed?" : "no parse");
  // The fixed seed gives the engine the same sequence of numbers on each run instead of a fresh
  // one.
  std::mt19937_64 engine(42);
  auto r = base::uniformM<Q::UUID>(engine);
  std::printf("random:   %s\n", Q::toString(r).c_str());
  std::printf("nil:      %s (null: %s)\n", Q::toString(Q::nil).c_str(),
              Q::null(Q::nil) ? "yes" : "no");
}
