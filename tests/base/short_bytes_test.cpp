// Combining short byte strings: append, sconcat, mconcat and repetition against std::string.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "qxbase/ByteString.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Semigroup.hpp"
#include "support/Failures.hpp"
#include "support/Laws.hpp"
#include "support/Property.hpp"
#include "base/ArbitraryValues.hpp"

using base::ShortByteString;

namespace {

ShortByteString sbs(const std::string& s) { return ShortByteString(s); }

// Built by mapping arbitrary strings, so empty ones and ones with unusual bytes can come up as
// well.
rc::Gen<ShortByteString> genShort() {
  return rc::gen::map(rc::gen::arbitrary<std::string>(),
                      [](const std::string& s) { return ShortByteString(s); });
}

// Checked at compile time, so losing either concept stops the build here with a clear cause.
static_assert(base::SemigroupType<ShortByteString> && base::MonoidType<ShortByteString>);

TEST(ShortByteStringMonoid, Laws) { testsupport::checkSemigroupAssoc(genShort()); }

QX_PROPERTY(ShortByteStringMonoid, CombiningIsConcatenation) {
  const auto a = basedraw::anyString();
  const auto rest = basedraw::anyStrings();
  std::string all = a;
  // Starts with a, so it is never empty, even when rest is. The front() and begin() + 1 used for
  // the NonEmpty below rely on that.
  std::vector<ShortByteString> pieces{sbs(a)};
  for (const std::string& s : rest) {
    all += s;
    pieces.push_back(sbs(s));
  }
  RC_ASSERT(base::sappend(sbs(a), sbs(rest.empty() ? "" : rest[0])).toString() ==
            a + (rest.empty() ? "" : rest[0]));
  RC_ASSERT(base::mappend(sbs(a), sbs(a)).toString() == a + a);
  RC_ASSERT(base::mconcat(pieces).toString() == all);
  RC_ASSERT(base::mconcat(base::List<ShortByteString>::fromRange(pieces)).toString() == all);
  // First piece and remaining pieces, in order. The inner vector needs parentheses: with braces it
  // would hold the two iterators instead of the elements between them.
  const base::NonEmpty<ShortByteString> ne(
      pieces.front(),
      base::List<ShortByteString>::fromRange(std::vector(pieces.begin() + 1, pieces.end())));
  RC_ASSERT(base::sconcat(ne).toString() == all);
  RC_ASSERT(base::mempty<ShortByteString>().empty());
}

// Appending the empty string or concatenating one non-empty piece among empty ones gives
// that piece back without a copy.
TEST(ShortByteStringMonoid, ASoleNonEmptyPieceIsShared) {
  const ShortByteString x = sbs("abc");
  // Equality would hold for a copy too, so identity is checked. The empty operand is tried on both
  // sides.
  EXPECT_TRUE(base::identical(base::sappend(x, ShortByteString()), x));
  EXPECT_TRUE(base::identical(base::sappend(ShortByteString(), x), x));
  EXPECT_TRUE(base::identical(base::mconcat(std::vector{sbs(""), x, sbs("")}), x));
  EXPECT_TRUE(base::mconcat(std::vector<ShortByteString>{}).empty());
  EXPECT_TRUE(base::identical(base::stimes(1, x), x));
}

// Repetition is the monoid's: empty for 0, n copies for n > 0, whatever the count's type.
QX_PROPERTY(ShortByteStringMonoid, StimesRepeatsTheBytes) {
  const auto s = basedraw::anyString();
  // At most 39, so the cast to uint8_t below loses nothing and all the count types ask for the
  // same repetition.
  const int n = *rc::gen::inRange(0, 40);
  std::string expected;
  for (int i = 0; i < n; ++i) expected += s;
  RC_ASSERT(base::stimes(n, sbs(s)).toString() == expected);
  RC_ASSERT(base::stimes(static_cast<std::uint8_t>(n), sbs(s)).toString() == expected);
  RC_ASSERT(base::stimes(base::Integer(n), sbs(s)).toString() == expected);
  RC_ASSERT(base::stimesMonoid(n, sbs(s)) == base::stimes(n, sbs(s)));
}

TEST(ShortByteStringMonoid, StimesCounts) {
  EXPECT_TRUE(base::stimes(0, sbs("ab")).empty());
  EXPECT_EQ(base::stimes(3, sbs("ab")).toString(), "ababab");
  EXPECT_EQ(base::stimes(std::int64_t{1000}, sbs("xyz")).size(), 3000u);
  // A count beyond every size gives the empty string for the empty string ...
  const base::Integer huge = base::Integer(1).shiftL(200);
  // With an empty operand the result has length 0 whatever the count, so no size limit applies,
  // even at 2^200.
  EXPECT_TRUE(base::stimes(huge, ShortByteString()).empty());
  EXPECT_TRUE(base::stimes(ULLONG_MAX, ShortByteString()).empty());
  // ... and is refused for any other, before anything is allocated.
  EXPECT_THROW(base::stimes(huge, sbs("a")), std::length_error);
  // (2^63 - 1) * 2 is 2^64 - 2, which does not wrap in 64 bits. The refusal must therefore come
  // from a limit on the size, not only from an overflow check on the product.
  EXPECT_THROW(base::stimes(ULLONG_MAX / 2, sbs("ab")), std::length_error);
  // The count is 2^64 + 1, whose low 64 bits are 1. Cutting it to a machine word would quietly
  // give "a" instead of throwing.
  EXPECT_THROW(base::stimes(base::Integer(1).shiftL(64) + base::Integer(1), sbs("a")),
               std::length_error);
}

TEST(ShortByteStringMonoid, NegativeCountsAreRefused) {
  // The empty string is included because a negative count is refused for it too, unlike a huge
  // positive one.
  for (const std::string& s : {std::string(), std::string("ab")}) {
    EXPECT_EQ(testsupport::contractText([&] { base::stimes(-1, sbs(s)); }),
              "stimesMonoid: negative multiplier");
    EXPECT_EQ(testsupport::contractText([&] { base::stimes(base::Integer(-5), sbs(s)); }),
              "stimesMonoid: negative multiplier");
    // INT64_MIN has no positive counterpart in 64 bits, so the sign has to be tested without
    // negating the count first.
    EXPECT_EQ(testsupport::contractText([&] { base::stimes(INT64_MIN, sbs(s)); }),
              "stimesMonoid: negative multiplier");
  }
}

}  // namespace
