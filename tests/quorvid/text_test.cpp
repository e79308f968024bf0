// The canonical text form: rendering, the parsers, and the parsers against a plain model on
// random and near-valid input.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cctype>
#include <random>
#include <vector>

#include "Data/Quorvid.hpp"
#include "qxbase/Unicode.hpp"
#include "quorvid/Support.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"

using namespace Data::Quorvid::Internal;
using quorvid_test::Bytes;
using quorvid_test::canonicalBytes;
using quorvid_test::fromCanonicalBytes;

namespace {

const std::string nilText = "00000000-0000-0000-0000-000000000000";

// The parser written out step by step as the model: every dash must sit at 8, 13, 18 or 23
// and all four must be there; then sixteen pairs of hexadecimal digits, a dash skipped
// before a pair; then the end of the input.
std::optional<UUID> modelParse(std::string_view s) {
  std::vector<std::size_t> dashes;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '-') dashes.push_back(i);
  if (dashes != std::vector<std::size_t>{8, 13, 18, 23}) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::size_t at = 0;
  Bytes b{};
  for (int i = 0; i < 16; ++i) {
    if (at < s.size() && s[at] == '-') ++at;
    if (at + 2 > s.size()) return std::nullopt;
    const int hi = digit(s[at]), lo = digit(s[at + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    at += 2;
  }
  if (at != s.size()) return std::nullopt;
  return fromCanonicalBytes(b);
}

// Every parser of the deliverable that takes a character or byte string, and the text
// parser when the bytes are well-formed UTF-8.
std::vector<std::optional<UUID>> parseAll(const std::string& s) {
  std::vector<std::optional<UUID>> rs{fromString(s), fromASCIIBytes(base::ByteString(s)),
                                      fromLazyASCIIBytes(base::LazyByteString(s))};
  if (base::utf8::isValid(s.data(), s.size())) rs.push_back(fromText(base::Text(s)));
  return rs;
}

TEST(UUIDText, Examples) {
  EXPECT_EQ(toString(nil), nilText);
  EXPECT_EQ(toString(fromWords(1, 2, 3, 4)), "00000001-0000-0002-0000-000300000004");
  EXPECT_EQ(toString(fromWords(0x0123abcd, 0xef456789, 0x89abcdef, 0xfedcba98)),
            "0123abcd-ef45-6789-89ab-cdeffedcba98");
  Bytes ab;
  ab.fill(0xab);
  const UUID uab = fromCanonicalBytes(ab);
  const std::string lower = "abababab-abab-abab-abab-abababababab";
  EXPECT_EQ(toString(uab), lower);
  EXPECT_EQ(toASCIIBytes(uab).toString(), lower);
  EXPECT_EQ(toLazyASCIIBytes(uab).toString(), lower);
  EXPECT_EQ(toLazyASCIIBytes(uab).chunks().size(), 1u);
  // A buffer of its own, exactly 36 bytes, fresh on every call.
  const base::ByteString b1 = toASCIIBytes(uab), b2 = toASCIIBytes(uab);
  EXPECT_EQ(b1.buffer()->size, 36u);
  EXPECT_EQ(b1.offset(), 0u);
  EXPECT_NE(b1.data(), b2.data());
  for (const std::string& s : {nilText, lower, std::string("ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB"),
                               std::string("aBAbABab-AbaB-abAB-ABab-abABabABabAB")})
    for (const auto& r : parseAll(s)) EXPECT_EQ(r, s == nilText ? nil : uab) << s;
}

TEST(UUIDText, ShowIsTheBareText) {
  const UUID u = fromWords(1, 2, 3, 4);
  const std::string text = "00000001-0000-0002-0000-000300000004";
  for (int d : {0, 6, 10, 11, 100}) {
    std::string out = "x";
    base::showsPrec(d, u, out);
    EXPECT_EQ(out, "x" + text) << d;
  }
  EXPECT_EQ(base::show(u), text);
  std::string list;
  base::showList(std::vector<UUID>{u, nil}, list);
  EXPECT_EQ(list, "[" + text + "," + nilText + "]");
  list.clear();
  base::showList(std::vector<UUID>{}, list);
  EXPECT_EQ(list, "[]");
}

TEST(UUIDText, TextForms) {
  const UUID u = fromWords(0xdeadbeef, 0x01234567, 0x89abcdef, 0x76543210);
  const base::Text t = toText(u);
  EXPECT_EQ(t.toString(), toString(u));
  EXPECT_EQ(t.length(), 36u);
  EXPECT_EQ(fromText(t), u);
  EXPECT_EQ(fromText(base::Text(nilText)), nil);
  EXPECT_EQ(fromText(base::Text("DEADBEEF-0123-4567-89AB-CDEF76543210")), u);
  EXPECT_EQ(fromText(base::Text()), std::nullopt);
  EXPECT_EQ(Data::Quorvid::fromText(Data::Quorvid::toText(u)), u);  // the public names
  // One non-ASCII character among valid ones, in place of a digit or added.
  const std::string s = toString(u);
  for (const char* other : {"\u00e9", "\u0660", "\U0001F600", "\u00a0"}) {
    EXPECT_EQ(fromText(base::Text(s.substr(0, 35) + other)), std::nullopt) << other;
    EXPECT_EQ(fromText(base::Text(other + s.substr(1))), std::nullopt) << other;
    EXPECT_EQ(fromText(base::Text(s + other)), std::nullopt) << other;
  }
}

TEST(UUIDRead, TakesThirtySixCharactersAfterWhiteSpace) {
  const UUID u = fromWords(0x0123abcd, 0xef456789, 0x89abcdef, 0xfedcba98);
  const std::string text = toString(u);
  struct Case {
    std::string input;
    std::optional<std::string> rest;  // nothing: no parse
  };
  const Case cases[] = {
      {text, ""},
      {"  \n\t" + text + " tail", " tail"},
      {text + text, text},
      {"\u00a0\u3000\u2009" + text, ""},  // Unicode spaces
      {"DEADBEEF-0123-4567-89AB-CDEF76543210)", ")"},
      {"(" + text + ")", std::nullopt},
      {"( " + text + " )", std::nullopt},
      {text.substr(0, 35), std::nullopt},
      {"\u200b" + text, std::nullopt},  // a zero-width space is not white space
      {"x" + text, std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    for (int d : {0, 11}) {
      const auto rs = base::readsPrec<UUID>(d, c.input);
      if (!c.rest) {
        EXPECT_TRUE(rs.empty()) << c.input;
        continue;
      }
      ASSERT_EQ(rs.size(), 1u) << c.input;
      EXPECT_EQ(rs[0].second, *c.rest) << c.input;
      const bool other = c.input.find("DEADBEEF") != std::string::npos;
      EXPECT_EQ(rs[0].first, other ? *fromString("deadbeef-0123-4567-89ab-cdef76543210") : u)
          << c.input;
    }
  }
  EXPECT_EQ(base::readMaybe<UUID>(" " + text + " "), u);
  EXPECT_EQ(base::readMaybe<UUID>(text + "x"), std::nullopt);
}

TEST(UUIDRead, WhiteSpaceIsUnicodeSpace) {
  const UUID u = fromWords(1, 2, 3, 4);
  const std::string text = toString(u);
  std::vector<char32_t> spaces = {' ',  '\t',   '\n',   '\v',   '\f',  '\r',
                                  0xa0, 0x1680, 0x202f, 0x205f, 0x3000};
  for (char32_t c = 0x2000; c <= 0x200a; ++c) spaces.push_back(c);
  const char32_t others[] = {0x85, 0x180e, 0x200b, 0x2028, 0x2029, 0xfeff, 0x1c, 0x1f};
  auto utf8 = [](char32_t c) {
    std::string s;
    base::utf8::append(s, c);
    return s;
  };
  for (char32_t c : spaces) {
    const auto rs = base::reads<UUID>(utf8(c) + utf8(c) + text);
    ASSERT_EQ(rs.size(), 1u) << std::hex << std::uint32_t(c);
    EXPECT_EQ(rs[0].first, u);
  }
  for (char32_t c : others)
    EXPECT_TRUE(base::reads<UUID>(utf8(c) + text).empty()) << std::hex << std::uint32_t(c);
  // The reader skips what base::isSpace accepts, and that is the list above on every code
  // point (ICU's Zs category above U+00FF).
  std::vector<bool> listed(0x110000);
  for (char32_t c : spaces) listed[c] = true;
  for (char32_t c = 0; c < 0x110000; ++c)
    ASSERT_EQ(base::isSpace(c), listed[c]) << std::hex << std::uint32_t(c);
}

TEST(UUIDRead, Lists) {
  const UUID a = fromWords(1, 2, 3, 4);
  const std::string ta = toString(a), tn = toString(nil);
  for (const std::string& s : {"[" + ta + "," + tn + "]", " [ " + ta + " , " + tn + " ] ",
                               "([" + ta + ",\n" + tn + "])"}) {
    const auto v = base::readMaybe<std::vector<UUID>>(s);
    ASSERT_TRUE(v) << s;
    EXPECT_EQ(*v, (std::vector<UUID>{a, nil})) << s;
  }
  EXPECT_EQ(base::readMaybe<std::vector<UUID>>("[]"), std::vector<UUID>{});
  EXPECT_EQ(base::readMaybe<std::vector<UUID>>("[(" + ta + ")]"), std::nullopt);
  EXPECT_EQ(base::readMaybe<std::vector<UUID>>("[" + ta + "," + "]"), std::nullopt);
}

QX_PROPERTY(UUIDRead, ReadsWhatShowWrites) {
  std::vector<UUID> us = *rc::gen::arbitrary<std::vector<UUID>>();
  RC_ASSERT(base::readMaybe<UUID>(base::show(us.empty() ? nil : us[0])) ==
            std::optional<UUID>(us.empty() ? nil : us[0]));
  std::string list;
  base::showList(us, list);
  RC_ASSERT(base::readMaybe<std::vector<UUID>>(list) == std::optional<std::vector<UUID>>(us));
}

TEST(UUIDText, EveryDigitValue) {
  // Each byte value in turn, in every position pair, in both cases.
  for (int v = 0; v < 256; ++v) {
    Bytes b;
    b.fill(static_cast<std::uint8_t>(v));
    const UUID u = fromCanonicalBytes(b);
    std::string text = toString(u);
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", v);
    EXPECT_EQ(text.substr(0, 2), pair);
    EXPECT_EQ(fromString(text), u);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(fromString(text), u);
  }
}

TEST(UUIDText, RejectedForms) {
  const std::string good = "0123abcd-ef45-6789-89ab-cdeffedcba98";
  std::vector<std::string> bad = {
      "",
      good.substr(0, 35),
      good + "0",
      good.substr(1),
      "0" + good,
      "{" + good + "}",
      " " + good,
      good + " ",
      good.substr(0, 35) + "\n",
      "0123abcd-ef45-6789-89ab-cdeffedcba9-",   // fifth dash in place of a digit
      "0123abcd-ef45-6789-89ab-cdef-fedcba98",  // fifth dash inserted
      "0123abcd-ef45-6789-89ab-cdeffedcba98-",  // trailing dash
      "0123abcd-ef4506789-89ab-cdef-edcba98",   // dash at 13 moved elsewhere
      "0123abcd-ef450-6789-89ab-cdeffedcba9",   // dash at 13 moved one right
      "0123abcdef45-6789-89ab-cdeffedcba98",    // 35 characters, a dash missing
      "0123abcd+ef45-6789-89ab-cdeffedcba98",
      "0123abcg-ef45-6789-89ab-cdeffedcba98",
      "0123abcd-ef45-6789-89ab-cdeffedcba9G",
      "0x23abcd-ef45-6789-89ab-cdeffedcba98",
      "0123abcd-ef45-6789-89ab-cdeffedcba\xc3\xa9",  // two bytes of a non-ASCII character
      std::string("0123abcd-ef45-6789-89ab-cdeffedcba9\0", 36),
      std::string(36, '-'),
      "--------------------------------------------",
  };
  // Characters just beside the digit and letter ranges.
  for (char c : {'/', ':', '@', 'G', '`', 'g', ' ', '\x7f', '\x80', '\xff', '\xb0'}) {
    for (std::size_t pos : {0u, 7u, 9u, 35u}) {
      std::string s = good;
      s[pos] = c;
      bad.push_back(s);
    }
  }
  // A fifth dash in place of any digit; the dash at 13 replaced by a digit and put in place
  // of any digit instead.
  for (std::size_t pos = 0; pos < good.size(); ++pos) {
    if (good[pos] == '-') continue;
    std::string fifth = good;
    fifth[pos] = '-';
    bad.push_back(fifth);
    std::string moved = fifth;
    moved[13] = '7';
    bad.push_back(moved);
  }
  for (const auto& s : bad)
    for (const auto& r : parseAll(s)) EXPECT_EQ(r, std::nullopt) << '"' << s << '"';
}

QX_PROPERTY(UUIDText, RoundTripsThroughEveryForm) {
  UUID u = *rc::gen::arbitrary<UUID>();
  const std::string s = toString(u);
  RC_ASSERT(s.size() == 36u);
  RC_ASSERT(s[8] == '-' && s[13] == '-' && s[18] == '-' && s[23] == '-');
  for (char c : s)
    RC_ASSERT(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'));
  RC_ASSERT(toASCIIBytes(u).toString() == s);
  RC_ASSERT(toLazyASCIIBytes(u).toString() == s);
  RC_ASSERT(modelParse(s) == std::optional<UUID>(u));
  for (const auto& r : parseAll(s)) RC_ASSERT(r == std::optional<UUID>(u));
  RC_ASSERT(fromASCIIBytes(toASCIIBytes(u)) == std::optional<UUID>(u));
  RC_ASSERT(fromLazyASCIIBytes(toLazyASCIIBytes(u)) == std::optional<UUID>(u));
  RC_ASSERT(fromText(toText(u)) == std::optional<UUID>(u));
  RC_ASSERT(base::show(u) == s);
}

// Cuts s into chunks at random points.
base::LazyByteString chunked(const std::string& s) {
  std::vector<base::ByteString> chunks;
  std::size_t at = 0;
  while (at < s.size()) {
    const auto n = *rc::gen::inRange<std::size_t>(1, s.size() - at + 1);
    chunks.emplace_back(std::string_view(s).substr(at, n));
    at += n;
  }
  return base::LazyByteString::fromChunks(std::move(chunks));
}

QX_PROPERTY(UUIDText, LazyTextInChunks) {
  UUID u = *rc::gen::arbitrary<UUID>();
  const std::string s = toString(u);
  RC_ASSERT(fromLazyASCIIBytes(chunked(s)) == std::optional<UUID>(u));
  RC_ASSERT(fromLazyASCIIBytes(chunked(s + "0")) == std::nullopt);
  RC_ASSERT(fromLazyASCIIBytes(chunked(s.substr(1))) == std::nullopt);
}

// One small edit of a canonical text: a character replaced by one from a pool of likely
// troublemakers or by any byte, one inserted, one removed, a case flipped, or text around.
std::string nearValid(const UUID& u) {
  std::string s = toString(u);
  const int edits = *rc::gen::inRange(0, 4);
  for (int e = 0; e < edits; ++e) {
    const auto pos = *rc::gen::inRange<std::size_t>(0, s.size() + 1);
    const char c = *rc::gen::oneOf(rc::gen::element('-', '0', '9', 'a', 'f', 'A', 'F', 'g', 'G',
                                                    ' ', '{', '\0', ':', '/', '@', '`'),
                                   rc::gen::arbitrary<char>());
    switch (*rc::gen::inRange(0, 5)) {
      case 0:
        if (pos < s.size()) s[pos] = c;
        break;
      case 1:
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos), c);
        break;
      case 2:
        if (pos < s.size()) s.erase(pos, 1);
        break;
      case 3:
        if (pos < s.size())
          s[pos] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[pos])));
        break;
      default:
        s = *rc::gen::arbitrary<std::string>() + s + *rc::gen::arbitrary<std::string>();
    }
  }
  return s;
}

