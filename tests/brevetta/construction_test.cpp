// Building compact text: from characters (surrogates replaced), from UTF-8 character strings,
// from literals, the shared empty and U+FFFD texts, and the encode and decode helpers.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <stdexcept>
#include <string>

#include "Data/Brevetta.hpp"
#include "brevetta/Reference.hpp"
#include "brevetta/Support.hpp"
#include "support/Property.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;
using namespace Data::Brevetta::literals;

// The rows sit on the edges where the encoded length changes: 0x7FF still fits two bytes (DF BF),
// while 0x800 is the first value to need three (E0 A0 80). The same expected bytes are held
// against fromString, pack and, for one-character rows, singleton, so the three must go on
// replacing and encoding alike.
TEST(Construction, FromCharactersEncodesEachByValue) {
  const struct {
    std::u32string in;
    Bytes out;
  } cases[] = {
      {U"", {}},
      {{0xD800}, {0xEF, 0xBF, 0xBD}},
      {{0x61, 0xDFFF, 0x62}, {0x61, 0xEF, 0xBF, 0xBD, 0x62}},
      {{0x10FFFF}, {0xF4, 0x8F, 0xBF, 0xBF}},
      {{0x80}, {0xC2, 0x80}},
      {{0x7FF}, {0xDF, 0xBF}},
      {{0x800}, {0xE0, 0xA0, 0x80}},
      {{0xFFFF}, {0xEF, 0xBF, 0xBF}},
      {{0x10000}, {0xF0, 0x90, 0x80, 0x80}},
      // Values above U+10FFFF are stored as U+FFFD, like surrogates.
      {{0x110000}, {0xEF, 0xBF, 0xBD}},
      {{0x41, 0xFFFFFFFF}, {0x41, 0xEF, 0xBF, 0xBD}},
      {{0x61, 0xE9, 0x20AC, 0x1F600}, {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bytesOf(I::fromString(std::u32string_view(c.in))), c.out);
    EXPECT_EQ(bytesOf(Data::Brevetta::pack(std::u32string_view(c.in))), c.out);
    // singleton takes one character, so the empty row and the longer rows have no counterpart
    // there.
    if (c.in.size() == 1) {
      EXPECT_EQ(bytesOf(I::singleton(c.in[0])), c.out);
    }
  }
}

// Pointer identity is the point here, not equal contents: the empty text and the replacement text
// each come from one shared block, whichever constructor is asked for them.
TEST(Construction, EmptyAndReplacementTextsAreShared) {
  EXPECT_TRUE(base::identical(I::fromString(std::u32string_view()), Data::Brevetta::empty()));
  EXPECT_TRUE(base::identical(I::fromString(std::string_view()), Data::Brevetta::empty()));
  EXPECT_TRUE(I::null(Data::Brevetta::empty()));
  EXPECT_EQ(Data::Brevetta::empty().data(), nullptr);
  EXPECT_TRUE(base::identical(I::singleton(0xD800), I::replacementText()));
  EXPECT_TRUE(base::identical(I::fromString(std::u32string_view(U"\xDBFF")), I::replacementText()));
  EXPECT_TRUE(base::identical(I::singleton(0x110000), I::replacementText()));
  // The counterpart to the checks above: two texts with equal contents but separate blocks are not
  // identical, so identical really compares blocks.
  EXPECT_FALSE(base::identical(I::singleton(U'a'), I::singleton(U'a')));
}

TEST(Construction, FromUtf8StringRepairsIllFormedBytes) {
  EXPECT_EQ(bytesOf(I::fromString(std::string_view("h\xC3\xA9llo"))),
            (Bytes{0x68, 0xC3, 0xA9, 0x6C, 0x6C, 0x6F}));
  // E2 82 is the start of a three-byte sequence that 'A' cuts short. The two bytes become a single
  // U+FFFD and the 'A' survives. The literal is split in two because the hex escape would
  // otherwise swallow the A as another digit.
  EXPECT_EQ(bytesOf(I::fromString(std::string_view("\xE2\x82"
                                                   "A"))),
            (Bytes{0xEF, 0xBF, 0xBD, 0x41}));
  // ED may not be followed by A0, so ED is bad by itself, and A0 and 80 are then stray
  // continuation bytes: three replacements, nine bytes. Literals differ, since there the same
  // three bytes are read as one encoded surrogate and give one U+FFFD.
  EXPECT_EQ(bytesOf(I::fromString(std::string_view("\xED\xA0\x80"))),
            (Bytes{0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}));
  EXPECT_TRUE(I::isValidUtf8(I::fromString(std::string_view("\xFF\xC0\x80 ok"))));
}

// The four characters take 1, 2, 3 and 4 bytes, so size() is 10 while length is 4. Mixing up the
// two units would show at once.
TEST(Construction, LengthCountsCodePoints) {
  const Brevetta t = I::fromString(std::u32string_view(U"a\u00E9\u20AC\U0001F600"));
  EXPECT_EQ(I::length(t), 4);
  EXPECT_EQ(t.size(), 10u);
  EXPECT_EQ(I::length(Data::Brevetta::empty()), 0);
  EXPECT_FALSE(I::null(t));
}

TEST(Construction, AsciiTest) {
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_TRUE(I::isAscii(I::singleton(c))) << unsigned(c);
  EXPECT_FALSE(I::isAscii(I::singleton(0xE9)));
  EXPECT_TRUE(I::isAscii(Data::Brevetta::empty()));
  // The non-ASCII bytes come after eight ASCII ones, so a test that stopped after one 8-byte word
  // would wrongly say yes.
  EXPECT_FALSE(I::isAscii(I::fromString(std::string_view("abcdefgh\xC3\xA9"))));
}

TEST(Construction, LiteralsAreCheckedAndLiveInStaticStorage) {
  const Brevetta a = "h\u00E9llo"_brevetta;
  const Brevetta b = "h\u00E9llo"_brevetta;
  EXPECT_EQ(bytesOf(a), (Bytes{0x68, 0xC3, 0xA9, 0x6C, 0x6C, 0x6F}));
  EXPECT_TRUE(base::identical(a, b));  // one block for the literal, shared
  EXPECT_EQ(bytesOf(u8"\u20AC"_brevetta), (Bytes{0xE2, 0x82, 0xAC}));
  // The length must come from the literal itself and not from a search for a terminator, or this
  // text would end after the first byte.
  EXPECT_EQ(bytesOf("a\0b"_brevetta), (Bytes{0x61, 0x00, 0x62}));
  // Read as modified UTF-8: C0 80 is NUL, an encoded surrogate U+FFFD.
  EXPECT_EQ(bytesOf("a\xC0\x80"
                    "b"_brevetta),
            (Bytes{0x61, 0x00, 0x62}));
  EXPECT_EQ(bytesOf("\xED\xA0\x80"_brevetta), (Bytes{0xEF, 0xBF, 0xBD}));
  EXPECT_TRUE(base::identical(""_brevetta, Data::Brevetta::empty()));
  // Holders come and go; the literal's block is never freed.
  for (int i = 0; i < 3; ++i) {
    const Brevetta c = "h\u00E9llo"_brevetta;
    EXPECT_TRUE(base::identical(c, a));
  }
  // Read again after the holders in the loop are gone: a block released with one of them would
  // show up here or in a memory checker.
  EXPECT_EQ(bytesOf("h\u00E9llo"_brevetta), bytesOf(a));
}

// The literal's transcoding and check run at compile time.
static_assert(I::detail::LiteralText("a\xC0\x80"
                                     "b")
                  .size == 3);
// Being usable in a static_assert proves the transcoding is a constant expression. In the
// assertion above, four source bytes shrink to three because C0 80 becomes a single NUL; here the
// encoded surrogate becomes EF BF BD.
static_assert(I::detail::LiteralText("\xED\xA0\x80").bytes[0] == 0xEF);
static_assert(I::detail::LiteralText(u8"\U0001F600").size == 4);

// These constructors must agree with the literal operator on modified UTF-8: C0 80 gives a zero
// byte, an encoded surrogate gives U+FFFD, and an empty literal gives the shared empty text
// instead of a new block.
TEST(Construction, LiteralAddressConstructors) {
  EXPECT_EQ(bytesOf(I::fromLitMUtf8AddrRaw("a\xC0\x80"
                                           "b")),
            (Bytes{0x61, 0x00, 0x62}));
  EXPECT_EQ(bytesOf(I::fromLitMUtf8AddrRaw("\xED\xA0\x80")), (Bytes{0xEF, 0xBF, 0xBD}));
  EXPECT_EQ(bytesOf(I::fromLitMUtf8AddrRaw("x\xE2\x82\xAC")), (Bytes{0x78, 0xE2, 0x82, 0xAC}));
  EXPECT_TRUE(base::identical(I::fromLitMUtf8AddrRaw(""), Data::Brevetta::empty()));
  EXPECT_EQ(bytesOf(I::fromLitAsciiAddrRaw("hello")), (Bytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_TRUE(base::identical(I::fromLitAsciiAddrRaw(""), Data::Brevetta::empty()));
}

TEST(Construction, EncodeStringShortGrowsItsBufferUntilTheOutputFits) {
  // Four-byte characters need the buffer doubled twice from one byte per character.
  const std::u32string wide(100, U'\U0001F600');
  // A hundred characters start with 100 bytes of room, then 200, then 400, which the output fills
  // exactly. This covers both the regrowth and the case where no byte is left over.
  const base::ShortByteString s = I::encodeStringShort(base::utf8::CodingPolicy::Reject, wide);
  EXPECT_EQ(s.size(), 400u);
  EXPECT_EQ(Bytes(s.begin(), s.end()), bytesOf(I::fromString(std::u32string_view(wide))));
  EXPECT_EQ(I::encodeStringShort(base::utf8::CodingPolicy::Reject, U"").size(), 0u);
  EXPECT_EQ(I::encodeStringShort(base::utf8::CodingPolicy::Replace, U"a\xD800").view(),
            "a\xEF\xBF\xBD");
  // Encoding fails inside the call itself, unlike decodeStringShort_, whose failure waits until
  // the list is looked at.
  EXPECT_THROW(I::encodeStringShort(base::utf8::CodingPolicy::Reject, U"a\xD800"),
               std::invalid_argument);
}

TEST(Construction, DecodeStringShortDecodesWhenFirstDemanded) {
  const base::ShortByteString ok = shortOf({0x61, 0xC3, 0xA9});
  const base::List<char32_t> l = I::decodeStringShort_(base::utf8::CodingPolicy::Reject, ok);
  // This has to come before charsOf, which walks the list and so forces it.
  EXPECT_FALSE(l.isEvaluated());
  EXPECT_EQ(charsOf(l), U"a\u00E9");
  // FF can't start a sequence and gives one U+FFFD; the cut-short E2 82 gives one more for both
  // bytes together. Four bytes therefore decode to three characters.
  const base::ShortByteString bad = shortOf({0x61, 0xFF, 0xE2, 0x82});
  EXPECT_EQ(charsOf(I::decodeStringShort_(base::utf8::CodingPolicy::Replace, bad)),
            U"a\uFFFD\uFFFD");
  const base::List<char32_t> rejected =
      I::decodeStringShort_(base::utf8::CodingPolicy::Reject, bad);
  // Building the list did not throw; asking whether it is empty does. It throws although the first
  // byte is a valid 'a', so under Reject a fault further on is found before any character is
  // handed out.
  EXPECT_THROW((void)rejected.null(), std::invalid_argument);
  EXPECT_TRUE(I::decodeStringShort_(base::utf8::CodingPolicy::Reject, {}).null());
}

// Offsets wrap in two's complement instead of running into the undefined overflow of plain signed
// arithmetic: INT64_MAX + 1 is INT64_MIN, and negating INT64_MIN gives it back.
TEST(Construction, ByteCountArithmeticWraps) {
  using I::B;
  EXPECT_EQ((B{3} + B{4}), B{7});
  EXPECT_EQ((B{3} - B{4}), B{-1});
  EXPECT_LT(B{-1}, B{0});
  EXPECT_EQ((B{INT64_MAX} + B{1}), B{INT64_MIN});
  EXPECT_EQ(-B{INT64_MIN}, B{INT64_MIN});
  EXPECT_EQ(I::cp2ch(0x1F600), U'\U0001F600');
}

// The sanitised characters: what fromString stores for each.
std::u32string sanitised(const std::u32string& s) {
  std::u32string out;
  // genChar also draws 0x110000 to 0x11000F, so the model depends on isSurrogate being true for
  // values above U+10FFFF too. Without that, the expected characters would differ from the U+FFFD
  // that fromString stores.
  for (char32_t c : s) out.push_back(I::isSurrogate(c) ? U'\uFFFD' : c);
  return out;
}

// Upper bounds of inRange are exclusive. The extra weight around 0xD7F0 to 0xE00F makes both edges
// of the surrogate range turn up often, and the last range runs a little past U+10FFFF to reach
// the replacement of values that are too large.
rc::Gen<char32_t> genChar() {
  return rc::gen::weightedOneOf<char32_t>({
      {5, rc::gen::inRange<char32_t>(0, 0x80)},
      {3, rc::gen::inRange<char32_t>(0x80, 0x10000)},
      {2, rc::gen::inRange<char32_t>(0xD7F0, 0xE010)},  // around the surrogates
      {2, rc::gen::inRange<char32_t>(0x10000, 0x110010)},
  });
}

// The expected bytes come from the separate reference encoder, so a mistake shared by the
// library's encoder and decoder can't cancel itself out.
QX_PROPERTY(ConstructionModel, FromStringEncodesEachCharacterAndDecodesBack) {
  const auto s = *rc::gen::container<std::u32string>(genChar());
  const Brevetta t = I::fromString(std::u32string_view(s));
  Bytes expected;
  for (char32_t c : sanitised(s)) {
    const auto e = brevetta_ref::encode(std::uint32_t(c));
    expected.insert(expected.end(), e.begin(), e.end());
  }
  RC_ASSERT(bytesOf(t) == expected);
  RC_ASSERT(I::isValidUtf8(t));
  // Replacement is one for one, so the count of characters equals the input's length even when
  // some were surrogates.
  RC_ASSERT(I::length(t) == std::int64_t(s.size()));
  RC_ASSERT(charsOf(I::toString(t)) == sanitised(s));
  // Reject is the stricter choice: if fromString had let an ill-formed sequence through, this
  // would throw instead of hiding it behind another U+FFFD.
  RC_ASSERT(charsOf(I::decodeStringShort_(base::utf8::CodingPolicy::Reject,
                                          toShortByteString(t))) == sanitised(s));
  const base::ShortByteString enc =
      I::encodeStringShort(base::utf8::CodingPolicy::Replace, std::u32string_view(s));
  RC_ASSERT(Bytes(enc.begin(), enc.end()) == expected);
}

}  // namespace
