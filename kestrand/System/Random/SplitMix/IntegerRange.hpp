// The big-integer range draw shared by the 64-bit and the 32-bit generator, used only by their
// .cpp files: limbs of the word width W, the leading limb masked, most significant limb drawn
// first, an attempt rejected when it exceeds the range.
#pragma once

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Integer.hpp"

namespace System::Random::detail {

// A uniform integer in [0, r] for r > 0, and the generator after the last draw. Next is the
// generator's one-word draw.
template <class W, class G, auto Next>
std::pair<base::Integer, G> integerUpto(const base::Integer& r, G g) {
  // Fast path: r fits one limb, so an attempt is one masked draw.
  if (r.bitLength() <= 8 * sizeof(W)) {
    const W x = static_cast<W>(r.lowWord());
    const W mask = static_cast<W>(~W{0} >> std::countl_zero(x));
    for (;;) {
      auto [w, next] = Next(g);
      g = next;
      if (static_cast<W>(w & mask) <= x) return {base::Integer(static_cast<W>(w & mask)), g};
    }
  }
  // The limbs of r, most significant first.
  const std::size_t limbs = (r.bitLength() + 8 * sizeof(W) - 1) / (8 * sizeof(W));
  std::vector<W> bound(limbs), acc(limbs);
  // Into room sized beforehand: GMP allocates nothing.
  r.withMpz([&](mpz_srcptr z) { mpz_export(bound.data(), nullptr, 1, sizeof(W), 0, 0, z); });
  const W mask = static_cast<W>(~W{0} >> std::countl_zero(bound[0]));
  do {
    for (std::size_t i = 0; i < limbs; ++i) {
      auto [w, next] = Next(g);
      g = next;
      acc[i] = i == 0 ? static_cast<W>(w & mask) : w;
    }
  } while (std::lexicographical_compare(bound.begin(), bound.end(), acc.begin(), acc.end()));
  // The value is built from 64-bit limbs, least significant first, by base::Integer itself:
  // GMP allocates nothing here, so running out of memory is an ordinary std::bad_alloc.
  if constexpr (std::is_same_v<W, std::uint64_t>) {
    std::reverse(acc.begin(), acc.end());
    return {base::Integer::fromLimbs(acc, false), g};
  } else {
    static_assert(64 % (8 * sizeof(W)) == 0);
    constexpr std::size_t perLimb = 8 / sizeof(W);
    std::vector<std::uint64_t> wide((limbs + perLimb - 1) / perLimb);
    for (std::size_t i = 0; i < limbs; ++i)
      wide[i / perLimb] |= static_cast<std::uint64_t>(acc[limbs - 1 - i])
                           << (i % perLimb * 8 * sizeof(W));
    return {base::Integer::fromLimbs(wide, false), g};
  }
}

// A uniform integer between lo and hi inclusive, in either order; equal bounds give lo and
// the generator unchanged.
template <class W, class G, auto Next>
std::pair<base::Integer, G> integerInRange(const base::Integer& lo, const base::Integer& hi, G g) {
  const auto order = lo <=> hi;
  if (order == 0) return {lo, g};
  const base::Integer& from = order < 0 ? lo : hi;
  auto [i, next] = detail::integerUpto<W, G, Next>(order < 0 ? hi - lo : lo - hi, g);
  return {from + i, next};
}

}  // namespace System::Random::detail
