// Serialisation: exact layouts, round trips, short input and hostile input.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Serialize.hpp"
#include "support/Property.hpp"
#include "base/ArbitraryValues.hpp"

using base::ByteString;
using base::Get;
using base::Integer;
using base::LazyByteString;
using base::Put;
using base::Text;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lets a test write its input as a brace list of numbers. Data and size are passed together, so
// zero bytes inside the list are kept.
ByteString bs(const Bytes& b) { return ByteString(b.data(), b.size()); }

// The input cut into one-byte chunks, so that every read crosses chunk boundaries.
LazyByteString oneByteChunks(const ByteString& b) {
  // One slice for each byte, in order, so a two-byte read already needs two chunks. Empty input
  // gives no chunks at all, not one empty chunk.
  std::vector<ByteString> cs;
  for (std::size_t i = 0; i < b.size(); ++i) cs.push_back(b.slice(i, 1));
  return LazyByteString::fromChunks(std::move(cs));
}

// Turns the encoder's result into a plain vector, so that expected layouts can be written as brace
// lists and compared byte for byte.
template <class T>
Bytes encoded(const T& x) {
  return base::encode(x).toVector();
}

// Joins a count prefix and a payload into one expected encoding. For example, count2 followed by
// {'h', 'i'} gives the ten bytes of an encoded "hi".
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// Counts as they stand before strings and vectors: eight bytes, most significant first.
const Bytes count0 = {0, 0, 0, 0, 0, 0, 0, 0};
const Bytes count1 = {0, 0, 0, 0, 0, 0, 0, 1};
const Bytes count2 = {0, 0, 0, 0, 0, 0, 0, 2};

