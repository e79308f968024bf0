// Regrouping of nested two-parameter types: pivolt moves the nesting from the left
// component to the right one, unpivolt moves it back.
//
//   pivolt   P<P<A, B>, C>  ->  P<A, P<B, C>>
//   unpivolt P<A, P<B, C>>  ->  P<P<A, B>, C>
//
// Pivolt<P> is the table of a two-parameter type, keyed by its shape with base::Hole for both
// parameters (Pivolt<std::pair<base::Hole, base::Hole>>); it requires the type's Bifunctor
// table. Instances:
//   std::pair     ((a, b), c) <-> (a, (b, c));
//   base::Either  Left (Left a) <-> Left a, Left (Right b) <-> Right (Left b),
//                 Right c <-> Right (Right c);
//   base::Const   the held value is kept as it is: only the phantom types change.
// Only constructors are examined; components are copied as they are (a base::Lazy component
// keeps its cell and is never forced), nothing is computed or compared.
#pragma once

#include <type_traits>
#include <utility>

#include "Data/Bifunctor/Shape.hpp"
#include "qxbase/Bifunctor.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Types.hpp"

namespace Data::Bifunctor::Pivolt {

template <class P, class Enable = void>
struct Pivolt;

// Marks a Pivolt table and checks that its type has the two-sided mapping it requires.
template <class P>
struct PivoltDefaults {
  static constexpr bool isPivoltTable = true;
  static_assert(base::BifunctorType<P>, "a Pivolt table requires the type's Bifunctor table");
};

template <class P>
concept PivoltType = requires {
  Pivolt<std::remove_cvref_t<P>>::isPivoltTable;
};

template <class P>
using ShapeOf = typename Data::Bifunctor::Shape::TwoParameters<std::remove_cvref_t<P>>::type;

template <class P>
  requires PivoltType<ShapeOf<P>>
auto pivolt(const P& x) { return Pivolt<ShapeOf<P>>::pivolt(x); }
template <class P>
  requires PivoltType<ShapeOf<P>>
auto unpivolt(const P& x) { return Pivolt<ShapeOf<P>>::unpivolt(x); }

}  // namespace Data::Bifunctor::Pivolt

template <>
struct Data::Bifunctor::Pivolt::Pivolt<std::pair<base::Hole, base::Hole>>
    : Data::Bifunctor::Pivolt::PivoltDefaults<std::pair<base::Hole, base::Hole>> {
  template <class A, class B, class C>
  static std::pair<A, std::pair<B, C>> pivolt(const std::pair<std::pair<A, B>, C>& x) {
    return {x.first.first, std::pair<B, C>(x.first.second, x.second)};
  }
  template <class A, class B, class C>
  static std::pair<std::pair<A, B>, C> unpivolt(const std::pair<A, std::pair<B, C>>& x) {
    return {std::pair<A, B>(x.first, x.second.first), x.second.second};
  }
};

template <>
struct Data::Bifunctor::Pivolt::Pivolt<base::Either<base::Hole, base::Hole>>
    : Data::Bifunctor::Pivolt::PivoltDefaults<base::Either<base::Hole, base::Hole>> {
  template <class A, class B, class C>
  static base::Either<A, base::Either<B, C>> pivolt(const base::Either<base::Either<A, B>, C>& x) {
    using R = base::Either<A, base::Either<B, C>>;
    using Inner = base::Either<B, C>;
    if (const auto* l = x.leftValue()) {
      if (const A* a = l->leftValue()) return R(base::Left<A>(*a));
      return R(base::Right<Inner>(Inner(base::Left<B>(*l->rightValue()))));
    }
    return R(base::Right<Inner>(Inner(base::Right<C>(*x.rightValue()))));
  }
  template <class A, class B, class C>
  static base::Either<base::Either<A, B>, C> unpivolt(
      const base::Either<A, base::Either<B, C>>& x) {
    using R = base::Either<base::Either<A, B>, C>;
    using Inner = base::Either<A, B>;
    if (const A* a = x.leftValue()) return R(base::Left<Inner>(Inner(base::Left<A>(*a))));
    const auto& r = *x.rightValue();
    if (const B* b = r.leftValue()) return R(base::Left<Inner>(Inner(base::Right<B>(*b))));
    return R(base::Right<C>(*r.rightValue()));
  }
};

template <>
struct Data::Bifunctor::Pivolt::Pivolt<base::Const<base::Hole, base::Hole>>
    : Data::Bifunctor::Pivolt::PivoltDefaults<base::Const<base::Hole, base::Hole>> {
  template <class A, class B, class C>
  static base::Const<A, base::Const<B, C>> pivolt(const base::Const<base::Const<A, B>, C>& x) {
    return {x.value.value};
  }
  template <class A, class B, class C>
  static base::Const<base::Const<A, B>, C> unpivolt(const base::Const<A, base::Const<B, C>>& x) {
    return {base::Const<A, B>{x.value}};
  }
};
