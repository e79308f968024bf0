#include "Data/Quorvid/Internal.hpp"

#include <emmintrin.h>

#include <bit>

#include "qxbase/NoDestroy.hpp"
#include "qxbase/Unicode.hpp"

namespace Data::Quorvid::Internal {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the text codecs load characters as little-endian words");

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

inline std::uint64_t load64(const char* p) noexcept {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}
inline std::uint32_t load32(const char* p) noexcept {
  std::uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

// The value of eight hexadecimal digits in memory order (the first the most significant),
// or nothing when a byte is not a digit of either case. Every lane is classified at once;
// the range tests add a bias so that a lane's top bit tells whether it passed, with no
// carry between lanes because the top bits are cleared first.
inline std::optional<std::uint32_t> hexValue(std::uint64_t c) noexcept {
  const std::uint64_t x = c & ~highs;
  const std::uint64_t folded = x | 0x20 * ones;  // 'A'..'F' -> 'a'..'f'
  const std::uint64_t digit = (x + (0x80 - '0') * ones) & ~(x + (0x7f - '9') * ones);
  const std::uint64_t letter = (folded + (0x80 - 'a') * ones) & ~(folded + (0x7f - 'f') * ones);
  if (((digit | letter) & ~c & highs) != highs) return std::nullopt;
  // '0'..'9' -> 0..9 from the low nibble; letters have low nibble 1..6 and gain 9.
  std::uint64_t v = (c & 0x0f * ones) + ((letter & highs) >> 7) * 9;
  v = (v & 0x00ff00ff00ff00ffULL) << 4 | ((v >> 8) & 0x00ff00ff00ff00ffULL);
  v = (v & 0x0000ffff0000ffffULL) << 8 | ((v >> 16) & 0x0000ffff0000ffffULL);
  return static_cast<std::uint32_t>((v & 0xffff) << 16 | ((v >> 32) & 0xffff));
}

}  // namespace

namespace detail {

// b0..b15 at out: w1 big-endian, then w2 big-endian.
void canonicalBytes(const UUID& u, std::uint8_t* out) noexcept {
  const auto [w1, w2] = toWords64(u);
  const std::uint64_t be[2] = {__builtin_bswap64(w1), __builtin_bswap64(w2)};
  std::memcpy(out, be, 16);
}

// The 32 digits are made in two vector registers: the high and low nibbles of b0..b15 are
// interleaved so that register A holds digits 0..15 and B digits 16..31, then each lane
// becomes '0' + n, plus 39 more for n >= 10 ('a' - '0' - 10). The digit runs go to their
// places by overlapping stores, the dashes last.
void renderInto(const UUID& u, char* out) noexcept {
  const auto [w1, w2] = toWords64(u);
  const __m128i bytes = _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(w2)),
                                       static_cast<long long>(__builtin_bswap64(w1)));
  const __m128i low4 = _mm_set1_epi8(0x0f);
  const __m128i hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), low4);
  const __m128i lo = _mm_and_si128(bytes, low4);
  auto ascii = [](__m128i n) {
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(39));
    return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letter);
  };
  const __m128i a = ascii(_mm_unpacklo_epi8(hi, lo));
  const __m128i b = ascii(_mm_unpackhi_epi8(hi, lo));
  alignas(16) char da[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(da), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);       // digits 0..7 at 0..7
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 20), b);  // digits 20..31 at 24..35
  std::memcpy(out + 9, da + 8, 4);                            // digits 8..11
  std::memcpy(out + 14, da + 12, 4);                          // digits 12..15
  const int b03 = _mm_cvtsi128_si32(b);
  std::memcpy(out + 19, &b03, 4);  // digits 16..19
  out[8] = out[13] = out[18] = out[23] = '-';
}

std::optional<UUID> parseCanonical(const char* p) noexcept {
  if ((p[8] != '-') | (p[13] != '-') | (p[18] != '-') | (p[23] != '-')) return std::nullopt;
  const auto a = hexValue(load64(p));
  const auto b = hexValue(load32(p + 9) | std::uint64_t{load32(p + 14)} << 32);
  const auto c = hexValue(load32(p + 19) | std::uint64_t{load32(p + 24)} << 32);
  const auto d = hexValue(load64(p + 28));
  if (!(a && b && c && d)) return std::nullopt;
  return fromWords(*a, *b, *c, *d);
}

}  // namespace detail

