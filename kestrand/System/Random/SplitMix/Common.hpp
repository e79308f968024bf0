// What the 64-bit and the 32-bit generator share: the mask-and-rejection loop, the
// process-wide generator cell and the broken contract of an empty bound.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace System::Random::detail {

// Draws until the masked word is at most r; returns it and the generator after that draw.
template <class W, class G, class Draw>
constexpr std::pair<W, G> maskedRejection(W mask, W r, G g, Draw draw) noexcept {
  for (;;) {
    auto [w, next] = draw(g);
    g = next;
    if (static_cast<W>(w & mask) <= r) return {static_cast<W>(w & mask), g};
  }
}

// A process-wide generator. Its gamma never changes after creation and a split advances its
// seed by two gammas, so the whole update of the cell is one atomic addition to the seed; each
// caller gets the generator of a distinct split. Only atomicity matters, hence relaxed order.
template <class G, class W, auto Split>
struct SharedCell {
  std::atomic<W> seed;
  const W gamma;
  explicit SharedCell(G g) : seed(g.seed), gamma(g.gamma) {}
  G split() noexcept {
    const W s = seed.fetch_add(static_cast<W>(2 * gamma), std::memory_order_relaxed);
    return Split(G{s, gamma}).second;
  }
};

// The table of base's pure-generator interface for a generator G of these modules; the
// operations are found in G's own namespace.
template <class G>
struct RandomGenOf {
  static std::pair<std::uint64_t, G> genWord64(const G& g) noexcept { return nextWord64(g); }
  static std::pair<std::uint32_t, G> genWord32(const G& g) noexcept { return nextWord32(g); }
  static std::pair<G, G> splitGen(const G& g) noexcept { return splitSMGen(g); }
};

// Raises the broken contract "<name> 0" of a bounded draw given the bound 0, with its site.
[[noreturn]] void emptyBound(const char* text, const char* module, const char* file, int line);

}  // namespace System::Random::detail
