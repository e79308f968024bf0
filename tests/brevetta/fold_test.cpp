// Folds, searches, splitting by a predicate and the texts built from texts and characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Data/Brevetta.hpp"
#include "qxbase/Error.hpp"
#include "brevetta/Support.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;

const auto isComma = [](char32_t c) { return c == U','; };
const auto isSpace = [](char32_t c) { return c == U' '; };

// Walks the list to its end, forcing all pieces, and copies out their bytes so that they compare
// by content. Tests about shared blocks use sameBlock on the pieces instead.
std::vector<Bytes> piecesOf(const base::List<Brevetta>& l) {
  std::vector<Bytes> v;
  for (const Brevetta& t : l) v.push_back(bytesOf(t));
  return v;
}

// The line and column are those recorded in the error's call site and must match exactly;
// expectContract takes the end column as c0 + 5. Column 18 therefore means a site from 18 to 23.
// If the recorded positions change, the numbers passed here have to change with them.
void expectInternalFailure(const std::function<void()>& f, const char* text, int line, int c0) {
  expectContract(f, text, "Data.Brevetta.Internal", line, c0);
}

// An empty text gives back the seed without calling the function, and a one-character text makes
// foldr1 return that character, again without a call. The shared counter staying at 0 shows both.
// The folds without a seed have nothing to return for an empty text and raise a contract error.
TEST(BrevettaFold, EmptyTextsAndFailures) {
  int calls = 0;
  auto count = [&](int acc, char32_t) { return ++calls, acc + 1; };
  EXPECT_EQ(I::foldl(count, 7, Brevetta()), 7);
  EXPECT_EQ(I::foldl_(count, 7, Brevetta()), 7);
  EXPECT_EQ(I::foldr([&](char32_t, const base::Lazy<int>&) { return ++calls; }, 7, Brevetta()), 7);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(I::foldr1([&](char32_t c, const base::Lazy<char32_t>&) { return ++calls, c; },
                      textOf({0xC3, 0xA9})),
            U'\u00E9');
  EXPECT_EQ(calls, 0);
  auto pick = [](char32_t a, char32_t b) { return a > b ? a : b; };
  expectInternalFailure([&] { (void)I::foldl1(pick, Brevetta()); }, "foldl1: empty Brevetta", 559,
                        18);
  // foldl1_ raises the same words as foldl1, without the underscore, so the line number is what
  // tells the two failures apart.
  expectInternalFailure([&] { (void)I::foldl1_(pick, Brevetta()); }, "foldl1: empty Brevetta", 587,
                        18);
  expectInternalFailure(
      [&] {
        (void)I::foldr1([](char32_t c, const base::Lazy<char32_t>&) { return c; }, Brevetta());
      },
      "foldr1: empty Brevetta", 634, 18);
}

TEST(BrevettaFold, OrderOfTheFolds) {
  const Brevetta t = textOf({0x61, 0xC3, 0xA9, 0x62});  // a é b
  auto snocS = [](std::u32string s, char32_t c) { return s + c; };
  EXPECT_EQ(I::foldl(snocS, std::u32string(U">"), t), U">a\u00E9b");
  auto consS = [](char32_t c, const base::Lazy<std::u32string>& r) { return c + *r; };
  EXPECT_EQ(I::foldr(consS, std::u32string(U"<"), t), U"a\u00E9b<");
  // Not associative, so the grouping shows in the result. From the left, 5 * 2 - 3 is 7 and 7 * 2
  // - 1 is 13. The foldr1 case below groups from the right: 3 * 2 - 1 is 5, then 5 * 2 - 5 is 5.
  auto minus = [](char32_t a, char32_t b) { return char32_t(a * 2 - b); };
  EXPECT_EQ(I::foldl1(minus, textOf({5, 3, 1})), char32_t((5 * 2 - 3) * 2 - 1));
  EXPECT_EQ(I::foldr1([](char32_t a, const base::Lazy<char32_t>& b) { return a * 2 - *b; },
                      textOf({5, 3, 1})),
            char32_t(5 * 2 - (3 * 2 - 1)));
}

