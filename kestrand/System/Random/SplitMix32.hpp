// The SplitMix pseudo-random generator over 32-bit words: the operations of the 64-bit
// generator under the same names, with a 32-bit state and 32-bit mixers; 64-bit results are
// two 32-bit draws, the first in the high half. initSMGen seeds from kernel entropy; newSMGen
// splits one off the process-wide 32-bit generator (independent of the 64-bit one).
//
// SMGen is a pure generator of the uniform random-value interface of base, and SMGenEngine a
// C++ uniform random bit generator of 64-bit words over it.
#pragma once

#include <bit>
#include <cstdint>
#include <tuple>
#include <utility>

#include "System/Random/SplitMix/Common.hpp"  // also the tables of base's interfaces

namespace System::Random::SplitMix32 {

struct SMGen {
  std::uint32_t seed;
  std::uint32_t gamma;
};

using base::operator<<;  // the text form on a std::ostream (qxbase/Interop.hpp)

inline constexpr std::uint32_t goldenGamma = 0x9e3779b9u;

// The 32-bit finaliser of MurmurHash3.
constexpr std::uint32_t outputMix32(std::uint32_t z) noexcept {
  return detail::xorshiftMultiply(z, 16, 0x85ebca6bu, 13, 0xc2b2ae35u, 16);
}

// A mixer of the same shape with other constants, made odd; a gamma with fewer than 12
// transitions between adjacent bits is replaced by its exclusive-or with the alternating pattern.
constexpr std::uint32_t gammaMix32(std::uint32_t z) noexcept {
  return detail::oddGamma(detail::xorshiftMultiply(z, 16, 0x69ad6ccbu, 13, 0xcd9ab5b3u, 16), 12);
}

}  // namespace System::Random::SplitMix32

namespace System::Random::detail {

template <>
struct GeneratorModule<SplitMix32::SMGen>
    : Mixers<std::uint32_t, SplitMix32::outputMix32, SplitMix32::gammaMix32> {
  static constexpr Sites sites{"System.Random.SplitMix32", "src/System/Random/SplitMix32", 283,
                               270};
};

}  // namespace System::Random::detail

namespace System::Random::SplitMix32 {

constexpr SMGen mkSMGen(std::uint32_t s) noexcept {
  return SMGen{outputMix32(s), gammaMix32(s + goldenGamma)};
}

constexpr SMGen seedSMGen(std::uint32_t seed, std::uint32_t gamma) noexcept {
  return SMGen{seed, gamma | 1u};
}

constexpr SMGen seedSMGen_(std::pair<std::uint32_t, std::uint32_t> sg) noexcept {
  return seedSMGen(sg.first, sg.second);
}

constexpr std::pair<std::uint32_t, SMGen> nextWord32(SMGen g) noexcept {
  const std::uint32_t s1 = g.seed + g.gamma;
  return {outputMix32(s1), SMGen{s1, g.gamma}};
}

// Two draws; the first comes first.
constexpr std::tuple<std::uint32_t, std::uint32_t, SMGen> nextTwoWord32(SMGen g) noexcept {
  auto [a, g1] = nextWord32(g);
  auto [b, g2] = nextWord32(g1);
  return {a, b, g2};
}

// Two draws, the first in the high half.
constexpr std::pair<std::uint64_t, SMGen> nextWord64(SMGen g) noexcept {
  auto [a, b, next] = nextTwoWord32(g);
  return {(std::uint64_t{a} << 32) | b, next};
}

// Uniform in [0, r] by mask and rejection, one nextWord64 (two draws) per attempt; the mask is
// taken from r | 1, so r = 0 draws until a word is even.
constexpr std::pair<std::uint64_t, SMGen> bitmaskWithRejection64_(std::uint64_t r,
                                                                  SMGen g) noexcept {
  const std::uint64_t mask = ~std::uint64_t{0} >> std::countl_zero(r | 1);
  return detail::maskedRejection(mask, r, g, nextWord64);
}

// The operations alike in both widths (System/Random/SplitMix/Common.hpp), as in SplitMix;
// here nextFloat takes the top 24 bits of one draw, bitmaskWithRejection32_ makes one draw
// per attempt, and nextInteger draws 32-bit limbs.
using detail::bitmaskWithRejection32, detail::bitmaskWithRejection32_,
    detail::bitmaskWithRejection64, detail::nextDouble, detail::nextFloat, detail::nextInt,
    detail::nextInteger, detail::splitSMGen, detail::unseedSMGen;

// A generator seeded from kernel entropy folded to 32 bits: (e AND 0xffffffff) XOR (e >> 32).
SMGen initSMGen();

// Splits the process-wide 32-bit generator in one atomic step (see the 64-bit newSMGen).
SMGen newSMGen();

// A C++ uniform random bit generator of 64-bit words drawing from an SMGen.
using SMGenEngine = base::StateGen<SMGen>;

}  // namespace System::Random::SplitMix32
