// Seed material from the kernel. splitmix_init (C linkage) asks the kernel for 8 bytes of
// entropy through getentropy and returns them as one word in host byte order, or the fixed
// seed 0xfeed1000 when the kernel call fails. initialSeed calls it; every call asks again.
#pragma once

#include <cstdint>

extern "C" std::uint64_t splitmix_init(void);

namespace System::Random::SplitMix::Init {

std::uint64_t initialSeed();

}  // namespace System::Random::SplitMix::Init
