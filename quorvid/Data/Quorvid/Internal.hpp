// The 128-bit UUID value: its word, byte and field forms, equality, ordering, hashing, the
// 16-byte memory record, byte serialisation, the canonical 36-character text form with its
// parsers, the version-setting builders and random version-4 UUIDs.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "qxbase/Interop.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Random.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Serialize.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Storable.hpp"
#include "qxbase/Text.hpp"

namespace Data::Quorvid::Internal {

// Two unsigned 64-bit words: w1 holds bytes b0..b7 and w2 bytes b8..b15, the lower-numbered
// byte in the more significant position. A default-constructed UUID is nil.
class UUID {
 public:
  constexpr UUID() noexcept = default;
  constexpr UUID(std::uint64_t w1, std::uint64_t w2) noexcept : w1_(w1), w2_(w2) {}

  // Equal when both words are; ordered by w1, then w2, as unsigned numbers, which is the
  // lexicographic order of the bytes b0..b15.
  friend constexpr bool operator==(const UUID&, const UUID&) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(const UUID&, const UUID&) noexcept = default;

  friend constexpr std::pair<std::uint64_t, std::uint64_t> toWords64(const UUID& u) noexcept;

 private:
  std::uint64_t w1_ = 0;
  std::uint64_t w2_ = 0;
};

// (w1, w2).
constexpr std::pair<std::uint64_t, std::uint64_t> toWords64(const UUID& u) noexcept {
  return {u.w1_, u.w2_};
}

constexpr UUID fromWords64(std::uint64_t w1, std::uint64_t w2) noexcept { return UUID(w1, w2); }

// The all-zero UUID.
inline constexpr UUID nil{};

constexpr bool null(const UUID& u) noexcept {
  const auto [w1, w2] = toWords64(u);
  return (w1 | w2) == 0;
}

// (w1 >> 32, w1 & 0xffffffff, w2 >> 32, w2 & 0xffffffff).
constexpr std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t> toWords(
    const UUID& u) noexcept {
  const auto [w1, w2] = toWords64(u);
  return {static_cast<std::uint32_t>(w1 >> 32), static_cast<std::uint32_t>(w1),
          static_cast<std::uint32_t>(w2 >> 32), static_cast<std::uint32_t>(w2)};
}

constexpr UUID fromWords(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                         std::uint32_t d) noexcept {
  return UUID(std::uint64_t{a} << 32 | b, std::uint64_t{c} << 32 | d);
}

// The eleven named fields of the RFC 4122 layout, in byte order. Comparison goes field by
// field, which agrees with the ordering of the packed UUIDs.
struct UnpackedUUID {
  std::uint32_t time_low = 0;
  std::uint16_t time_mid = 0;
  std::uint16_t time_hi_and_version = 0;
  std::uint8_t clock_seq_hi_res = 0;
  std::uint8_t clock_seq_low = 0;
  std::uint8_t node_0 = 0;
  std::uint8_t node_1 = 0;
  std::uint8_t node_2 = 0;
  std::uint8_t node_3 = 0;
  std::uint8_t node_4 = 0;
  std::uint8_t node_5 = 0;