QX_PROPERTY(UUIDParseFuzz, NearValidTextsAgreeWithTheModel) {
  UUID u = *rc::gen::arbitrary<UUID>();
  const std::string s = nearValid(u);
  const auto expected = modelParse(s);
  for (const auto& r : parseAll(s)) RC_ASSERT(r == expected);
  RC_ASSERT(fromLazyASCIIBytes(chunked(s)) == expected);
}

QX_PROPERTY(UUIDParseFuzz, ArbitraryStringsAgreeWithTheModel) {
  std::string s = *rc::gen::arbitrary<std::string>();
  const auto expected = modelParse(s);
  for (const auto& r : parseAll(s)) RC_ASSERT(r == expected);
}

// Exactly-sized buffers on the heap, so that the sanitizers see any read past the end.
TEST(UUIDParseFuzz, NoReadBeyondTheInput) {
  std::mt19937_64 rng(7);
  const std::string alphabet = "0123456789abcdefABCDEF-xG \xff";
  for (int round = 0; round < 20000; ++round) {
    const std::size_t n = rng() % 40;
    std::vector<char> buf(n);
    for (auto& c : buf) c = alphabet[rng() % alphabet.size()];
    if (n == 36 && rng() % 2) {
      buf[8] = buf[13] = buf[18] = buf[23] = '-';
    }
    const std::string s(buf.begin(), buf.end());
    const auto expected = modelParse(s);
    EXPECT_EQ(fromString(std::string_view(buf.data(), n)), expected);
    EXPECT_EQ(fromASCIIBytes(base::ByteString(buf.data(), n)), expected);
  }
  // Valid texts with one or two bytes changed to any value, cut or lengthened by one.
  for (int round = 0; round < 20000; ++round) {
    std::string s = toString(UUID(rng(), rng()));
    for (int e = 0; e < 1 + int(rng() % 2); ++e) s[rng() % s.size()] = static_cast<char>(rng());
    switch (rng() % 4) {
      case 0:
        s.pop_back();
        break;
      case 1:
        s.push_back(static_cast<char>(rng()));
        break;
      default:
        break;
    }
    const std::vector<char> buf(s.begin(), s.end());
    const auto expected = modelParse(s);
    EXPECT_EQ(fromString(std::string_view(buf.data(), buf.size())), expected) << s;
    EXPECT_EQ(fromASCIIBytes(base::ByteString(buf.data(), buf.size())), expected) << s;
    // Reading the whole input allows white space around the text.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::string_view trimmed(s);
    while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
    EXPECT_EQ(base::readMaybe<UUID>(std::string_view(buf.data(), buf.size())), modelParse(trimmed))
        << s;
  }
}

// Reading UUIDs in a static object's destructor: the parsers (made on the first reading) are
// never destroyed.
bool readsUUIDs() {
  const std::string text = "deadbeef-0123-4567-89ab-cdef76543210";
  const auto u = fromString(text);
  return u && base::readMaybe<UUID>(" " + text + " ") == u &&
         base::readMaybe<UnpackedUUID>(base::show(unpack(*u))) == unpack(*u) &&
         !base::readMaybe<UUID>("deadbeef-0123-4567-89ab-cdef7654321");
}

TEST(UUIDText, ReadsInAStaticObjectsDestructor) {
  testsupport::expectRightInStaticDestructor("uuids", readsUUIDs);
}

}  // namespace
