// What the 64-bit and the 32-bit generator share, written once over the generator type: the
// operations that differ only in word width (each module brings them in by name), the
// mask-and-rejection loop, the process-wide generator cell, the broken contract of an empty
// bound, and the tables of base's interfaces (pure generator, text forms).
//
// A module takes part by specialising GeneratorModule for its SMGen, right after its
// definition: the word type, the two mixers, and where its broken contracts are raised.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "qxbase/Integer.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Random.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace System::Random::detail {

// What the shared operations know of a generator G: a Mixers base (the type Word of G's
// seed and gamma, and its output and gamma mixers) and `sites`, the Sites of its broken
// contracts.
template <class G>
struct GeneratorModule;

template <class W, W (*OutputMix)(W) noexcept, W (*GammaMix)(W) noexcept>
struct Mixers {
  using Word = W;
  static constexpr W outputMix(W z) noexcept { return OutputMix(z); }
  static constexpr W gammaMix(W z) noexcept { return GammaMix(z); }
};

// The module and source file the broken contracts of a generator name, and the lines of the
// contracts of its two bounded draws.
struct Sites {
  const char* module;
  const char* file;
  int bounded64Line;
  int bounded32Line;
};

template <class G>
concept SplitMixGenerator = requires {
  typename GeneratorModule<G>::Word;
};

template <class G>
using WordOf = typename GeneratorModule<G>::Word;

// The mixers of both widths: two rounds of xorshift and multiply, and a final xorshift.
template <class W>
constexpr W xorshiftMultiply(W z, int s1, std::type_identity_t<W> m1, int s2,
                             std::type_identity_t<W> m2, int s3) noexcept {
  z = static_cast<W>((z ^ (z >> s1)) * m1);
  z = static_cast<W>((z ^ (z >> s2)) * m2);
  return static_cast<W>(z ^ (z >> s3));
}

// A mixed word made odd, for a gamma; one with fewer than `minTransitions` transitions between
// adjacent bits is replaced by its exclusive-or with the alternating pattern 1010...
template <class W>
constexpr W oddGamma(W z, int minTransitions) noexcept {
  z |= 1;
  if (std::popcount(static_cast<W>(z ^ (z >> 1))) < minTransitions) {
    z ^= static_cast<W>(~W{0} / 3 << 1);
  }
  return z;
}

// Draws until the masked word is at most r; returns it and the generator after that draw.
template <class W, class G, class Draw>
constexpr std::pair<W, G> maskedRejection(W mask, W r, G g, Draw draw) noexcept {
  for (;;) {
    auto [w, next] = draw(g);
    g = next;
    if (static_cast<W>(w & mask) <= r) return {static_cast<W>(w & mask), g};
  }
}

// Raises the broken contract "<name> 0" of a bounded draw given the bound 0, with its site.
[[noreturn]] void emptyBound(const char* text, const char* module, const char* file, int line);

// ---- The operations alike in both widths. The draws they build on (nextWord64, nextWord32)
// are each module's own, found through the generator's namespace.

template <SplitMixGenerator G>
constexpr std::pair<WordOf<G>, WordOf<G>> unseedSMGen(G g) noexcept {
  return {g.seed, g.gamma};
}

// The given generator advanced by two draws, and a new generator made from those two draws.
template <SplitMixGenerator G>
constexpr std::pair<G, G> splitSMGen(G g) noexcept {
  using M = GeneratorModule<G>;
  const WordOf<G> s1 = g.seed + g.gamma;
  const WordOf<G> s2 = s1 + g.gamma;
  return {G{s2, g.gamma}, G{M::outputMix(s1), M::gammaMix(s2)}};
}

template <SplitMixGenerator G>
constexpr std::pair<std::int64_t, G> nextInt(G g) noexcept {
  auto [w, next] = nextWord64(g);  // adl-allowed(nextWord64): G is one of our generators
  return {std::bit_cast<std::int64_t>(w), next};
}

// In [0, 1): the top 53 bits of nextWord64 times 2^-53.
template <SplitMixGenerator G>
constexpr std::pair<double, G> nextDouble(G g) noexcept {
  auto [w, next] = nextWord64(g);  // adl-allowed(nextWord64): G is one of our generators
  return {static_cast<double>(w >> 11) * 0x1.0p-53, next};
}

// In [0, 1): the top 24 bits of nextWord32 times 2^-24, in single precision.
template <SplitMixGenerator G>
constexpr std::pair<float, G> nextFloat(G g) noexcept {
  auto [w, next] = nextWord32(g);  // adl-allowed(nextWord32): G is one of our generators
  return {static_cast<float>(w >> 8) * 0x1.0p-24f, next};
}

// Uniform in [0, r] by mask and rejection, one nextWord32 per attempt; the mask is taken
// from r | 1.
template <SplitMixGenerator G>
constexpr std::pair<std::uint32_t, G> bitmaskWithRejection32_(std::uint32_t r, G g) noexcept {
  const std::uint32_t mask = ~std::uint32_t{0} >> std::countl_zero(r | 1u);
  return detail::maskedRejection(mask, r, g, [](G x) {
    return nextWord32(x);  // adl-allowed(nextWord32): G is one of our generators
  });
}

