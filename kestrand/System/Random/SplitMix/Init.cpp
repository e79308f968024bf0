/*
 * Wraps the C-linkage seed function for C++ callers, caching nothing.
 */
#include "System/Random/SplitMix/Init.hpp"

namespace System::Random::SplitMix::Init {

std::uint64_t initialSeed() { return splitmix_init(); }

}  // namespace System::Random::SplitMix::Init
