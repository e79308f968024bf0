/*
 * Both functions seed through Init; newSMGen does so once, on its first call.
 */
#include "System/Random/SplitMix.hpp"

#include "System/Random/SplitMix/Init.hpp"

namespace System::Random::SplitMix {

SMGen initSMGen() { return mkSMGen(Init::initialSeed()); }

SMGen newSMGen() { return detail::splitShared<SMGen, initSMGen>(); }

}  // namespace System::Random::SplitMix