base::List<std::uint8_t> toList(const UUID& u) {
  std::uint8_t bytes[16];
  detail::canonicalBytes(u, bytes);
  return base::List<std::uint8_t>::fromRange(bytes);
}

base::LazyByteString toByteString(const UUID& u) {
  auto buf = base::detail::ByteBuffer::allocate(16);
  detail::canonicalBytes(u, buf->bytes());
  return base::LazyByteString::fromStrict(base::ByteString(std::move(buf), 0, 16));
}

std::optional<UUID> fromByteString(const base::LazyByteString& bytes) noexcept {
  if (bytes.size() != 16) return std::nullopt;
  unsigned char b[16];
  std::size_t at = 0;
  for (const auto& chunk : bytes.chunks()) {
    if (chunk.size() > 16 - at) return std::nullopt;  // sizes disagree: never overrun
    std::memcpy(b + at, chunk.data(), chunk.size());
    at += chunk.size();
  }
  if (at != 16) return std::nullopt;
  std::uint64_t w1, w2;
  std::memcpy(&w1, b, 8);
  std::memcpy(&w2, b + 8, 8);
  return UUID(__builtin_bswap64(w1), __builtin_bswap64(w2));
}

base::ByteString toASCIIBytes(const UUID& u) {
  auto buf = base::detail::ByteBuffer::allocate(textLength);
  detail::renderInto(u, reinterpret_cast<char*>(buf->bytes()));
  return base::ByteString(std::move(buf), 0, textLength);
}

base::Text toText(const UUID& u) { return base::Text::fromUtf8Unchecked(toASCIIBytes(u)); }

base::LazyByteString toLazyASCIIBytes(const UUID& u) {
  return base::LazyByteString::fromStrict(toASCIIBytes(u));
}

std::string toString(const UUID& u) {
  std::string s(textLength, '\0');
  detail::renderInto(u, s.data());
  return s;
}

std::optional<UUID> fromString(std::string_view s) noexcept {
  if (s.size() != textLength) return std::nullopt;
  return detail::parseCanonical(s.data());
}

std::optional<UUID> fromASCIIBytes(const base::ByteString& bytes) noexcept {
  if (bytes.size() != textLength) return std::nullopt;
  return detail::parseCanonical(reinterpret_cast<const char*>(bytes.data()));
}

std::optional<UUID> fromLazyASCIIBytes(const base::LazyByteString& bytes) noexcept {
  if (bytes.size() != textLength) return std::nullopt;
  const auto& chunks = bytes.chunks();
  if (chunks.size() == 1) return fromASCIIBytes(chunks.front());
  char joined[textLength];
  std::size_t at = 0;
  for (const auto& chunk : chunks) {
    if (chunk.size() > textLength - at) return std::nullopt;  // sizes disagree: never overrun
    std::memcpy(joined + at, chunk.data(), chunk.size());
    at += chunk.size();
  }
  if (at != textLength) return std::nullopt;
  return detail::parseCanonical(joined);
}

const base::DataType& uuidType() {
  static const base::NoDestroy<base::DataType> type(
      base::DataType::primitive("Data.Quorvid.UUID", base::DataRep::None));
  return *type;
}

namespace {
// The sites that the reflection failures report, fixed by the module's published layout.
base::CallSite reflectionSite(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "quorvid", "Data.Quorvid.Internal", "src/Data/Quorvid/Internal", line, startCol,
      line,    endCol};
}
}  // namespace

namespace {
// Skips white space as base::isSpace classifies it (the Unicode definition).
std::size_t skipUnicodeSpace(std::string_view s, std::size_t pos) noexcept {
  while (pos < s.size()) {
    const auto d =
        base::utf8::decode(reinterpret_cast<const std::uint8_t*>(s.data()) + pos, s.size() - pos);
    if (!d.valid || !base::isSpace(d.c)) break;
    pos += d.len;
  }
  return pos;
}
}  // namespace

// Text that is not all ASCII has more bytes than characters or a byte above 0x7f, and is
// rejected either way, so the bytes go to the parser as they are.
std::optional<UUID> fromText(const base::Text& text) noexcept {
  if (text.empty()) return std::nullopt;
  return fromASCIIBytes(text.bytes());
}

}  // namespace Data::Quorvid::Internal