  friend constexpr bool operator==(const UnpackedUUID&, const UnpackedUUID&) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(const UnpackedUUID&,
                                                    const UnpackedUUID&) noexcept = default;
};

constexpr UnpackedUUID unpack(const UUID& u) noexcept {
  const auto [w1, w2] = toWords64(u);
  return UnpackedUUID{static_cast<std::uint32_t>(w1 >> 32), static_cast<std::uint16_t>(w1 >> 16),
                      static_cast<std::uint16_t>(w1),       static_cast<std::uint8_t>(w2 >> 56),
                      static_cast<std::uint8_t>(w2 >> 48),  static_cast<std::uint8_t>(w2 >> 40),
                      static_cast<std::uint8_t>(w2 >> 32),  static_cast<std::uint8_t>(w2 >> 24),
                      static_cast<std::uint8_t>(w2 >> 16),  static_cast<std::uint8_t>(w2 >> 8),
                      static_cast<std::uint8_t>(w2)};
}

constexpr UUID pack(const UnpackedUUID& p) noexcept {
  const std::uint64_t w1 =
      std::uint64_t{p.time_low} << 32 | std::uint64_t{p.time_mid} << 16 | p.time_hi_and_version;
  const std::uint64_t w2 = std::uint64_t{p.clock_seq_hi_res} << 56 |
                           std::uint64_t{p.clock_seq_low} << 48 | std::uint64_t{p.node_0} << 40 |
                           std::uint64_t{p.node_1} << 32 | std::uint64_t{p.node_2} << 24 |
                           std::uint64_t{p.node_3} << 16 | std::uint64_t{p.node_4} << 8 | p.node_5;
  return UUID(w1, w2);
}

// Builders that stamp the RFC 4122 version and variant. buildFromBytes keeps only the low
// four bits of the version; buildFromWords shifts it within 32 bits unreduced, so a version
// above 15 also sets bits 16 to 19 of w1.
constexpr UUID buildFromBytes(std::uint8_t v, std::uint8_t c0, std::uint8_t c1, std::uint8_t c2,
                              std::uint8_t c3, std::uint8_t c4, std::uint8_t c5, std::uint8_t c6,
                              std::uint8_t c7, std::uint8_t c8, std::uint8_t c9, std::uint8_t c10,
                              std::uint8_t c11, std::uint8_t c12, std::uint8_t c13,
                              std::uint8_t c14, std::uint8_t c15) noexcept {
  const auto b6 = static_cast<std::uint8_t>((c6 & 0x0f) | ((v << 4) & 0xff));
  const auto b8 = static_cast<std::uint8_t>((c8 & 0x3f) | 0x80);
  auto word = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | d;
  };
  return fromWords(word(c0, c1, c2, c3), word(c4, c5, b6, c7), word(b8, c9, c10, c11),
                   word(c12, c13, c14, c15));
}

constexpr UUID buildFromWords(std::uint8_t v, std::uint32_t x0, std::uint32_t x1, std::uint32_t x2,
                              std::uint32_t x3) noexcept {
  const std::uint64_t w1 =
      std::uint64_t{x0} << 32 | (x1 & 0xffff0fffU) | (static_cast<std::uint32_t>(v) << 12);
  const std::uint64_t w2 = std::uint64_t{(x2 & 0x3fffffffU) | 0x80000000U} << 32 | x3;
  return UUID(w1, w2);
}

// The canonical text: 36 characters, hexadecimal digits in lower case, dashes at positions
// 8, 13, 18 and 23.
inline constexpr std::size_t textLength = 36;

// The data type of UUIDs for reflection: "Data.Quorvid.UUID", without representation.
const base::DataType& uuidType();

namespace detail {
// The version-4 UUID made of two drawn words, the first giving b0..b7 and the second
// b8..b15: b6's high nibble becomes 0100 and b8's high two bits 10.
constexpr UUID fromRandomWords(std::uint64_t first, std::uint64_t second) noexcept {
  return UUID((first & ~std::uint64_t{0xf000}) | 0x4000,
              (second & ~(std::uint64_t{0xc0} << 56)) | (std::uint64_t{0x80} << 56));
}

// Writes b0..b15 at out.
void canonicalBytes(const UUID& u, std::uint8_t* out) noexcept;
// Writes the 36 characters of u at out.
void renderInto(const UUID& u, char* out) noexcept;
// The UUID written at p[0..36): dashes at 8, 13, 18, 23 and a hexadecimal digit of either
// case elsewhere. Reads exactly 36 bytes.
std::optional<UUID> parseCanonical(const char* p) noexcept;
}  // namespace detail

// The 16 bytes b0..b15.
base::List<std::uint8_t> toList(const UUID& u);
// The 16 bytes b0..b15 as one chunk.
base::LazyByteString toByteString(const UUID& u);
// Exactly 16 bytes give the UUID whose canonical bytes they are; any other length nothing.
std::optional<UUID> fromByteString(const base::LazyByteString& bytes) noexcept;

std::string toString(const UUID& u);
// The 36 characters in a fresh buffer of their own.
base::ByteString toASCIIBytes(const UUID& u);
// The same 36 bytes as a single chunk.
base::LazyByteString toLazyASCIIBytes(const UUID& u);

// The 36 characters as UTF-8 text.
base::Text toText(const UUID& u);

// The parsers accept exactly the 36-character canonical form, digits in either case; any
// other input, of any length and content, gives the empty result.
std::optional<UUID> fromString(std::string_view s) noexcept;
std::optional<UUID> fromASCIIBytes(const base::ByteString& bytes) noexcept;
// Joins the chunks only when there are several and the total is 36 bytes.
std::optional<UUID> fromLazyASCIIBytes(const base::LazyByteString& bytes) noexcept;
std::optional<UUID> fromText(const base::Text& text) noexcept;

}  // namespace Data::Quorvid::Internal

