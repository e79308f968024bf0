// Percent-encoding, its decoding, and case and escape normalisation.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <vector>

#include "ostrel/Support.hpp"
#include "support/Property.hpp"

using namespace Ostrel;

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

bool nothing(char32_t) { return false; }

TEST(Escape, Strings) {
  EXPECT_EQ(escapeURIString(isUnreserved, "a b/c"), "a%20b%2Fc");
  EXPECT_EQ(escapeURIString(isUnescapedInURI, "a b/c"), "a%20b/c");
  EXPECT_EQ(escapeURIString(isUnescapedInURI, "100%"), "100%25");
  EXPECT_EQ(escapeString("a b/c", isUnreserved), "a%20b%2Fc");
  EXPECT_EQ(escapeURIString(isUnreserved, "\xC3\xA9t\xC3\xA9"), "%C3%A9t%C3%A9");
  // A character that may stay is copied as its UTF-8 bytes.
  EXPECT_EQ(escapeURIString([](char32_t) { return true; }, "\xE2\x82\xAC"), "\xE2\x82\xAC");
  // Bytes outside well-formed UTF-8 are escaped one by one without asking the predicate.
  int calls = 0;
  auto counting = [&](char32_t) {
    ++calls;
    return true;
  };
  EXPECT_EQ(escapeURIString(counting, "a\xFF\xC3z\xE2\x82"), "a%FF%C3z%E2%82");
  EXPECT_EQ(calls, 2);
}

TEST(Escape, Chars) {
  const std::vector<std::pair<char32_t, std::string>> table = {{U'\0', "%00"},
                                                               {U'\n', "%0A"},
                                                               {0xE9, "%C3%A9"},
                                                               {0x20AC, "%E2%82%AC"},
                                                               {0x1F600, "%F0%9F%98%80"},
                                                               {0xD800, "%ED%A0%80"},
                                                               {0x10FFFF, "%F4%8F%BF%BF"},
                                                               {0x110000, "%EF%BF%BD"}};
  for (const auto& [c, want] : table) EXPECT_EQ(escapeURIChar(nothing, c), want) << unsigned(c);
  EXPECT_EQ(escapeURIChar(isUnreserved, U'~'), "~");
  EXPECT_EQ(escapeURIChar([](char32_t) { return true; }, 0xE9), "\xC3\xA9");
  int calls = 0;
  escapeURIChar(
      [&](char32_t) {
        ++calls;
        return false;
      },
      U'a');
  EXPECT_EQ(calls, 1);
}

TEST(Escape, Unescape) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"%C3%A9", "\xC3\xA9"},
      {"%c3%a9", "\xC3\xA9"},
      {"%41%42", "AB"},
      {"%00", std::string(1, '\0')},
      {"%", "%"},
      {"%4", "%4"},
      {"%4g", "%4g"},
      {"100%", "100%"},
      {"%%41", "%A"},
      {"%80", kFFFD},
      {"%FE", kFFFD},
      {"%FF", kFFFD},
      {"%C3", kFFFD},
      {"%C3x", kFFFD + "x"},
      {"%C3%41", kFFFD + "A"},
      {"%E9%80", kFFFD},
      {"%C0%80", kFFFD},
      {"%E0%80%80", kFFFD},
      {"%ED%A0%80", kFFFD},
      {"%EF%BF%BE", kFFFD},
      {"%EF%BF%BF", kFFFD},
      {"%EF%BF%BD", kFFFD},
      {"%F4%90%80%80", kFFFD},
      {"%F5%80%80%80", kFFFD},
      {"%F8%88%80%80%80", kFFFD},
      {"%FC%84%80%80%80%80", kFFFD},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%EF%B7%90", "\xEF\xB7\x90"},  // U+FDD0, a non-character decoded normally
      {"%E2%82%", kFFFD + "%"},
      {"%E2%82%AC%E2", "\xE2\x82\xAC" + kFFFD},
      {"a+b", "a+b"},
      {"\xC3\xA9%20", "\xC3\xA9 "},
  };
  for (const auto& [in, want] : table) EXPECT_EQ(unEscapeString(in), want) << in;
}

TEST(Escape, NormalizeEscape) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"%7e", "~"},   {"%7E", "~"}, {"%41", "A"},         {"%2F", "%2F"}, {"%2f", "%2f"},
      {"%e9", "%e9"}, {"%4", "%4"}, {"%%41", "%A"},       {"%", "%"},     {"a%2D%5f", "a-_"},
      {"%zz", "%zz"}, {"", ""},     {"%C3%A9", "%C3%A9"},
  };
  for (const auto& [in, want] : table) EXPECT_EQ(normalizeEscape(in), want) << in;
}