// Fixes the wire format itself. The round-trip tests would still pass if encoder and decoder
// changed together, but these literal bytes would not match.
TEST(Serialize, LaysOutBasicValuesExactly) {
  EXPECT_EQ(encoded(std::uint8_t{0xAB}), (Bytes{0xAB}));
  EXPECT_EQ(encoded(std::int8_t{-2}), (Bytes{0xFE}));
  EXPECT_EQ(encoded(std::int16_t{-2}), (Bytes{0xFF, 0xFE}));
  EXPECT_EQ(encoded(std::uint16_t{0x0102}), (Bytes{1, 2}));
  EXPECT_EQ(encoded(std::uint32_t{0x01020304}), (Bytes{1, 2, 3, 4}));
  // The smallest int32, written as a difference because 2147483648 does not fit in an int. Its
  // two's complement pattern is 80 00 00 00.
  EXPECT_EQ(encoded(std::int32_t{-2147483647 - 1}), (Bytes{0x80, 0, 0, 0}));
  EXPECT_EQ(encoded(std::int64_t{-1}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(encoded(std::uint64_t{0x0102030405060708ULL}), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(encoded(char32_t{0x1F600}), (Bytes{0, 1, 0xF6, 0}));
  EXPECT_EQ(encoded(true), (Bytes{1}));
  EXPECT_EQ(encoded(false), (Bytes{0}));
  EXPECT_EQ(encoded(std::string("hi")), cat({count2, {'h', 'i'}}));
  EXPECT_EQ(encoded(ByteString("hi")), cat({count2, {'h', 'i'}}));
  EXPECT_EQ(encoded(LazyByteString("hi")), cat({count2, {'h', 'i'}}));
  EXPECT_EQ(encoded(base::ShortByteString("hi")), cat({count2, {'h', 'i'}}));
  // The count is of UTF-8 bytes, not of characters: this single character takes two bytes, so the
  // prefix is 2.
  EXPECT_EQ(encoded(Text("\xC3\xA9")), cat({count2, {0xC3, 0xA9}}));
  EXPECT_EQ(encoded(std::vector<std::uint16_t>{1, 2}), cat({count2, {0, 1, 0, 2}}));
  EXPECT_EQ(encoded(std::vector<std::uint16_t>{}), count0);
  // An absent optional is the tag 0 alone; a present one is the tag 1 followed by the value.
  EXPECT_EQ(encoded(std::optional<std::uint8_t>{}), (Bytes{0}));
  EXPECT_EQ(encoded(std::optional<std::uint8_t>{7}), (Bytes{1, 7}));
  EXPECT_EQ(encoded(std::pair<std::uint8_t, std::int16_t>{9, -1}), (Bytes{9, 0xFF, 0xFF}));
  // Counts nest: eight bytes for the one-element vector, eight more for the one-byte string in it,
  // then the byte, 17 in all.
  EXPECT_EQ(encoded(std::vector<std::string>{"a"}), cat({count1, count1, {'a'}}));
}

TEST(Serialize, PutWritesSignedWordsAndChains) {
  Put p;
  // Widths 1, 2, 4, 8 and 1 make the 16 bytes expected below. Each negative number is
  // sign-extended to its own width, so -3 ends in FD after three FF bytes.
  p.int8(-1).int16BE(-2).int32BE(-3).int64BE(-4).put(std::uint8_t{5});
  EXPECT_EQ(p.toByteString().toVector(), (Bytes{0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 5}));
}

TEST(Serialize, GetReadsWordsAcrossChunks) {
  const ByteString in = bs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  // With one byte in each chunk, every multi-byte read here has to assemble its value from several
  // chunks.
  Get g(oneByteChunks(in));
  EXPECT_EQ(g.word8(), 1);
  EXPECT_EQ(g.word16BE(), 0x0203);
  // One byte for word8 and two for word16BE.
  EXPECT_EQ(g.consumed(), 3u);
  EXPECT_EQ(g.word32BE(), 0x04050607u);
  EXPECT_EQ(g.bytes(3).toVector(), (Bytes{8, 9, 10}));
  // 15 bytes less the 1 + 2 + 4 + 3 read so far.
  EXPECT_EQ(g.remaining(), 5u);
  // Looking at the rest does not consume it: the skip below still drops the 11, and the last read
  // still finds 12 to 15.
  EXPECT_EQ(g.rest().toStrict().toVector(), (Bytes{11, 12, 13, 14, 15}));
  g.skip(1);
  EXPECT_EQ(g.int32BE(), 0x0C0D0E0F);
  EXPECT_TRUE(g.atEnd());
  EXPECT_TRUE(g.rest().empty());
}

TEST(Serialize, BytesWithinOneChunkShareTheInput) {
  const ByteString in("0123456789");
  Get g(in);
  g.skip(2);
  const ByteString b = g.bytes(4);
  EXPECT_EQ(b.view(), "2345");
  // Comparing the buffers shows that the slice refers to the input's storage. Equal text alone
  // would also be true of a copy.
  EXPECT_EQ(b.buffer(), in.buffer());
}

TEST(Serialize, DecodeLeavesTrailingBytesAndReportsConsumed) {
  // Only the first two bytes belong to the value. The two nines stay unread and are not an error,
  // so a caller who needs the whole input used must compare consumed() with its size.
  const auto d = base::decode<std::uint16_t>(bs({0, 5, 9, 9}));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(*d, 5);
  EXPECT_EQ(d.consumed(), 2u);
  EXPECT_EQ(d.error(), "");
}

TEST(Serialize, FailuresCarryTheirMessageAndOffset) {
  struct Case {
    Bytes in;
    // Type-erased, so that one table can hold decoders of different result types. It returns the
    // error text and the number of bytes consumed.
    std::function<std::pair<std::string, std::uint64_t>(const ByteString&)> run;
    std::string message;
    std::uint64_t offset;
  };
  // The argument serves only to name the type to decode; its value is ignored. The lambda returned
  // captures nothing, so it can outlive this call.
  auto with = [](auto tag) {
    using T = decltype(tag);
    return [](const ByteString& b) {
      const auto d = base::decode<T>(b);
      return std::make_pair(d.error(), d.consumed());
    };
  };
  // The offset counts what was taken before the failure. A short read takes nothing: three bytes
  // for a uint32 leave it at 0, and a string with one of its two bytes stops at 8, just after the
  // count. A bad value is found after reading it: the Bool and optional bytes give 1, and the Text
  // gives 8 + 1 = 9.
  const std::vector<Case> cases = {
      {{}, with(std::uint8_t{}), "not enough bytes", 0},
      {{1, 2, 3}, with(std::uint32_t{}), "not enough bytes", 0},
      {{2}, with(bool{}), "invalid Bool byte", 1},
      {{7}, with(std::optional<std::uint8_t>{}), "invalid optional tag", 1},
      {cat({count1, {0xFF}}), with(Text{}), "invalid UTF-8 in Text", 9},
      {cat({count2, {'a'}}), with(std::string{}), "not enough bytes", 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(bs(c.in)), std::make_pair(c.message, c.offset));
  }
  // The offset runs over the whole input, not over the failing part: the first member takes one
  // byte, and the rejected Bool byte makes it 2.
  const auto d = base::decode<std::pair<std::uint8_t, bool>>(bs({1, 9}));
  EXPECT_FALSE(d.ok());
  EXPECT_EQ(d.error(), "invalid Bool byte");
  EXPECT_EQ(d.consumed(), 2u);
  // Asking a failed result for its value throws, with the decoding message as the error's text.
  try {
    (void)d.value();
    FAIL() << "no failure";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "invalid Bool byte");
  }
}

TEST(Serialize, CustomFailuresPassThroughRun) {
  Get g(ByteString("ab"));
  // The return type is spelled out because the body has no return statement: it ends in fail,
  // which must not come back. The result then reports the one byte read before it.
  const auto d = g.run([](Get& h) -> int {
    h.word8();
    h.fail("custom message");
  });
  EXPECT_FALSE(d);
  EXPECT_EQ(d.error(), "custom message");
  EXPECT_EQ(d.consumed(), 1u);
}

// Every proper prefix of a valid encoding fails with "not enough bytes", strict or in
// one-byte chunks; the whole encoding decodes to the value.
template <class T>
void expectEveryTruncationFails(const T& x) {
  const ByteString full = base::encode(x);
  // Stops before the full size, so that only proper prefixes are tried, starting with the empty
  // one. This needs a format in which no encoding is the beginning of another complete one.
  for (std::size_t k = 0; k < full.size(); ++k) {
    EXPECT_EQ(base::decode<T>(full.take(k)).error(), "not enough bytes") << "prefix " << k;
    EXPECT_EQ(base::decode<T>(oneByteChunks(full.take(k))).error(), "not enough bytes");
  }
  // value() throws on a failed decode, so these two lines check success as well as equality.
  EXPECT_EQ(base::decode<T>(full).value(), x);
  EXPECT_EQ(base::decode<T>(oneByteChunks(full)).value(), x);
}

TEST(Serialize, EveryTruncationPointFailsWithNotEnoughBytes) {
  expectEveryTruncationFails(std::uint64_t{0x1122334455667788ULL});
  expectEveryTruncationFails(std::string("hello"));
  expectEveryTruncationFails(Text("h\xC3\xA9llo"));
  expectEveryTruncationFails(ByteString("bytes"));
  expectEveryTruncationFails(LazyByteString("lazy"));
  expectEveryTruncationFails(base::ShortByteString("short"));
  // The encoding is 8 + 14 + 5 + 13 = 40 bytes, so the cuts fall inside counts, numbers and
  // strings and just before tags. The final empty string makes the last cuts land in a count with
  // no payload after it.
  expectEveryTruncationFails(std::vector<std::pair<std::int32_t, std::optional<std::string>>>{
      {1, "a"}, {-2, std::nullopt}, {3, ""}});
  // std::vector<bool> hands out proxy objects instead of bool references, so it needs its own
  // check inside a nested vector. The empty inner vector is a bare count.
  expectEveryTruncationFails(std::vector<std::vector<bool>>{{true}, {}, {false, true}});
  expectEveryTruncationFails(std::optional<char32_t>{U'x'});
}

TEST(Serialize, HugeLengthPrefixesFailWithoutAllocatingForThem) {
  // Counts far beyond any memory, followed by a few bytes: a decoder that sized its storage
  // from the count would throw std::length_error or std::bad_alloc instead of failing.
  const std::vector<Bytes> prefixes = {
      {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x10, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0x40, 0, 0, 0, 0, 0},
  };
  // The nine bytes after the count let decoding begin before it runs out: one uint64 is read and a
  // single byte is left for the second, while nine uint8 elements succeed and the tenth fails. For
  // the nested vector the first eight bytes form another huge count.
  for (const auto& pre : prefixes) {
    const ByteString in = bs(cat({pre, {1, 2, 3, 4, 5, 6, 7, 8, 9}}));
    EXPECT_EQ(base::decode<std::vector<std::uint64_t>>(in).error(), "not enough bytes");
    EXPECT_EQ(base::decode<std::vector<std::uint8_t>>(in).error(), "not enough bytes");
    EXPECT_EQ(base::decode<std::vector<std::vector<std::uint8_t>>>(in).error(), "not enough bytes");
    EXPECT_EQ(base::decode<std::string>(in).error(), "not enough bytes");
    EXPECT_EQ(base::decode<ByteString>(in).error(), "not enough bytes");
    EXPECT_EQ(base::decode<LazyByteString>(oneByteChunks(in)).error(), "not enough bytes");
    EXPECT_EQ(base::decode<Text>(in).error(), "not enough bytes");
  }
}

TEST(Serialize, NegativeCountsReadAsEmpty) {
  // The prefix is -2 as a signed 64-bit number. The 42 after it is not part of the value, so the
  // string read consumes just the 8 count bytes.
  const ByteString in = bs({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 42});
  EXPECT_TRUE(base::decode<std::vector<std::uint8_t>>(in).value().empty());
  EXPECT_TRUE(base::decode<std::string>(in).value().empty());
  EXPECT_EQ(base::decode<std::string>(in).consumed(), 8u);
}

QX_PROPERTY(Serialize, ValuesRoundTrip) {
  const auto raw = basedraw::anyKeyFlagTexts();
  const auto small = *rc::gen::arbitrary<std::uint16_t>();
  const auto flag = *rc::gen::arbitrary<bool>();
  const auto i8 = *rc::gen::arbitrary<std::int8_t>();
  const auto s = basedraw::anyString();
  std::vector<std::pair<std::int64_t, std::optional<std::string>>> items;
  for (const auto& [k, present, v] : raw)
    items.emplace_back(k, present ? std::optional<std::string>(v) : std::nullopt);
  // Generic over the value so that one set of checks covers every type below. The decay strips
  // const and the reference, since decode needs the plain type.
  const auto check = [](const auto& x) {
    using T = std::decay_t<decltype(x)>;
    const ByteString b = base::encode(x);
    const auto d = base::decode<T>(b);
    RC_ASSERT(d.ok());
    RC_ASSERT(*d == x);
    // Nothing may be left over, or a value that follows in the same stream would be read from the
    // wrong place.
    RC_ASSERT(d.consumed() == b.size());
    RC_ASSERT(base::decode<T>(oneByteChunks(b)).value() == x);
    // The lazy encoder must give the same bytes as the strict one, however it divides them into
    // chunks.
    RC_ASSERT(base::encodeLazy(x).toStrict() == b);
  };
  check(items);
  check(small);
  check(flag);
  check(i8);
  check(s);
  check(Text(s));
  check(ByteString(s));
  check(LazyByteString(s));
  check(std::make_pair(std::optional<bool>(flag), std::vector<std::int8_t>{i8, i8}));
}

// The words are written with no count before them, so the reader has to ask for the same types in
// the same order and number. A wrong width anywhere would shift the string's count and spoil the
// last check.
QX_PROPERTY(Serialize, SequencesOfValuesReadBackInOrder) {
  const auto ws = basedraw::anyUInt32s();
  const auto s = basedraw::anyString();
  Put p;
  for (auto w : ws) p.put(w);
  p.put(s);
  Get g(p.toLazyByteString());
  for (auto w : ws) RC_ASSERT(g.get<std::uint32_t>() == w);
  RC_ASSERT(g.get<std::string>() == s);
  RC_ASSERT(g.atEnd());
}

QX_PROPERTY(Serialize, ArbitraryBytesNeverBreakTheDecoders) {
  const auto raw = basedraw::anyString();
  const auto cuts = basedraw::anySizes();
  // Random input, strict and chunked, through decoders of nested types: each either
  // succeeds or fails with a message, and never reads outside the input.
  const ByteString in(raw);
  std::vector<ByteString> cs;
  std::size_t at = 0;
  // Chunk sizes run from 0 to 4, so empty chunks occur too: cuts 7, 10 and 3 give sizes 2, 0 and
  // 3. The remainder after the last cut becomes the final chunk.
  for (auto c : cuts) {
    const std::size_t n = raw.empty() ? 0 : c % 5;
    cs.push_back(in.slice(at, n));
    at += n;
  }
  cs.push_back(in.drop(at));
  const auto lazy = LazyByteString::fromChunks(cs);
  // Random bytes have no expected value, so only the outcome is checked: success, or a failure
  // that says why.
  const auto ok = [](const auto& d) { RC_ASSERT(d.ok() || !d.error().empty()); };
  ok(base::decode<std::vector<std::pair<std::string, std::optional<bool>>>>(in));
  ok(base::decode<std::vector<std::pair<std::string, std::optional<bool>>>>(lazy));
  ok(base::decode<std::vector<Text>>(lazy));
  ok(base::decode<std::vector<std::vector<std::uint64_t>>>(in));
  ok(base::decode<std::pair<ByteString, LazyByteString>>(lazy));
  ok(base::decode<std::vector<base::ShortByteString>>(in));
}

// ---------------------------------------------------------------------------------------
// Big integers

Integer big(const char* digits) { return Integer::fromString(digits).value(); }

// The short form is tag 0 and a big-endian int32, five bytes in all. The long form is tag 1, a
// sign byte (1 or FF), an eight-byte big-endian count and the magnitude with its least significant
// byte first. The cases sit on both sides of the change: -2147483648 is still short, -2147483649
// is long. 10000000000 is 0x02540BE400, hence 00 E4 0B 54 02.
TEST(SerializeInteger, LaysOutShortAndLongForms) {
  const std::vector<std::pair<Integer, Bytes>> cases = {
      {Integer(0), {0, 0, 0, 0, 0}},
      {Integer(15), {0, 0, 0, 0, 0x0F}},
      {Integer(-1), {0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {Integer(-2), {0, 0xFF, 0xFF, 0xFF, 0xFE}},
      {Integer(-2147483648LL), {0, 0x80, 0, 0, 0}},
      {Integer(2147483647), {0, 0x7F, 0xFF, 0xFF, 0xFF}},
      {Integer(2147483648LL), {1, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0x00, 0x00, 0x00, 0x80}},
      {Integer(-2147483649LL), {1, 0xFF, 0, 0, 0, 0, 0, 0, 0, 4, 0x01, 0x00, 0x00, 0x80}},
      {Integer(10000000000LL), {1, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0x00, 0xE4, 0x0B, 0x54, 0x02}},
      {big("18446744073709551621"),  // 2^64 + 5
       {1, 1, 0, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 0, 0, 0, 0, 1}},
      {big("-340282366920938463463374607431768211456"),  // -2^128
       cat({{1, 0xFF, 0, 0, 0, 0, 0, 0, 0, 17}, Bytes(16, 0), {1}})},
  };
  for (const auto& [n, want] : cases) {
    EXPECT_EQ(encoded(n), want) << n.toString();
    EXPECT_EQ(base::decode<Integer>(bs(want)).value(), n) << n.toString();
  }
}

// The decoder accepts more than the encoder writes. Values are compared, not bytes, because such
// input does not encode back to itself: 5 in the long form would be written in the short one.
TEST(SerializeInteger, ReadsEveryTagSignAndRedundantForm) {
  // A count of four magnitude bytes, as used with 00 00 00 80, which is 2147483648 read from the
  // low end.
  const Bytes longHead = {0, 0, 0, 0, 0, 0, 0, 4};
  const std::vector<std::pair<Bytes, Integer>> cases = {
      // Any non-zero tag is the long form.
      {cat({{2, 1}, longHead, {0, 0, 0, 0x80}}), Integer(2147483648LL)},
      {cat({{0xFF, 1}, longHead, {0, 0, 0, 0x80}}), Integer(2147483648LL)},
      // Any sign byte but 1 is negative, 0 included.
      {cat({{1, 0}, longHead, {0, 0, 0, 0x80}}), Integer(-2147483648LL)},
      {cat({{1, 0x7E}, {0, 0, 0, 0, 0, 0, 0, 1}, {7}}), Integer(-7)},
      // A count of zero is zero; a negative count reads as no bytes.
      {cat({{1, 1}, count0}), Integer(0)},
      {{1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Integer(0)},
      // A small value in the long form, and zero bytes at the top of a magnitude.
      {cat({{1, 1}, count2, {5, 0}}), Integer(5)},
  };
  for (const auto& [in, want] : cases) {
    const auto d = base::decode<Integer>(bs(in));
    ASSERT_TRUE(d.ok()) << d.error();
    EXPECT_EQ(*d, want);
    // The redundant forms are consumed in full, including zero bytes at the top of a magnitude.
    // With a zero or negative count the value ends after its ten header bytes.
    EXPECT_EQ(d.consumed(), in.size());
  }
  // The low 64 bits of 2^64 + 5, as a 64-bit exponent would keep them.
  EXPECT_EQ(base::decode<Integer>(bs(encoded(big("18446744073709551621")))).value().lowWord(), 5u);
}

TEST(SerializeInteger, TruncationAndHugeCountsFail) {
  // Covers the short form; the next number takes the long form with 13 magnitude bytes, so its
  // cuts fall in the tag, sign, count and magnitude. The vector puts both forms side by side.
  expectEveryTruncationFails(Integer(-7));
  expectEveryTruncationFails(big("-123456789012345678901234567890"));
  expectEveryTruncationFails(std::vector<Integer>{Integer(1), big("99999999999999999999")});
  // An input that ends in the middle of a magnitude or after the coefficient of a pair.
  EXPECT_EQ(base::decode<Integer>(bs({1, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}))
                .error(),
            "not enough bytes");
  // The first five bytes are a complete Integer 1; the second member then finds no tag to read.
  EXPECT_EQ((base::decode<std::pair<Integer, Integer>>(bs({0, 0, 0, 0, 1})).error()),
            "not enough bytes");
}

TEST(SerializeInteger, ListsAreCountThenElements) {
  EXPECT_EQ(encoded(std::vector<Integer>{}), count0);
  EXPECT_EQ(encoded(std::vector<Integer>{Integer(1)}), cat({count1, {0, 0, 0, 0, 1}}));
}

QX_PROPERTY(SerializeInteger, RoundTrips) {
  const auto magnitude = basedraw::anyBytes();
  const auto negative = *rc::gen::arbitrary<bool>();
  const auto small = *rc::gen::arbitrary<std::int64_t>();
  // The arbitrary magnitude gives numbers of many words. When it is empty or all zeros, the sum is
  // just the small number, which may take either form.
  const Integer n = Integer::fromMagnitudeBytes(magnitude, negative) + Integer(small);
  const ByteString b = base::encode(n);
  RC_ASSERT(base::decode<Integer>(b).value() == n);
  RC_ASSERT(base::decode<Integer>(oneByteChunks(b)).value() == n);
  const bool fits32 = n >= INT32_MIN && n <= INT32_MAX;
  // The ten bytes of the long form are tag, sign and eight-byte count. So 2147483648 takes 10 + 4
  // = 14 bytes, while every value in the int32 range, both ends included, takes 5.
  RC_ASSERT(b.size() == (fits32 ? 5u : 10u + n.abs().toMagnitudeBytes().size()));
}

QX_PROPERTY(Serialize, DamagedEncodingsNeverBreakTheDecoders) {
  const auto raw = basedraw::anyKeyFlagTexts();
  const auto edits = basedraw::anyByteEdits();
  const auto cut = *rc::gen::arbitrary<std::size_t>();
  // Valid encodings with bytes overwritten and the end cut off reach deep into the decoders;
  // each run either yields a value or fails with a message, and stays inside the input.
  using V = std::vector<std::pair<Integer, std::optional<std::pair<Text, std::string>>>>;
  V v;
  // The text's bytes double as the Integer's magnitude, and k gives the sign and an offset. An
  // empty text leaves k itself.
  for (const auto& [k, present, str] : raw)
    v.emplace_back(
        Integer::fromMagnitudeBytes(std::vector<std::uint8_t>(str.begin(), str.end()), k < 0) +
            Integer(k),
        present ? std::optional(std::make_pair(Text(str), str)) : std::nullopt);
  Bytes b = encoded(v);
  // The modulo cannot divide by zero: even an empty vector encodes to its eight count bytes.
  for (const auto& [at, byte] : edits) b[at % b.size()] = byte;
  // The new length runs from 0 to the full size, both included, so the input may be emptied or
  // left whole.
  b.resize(cut % (b.size() + 1));
  const ByteString in = bs(b);
  // The same damaged bytes go through the strict and the one-byte-chunk path. Both results have
  // the same type, so one loop can check them.
  for (const auto& d : {base::decode<V>(in), base::decode<V>(oneByteChunks(in))}) {
    RC_ASSERT(d.ok() || !d.error().empty());
    RC_ASSERT(d.consumed() <= in.size());
  }
}

}  // namespace
