// The raising read (readOrRaise) and the reader of one UTF-8 encoded character
// (satisfyCodePoint).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qxbase/Read.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "support/Failures.hpp"

namespace rd = base::read;

namespace {
// A type whose reader gives every text two parses: "x" reads as itself twice.
struct ReadTwice {
  int n;
};
}  // namespace

template <>
struct base::Read<ReadTwice> : base::ReadDefaults<ReadTwice> {
  static rd::Parser<ReadTwice> readPrec() {
    // The matched text is ignored and n is always 1, so the two parses cannot be told apart by
    // value.
    auto one = rd::string("x").map([](std::string_view) { return ReadTwice{1}; });
    // Both branches fail together on any text that does not start with x, so "y" ends as no parse,
    // not as an ambiguous one.
    return rd::alt(one, one);
  }
};

namespace {

TEST(ReadOrRaise, ReadsTheWholeText) {
  EXPECT_EQ(base::readOrRaise<std::int64_t>("42"), 42);
  // Blanks are allowed on both sides of the value, while other leftover text is refused, as "12a"
  // shows below.
  EXPECT_EQ(base::readOrRaise<std::int64_t>("  -7 "), -7);
  EXPECT_EQ(base::readOrRaise<std::int64_t>("(5)"), 5);
  // Leading zeros do not change the value. The star unwraps the optional result of fromString.
  EXPECT_EQ(base::readOrRaise<base::Integer>("0012345678901234567890"),
            *base::Integer::fromString("12345678901234567890"));
  EXPECT_EQ(base::readOrRaise<double>("1.5"), 1.5);
  // The text read holds a backslash followed by n, which the string reader turns into one newline.
  EXPECT_EQ(base::readOrRaise<std::string>("\"a\\nb\""), "a\nb");
}

TEST(ReadOrRaise, NoParseAndAmbiguousParseAreBrokenContracts) {
  using testsupport::contractText;
  // 9223372036854775808 is one more than the largest std::int64_t, so it must be refused and not
  // wrap round to a negative number.
  const std::vector<std::string> refused{"", "x", "1.5", "12a", "9223372036854775808", "- 1 1"};
  for (const auto& s : refused)
    EXPECT_EQ(contractText([&] { (void)base::readOrRaise<std::int64_t>(s); }),
              "base::readOrRaise: no parse")
        << s;
  // The two failures have different messages, so a caller can tell a bad text from an ambiguous
  // reader.
  EXPECT_EQ(contractText([] { (void)base::readOrRaise<ReadTwice>("x"); }),
            "base::readOrRaise: ambiguous parse");
  EXPECT_EQ(contractText([] { (void)base::readOrRaise<ReadTwice>("y"); }),
            "base::readOrRaise: no parse");
  // readMaybe gives nothing for the same texts.
  EXPECT_FALSE(base::readMaybe<ReadTwice>("x").has_value());
}

TEST(SatisfyCodePoint, ReadsOneWellFormedCharacter) {
  // The predicate accepts everything, so a refusal below can only come from the decoding.
  auto any = rd::satisfyCodePoint([](char32_t) { return true; });
  struct Case {
    std::string input;
    // The expected value and rest of each parse; an empty list means that the input is refused.
    std::vector<std::pair<char32_t, std::string>> parses;
  };
  const std::vector<Case> cases{
      {"ab", {{U'a', "b"}}},
      {"\xc3\xa9x", {{U'\u00e9', "x"}}},
      {"\xe2\x82\xac", {{U'\u20ac', ""}}},
      {"\xf0\x9f\x98\x80!", {{U'\U0001F600', "!"}}},
      {"", {}},
      {"\x80", {}},              // a continuation byte alone
      {"\xc0\x80", {}},          // an overlong form
      {"\xed\xa0\x80", {}},      // a surrogate
      {"\xe2\x82", {}},          // cut short
      {"\xf4\x90\x80\x80", {}},  // beyond U+10FFFF
      {"\xff", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<char32_t, std::string>> got;
    // The rest is copied into a string so that it can be compared with the expected pairs.
    for (auto& [x, rest] : rd::toReadS(any, 0, c.input)) got.emplace_back(x, std::string(rest));
    EXPECT_EQ(got, c.parses) << c.input;
  }
}

TEST(SatisfyCodePoint, TestsTheCodePointAndComposes) {
  auto letter = rd::satisfyCodePoint([](char32_t c) { return c == U'\u00e9' || c == U'e'; });
  EXPECT_EQ(rd::toReadS(letter, 0, "\xc3\xa9").size(), 1u);
  // This character shares its first byte with U+00E9 and differs only in the second, so the test
  // must see the whole decoded code point.
  EXPECT_TRUE(rd::toReadS(letter, 0, "\xc3\xa8").empty());
  // Two characters in sequence: the second starts after all bytes of the first.
  auto two = rd::seq(letter, letter);
  // The literal is split because a hex escape takes every hex digit that follows, and the letter e
  // would become part of it.
  const auto got = rd::toReadS(two, 0,
                               "\xc3\xa9"
                               "e.");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, ".");
  auto many = rd::many1(letter);
  // many1 keeps the shorter matches too: stopping after one, two or three letters gives three
  // parses.
  EXPECT_EQ(rd::toReadS(many, 0,
                        "e\xc3\xa9"
                        "e")
                .size(),
            3u);
}

}  // namespace
