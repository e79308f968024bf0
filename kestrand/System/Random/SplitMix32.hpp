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

#include "System/Random/SplitMix/Common.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Random.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace System::Random::SplitMix32 {

struct SMGen {
  std::uint32_t seed;
  std::uint32_t gamma;
};

inline constexpr std::uint32_t goldenGamma = 0x9e3779b9u;

// The 32-bit finaliser of MurmurHash3.
constexpr std::uint32_t outputMix32(std::uint32_t z) noexcept {
  z = (z ^ (z >> 16)) * 0x85ebca6bu;
  z = (z ^ (z >> 13)) * 0xc2b2ae35u;
  return z ^ (z >> 16);
}

// A mixer of the same shape with other constants, made odd; a gamma with fewer than 12
// transitions between adjacent bits is replaced by its exclusive-or with the alternating pattern.
constexpr std::uint32_t gammaMix32(std::uint32_t z) noexcept {
  z = (z ^ (z >> 16)) * 0x69ad6ccbu;
  z = (z ^ (z >> 13)) * 0xcd9ab5b3u;
  z = (z ^ (z >> 16)) | 1u;
  if (std::popcount(z ^ (z >> 1)) < 12) z ^= 0xaaaaaaaau;
  return z;
}

constexpr SMGen mkSMGen(std::uint32_t s) noexcept {
  return SMGen{outputMix32(s), gammaMix32(s + goldenGamma)};
}

constexpr SMGen seedSMGen(std::uint32_t seed, std::uint32_t gamma) noexcept {
  return SMGen{seed, gamma | 1u};
}

constexpr SMGen seedSMGen_(std::pair<std::uint32_t, std::uint32_t> sg) noexcept {
  return seedSMGen(sg.first, sg.second);
}

constexpr std::pair<std::uint32_t, std::uint32_t> unseedSMGen(SMGen g) noexcept {
  return {g.seed, g.gamma};
}

constexpr std::pair<SMGen, SMGen> splitSMGen(SMGen g) noexcept {
  const std::uint32_t s1 = g.seed + g.gamma;
  const std::uint32_t s2 = s1 + g.gamma;
  return {SMGen{s2, g.gamma}, SMGen{outputMix32(s1), gammaMix32(s2)}};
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

constexpr std::pair<std::int64_t, SMGen> nextInt(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {std::bit_cast<std::int64_t>(w), next};
}

// In [0, 1): the top 53 bits of nextWord64 times 2^-53.
constexpr std::pair<double, SMGen> nextDouble(SMGen g) noexcept {
  auto [w, next] = nextWord64(g);
  return {static_cast<double>(w >> 11) * 0x1.0p-53, next};
}

// In [0, 1): the top 24 bits of one draw times 2^-24, in single precision.
constexpr std::pair<float, SMGen> nextFloat(SMGen g) noexcept {
  auto [w, next] = nextWord32(g);
  return {static_cast<float>(w >> 8) * 0x1.0p-24f, next};
}

// Uniform in [0, r] by mask and rejection, one draw per attempt; the mask is taken from r | 1.
constexpr std::pair<std::uint32_t, SMGen> bitmaskWithRejection32_(std::uint32_t r,
                                                                  SMGen g) noexcept {
  const std::uint32_t mask = ~std::uint32_t{0} >> std::countl_zero(r | 1u);
  return detail::maskedRejection(mask, r, g, nextWord32);
}

// Uniform in [0, r] by mask and rejection, one nextWord64 (two draws) per attempt; the mask is
// taken from r | 1, so r = 0 draws until a word is even.
constexpr std::pair<std::uint64_t, SMGen> bitmaskWithRejection64_(std::uint64_t r,
                                                                  SMGen g) noexcept {
  const std::uint64_t mask = ~std::uint64_t{0} >> std::countl_zero(r | 1);
  return detail::maskedRejection(mask, r, g, nextWord64);
}

namespace detail {
using namespace System::Random::detail;
inline constexpr const char* moduleName = "System.Random.SplitMix32";
inline constexpr const char* sourceFile = "src/System/Random/SplitMix32";
}  // namespace detail

// Uniform in [0, n); n = 0 is a broken contract.
inline std::pair<std::uint32_t, SMGen> bitmaskWithRejection32(std::uint32_t n, SMGen g) {
  if (n == 0) [[unlikely]]
    detail::emptyBound("bitmaskWithRejection32 0", detail::moduleName, detail::sourceFile, 270);
  return bitmaskWithRejection32_(n - 1, g);
}

inline std::pair<std::uint64_t, SMGen> bitmaskWithRejection64(std::uint64_t n, SMGen g) {
  if (n == 0) [[unlikely]]
    detail::emptyBound("bitmaskWithRejection64 0", detail::moduleName, detail::sourceFile, 283);
  return bitmaskWithRejection64_(n - 1, g);
}

// Uniform in the closed range between lo and hi, given in either order. The range r is split
// into 32-bit limbs; an attempt draws the leading limb masked to r's leading limb, then the
// others, most significant first, and is repeated while it exceeds r. Equal bounds give lo
// and the generator unchanged, without a draw.
std::pair<base::Integer, SMGen> nextInteger(const base::Integer& lo, const base::Integer& hi,
                                            SMGen g);

// A generator seeded from kernel entropy folded to 32 bits: (e AND 0xffffffff) XOR (e >> 32).
SMGen initSMGen();

// Splits the process-wide 32-bit generator in one atomic step (see the 64-bit newSMGen).
SMGen newSMGen();

}  // namespace System::Random::SplitMix32

template <>
struct base::RandomGen<System::Random::SplitMix32::SMGen>
    : System::Random::detail::RandomGenOf<System::Random::SplitMix32::SMGen> {};

namespace System::Random::SplitMix32 {

// A C++ uniform random bit generator of 64-bit words drawing from an SMGen.
using SMGenEngine = base::StateGen<SMGen>;

}  // namespace System::Random::SplitMix32

// "SMGen <seed> <gamma>", parenthesised above precedence 10.
template <>
struct base::Show<System::Random::SplitMix32::SMGen>
    : base::ShowDefaults<System::Random::SplitMix32::SMGen> {
  static void showsPrec(int d, const System::Random::SplitMix32::SMGen& g, std::string& out);
};

// "SMGen <seed> <gamma>": parentheses required above precedence 10, optional otherwise; each
// number read as an unsigned word of the generator's width at precedence 11. A text whose
// gamma is even gives no result.
template <>
struct base::Read<System::Random::SplitMix32::SMGen>
    : base::ReadDefaults<System::Random::SplitMix32::SMGen> {
  static base::read::Parser<System::Random::SplitMix32::SMGen> readPrec();
};

// The C++ spellings of its tables (qxbase/Interop.hpp).
template <>
inline constexpr bool base::enableInterop<System::Random::SplitMix32::SMGen> = true;
namespace System::Random::SplitMix32 {
using base::operator<<;
}  // namespace System::Random::SplitMix32
