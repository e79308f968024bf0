// Byte strings, builders and UTF-8 text.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/Builder.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Text.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

using base::Builder;
using base::ByteString;
using base::LazyByteString;
using base::ShortByteString;
using base::Text;
using base::TextBuilder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the viewed bytes into a vector, so a slice compares by its content alone, whatever buffer
// or offset it has.
Bytes bytesOf(const ByteString& b) { return b.toVector(); }

// Splits bytes into chunks at the given cut points (taken modulo the length).
LazyByteString chunked(const Bytes& bs, std::vector<std::size_t> cuts) {
  // Taking the cut modulo size + 1 keeps it in 0..size, so a cut at the very end is possible.
  // Empty input has only position 0.
  for (auto& c : cuts) c = bs.empty() ? 0 : c % (bs.size() + 1);
  cuts.push_back(0);
  cuts.push_back(bs.size());
  // After sorting, neighbouring cuts bound one chunk each. Five bytes with cuts 7 and 2 become 1
  // and 2, and with the added 0 and 5 the chunks hold 1, 1 and 3 bytes. Equal cuts give empty
  // chunks, which fromChunks has to drop.
  std::sort(cuts.begin(), cuts.end());
  std::vector<ByteString> cs;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    cs.emplace_back(bs.data() + cuts[i], cuts[i + 1] - cuts[i]);
  return LazyByteString::fromChunks(std::move(cs));
}

std::u32string decodeAll(const Text& t) { return t.unpack(); }

// A chunk that claims n bytes of a one-byte buffer: it stands for a byte string far too large
// to allocate here. Only its size is ever used (the builder counts a shared chunk's bytes and
// fromChunks adds them up); no test reads its bytes.
ByteString claimed(std::size_t n) {
  // The size n is not backed by memory: only one byte is allocated. Calling view, toStrict or
  // toString on a result that includes this chunk would read past the buffer.
  return ByteString(base::detail::ByteBuffer::allocate(1), 0, n);
}

// Whether f throws std::length_error "byte string too large".
::testing::AssertionResult refusedAsTooLarge(const std::function<void()>& f) {
  // Another exception type is not caught here and leaves the helper, so the test fails with that
  // exception instead of a misleading result.
  try {
    f();
  } catch (const std::length_error& e) {
    // The text is compared as well as the type, because the standard library throws
    // std::length_error itself, for example from an oversized vector, and that must not count as a
    // refusal.
    if (std::string(e.what()) == "byte string too large") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "std::length_error " << e.what();
  }
  return ::testing::AssertionFailure() << "no std::length_error";
}

// ---------------------------------------------------------------------------------------
// ByteString

TEST(ByteString, SlicesShareTheBufferAndClamp) {
  const ByteString b{1, 2, 3, 4, 5};
  // The arguments are an offset and a count, not two offsets: slice(1, 3) covers indices 1 to 3.
  const ByteString mid = b.slice(1, 3);
  EXPECT_EQ(bytesOf(mid), (Bytes{2, 3, 4}));
  EXPECT_EQ(mid.data(), b.data() + 1);
  EXPECT_EQ(mid.buffer(), b.buffer());
  EXPECT_EQ(mid.offset(), 1u);
  EXPECT_EQ(bytesOf(b.take(99)), bytesOf(b));
  EXPECT_TRUE(b.drop(5).empty());
  EXPECT_TRUE(b.drop(99).empty());
  // Only two bytes remain from offset 3, so the count 99 is cut to 2 and nothing is thrown.
  EXPECT_EQ(bytesOf(b.slice(3, 99)), (Bytes{4, 5}));
  EXPECT_TRUE(base::identical(b.take(5), b));
  // Equal content is not enough for identical: these two strings hold the same byte in separate
  // buffers.
  EXPECT_FALSE(base::identical(ByteString{1}, ByteString{1}));
}

TEST(ByteString, CheckedIndexReportsTheBrokenContract) {
  const ByteString b{7, 8};
  EXPECT_EQ(b.at(1), 8);
  // Index 2 equals the size, the first one out of range. The catch is written out so that the
  // message can be compared as well as the type.
  try {
    (void)b.at(2);
    FAIL() << "no failure";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "ByteString.at: index out of range");
  }
}