namespace base {

void Binary<Data::Quorvid::Internal::UUID>::put(Put& p, const Data::Quorvid::Internal::UUID& u) {
  std::uint8_t bytes[16];
  Data::Quorvid::Internal::detail::canonicalBytes(u, bytes);
  p.bytes(bytes, 16);
}

Data::Quorvid::Internal::UUID Binary<Data::Quorvid::Internal::UUID>::get(Get& g) {
  const std::uint64_t w1 = g.word64BE();
  const std::uint64_t w2 = g.word64BE();
  return Data::Quorvid::Internal::UUID(w1, w2);
}

read::Parser<Data::Quorvid::Internal::UUID> Read<Data::Quorvid::Internal::UUID>::readPrec() {
  using Data::Quorvid::Internal::UUID;
  static const base::NoDestroy<read::Parser<UUID>> p(
      read::make<UUID>([](read::Input& in, std::size_t pos, int, read::Sink<UUID> k) {
        const std::string_view s = in.text();
        pos = Data::Quorvid::Internal::skipUnicodeSpace(s, pos);
        if (s.size() - pos < Data::Quorvid::Internal::textLength) return;
        if (auto u = Data::Quorvid::Internal::detail::parseCanonical(s.data() + pos))
          k(std::move(*u), pos + Data::Quorvid::Internal::textLength);
      }));
  return *p;
}

read::Parser<Data::Quorvid::Internal::UnpackedUUID>
Read<Data::Quorvid::Internal::UnpackedUUID>::readPrec() {
  using Data::Quorvid::Internal::UnpackedUUID;
  using U8 = std::uint8_t;
  const auto u8 = base::readPrec<U8>();
  static const base::NoDestroy<read::Parser<UnpackedUUID>> p(read::record(
      "UnpackedUUID",
      [](std::uint32_t tl, std::uint16_t tm, std::uint16_t th, U8 cs, U8 cl, U8 n0, U8 n1, U8 n2,
         U8 n3, U8 n4, U8 n5) { return UnpackedUUID{tl, tm, th, cs, cl, n0, n1, n2, n3, n4, n5}; },
      read::field("time_low", base::readPrec<std::uint32_t>()),
      read::field("time_mid", base::readPrec<std::uint16_t>()),
      read::field("time_hi_and_version", base::readPrec<std::uint16_t>()),
      read::field("clock_seq_hi_res", u8), read::field("clock_seq_low", u8),
      read::field("node_0", u8), read::field("node_1", u8), read::field("node_2", u8),
      read::field("node_3", u8), read::field("node_4", u8), read::field("node_5", u8)));
  return *p;
}

TypeRep Generic<Data::Quorvid::Internal::UUID>::typeRep() {
  return TypeRep(TyCon{"quorvid", "Data.Quorvid.Internal", "UUID"});
}

Constructor Generic<Data::Quorvid::Internal::UUID>::toConstr(const UUID& u) {
  return Constructor::opaque(
      Data::Quorvid::Internal::uuidType(), Data::Quorvid::Internal::toString(u),
      ContractError("fixity", {Data::Quorvid::Internal::reflectionSite(570, 52, 57)}));
}

Data::Quorvid::Internal::UUID Generic<Data::Quorvid::Internal::UUID>::gunfold(const Constructor&,
                                                                              FieldReader&) {
  raise("gunfold", Data::Quorvid::Internal::reflectionSite(571, 20, 25));
}

void Show<Data::Quorvid::Internal::UnpackedUUID>::showsPrec(
    int d, const Data::Quorvid::Internal::UnpackedUUID& f, std::string& out) {
  showRecord(
      d, out, "UnpackedUUID", showField("time_low", f.time_low), showField("time_mid", f.time_mid),
      showField("time_hi_and_version", f.time_hi_and_version),
      showField("clock_seq_hi_res", f.clock_seq_hi_res),
      showField("clock_seq_low", f.clock_seq_low), showField("node_0", f.node_0),
      showField("node_1", f.node_1), showField("node_2", f.node_2), showField("node_3", f.node_3),
      showField("node_4", f.node_4), showField("node_5", f.node_5));
}

}  // namespace base
