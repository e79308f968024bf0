/*
 * Answers the category and simple case-mapping queries that the header's inline functions pass on
 * for characters above ASCII, using ICU's character property functions. Each lookup settles values
 * past the last code point itself before converting to ICU's signed type, and a category is then
 * translated into this library's enumeration. No state is kept between calls.
 */
#include "qxbase/Unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/uversion.h>

namespace base {

namespace {

constexpr char32_t maxCodePoint = 0x10FFFF;

// Translates by name because the two enumerations are numbered differently: ICU puts enclosing
// marks before combining spacing marks, for instance, while the header's range predicates rely on
// GeneralCategory's own order.
GeneralCategory fromIcu(int8_t t) noexcept {
  using enum GeneralCategory;
  switch (t) {
    case U_UPPERCASE_LETTER:
      return UppercaseLetter;
    case U_LOWERCASE_LETTER:
      return LowercaseLetter;
    case U_TITLECASE_LETTER:
      return TitlecaseLetter;
    case U_MODIFIER_LETTER:
      return ModifierLetter;
    case U_OTHER_LETTER:
      return OtherLetter;
    case U_NON_SPACING_MARK:
      return NonSpacingMark;
    case U_COMBINING_SPACING_MARK:
      return SpacingCombiningMark;
    case U_ENCLOSING_MARK:
      return EnclosingMark;
    case U_DECIMAL_DIGIT_NUMBER:
      return DecimalNumber;
    case U_LETTER_NUMBER:
      return LetterNumber;
    case U_OTHER_NUMBER:
      return OtherNumber;
    case U_CONNECTOR_PUNCTUATION:
      return ConnectorPunctuation;
    case U_DASH_PUNCTUATION:
      return DashPunctuation;
    case U_START_PUNCTUATION:
      return OpenPunctuation;
    case U_END_PUNCTUATION:
      return ClosePunctuation;
    case U_INITIAL_PUNCTUATION:
      return InitialQuote;
    case U_FINAL_PUNCTUATION:
      return FinalQuote;
    case U_OTHER_PUNCTUATION:
      return OtherPunctuation;
    case U_MATH_SYMBOL:
      return MathSymbol;
    case U_CURRENCY_SYMBOL:
      return CurrencySymbol;
    case U_MODIFIER_SYMBOL:
      return ModifierSymbol;
    case U_OTHER_SYMBOL:
      return OtherSymbol;
    case U_SPACE_SEPARATOR:
      return Space;
    case U_LINE_SEPARATOR:
      return LineSeparator;
    case U_PARAGRAPH_SEPARATOR:
      return ParagraphSeparator;
    case U_CONTROL_CHAR:
      return Control;
    case U_FORMAT_CHAR:
      return Format;
    case U_SURROGATE:
      return Surrogate;
    case U_PRIVATE_USE_CHAR:
      return PrivateUse;
    // Takes ICU's unassigned type, U_UNASSIGNED, along with any value not listed above.
    default:
      return NotAssigned;
  }
}

}  // namespace

UnicodeVersion unicodeVersion() noexcept {
  UVersionInfo v;
  u_getUnicodeVersion(v);
  // ICU fills four version bytes; the fourth is dropped.
  return {v[0], v[1], v[2]};
}

namespace detail {

GeneralCategory generalCategoryLookup(char32_t c) noexcept {
  // Must come before the cast: UChar32 is a signed 32-bit type, so 0xFFFFFFFF would reach ICU as
  // -1.
  if (c > maxCodePoint) return GeneralCategory::NotAssigned;
  return fromIcu(u_charType(static_cast<UChar32>(c)));
}

char32_t toUpperLookup(char32_t c) noexcept {
  // Out-of-range values map to themselves, as characters without a mapping do.
  if (c > maxCodePoint) return c;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

char32_t toLowerLookup(char32_t c) noexcept {
  if (c > maxCodePoint) return c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

}  // namespace detail

}  // namespace base