// The broken contract of a bounded draw of G given the bound 0.
template <SplitMixGenerator G>
void requireBound(std::uint64_t n, const char* text, int line) {
  if (n == 0) [[unlikely]]
    detail::emptyBound(text, GeneratorModule<G>::sites.module, GeneratorModule<G>::sites.file,
                       line);
}

// Uniform in [0, n); n = 0 is a broken contract.
template <SplitMixGenerator G>
std::pair<std::uint64_t, G> bitmaskWithRejection64(std::uint64_t n, G g) {
  detail::requireBound<G>(n, "bitmaskWithRejection64 0", GeneratorModule<G>::sites.bounded64Line);
  return bitmaskWithRejection64_(n - 1, g);  // adl-allowed(bitmaskWithRejection64_): G is ours
}
template <SplitMixGenerator G>
std::pair<std::uint32_t, G> bitmaskWithRejection32(std::uint32_t n, G g) {
  detail::requireBound<G>(n, "bitmaskWithRejection32 0", GeneratorModule<G>::sites.bounded32Line);
  return detail::bitmaskWithRejection32_(n - 1, g);
}

// One draw of the generator's own width.
template <SplitMixGenerator G>
constexpr std::pair<WordOf<G>, G> nextNativeWord(G g) noexcept {
  if constexpr (sizeof(WordOf<G>) == 8) {
    return nextWord64(g);  // adl-allowed(nextWord64): G is one of our generators
  } else {
    return nextWord32(g);  // adl-allowed(nextWord32): G is one of our generators
  }
}

// Uniform in the closed range between lo and hi, given in either order. The range r is split
// into limbs of the generator's width; an attempt draws the leading limb masked to r's
// leading limb, then the others, most significant first, and is repeated while it exceeds r.
// Equal bounds give lo and the generator unchanged, without a draw. Compiled once per
// generator, in Common.cpp.
template <SplitMixGenerator G>
std::pair<base::Integer, G> nextInteger(const base::Integer& lo, const base::Integer& hi, G g);

// ---- The process-wide generator of each module.

// A process-wide generator. Its gamma never changes after creation and a split advances its
// seed by two gammas, so the whole update of the cell is one atomic addition to the seed; each
// caller gets the generator of a distinct split. Only atomicity matters, hence relaxed order.
template <SplitMixGenerator G>
struct SharedCell {
  std::atomic<WordOf<G>> seed;
  const WordOf<G> gamma;
  explicit SharedCell(G g) : seed(g.seed), gamma(g.gamma) {}
  G split() noexcept {
    const WordOf<G> s =
        seed.fetch_add(static_cast<WordOf<G>>(2 * gamma), std::memory_order_relaxed);
    return detail::splitSMGen(G{s, gamma}).second;
  }
};

// A split of the process-wide generator of G: its cell is created on first use from init(),
// exactly once even when threads race (the others wait for it). Called from the module's own
// source file only, so each module has one cell.
template <SplitMixGenerator G, auto Init>
G splitShared() noexcept(noexcept(Init())) {
  static SharedCell<G> cell(Init());
  return cell.split();
}

// The table of base's pure-generator interface for a generator G of these modules; the
// operations are found in G's own namespace.
template <class G>
struct RandomGenOf {
  static std::pair<std::uint64_t, G> genWord64(const G& g) noexcept {
    return nextWord64(g);  // adl-allowed(nextWord64): G is one of our generators
  }
  static std::pair<std::uint32_t, G> genWord32(const G& g) noexcept {
    return nextWord32(g);  // adl-allowed(nextWord32): G is one of our generators
  }
  static std::pair<G, G> splitGen(const G& g) noexcept { return detail::splitSMGen(g); }
};

}  // namespace System::Random::detail

// ---- The tables of both generators.

template <System::Random::detail::SplitMixGenerator G>
struct base::RandomGen<G> : System::Random::detail::RandomGenOf<G> {};

// The C++ spellings of the tables (qxbase/Interop.hpp).
template <System::Random::detail::SplitMixGenerator G>
inline constexpr bool base::enableInterop<G> = true;

// "SMGen <seed> <gamma>", parenthesised above precedence 10.
template <class G>
struct base::Show<G, std::enable_if_t<System::Random::detail::SplitMixGenerator<G>>>
    : base::ShowDefaults<G> {
  static void showsPrec(int d, const G& g, std::string& out);
};

// "SMGen <seed> <gamma>": parentheses required above precedence 10, optional otherwise; each
// number read as an unsigned word of the generator's width at precedence 11. A text whose
// gamma is even gives no result.
template <class G>
struct base::Read<G, std::enable_if_t<System::Random::detail::SplitMixGenerator<G>>>
    : base::ReadDefaults<G> {
  static base::read::Parser<G> readPrec();
};