namespace base {

// The 16-byte memory record: time_low, time_mid and time_hi_and_version in the host's byte
// order at offsets 0, 4 and 6, then clock_seq_hi_res, clock_seq_low and node_0 .. node_5 at
// offsets 8 to 15; element i lies at byte offset 16 * i. Any address is accepted: reads and
// writes go through memcpy, so no alignment is assumed. A read loads all 16 bytes and packs
// them at once.
template <>
struct Storable<Data::Quorvid::Internal::UUID> : StorableDefaults<Data::Quorvid::Internal::UUID> {
  static constexpr std::size_t sizeOf() noexcept { return 16; }
  static constexpr std::size_t alignment() noexcept { return 4; }

  static Data::Quorvid::Internal::UUID peek(const void* p) noexcept {
    const auto* b = static_cast<const unsigned char*>(p);
    Data::Quorvid::Internal::UnpackedUUID f;
    std::memcpy(&f.time_low, b, 4);
    std::memcpy(&f.time_mid, b + 4, 2);
    std::memcpy(&f.time_hi_and_version, b + 6, 2);
    f.clock_seq_hi_res = b[8];
    f.clock_seq_low = b[9];
    f.node_0 = b[10];
    f.node_1 = b[11];
    f.node_2 = b[12];
    f.node_3 = b[13];
    f.node_4 = b[14];
    f.node_5 = b[15];
    return Data::Quorvid::Internal::pack(f);
  }
  static void poke(void* p, const Data::Quorvid::Internal::UUID& u) noexcept {
    auto* b = static_cast<unsigned char*>(p);
    const Data::Quorvid::Internal::UnpackedUUID f = Data::Quorvid::Internal::unpack(u);
    std::memcpy(b, &f.time_low, 4);
    std::memcpy(b + 4, &f.time_mid, 2);
    std::memcpy(b + 6, &f.time_hi_and_version, 2);
    const unsigned char tail[8] = {f.clock_seq_hi_res, f.clock_seq_low, f.node_0, f.node_1,
                                   f.node_2,           f.node_3,        f.node_4, f.node_5};
    std::memcpy(b + 8, tail, 8);
  }
};

// The UUID mixes its four 32-bit words (in toWords order) into the salt. Its own hash
// starts from the first word as the salt and mixes in the other three.
template <>
struct Hashable<Data::Quorvid::Internal::UUID> {
  static std::int64_t hashWithSalt(std::int64_t s,
                                   const Data::Quorvid::Internal::UUID& u) noexcept {
    const auto [w1, w2] = toWords64(u);
    s = mixWord(s, w1 >> 32);
    s = mixWord(s, w1 & 0xffffffffU);
    s = mixWord(s, w2 >> 32);
    return mixWord(s, w2 & 0xffffffffU);
  }
  static std::int64_t hash(const Data::Quorvid::Internal::UUID& u) noexcept {
    const auto [w1, w2] = toWords64(u);
    std::int64_t s = static_cast<std::int64_t>(w1 >> 32);
    s = mixWord(s, w1 & 0xffffffffU);
    s = mixWord(s, w2 >> 32);
    return mixWord(s, w2 & 0xffffffffU);
  }
};

// A UUID renders as its canonical text at every precedence, never parenthesised.
template <>
struct Show<Data::Quorvid::Internal::UUID> : ShowDefaults<Data::Quorvid::Internal::UUID> {
  static void showsPrec(int, const Data::Quorvid::Internal::UUID& u, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + Data::Quorvid::Internal::textLength);
    Data::Quorvid::Internal::detail::renderInto(u, out.data() + at);
  }
  static std::string show(const Data::Quorvid::Internal::UUID& u) {
    return Data::Quorvid::Internal::toString(u);
  }
};

// The record form "UnpackedUUID {time_low = 1, time_mid = 0, ...}" with unsigned decimal
// values, parenthesised above precedence 10.
template <>
struct Show<Data::Quorvid::Internal::UnpackedUUID>
    : ShowDefaults<Data::Quorvid::Internal::UnpackedUUID> {
  static void showsPrec(int d, const Data::Quorvid::Internal::UnpackedUUID& f, std::string& out);
};

