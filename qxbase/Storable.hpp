// Raw memory layout: the table Storable<T> says how many bytes a value of T takes at an
// address (sizeOf), which alignment it prefers (alignment), and how it is read from (peek) and
// written to (poke) the bytes there. Ptr<T> is a plain address that records which type's
// layout lies at it. Instances: the integer and character types (not bool), float and double,
// laid out as their object representation in the host's byte order. Every read and write goes
// through memcpy, so any address works, aligned or not; alignment is advice for allocators.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace base {

// The address of a value of type T laid out as Storable<T> says. It owns nothing and checks
// nothing; a default-constructed Ptr is null. Equality and ordering are those of the address.
template <class T>
class Ptr {
 public:
  constexpr Ptr() noexcept = default;
  constexpr explicit Ptr(void* address) noexcept : p_(static_cast<std::byte*>(address)) {}

  constexpr void* address() const noexcept { return p_; }
  constexpr explicit operator bool() const noexcept { return p_ != nullptr; }

  friend constexpr bool operator==(Ptr, Ptr) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(Ptr a, Ptr b) noexcept {
    return std::compare_three_way{}(a.p_, b.p_);
  }

 private:
  std::byte* p_ = nullptr;
};

template <class T, class Enable = void>
struct Storable;

// T has a memory layout: sizeOf and alignment are constant expressions, peek reads a T from
// an address and poke writes one there.
template <class T>
concept StorableType = requires(const void* from, void* to, const T& x) {
  typename std::integral_constant<std::size_t, Storable<T>::sizeOf()>;
  typename std::integral_constant<std::size_t, Storable<T>::alignment()>;
  { Storable<T>::peek(from) } -> std::same_as<T>;
  { Storable<T>::poke(to, x) } -> std::same_as<void>;
};

namespace detail {
inline const std::byte* byteAt(const void* base, std::ptrdiff_t off) noexcept {
  return static_cast<const std::byte*>(base) + off;
}
inline std::byte* byteAt(void* base, std::ptrdiff_t off) noexcept {
  return static_cast<std::byte*>(base) + off;
}
}  // namespace detail

// The offset forms from peek and poke: byte offset off from base, and element i at byte offset
// i * sizeOf.
template <class T, class Self = Storable<T>>
struct StorableDefaults {
  static T peekByteOff(const void* base, std::ptrdiff_t off) {
    return Self::peek(detail::byteAt(base, off));
  }
  static void pokeByteOff(void* base, std::ptrdiff_t off, const T& x) {
    Self::poke(detail::byteAt(base, off), x);
  }
  static T peekElemOff(const void* base, std::ptrdiff_t i) {
    return Self::peekByteOff(base, i * static_cast<std::ptrdiff_t>(Self::sizeOf()));
  }
  static void pokeElemOff(void* base, std::ptrdiff_t i, const T& x) {
    Self::pokeByteOff(base, i * static_cast<std::ptrdiff_t>(Self::sizeOf()), x);
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <StorableType T>
constexpr std::size_t sizeOf() noexcept {
  return Storable<T>::sizeOf();
}
template <StorableType T>
constexpr std::size_t alignment() noexcept {
  return Storable<T>::alignment();
}

template <StorableType T>
T peek(const void* p) {
  return Storable<T>::peek(p);
}
template <StorableType T>
T peek(Ptr<T> p) {
  return Storable<T>::peek(p.address());
}
template <StorableType T>
void poke(void* p, const T& x) {
  Storable<T>::poke(p, x);
}
template <StorableType T>
void poke(Ptr<T> p, const std::type_identity_t<T>& x) {
  Storable<T>::poke(p.address(), x);
}

template <StorableType T>
T peekByteOff(const void* base, std::ptrdiff_t off) {
  return Storable<T>::peekByteOff(base, off);
}
template <StorableType T>
void pokeByteOff(void* base, std::ptrdiff_t off, const T& x) {
  Storable<T>::pokeByteOff(base, off, x);
}

template <StorableType T>
T peekElemOff(const void* base, std::ptrdiff_t i) {
  return Storable<T>::peekElemOff(base, i);
}
template <StorableType T>
T peekElemOff(Ptr<T> base, std::ptrdiff_t i) {
  return Storable<T>::peekElemOff(base.address(), i);
}
template <StorableType T>
void pokeElemOff(void* base, std::ptrdiff_t i, const T& x) {
  Storable<T>::pokeElemOff(base, i, x);
}
template <StorableType T>
void pokeElemOff(Ptr<T> base, std::ptrdiff_t i, const std::type_identity_t<T>& x) {
  Storable<T>::pokeElemOff(base.address(), i, x);
}

// ---- Instances -----------------------------------------------------------------------------

namespace detail {
template <class T>
inline constexpr bool isStorableScalar = std::is_same_v<T, std::remove_cv_t<T>> &&
                                         ((std::is_integral_v<T> && !std::is_same_v<T, bool>) ||
                                          std::is_same_v<T, float> || std::is_same_v<T, double>);
}  // namespace detail

// The integer and character types, float and double: their object representation, sizeof(T)
// bytes in the host's byte order, alignment alignof(T).
template <class T>
struct Storable<T, std::enable_if_t<detail::isStorableScalar<T>>> : StorableDefaults<T> {
  static constexpr std::size_t sizeOf() noexcept { return sizeof(T); }
  static constexpr std::size_t alignment() noexcept { return alignof(T); }
  static T peek(const void* p) noexcept {
    T x;
    std::memcpy(&x, p, sizeof(T));
    return x;
  }
  static void poke(void* p, const T& x) noexcept { std::memcpy(p, &x, sizeof(T)); }
};

}  // namespace base
