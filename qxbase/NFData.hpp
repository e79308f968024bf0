// Deep evaluation: rnf(x) forces every deferred value inside x. NFData<T> is the table:
//   static void rnf(const T&);
// A type without a table has no rnf: that is a compile error, never a silent "nothing to
// do". Values of a trivially copyable type hold no deferred part (base::Lazy is not
// trivially copyable), so they have a table that does nothing; every other type states its
// own, beside its definition (base::Lazy in Lazy.hpp, base::Integer in Integer.hpp, ...).
// Instances here: the trivially copyable types, std::basic_string, std::optional,
// std::pair, std::tuple and std::vector.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

// The operation exists only where doing nothing is right; a specialisation replaces it.
template <class T, class Enable = void>
struct NFData {
  static void rnf(const T&) noexcept requires std::is_trivially_copyable_v<T> {}
};

template <class T>
concept NFDataType = requires(const T& x) {
  NFData<T>::rnf(x);
};

template <NFDataType T>
inline void rnf(const T& x) {
  NFData<T>::rnf(x);
}

// The table of a type whose values hold nothing deferred, for types that are not trivially
// copyable (strings, big numbers, byte strings): derive from it.
template <class T>
struct NFDataNothing {
  static void rnf(const T&) noexcept {}
};

template <class C, class Tr, class A>
struct NFData<std::basic_string<C, Tr, A>> : NFDataNothing<std::basic_string<C, Tr, A>> {};

template <NFDataType T>
struct NFData<std::optional<T>> {
  static void rnf(const std::optional<T>& x) {
    if (x) base::rnf(*x);
  }
};
template <NFDataType A, NFDataType B>
struct NFData<std::pair<A, B>> {
  static void rnf(const std::pair<A, B>& x) {
    base::rnf(x.first);
    base::rnf(x.second);
  }
};
template <NFDataType... Ts>
struct NFData<std::tuple<Ts...>> {
  static void rnf(const std::tuple<Ts...>& x) {
    std::apply([](const auto&... e) { (base::rnf(e), ...); }, x);
  }
};
template <NFDataType T, class A>
struct NFData<std::vector<T, A>> {
  static void rnf(const std::vector<T, A>& xs) {
    for (const auto& x : xs) base::rnf(x);
  }
};

}  // namespace base