TEST(Escape, NormalizeCase) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"SCH://Host/a%7eb%2f", "sch://Host/a%7Eb%2F"},
      {"Ab+1.-:x", "ab+1.-:x"},
      {":%aa", ":%AA"},
      {"x:%zz", "x:%ZZ"},
      {"x:%%ab", "x:%%Ab"},
      {"x:%a", "x:%a"},
      {"x:%\xC3\xA9z", "x:%\xC3\x89Z"},
      {"foo/BAR%2f", "foo/BAR%2F"},
      {"ABC", "ABC"},
      {"", ""},
      {"A_B:%2f", "A_B:%2F"},
      {"x:%\xFFz", "x:%\xFFZ"},
  };
  for (const auto& [in, want] : table) EXPECT_EQ(normalizeCase(in), want) << in;
}

// Valid UTF-8 texts without surrogates (no characters of UTF-8 text) and without U+FFFE and
// U+FFFF (which decoding replaces).
rc::Gen<std::string> utf8Text() {
  return rc::gen::map(
      rc::gen::container<std::vector<char32_t>>(rc::gen::oneOf(
          rc::gen::elementOf(std::vector<char32_t>{U'%', U'/', U'a', U'Z', U'~', U' ', U':'}),
          rc::gen::inRange<char32_t>(0, 0x80), rc::gen::inRange<char32_t>(0x80, 0xD800),
          rc::gen::inRange<char32_t>(0xE000, 0xFFFE),
          rc::gen::inRange<char32_t>(0x10000, 0x110000))),
      [](const std::vector<char32_t>& cs) {
        std::string s;
        for (char32_t c : cs) Ostrel::detail::appendUtf8(c, s);
        return s;
      });
}

// Texts with escapes, stray '%', case and non-ASCII bytes mixed.
rc::Gen<std::string> uriishText() {
  return rc::gen::map(
      rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(
          std::vector<std::string>{"%", "%4", "%7e", "%7E", "%2f", "%aa", "%C3", "%a9", "A", "b",
                                   ":", "/", "\xC3\xA9", "\xFF", "Sch", "+", "%%", "1"})),
      [](const std::vector<std::string>& parts) {
        std::string s;
        for (const auto& p : parts) s += p;
        return s;
      });
}

QX_PROPERTY(EscapeProps, UnescapeOfEscapeIsIdentity) {
  const std::string s = *utf8Text();
  RC_ASSERT(unEscapeString(escapeURIString(isUnreserved, s)) == s);
  RC_ASSERT(unEscapeString(escapeURIString(nothing, s)) == s);
  RC_ASSERT(unEscapeString(escapeURIString(isUnescapedInURIComponent, s)) == s);
}

QX_PROPERTY(EscapeProps, EscapedTextHasOnlyAllowedCharacters) {
  const std::string s = *rc::gen::arbitrary<std::string>();
  for (char c : escapeURIString(isUnreserved, s)) {
    RC_ASSERT(isUnreserved(static_cast<unsigned char>(c)) || c == '%' || isHexDigitChar(c));
  }
}

// Whether every '%' of s begins a percent-escape, as in URI text.
bool everyPercentEscapes(const std::string& s) {
  for (std::size_t i = s.find('%'); i != std::string::npos; i = s.find('%', i + 1)) {
    if (i + 2 >= s.size() || !isHexDigitChar(static_cast<unsigned char>(s[i + 1])) ||
        !isHexDigitChar(static_cast<unsigned char>(s[i + 2]))) {
      return false;
    }
  }
  return true;
}

QX_PROPERTY(EscapeProps, NormalisationsAreIdempotent) {
  const std::string s = *rc::gen::oneOf(uriishText(), utf8Text());
  const std::string c = normalizeCase(s);
  RC_ASSERT(normalizeCase(c) == c);
  // On URI text, where every '%' begins an escape; a stray '%' may meet decoded digits.
  const std::string esc = escapeURIString(isUnescapedInURI, s);
  const std::string e = normalizeEscape(esc);
  RC_ASSERT(normalizeEscape(e) == e);
  if (everyPercentEscapes(s)) RC_ASSERT(normalizeEscape(normalizeEscape(s)) == normalizeEscape(s));
}

TEST(Escape, NormalizeEscapeOfStrayPercentIsNotIdempotent) {
  // As the decoding rules give it: the stray '%' stays and the next escape is decoded.
  EXPECT_EQ(normalizeEscape("%4%41"), "%4A");
  EXPECT_EQ(normalizeEscape("%4A"), "J");
}

QX_PROPERTY(EscapeProps, UnescapeNeverGrowsOrBreaksUtf8) {
  const std::string s = *rc::gen::oneOf(uriishText(), rc::gen::arbitrary<std::string>());
  const std::string out = unEscapeString(s);
  RC_ASSERT(out.size() <= s.size());
  // A text of escapes only decodes to well-formed UTF-8, whatever bytes were escaped.
  const std::string esc = escapeURIString(nothing, s);
  const std::string dec = unEscapeString(esc);
  for (std::size_t i = 0; i < dec.size();) {
    const auto st = Ostrel::detail::readChar(dec, i);
    RC_ASSERT(st.valid);
    i += st.length;
  }
}

}  // namespace
