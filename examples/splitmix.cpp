// Splittable random generators: seed, draw, split, and draw from the process-wide generator.
#include <cstdio>

#include "System/Random/SplitMix.hpp"
#include "qxbase/Show.hpp"

int main() {
  using namespace System::Random::SplitMix;
  SMGen g = mkSMGen(42);
  std::printf("generator: %s\n", base::show(g).c_str());
  auto [w, g1] = nextWord64(g);
  auto [x, g2] = nextDouble(g1);
  std::printf("word: %llu  double: %s\n", static_cast<unsigned long long>(w),
              base::show(x).c_str());
  auto [left, right] = splitSMGen(g2);
  std::printf("split: %s | %s\n", base::show(left).c_str(), base::show(right).c_str());
  auto [die, g3] = bitmaskWithRejection64(6, g2);
  std::printf("die roll (0-5): %llu\n", static_cast<unsigned long long>(die));
  (void)g3;
  auto fresh = newSMGen();  // split from the process-wide generator
  std::printf("fresh draw: %llu\n", static_cast<unsigned long long>(nextWord64(fresh).first));
}
