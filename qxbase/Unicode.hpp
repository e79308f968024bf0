// Unicode character data: the general category of a character, the predicates built on it
// (letter, mark, number, punctuation, symbol, white space) and the simple, one-to-one upper-
// and lower-case mappings. The data is the Unicode Character Database of the ICU release the
// system is built against (unicodeVersion() names it); nothing depends on a locale, global or
// otherwise. ASCII is answered inline; other characters go to the library.
//
// Every function accepts any char32_t: a value above U+10FFFF is NotAssigned, satisfies no
// predicate and maps to itself. Surrogate code points are category Surrogate.
#pragma once

#include <array>
#include <cstdint>

namespace base {

// The Unicode general categories, in the standard's order.
enum class GeneralCategory : std::uint8_t {
  UppercaseLetter,       // Lu
  LowercaseLetter,       // Ll
  TitlecaseLetter,       // Lt
  ModifierLetter,        // Lm
  OtherLetter,           // Lo
  NonSpacingMark,        // Mn
  SpacingCombiningMark,  // Mc
  EnclosingMark,         // Me
  DecimalNumber,         // Nd
  LetterNumber,          // Nl
  OtherNumber,           // No
  ConnectorPunctuation,  // Pc
  DashPunctuation,       // Pd
  OpenPunctuation,       // Ps
  ClosePunctuation,      // Pe
  InitialQuote,          // Pi
  FinalQuote,            // Pf
  OtherPunctuation,      // Po
  MathSymbol,            // Sm
  CurrencySymbol,        // Sc
  ModifierSymbol,        // Sk
  OtherSymbol,           // So
  Space,                 // Zs
  LineSeparator,         // Zl
  ParagraphSeparator,    // Zp
  Control,               // Cc
  Format,                // Cf
  Surrogate,             // Cs
  PrivateUse,            // Co
  NotAssigned,           // Cn
};

// The version of the Unicode Character Database behind these functions.
struct UnicodeVersion {
  int major;
  int minor;
  int update;
};
UnicodeVersion unicodeVersion() noexcept;

namespace detail {

// The library's answers for any value (the inline functions below use them above ASCII).
GeneralCategory generalCategoryLookup(char32_t c) noexcept;
char32_t toUpperLookup(char32_t c) noexcept;
char32_t toLowerLookup(char32_t c) noexcept;

// The categories of U+0000 to U+007F.
inline constexpr std::array<GeneralCategory, 128> asciiCategories = [] {
  using enum GeneralCategory;
  std::array<GeneralCategory, 128> t{};
  for (int c = 0; c < 128; ++c) {
    if (c < 0x20 || c == 0x7F)
      t[c] = Control;
    else if (c >= 'A' && c <= 'Z')
      t[c] = UppercaseLetter;
    else if (c >= 'a' && c <= 'z')
      t[c] = LowercaseLetter;
    else if (c >= '0' && c <= '9')
      t[c] = DecimalNumber;
    else
      t[c] = OtherPunctuation;  // the rest are set below
  }
  t[' '] = Space;
  t['$'] = CurrencySymbol;
  t['('] = OpenPunctuation;
  t[')'] = ClosePunctuation;
  t['['] = OpenPunctuation;
  t[']'] = ClosePunctuation;
  t['{'] = OpenPunctuation;
  t['}'] = ClosePunctuation;
  t['+'] = MathSymbol;
  t['<'] = MathSymbol;
  t['='] = MathSymbol;
  t['>'] = MathSymbol;
  t['|'] = MathSymbol;
  t['~'] = MathSymbol;
  t['-'] = DashPunctuation;
  t['_'] = ConnectorPunctuation;
  t['^'] = ModifierSymbol;
  t['`'] = ModifierSymbol;
  return t;
}();

}  // namespace detail

inline GeneralCategory generalCategory(char32_t c) noexcept {
  return c < 0x80 ? detail::asciiCategories[c] : detail::generalCategoryLookup(c);
}

namespace detail {
inline bool inCategories(char32_t c, GeneralCategory first, GeneralCategory last) noexcept {
  const GeneralCategory g = generalCategory(c);
  return g >= first && g <= last;
}
}  // namespace detail

// Categories Lu, Ll, Lt, Lm, Lo.
inline bool isLetter(char32_t c) noexcept {
  return generalCategory(c) <= GeneralCategory::OtherLetter;
}
// Categories Mn, Mc, Me.
inline bool isMark(char32_t c) noexcept {
  return detail::inCategories(c, GeneralCategory::NonSpacingMark, GeneralCategory::EnclosingMark);
}
// Categories Nd, Nl, No.
inline bool isNumber(char32_t c) noexcept {
  return detail::inCategories(c, GeneralCategory::DecimalNumber, GeneralCategory::OtherNumber);
}
// Categories Pc, Pd, Ps, Pe, Pi, Pf, Po.
inline bool isPunctuation(char32_t c) noexcept {
  return detail::inCategories(c, GeneralCategory::ConnectorPunctuation,
                              GeneralCategory::OtherPunctuation);
}
// Categories Sm, Sc, Sk, So.
inline bool isSymbol(char32_t c) noexcept {
  return detail::inCategories(c, GeneralCategory::MathSymbol, GeneralCategory::OtherSymbol);
}
// White space: space, \t, \n, \v, \f, \r, U+00A0, and above U+00FF the category Zs (so not
// U+0085 and not the line and paragraph separators U+2028 and U+2029).
inline bool isSpace(char32_t c) noexcept {
  if (c < 0x100) return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xA0;
  return generalCategory(c) == GeneralCategory::Space;
}

// The simple upper-case mapping: one character for one character (so U+00DF stays U+00DF).
// A character without one maps to itself.
inline char32_t toUpper(char32_t c) noexcept {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
  return detail::toUpperLookup(c);
}
// The simple lower-case mapping: one character for one character. A character without one
// maps to itself.
inline char32_t toLower(char32_t c) noexcept {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  return detail::toLowerLookup(c);
}

}  // namespace base
