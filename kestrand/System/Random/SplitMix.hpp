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

#include "System/Random/SplitMix/Common.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Random.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace System::Random::SplitMix {

// A generator: the seed advances by gamma on every draw; gamma is odd in every generator the
// operations below create.
struct SMGen {
  std::uint64_t seed;
  std::uint64_t gamma;
};

inline constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15ULL;

// The 64-bit finaliser of MurmurHash3.
constexpr std::uint64_t outputMix64(std::uint64_t z) noexcept {
  z = (z ^ (z >> 33)) * 0xff51afd7ed558ccdULL;
  z = (z ^ (z >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return z ^ (z >> 33);
}

// Stafford's variant 13 mixer, made odd; a gamma with fewer than 24 transitions between
// adjacent bits is replaced by its exclusive-or with the alternating pattern.
constexpr std::uint64_t gammaMix64(std::uint64_t z) noexcept {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z = (z ^ (z >> 31)) | 1;
  if (std::popcount(z ^ (z >> 1)) < 24) z ^= 0xaaaaaaaaaaaaaaaaULL;
  return z;
}

constexpr SMGen mkSMGen(std::uint64_t s) noexcept {
  return SMGen{outputMix64(s), gammaMix64(s + goldenGamma)};
}

constexpr SMGen seedSMGen(std::uint64_t seed, std::uint64_t gamma) noexcept {
  return SMGen{seed, gamma | 1};
}

constexpr SMGen seedSMGen_(std::pair<std::uint64_t, std::uint64_t> sg) noexcept {
  return seedSMGen(sg.first, sg.second);
}

constexpr std::pair<std::uint64_t, std::uint64_t> unseedSMGen(SMGen g) noexcept {
  return {g.seed, g.gamma};
}

// The given generator advanced by two draws, and a new generator made from those two draws.
constexpr std::pair<SMGen, SMGen> splitSMGen(SMGen g) noexcept {
  const std::uint64_t s1 = g.seed + g.gamma;
  const std::uint64_t s2 = s1 + g.gamma;
  return {SMGen{s2, g.gamma}, SMGen{outputMix64(s1), gammaMix64(s2)}};
}

constexpr std::pair<std::uint64_t, SMGen> nextWord64(SMGen g) noexcept {
  const std::uint64_t s1 = g.seed + g.gamma;
  return {outputMix64(s1), SMGen{s1, g.gamma}};
}

constexpr std::pair<std::uint32_t, SMGen> nextWord32(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {static_cast<std::uint32_t>(w), next};
}

// One draw: its high half, then its low half.
constexpr std::tuple<std::uint32_t, std::uint32_t, SMGen> nextTwoWord32(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {static_cast<std::uint32_t>(w >> 32), static_cast<std::uint32_t>(w), next};
}

constexpr std::pair<std::int64_t, SMGen> nextInt(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {std::bit_cast<std::int64_t>(w), next};
}

// In [0, 1): the top 53 bits of one draw times 2^-53.
constexpr std::pair<double, SMGen> nextDouble(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {static_cast<double>(w >> 11) * 0x1.0p-53, next};
}

// In [0, 1): bits 31..8 of one draw times 2^-24, in single precision.
constexpr std::pair<float, SMGen> nextFloat(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {static_cast<float>(static_cast<std::uint32_t>(w) >> 8) * 0x1.0p-24f, next};
}

// Uniform in [0, r]. The mask keeps the bits up to r's highest set bit; r = 0 gives mask 0
// and so exactly one draw.
constexpr std::pair<std::uint64_t, SMGen> bitmaskWithRejection64_(std::uint64_t r,
                                                                  SMGen g) noexcept {
  const std::uint64_t mask = r == 0 ? 0 : ~std::uint64_t{0} >> std::countl_zero(r);
  return detail::maskedRejection(mask, r, g, nextWord64);
}

// Uniform in [0, r] from the low 32 bits of each draw; the mask is taken from r | 1.
constexpr std::pair<std::uint32_t, SMGen> bitmaskWithRejection32_(std::uint32_t r,
                                                                  SMGen g) noexcept {
  const std::uint32_t mask = ~std::uint32_t{0} >> std::countl_zero(r | 1u);
  return detail::maskedRejection(mask, r, g, nextWord32);
}

namespace detail {
using namespace System::Random::detail;
inline constexpr const char* moduleName = "System.Random.SplitMix";
inline constexpr const char* sourceFile = "src/System/Random/SplitMix";
}  // namespace detail

// Uniform in [0, n); n = 0 is a broken contract.
inline std::pair<std::uint64_t, SMGen> bitmaskWithRejection64(std::uint64_t n, SMGen g) {
  if (n == 0) [[unlikely]]
    detail::emptyBound("bitmaskWithRejection64 0", detail::moduleName, detail::sourceFile, 302);
  return bitmaskWithRejection64_(n - 1, g);
}

inline std::pair<std::uint32_t, SMGen> bitmaskWithRejection32(std::uint32_t n, SMGen g) {
  if (n == 0) [[unlikely]]
    detail::emptyBound("bitmaskWithRejection32 0", detail::moduleName, detail::sourceFile, 288);
  return bitmaskWithRejection32_(n - 1, g);
}

// Uniform in the closed range between lo and hi, given in either order. The range r is split
// into 64-bit limbs; an attempt draws the leading limb masked to r's leading limb, then the
// others, most significant first, and is repeated while it exceeds r. Equal bounds give lo
// and the generator unchanged, without a draw.
std::pair<base::Integer, SMGen> nextInteger(const base::Integer& lo, const base::Integer& hi,
                                            SMGen g);

// A generator seeded from 8 bytes of kernel entropy (a fixed seed when the kernel gives none).
SMGen initSMGen();

// Splits the process-wide generator in one atomic step: the cell keeps the generator advanced
// by two draws and the caller gets the other half. The cell is seeded from entropy on first use.
SMGen newSMGen();

}  // namespace System::Random::SplitMix

template <>
struct base::RandomGen<System::Random::SplitMix::SMGen>
    : System::Random::detail::RandomGenOf<System::Random::SplitMix::SMGen> {};

namespace System::Random::SplitMix {

// A C++ uniform random bit generator of 64-bit words drawing from an SMGen.
using SMGenEngine = base::StateGen<SMGen>;

}  // namespace System::Random::SplitMix

// "SMGen <seed> <gamma>", parenthesised above precedence 10.
template <>
struct base::Show<System::Random::SplitMix::SMGen>
    : base::ShowDefaults<System::Random::SplitMix::SMGen> {
  static void showsPrec(int d, const System::Random::SplitMix::SMGen& g, std::string& out);
};

// "SMGen <seed> <gamma>": parentheses required above precedence 10, optional otherwise; each
// number read as an unsigned word of the generator's width at precedence 11. A text whose
// gamma is even gives no result.
template <>
struct base::Read<System::Random::SplitMix::SMGen>
    : base::ReadDefaults<System::Random::SplitMix::SMGen> {
  static base::read::Parser<System::Random::SplitMix::SMGen> readPrec();
};

// The C++ spellings of its tables (qxbase/Interop.hpp).
template <>
inline constexpr bool base::enableInterop<System::Random::SplitMix::SMGen> = true;
namespace System::Random::SplitMix {
using base::operator<<;
}  // namespace System::Random::SplitMix