TEST(BrevettaFold, FoldrStopsWhenTheRestIsNotForced) {
  // This is 200,000 characters in 300,000 bytes. A foldr that computed the rest before calling the
  // function would make 200,000 calls, and might recurse as deep; leaving the lazy argument alone
  // must stop it after one.
  const Brevetta t = I::replicate(100000, textOf({0x61, 0xC3, 0xA9}));
  int calls = 0;
  const char32_t first =
      I::foldr([&](char32_t c, const base::Lazy<char32_t>&) { return ++calls, c; }, U'z', t);
  EXPECT_EQ(first, U'a');
  EXPECT_EQ(calls, 1);
}

TEST(BrevettaSearch, PredicatesAndSearches) {
  const Brevetta e;
  const auto yes = [](char32_t) { return true; };
  // With no characters to test, all holds and any does not, even for a predicate that accepts
  // everything.
  EXPECT_TRUE(I::all(yes, e));
  EXPECT_FALSE(I::any(yes, e));
  EXPECT_FALSE(I::find(yes, e));
  EXPECT_FALSE(I::findIndex(yes, e));
  const Brevetta t = textOf({0xF0, 0x9F, 0x98, 0x80, 0x61});
  const auto isA = [](char32_t c) { return c == U'a'; };
  // The index counts characters, not bytes: the emoji before the 'a' fills four bytes but one
  // position, so the answer is 1 and not 4.
  EXPECT_EQ(I::findIndex(isA, t), 1);
  EXPECT_EQ(I::find([](char32_t c) { return c > 0x7F; }, t), U'\U0001F600');
  EXPECT_TRUE(I::any(isA, t));
  EXPECT_FALSE(I::all(isA, t));
  EXPECT_FALSE(I::findIndex(isComma, t));
}

// When one side of the split takes the whole text, that side must be the original block and the
// other side empty. A copy is made just for a real cut, such as " " and "a " below.
TEST(BrevettaSearch, SpanAndSpanEndShareWholeParts) {
  const Brevetta t = textOf({0x20, 0x61, 0x20});
  auto [p0, r0] = I::span([](char32_t c) { return c == U'a'; }, t);
  EXPECT_EQ(p0.size(), 0u);
  EXPECT_TRUE(sameBlock(r0, t));
  auto [p1, r1] = I::span([](char32_t) { return true; }, t);
  EXPECT_TRUE(sameBlock(p1, t));
  EXPECT_EQ(r1.size(), 0u);
  auto [p2, r2] = I::span(isSpace, t);
  EXPECT_EQ(bytesOf(p2), (Bytes{0x20}));
  EXPECT_EQ(bytesOf(r2), (Bytes{0x61, 0x20}));
  // The result keeps text order: first what remains at the front, then the matching end. The last
  // character is a space, so nothing matches and the front is the whole text.
  auto [q0, s0] = I::spanEnd([](char32_t c) { return c == U'a'; }, t);
  EXPECT_TRUE(sameBlock(q0, t));
  EXPECT_EQ(s0.size(), 0u);
  auto [q1, s1] = I::spanEnd([](char32_t) { return true; }, t);
  EXPECT_EQ(q1.size(), 0u);
  EXPECT_TRUE(sameBlock(s1, t));
  // breakEnd negates the predicate: it takes the longest end without an 'a', here the last space,
  // and the 'a' stays at the end of the front part.
  auto [q2, s2] = I::breakEnd([](char32_t c) { return c == U'a'; }, t);
  EXPECT_EQ(bytesOf(q2), (Bytes{0x20, 0x61}));
  EXPECT_EQ(bytesOf(s2), (Bytes{0x20}));
  EXPECT_EQ(bytesOf(I::takeWhileEnd(isSpace, t)), (Bytes{0x20}));
  EXPECT_EQ(bytesOf(I::dropWhileEnd(isSpace, t)), (Bytes{0x20, 0x61}));
}

