/*
 * Builds 32-bit generators: initSMGen folds both entropy halves into one seed, and newSMGen hands
 * that function to splitShared.
 */
#include "System/Random/SplitMix32.hpp"

#include "System/Random/SplitMix/Init.hpp"

namespace System::Random::SplitMix32 {

SMGen initSMGen() {
  const std::uint64_t e = SplitMix::Init::initialSeed();
  return mkSMGen(static_cast<std::uint32_t>(e) ^ static_cast<std::uint32_t>(e >> 32));
}

SMGen newSMGen() { return detail::splitShared<SMGen, initSMGen>(); }

}  // namespace System::Random::SplitMix32
