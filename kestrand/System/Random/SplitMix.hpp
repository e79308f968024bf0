// The SplitMix pseudo-random generator over 64-bit words. SMGen is an immutable value of two
// words (seed, gamma); every draw returns its result together with the next generator, and a
// generator splits into two independent ones. Words, machine integers, doubles, floats,
// bounded words and big integers in a range are drawn from it. initSMGen seeds a generator
// from kernel entropy; newSMGen splits one off the process-wide generator.
//
// SMGen is a pure generator of the uniform random-value interface of base (so random values
// of any type with a Uniform table are drawn from it), and SMGenEngine is a C++ uniform random
// bit generator over it for the std:: distributions.
//
// The draws here and in SplitMix32 unpack results into non-const bindings: g++ keeps those in
// registers, whereas a const copy of a pair that holds a generator is moved through memory
// (several times slower in a drawing loop).
#pragma once

#include <bit>
#include <cstdint>
#include <tuple>
#include <utility>

#include "System/Random/SplitMix/Common.hpp"  // also the tables of base's interfaces

namespace System::Random::SplitMix {

// A generator: the seed advances by gamma on every draw; gamma is odd in every generator the
// operations below create.
struct SMGen {
  std::uint64_t seed;
  std::uint64_t gamma;
};

using base::operator<<;  // the text form on a std::ostream (qxbase/Interop.hpp)

inline constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15ULL;

// The 64-bit finaliser of MurmurHash3.
constexpr std::uint64_t outputMix64(std::uint64_t z) noexcept {
  return detail::xorshiftMultiply(z, 33, 0xff51afd7ed558ccdULL, 33, 0xc4ceb9fe1a85ec53ULL, 33);
}

// Stafford's variant 13 mixer, made odd; a gamma with fewer than 24 transitions between
// adjacent bits is replaced by its exclusive-or with the alternating pattern.
constexpr std::uint64_t gammaMix64(std::uint64_t z) noexcept {
  return detail::oddGamma(
      detail::xorshiftMultiply(z, 30, 0xbf58476d1ce4e5b9ULL, 27, 0x94d049bb133111ebULL, 31), 24);
}

}  // namespace System::Random::SplitMix

namespace System::Random::detail {

template <>
struct GeneratorModule<SplitMix::SMGen>
    : Mixers<std::uint64_t, SplitMix::outputMix64, SplitMix::gammaMix64> {
  static constexpr Sites sites{"System.Random.SplitMix", "src/System/Random/SplitMix", 302, 288};
};

}  // namespace System::Random::detail

namespace System::Random::SplitMix {

constexpr SMGen mkSMGen(std::uint64_t s) noexcept {
  return SMGen{outputMix64(s), gammaMix64(s + goldenGamma)};
}

constexpr SMGen seedSMGen(std::uint64_t seed, std::uint64_t gamma) noexcept {
  return SMGen{seed, gamma | 1};
}

constexpr SMGen seedSMGen_(std::pair<std::uint64_t, std::uint64_t> sg) noexcept {
  return seedSMGen(sg.first, sg.second);
}

constexpr std::pair<std::uint64_t, SMGen> nextWord64(SMGen g) noexcept {
  const std::uint64_t s1 = g.seed + g.gamma;
  return {outputMix64(s1), SMGen{s1, g.gamma}};
}

// The low half of one draw.
constexpr std::pair<std::uint32_t, SMGen> nextWord32(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {static_cast<std::uint32_t>(w), next};
}

// One draw: its high half, then its low half.
constexpr std::tuple<std::uint32_t, std::uint32_t, SMGen> nextTwoWord32(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {static_cast<std::uint32_t>(w >> 32), static_cast<std::uint32_t>(w), next};
}

// Uniform in [0, r]. The mask keeps the bits up to r's highest set bit; r = 0 gives mask 0
// and so exactly one draw.
constexpr std::pair<std::uint64_t, SMGen> bitmaskWithRejection64_(std::uint64_t r,
                                                                  SMGen g) noexcept {
  const std::uint64_t mask = r == 0 ? 0 : ~std::uint64_t{0} >> std::countl_zero(r);
  return detail::maskedRejection(mask, r, g, nextWord64);
}

// unseedSMGen, splitSMGen (the generator advanced by two draws, and a new one made from
// them), nextInt, nextDouble (the top 53 bits of one draw), nextFloat (bits 31..8 of one
// draw), bitmaskWithRejection32_ (from the low 32 bits of each draw), and the bounded draws
// bitmaskWithRejection64 and bitmaskWithRejection32 (uniform in [0, n); n = 0 is a broken
// contract), and nextInteger (a big integer in a closed range, drawn in 64-bit limbs):
// System/Random/SplitMix/Common.hpp.
using detail::bitmaskWithRejection32, detail::bitmaskWithRejection32_,
    detail::bitmaskWithRejection64, detail::nextDouble, detail::nextFloat, detail::nextInt,
    detail::nextInteger, detail::splitSMGen, detail::unseedSMGen;

// A generator seeded from 8 bytes of kernel entropy (a fixed seed when the kernel gives none).
SMGen initSMGen();

// Splits the process-wide generator in one atomic step: the cell keeps the generator advanced
// by two draws and the caller gets the other half. The cell is seeded from entropy on first use.
SMGen newSMGen();

// A C++ uniform random bit generator of 64-bit words drawing from an SMGen.
using SMGenEngine = base::StateGen<SMGen>;

}  // namespace System::Random::SplitMix
