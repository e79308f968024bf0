// Version builders, byte sources and random UUIDs.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <deque>
#include <random>
#include <unordered_set>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/Quorvid.hpp"
#include "Data/Quorvid/Internal/Builder.hpp"
#include "quorvid/Support.hpp"
#include "support/Property.hpp"

using namespace Data::Quorvid::Internal;
using Data::Quorvid::Internal::Builder::feed;
using Data::Quorvid::Internal::Builder::ThreeByte;
using quorvid_test::Bytes;
using quorvid_test::canonicalBytes;

namespace {
// The fixed underlying type lets Level be brace-initialised from an integer although it has no
// enumerators. The unnamed namespace closes here because a specialisation must be declared in a
// namespace that encloses its primary template.
enum class Level : std::uint16_t {};
}  // namespace

// A family of types joins the byte-source table with one specialisation on its Enable
// parameter: here every enumeration gives the bytes of its underlying value.
template <class E>
struct Data::Quorvid::Internal::Builder::ByteSource<E, std::enable_if_t<std::is_enum_v<E>>> {
  using Underlying = std::underlying_type_t<E>;
  // The width follows the underlying type, so a Level counts as two bytes, the same number that
  // feed passes on.
  static constexpr std::size_t width = ByteSource<Underlying>::width;
  template <class F>
  static constexpr decltype(auto) feed(F&& sink, E x) {
    return ByteSource<Underlying>::feed(std::forward<F>(sink), static_cast<Underlying>(x));
  }
};