TEST(BrevettaSearch, SplitOnCommas) {
  struct Case {
    Bytes in;
    std::vector<Bytes> out;
  };
  // n commas give n + 1 pieces, so the empty text gives one empty piece, not an empty list, and a
  // comma at the end leaves an empty last piece. Neighbouring commas are not merged.
  const Case cases[] = {{{}, {{}}},
                        {{0x61, 0x2C, 0x62}, {{0x61}, {0x62}}},
                        {{0x2C}, {{}, {}}},
                        {{0x61, 0x2C, 0x2C, 0x62}, {{0x61}, {}, {0x62}}},
                        {{0xC3, 0xA9, 0x2C}, {{0xC3, 0xA9}, {}}}};
  for (const Case& c : cases) EXPECT_EQ(piecesOf(I::split(isComma, textOf(c.in))), c.out);
  const Brevetta a = textOf({0x61});
  const auto whole = I::split(isComma, a);
  // Guards the head() below, which needs a piece to return.
  ASSERT_FALSE(whole.null());
  EXPECT_TRUE(sameBlock(whole.head(), a));
}

TEST(BrevettaSearch, DropAroundAndFilter) {
  EXPECT_EQ(bytesOf(I::dropAround(isSpace, textOf({0x20, 0x61, 0x20}))), (Bytes{0x61}));
  EXPECT_EQ(I::dropAround(isSpace, textOf({0x20, 0x20})).size(), 0u);
  const Brevetta a = textOf({0x61});
  EXPECT_TRUE(sameBlock(I::dropAround(isSpace, a), a));

  // A predicate that answers differently the second time breaks the contract.
  int calls = 0;
  expectInternalFailure(
      [&] {
        (void)I::dropAround([&](char32_t) { return calls++ > 0; }, textOf({0x61, 0x62}));
      },
      "dropAround: the impossible happened", 1225, 30);

  const Brevetta t = textOf({0x61, 0xC3, 0xA9, 0x62, 0x61});
  // Nothing was removed, so the original block is returned and not an equal copy.
  EXPECT_TRUE(sameBlock(I::filter([](char32_t) { return true; }, t), t));
  EXPECT_EQ(I::filter([](char32_t) { return false; }, t).size(), 0u);
  // The two kept characters lie at opposite ends, so separate runs must be joined. The next cases
  // check that é is kept or dropped as a whole, both bytes together.
  EXPECT_EQ(bytesOf(I::filter([](char32_t c) { return c == U'a'; }, t)), (Bytes{0x61, 0x61}));
  EXPECT_EQ(bytesOf(I::filter([](char32_t c) { return c != U'b'; }, t)),
            (Bytes{0x61, 0xC3, 0xA9, 0x61}));
  EXPECT_EQ(bytesOf(I::filter([](char32_t c) { return c > 0x7F; }, t)), (Bytes{0xC3, 0xA9}));
}

TEST(BrevettaBuild, ConsSnocIntersperseReverse) {
  const Brevetta a = textOf({0x61});
  // cons and snoc clean the added character as singleton does: a surrogate goes in as the three
  // bytes of U+FFFD, so the room needed has to be worked out after the replacement.
  EXPECT_EQ(bytesOf(I::cons(char32_t(0xD800), a)), (Bytes{0xEF, 0xBF, 0xBD, 0x61}));
  EXPECT_EQ(bytesOf(I::snoc(a, U'\u00E9')), (Bytes{0x61, 0xC3, 0xA9}));
  EXPECT_EQ(bytesOf(I::cons(U'\u20AC', Brevetta())), bytesOf(I::singleton(U'\u20AC')));
  EXPECT_EQ(bytesOf(I::snoc(Brevetta(), char32_t(0xDFFF))), (Bytes{0xEF, 0xBF, 0xBD}));

  EXPECT_EQ(bytesOf(I::intersperse(U',', textOf({0x61, 0x62, 0x63}))),
            (Bytes{0x61, 0x2C, 0x62, 0x2C, 0x63}));
  // A single character has no gap to fill, so the text comes back as it is.
  EXPECT_TRUE(sameBlock(I::intersperse(U',', a), a));
  EXPECT_EQ(I::intersperse(U',', Brevetta()).size(), 0u);
  // The separator goes between characters, never inside the two bytes of é, and an unpaired
  // surrogate used as separator is stored as U+FFFD.
  EXPECT_EQ(bytesOf(I::intersperse(char32_t(0xDFFF), textOf({0x61, 0xC3, 0xA9}))),
            (Bytes{0x61, 0xEF, 0xBF, 0xBD, 0xC3, 0xA9}));

  // Characters change places but their bytes keep their order; reversing byte by byte would turn
  // C3 A9 into the ill-formed A9 C3.
  EXPECT_EQ(bytesOf(I::reverse(textOf({0x61, 0xC3, 0xA9, 0x62}))), (Bytes{0x62, 0xC3, 0xA9, 0x61}));
  const Brevetta grin = textOf({0xF0, 0x9F, 0x98, 0x80});
  EXPECT_TRUE(sameBlock(I::reverse(grin), grin));
  EXPECT_EQ(I::reverse(Brevetta()).size(), 0u);
}

