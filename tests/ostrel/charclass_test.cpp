// The URI character classes: member counts over every code point, the members named one by
// one, and the ASCII-only rule.
#include <gtest/gtest.h>

#include <string_view>

#include "Ostrel/CharClass.hpp"

using namespace Ostrel;

namespace {

using Pred = bool (*)(char32_t) noexcept;

struct Class {
  const char* name;
  Pred test;
  int members;
};

const Class classes[] = {
    {"isUnreserved", isUnreserved, 66},
    {"isReserved", isReserved, 18},
    {"isUnescapedInURI", isUnescapedInURI, 84},
    {"isUnescapedInURIComponent", isUnescapedInURIComponent, 66},
    {"isAllowedInURI", isAllowedInURI, 85},
    {"isSchemeChar", isSchemeChar, 65},
    {"isIPvFutureChar", isIPvFutureChar, 77},
};

TEST(CharClass, MemberCountsOverAllCodePoints) {
  for (const Class& c : classes) {
    int n = 0;
    for (char32_t x = 0; x <= 0x10FFFF; ++x) n += c.test(x);
    EXPECT_EQ(n, c.members) << c.name;
  }
}

// The punctuation of each class, written out; letters and digits are checked by range.
TEST(CharClass, PunctuationMembers) {
  struct Case {
    Pred test;
    std::string_view punctuation;
    bool alnum;
  };
  const Case cases[] = {
      {isUnreserved, "-_.~", true},
      {isReserved, ":/?#[]@!$&'()*+,;=", false},
      {isUnescapedInURI, "-_.~:/?#[]@!$&'()*+,;=", true},
      {isUnescapedInURIComponent, "-_.~", true},
      {isAllowedInURI, "-_.~:/?#[]@!$&'()*+,;=%", true},
      {isSchemeChar, "+-.", true},
      {isIPvFutureChar, "-_.~!$&'()*+,;=", true},
  };
  for (const Case& c : cases) {
    for (char32_t x = 0; x < 0x80; ++x) {
      const bool alnum = (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || (x >= '0' && x <= '9');
      const bool expected =
          alnum ? c.alnum : c.punctuation.find(static_cast<char>(x)) != std::string_view::npos;
      EXPECT_EQ(c.test(x), expected)
          << "code point " << static_cast<int>(x) << " in class of " << c.punctuation;
    }
  }
}

TEST(CharClass, EdgeCases) {
  // '%' is allowed in a URI, but is neither reserved nor unreserved.
  EXPECT_TRUE(isAllowedInURI(U'%'));
  EXPECT_FALSE(isReserved(U'%') || isUnreserved(U'%') || isUnescapedInURI(U'%'));
  EXPECT_TRUE(isUnreserved(U'~') && isUnescapedInURIComponent(U'~'));
  EXPECT_TRUE(isReserved(U'+') && isSchemeChar(U'+') && !isUnreserved(U'+'));
  EXPECT_TRUE(isReserved(U':') && !isSchemeChar(U':') && !isIPvFutureChar(U':'));
  EXPECT_TRUE(isReserved(U'[') && isReserved(U']'));
  // Printable ASCII outside every class but the space: exactly nine characters.
  int refused = 0;
  for (char32_t x = 33; x <= 126; ++x) refused += !isAllowedInURI(x);
  EXPECT_EQ(refused, 9);
  for (char32_t x : std::u32string_view(U"\"<>\\^`{|} ")) {
    EXPECT_FALSE(isAllowedInURI(x)) << static_cast<int>(x);
  }
  for (char32_t x :
       {char32_t{0}, char32_t{31}, char32_t{127}, char32_t{0xE9}, char32_t{0xC4}, char32_t{0x3B1},
        char32_t{0x436}, char32_t{0x661}, char32_t{0xFF21}, char32_t{0x10FFFF}}) {
    for (const Class& c : classes) EXPECT_FALSE(c.test(x)) << c.name << " " << int(x);
  }
  for (char32_t x = 0; x < 0x200; ++x) EXPECT_EQ(isUnescapedInURIComponent(x), isUnreserved(x));
  EXPECT_EQ(&unreserved, &isUnreserved);
  EXPECT_EQ(&reserved, &isReserved);
}

TEST(CharClass, GrammarTests) {
  for (char32_t x : std::u32string_view(U"%#:@~")) EXPECT_FALSE(isSubDelimChar(x));
  EXPECT_TRUE(isSubDelimChar(U';') && isSubDelimChar(U'='));
  EXPECT_TRUE(isHexDigitChar(U'a') && isHexDigitChar(U'F') && isHexDigitChar(U'9'));
  EXPECT_FALSE(isHexDigitChar(U'g') || isHexDigitChar(U'\u0661'));
  EXPECT_FALSE(isAsciiDigit(U'\u0661') || isAsciiDigit(U'\uFF11'));
  EXPECT_FALSE(isAsciiLetter(U'\u00E9'));
  static_assert(isUnreserved(U'a') && !isUnreserved(U':'));
}

}  // namespace
