// Fuzz targets of libquorvid: the parsers of the canonical text (from a string, ASCII bytes,
// chunked ASCII bytes and text), the 16-byte form, the readers of UUID and UnpackedUUID and
// the decoder. The text parsers are checked against a model of the canonical form: exactly
// 36 characters, dashes at 8, 13, 18 and 23, hexadecimal digits of either case elsewhere.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Data/Quorvid.hpp"
#include "Data/Quorvid/Internal.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

namespace Q = Data::Quorvid::Internal;
using qxfuzz::Bytes;
using qxfuzz::check;

bool canonicalForm(std::string_view s) {
  if (s.size() != Q::textLength) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void textParsers(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("parsing a UUID", s, [&] {
    const std::optional<Q::UUID> u = Q::fromString(s);
    check(u.has_value() == canonicalForm(s), "fromString disagrees with the canonical form", s);
    check(Q::fromASCIIBytes(base::ByteString(s)) == u, "fromASCIIBytes disagrees with fromString",
          s);
    check(Q::fromLazyASCIIBytes(qxfuzz::chunked(in)) == u,
          "fromLazyASCIIBytes disagrees with fromString", s);
    const std::optional<base::Text> text = base::Text::fromUtf8(base::ByteString(s));
    if (text) check(Q::fromText(*text) == u, "fromText disagrees with fromString", s);
    if (!u) return;
    const std::string shown = Q::toString(*u);
    check(shown == lowerCase(s), "a parsed UUID renders other than its text in lower case", s);
    check(Q::toASCIIBytes(*u) == base::ByteString(shown), "toASCIIBytes differs from toString", s);
    check(Q::toText(*u) == base::Text(shown), "toText differs from toString", s);
    check(Q::fromString(shown) == u, "a rendered UUID parses differently", s);
  });
}

void byteForm(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("the 16-byte form", s, [&] {
    const std::optional<Q::UUID> u = Q::fromByteString(qxfuzz::chunked(in));
    check(u.has_value() == (in.size() == 16), "fromByteString accepts a length other than 16", s);
    if (!u) return;
    check(Q::toByteString(*u) == base::LazyByteString(s), "a UUID's bytes are not its input", s);
    std::uint8_t record[16];
    base::poke(record, *u);
    check(base::peek<Q::UUID>(record) == *u, "the memory record does not keep a UUID", s);
  });
}

void readUUID(Bytes in) { qxfuzz::readBack<Q::UUID>(qxfuzz::asText(in)); }

void readUnpacked(Bytes in) {
  const auto f = qxfuzz::readBack<Q::UnpackedUUID>(qxfuzz::asText(in));
  if (f) check(Q::unpack(Q::pack(*f)) == *f, "unpack(pack(x)) differs from x");
}

void decodeUUID(Bytes in) {
  const auto u = qxfuzz::decodeBack<Q::UUID>(in, true);
  if (u) {
    check(Q::fromByteString(base::LazyByteString(qxfuzz::asText(in.first(16)))) == u,
          "the decoder disagrees with fromByteString", qxfuzz::asText(in));
  }
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"text", textParsers},           {"bytes", byteForm},      {"read-uuid", readUUID},
    {"read-unpacked", readUnpacked}, {"get-uuid", decodeUUID},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
