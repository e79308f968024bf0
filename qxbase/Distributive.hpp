// Distribution (Distributive: distribute, collect, distributeM, collectM): a container G
// whose shape is fixed (one value, or one value per argument) can be pulled out of any
// outer container F. Distributive<GA> is the table of G<A>; the free functions dispatch on
// the element type of their outer argument:
//   distribute(fx)       F<G<A>> -> G<F<A>>: the value of the result at each position of G
//                        is the outer container of what every element holds there;
//   collect(f, fa)       f(const A&) -> G<B>; distribute of fa mapped with f;
//   distributeM, collectM  the same for an outer container that sequences (its mapping is
//                        its fmap here, so they equal distribute and collect).
// A table supplies distribute and derives from DistributiveDefaults for the rest.
// Instances: base::Identity (here), base::Fn<A(E)> (qxbase/FnInstances.hpp).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "qxbase/Functor.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Rebind.hpp"

namespace base {

template <class GA, class Enable = void>
struct Distributive;

template <class GA>
concept DistributiveType = FunctorType<GA> && requires {
  Distributive<std::remove_cvref_t<GA>>::isDistributiveTable;
};

template <class GA, class Self = Distributive<GA>>
struct DistributiveDefaults {
  static constexpr bool isDistributiveTable = true;

  template <class F, class FA>
  static auto collect(F&& f, const FA& fa) {
    return Self::distribute(Functor<FA>::fmap(std::forward<F>(f), fa));
  }
  template <class FX>
  static auto distributeM(const FX& fx) {
    return Self::distribute(fx);
  }
  template <class F, class FA>
  static auto collectM(F&& f, const FA& fa) {
    return Self::collect(std::forward<F>(f), fa);
  }
};

template <FunctorType FX>
  requires DistributiveType<ElementOf<FX>>
auto distribute(const FX& fx) { return Distributive<ElementOf<FX>>::distribute(fx); }
template <FunctorType FX>
  requires DistributiveType<ElementOf<FX>>
auto distributeM(const FX& fx) { return Distributive<ElementOf<FX>>::distributeM(fx); }

template <class F, FunctorType FA>
auto collect(F&& f, const FA& fa) {
  using GB = std::decay_t<std::invoke_result_t<F&, const ElementOf<FA>&>>;
  static_assert(DistributiveType<GB>, "collect: the function's result has no Distributive table");
  return Distributive<GB>::collect(std::forward<F>(f), fa);
}
template <class F, FunctorType FA>
auto collectM(F&& f, const FA& fa) {
  using GB = std::decay_t<std::invoke_result_t<F&, const ElementOf<FA>&>>;
  static_assert(DistributiveType<GB>, "collectM: the function's result has no Distributive table");
  return Distributive<GB>::collectM(std::forward<F>(f), fa);
}

template <class A>
struct Distributive<Identity<A>> : DistributiveDefaults<Identity<A>> {
  template <class FX>
  static auto distribute(const FX& fx) {
    auto inner = Functor<FX>::fmap([](const Identity<A>& x) -> const A& { return x.value; }, fx);
    return Identity<decltype(inner)>{std::move(inner)};
  }
};

}  // namespace base
