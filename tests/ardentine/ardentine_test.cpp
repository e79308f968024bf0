// Digit strings to big integers: both paths and their threshold, the pairing rounds, every
// input form, non-digit characters and lengths that disagree with the string, all against
// Horner's rule over the digit values.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Data/Ardentine.hpp"
#include "qxbase/Text.hpp"
#include "support/Failures.hpp"
#include "support/MemoryLimit.hpp"
#include "support/Property.hpp"

namespace {

namespace A = Data::Ardentine;
using base::Integer;

// Horner's rule over digit values (code point - 48), the value every form must give.
Integer horner(const std::u32string& chars) {
  Integer v;
  for (char32_t c : chars) v = v * Integer(10) + Integer(static_cast<std::int64_t>(c) - 48);
  return v;
}
Integer horner(const std::string& bytes) {
  Integer v;
  for (unsigned char b : bytes) v = v * Integer(10) + Integer(std::int64_t{b} - 48);
  return v;
}

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) base::utf8::append(out, c);
  return out;
}

base::Text text(const std::string& s) { return *base::Text::fromUtf8(base::ByteString(s)); }

std::string digits(std::size_t n, unsigned seed) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += static_cast<char>('0' + (seed = seed * 1103515245 + 12345) % 10);
  return s;
}

TEST(Ardentine, EveryFormAroundTheThresholds) {
  for (std::size_t n : {0, 1, 2, 19, 20, 39, 40, 41, 79, 80, 81, 82, 160, 161, 1000, 5001}) {
    const std::string s = digits(n, static_cast<unsigned>(n));
    const Integer want = n == 0 ? Integer(0) : *Integer::fromString(s);
    EXPECT_EQ(A::byteStringToInteger(base::ByteString(s)), want) << n;
    EXPECT_EQ(A::stringToInteger(s), want) << n;
    EXPECT_EQ(A::stringToIntegerWithLen(s, static_cast<std::int64_t>(n)), want) << n;
    EXPECT_EQ(A::textToInteger(text(s)), want) << n;
  }
}

TEST(Ardentine, LeadingZeros) {
  EXPECT_EQ(A::byteStringToInteger(std::string_view("007")), 7);
  const std::string long7 =
      "000000000000000000000000000000000000000000"
      "7";  // 42 zeros
  EXPECT_EQ(A::byteStringToInteger(std::string_view(long7)), 7);
  EXPECT_EQ(A::stringToInteger(long7), 7);
  EXPECT_EQ(A::textToInteger(text(long7)), 7);
  const std::string s41 = digits(41, 3);
  EXPECT_EQ(A::byteStringToInteger(std::string_view(s41)),
            A::byteStringToInteger(std::string_view("0" + s41)));
  EXPECT_EQ(A::byteStringToInteger(std::string_view(std::string(100, '0'))), 0);
}

TEST(Ardentine, NonDigitsCountAsTheirCodeMinus48) {
  EXPECT_EQ(A::byteStringToInteger(std::string_view("1a")), 59);
  EXPECT_EQ(A::fromChar(U'7'), 7);
  EXPECT_EQ(A::fromChar(U'a'), 49);
  EXPECT_EQ(A::fromChar(U' '), -16);
  EXPECT_EQ(A::fromChar(U'\U0010FFFF'), 0x10FFFF - 48);
  // Long inputs with non-digits take the chunked path and keep the same value.
  const std::string mixed = digits(37, 1) + "-x." + digits(60, 2) + " ";
  EXPECT_EQ(A::byteStringToInteger(std::string_view(mixed)), horner(mixed));
  EXPECT_EQ(A::stringToInteger(mixed), horner(mixed));
  EXPECT_EQ(A::textToInteger(text(mixed)), horner(mixed));
}

TEST(Ardentine, TextsCountBytesForTheThresholdAndCharactersForTheChunks) {
  // 40 bytes holding fewer than 40 characters: the chunked path, with the character count.
  const std::u32string chars = U"12345678901234567890123456789012345é€";
  const std::string bytes = utf8(chars);
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(A::textToInteger(text(bytes)), horner(chars));
  EXPECT_EQ(A::stringToInteger(bytes), horner(chars));
  std::u32string many(50, U'9');
  many += U'𝟘';
  many.append(50, U'1');
  EXPECT_EQ(A::textToInteger(text(utf8(many))), horner(many));
  EXPECT_EQ(A::stringToInteger(utf8(many)), horner(many));
}

TEST(Ardentine, IllFormedCharacterStringsReadAsReplacementCharacters) {
  const std::string s =
      "12\xff"
      "3";
  EXPECT_EQ(A::stringToInteger(s), horner(U"12\uFFFD3"));
}

