// The UUID value: words, bytes, fields, ordering, hashing and the memory record.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Data/Quorvid.hpp"
#include "qxbase/ForeignPtr.hpp"
#include "quorvid/Support.hpp"
#include "support/Laws.hpp"
#include "support/Property.hpp"

using namespace Data::Quorvid::Internal;
using quorvid_test::asString;
using quorvid_test::Bytes;
using quorvid_test::canonicalBytes;

namespace {

// Checks a UUID, built from two 64-bit words, against independent pictures of the same value: its
// sixteen canonical bytes, its four 32-bit words and its unpacked fields. Fixed examples pin exact
// results, and properties repeat the comparisons on random UUIDs. The canonical bytes are the
// reference for fields, ordering, byte strings, encoding and memory, while a plain model of the
// word mixing is the reference for the hash. This constant is the read-only example shared by the
// fixed tests; its four words are small and distinct, so a swapped or misplaced word changes the
// result.
const UUID u1234 = fromWords(1, 2, 3, 4);

TEST(UUIDValue, NilIsTheOnlyNullValue) {
  EXPECT_TRUE(null(nil));
  EXPECT_TRUE(null(UUID{}));
  EXPECT_EQ(toWords64(nil), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  // Setting one bit at a time shows that no bit is ignored by the null test. Bits 0 to 63 go to
  // the first word and the rest to the second: bit 70 becomes UUID(0, 1 << 6).
  for (int bit = 0; bit < 128; ++bit) {
    const std::uint64_t w = std::uint64_t{1} << (bit % 64);
    const UUID u = bit < 64 ? UUID(w, 0) : UUID(0, w);
    EXPECT_FALSE(null(u)) << "bit " << bit;
  }
}

TEST(UUIDValue, WordsOfTheExample) {
  EXPECT_EQ(toWords(nil), std::make_tuple(0u, 0u, 0u, 0u));
  // The earlier 32-bit word is the high half, so words 1 and 2 give 1 * 2^32 + 2 = 4294967298.
  EXPECT_EQ(toWords64(u1234).first, (std::uint64_t{1} << 32) + 2);
  EXPECT_EQ(toWords64(u1234).second, 3 * (std::uint64_t{1} << 32) + 4);
  EXPECT_EQ(toWords(u1234), std::make_tuple(1u, 2u, 3u, 4u));
  const Bytes expected{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
  EXPECT_EQ(canonicalBytes(u1234), expected);
  EXPECT_EQ(toList(u1234).toVector(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(fromWords64(toWords64(u1234).first, toWords64(u1234).second), u1234);
  base::rnf(u1234);  // nothing is deferred inside a UUID
  // The right side is built separately, so identity here must hold between two distinct objects
  // with equal contents.
  EXPECT_TRUE(base::identical(u1234, fromWords(1, 2, 3, 4)));
  EXPECT_FALSE(base::identical(u1234, nil));
}

QX_PROPERTY(UUIDValue, WordFormsRoundTrip) {
  UUID u = *rc::gen::arbitrary<UUID>();
  const Bytes bytes = canonicalBytes(u);
  RC_ASSERT(toList(u).toVector() == std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const auto [a, b, c, d] = toWords(u);
  RC_ASSERT(fromWords(a, b, c, d) == u);
  const auto [w1, w2] = toWords64(u);
  RC_ASSERT(fromWords64(w1, w2) == u);
  // The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // The shift binds tighter than the bitwise or, so the low word fills the empty half.
  RC_ASSERT(w1 == (std::uint64_t{a} << 32 | b));
  RC_ASSERT(w2 == (std::uint64_t{c} << 32 | d));
}

// The second word, 2, spans two fields: its high half is time_mid = 0 and its low half is
// time_hi_and_version = 2. The words 3 and 4 each end in their last byte, which puts them in
// node_1 (byte 11) and node_5 (byte 15).
TEST(UUIDFields, UnpackOfTheExample) {
  const UnpackedUUID f = unpack(u1234);
  EXPECT_EQ(f.time_low, 1u);
  EXPECT_EQ(f.time_mid, 0u);
  EXPECT_EQ(f.time_hi_and_version, 2u);
  EXPECT_EQ(f.clock_seq_hi_res, 0u);
  EXPECT_EQ(f.clock_seq_low, 0u);
  EXPECT_EQ(f.node_0, 0u);
  EXPECT_EQ(f.node_1, 3u);
  EXPECT_EQ(f.node_2, 0u);
  EXPECT_EQ(f.node_3, 0u);
  EXPECT_EQ(f.node_4, 0u);
  EXPECT_EQ(f.node_5, 4u);
}

// Each field against the canonical bytes it covers.
QX_PROPERTY(UUIDFields, FieldsAreTheirBytesAndPackInverts) {
  UUID u = *rc::gen::arbitrary<UUID>();
  const Bytes b = canonicalBytes(u);
  const UnpackedUUID f = unpack(u);
  // Each byte is widened to 32 unsigned bits first; a plain byte would promote to signed int, and
  // a value of 0x80 or more shifted by 24 would reach the sign bit. The 16-bit fields below need
  // no such cast, as their largest value is 65535.
  RC_ASSERT(f.time_low == (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                           std::uint32_t{b[2]} << 8 | b[3]));
  RC_ASSERT(f.time_mid == (b[4] << 8 | b[5]));
  RC_ASSERT(f.time_hi_and_version == (b[6] << 8 | b[7]));
  const std::uint8_t rest[] = {f.clock_seq_hi_res, f.clock_seq_low, f.node_0, f.node_1,
                               f.node_2,           f.node_3,        f.node_4, f.node_5};
  // The eight one-byte fields must be listed in byte order, since this compares them position by
  // position with bytes 8 to 15.
  RC_ASSERT(std::equal(rest, rest + 8, b.begin() + 8));
  RC_ASSERT(pack(f) == u);
}

// Unpacking must preserve order, which needs the fields compared from the most significant down
// and as unsigned numbers. Equality is checked apart from the three-way result because the two can
// be separate operators.
QX_PROPERTY(UUIDFields, OrderingAgreesWithPackedOrdering) {
  UUID a = *rc::gen::arbitrary<UUID>();
  UUID b = *rc::gen::arbitrary<UUID>();
  RC_ASSERT((unpack(a) <=> unpack(b)) == (a <=> b));
  RC_ASSERT((unpack(a) == unpack(b)) == (a == b));
}

TEST(UUIDOrdering, FirstWordComparesUnsigned) {
  // The top bit is set here and clear in the other value, so a signed comparison would reverse the
  // result. The other value also has the largest possible second word, which must not outweigh the
  // first.
  const UUID high(std::uint64_t{1} << 63, 0);
  const UUID below(0x7fffffffffffffffULL, ~std::uint64_t{0});
  EXPECT_GT(high, below);
  EXPECT_LT(below, high);
  EXPECT_LT(UUID(5, 1), UUID(5, ~std::uint64_t{0}));  // equal w1: w2 decides, unsigned
  EXPECT_EQ(UUID(5, 6) <=> UUID(5, 6), std::strong_ordering::equal);
}

// The ordering is the lexicographic order of b0..b15.
QX_PROPERTY(UUIDOrdering, IsTheOrderOfTheBytes) {
  UUID a = *rc::gen::arbitrary<UUID>();
  UUID b = *rc::gen::arbitrary<UUID>();
  const std::string sa = asString(canonicalBytes(a)), sb = asString(canonicalBytes(b));
  // Plain char may be signed, in which case byte 0x80 would sort below 0x7f; the comparator casts
  // to unsigned char to avoid that. Both strings have sixteen bytes, so a shorter prefix never
  // decides the order.
  const auto bytes = std::lexicographical_compare_three_way(
      sa.begin(), sa.end(), sb.begin(), sb.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) <=> static_cast<unsigned char>(y);
      });
  RC_ASSERT((a <=> b) == bytes);
  RC_ASSERT((a == b) == (sa == sb));
}

// The shared word mixing, written out plainly as the model of the hash.
std::uint64_t modelFmix(std::uint64_t z) {
  z ^= z >> 33;
  z *= 0xff51afd7ed558ccdULL;
  z ^= z >> 33;
  z *= 0xc4ceb9fe1a85ec53ULL;
  return z ^ (z >> 33);
}
// Folds one word x into the state s: the 128-bit product is reduced by xoring its halves, then
// added to s and the byte-swapped x. For s = 1 and x = 2 the swap gives 0x0200000000000000 and the
// product 2, so the sum passed on is 0x0200000000000003. Only x is swapped, so exchanging the
// arguments generally changes the result.
std::uint64_t modelMix(std::uint64_t s, std::uint64_t x) {
  const unsigned __int128 p = static_cast<unsigned __int128>(s) * x;
  return modelFmix(__builtin_bswap64(x) + s +
                   (static_cast<std::uint64_t>(p >> 64) ^ static_cast<std::uint64_t>(p)));
}

TEST(UUIDBytes, SixteenBytesExactly) {
  const base::LazyByteString bytes = toByteString(u1234);
  EXPECT_EQ(bytes.chunks().size(), 1u);
  EXPECT_EQ(bytes.toString(), asString(canonicalBytes(u1234)));
  const std::string s = bytes.toString();
  EXPECT_EQ(fromByteString(base::LazyByteString(s)), u1234);
  // The length must be exactly sixteen: fifteen, seventeen and zero bytes each give an empty
  // optional, so surplus input is rejected rather than ignored.
  EXPECT_EQ(fromByteString(base::LazyByteString(s.substr(1))), std::nullopt);
  EXPECT_EQ(fromByteString(base::LazyByteString(s + "x")), std::nullopt);
  EXPECT_EQ(fromByteString(base::LazyByteString()), std::nullopt);
}

QX_PROPERTY(UUIDBytes, RoundTripInAnyChunking) {
  UUID u = *rc::gen::arbitrary<UUID>();
  const std::string s = asString(canonicalBytes(u));
  RC_ASSERT(toByteString(u).toString() == s);
  std::vector<base::ByteString> chunks;
  for (std::size_t at = 0; at < 16;) {
    // The upper bound is exclusive, so a chunk has between 1 and 16 - at bytes. With at = 10 it
    // has 1 to 6, which keeps chunks non-empty and makes the loop end at exactly 16.
    const auto n = *rc::gen::inRange<std::size_t>(1, 17 - at);
    chunks.emplace_back(std::string_view(s).substr(at, n));
    at += n;
  }
  RC_ASSERT(fromByteString(base::LazyByteString::fromChunks(chunks)) == std::optional<UUID>(u));
  // One more chunk makes seventeen bytes, so the reader has to notice input beyond the chunk where
  // the UUID was completed.
  chunks.emplace_back(std::string_view("z"));
  RC_ASSERT(fromByteString(base::LazyByteString::fromChunks(chunks)) == std::nullopt);
}

TEST(UUIDSerialise, SixteenCanonicalBytes) {
  const UUID u = fromWords(0x00112233, 0x44556677, 0x8899aabb, 0xccddeeff);
  EXPECT_EQ(base::encode(u).toString(), asString(canonicalBytes(u)));
  const auto back = base::decode<UUID>(base::encode(u));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, u);
  EXPECT_EQ(back.consumed(), 16u);
  // Fewer than 8 bytes at either read.
  for (std::size_t n : {0u, 7u, 8u, 15u}) {
    const auto short_ =
        base::decode<UUID>(base::ByteString(asString(canonicalBytes(u)).substr(0, n)));
    EXPECT_FALSE(short_.ok()) << n;
    EXPECT_EQ(short_.error(), "not enough bytes") << n;
  }
  // The list form: the count as a big-endian 64-bit integer, then 16 bytes each.
  const std::vector<UUID> us{u, nil};
  // The explicit length 8 is needed because a string built from the bare literal would stop at its
  // first zero byte.
  EXPECT_EQ(base::encode(us).toString(), std::string("\0\0\0\0\0\0\0\2", 8) +
                                             asString(canonicalBytes(u)) + std::string(16, '\0'));
  EXPECT_EQ(*base::decode<std::vector<UUID>>(base::encode(us)), us);
}

QX_PROPERTY(UUIDSerialise, RoundTripsFromChunks) {
  UUID a = *rc::gen::arbitrary<UUID>();
  UUID b = *rc::gen::arbitrary<UUID>();
  const std::string s = base::encode(std::pair{a, b}).toString();
  // Two UUIDs take 2 * 16 = 32 bytes, so the pair form adds no count or separator, unlike the list
  // form.
  RC_ASSERT(s.size() == 32u);
  // The cut lies between 1 and 31, so both chunks hold data, and it may fall inside a UUID or
  // inside one of its 64-bit words.
  const auto cut = *rc::gen::inRange<std::size_t>(1, 32);
  const auto lazy = base::LazyByteString::fromChunks(
      {base::ByteString(s.substr(0, cut)), base::ByteString(s.substr(cut))});
  RC_ASSERT((*base::decode<std::pair<UUID, UUID>>(lazy) == std::pair{a, b}));
}

TEST(UUIDShow, RecordForm) {
  const std::string record =
      "UnpackedUUID {time_low = 1, time_mid = 0, time_hi_and_version = 2, clock_seq_hi_res = 0, "
      "clock_seq_low = 0, node_0 = 0, node_1 = 3, node_2 = 0, node_3 = 0, node_4 = 0, "
      "node_5 = 4}";
  EXPECT_EQ(base::show(unpack(u1234)), record);
  std::string out;
  // Precedence 11 is the first that wraps a record in parentheses; the call with 10 below pins the
  // other side of that boundary. The text is appended to the output string, hence the clear in
  // between.
  base::showsPrec(11, unpack(u1234), out);
  EXPECT_EQ(out, "(" + record + ")");
  out.clear();
  base::showsPrec(10, unpack(u1234), out);
  EXPECT_EQ(out, record);
  // With every bit set each field prints its largest value, which shows the fields are unsigned
  // and the byte fields print as numbers, not characters.
  const std::string top = base::show(unpack(UUID(~std::uint64_t{0}, ~std::uint64_t{0})));
  EXPECT_NE(top.find("time_low = 4294967295, time_mid = 65535"), std::string::npos);
  EXPECT_NE(top.find("node_5 = 255}"), std::string::npos);
}

TEST(UUIDRead, RecordForm) {
  const std::string record = base::show(unpack(u1234));
  EXPECT_EQ(base::readMaybe<UnpackedUUID>(record), unpack(u1234));
  EXPECT_EQ(base::readMaybe<UnpackedUUID>(" ( (" + record + ") ) "), unpack(u1234));
  // Reading is laxer than showing: a record at precedence 11 is accepted without the parentheses
  // that showing it there would add. The single result means the parse is unambiguous.
  const auto at11 = base::readsPrec<UnpackedUUID>(11, record);
  ASSERT_EQ(at11.size(), 1u);
  EXPECT_EQ(at11[0].first, unpack(u1234));
  EXPECT_EQ(base::readMaybe<UnpackedUUID>(
                "UnpackedUUID{time_low=1,time_mid=0,time_hi_and_version=2,clock_seq_hi_res=0,"
                "clock_seq_low=0,node_0=0,node_1=3,node_2=0,node_3=0,node_4=0,node_5=4}"),
            unpack(u1234));
  // Edits a copy of the valid record at the first match, so each rejected text differs from an
  // accepted one in a single respect. The searched text must occur in the record, or replace
  // throws std::out_of_range.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string s = record;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string rejected[] = {
      // Two fields in the other order.
      replaced("time_mid = 0, time_hi_and_version = 2", "time_hi_and_version = 2, time_mid = 0"),
      replaced("node_5 = 4", "node_5 = 256"),  // beyond the field's width
      replaced("time_mid = 0", "time_mid = 65536"),
      replaced("time_low = 1", "time_low = 4294967296"),
      replaced("time_low = 1", "time_low = -1"),
      replaced(", node_5 = 4", ""),  // a field missing
      replaced("UnpackedUUID", "UUID"),
      replaced("}", ""),
  };
  for (const auto& s : rejected) EXPECT_EQ(base::readMaybe<UnpackedUUID>(s), std::nullopt) << s;
}

// Any UUID, or one of three close neighbours, so that two draws are often equal.
rc::Gen<UUID> uuids() {
  // Two arbitrary 128-bit values almost never coincide, so the fixed values are what exercise the
  // equal case. UUID(1, 2) differs from UUID(1, 3) only in the second word and from UUID(2, 2)
  // only in the first.
  return rc::gen::oneOf(rc::gen::arbitrary<UUID>(),
                        rc::gen::element(nil, UUID(1, 2), UUID(1, 3), UUID(2, 2)));
}

// Show, read and ordering laws run on both the packed and the unpacked form, while the hash law
// runs on the packed form.
TEST(UUIDLaws, TextHashingAndOrdering) {
  testsupport::checkShowRead(uuids());
  testsupport::checkShowRead(rc::gen::map(uuids(), [](const UUID& u) { return unpack(u); }));
  testsupport::checkHashAgreesWithEq(uuids());
  testsupport::checkOrdAgreesWithEq(uuids());
  testsupport::checkOrdAgreesWithEq(rc::gen::map(uuids(), [](const UUID& u) { return unpack(u); }));
}

TEST(UUIDLift, EmbedsTheTwoWords) {
  // The expected texts are also written here as code: they compile, as constants, to the
  // values they were made from.
  constexpr UUID a = Data::Quorvid::Internal::UUID(4294967298UL, 12884901892UL);
  constexpr UUID b = Data::Quorvid::Internal::UUID(18446744073709551615UL, 0UL);
  // Evaluated by the compiler, so both the constructor and fromWords must stay usable in constant
  // expressions: 4294967298 = 2^32 + 2 and 12884901892 = 3 * 2^32 + 4.
  static_assert(a == fromWords(1, 2, 3, 4));
  EXPECT_EQ(base::lift(a), "Data::Quorvid::Internal::UUID(4294967298UL, 12884901892UL)");
  EXPECT_EQ(base::lift(b), "Data::Quorvid::Internal::UUID(18446744073709551615UL, 0UL)");
  EXPECT_EQ(base::liftTyped(a).expr, base::lift(a));
  EXPECT_EQ(base::typeName<UUID>(), "Data::Quorvid::Internal::UUID");
  EXPECT_EQ(base::lift(std::vector<UUID>{nil}),
            "std::vector<Data::Quorvid::Internal::UUID>{Data::Quorvid::Internal::UUID(0UL, 0UL)}");
}

TEST(UUIDHash, KnownBitPatterns) {
  // Hashes are signed; converting to unsigned keeps the bit pattern, so it can be compared with a
  // hexadecimal constant.
  auto bits = [](std::int64_t h) { return static_cast<std::uint64_t>(h); };
  // With no salt, nil feeds only zeros into the mixing, and zero stays zero through each step. The
  // default salt on the next line breaks that.
  EXPECT_EQ(bits(base::hash(nil)), 0u);
  EXPECT_EQ(bits(base::hashWithSalt(base::defaultSalt, nil)), 0x1b8a1af84af50e8aULL);
  EXPECT_EQ(bits(base::hash(u1234)), 0x8ca72163f4c7fc17ULL);
  EXPECT_LT(base::hash(u1234), 0);  // a negative machine integer
  EXPECT_EQ(bits(base::hashWithSalt(0, u1234)), 0xab173755f24e5251ULL);
  EXPECT_NE(base::hash(u1234), base::hashWithSalt(base::defaultSalt, u1234));
}

QX_PROPERTY(UUIDHash, MixesTheFourWordsInOrder) {
  UUID u = *rc::gen::arbitrary<UUID>();
  std::int64_t salt = *rc::gen::arbitrary<std::int64_t>();
  const auto [a, b, c, d] = toWords(u);
  const auto s = static_cast<std::uint64_t>(salt);
  // The salt is the initial state and the words go in from first to last. The mixing is not
  // symmetric, so another order would generally give other hashes.
  RC_ASSERT(static_cast<std::uint64_t>(base::hashWithSalt(salt, u)) ==
            modelMix(modelMix(modelMix(modelMix(s, a), b), c), d));
  // The own hash starts from word 1; its first step fits the closed form.
  const std::uint64_t first = modelMix(a, b);
  // Both inputs are below 2^32, so their product fits in 64 bits and its high half is zero. The
  // fold is then just a * b, and adding the state a gives a * (b + 1).
  RC_ASSERT(first == modelFmix(__builtin_bswap64(std::uint64_t{b}) +
                               std::uint64_t{a} * (std::uint64_t{b} + 1)));
  RC_ASSERT(static_cast<std::uint64_t>(base::hash(u)) == modelMix(modelMix(first, c), d));
}

TEST(UUIDHash, SpreadsOverAHashSet) {
  std::unordered_set<UUID, base::Hasher<UUID>> set;
  // The keys differ only in their last word. The lookup below uses a freshly built UUID, so it
  // succeeds only if equal values hash alike.
  for (std::uint32_t i = 0; i < 1000; ++i) set.insert(fromWords(0, 0, 0, i));
  EXPECT_EQ(set.size(), 1000u);
  EXPECT_TRUE(set.count(fromWords(0, 0, 0, 999)));
}

// std::hash is the UUID's own hash, so a UUID keys the std containers with no hasher named.
TEST(UUIDHash, StdHashIsTheOwnHash) {
  for (const UUID& u : {nil, u1234, fromWords(0xffffffff, 1, 0x80000000, 7)})
    EXPECT_EQ(std::hash<UUID>{}(u), static_cast<std::size_t>(base::hash(u)));
  EXPECT_EQ(std::hash<UUID>{}(u1234), 0x8ca72163f4c7fc17ULL);
  std::unordered_map<UUID, int> seen;
  // The hundred steps produce ten distinct keys, each counted ten times; key 3 is hit by i = 3, 13
  // and so on up to 93.
  for (std::uint32_t i = 0; i < 100; ++i) ++seen[fromWords(i % 10, 0, 0, 1)];
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.at(fromWords(3, 0, 0, 1)), 10);
}

TEST(UUIDShow, StreamAndFormatWriteTheCanonicalText) {
  const UUID u = fromWords(0x00112233, 0x44556677, 0x8899aabb, 0xccddeeff);
  std::ostringstream os;
  os << u << ' ' << unpack(u);
  // The dashes do not follow the word boundaries: the second word splits into 4455-6677, and the
  // last group joins the low half of the third word to the whole fourth.
  EXPECT_EQ(os.str(), "00112233-4455-6677-8899-aabbccddeeff " + base::show(unpack(u)));
  EXPECT_EQ(fmt::format("[{}]", u), "[00112233-4455-6677-8899-aabbccddeeff]");
  EXPECT_EQ(fmt::format("{}", unpack(u)), base::show(unpack(u)));
}

TEST(UUIDMemory, RecordLayout) {
  EXPECT_EQ(base::sizeOf<UUID>(), 16u);
  EXPECT_EQ(base::alignment<UUID>(), 4u);
  const UUID u = fromWords(0x00112233, 0x44556677, 0x8899aabb, 0xccddeeff);
  unsigned char mem[16];
  base::poke(mem, u);
  // Host byte order for the three time fields; bytes 8..15 are b8..b15.
  const unsigned char expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                      0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(0, std::memcmp(mem, expected, 16));
  EXPECT_EQ(mem[0], canonicalBytes(u)[3]);  // byte 0 of the record is b3
  EXPECT_EQ(base::peek<UUID>(mem), u);
}

// A UUID in owned memory: fresh memory holds nil, and an update reads, changes and writes the
// record inside one keep-alive scope.
TEST(UUIDMemory, OwnedMemory) {
  static_assert(base::StorableType<UUID>);
  const base::ForeignPtr<UUID> fp = base::mallocForeignPtr<UUID>();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fp.unsafePtr().address()) % 4, 0u);
  base::withForeignPtr(fp, [](base::Ptr<UUID> p) {
    EXPECT_EQ(base::peek(p), nil);
    // The last word starts at 3 and the update adds one, so the final read outside this scope sees
    // (1, 2, 3, 4) only if both the read and the second write took effect.
    base::poke(p, fromWords(1, 2, 3, 3));
    const auto [a, b, c, d] = toWords(base::peek(p));
    base::poke(p, fromWords(a, b, c, d + 1));
  });
  EXPECT_EQ(base::withForeignPtr(fp, [](base::Ptr<UUID> p) { return base::peekElemOff(p, 0); }),
            fromWords(1, 2, 3, 4));
}

