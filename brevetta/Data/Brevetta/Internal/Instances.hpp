// The shared interfaces of Brevetta: equality and ordering on the bytes, hashing as the short
// byte string holding the text, combining by byte concatenation, the string-literal text form
// (rendering and reading), deep evaluation, and the C++ spellings (std::hash, and operator<<
// and an fmt::formatter that write the characters as a string argument is written).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "Data/Brevetta/Internal/Core.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/IsList.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"

namespace Data::Brevetta::Internal {

// Equal byte lengths and equal bytes; the same block is equal without comparing.
bool operator==(const Brevetta& a, const Brevetta& b) noexcept;
// The lexicographic order of the UTF-8 bytes, which is the order of the code point sequences.
std::strong_ordering operator<=>(const Brevetta& a, const Brevetta& b) noexcept;

// The greater of two texts; the second when they are equal.
inline const Brevetta& max(const Brevetta& a, const Brevetta& b) noexcept { return a > b ? a : b; }
// The lesser of two texts; the first when they are equal.
inline const Brevetta& min(const Brevetta& a, const Brevetta& b) noexcept { return a > b ? b : a; }

// The bytes of a then those of b (the empty side gives the other text itself).
Brevetta append(const Brevetta& a, const Brevetta& b);

}  // namespace Data::Brevetta::Internal

namespace base {

// Hashes exactly as the short byte string holding the text.
template <>
struct Hashable<Data::Brevetta::Internal::Brevetta> {
  static std::int64_t hashWithSalt(std::int64_t s,
                                   const Data::Brevetta::Internal::Brevetta& x) noexcept {
    return Hashable<ShortByteString>::hashWithSalt(s, toShortByteString(x));
  }
};

// Combining is the short byte string's: byte concatenation, n copies of the bytes for stimes
// (a negative count is the broken contract "stimesMonoid: negative multiplier"), the empty text
// as identity.
template <>
struct Semigroup<Data::Brevetta::Internal::Brevetta>
    : SemigroupDefaults<Data::Brevetta::Internal::Brevetta> {
  using T = Data::Brevetta::Internal::Brevetta;
  static T sappend(const T& a, const T& b) { return Data::Brevetta::Internal::append(a, b); }
  static T sconcat(const NonEmpty<T>& xs);
  template <class N>
  static T stimes(const N& n, const T& x) {
    return Data::Brevetta::Internal::fromShortByteStringUnsafe(
        Semigroup<ShortByteString>::stimes(n, toShortByteString(x)));
  }
};
template <>
struct Monoid<Data::Brevetta::Internal::Brevetta>
    : MonoidDefaults<Data::Brevetta::Internal::Brevetta> {
  using T = Data::Brevetta::Internal::Brevetta;
  static T mempty() noexcept { return T(); }
  static T mconcat(const List<T>& xs);
};

// Rendered as the string literal of its characters ("a\"b"), at every precedence, never in
// parentheses; a list of texts as ["a","b"].
template <>
struct Show<Data::Brevetta::Internal::Brevetta> : ShowDefaults<Data::Brevetta::Internal::Brevetta> {
  static void showsPrec(int d, const Data::Brevetta::Internal::Brevetta& t, std::string& out);
};

// Read as a string literal is read, with the rest of the input left over. A surrogate that
// reaches the text (the escapes "\56448" to "\56575", the text reader's form of a raw byte) is
// stored as U+FFFD, so the text stays well-formed UTF-8; the reader rejects other surrogate
// escapes (no parse).
template <>
struct Read<Data::Brevetta::Internal::Brevetta> : ReadDefaults<Data::Brevetta::Internal::Brevetta> {
  static read::Parser<Data::Brevetta::Internal::Brevetta> readPrec();
};

// Nothing inside a text is deferred.
template <>
struct NFData<Data::Brevetta::Internal::Brevetta>
    : NFDataNothing<Data::Brevetta::Internal::Brevetta> {};

// operator<< and fmt write the characters themselves (not the quoted text form), fmt with the
// fill, alignment, width and precision of a string argument.
template <>
inline constexpr bool enableInterop<Data::Brevetta::Internal::Brevetta> = true;
template <>
inline constexpr bool interopCharacters<Data::Brevetta::Internal::Brevetta> = true;

}  // namespace base

namespace Data::Brevetta::Internal {
using base::operator<<;
}  // namespace Data::Brevetta::Internal

// List literals: fromList reads the characters (each surrogate becomes U+FFFD, as fromString
// does), the length hint is ignored, toList is toString.
template <>
struct base::IsList<Data::Brevetta::Internal::Brevetta>
    : base::IsListDefaults<Data::Brevetta::Internal::Brevetta> {
  using Item = char32_t;
  static Data::Brevetta::Internal::Brevetta fromList(const base::List<char32_t>& xs);
  static base::List<char32_t> toList(const Data::Brevetta::Internal::Brevetta& t) {
    return Data::Brevetta::Internal::toString(t);
  }
};
