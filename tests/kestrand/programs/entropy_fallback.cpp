// When the kernel gives no entropy every seeding falls back to the fixed seed 0xfeed1000:
// this program supplies a getentropy that always fails (it takes the place of the C library's
// for the whole process) and counts its calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "System/Random/SplitMix.hpp"
#include "System/Random/SplitMix/Init.hpp"
#include "System/Random/SplitMix32.hpp"

namespace {
std::atomic<int> kernelCalls{0};
}  // namespace

extern "C" int getentropy(void*, std::size_t) {
  kernelCalls.fetch_add(1);
  errno = ENOSYS;
  return -1;
}

namespace {

namespace SM = System::Random::SplitMix;
namespace SM32 = System::Random::SplitMix32;

constexpr std::uint64_t fallback = 0xfeed1000;

TEST(EntropyFallback, EverySeedingUsesTheFixedSeed) {
  EXPECT_EQ(splitmix_init(), fallback);
  EXPECT_EQ(SM::Init::initialSeed(), fallback);
  EXPECT_EQ(SM::unseedSMGen(SM::initSMGen()), SM::unseedSMGen(SM::mkSMGen(fallback)));
  // The high half of the fallback is 0, so the folded seed is the fallback itself.
  EXPECT_EQ(SM32::unseedSMGen(SM32::initSMGen()), SM32::unseedSMGen(SM32::mkSMGen(0xfeed1000u)));

  // The process-wide cells start from the same generators.
  EXPECT_EQ(SM::unseedSMGen(SM::newSMGen()),
            SM::unseedSMGen(SM::splitSMGen(SM::mkSMGen(fallback)).second));
  EXPECT_EQ(SM32::unseedSMGen(SM32::newSMGen()),
            SM32::unseedSMGen(SM32::splitSMGen(SM32::mkSMGen(0xfeed1000u)).second));

  // Each seeding above asked the kernel once: four direct ones and one per cell.
  EXPECT_EQ(kernelCalls.load(), 6);
}

}  // namespace