// Elements at 16-byte strides from any (also odd) address read back what was written.
QX_PROPERTY(UUIDMemory, ElementsRoundTripAtAnyOffset) {
  std::vector<UUID> us = *rc::gen::arbitrary<std::vector<UUID>>();
  const auto skew = *rc::gen::inRange<std::ptrdiff_t>(0, 16);
  // The extra sixteen bytes leave room for a skew of up to 15: the last element ends at skew + 16
  // * n. The filler value makes stray writes visible, and an empty vector still leaves a valid
  // buffer.
  std::vector<unsigned char> mem(16 * us.size() + 16, 0xee);
  for (std::size_t i = 0; i < us.size(); ++i)
    base::pokeElemOff(mem.data() + skew, static_cast<std::ptrdiff_t>(i), us[i]);
  // Reading starts only after all the writes, so a stride that was too small would show as an
  // earlier element overwritten by a later one.
  for (std::size_t i = 0; i < us.size(); ++i) {
    RC_ASSERT(base::peekElemOff<UUID>(mem.data() + skew, static_cast<std::ptrdiff_t>(i)) == us[i]);
    // This offset counts bytes, not elements: with skew 3, element 2 starts at byte 3 + 16 * 2 =
    // 35.
    RC_ASSERT(base::peekByteOff<UUID>(mem.data(), skew + 16 * static_cast<std::ptrdiff_t>(i)) ==
              us[i]);
    RC_ASSERT(std::equal(mem.begin() + skew + 16 * i + 8, mem.begin() + skew + 16 * i + 16,
                         canonicalBytes(us[i]).begin() + 8));
  }
  RC_ASSERT(
      std::all_of(mem.begin(), mem.begin() + skew, [](unsigned char c) { return c == 0xee; }));
}

}  // namespace
