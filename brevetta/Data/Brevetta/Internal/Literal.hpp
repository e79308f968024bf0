// Compact text literals: "héllo"_brevetta is checked at compile time and its bytes are laid
// down in static storage, which every value of the literal shares (no allocation, no copy).
// The literal is read as modified UTF-8, the way fromLitMUtf8AddrRaw reads one: C0 80 stands
// for NUL and an encoded surrogate (ED A0..BF xx) becomes U+FFFD; what remains must be
// well-formed UTF-8, or the program does not compile. NUL bytes written as \0 are kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Data/Brevetta/Internal/Core.hpp"
#include "qxbase/ByteArray.hpp"
#include "cbits/brevetta_utf8_scalar.hpp"

namespace Data::Brevetta::Internal {

namespace detail {

// Reached only in a constant expression, where calling it is the compile error.
void brevetta_literal_is_not_well_formed_utf8();

// The transcoded bytes of a literal of N characters (its terminating NUL not counted).
template <std::size_t N>
struct LiteralText {
  std::uint8_t bytes[N] = {};
  std::size_t size = 0;

  consteval LiteralText(const char (&s)[N]) { init(s); }
  consteval LiteralText(const char8_t (&s)[N]) { init(s); }

  template <class C>
  consteval void init(const C (&s)[N]) {
    const std::size_t n = N - 1;
    std::size_t i = 0;
    while (i < n) {
      const auto c = static_cast<std::uint8_t>(s[i]);
      const auto next = i + 1 < n ? static_cast<std::uint8_t>(s[i + 1]) : std::uint8_t(0);
      if (c == 0xC0 && next == 0x80) {
        bytes[size++] = 0;
        i += 2;
      } else if (c == 0xED && (next & 0x20) && i + 2 < n) {
        bytes[size++] = 0xEF;
        bytes[size++] = 0xBF;
        bytes[size++] = 0xBD;
        i += 3;
      } else {
        bytes[size++] = c;
        ++i;
      }
    }
    if (qx_brevetta::validateFrom(bytes, size, 0) != 0) brevetta_literal_is_not_well_formed_utf8();
  }
};

template <LiteralText L>
inline constinit base::StaticByteArray<L.size> literalBlock{L.bytes};

}  // namespace detail

inline namespace literals {

template <detail::LiteralText L>
Brevetta operator""_brevetta() noexcept {
  if constexpr (L.size == 0) {
    return Brevetta();
  } else {
    return Internal::fromShortByteStringUnsafe(detail::literalBlock<L>.share());
  }
}

}  // namespace literals

}  // namespace Data::Brevetta::Internal
