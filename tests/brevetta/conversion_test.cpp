// Conversions of compact text: checked and trusted byte strings, UTF-8 text, byte strings and
// builders (with the sharing each promises), the character list, and byte serialisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Brevetta.hpp"
#include "Data/Brevetta/Unsafe.hpp"
#include "qxbase/Serialize.hpp"
#include "brevetta/Support.hpp"

namespace {

using namespace brevetta_test;
namespace I = Data::Brevetta::Internal;

// One row per kind of fault: overlong forms of two, three and four bytes, an encoded surrogate, a
// value too large, a lead byte past F4, a stray continuation byte, a cut-short sequence, and a bad
// byte after a good one. F4 90 80 80, for instance, would decode to 0x110000, one past the last
// code point. C0 80 is refused here although literals accept it as NUL.
const std::vector<Bytes> invalidBytes = {
    {0xC0, 0x80},
    {0xE0, 0x80, 0x80},
    {0xED, 0xA0, 0x80},
    {0xF0, 0x80, 0x80, 0x80},
    {0xF4, 0x90, 0x80, 0x80},
    {0xF5, 0x80, 0x80, 0x80},
    {0x80},
    {0xE2, 0x82},
    {0x61, 0xFF},
};

// The checked and the unchecked constructor both adopt the caller's block, so a round trip gives
// back the same block and not just equal bytes. A defensive copy in either would fail the identity
// checks.
TEST(Conversion, FromShortByteStringChecksAndShares) {
  for (const Bytes& b : invalidBytes) {
    EXPECT_FALSE(I::fromShortByteString(shortOf(b)).has_value()) << b.size();
    EXPECT_FALSE(I::fromByteString(base::ByteString(b.data(), b.size())).has_value());
  }
  const auto empty = I::fromShortByteString(base::ShortByteString());
  // ASSERT and not EXPECT, because the next line dereferences the optional, which is undefined
  // when it holds nothing.
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(I::null(*empty));
  const base::ShortByteString s = shortOf({0x68, 0xC3, 0xA9});
  const auto t = I::fromShortByteString(s);
  ASSERT_TRUE(t.has_value());
  EXPECT_TRUE(base::identical(toShortByteString(*t), s));  // the very block
  EXPECT_TRUE(
      base::identical(toShortByteString(Data::Brevetta::Unsafe::fromShortByteStringUnsafe(s)), s));
}

TEST(Conversion, FromByteStringCopies) {
  const base::ByteString b("h\xC3\xA9llo");
  const auto t = I::fromByteString(b);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->view(), b.view());
  EXPECT_NE(t->data(), b.data());
  // Dropping the 'h' leaves a slice that starts on the lead byte C3, so it is still well-formed,
  // as the unchecked constructor requires. The pointer is compared with b.data() + 1 because that
  // is where the slice begins.
  const Brevetta u = Data::Brevetta::Unsafe::fromByteStringUnsafe(b.drop(1));
  EXPECT_EQ(u.view(), b.drop(1).view());
  EXPECT_NE(u.data(), b.data() + 1);
  EXPECT_TRUE(I::null(*I::fromByteString(base::ByteString())));
}

TEST(Conversion, TextSharesWhenItCoversItsWholeBuffer) {
  const base::Text whole("h\xC3\xA9llo w\xC3\xB6rld");
  const Brevetta t = I::fromText(whole);
  EXPECT_EQ(t.data(), whole.data());
  EXPECT_EQ(t.view(), whole.view());
  // A slice at offset 0, shorter than its buffer, and one further in: exact copies.
  const base::Text prefix = whole.slice(0, 3), inner = whole.slice(2, 4);
  for (const base::Text& part : {prefix, inner}) {
    const Brevetta c = I::fromText(part);
    EXPECT_EQ(c.view(), part.view());
    EXPECT_NE(c.data(), part.data());
    // The copy's block must be just as long as the part. Keeping the larger buffer would leave
    // bytes of the neighbouring text in the short byte string.
    EXPECT_EQ(toShortByteString(c).size(), part.size());
  }
  // A zero-length slice away from the start still has to give the empty text.
  EXPECT_TRUE(I::null(I::fromText(whole.slice(3, 0))));
  // Back to Text: the same bytes, no copy.
  const base::Text back = I::toText(t);
  EXPECT_EQ(back.data(), t.data());
  EXPECT_EQ(back.size(), t.size());
}

