// Deep evaluation: rnf(x) forces every deferred value inside x. Plain values need nothing.
#pragma once

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Lazy.hpp"

namespace base {

// A type without a specialisation counts as plain, so a new type that holds a Lazy needs its own,
// or the value inside stays unevaluated.
template <class T, class Enable = void>
struct NFData {
  static void rnf(const T&) noexcept {}
};

template <class T>
inline void rnf(const T& x) {
  // Going through the class template lets nested calls find specialisations declared later,
  // provided they are declared before their first use.
  NFData<T>::rnf(x);
}

template <class T>
struct NFData<Lazy<T>> {
  static void rnf(const Lazy<T>& x) { base::rnf(x.force()); }
};
template <class T>
struct NFData<std::optional<T>> {
  static void rnf(const std::optional<T>& x) {
    if (x) base::rnf(*x);
  }
};
template <class A, class B>
struct NFData<std::pair<A, B>> {
  static void rnf(const std::pair<A, B>& x) {
    base::rnf(x.first);
    base::rnf(x.second);
  }
};
template <class... Ts>
struct NFData<std::tuple<Ts...>> {
  static void rnf(const std::tuple<Ts...>& x) {
    // The comma fold evaluates the elements left to right; an empty tuple does nothing.
    std::apply([](const auto&... e) { (base::rnf(e), ...); }, x);
  }
};
template <class T, class A>
struct NFData<std::vector<T, A>> {
  static void rnf(const std::vector<T, A>& xs) {
    for (const auto& x : xs) base::rnf(x);
  }
};

}  // namespace base