TEST(ByteString, OrdersAsUnsignedBytesShorterPrefixFirst) {
  struct Case {
    Bytes a, b;
    int sign;
  };
  // The pair 0x7F and 0x80 fails if bytes are compared as signed char, where 0x80 is -128. The
  // pair {0xFF} and {0x00, 0x00} fails if length is compared before content.
  const std::vector<Case> cases = {
      {{}, {}, 0},
      {{}, {0}, -1},
      {{0x7F}, {0x80}, -1},
      {{0xFF}, {0x00, 0x00}, 1},
      {{1, 2}, {1, 2, 0}, -1},
      {{1, 3}, {1, 2, 9}, 1},
      {{5, 5}, {5, 5}, 0},
  };
  for (const auto& c : cases) {
    const ByteString a(c.a.data(), c.a.size()), b(c.b.data(), c.b.size());
    const auto o = a <=> b;
    // Folds the ordering to -1, 0 or 1 so it can be compared with the sign column.
    EXPECT_EQ((o < 0) ? -1 : (o > 0) ? 1 : 0, c.sign);
    EXPECT_EQ(a == b, c.sign == 0);
    // The lazy and short forms must give the same ordering as the strict one for every row, so a
    // change to one comparison cannot drift from the others.
    const auto la = LazyByteString::fromStrict(a), lb = LazyByteString::fromStrict(b);
    EXPECT_EQ((la <=> lb) == o, true);
    EXPECT_EQ(a.toShort() <=> b.toShort(), o);
  }
}

QX_PROPERTY(ByteString, OrderingAndSlicingMatchVectors) {
  auto a = *rc::gen::arbitrary<Bytes>();
  auto b = *rc::gen::arbitrary<Bytes>();
  auto off = testsupport::anySize();
  auto n = testsupport::anySize();
  const ByteString x(a.data(), a.size()), y(b.data(), b.size());
  RC_ASSERT(((x <=> y) < 0) == (a < b));
  RC_ASSERT((x == y) == (a == b));
  // The offset ends up in 0..size and the count in 0..size + 1, so the clamp is exercised too.
  // With size 3, offset 2 and count 4, end is min(3, 6) = 3 and the slice holds one byte. Reducing
  // both first also keeps off + n from overflowing.
  off %= a.size() + 1;
  n %= a.size() + 2;
  const auto end = std::min(a.size(), off + n);
  RC_ASSERT(bytesOf(x.slice(off, n)) == Bytes(a.begin() + off, a.begin() + end));
  // Only equal strings are required to hash alike. Unequal ones may collide, so nothing is
  // asserted for them.
  if (x == y) RC_ASSERT(base::hash(x) == base::hash(y));
}

TEST(ByteString, HashIsTheSaltedHashOfTheBytes) {
  const ByteString b("abc");
  // Ties the salted hash to hashBytes over the raw bytes with the same salt. The lines below then
  // require std::string and the short and lazy forms to agree, so a key hashes the same in
  // whichever form it is held.
  EXPECT_EQ(base::hashWithSalt(7, b), base::hashBytes(7, "abc", 3));
  EXPECT_EQ(base::hash(b), base::hash(std::string("abc")));
  EXPECT_EQ(base::hash(b), base::hash(b.toShort()));
  EXPECT_EQ(base::hash(b), base::hash(LazyByteString::fromStrict(b)));
}

TEST(ByteString, ReplicateFillsWithTheByte) {
  EXPECT_EQ(ByteString::replicate(3, 0x30).view(), "000");
  EXPECT_TRUE(ByteString::replicate(0, 1).empty());
}

// ---------------------------------------------------------------------------------------
// ShortByteString and conversions

TEST(ShortByteString, ConversionsShareWholeBuffersAndCopySlices) {
  const ByteString whole{1, 2, 3};
  // The string spans its whole buffer, so the short form can take over that buffer without
  // copying.
  const ShortByteString s = whole.toShort();
  EXPECT_EQ(s.buffer(), whole.buffer());
  // The slice starts at offset 1 and so does not cover its buffer. Its short form must be a fresh
  // two-byte block, which also means it does not keep the larger buffer alive.
  const ShortByteString part = whole.drop(1).toShort();
  EXPECT_NE(part.buffer(), whole.buffer());
  EXPECT_EQ(part.view(), whole.drop(1).view());
  EXPECT_EQ(part.size(), 2u);
  const ByteString back = s.toByteString();
  EXPECT_EQ(back.buffer(), s.buffer());
  EXPECT_EQ(back, whole);
  // Every empty value is the same one.
  EXPECT_TRUE(base::identical(ShortByteString(), ByteString().toShort()));
  EXPECT_TRUE(base::identical(ShortByteString(""), ShortByteString{}));
  EXPECT_TRUE(ShortByteString{}.toByteString().empty());
}

// ---------------------------------------------------------------------------------------
// LazyByteString