TEST(Conversion, ByteStringsAndBuilders) {
  const Brevetta t = I::fromString(std::u32string_view(U"caf\u00E9"));
  // Both calls hand out the text's own block, while toByteString below makes a copy.
  EXPECT_TRUE(base::identical(I::toShortByteString(t), I::toShortByteString(t)));
  const base::ByteString b = I::toByteString(t);
  EXPECT_EQ(b.view(), t.view());
  EXPECT_NE(b.data(), t.data());  // a copy
  base::Builder builder = I::toBuilder(t);
  builder.word8('!');
  EXPECT_EQ(builder.toByteString().view(), "caf\xC3\xA9!");
  EXPECT_EQ(I::toBuilder(Data::Brevetta::empty()).toByteString().size(), 0u);
}

TEST(Conversion, ToStringDecodesOnlyAsFarAsItIsRead) {
  // Over a million two-byte characters, about 2 MiB, and then a four-byte one at the far end:
  // large enough that decoding everything up front would be a real cost.
  std::u32string chars(1 << 20, U'\u00E9');
  chars += U'\U0001F600';
  const Brevetta big = I::fromString(chars);
  const base::List<char32_t> l = I::toString(big);
  // The order matters: head() forces the first cell, so the list has to be checked for laziness
  // before it.
  EXPECT_FALSE(l.isEvaluated());
  EXPECT_EQ(l.head(), U'\u00E9');
  EXPECT_FALSE(l.tail().isEvaluated());  // nothing past the first character was decoded
  EXPECT_EQ(charsOf(Data::Brevetta::unpack(I::fromString(std::string_view("a\xE2\x82\xAC"
                                                                          "b")))),
            U"a\u20ACb");
  EXPECT_TRUE(I::toString(Data::Brevetta::empty()).null());
}

TEST(Conversion, WalksOverUncheckedBadBytesStayInside) {
  // Bytes that break the invariant (a trusted constructor's caller got it wrong): the walk
  // gives some characters, reads nothing outside the block and ends.
  const std::vector<Bytes> cases = {{0xE2}, {0x61, 0xF0, 0x9F}, {0x80, 0x80}, {0xFF, 0xFF, 0xFF}};
  for (const Bytes& b : cases) {
    const Brevetta t = I::fromShortByteStringUnsafe(shortOf(b));
    // Confirms that the input really is ill-formed; otherwise the bounds below would show nothing
    // about bad bytes.
    EXPECT_FALSE(I::isValidUtf8(t));
    const std::u32string cs = charsOf(I::toString(t));
    // The bounds describe a walk that moves on by at least one byte for each character. A lone E2
    // announces three bytes but has just itself, so it must yield one character and stop, not step
    // past the end.
    EXPECT_GE(cs.size(), 1u);
    EXPECT_LE(cs.size(), b.size());
  }
}

TEST(Conversion, SerialisesAsItsShortByteString) {
  const Brevetta t = I::fromString(std::u32string_view(U"h\u00E9"));
  const base::ByteString enc = base::encode(t);
  // Equal encodings mean a stored ShortByteString can be read back as a text and the other way
  // round, as the next case does with "hi". The difference lies in reading, where a text is also
  // checked for UTF-8.
  EXPECT_EQ(enc, base::encode(toShortByteString(t)));
  const auto back = base::decode<Brevetta>(enc);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->view(), t.view());

  const auto hi = base::decode<Brevetta>(base::encode(shortOf({0x68, 0x69})));
  ASSERT_TRUE(hi.ok());
  EXPECT_EQ(hi->view(), "hi");

  const auto bad = base::decode<Brevetta>(base::encode(shortOf({0xFF})));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Binary.get(Brevetta): Invalid UTF-8 stream");

  // Input that ends early is reported as missing bytes, with a message of its own, so callers can
  // tell a truncated stream from ill-formed content.
  const auto cut = base::decode<Brevetta>(enc.take(enc.size() - 1));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error(), "not enough bytes");

  // Lists: the count, then each text.
  const std::vector<Brevetta> ts = {t, Data::Brevetta::empty(), I::singleton(U'x')};
  const auto list = base::decode<std::vector<Brevetta>>(base::encode(ts));
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].view(), t.view());
  EXPECT_TRUE(I::null((*list)[1]));
  EXPECT_EQ((*list)[2].view(), "x");
}

}  // namespace
