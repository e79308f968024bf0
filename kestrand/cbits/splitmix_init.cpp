// The seed source of the generators: 8 bytes of kernel entropy, or a fixed seed when the
// kernel call fails. It keeps no state and may be called from any thread.
#include <unistd.h>

#include <cstdint>

#include "System/Random/SplitMix/Init.hpp"

extern "C" std::uint64_t splitmix_init(void) {
  std::uint64_t seed;
  if (getentropy(&seed, sizeof seed) == 0) return seed;
  return 0xfeed1000;
}
