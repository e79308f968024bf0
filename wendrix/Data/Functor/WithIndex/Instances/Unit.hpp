// The indexed tables of the one-element containers base::Solo<A> and base::Tagged<T, A>: the
// index is the unit value, and f is called exactly once.
//   imap        Solo holding f(unit, x); Tagged: f(unit, x) under the same tag
//   ifoldMap    f(unit, x) itself (the monoid is not used); ifoldMap_: mempty <> f(unit, x)
//   ifoldr, ifoldr_   f(unit, x, z);   ifoldl, ifoldl_   f(unit, z, x)
//   itraverse   the context's fmap of the wrapping over f(unit, x)
// The lazy folds hand z to f as an evaluated base::Lazy. The new element of imap is computed
// at once, as base's mapping of these containers does.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "qxbase/Functor.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Types.hpp"
#include "qxbase/WithIndex.hpp"

namespace Data::Functor::WithIndex::Instances::detail {

// The folds of a container holding exactly one element, reached by Get.
template <class TA, class Get>
struct OneElementFolds : base::FoldableWithIndexDefaults<TA> {
  using Index = base::Unit;
  template <class F>
  static auto ifoldMap(F&& f, const TA& t) {
    return std::invoke(f, base::unit, Get{}(t));
  }
  template <class F>
  static auto ifoldMap_(F&& f, const TA& t) {
    using M = std::decay_t<std::invoke_result_t<F&, const base::Unit&, decltype(Get{}(t))>>;
    return base::Monoid<M>::mappend(base::Monoid<M>::mempty(),
                                    std::invoke(f, base::unit, Get{}(t)));
  }
  template <class B, class F>
  static B ifoldr(F&& f, B z, const TA& t) {
    return std::invoke(f, base::unit, Get{}(t), base::Lazy<B>(std::move(z)));
  }
  template <class B, class F>
  static B ifoldr_(F&& f, B z, const TA& t) {
    return std::invoke(f, base::unit, Get{}(t), std::move(z));
  }
  template <class B, class F>
  static B ifoldl(F&& f, B z, const TA& t) {
    return std::invoke(f, base::unit, base::Lazy<B>(std::move(z)), Get{}(t));
  }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const TA& t) {
    return std::invoke(f, base::unit, std::move(z), Get{}(t));
  }
};

struct SoloValue {
  template <class A>
  const A& operator()(const base::Solo<A>& s) const noexcept {
    return s.value;
  }
};
struct TaggedValue {
  template <class T, class A>
  const A& operator()(const base::Tagged<T, A>& t) const noexcept {
    return t.value;
  }
};

}  // namespace Data::Functor::WithIndex::Instances::detail

template <class A>
struct base::FunctorWithIndex<base::Solo<A>> : base::FunctorWithIndexDefaults<base::Solo<A>> {
  using Index = base::Unit;
  template <class F>
  static auto imap(F&& f, const base::Solo<A>& s) {
    using B = std::decay_t<std::invoke_result_t<F&, const base::Unit&, const A&>>;
    return base::Solo<B>{std::invoke(f, base::unit, s.value)};
  }
};
template <class A>
struct base::FoldableWithIndex<base::Solo<A>>
    : Data::Functor::WithIndex::Instances::detail::OneElementFolds<
          base::Solo<A>, Data::Functor::WithIndex::Instances::detail::SoloValue> {};
template <class A>
struct base::TraversableWithIndex<base::Solo<A>>
    : base::TraversableWithIndexDefaults<base::Solo<A>> {
  template <class F>
  static auto itraverse(F&& f, const base::Solo<A>& s) {
    using GB = std::decay_t<std::invoke_result_t<F&, const base::Unit&, const A&>>;
    using B = base::ElementOf<GB>;
    return base::fmap([](const B& b) { return base::Solo<B>{b}; },
                      std::invoke(f, base::unit, s.value));
  }
};

template <class T, class A>
struct base::FunctorWithIndex<base::Tagged<T, A>>
    : base::FunctorWithIndexDefaults<base::Tagged<T, A>> {
  using Index = base::Unit;
  template <class F>
  static auto imap(F&& f, const base::Tagged<T, A>& t) {
    using B = std::decay_t<std::invoke_result_t<F&, const base::Unit&, const A&>>;
    return base::Tagged<T, B>{std::invoke(f, base::unit, t.value)};
  }
};
template <class T, class A>
struct base::FoldableWithIndex<base::Tagged<T, A>>
    : Data::Functor::WithIndex::Instances::detail::OneElementFolds<
          base::Tagged<T, A>, Data::Functor::WithIndex::Instances::detail::TaggedValue> {};
template <class T, class A>
struct base::TraversableWithIndex<base::Tagged<T, A>>
    : base::TraversableWithIndexDefaults<base::Tagged<T, A>> {
  template <class F>
  static auto itraverse(F&& f, const base::Tagged<T, A>& t) {
    using GB = std::decay_t<std::invoke_result_t<F&, const base::Unit&, const A&>>;
    using B = base::ElementOf<GB>;
    return base::fmap([](const B& b) { return base::Tagged<T, B>{b}; },
                      std::invoke(f, base::unit, t.value));
  }
};
