// Hashing with a salt over signed 64-bit words. hashWithSalt(s, x) mixes x into s; hash(x)
// is hashWithSalt with the default salt unless a type defines its own. A word x is mixed
// into salt s as fmix64(bswap64(x) + s + (hi ^ lo)) where hi:lo = s * x as a 128-bit
// product. Byte and character sequences use XXH3 seeded with the salt; containers mix
// their elements in order, then their length. Results are stable across runs.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Types.hpp"

namespace base {

inline constexpr std::int64_t defaultSalt = static_cast<std::int64_t>(0xcbf29ce484222325ULL);

constexpr std::uint64_t fmix64(std::uint64_t z) noexcept {
  z ^= z >> 33;
  z *= 0xff51afd7ed558ccdULL;
  z ^= z >> 33;
  z *= 0xc4ceb9fe1a85ec53ULL;
  z ^= z >> 33;
  return z;
}

// Mixes the word x into the salt s.
constexpr std::int64_t mixWord(std::int64_t s, std::uint64_t x) noexcept {
  const auto us = static_cast<std::uint64_t>(s);
  const unsigned __int128 p = static_cast<unsigned __int128>(us) * x;
  const auto folded = static_cast<std::uint64_t>(p >> 64) ^ static_cast<std::uint64_t>(p);
  return static_cast<std::int64_t>(fmix64(__builtin_bswap64(x) + us + folded));
}

// XXH3 of a byte range seeded with the salt.
std::int64_t hashBytes(std::int64_t salt, const void* data, std::size_t len) noexcept;

// The hashing table of a type: specialise with
//   static std::int64_t hashWithSalt(std::int64_t salt, const T&);
// and optionally static std::int64_t hash(const T&) for a type with its own hash.
template <class T, class Enable = void>
struct Hashable;

template <class T>
concept HashableType = requires(const T& x, std::int64_t s) {
  { Hashable<T>::hashWithSalt(s, x) } -> std::convertible_to<std::int64_t>;
};

template <HashableType T>
inline std::int64_t hashWithSalt(std::int64_t salt, const T& x) {
  return Hashable<T>::hashWithSalt(salt, x);
}

template <HashableType T>
inline std::int64_t hash(const T& x) {
  if constexpr (requires { Hashable<T>::hash(x); })
    return Hashable<T>::hash(x);
  else
    return Hashable<T>::hashWithSalt(defaultSalt, x);
}

// Integers, characters, booleans and enums mix their value (sign-extended to 64 bits).
template <class T>
struct Hashable<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>> {
  static std::int64_t hashWithSalt(std::int64_t s, T x) noexcept {
    if constexpr (std::is_enum_v<T>)
      return mixWord(s, static_cast<std::uint64_t>(
                            static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(x))));
    else if constexpr (std::is_signed_v<T>)
      return mixWord(s, static_cast<std::uint64_t>(static_cast<std::int64_t>(x)));
    else
      return mixWord(s, static_cast<std::uint64_t>(x));
  }
};

// Floating values mix their bits; -0.0 hashes as 0.0 since the two are equal.
template <class T>
struct Hashable<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::int64_t hashWithSalt(std::int64_t s, T x) noexcept {
    if (x == T(0)) x = T(0);
    if constexpr (sizeof(T) == 8)
      return mixWord(s, std::bit_cast<std::uint64_t>(static_cast<double>(x)));
    else if constexpr (sizeof(T) == 4)
      return mixWord(s, std::bit_cast<std::uint32_t>(static_cast<float>(x)));
    else
      return mixWord(s, std::bit_cast<std::uint64_t>(static_cast<double>(x)));
  }
};

template <>
struct Hashable<Unit> {
  static std::int64_t hashWithSalt(std::int64_t s, Unit) noexcept { return mixWord(s, 0); }
};

template <>
struct Hashable<std::string_view> {
  static std::int64_t hashWithSalt(std::int64_t s, std::string_view x) noexcept {
    return hashBytes(s, x.data(), x.size());
  }
};
template <>
struct Hashable<std::string> {
  static std::int64_t hashWithSalt(std::int64_t s, const std::string& x) noexcept {
    return hashBytes(s, x.data(), x.size());
  }
};

// A string of code points mixes each code point in order, then the count, as a sequence of
// characters does.
template <>
struct Hashable<std::u32string> {
  static std::int64_t hashWithSalt(std::int64_t s, const std::u32string& x) noexcept {
    for (char32_t c : x) s = mixWord(s, c);
    return mixWord(s, x.size());
  }
};

// The std types below have a table only where each part has one, so that HashableType
// answers for the whole type (std::optional<T> of a T without a table has none either).
template <HashableType A, HashableType B>
struct Hashable<std::pair<A, B>> {
  static std::int64_t hashWithSalt(std::int64_t s, const std::pair<A, B>& x) {
    return base::hashWithSalt(base::hashWithSalt(s, x.first), x.second);
  }
};

template <HashableType... Ts>
struct Hashable<std::tuple<Ts...>> {
  static std::int64_t hashWithSalt(std::int64_t s, const std::tuple<Ts...>& x) {
    std::apply([&](const auto&... e) { ((s = base::hashWithSalt(s, e)), ...); }, x);
    return s;
  }
};

// Nothing mixes 0; a present value mixes 1 and then the value.
template <HashableType T>
struct Hashable<std::optional<T>> {
  static std::int64_t hashWithSalt(std::int64_t s, const std::optional<T>& x) {
    return x ? base::hashWithSalt(mixWord(s, 1), *x) : mixWord(s, 0);
  }
};

template <HashableType T, class A>
struct Hashable<std::vector<T, A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const std::vector<T, A>& xs) {
    if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::byte> ||
                  std::is_same_v<T, char> || std::is_same_v<T, unsigned char>) {
      return base::hashBytes(s, xs.data(), xs.size());
    } else {
      for (const auto& x : xs) s = base::hashWithSalt(s, x);
      return base::mixWord(s, xs.size());
    }
  }
};

// A hashing function object for std:: containers.
template <class T>
struct Hasher {
  std::size_t operator()(const T& x) const { return static_cast<std::size_t>(base::hash(x)); }
};

}  // namespace base