TEST(Ardentine, LengthsThatDisagreeWithTheString) {
  const std::string s = digits(50, 9);
  const Integer v = *Integer::fromString(s);
  // Below 40 the length is not consulted.
  EXPECT_EQ(A::stringToIntegerWithLen(s, 3), v);
  EXPECT_EQ(A::stringToIntegerWithLen(s, -7), v);
  // A longer claimed length leaves zero chunks at the end.
  EXPECT_EQ(A::stringToIntegerWithLen(s, 54), v * Integer(10000));
  // Odd: the first character alone, then pairs; the last character without a partner drops.
  EXPECT_EQ(A::stringToIntegerWithLen(s, 55),
            Integer(s[0] - '0') * Integer(100).pow(27) +
                *Integer::fromString(s.substr(1, 48)) * Integer(100).pow(3));
  // A shorter one stops filling at the last chunk.
  EXPECT_EQ(A::stringToIntegerWithLen(s, 40), *Integer::fromString(s.substr(0, 40)));
  EXPECT_EQ(A::stringToIntegerWithLen(s, 41), *Integer::fromString(s.substr(0, 41)));
  EXPECT_EQ(A::stringToIntegerWithLen("", 41), 0);
  EXPECT_EQ(A::stringToIntegerWithLen("", 40), 0);
  // A claimed length far beyond the string takes no memory for it: zero stays zero, and a
  // value that cannot be held is refused.
  EXPECT_EQ(A::stringToIntegerWithLen("00", INT64_MAX), 0);
  EXPECT_THROW(A::stringToIntegerWithLen("12", INT64_MAX), std::length_error);
  EXPECT_THROW(A::stringToIntegerWithLen("12", INT64_MAX - 1), std::length_error);
}

TEST(Ardentine, AlgorithmPairsWhileMoreThan40ChunksAreLeft) {
  for (std::int64_t n : {0, 1, 40, 41, 42, 81, 200}) {
    std::vector<Integer> slots(static_cast<std::size_t>(n) + 3, Integer(5));
    Integer want;
    for (std::int64_t i = 0; i < n; ++i) {
      slots[i] = Integer(i % 100);
      want = want * Integer(100) + Integer(i % 100);
    }
    EXPECT_EQ(A::algorithm(slots, n, 100), want) << n;
    // Slots beyond n are never touched.
    for (std::size_t i = static_cast<std::size_t>(n); i < slots.size(); ++i)
      EXPECT_EQ(slots[i], 5) << n;
    if (n > 40) {
      // Every round resets what it consumed; the last writes sit at the front.
      EXPECT_EQ(slots[static_cast<std::size_t>(n) - 1], 0) << n;
    }
  }
  std::vector<Integer> two{Integer(1), Integer(2)};
  EXPECT_EQ(A::algorithm(two, -3, 10), 0);
  EXPECT_EQ(testsupport::contractText([&] { A::algorithm(two, 3, 10); }),
            "Data.Ardentine.algorithm: more slots used than the chunk array holds");
}

TEST(Ardentine, AlgorithmWith41KeepsTheFirstSlotAlone) {
  std::vector<Integer> slots(41);
  for (int i = 0; i < 41; ++i) slots[i] = Integer(i + 1);
  Integer want;
  for (int i = 0; i < 41; ++i) want = want * Integer(7) + Integer(i + 1);
  EXPECT_EQ(A::algorithm(slots, 41, 7), want);
  EXPECT_EQ(slots[0], 1);  // left alone by the one pairing round, then accumulated
}

// Long digit strings when memory runs out: every form that reaches the big-integer conversion
// either completes with the right value or throws std::bad_alloc, with its input intact and
// nothing leaked, wherever the limit falls (the digit values, the result, the conversion's
// scratch space); it never ends the process.
TEST(Ardentine, RunningOutOfMemoryThrowsBadAlloc) {
  if (!testsupport::memoryLimitsApply()) GTEST_SKIP() << "address-space limits do not apply";
  const std::string s = "000" + digits(300'000, 7);
  const auto n = static_cast<std::int64_t>(s.size());
  const base::ByteString bytes(s);
  const base::Text t = text(s);
  const Integer want = *Integer::fromString(s);
  struct Case {
    const char* name;
    std::function<Integer()> convert;
  };
  const std::vector<Case> cases = {
      {"byteStringToInteger ByteString", [&] { return A::byteStringToInteger(bytes); }},
      {"byteStringToInteger string_view",
       [&] { return A::byteStringToInteger(std::string_view(s)); }},
      {"stringToInteger", [&] { return A::stringToInteger(s); }},
      {"stringToIntegerWithLen", [&] { return A::stringToIntegerWithLen(s, n); }},
      {"textToInteger", [&] { return A::textToInteger(t); }},
  };
  std::vector<testsupport::MemoryProbe> probes;
  for (const Case& c : cases)
    probes.push_back({c.name, [&c, &want] { return c.convert() == want; },
                      [&] {
                        return bytes == base::ByteString(s) && t.bytes().size() == s.size() &&
                               want.bitLength() > 900'000;
                      }});
  testsupport::expectCleanFailureWhereverMemoryEnds(probes, std::size_t{128} << 10,
                                                    std::size_t{3} << 19);
}

QX_PROPERTY(ArdentineProperties, AnyBytesAgreeWithHorner) {
  const auto len = *rc::gen::inRange<std::size_t>(0, 300);
  const std::string alphabet =
      *rc::gen::element<std::string>("0123456789", "0123456789 -.a\xc3\xa9");
  std::string s;
  for (std::size_t i = 0; i < len; ++i)
    s += alphabet[*rc::gen::inRange<std::size_t>(0, alphabet.size())];
  RC_ASSERT(A::byteStringToInteger(std::string_view(s)) == horner(s));
  if (auto t = base::Text::fromUtf8(base::ByteString(s))) {
    std::u32string chars;
    for (char32_t c : *t) chars += c;
    RC_ASSERT(A::textToInteger(*t) == horner(chars));
    RC_ASSERT(A::stringToInteger(s) == horner(chars));
  }
}

}  // namespace
