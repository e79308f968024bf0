// The helpers' baseline build (the one chosen when the processor lacks AVX2), compiled here
// under other names and checked against the reference like the library's own build.
#define QX_BREVETTA_BASELINE_ONLY 1
// The new names keep these definitions from clashing with the library's own when both are linked
// into one program. The macros must come before the helpers' source is included, and they stay in
// force for Reference.hpp further down. A helper added to that source needs a line here too.
#define qx_brevetta_length baseline_qx_brevetta_length
#define qx_brevetta_index_ofs baseline_qx_brevetta_index_ofs
#define qx_brevetta_index_ofs_rev baseline_qx_brevetta_index_ofs_rev
#define qx_brevetta_ofs_cp baseline_qx_brevetta_ofs_cp
#define qx_brevetta_ofs_cp_rev baseline_qx_brevetta_ofs_cp_rev
#define qx_brevetta_index_cp baseline_qx_brevetta_index_cp
#define qx_brevetta_index_cp_rev baseline_qx_brevetta_index_cp_rev
#define qx_brevetta_is_valid_utf8 baseline_qx_brevetta_is_valid_utf8
#define qx_brevetta_ascii_length baseline_qx_brevetta_ascii_length
#define qx_brevetta_is_ascii baseline_qx_brevetta_is_ascii
#define qx_brevetta_mutf8_strlen baseline_qx_brevetta_mutf8_strlen
#define qx_brevetta_mutf8_trans baseline_qx_brevetta_mutf8_trans

#include "../../brevetta/cbits/brevetta_utf8.cpp"  // NOLINT: the helpers' source itself

#include <gtest/gtest.h>

#include <random>

#include "brevetta/Reference.hpp"

namespace {

TEST(HelpersBaseline, AgreeWithTheReference) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const bool wellFormed = round % 2 == 0;
    std::vector<std::uint8_t> b;
    // Every tenth round may reach 699 bytes, the others 59. Those long rounds have even numbers,
    // so they are built from well-formed sequences.
    const std::size_t n = rng() % (round % 10 == 0 ? 700 : 60);
    while (b.size() < n) {
      if (wellFormed) {
        std::uint32_t c = std::uint32_t(rng() % 4 == 0 ? rng() % 0x110000 : rng() % 0x80);
        // Surrogates have no well-formed encoding, so they are swapped for 'A'.
        if (c >= 0xD800 && c <= 0xDFFF) c = 0x41;
        const auto e = brevetta_ref::encode(c);
        b.insert(b.end(), e.begin(), e.end());
      } else {
        b.push_back(std::uint8_t(rng()));
      }
    }
    // Flipping bit 0x40 turns a continuation byte such as 80 into C0, while an ASCII byte stays
    // ASCII, so these rounds may or may not end up ill-formed.
    if (wellFormed && round % 4 == 0 && !b.empty()) b[rng() % b.size()] ^= 0x40;
    ASSERT_EQ(brevetta_ref::checkHelpers(b), "") << "round " << round;
  }
}

}  // namespace