namespace {

// Spreads the array over the sixteen separate byte parameters of buildFromBytes, with the version
// in front.
UUID fromBytes(std::uint8_t v, const Bytes& c) {
  return buildFromBytes(v, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
                        c[12], c[13], c[14], c[15]);
}

TEST(BuildFromBytes, StampsVersionAndVariant) {
  Bytes ff;
  ff.fill(0xff);
  // Only the low four bits of the version reach byte 6: 0x14 shifted left by 4 is 0x140, whose low
  // byte is 0x40, the same as for version 4. Both versions therefore give the same UUID.
  for (std::uint8_t v : {std::uint8_t{4}, std::uint8_t{0x14}}) {
    const Bytes b = canonicalBytes(fromBytes(v, ff));
    // Byte 6 keeps its low nibble and takes the version above it, so 0xff becomes 0x4f. Byte 8
    // keeps its low six bits under the variant bits 10, so 0xff becomes 0xbf.
    EXPECT_EQ(b[6], 0x4f) << "version " << int(v);
    EXPECT_EQ(b[8], 0xbf) << "version " << int(v);
    for (int i : {0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(b[i], 0xff);
  }
}

QX_PROPERTY(BuildFromBytes, KeepsEveryOtherBit) {
  Bytes c = *rc::gen::arbitrary<Bytes>();
  std::uint8_t v = *rc::gen::arbitrary<std::uint8_t>();
  const Bytes b = canonicalBytes(fromBytes(v, c));
  for (int i = 0; i < 16; ++i) {
    // The shift is done in int, so the mask with 0xff drops the version bits pushed past the byte.
    // For v = 0x25 the shift gives 0x250 and the mask leaves 0x50.
    if (i == 6)
      RC_ASSERT(b[6] == ((c[6] & 0x0f) | ((v << 4) & 0xff)));
    else if (i == 8)
      RC_ASSERT(b[8] == ((c[8] & 0x3f) | 0x80));
    else
      RC_ASSERT(b[i] == c[i]);
  }
}

TEST(BuildFromWords, Examples) {
  struct Case {
    std::uint8_t v;
    std::uint32_t x0, x1, x2, x3;
    std::uint64_t w1, w2;
  };
  // x0 and x1 form w1, x2 and x3 form w2. Version 0 with x1 all ones shows the version nibble
  // being cleared (0xffff0fff). In the last row 0x0506f708 becomes 0x05064708, and the top bits of
  // 0xffffffff become 10, giving 0xbfffffff.
  const Case cases[] = {
      {5, 0, 0, 0, 0, 0x5000, 0x8000000000000000ULL},
      {21, 0, 0, 0, 0, 21 << 12, 0x8000000000000000ULL},  // time_mid 1, version nibble 5
      {0, 0, 0xffffffff, 0, 0, 0xffff0fff, 0x8000000000000000ULL},
      {4, 0x01020304, 0x0506f708, 0xffffffff, 0x0d0e0f10, 0x0102030405064708ULL,
       0xbfffffff0d0e0f10ULL},
  };
  for (const auto& c : cases) {
    const auto [w1, w2] = toWords64(buildFromWords(c.v, c.x0, c.x1, c.x2, c.x3));
    EXPECT_EQ(w1, c.w1) << "version " << int(c.v);
    EXPECT_EQ(w2, c.w2) << "version " << int(c.v);
  }
  // The same overflow seen through the fields: 21 is 0x15, so the 5 fills the version nibble and
  // the 1 lands in the lowest bit of time_mid.
  const UnpackedUUID f = unpack(buildFromWords(21, 0, 0, 0, 0));
  EXPECT_EQ(f.time_mid, 1u);
  EXPECT_EQ(f.time_hi_and_version >> 12, 5u);
}

// For versions 0 to 15 the two builders agree; above, they differ only in time_mid's low
// nibble, where buildFromWords lets the version's high bits through.
QX_PROPERTY(BuildFromWords, AgreesWithBuildFromBytes) {
  std::uint32_t x0 = *rc::gen::arbitrary<std::uint32_t>();
  std::uint32_t x1 = *rc::gen::arbitrary<std::uint32_t>();
  std::uint32_t x2 = *rc::gen::arbitrary<std::uint32_t>();
  std::uint32_t x3 = *rc::gen::arbitrary<std::uint32_t>();
  std::uint8_t v = *rc::gen::arbitrary<std::uint8_t>();
  const UUID words = buildFromWords(v, x0, x1, x2, x3);
  // Each feed binds the next leading parameters: one byte for v, then four for each word, which
  // makes the seventeen arguments of buildFromBytes. The outermost call completes them and yields
  // the UUID.
  const UUID bytes = feed(feed(feed(feed(feed(&buildFromBytes, v), x0), x1), x2), x3);
  if (v < 16) {
    RC_ASSERT(words == bytes);
  } else {
    const auto [w1w, w2w] = toWords64(words);
    const auto [w1b, w2b] = toWords64(bytes);
    RC_ASSERT(w2w == w2b);
    // time_mid occupies bits 16 to 31 of w1, so the version's high nibble is or-ed in at bit 16.
    // For v = 0x35 that is 3 << 16, on top of whatever x1 already has there.
    RC_ASSERT(w1w == (w1b | (std::uint64_t{v} >> 4) << 16));
  }
}

// Records the bytes a sink receives.
struct Recorder {
  // There is an overload for each source width used below: one, two, three, four and eight bytes.
  // The elements are int so that a failed comparison prints numbers instead of characters.
  std::vector<int> operator()(std::uint8_t a) const { return {a}; }
  std::vector<int> operator()(std::uint8_t a, std::uint8_t b) const { return {a, b}; }
  std::vector<int> operator()(std::uint8_t a, std::uint8_t b, std::uint8_t c) const {
    return {a, b, c};
  }
  std::vector<int> operator()(std::uint8_t a, std::uint8_t b, std::uint8_t c,
                              std::uint8_t d) const {
    return {a, b, c, d};
  }
  std::vector<int> operator()(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                              std::uint8_t e, std::uint8_t f, std::uint8_t g,
                              std::uint8_t h) const {
    return {a, b, c, d, e, f, g, h};
  }
};

TEST(ByteSource, BytesOfEachSourceMostSignificantFirst) {
  using V = std::vector<int>;
  EXPECT_EQ(feed(Recorder{}, std::uint8_t{0xab}), (V{0xab}));
  EXPECT_EQ(feed(Recorder{}, std::uint16_t{0x1234}), (V{0x12, 0x34}));
  EXPECT_EQ(feed(Recorder{}, std::uint32_t{0x12345678}), (V{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(feed(Recorder{}, std::uint64_t{0x0102030405060708}), (V{1, 2, 3, 4, 5, 6, 7, 8}));
  // A signed 64-bit source gives only its low 32 bits, four bytes in all, unlike the unsigned one
  // above with eight. That is why 0x1122334455667788 arrives as 0x55 to 0x88.
  EXPECT_EQ(feed(Recorder{}, std::int64_t{-1}), (V{0xff, 0xff, 0xff, 0xff}));
  EXPECT_EQ(feed(Recorder{}, -1), (V{0xff, 0xff, 0xff, 0xff}));
  EXPECT_EQ(feed(Recorder{}, std::int64_t{0x1122334455667788}), (V{0x55, 0x66, 0x77, 0x88}));
  // 65536 * 18 + 256 * 52 + 86 is 0x123456, whose bytes are 18, 52 and 86. The next line shows a
  // negative value cut to its low 24 bits: -2 becomes 0xfffffe.
  EXPECT_EQ(feed(Recorder{}, ThreeByte(65536 * 18 + 256 * 52 + 86)), (V{18, 52, 86}));
  EXPECT_EQ(feed(Recorder{}, ThreeByte(-2)), (V{0xff, 0xff, 0xfe}));
  // Goes through the enumeration specialisation at the top, which hands the value on as a
  // std::uint16_t.
  EXPECT_EQ(feed(Recorder{}, Level{0xbeef}), (V{0xbe, 0xef}));
}

TEST(ByteSource, PartialSinksTakeTheRestLater) {
  // A four-byte sink fed from a two-byte source and then two one-byte sources.
  auto four = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    // Widening to an unsigned 32-bit type first matters: a plain byte is promoted to int, where a
    // byte of 0x80 or more shifted by 24 would run into the sign bit.
    return std::uint32_t{a} << 24 | std::uint32_t{b} << 16 | std::uint32_t{c} << 8 | d;
  };
  // half holds 0xca and 0xfe and still waits for two bytes, which may come from one source or from
  // two.
  const auto half = feed(four, std::uint16_t{0xcafe});
  EXPECT_EQ(feed(feed(half, std::uint8_t{0xba}), std::uint8_t{0xbe}), 0xcafebabeu);
  // The partial sink can be fed again with other bytes: nothing is consumed.
  EXPECT_EQ(feed(half, std::uint16_t{0xf00d}), 0xcafef00du);
  EXPECT_EQ(feed(four, std::uint32_t{0xdeadbeef}), 0xdeadbeefu);
  EXPECT_EQ(feed(feed(four, ThreeByte(0x123456)), std::uint8_t{0x78}), 0x12345678u);
}

QX_PROPERTY(ByteSource, TwoWordsFeedLikeFourHalfWords) {
  std::uint64_t hi = *rc::gen::arbitrary<std::uint64_t>();
  std::uint64_t lo = *rc::gen::arbitrary<std::uint64_t>();
  std::uint8_t v = *rc::gen::arbitrary<std::uint8_t>();
  // The version is bound once, and the same partial sink then starts all three routes, which works
  // only because feeding leaves it unchanged.
  const auto sink = feed(&buildFromBytes, v);
  const UUID by64 = feed(feed(sink, hi), lo);
  // The narrowing casts keep the low 32 bits, so each word is fed as its high half and then its
  // low half.
  const UUID by32 = feed(
      feed(feed(feed(sink, static_cast<std::uint32_t>(hi >> 32)), static_cast<std::uint32_t>(hi)),
           static_cast<std::uint32_t>(lo >> 32)),
      static_cast<std::uint32_t>(lo));
  // Cuts hi at uneven places: bits 63 to 48, 47 to 24, 23 to 16 and 15 to 0, which is 2 + 3 + 1 +
  // 2 bytes. With the eight of lo that again makes sixteen.
  const UUID mixed =
      feed(feed(feed(feed(feed(sink, static_cast<std::uint16_t>(hi >> 48)),
                          ThreeByte(static_cast<std::int64_t>((hi >> 24) & 0xffffff))),
                     static_cast<std::uint8_t>(hi >> 16)),
                static_cast<std::uint16_t>(hi)),
           lo);
  RC_ASSERT(by64 == by32);
  RC_ASSERT(by64 == mixed);
  // UUID(hi, lo) serves here only to split the two words into bytes; the version and variant are
  // stamped afterwards by fromBytes.
  RC_ASSERT(by64 == fromBytes(v, canonicalBytes(UUID(hi, lo))));
}

// A stateful generator that hands out scripted words and counts the draws; drawing past the
// script is a test failure.
struct Script {
  std::deque<std::uint64_t> words;
  int draws = 0;
};
}  // namespace

template <>
struct base::StatefulGen<Script> {
  static std::uint64_t uniformWord64(Script& s) {
    // Checked before the count goes up, so draws counts only words that were really handed out.
    if (s.words.empty()) throw std::runtime_error("drew past the script");
    ++s.draws;
    const std::uint64_t w = s.words.front();
    s.words.pop_front();
    return w;
  }
};

namespace {
// A pure generator over a scripted sequence: the state is the position. Each draw is
// counted in the shared counter, when there is one.
struct PureScript {
  // Not owned: the vector must outlive each copy of the generator, including those kept by a list
  // that has not been read to the end.
  const std::vector<std::uint64_t>* words;
  std::size_t at = 0;
  int* draws = nullptr;
};
}  // namespace

template <>
struct base::RandomGen<PureScript> {
  // The generator passed in is left as it was, and the successor is a new value one position on.
  // Drawing twice from the same state therefore gives the same word twice, though the shared
  // counter rises both times. Reading past the words throws, through at().
  static std::pair<std::uint64_t, PureScript> genWord64(const PureScript& g) {
    if (g.draws) ++*g.draws;
    return {g.words->at(g.at), PureScript{g.words, g.at + 1, g.draws}};
  }
  // Both halves go on from the same position, so they would hand out the same words.
  static std::pair<PureScript, PureScript> splitGen(const PureScript& g) { return {g, g}; }
};

namespace {

TEST(RandomUUID, AllOnesAndAllZeroDraws) {
  // All-ones draws show which bits the stamping clears, and the all-zero draws below show which it
  // sets: byte 6 becomes 0x4f or 0x40, byte 8 becomes 0xbf or 0x80.
  Script ones{{~std::uint64_t{0}, ~std::uint64_t{0}}};
  const Bytes b1 = canonicalBytes(base::uniformM<UUID>(ones));
  EXPECT_EQ(ones.draws, 2);
  Script zeros{{0, 0}};
  const Bytes b0 = canonicalBytes(base::uniformM<UUID>(zeros));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(b1[i], i == 6 ? 0x4f : i == 8 ? 0xbf : 0xff) << "byte " << i;
    EXPECT_EQ(b0[i], i == 6 ? 0x40 : i == 8 ? 0x80 : 0x00) << "byte " << i;
  }
}

// The first draw gives b0..b7, the second b8..b15, and nothing more is drawn.
QX_PROPERTY(RandomUUID, TwoDrawsInOrder) {
  std::uint64_t first = *rc::gen::arbitrary<std::uint64_t>();
  std::uint64_t second = *rc::gen::arbitrary<std::uint64_t>();
  // The third word is a spare: a surplus draw would show in the count and in the remaining size
  // instead of ending in the script's exception.
  Script s{{first, second, 0x5555}};
  const UUID u = base::uniformM<UUID>(s);
  RC_ASSERT(s.draws == 2);
  RC_ASSERT(s.words.size() == 1u);
  const auto [w1, w2] = toWords64(u);
  // Byte 6 is bits 8 to 15 of w1, so the mask clears bits 12 to 15 and 0x4000 puts the 4 there. In
  // w2 the variant takes the top two bits.
  RC_ASSERT(w1 == ((first & 0xffffffffffff0fffULL) | 0x4000));
  RC_ASSERT(w2 == ((second & 0x3fffffffffffffffULL) | 0x8000000000000000ULL));
  RC_ASSERT(u == buildFromWords(
                     4, static_cast<std::uint32_t>(first >> 32), static_cast<std::uint32_t>(first),
                     static_cast<std::uint32_t>(second >> 32), static_cast<std::uint32_t>(second)));
}

TEST(RandomUUID, VersionFourAndVariantFromAnEngine) {
  // The fixed seed repeats the same sequence on each run, so the check for 2000 distinct values
  // below cannot pass on one run and fail on the next.
  std::mt19937_64 engine(20240601);
  std::unordered_set<UUID, base::Hasher<UUID>> seen;
  for (int i = 0; i < 2000; ++i) {
    const UUID u = base::uniformM<UUID>(engine);
    const UnpackedUUID f = unpack(u);
    EXPECT_EQ(f.time_hi_and_version >> 12, 4);
    // The top two bits of the byte are the variant, binary 10, hence 2.
    EXPECT_EQ(f.clock_seq_hi_res >> 6, 2);
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(RandomUUID, PureDrawsThreadTheGenerator) {
  // Six words for two UUIDs: the last two are left over, so that a draw too many shows as a wrong
  // position.
  const std::vector<std::uint64_t> words{
      0x0123456789abcdefULL, 0xfedcba9876543210ULL, ~std::uint64_t{0}, 0, 7, 8};
  const PureScript g{&words};
  const auto [u, g2] = base::random<UUID>(g);
  EXPECT_EQ(u, detail::fromRandomWords(words[0], words[1]));
  EXPECT_EQ(g2.at, 2u);
  const auto [v, g3] = base::random<UUID>(g2);
  EXPECT_EQ(v, detail::fromRandomWords(words[2], words[3]));
  EXPECT_EQ(g3.at, 4u);
  // The range is ignored: randomR is random.
  for (const auto& range : {std::pair{nil, nil}, std::pair{u, v}, std::pair{v, u}}) {
    const auto [r, gr] = base::randomR<UUID>(range, g2);
    EXPECT_EQ(r, v);
    EXPECT_EQ(gr.at, 4u);
  }
}

// The endless sequence: each UUID from the generator the previous draw left, drawn only
// when that element is read.
TEST(RandomUUID, RandomsDrawOnDemand) {
  std::vector<std::uint64_t> words;
  // Word i repeats the byte i eight times, so 3 gives 0x0303030303030303 and a mixed-up draw is
  // easy to spot. Twelve words are enough for exactly six UUIDs.
  for (std::uint64_t i = 0; i < 12; ++i) words.push_back(i * 0x0101010101010101ULL);
  int draws = 0;
  const PureScript g{&words, 0, &draws};
  const base::List<UUID> us = base::Random<UUID>::randoms(g);
  EXPECT_EQ(draws, 0);
  const std::vector<UUID> first3 = us.take(3).toVector();
  // Three UUIDs at two words each; building the list itself drew nothing.
  EXPECT_EQ(draws, 6);
  ASSERT_EQ(first3.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(first3[i], detail::fromRandomWords(words[2 * i], words[2 * i + 1])) << i;
  // Reading the same prefix again draws nothing more.
  EXPECT_EQ(us.take(3).toVector(), first3);
  // Still six: the elements already read are kept by the list, not drawn again.
  EXPECT_EQ(draws, 6);
  // Both sequences start from the first word with a fresh generator that has no counter. Six
  // elements use up all twelve words, so a further draw would throw.
  const auto ranged = base::Random<UUID>::randomRs({nil, nil}, PureScript{&words}).take(6);
  EXPECT_EQ(ranged.toVector(), base::Random<UUID>::randoms(PureScript{&words}).take(6).toVector());
}

}  // namespace
