// Byte sources: feed(sink, source) applies a sink (a callable taking unsigned 8-bit bytes)
// to the bytes of a word, most significant byte first. A sink that wants more bytes than
// one source holds gets them bound and comes back as a sink for the rest, so a 16-byte
// builder can be fed from two 64-bit words, four 32-bit words, or any mix that adds up.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Data::Quorvid::Internal::Builder {

// A signed machine integer that gives only its low three bytes as a byte source.
struct ThreeByte {
  std::int64_t value = 0;
  constexpr explicit ThreeByte(std::int64_t v) noexcept : value(v) {}
};

// A sink with some of its leading bytes already given; calling it supplies the rest.
template <class F, class... Bound>
class Partial {
 public:
  constexpr Partial(F f, Bound... b) : f_(std::move(f)), bound_(b...) {}

  template <class... Rest>
    requires std::invocable<const F&, Bound..., Rest...>
  constexpr decltype(auto) operator()(Rest... rest) const {
    return std::apply([&](Bound... b) -> decltype(auto) { return std::invoke(f_, b..., rest...); },
                      bound_);
  }

 private:
  F f_;
  std::tuple<Bound...> bound_;
};

namespace detail {
// Calls the sink when it takes exactly these bytes; otherwise binds them for later.
template <class F, class... B>
constexpr decltype(auto) applyOrBind(F&& sink, B... bytes) {
  if constexpr (std::is_invocable_v<F&, B...>)
    return std::invoke(sink, bytes...);
  else
    return Partial<std::decay_t<F>, B...>(std::forward<F>(sink), bytes...);
}

template <class T, std::size_t... I>
constexpr decltype(auto) feedBytes(auto&& sink, T x, std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(I);
  return detail::applyOrBind(std::forward<decltype(sink)>(sink),
                             static_cast<std::uint8_t>(x >> (8 * (n - 1 - I)))...);
}
}  // namespace detail

// The byte-source table of a type: `width` bytes, most significant first.
template <class T, class Enable = void>
struct ByteSource;

// Unsigned words give all their bytes.
template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>)
struct ByteSource<T> {
  static constexpr std::size_t width = sizeof(T);
  template <class F>
  static constexpr decltype(auto) feed(F&& sink, T x) {
    return detail::feedBytes(std::forward<F>(sink), x, std::make_index_sequence<width>{});
  }
};

// A signed machine integer gives only its low four bytes.
template <std::signed_integral T>
  requires(sizeof(T) >= 4)
struct ByteSource<T> {
  static constexpr std::size_t width = 4;
  template <class F>
  static constexpr decltype(auto) feed(F&& sink, T x) {
    return detail::feedBytes(std::forward<F>(sink), static_cast<std::uint32_t>(x),
                             std::make_index_sequence<width>{});
  }
};

template <>
struct ByteSource<ThreeByte> {
  static constexpr std::size_t width = 3;
  template <class F>
  static constexpr decltype(auto) feed(F&& sink, ThreeByte x) {
    return detail::feedBytes(std::forward<F>(sink), static_cast<std::uint32_t>(x.value),
                             std::make_index_sequence<width>{});
  }
};

template <class T>
concept ByteSourceType = requires {
  ByteSource<T>::width;
};

// Applies the sink to the source's bytes, most significant first, or binds them when the
// sink wants more.
template <class F, ByteSourceType S>
constexpr decltype(auto) feed(F&& sink, const S& source) {
  return ByteSource<S>::feed(std::forward<F>(sink), source);
}

}  // namespace Data::Quorvid::Internal::Builder
