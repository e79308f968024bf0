// Indexing, splitting, affixes and the byte-range copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "Data/Brevetta.hpp"
#include "qxbase/Error.hpp"
#include "brevetta/Support.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;

// Characters of one, two and three bytes: three characters in six bytes, so a count of bytes in
// place of characters gives a visibly different answer.
const Bytes aEEuro = {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC};  // a é €
const Bytes aE = {0x61, 0xC3, 0xA9};

// Indexes count characters, from 0 at either end. With three characters, index i from the end is
// index 2 - i from the start, so only the middle one agrees both ways. An index outside 0 to 2
// yields an empty optional, not a failure.
TEST(BrevettaIndex, FromEitherEnd) {
  const Brevetta t = textOf(aEEuro);
  struct Case {
    std::int64_t i;
    std::optional<char32_t> fromStart, fromEnd;
  };
  const Case cases[] = {{-1, std::nullopt, std::nullopt}, {0, U'a', U'\u20AC'},
                        {1, U'\u00E9', U'\u00E9'},        {2, U'\u20AC', U'a'},
                        {3, std::nullopt, std::nullopt},  {INT64_MAX, std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(I::indexMaybe(t, c.i), c.fromStart) << c.i;
    EXPECT_EQ(I::indexEndMaybe(t, c.i), c.fromEnd) << c.i;
    EXPECT_EQ(Data::Brevetta::at(t, c.i), c.fromStart) << c.i;
  }
  EXPECT_EQ(I::indexMaybe(Brevetta(), 0), std::nullopt);
  EXPECT_EQ(I::indexEndMaybe(Brevetta(), 0), std::nullopt);
}

// The count is in characters, and one outside the text's length is clamped. When one part is the
// whole text, it must be the same block and not an equal copy, hence sameBlock here instead of a
// comparison of bytes.
TEST(BrevettaSplit, SplitAtClampsAndSharesWholeParts) {
  const Brevetta t = textOf(aE);
  // INT64_MIN is the extreme case: it has no positive counterpart, so code that negated the count
  // would overflow.
  for (std::int64_t n : {std::int64_t(0), std::int64_t(-1), INT64_MIN}) {
    auto [a, b] = I::splitAt(n, t);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(sameBlock(b, t));
    EXPECT_EQ(I::take(n, t).size(), 0u);
    EXPECT_TRUE(sameBlock(I::drop(n, t), t));
  }
  // The text is three bytes but two characters, so a count of 2 already takes everything.
  for (std::int64_t n : {std::int64_t(2), std::int64_t(3), INT64_MAX}) {
    auto [a, b] = I::splitAt(n, t);
    EXPECT_TRUE(sameBlock(a, t));
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(sameBlock(I::take(n, t), t));
  }
  // The cut falls after byte 0x61, and the two bytes of the second character stay together.
  auto [a, b] = I::splitAt(1, t);
  EXPECT_EQ(bytesOf(a), (Bytes{0x61}));
  EXPECT_EQ(bytesOf(b), (Bytes{0xC3, 0xA9}));
  EXPECT_EQ(bytesOf(I::take(1, t)), (Bytes{0x61}));
  EXPECT_EQ(bytesOf(I::drop(1, t)), (Bytes{0xC3, 0xA9}));
  auto [e1, e2] = I::splitAt(3, Brevetta());
  EXPECT_EQ(e1.size() + e2.size(), 0u);
}

// Here n counts the characters of the second part, while the pair keeps the order front, back. The
// clamping is therefore mirrored: a large n empties the first part, and zero or less empties the
// second.
TEST(BrevettaSplit, SplitAtEndClampsAndSharesWholeParts) {
  const Brevetta t = textOf(aE);
  auto [a, b] = I::splitAtEnd(1, t);
  EXPECT_EQ(bytesOf(a), (Bytes{0x61}));
  EXPECT_EQ(bytesOf(b), (Bytes{0xC3, 0xA9}));
  for (std::int64_t n : {std::int64_t(2), std::int64_t(5), INT64_MAX}) {
    auto [r, s] = I::splitAtEnd(n, t);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_TRUE(sameBlock(s, t));
    EXPECT_TRUE(sameBlock(I::takeEnd(n, t), t));
    EXPECT_EQ(I::dropEnd(n, t).size(), 0u);
  }
  for (std::int64_t n : {std::int64_t(0), std::int64_t(-1)}) {
    auto [r, s] = I::splitAtEnd(n, t);
    EXPECT_TRUE(sameBlock(r, t));
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(I::takeEnd(n, t).size(), 0u);
    EXPECT_TRUE(sameBlock(I::dropEnd(n, t), t));
  }
  EXPECT_EQ(bytesOf(I::takeEnd(1, t)), (Bytes{0xC3, 0xA9}));
  EXPECT_EQ(bytesOf(I::dropEnd(1, t)), (Bytes{0x61}));
}

// The pairs follow the order of the text: uncons gives the character and then the rest, unsnoc the
// rest and then the character. An empty text gives an empty optional.
TEST(BrevettaSplit, UnconsAndUnsnoc) {
  EXPECT_FALSE(I::uncons(Brevetta()));
  EXPECT_FALSE(I::unsnoc(Brevetta()));
  const auto one = I::uncons(textOf({0xE2, 0x82, 0xAC}));
  // ASSERT leaves the test here, before an empty optional is dereferenced below.
  ASSERT_TRUE(one);
  EXPECT_EQ(one->first, U'\u20AC');
  EXPECT_EQ(one->second.size(), 0u);
  const auto u = I::uncons(textOf(aEEuro));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->first, U'a');
  EXPECT_EQ(bytesOf(u->second), (Bytes{0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
  const auto s = I::unsnoc(textOf({0xF0, 0x9F, 0x98, 0x80, 0x61}));
  ASSERT_TRUE(s);
  EXPECT_EQ(bytesOf(s->first), (Bytes{0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(s->second, U'a');
  // Going backwards, unsnoc must cross three continuation bytes to reach the lead byte 0xF0.
  const auto s4 = I::unsnoc(textOf({0x61, 0xF0, 0x9F, 0x98, 0x80}));
  ASSERT_TRUE(s4);
  EXPECT_EQ(bytesOf(s4->first), (Bytes{0x61}));
  EXPECT_EQ(s4->second, U'\U0001F600');
}

// These inputs are not valid UTF-8, so no decoded value is pinned. The test asks only that a
// non-empty block yields some character at each end and that no part is larger than its source.
TEST(BrevettaSplit, BadBytesBuiltUncheckedStayInBounds) {
  // Cut-short sequences at either end: every walk stays inside the block and moves on.
  for (const Bytes& b : {Bytes{0xF0}, Bytes{0x9F, 0x98}, Bytes{0x80, 0xF0, 0x9F}, Bytes{0xE2},
                         Bytes{0x61, 0xF4, 0x90}, Bytes{0xC3}}) {
    const Brevetta t = textOf(b);
    EXPECT_TRUE(I::uncons(t));
    EXPECT_TRUE(I::unsnoc(t));
    // No input is longer than three bytes, so counts up to 3 reach the end of each one.
    for (std::int64_t n = 0; n < 4; ++n) {
      EXPECT_LE(I::take(n, t).size(), b.size());
      EXPECT_LE(I::takeEnd(n, t).size(), b.size());
      (void)I::indexMaybe(t, n);
      (void)I::indexEndMaybe(t, n);
    }
  }
}

// The affix is the first argument and the text the second. An affix longer than the text does not
// match.
TEST(BrevettaAffix, PrefixAndSuffix) {
  const Brevetta abc = textOf({0x61, 0x62, 0x63});
  const Brevetta bc = textOf({0x62, 0x63});
  const Brevetta ab = textOf({0x61, 0x62});
  EXPECT_TRUE(I::isPrefixOf(Brevetta(), abc));
  EXPECT_TRUE(I::isSuffixOf(Brevetta(), abc));
  EXPECT_TRUE(I::isPrefixOf(Brevetta(), Brevetta()));
  EXPECT_TRUE(I::isPrefixOf(ab, abc));
  EXPECT_FALSE(I::isPrefixOf(bc, abc));
  EXPECT_TRUE(I::isSuffixOf(bc, abc));
  EXPECT_FALSE(I::isSuffixOf(ab, abc));
  EXPECT_FALSE(I::isPrefixOf(abc, ab));
  EXPECT_FALSE(I::isSuffixOf(abc, bc));
  EXPECT_TRUE(I::isPrefixOf(abc, abc));

  EXPECT_EQ(bytesOf(*I::stripSuffix(bc, abc)), (Bytes{0x61}));
  EXPECT_EQ(bytesOf(*I::stripPrefix(ab, abc)), (Bytes{0x63}));
  // Stripping the whole text gives a present but empty result, which is distinct from the empty
  // optional of a mismatch.
  EXPECT_EQ(I::stripPrefix(abc, abc)->size(), 0u);
  EXPECT_EQ(I::stripSuffix(abc, abc)->size(), 0u);
  EXPECT_TRUE(sameBlock(*I::stripPrefix(Brevetta(), abc), abc));
  EXPECT_TRUE(sameBlock(*I::stripSuffix(Brevetta(), abc), abc));
  EXPECT_FALSE(I::stripPrefix(bc, abc));
  EXPECT_FALSE(I::stripSuffix(ab, abc));
  EXPECT_FALSE(I::stripPrefix(abc, ab));
}

TEST(BrevettaSlice, ClampsAndRejectsNegatives) {
  const Brevetta t = textOf({1, 2, 3, 4, 5});
  // Offset 2 leaves three of the five bytes, so the length 10 is cut to 3.
  EXPECT_EQ(bytesOf(I::slice(t, 2, 10)), (Bytes{3, 4, 5}));
  EXPECT_EQ(bytesOf(I::slice(t, 1, 2)), (Bytes{2, 3}));
  EXPECT_EQ(I::slice(t, 7, 1).size(), 0u);
  EXPECT_EQ(I::slice(t, 5, 0).size(), 0u);
  const Brevetta whole = I::slice(t, 0, 5);
  EXPECT_EQ(bytesOf(whole), bytesOf(t));
  EXPECT_FALSE(sameBlock(whole, t));  // a fresh copy
  struct Case {
    std::int64_t o, m;
    const char* text;
    int line;
  };
  // One argument is negative at a time and the other is 0, so the failure can only come from the
  // check named in the case.
  for (const Case& c : {Case{-1, 0, "invalid offset", 1238}, Case{0, -1, "invalid length", 1239}}) {
    try {
      (void)I::slice(t, c.o, c.m);
      ADD_FAILURE() << c.text;
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), c.text);
      // The size is asserted first because the next check reads element 0.
      ASSERT_EQ(e.sites().size(), 1u);
      EXPECT_EQ(e.sites()[0],
                (base::CallSite{"error", "brevetta", "Data.Brevetta.Internal",
                                "src/Data/Brevetta/Internal", c.line, 18, c.line, 23}));
    }
  }
}

}  // namespace
