// Unicode character data: general categories, the predicates on them and the simple case
// mappings, on characters from many scripts.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "qxbase/Unicode.hpp"

using base::GeneralCategory;

namespace {

using enum GeneralCategory;

struct CharCase {
  char32_t c;
  GeneralCategory category;
  char32_t upper;
  char32_t lower;
};

// Characters of many scripts and of every category, with their simple case mappings.
const std::vector<CharCase> characters = {
    // ASCII
    {U'A', UppercaseLetter, U'A', U'a'},
    {U'z', LowercaseLetter, U'Z', U'z'},
    {U'5', DecimalNumber, U'5', U'5'},
    {U' ', Space, U' ', U' '},
    {U'\t', Control, U'\t', U'\t'},
    {0x7F, Control, 0x7F, 0x7F},
    {U'_', ConnectorPunctuation, U'_', U'_'},
    {U'-', DashPunctuation, U'-', U'-'},
    {U'(', OpenPunctuation, U'(', U'('},
    {U'}', ClosePunctuation, U'}', U'}'},
    {U'!', OtherPunctuation, U'!', U'!'},
    {U'$', CurrencySymbol, U'$', U'$'},
    {U'+', MathSymbol, U'+', U'+'},
    {U'^', ModifierSymbol, U'^', U'^'},
    // Latin beyond ASCII
    {0xC9, UppercaseLetter, 0xC9, 0xE9},
    {0xE9, LowercaseLetter, 0xC9, 0xE9},
    {0xDF, LowercaseLetter, 0xDF, 0xDF},  // sharp s: its upper case is two letters, not simple
    {0x1E9E, UppercaseLetter, 0x1E9E, 0xDF},
    {0xFF, LowercaseLetter, 0x178, 0xFF},
    {0x130, UppercaseLetter, 0x130, U'i'},  // dotted capital I, whatever the locale
    {0x131, LowercaseLetter, U'I', 0x131},
    {0x1C5, TitlecaseLetter, 0x1C4, 0x1C6},
    {0x2B0, ModifierLetter, 0x2B0, 0x2B0},
    {0xFF21, UppercaseLetter, 0xFF21, 0xFF41},
    // Greek, Cyrillic, Armenian-era alphabets, Georgian, Cherokee, Glagolitic, Deseret, Adlam
    {0x391, UppercaseLetter, 0x391, 0x3B1},
    {0x3A3, UppercaseLetter, 0x3A3, 0x3C3},
    {0x3C2, LowercaseLetter, 0x3A3, 0x3C2},
    {0x345, NonSpacingMark, 0x399, 0x345},
    {0x410, UppercaseLetter, 0x410, 0x430},
    {0x10D0, LowercaseLetter, 0x1C90, 0x10D0},
    {0x1C90, UppercaseLetter, 0x1C90, 0x10D0},
    {0x13A0, UppercaseLetter, 0x13A0, 0xAB70},
    {0x2C2F, UppercaseLetter, 0x2C2F, 0x2C5F},
    {0x10400, UppercaseLetter, 0x10400, 0x10428},
    {0x1E900, UppercaseLetter, 0x1E900, 0x1E922},
    {0x2160, LetterNumber, 0x2160, 0x2170},
    // Right-to-left, Indic, South-East Asian and East Asian scripts
    {0x5D0, OtherLetter, 0x5D0, 0x5D0},
    {0x627, OtherLetter, 0x627, 0x627},
    {0x660, DecimalNumber, 0x660, 0x660},
    {0x903, SpacingCombiningMark, 0x903, 0x903},
    {0x966, DecimalNumber, 0x966, 0x966},
    {0xE01, OtherLetter, 0xE01, 0xE01},
    {0xE31, NonSpacingMark, 0xE31, 0xE31},
    {0xF3A, OpenPunctuation, 0xF3A, 0xF3A},
    {0x1000, OtherLetter, 0x1000, 0x1000},
    {0x102B, SpacingCombiningMark, 0x102B, 0x102B},
    {0x16A0, OtherLetter, 0x16A0, 0x16A0},
    {0x3042, OtherLetter, 0x3042, 0x3042},
    {0x3005, ModifierLetter, 0x3005, 0x3005},
    {0x4E00, OtherLetter, 0x4E00, 0x4E00},
    {0xAC00, OtherLetter, 0xAC00, 0xAC00},
    // Marks, numbers, punctuation, symbols
    {0x301, NonSpacingMark, 0x301, 0x301},
    {0x20DD, EnclosingMark, 0x20DD, 0x20DD},
    {0xB2, OtherNumber, 0xB2, 0xB2},
    {0xBD, OtherNumber, 0xBD, 0xBD},
    {0x1D7CE, DecimalNumber, 0x1D7CE, 0x1D7CE},
    {0x203F, ConnectorPunctuation, 0x203F, 0x203F},
    {0x2014, DashPunctuation, 0x2014, 0x2014},
    {0x3008, OpenPunctuation, 0x3008, 0x3008},
    {0xAB, InitialQuote, 0xAB, 0xAB},
    {0xBB, FinalQuote, 0xBB, 0xBB},
    {0x2018, InitialQuote, 0x2018, 0x2018},
    {0x2019, FinalQuote, 0x2019, 0x2019},
    {0x20AC, CurrencySymbol, 0x20AC, 0x20AC},
    {0x2212, MathSymbol, 0x2212, 0x2212},
    {0xA9, OtherSymbol, 0xA9, 0xA9},
    {0x1F600, OtherSymbol, 0x1F600, 0x1F600},
    {0x1F1E6, OtherSymbol, 0x1F1E6, 0x1F1E6},
    // Separators and the C categories
    {0xA0, Space, 0xA0, 0xA0},
    {0x2003, Space, 0x2003, 0x2003},
    {0x3000, Space, 0x3000, 0x3000},
    {0x2028, LineSeparator, 0x2028, 0x2028},
    {0x2029, ParagraphSeparator, 0x2029, 0x2029},
    {0x85, Control, 0x85, 0x85},
    {0xAD, Format, 0xAD, 0xAD},
    {0x200B, Format, 0x200B, 0x200B},
    {0xFEFF, Format, 0xFEFF, 0xFEFF},
    {0xE0001, Format, 0xE0001, 0xE0001},
    {0xD800, Surrogate, 0xD800, 0xD800},
    {0xDFFF, Surrogate, 0xDFFF, 0xDFFF},
    {0xE000, PrivateUse, 0xE000, 0xE000},
    {0xF0000, PrivateUse, 0xF0000, 0xF0000},
    {0x10FFFD, PrivateUse, 0x10FFFD, 0x10FFFD},
    {0x378, NotAssigned, 0x378, 0x378},
    {0x10FFFF, NotAssigned, 0x10FFFF, 0x10FFFF},
    // Added in Unicode 15.0: Cyrillic Extended-D, Kawi, CJK Extension H
    {0x1E030, ModifierLetter, 0x1E030, 0x1E030},
    {0x11F00, NonSpacingMark, 0x11F00, 0x11F00},
    {0x31350, OtherLetter, 0x31350, 0x31350},
    // Not code points at all
    {0x110000, NotAssigned, 0x110000, 0x110000},
    {0xFFFFFFFF, NotAssigned, 0xFFFFFFFF, 0xFFFFFFFF},
};

std::string hex(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

TEST(Unicode, CategoriesAndCaseMappingsOfManyScripts) {
  for (const auto& [c, category, upper, lower] : characters) {
    SCOPED_TRACE(hex(c));
    EXPECT_EQ(base::generalCategory(c), category);
    EXPECT_EQ(base::toUpper(c), upper);
    EXPECT_EQ(base::toLower(c), lower);
  }
}

// Each predicate holds exactly for its categories.
TEST(Unicode, PredicatesFollowTheCategory) {
  for (const auto& row : characters) {
    SCOPED_TRACE(hex(row.c));
    const char32_t c = row.c;
    const GeneralCategory g = row.category;
    EXPECT_EQ(base::isLetter(c), g >= UppercaseLetter && g <= OtherLetter);
    EXPECT_EQ(base::isMark(c), g >= NonSpacingMark && g <= EnclosingMark);
    EXPECT_EQ(base::isNumber(c), g >= DecimalNumber && g <= OtherNumber);
    EXPECT_EQ(base::isPunctuation(c), g >= ConnectorPunctuation && g <= OtherPunctuation);
    EXPECT_EQ(base::isSymbol(c), g >= MathSymbol && g <= OtherSymbol);
  }
  // The enumerators keep the standard's order, which the range tests above depend on.
  EXPECT_EQ(static_cast<int>(UppercaseLetter), 0);
  EXPECT_EQ(static_cast<int>(NonSpacingMark), 5);
  EXPECT_EQ(static_cast<int>(DecimalNumber), 8);
  EXPECT_EQ(static_cast<int>(ConnectorPunctuation), 11);
  EXPECT_EQ(static_cast<int>(MathSymbol), 18);
  EXPECT_EQ(static_cast<int>(Space), 22);
  EXPECT_EQ(static_cast<int>(Control), 25);
  EXPECT_EQ(static_cast<int>(NotAssigned), 29);
}

// White space over the whole code space: the Latin-1 blanks and exactly the space separators.
TEST(Unicode, WhiteSpaceIsTheLatin1BlanksAndTheSpaceSeparators) {
  std::vector<char32_t> expected = {'\t', '\n', '\v', '\f', '\r', ' ', 0xA0, 0x1680};
  for (char32_t c = 0x2000; c <= 0x200A; ++c) expected.push_back(c);
  expected.insert(expected.end(), {0x202F, 0x205F, 0x3000});
  std::vector<char32_t> spaces;
  for (char32_t c = 0; c <= 0x10FFFF; ++c)
    if (base::isSpace(c)) spaces.push_back(c);
  EXPECT_EQ(spaces, expected);
  for (char32_t c : {char32_t{0x85}, char32_t{0x1C}, char32_t{0x200B}, char32_t{0x2028},
                     char32_t{0x2029}, char32_t{0xFEFF}, char32_t{0x110000}})
    EXPECT_FALSE(base::isSpace(c)) << hex(c);
}

// The inline answers for ASCII agree with the library's data.
TEST(Unicode, AsciiFastPathAgreesWithTheData) {
  for (char32_t c = 0; c < 0x80; ++c) {
    SCOPED_TRACE(hex(c));
    EXPECT_EQ(base::generalCategory(c), base::detail::generalCategoryLookup(c));
    EXPECT_EQ(base::toUpper(c), base::detail::toUpperLookup(c));
    EXPECT_EQ(base::toLower(c), base::detail::toLowerLookup(c));
  }
}

// Over the whole code space: mappings stay inside it and change only cased characters.
TEST(Unicode, CaseMappingsOverTheCodeSpace) {
  int upperChanged = 0, lowerChanged = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const char32_t u = base::toUpper(c), l = base::toLower(c);
    ASSERT_LE(u, 0x10FFFFu) << hex(c);
    ASSERT_LE(l, 0x10FFFFu) << hex(c);
    const GeneralCategory g = base::generalCategory(c);
    if (u != c) {
      ++upperChanged;
      // A character with an upper-case form is lower or title case, a small-letter number
      // (U+2170) or symbol (U+24D0), or the ypogegrammeni mark.
      EXPECT_TRUE(g == LowercaseLetter || g == TitlecaseLetter || g == LetterNumber ||
                  g == OtherSymbol || g == NonSpacingMark)
          << hex(c);
    }
    if (l != c) {
      ++lowerChanged;
      EXPECT_TRUE(g == UppercaseLetter || g == TitlecaseLetter || g == LetterNumber ||
                  g == OtherSymbol)
          << hex(c);
    }
    if (g == Surrogate || g == PrivateUse || g == NotAssigned || g == DecimalNumber) {
      EXPECT_EQ(u, c) << hex(c);
      EXPECT_EQ(l, c) << hex(c);
    }
  }
  // About 1400 mappings each way in current Unicode; a broken lookup gives none or all.
  EXPECT_GT(upperChanged, 1300);
  EXPECT_GT(lowerChanged, 1300);
  EXPECT_LT(upperChanged, 2000);
  EXPECT_LT(lowerChanged, 2000);
}

// No answer depends on the process locale: Turkish casing rules do not apply.
TEST(Unicode, MappingsIgnoreTheGlobalLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  bool switched = false;
  for (const char* name : {"tr_TR.UTF-8", "tr_TR.utf8", "C.UTF-8"})
    if (std::setlocale(LC_ALL, name)) {
      switched = true;
      break;
    }
  EXPECT_EQ(base::toUpper(U'i'), U'I');
  EXPECT_EQ(base::toLower(U'I'), U'i');
  EXPECT_EQ(base::toUpper(0x131), U'I');
  EXPECT_EQ(base::toLower(0x130), U'i');
  EXPECT_EQ(base::generalCategory(0xE9), LowercaseLetter);
  std::setlocale(LC_ALL, saved.c_str());
  if (!switched) GTEST_SKIP() << "no other locale installed; checked in the C locale only";
}

TEST(Unicode, DataIsUnicode15) {
  const auto v = base::unicodeVersion();
  EXPECT_EQ(v.major, 15);
  EXPECT_EQ(v.minor, 0);
}

}  // namespace
