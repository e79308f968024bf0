// Compact UTF-8 text: the Brevetta value, its construction from characters, text, byte
// strings and literals, and its conversions back. Brings the public names of
// Data::Brevetta::Internal in and adds pack, unpack and empty.
#pragma once

#include <string_view>

#include "Data/Brevetta/Internal.hpp"

namespace Data::Brevetta {

using Internal::Brevetta;

using Internal::fromByteString;
using Internal::fromShortByteString;
using Internal::fromString;
using Internal::fromText;
using Internal::isAscii;
using Internal::isValidUtf8;
using Internal::length;
using Internal::null;
using Internal::singleton;
using Internal::toBuilder;
using Internal::toByteString;
using Internal::toShortByteString;
using Internal::toString;
using Internal::toText;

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

}  // namespace Data::Brevetta