TEST(LazyByteString, FromChunksDropsEmptyChunks) {
  // Empty chunks are placed at the front and in the middle, so dropping only leading or only
  // trailing ones would not pass.
  const auto l =
      LazyByteString::fromChunks({ByteString(), ByteString("ab"), ByteString(), ByteString("c")});
  ASSERT_EQ(l.chunks().size(), 2u);
  EXPECT_EQ(l.size(), 3u);
  EXPECT_EQ(l.toString(), "abc");
  EXPECT_EQ(l.toStrict().view(), "abc");
  EXPECT_TRUE(LazyByteString::fromChunks({ByteString(), ByteString()}).empty());
  EXPECT_TRUE(LazyByteString::fromStrict(ByteString()).chunks().empty());
}

TEST(LazyByteString, StrictOfOneChunkIsThatChunk) {
  const ByteString b("hello");
  // With a single chunk there is nothing to join, so toStrict must hand back the same buffer and
  // not a copy.
  EXPECT_TRUE(base::identical(LazyByteString::fromStrict(b).toStrict(), b));
}

// Chunks that together hold more than SIZE_MAX bytes are refused; exactly SIZE_MAX is held.
TEST(LazyByteString, ChunksBeyondSizeMaxAreRefused) {
  EXPECT_EQ(LazyByteString::fromChunks({claimed(SIZE_MAX)}).size(), SIZE_MAX);
  EXPECT_EQ(LazyByteString::fromChunks({claimed(SIZE_MAX - 1), ByteString("x")}).size(), SIZE_MAX);
  // On a 64-bit platform each large chunk claims 2^63 bytes. Their sum wraps to 0, so a check made
  // after an unguarded addition would see a tiny total and accept it.
  const std::vector<ByteString> over{claimed(SIZE_MAX / 2 + 1), ByteString(),
                                     claimed(SIZE_MAX / 2 + 1)};
  EXPECT_TRUE(refusedAsTooLarge([&] { (void)LazyByteString::fromChunks(over); }));
  EXPECT_TRUE(refusedAsTooLarge([] {
    (void)LazyByteString::fromChunks({claimed(SIZE_MAX), ByteString("x")});
  }));
  // The refused call must leave the caller's vector with all of its chunks.
  EXPECT_EQ(over.size(), 3u);
}

QX_PROPERTY(LazyByteString, ChunkingIsInvisible) {
  auto a = *rc::gen::arbitrary<Bytes>();
  auto b = *rc::gen::arbitrary<Bytes>();
  auto cutsA = *rc::gen::arbitrary<std::vector<std::size_t>>();
  auto cutsB = *rc::gen::arbitrary<std::vector<std::size_t>>();
  // The first two values hold the same bytes cut at different places; the third holds other bytes
  // under the second set of cuts.
  const auto la = chunked(a, cutsA), la2 = chunked(a, cutsB), lb = chunked(b, cutsB);
  RC_ASSERT(la == la2);
  RC_ASSERT(base::hash(la) == base::hash(la2));
  // The hash must match the strict form too, so it has to run across chunk borders and not combine
  // one hash per chunk.
  RC_ASSERT(base::hash(la) == base::hash(ByteString(a.data(), a.size())));
  RC_ASSERT(bytesOf(la.toStrict()) == a);
  RC_ASSERT(la.size() == a.size());
  RC_ASSERT(((la <=> lb) < 0) == (a < b));
  RC_ASSERT((la == lb) == (a == b));
  // Random cuts often coincide, so this also checks that the empty chunks made by the helper were
  // dropped.
  for (const auto& c : la.chunks()) RC_ASSERT(!c.empty());
}

// ---------------------------------------------------------------------------------------
// Builder

