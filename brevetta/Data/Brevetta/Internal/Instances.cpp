/*
 * Equality and ordering work on the raw UTF-8 bytes without decoding. The combining functions hand
 * the underlying byte blocks to the short byte string operations and wrap the result unchecked,
 * since well-formed pieces joined end to end stay well-formed. Reading and list conversion instead
 * gather code points and go through fromString.
 */
#include "Data/Brevetta/Internal/Instances.hpp"

#include <cstring>
#include <vector>

namespace Data::Brevetta::Internal {

bool operator==(const Brevetta& a, const Brevetta& b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.size() == 0 || a.data() == b.data()) return true;
  return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

std::strong_ordering operator<=>(const Brevetta& a, const Brevetta& b) noexcept {
  const std::size_t m = a.size() < b.size() ? a.size() : b.size();
  // memcmp compares bytes as unsigned, so 7A sorts before the lead byte C3.
  if (m > 0 && a.data() != b.data()) {
    const int r = std::memcmp(a.data(), b.data(), m);
    if (r < 0) return std::strong_ordering::less;
    if (r > 0) return std::strong_ordering::greater;
  }
  // With the common prefix equal, the shorter text comes first: "ab" against "abc" has m = 2, then
  // 2 < 3 gives less.
  return a.size() <=> b.size();
}

Brevetta append(const Brevetta& a, const Brevetta& b) {
  return fromShortByteStringUnsafe(
      base::Semigroup<base::ShortByteString>::sappend(toShortByteString(a), toShortByteString(b)));
}

}  // namespace Data::Brevetta::Internal

namespace base {

using Data::Brevetta::Internal::Brevetta;

Brevetta Semigroup<Brevetta>::sconcat(const NonEmpty<Brevetta>& xs) {
  std::vector<const ShortByteString*> pieces;
  // These pointers borrow from the elements, which must stay alive until concatShort has read
  // them.
  for (const Brevetta& x : xs) pieces.push_back(&toShortByteString(x));
  return Data::Brevetta::Internal::fromShortByteStringUnsafe(detail::concatShort(pieces));
}

Brevetta Monoid<Brevetta>::mconcat(const List<Brevetta>& xs) {
  std::vector<const ShortByteString*> pieces;
  for (const Brevetta& x : xs) pieces.push_back(&toShortByteString(x));
  return Data::Brevetta::Internal::fromShortByteStringUnsafe(detail::concatShort(pieces));
}

void Show<Brevetta>::showsPrec(int, const Brevetta& t, std::string& out) {
  // The characters of well-formed UTF-8 bytes, decoded once as they are written.
  showLitString(t.view(), out);
}

read::Parser<Brevetta> Read<Brevetta>::readPrec() {
  return Read<std::u32string>::readPrec().map([](std::u32string&& s) {
    return Data::Brevetta::Internal::fromString(std::u32string_view(s));
  });
}

}  // namespace base

Data::Brevetta::Internal::Brevetta base::IsList<Data::Brevetta::Internal::Brevetta>::fromList(
    const base::List<char32_t>& xs) {
  // The whole list is walked first, because fromString measures its input before allocating; an
  // endless list never returns.
  std::u32string s;
  for (char32_t c : xs) s.push_back(c);
  return Data::Brevetta::Internal::fromString(std::u32string_view(s));
}
