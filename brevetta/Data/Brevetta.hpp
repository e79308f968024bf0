// Compact UTF-8 text: the Brevetta value, its construction from characters, text, byte
// strings and literals, its conversions back, indexing, slicing, searching and folding. Brings the
// public names of Data::Brevetta::Internal in and adds pack, unpack, empty and at (the operator
// !?).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "Data/Brevetta/Internal.hpp"

namespace Data::Brevetta {

using Internal::Brevetta;

using Internal::all;
using Internal::any;
using Internal::append;
using Internal::break_;
using Internal::breakEnd;
using Internal::concat;
using Internal::cons;
using Internal::drop;
using Internal::dropAround;
using Internal::dropEnd;
using Internal::dropWhile;
using Internal::dropWhileEnd;
using Internal::filter;
using Internal::find;
using Internal::findIndex;
using Internal::foldl;
using Internal::foldl1;
using Internal::foldl1_;
using Internal::foldl_;
using Internal::foldr;
using Internal::foldr1;
using Internal::fromByteString;
using Internal::fromShortByteString;
using Internal::fromString;
using Internal::fromText;
using Internal::indexEndMaybe;
using Internal::indexMaybe;
using Internal::intercalate;
using Internal::intersperse;
using Internal::isAscii;
using Internal::isPrefixOf;
using Internal::isSuffixOf;
using Internal::isValidUtf8;
using Internal::length;
using Internal::null;
using Internal::replicate;
using Internal::reverse;
using Internal::singleton;
using Internal::snoc;
using Internal::span;
using Internal::spanEnd;
using Internal::split;
using Internal::splitAt;
using Internal::splitAtEnd;
using Internal::stripPrefix;
using Internal::stripSuffix;
using Internal::take;
using Internal::takeEnd;
using Internal::takeWhile;
using Internal::takeWhileEnd;
using Internal::toBuilder;
using Internal::toByteString;
using Internal::toShortByteString;
using Internal::toString;
using Internal::toText;
using Internal::uncons;
using Internal::unsnoc;

// "text"_brevetta, after `using namespace Data::Brevetta::literals;`.
namespace literals {
using Internal::literals::operator""_brevetta;
}  // namespace literals

// The shared empty text.
inline Brevetta empty() noexcept { return Brevetta(); }
// The text of characters (as fromString).
inline Brevetta pack(std::u32string_view s) { return Internal::fromString(s); }
inline Brevetta pack(std::string_view utf8) { return Internal::fromString(utf8); }
// The characters of a text, decoded as the list is walked (as toString).
inline base::List<char32_t> unpack(const Brevetta& t) { return Internal::toString(t); }
// The character at code point position i, or nothing (as indexMaybe).
inline std::optional<char32_t> at(const Brevetta& t, std::int64_t i) {
  return Internal::indexMaybe(t, i);
}

}  // namespace Data::Brevetta
