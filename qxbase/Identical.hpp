// base::identical(a, b): "the very same object" without evaluating anything. The same
// deferred cell; pointer equality for handle types; byte equality for types whose object
// representation is unique; always true for empty types; false otherwise. Handle types
// specialise base::Identical.
#pragma once

#include <cstring>
#include <type_traits>

#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

template <class T, class Enable = void>
struct Identical {
  static bool identical(const T& a, const T& b) noexcept {
    if constexpr (std::is_empty_v<T>) {
      return true;
    } else if constexpr (std::has_unique_object_representations_v<T>) {
      return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else {
      return &a == &b;
    }
  }
};

template <class T>
inline bool identical(const T& a, const T& b) noexcept {
  return Identical<T>::identical(a, b);
}

template <class T>
struct Identical<Ref<T>> {
  static bool identical(const Ref<T>& a, const Ref<T>& b) noexcept { return a.get() == b.get(); }
};

template <class T>
struct Identical<Lazy<T>> {
  static bool identical(const Lazy<T>& a, const Lazy<T>& b) noexcept {
    if (a.cell() || b.cell()) return a.cell() == b.cell();
    return base::identical(*a.inlineValue(), *b.inlineValue());
  }
};

}  // namespace base
