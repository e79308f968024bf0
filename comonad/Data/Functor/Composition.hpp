// Composition<O>: a two-level container kind O (O<F, G, X>) that is interchangeable with the
// plain container of containers F<G<X>>:
//   decompose(c)    the F<G<X>> inside c (a reference to it: nothing is copied);
//   compose<O>(v)   the O<F, G, X> holding v, the kinds F and G read off v's type.
// Instance: base::Compose, whose unwrapping and wrapping are both the identity on the held
// value.
#pragma once

#include <type_traits>
#include <utility>

#include "qxbase/Functors.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Types.hpp"

namespace Data::Functor::Composition {

template <template <class, class, class> class O>
struct Composition;

template <template <class, class, class> class O>
concept CompositionType = requires {
  Composition<O>::isCompositionTable;
};

template <template <class, class, class> class O, class F, class G, class X>
  requires CompositionType<O>
decltype(auto) decompose(const O<F, G, X>& c) { return Composition<O>::decompose(c); }

template <template <class, class, class> class O, class FGX>
  requires CompositionType<O>
auto compose(FGX&& v) { return Composition<O>::compose(std::forward<FGX>(v)); }

template <>
struct Composition<base::Compose> {
  static constexpr bool isCompositionTable = true;

  template <class F, class G, class X>
  static const typename base::Compose<F, G, X>::Inner& decompose(const base::Compose<F, G, X>& c) {
    return c.value;
  }
  template <class FGX>
  static auto compose(FGX&& v) {
    using V = std::remove_cvref_t<FGX>;
    using GX = base::ElementOf<V>;
    using R = base::Compose<base::Rebind<V, base::Hole>, base::Rebind<GX, base::Hole>,
                            base::ElementOf<GX>>;
    static_assert(std::is_same_v<typename R::Inner, V>,
                  "compose: the value is a container of containers");
    return R{std::forward<FGX>(v)};
  }
};

}  // namespace Data::Functor::Composition