TEST(BrevettaBuild, IntercalateConcatReplicate) {
  const Brevetta sep = textOf({0x2C, 0x20});
  const auto abc =
      base::List<Brevetta>::fromVector({textOf({0x61}), textOf({0x62}), textOf({0x63})});
  // Three one-byte pieces and two separators of two bytes make 7 bytes: the separator stands
  // between pieces and not after the last.
  EXPECT_EQ(bytesOf(I::intercalate(sep, abc)), (Bytes{0x61, 0x2C, 0x20, 0x62, 0x2C, 0x20, 0x63}));
  EXPECT_EQ(I::intercalate(sep, base::List<Brevetta>()).size(), 0u);
  EXPECT_EQ(bytesOf(I::intercalate(Brevetta(), abc)), (Bytes{0x61, 0x62, 0x63}));
  EXPECT_EQ(bytesOf(I::concat(abc)), (Bytes{0x61, 0x62, 0x63}));
  const Brevetta one = textOf({0x61, 0x62});
  EXPECT_TRUE(sameBlock(I::intercalate(sep, base::List<Brevetta>::fromVector({one})), one));

  EXPECT_EQ(bytesOf(I::replicate(3, one)), (Bytes{0x61, 0x62, 0x61, 0x62, 0x61, 0x62}));
  EXPECT_EQ(I::replicate(0, one).size(), 0u);
  // A negative count acts like zero instead of turning into a huge unsigned size.
  EXPECT_EQ(I::replicate(-1, one).size(), 0u);
  EXPECT_EQ(I::replicate(5, Brevetta()).size(), 0u);
  // A total beyond any byte array throws instead of writing past a buffer.
  EXPECT_THROW((void)I::replicate(INT64_MAX, one), std::length_error);
  // INT64_MAX / 2 + 1 is 2^62, and twice that is 2^63, one past the largest signed value, so the
  // product wraps to a negative number. The size has to be checked without trusting the wrapped
  // product.
  EXPECT_THROW((void)I::replicate(INT64_MAX / 2 + 1, one), std::length_error);
}

// Unchecked construction can break the UTF-8 rule, yet these functions must not read or write
// outside their blocks. F0 61 announces four bytes and has two. The size checks catch output
// longer than the input; the calls cast to void are made for their memory accesses alone, which a
// memory checker can watch.
TEST(BrevettaBuild, BadBytesBuiltUncheckedStayInBounds) {
  for (const Bytes& b : {Bytes{0xF0, 0x61}, Bytes{0x80, 0x80, 0x61}, Bytes{0xE2, 0x82},
                         Bytes{0x61, 0xF4}, Bytes{0xFF, 0xC3}}) {
    const Brevetta t = textOf(b);
    EXPECT_EQ(I::reverse(t).size(), b.size());
    EXPECT_LE(I::filter([](char32_t c) { return c != U'a'; }, t).size(), b.size());
    (void)I::intersperse(U',', t);
    (void)piecesOf(I::split(isComma, t));
    (void)I::dropAround(isSpace, t);
    (void)I::spanEnd(isSpace, t);
  }
}

}  // namespace