TEST(Builder, WritesWordsBigEndian) {
  Builder b;
  // The fields take 1 + 2 + 4 + 8 = 15 bytes. Their values count upwards, so a swapped byte order
  // inside any word shows at once.
  b.word8(0xAB).word16BE(0x0102).word32BE(0x03040506).word64BE(0x0708090A0B0C0D0EULL);
  EXPECT_EQ(bytesOf(b.toByteString()),
            (Bytes{0xAB, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // Taking the result does not drain the builder: its size is still 15 afterwards.
  EXPECT_EQ(b.size(), 15u);
}

TEST(Builder, RendersDecimalIntegers) {
  // INT64_MIN is the hard case: its magnitude, 9223372036854775808, does not fit in int64_t, so
  // rendering by negating the value first would overflow.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {10, "10"},
      {-1234567890, "-1234567890"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"}};
  for (const auto& [v, s] : cases) {
    EXPECT_EQ(Builder().int64Dec(v).toByteString().view(), s);
    EXPECT_EQ(TextBuilder().int64Dec(v).toText().view(), s);
  }
}

TEST(Builder, EncodesCharactersAsUtf8) {
  // The values sit on the borders between encoded lengths: 0x80 and 0x7FF are the first and last
  // with two bytes, 0x800 the first with three. Surrogates and values above 0x10FFFF are not
  // scalar values and come out as EF BF BD, the encoding of U+FFFD.
  const std::vector<std::pair<char32_t, Bytes>> cases = {
      {U'a', {0x61}},
      {0x80, {0xC2, 0x80}},
      {0x7FF, {0xDF, 0xBF}},
      {0x800, {0xE0, 0xA0, 0x80}},
      {0xE9, {0xC3, 0xA9}},
      {0x20AC, {0xE2, 0x82, 0xAC}},
      {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
      {0xD800, {0xEF, 0xBF, 0xBD}},
      {0xDFFF, {0xEF, 0xBF, 0xBD}},
      {0x110000, {0xEF, 0xBF, 0xBD}},
  };
  for (const auto& [c, enc] : cases) {
    EXPECT_EQ(bytesOf(Builder().character(c).toByteString()), enc) << std::hex << unsigned(c);
    // Only the first of the two copies is compared here. The replicate test further down checks
    // the whole repeated output of a multi-byte character.
    EXPECT_EQ(bytesOf(Builder().replicate(2, c).toByteString().take(enc.size())), enc);
    EXPECT_EQ(bytesOf(TextBuilder().character(c).toText().bytes()), enc);
  }
}

TEST(Builder, ReplicatesCharactersAsOneBlock) {
  EXPECT_EQ(Builder().string("0.").replicate(5, U'0').character(U'1').toByteString().view(),
            "0.000001");
  // The count is in characters, not bytes: three euro signs take nine bytes.
  EXPECT_EQ(Builder().replicate(3, 0x20AC).toByteString().view(), "\u20ac\u20ac\u20ac");
  EXPECT_EQ(Builder().replicate(0, U'x').size(), 0u);
  const auto big = Builder().replicate(999999, U'0').toByteString();
  EXPECT_EQ(big.size(), 999999u);
  EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](std::uint8_t c) { return c == '0'; }));
}

TEST(Builder, ResultsStayFixedWhileTheBuilderGrows) {
  Builder b;
  b.string("abc");
  // Both results are taken before the builder grows. The 1000 appends that follow must not show
  // through in them, even where storage is shared.
  const ByteString first = b.toByteString();
  const LazyByteString firstLazy = b.toLazyByteString();
  for (int i = 0; i < 1000; ++i) b.string("xyz");
  EXPECT_EQ(first.view(), "abc");
  EXPECT_EQ(firstLazy.toString(), "abc");
  // 3 bytes from the first string plus 1000 times 3 make 3003.
  EXPECT_EQ(b.size(), 3003u);
  EXPECT_EQ(b.toByteString(), b.toByteString());
}

TEST(Builder, CopiesGrowIndependently) {
  Builder a;
  a.string("shared");
  // The copy is made while the source already holds bytes, and then both are appended to. If they
  // wrote into one shared tail, one suffix would overwrite the other.
  Builder b = a;
  a.string("-a");
  b.string("-b");
  EXPECT_EQ(a.toByteString().view(), "shared-a");
  EXPECT_EQ(b.toByteString().view(), "shared-b");
  Builder c = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT: a moved-from builder is empty by contract
  EXPECT_TRUE(a.toByteString().empty());
  // A moved-from builder must accept new bytes, and these must not reach the builder that took
  // over its content.
  a.string("again");
  EXPECT_EQ(a.toByteString().view(), "again");
  EXPECT_EQ(c.toByteString().view(), "shared-a");
}

TEST(Builder, AppendsBuildersIncludingItself) {
  Builder a, b;
  a.string("ab");
  b.string("cd");
  a.append(b);
  EXPECT_EQ(a.toByteString().view(), "abcd");
  // The source grows while it is being read here. The append has to stop at the four bytes present
  // at the start, giving eight in total.
  a.append(a);
  EXPECT_EQ(a.toByteString().view(), "abcdabcd");
  EXPECT_EQ(b.toByteString().view(), "cd");
}

TEST(Builder, LargeByteStringsBecomeSharedChunks) {
  const ByteString big = ByteString::replicate(5000, 'q');
  // The 5000-byte string is kept as a chunk of its own, sharing its buffer, while the short
  // strings around it are copied. The bytes before it must be closed off first, or the order of
  // the three chunks would be wrong.
  Builder b;
  b.string("head").bytes(big).string("tail");
  const auto lazy = b.toLazyByteString();
  const auto& cs = lazy.chunks();
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_TRUE(base::identical(cs[1], big));
  EXPECT_EQ(cs[0].view(), "head");
  EXPECT_EQ(cs[2].view(), "tail");
  EXPECT_EQ(b.toByteString().view(), "head" + std::string(5000, 'q') + "tail");
}

// Every step that would make a builder hold more than SIZE_MAX bytes throws std::length_error
// and leaves the builder as it was (the same chunks, none added, none grown), and the builder
// then takes what fits; up to SIZE_MAX exactly, every kind of step still writes.
TEST(Builder, SizesBeyondSizeMaxAreRefused) {
  // Four quarters of 2^62 make 2^64, one more than SIZE_MAX on a 64-bit platform, so three fit and
  // the fourth does not.
  constexpr std::size_t quarter = std::size_t{1} << 62;
  // Steps on a builder of `before` bytes that must be refused.
  struct Case {
    const char* name;
    // The first function fills the builder and has to succeed; the second is the one step that
    // must be refused.
    std::function<void(Builder&)> prepare;
    std::function<void(Builder&)> act;
  };
  const auto bigChunks = [](Builder& b) {
    // This leaves room for 2^62 - 5 bytes, because of the four bytes of "head".
    b.string("head").bytes(claimed(quarter)).bytes(claimed(quarter)).bytes(claimed(quarter));
  };
  // Full to the last byte: size_ reaches SIZE_MAX through a buffer with room to spare.
  const auto full = [](Builder& b) {
    // 2 + (SIZE_MAX - 12) + 10 is exactly SIZE_MAX. The refusal must therefore come from the total
    // size, not from the space left in the current buffer.
    b.string("ab").bytes(claimed(SIZE_MAX - 12)).string("0123456789");
  };
  // Two bytes short of full, the last eight bytes written into a buffer with room for two more.
  const auto nearlyFull = [](Builder& b) {
    b.string("ab").bytes(claimed(SIZE_MAX - 12)).string("01234567");
  };
  // Several steps fit in part and fail later. In the second row the first chunk of 2^61 bytes fits
  // and the next one does not, so appending chunk by chunk without checking the total first would
  // leave the builder changed.
  const std::vector<Case> cases{
      {"a fourth quarter", bigChunks, [](Builder& b) { b.bytes(claimed(quarter)); }},
      {"a lazy string whose second shared chunk does not fit", bigChunks,
       [](Builder& b) {
         b.bytes(LazyByteString::fromChunks({claimed(quarter / 2), claimed(quarter / 2)}));
       }},
      {"a lazy string whose second written chunk does not fit", nearlyFull,
       [](Builder& b) {
         b.bytes(LazyByteString::fromChunks({ByteString("x"), ByteString("yz")}));
       }},
      {"a lazy string whose shared chunk does not fit after a written one", nearlyFull,
       [](Builder& b) {
         b.bytes(LazyByteString::fromChunks({ByteString("x"), claimed(2000)}));
       }},
      {"itself appended", bigChunks, [](Builder& b) { b.append(b); }},
      {"another appended", bigChunks,
       [](Builder& b) {
         Builder o;
         o.bytes(claimed(quarter)).string("x");
         b.append(o);
       }},
      {"a byte after the last", full, [](Builder& b) { b.word8(1); }},
      {"a word after the last", full, [](Builder& b) { b.word64BE(1); }},
      {"bytes after the last", full, [](Builder& b) { b.string("x"); }},
      {"a character after the last", full, [](Builder& b) { b.character(U'x'); }},
      {"a replicate after the last", full, [](Builder& b) { b.replicate(1, U'x'); }},
      {"a shared chunk after the last", full, [](Builder& b) { b.bytes(claimed(2000)); }},
      {"a replicate one too long", [](Builder& b) { b.bytes(claimed(SIZE_MAX - 2)); },
       [](Builder& b) { b.replicate(3, U'x'); }},
  };
  for (const Case& c : cases) {
    Builder b;
    c.prepare(b);
    const std::size_t before = b.size();
    // Taken before the step, so that each chunk can later be compared by identity and not only by
    // size.
    const std::vector<ByteString> chunks = b.toLazyByteString().chunks();
    EXPECT_TRUE(refusedAsTooLarge([&] { c.act(b); })) << c.name;
    EXPECT_EQ(b.size(), before) << c.name;
    const LazyByteString l = b.toLazyByteString();
    EXPECT_EQ(l.size(), before) << c.name;
    EXPECT_EQ(l.chunks().size(), chunks.size()) << c.name;
    // If the refusal changed the builder, the loop below could index past the chunks and the room
    // computed from the old size would be wrong, so the rest of this case is skipped.
    if (b.size() != before || l.chunks().size() != chunks.size()) continue;
    for (std::size_t i = 0; i < chunks.size(); ++i)
      EXPECT_TRUE(base::identical(l.chunks()[i], chunks[i])) << c.name << ", chunk " << i;
    // The room left is taken whole: written bytes after what the builder held, or a shared
    // chunk (claimed, so never read) where the room is too large to write.
    const std::size_t room = SIZE_MAX - before;
    if (room == 0) continue;
    if (room < 1024) {
      const std::string tail(room, 'z');
      b.string(tail);
      const LazyByteString after = b.toLazyByteString();
      const std::string_view last = after.chunks().back().view();
      // The tail may have been added to an existing chunk, as in "01234567zz", so only the end of
      // the last chunk is compared.
      EXPECT_TRUE(last.ends_with(tail)) << c.name << ": " << last;
    } else {
      const ByteString rest = claimed(room);
      b.bytes(rest);
      EXPECT_TRUE(base::identical(b.toLazyByteString().chunks().back(), rest)) << c.name;
    }
    EXPECT_EQ(b.size(), SIZE_MAX) << c.name;
  }

  Builder b;
  // Words written as ASCII codes: 0x34353637 is "4567" and 0x3839 is "89". The sizes 2 + (SIZE_MAX
  // - 12) + 4 + 4 + 2 reach SIZE_MAX exactly, and the last chunk reads as ten digits in order.
  b.string("ab").bytes(claimed(SIZE_MAX - 12)).string("0123").word32BE(0x34353637).word16BE(0x3839);
  EXPECT_EQ(b.size(), SIZE_MAX);
  EXPECT_EQ(b.toLazyByteString().chunks().back().view(), "0123456789");
  Builder c;
  // Two euro signs of three bytes and one "!" fill the seven bytes left.
  c.bytes(claimed(SIZE_MAX - 7)).replicate(2, U'\u20ac').character(U'!');
  EXPECT_EQ(c.size(), SIZE_MAX);
  EXPECT_EQ(c.toLazyByteString().chunks().back().view(), "\u20ac\u20ac!");
  Builder d;
  d.bytes(claimed(SIZE_MAX - 2000)).bytes(claimed(2000));
  EXPECT_EQ(d.toLazyByteString().size(), SIZE_MAX);
}

// One builder step and its effect on a model string.
struct Step {
  // Values 0 to 6 choose a kind of write; 7 takes a snapshot.
  int kind;
  std::string s;
  // Supplies the number to write and, reduced by modulo, the lengths, so each step can be replayed
  // from this one value.
  std::uint64_t w;
};

QX_PROPERTY(Builder, MatchesAStringModel) {
  const auto steps = *rc::gen::container<std::vector<Step>>(
      rc::gen::build<Step>(rc::gen::set(&Step::kind, rc::gen::inRange(0, 8)),
                           rc::gen::set(&Step::s), rc::gen::set(&Step::w)));
  Builder b;
  std::string model;
  // Each entry pairs a result with a copy of the model at that moment.
  std::vector<std::pair<ByteString, std::string>> snapshots;
  for (const auto& st : steps) {
    switch (st.kind) {
      case 0:
        b.word8(std::uint8_t(st.w));
        model += char(std::uint8_t(st.w));
        break;
      case 1:
        b.word64BE(st.w);
        // Appends the most significant byte first, mirroring the big-endian write.
        for (int i = 7; i >= 0; --i) model += char(std::uint8_t(st.w >> (8 * i)));
        break;
      case 2:
        b.string(st.s);
        model += st.s;
        break;
      case 3: {
        // The length lies between 1000 and 3999. For w = 5000 it is 1000 + 2000 = 3000 copies of
        // 'i', since 5000 % 26 is 8.
        const std::string big(1000 + st.w % 3000, char('a' + st.w % 26));
        b.bytes(ByteString(big));
        model += big;
        break;
      }
      case 4:
        b.int64Dec(std::int64_t(st.w));
        model += std::to_string(std::int64_t(st.w));
        break;
      case 5:
        b.replicate(st.w % 300, U'z');
        model += std::string(st.w % 300, 'z');
        break;
      case 6: {
        // The other builder is destroyed at the end of this step, so whatever was appended from it
        // must stay alive through the receiving builder.
        Builder other;
        other.string(st.s);
        b.append(other);
        model += st.s;
        break;
      }
      default:
        snapshots.emplace_back(b.toByteString(), model);
        break;
    }
  }
  RC_ASSERT(b.toByteString().toString() == model);
  RC_ASSERT(b.toLazyByteString().toString() == model);
  RC_ASSERT(b.size() == model.size());
  // Compared only after all steps have run, so a later write that reached a snapshot's storage
  // would be seen.
  for (const auto& [bs, m] : snapshots) RC_ASSERT(bs.toString() == m);
}

// ---------------------------------------------------------------------------------------
// Text

TEST(Text, ReplacesEachMaximalIllFormedSubpart) {
  const char32_t R = 0xFFFD;
  // A truncated but so far valid prefix such as E2 82 counts as one error, while bytes that cannot
  // continue their lead, as in E0 80 80, give one U+FFFD each. The literal before "A" is split
  // because a hex escape would otherwise take the letter as another digit.
  const std::vector<std::pair<std::string, std::u32string>> cases = {
      {"", U""},
      {"plain ascii", U"plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00e9\u20ac\U0001F600"},
      {"\x80", {R}},
      {"\xC0\x80", {R, R}},
      {"\xE0\x80\x80", {R, R, R}},
      {"\xED\xA0\x80", {R, R, R}},
      {"\xF0\x80\x80\x80", {R, R, R, R}},
      {"\xF4\x90\x80\x80", {R, R, R, R}},
      {"\xF5\x80\x80\x80", {R, R, R, R}},
      {"\xE2\x82", {R}},
      {"\xE2\x82"
       "A",
       {R, U'A'}},
      {"a\xF0\x9F\x98", {U'a', R}},
      {"\xFF\xFE", {R, R}},
      // The worked example of maximal subparts: F1 80 80 is one subpart, E1 80 another.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
  };
  for (const auto& [in, want] : cases) {
    const Text t(in);
    EXPECT_EQ(decodeAll(t), want) << in;
    EXPECT_TRUE(base::utf8::isValid(t.data(), t.size()));
    // No input here encodes U+FFFD itself, so a replacement in the expected text means that the
    // input was ill-formed and strict decoding must refuse it.
    EXPECT_EQ(Text::fromUtf8(ByteString(in)).has_value(), want.find(R) == std::u32string::npos);
    EXPECT_EQ(TextBuilder().string(in).toText(), t);
  }
}

TEST(Text, FromUtf8RejectsIllFormedBytesAndSharesValidOnes) {
  // Covers overlong forms, an encoded surrogate, values beyond U+10FFFF, a lone continuation byte
  // and a sequence cut short.
  for (const Bytes& bad : std::vector<Bytes>{{0xC0, 0x80},
                                             {0xE0, 0x80, 0x80},
                                             {0xED, 0xA0, 0x80},
                                             {0xF0, 0x80, 0x80, 0x80},
                                             {0xF4, 0x90, 0x80, 0x80},
                                             {0xF5, 0x80, 0x80, 0x80},
                                             {0x80},
                                             {0xE2, 0x82}})
    EXPECT_FALSE(Text::fromUtf8(ByteString(bad.data(), bad.size())).has_value());
  EXPECT_TRUE(Text::fromUtf8(ByteString()).has_value());
  const ByteString ok("h\xC3\xA9");
  const auto t = Text::fromUtf8(ok);
  ASSERT_TRUE(t);
  // Valid input is checked in place and kept, so the text holds the caller's own buffer.
  EXPECT_TRUE(base::identical(t->bytes(), ok));
}

TEST(Text, PacksCodePointsReplacingNonScalars) {
  EXPECT_EQ(Text::pack(U"a\u00e9\u20ac\U0001F600").view(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Listed as numbers because surrogates cannot be written as universal character names in a
  // string literal.
  const std::u32string withSurrogates = {U'a', 0xDFFF, U'b', 0xD800, 0x110000};
  EXPECT_EQ(Text::pack(withSurrogates).view(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(Text::pack(U"").empty());
}

TEST(Text, CountsCodePointsAndBytes) {
  const Text t = Text::pack(U"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(t.length(), 4u);
  // The four characters take 1 + 2 + 3 + 4 = 10 bytes.
  EXPECT_EQ(t.size(), 10u);
  EXPECT_EQ(Text().length(), 0u);
  std::u32string seen;
  for (char32_t c : t) seen.push_back(c);
  EXPECT_EQ(seen, U"a\u00e9\u20ac\U0001F600");
}

TEST(Text, SlicesByCodePointSharingTheBuffer) {
  const Text t = Text::pack(U"a\u00e9\u20ac\U0001F600z");
  // Offsets count code points: this slice starts at byte 1 and spans 2 + 3 + 4 = 9 bytes of the
  // shared buffer.
  const Text mid = t.slice(1, 3);
  EXPECT_EQ(mid.unpack(), U"\u00e9\u20ac\U0001F600");
  EXPECT_EQ(mid.bytes().buffer(), t.bytes().buffer());
  EXPECT_EQ(t.slice(4, 99).unpack(), U"z");
  EXPECT_TRUE(t.slice(5, 1).empty());
  EXPECT_TRUE(t.slice(99, 1).empty());
  EXPECT_EQ(t.slice(0, 99), t);
}

TEST(Text, AppendsAndCompares) {
  const Text a("ab"), b("\xC3\xA9");
  EXPECT_EQ(a.append(b).view(), "ab\xC3\xA9");
  // Appending an empty text, on either side, returns the other operand's buffer and makes no copy.
  EXPECT_TRUE(base::identical(a.append(Text()), a));
  EXPECT_TRUE(base::identical(Text().append(b), b));
  EXPECT_LT(Text("z"), Text("\xC3\xA9"));  // code point order: U+007A < U+00E9
  EXPECT_EQ(base::hash(Text("abc")), base::hash(ByteString("abc")));
}

TEST(Text, IterationOverUncheckedIllFormedBytesStaysInBounds) {
  // A text that breaks its invariant through the unchecked constructor still decodes safely.
  const Text t = Text::fromUtf8Unchecked(ByteString("a\xF0\x9F"));
  // F0 9F begins a four-byte sequence that the text ends too early, so both bytes together decode
  // to one U+FFFD.
  EXPECT_EQ(t.unpack(), (std::u32string{U'a', 0xFFFD}));
}

QX_PROPERTY(Text, ScalarValuesRoundTrip) {
  // The upper bounds are exclusive, so the ranges cover every scalar value and skip the surrogates
  // 0xD800 to 0xDFFF. Those would be replaced and could not round trip.
  const auto cs = *rc::gen::container<std::u32string>(
      rc::gen::oneOf(rc::gen::inRange<char32_t>(0, 0x80), rc::gen::inRange<char32_t>(0x80, 0xD800),
                     rc::gen::inRange<char32_t>(0xE000, 0x110000)));
  const Text t = Text::pack(cs);
  RC_ASSERT(t.unpack() == cs);
  RC_ASSERT(t.length() == cs.size());
  RC_ASSERT(Text(t.toString()) == t);
  TextBuilder tb;
  for (char32_t c : cs) tb.character(c);
  RC_ASSERT(tb.toText() == t);
}

QX_PROPERTY(Text, OrderIsCodePointOrder) {
  const auto gen = rc::gen::container<std::u32string>(rc::gen::oneOf(
      rc::gen::inRange<char32_t>(0, 0xD800), rc::gen::inRange<char32_t>(0xE000, 0x110000)));
  const auto a = *gen, b = *gen;
  // UTF-8 byte order equals code point order, unlike UTF-16 order: U+E000 is EE 80 80 and sorts
  // below U+10000, F0 90 80 80.
  RC_ASSERT(((Text::pack(a) <=> Text::pack(b)) < 0) == (a < b));
}

QX_PROPERTY(Text, AnyBytesGiveWellFormedText) {
  auto bytes = testsupport::anyString();
  const Text t(bytes);
  RC_ASSERT(base::utf8::isValid(t.data(), t.size()));
  // Input that is already well formed must pass through unchanged, so a repair that touched valid
  // bytes would fail here.
  if (base::utf8::isValid(bytes.data(), bytes.size())) RC_ASSERT(t.view() == bytes);
  RC_ASSERT(Text::pack(t.unpack()) == t);
}

TEST(TextBuilder, BuildsText) {
  TextBuilder a;
  a.string("x = ").int64Dec(-42).character(U'\u20ac').replicate(2, U'!');
  TextBuilder b;
  b.text(Text(" ok"));
  a.append(b);
  EXPECT_EQ(a.toText().view(), "x = -42\xE2\x82\xAC!! ok");
  // The size counts bytes, not characters: 4 + 3 + 3 + 2 + 3 = 15.
  EXPECT_EQ(a.size(), a.toText().size());
}

}  // namespace