// Reading skips leading white space (any Unicode space character), then takes the next 36
// characters as the canonical text; what follows is the rest of the input. The precedence is
// ignored and parentheses are not accepted.
template <>
struct Read<Data::Quorvid::Internal::UUID> : ReadDefaults<Data::Quorvid::Internal::UUID> {
  static read::Parser<Data::Quorvid::Internal::UUID> readPrec();
};

// The record form, fields in their order, each number read as its field's type.
template <>
struct Read<Data::Quorvid::Internal::UnpackedUUID>
    : ReadDefaults<Data::Quorvid::Internal::UnpackedUUID> {
  static read::Parser<Data::Quorvid::Internal::UnpackedUUID> readPrec();
};

// Embedded as the UUID constructor applied to its two words as 64-bit literals; the
// expression is a constant expression.
template <>
struct Lift<Data::Quorvid::Internal::UUID> {
  static void lift(const Data::Quorvid::Internal::UUID& u, std::string& out) {
    const auto [w1, w2] = toWords64(u);
    liftApply(out, "Data::Quorvid::Internal::UUID", w1, w2);
  }
  static void typeName(std::string& out) { out += "Data::Quorvid::Internal::UUID"; }
};

// Reflection sees a UUID as an opaque value without fields: its constructor is named by its
// canonical text and has no fixity (asking fails with "fixity"); building one from a
// constructor fails with "gunfold". Rebuilding a UUID from its (no) fields gives it back, so
// the generic maps return it unchanged.
template <>
struct Generic<Data::Quorvid::Internal::UUID> {
  using UUID = Data::Quorvid::Internal::UUID;
  static TypeRep typeRep();
  static DataType dataTypeOf() { return Data::Quorvid::Internal::uuidType(); }
  static Constructor toConstr(const UUID& u);
  static std::vector<AnyData> fieldValues(const UUID&) { return {}; }
  [[noreturn]] static UUID gunfold(const Constructor&, FieldReader&);
  static UUID rebuild(const UUID& u, FieldReader&) { return u; }
};

// Serialised as 16 bytes: w1 big-endian, then w2 big-endian (b0..b15). Reading fails with
// "not enough bytes" when fewer than 8 bytes remain at either read.
template <>
struct Binary<Data::Quorvid::Internal::UUID> {
  static void put(Put& p, const Data::Quorvid::Internal::UUID& u);
  static Data::Quorvid::Internal::UUID get(Get& g);
};

// A random UUID costs two 64-bit draws, w1 first: version 4 and the RFC 4122 variant.
template <>
struct Uniform<Data::Quorvid::Internal::UUID> {
  template <StatefulGenType S>
  static Data::Quorvid::Internal::UUID uniformM(S& s) {
    const std::uint64_t first = base::uniformWord64(s);
    const std::uint64_t second = base::uniformWord64(s);
    return Data::Quorvid::Internal::detail::fromRandomWords(first, second);
  }
};

// A range draw ignores the range: it is the plain draw. randoms is the endless sequence of
// draws, each from the generator the previous one left, made as it is read.
template <>
struct Random<Data::Quorvid::Internal::UUID> : RandomDefaults<Data::Quorvid::Internal::UUID> {
  using UUID = Data::Quorvid::Internal::UUID;
  template <RandomGenType G>
  static std::pair<UUID, G> randomR(const std::pair<UUID, UUID>&, G g) {
    return RandomDefaults<UUID>::random(std::move(g));
  }
  template <RandomGenType G>
  static List<UUID> randoms(G g) {
    return List<UUID>::defer([g = std::move(g)] {
      auto [u, next] = RandomDefaults<UUID>::random(g);
      const List<UUID> rest = randoms(std::move(next));
      return List<UUID>::cons(u, rest);
    });
  }
  template <RandomGenType G>
  static List<UUID> randomRs(const std::pair<UUID, UUID>&, G g) {
    return randoms(std::move(g));
  }
};

// The C++ spellings of their tables (qxbase/Interop.hpp).
template <>
inline constexpr bool enableInterop<Data::Quorvid::Internal::UUID> = true;
template <>
inline constexpr bool enableInterop<Data::Quorvid::Internal::UnpackedUUID> = true;

}  // namespace base

namespace Data::Quorvid::Internal {
using base::operator<<;
}  // namespace Data::Quorvid::Internal
