// The shape of a two-parameter type T<A, B>: T<base::Hole, base::Hole>, the key of the
// regrouping and swapping tables.
#pragma once

#include "qxbase/Types.hpp"

namespace Data::Bifunctor::Shape {

template <class T>
struct TwoParameters;
template <template <class, class> class T, class A, class B>
struct TwoParameters<T<A, B>> {
  using type = T<base::Hole, base::Hole>;
};

}  // namespace Data::Bifunctor::Shape
