// The arrow interfaces over an arrow type Arr of a Category:
//   Arrow<Arr>        pureArrow<Arr>(g) (g on Arr's input type made an arrow), first<C>(k),
//                     second<C>(k), split(k1, k2) (***), fanout(k1, k2) (&&&);
//   ArrowChoice<Arr>  left<D>(k), right<D>(k), splitChoice(k1, k2) (+++), fanin(k1, k2) (|||);
//   ArrowLoop<Arr>    loop(k): k's second output fed back as its second input;
//   ArrowApply<Arr>   applyArrow<Arr>(): the arrow that runs the Arr paired with its input.
// Products are std::pair, choices base::Either. ArrowDefaults gives first, second and fanout
// from split and pureArrow; ArrowChoiceDefaults gives right, splitChoice and fanin from left.
#pragma once

#include <type_traits>
#include <utility>

#include "Control/Category.hpp"
#include "qxbase/Either.hpp"

namespace Control::Arrow {

template <class Arr, class Enable = void>
struct Arrow;
template <class Arr, class Enable = void>
struct ArrowChoice;
template <class Arr, class Enable = void>
struct ArrowLoop;
template <class Arr, class Enable = void>
struct ArrowApply;

template <class Arr>
concept ArrowType = Control::Category::CategoryType<Arr> && requires {
  Arrow<std::remove_cvref_t<Arr>>::isArrowTable;
};
template <class Arr>
concept ArrowChoiceType = ArrowType<Arr> && requires {
  ArrowChoice<std::remove_cvref_t<Arr>>::isArrowChoiceTable;
};
template <class Arr>
concept ArrowLoopType = ArrowType<Arr> && requires {
  ArrowLoop<std::remove_cvref_t<Arr>>::isArrowLoopTable;
};
template <class Arr>
concept ArrowApplyType = ArrowType<Arr> && requires {
  ArrowApply<std::remove_cvref_t<Arr>>::isArrowApplyTable;
};

template <ArrowType Arr, class G>
auto pureArrow(G&& g) {
  return Arrow<Arr>::pureArrow(std::forward<G>(g));
}
template <class C, ArrowType K>
auto first(const K& k) {
  return Arrow<K>::template first<C>(k);
}
template <class C, ArrowType K>
auto second(const K& k) {
  return Arrow<K>::template second<C>(k);
}
template <ArrowType K1, class K2>
auto split(const K1& k1, const K2& k2) {
  return Arrow<K1>::split(k1, k2);
}
template <ArrowType K1, class K2>
auto fanout(const K1& k1, const K2& k2) {
  return Arrow<K1>::fanout(k1, k2);
}
template <class D, ArrowChoiceType K>
auto left(const K& k) {
  return ArrowChoice<K>::template left<D>(k);
}
template <class D, ArrowChoiceType K>
auto right(const K& k) {
  return ArrowChoice<K>::template right<D>(k);
}
template <ArrowChoiceType K1, class K2>
auto splitChoice(const K1& k1, const K2& k2) {
  return ArrowChoice<K1>::splitChoice(k1, k2);
}
template <ArrowChoiceType K1, class K2>
auto fanin(const K1& k1, const K2& k2) {
  return ArrowChoice<K1>::fanin(k1, k2);
}
template <ArrowLoopType K>
auto loop(const K& k) {
  return ArrowLoop<K>::loop(k);
}
template <ArrowApplyType Arr>
auto applyArrow() {
  return ArrowApply<Arr>::applyArrow();
}

// Arr<A, B> names its input and output as Arr::Input and Arr::Output, and Arr::To<X, Y> is
// the arrow of the same family from X to Y.
template <class Arr>
struct ArrowDefaults {
  static constexpr bool isArrowTable = true;

  // first k = k *** id
  template <class C, class K>
  static auto first(const K& k) {
    using Id = typename K::template To<C, C>;
    return Arrow<K>::split(k, Control::Category::id<Id>());
  }
  // second k = id *** k
  template <class C, class K>
  static auto second(const K& k) {
    using Id = typename K::template To<C, C>;
    return Arrow<Id>::split(Control::Category::id<Id>(), k);
  }
  // k1 &&& k2 = (k1 *** k2) after the arrow that pairs a value with itself.
  template <class K1, class K2>
  static auto fanout(const K1& k1, const K2& k2) {
    using A = typename K1::Input;
    auto dup = Arrow<K1>::pureArrow([](const A& a) { return std::pair<A, A>(a, a); });
    return Control::Category::compose(Arrow<K1>::split(k1, k2), dup);
  }
};

namespace detail {
struct Mirror {
  template <class X, class Y>
  base::Either<Y, X> operator()(const base::Either<X, Y>& e) const {
    return e.either([](const X& x) { return base::Either<Y, X>(base::Right<X>(x)); },
                    [](const Y& y) { return base::Either<Y, X>(base::Left<Y>(y)); });
  }
};
}  // namespace detail

template <class Arr>
struct ArrowChoiceDefaults {
  static constexpr bool isArrowChoiceTable = true;

  // right k = id +++ k
  template <class D, class K>
  static auto right(const K& k) {
    using Id = typename K::template To<D, D>;
    return ArrowChoice<Id>::splitChoice(Control::Category::id<Id>(), k);
  }
  // k1 +++ k2: left k1, swap sides, left k2, swap back, in that order.
  template <class K1, class K2>
  static auto splitChoice(const K1& k1, const K2& k2) {
    using A = typename K1::Input;
    using B = typename K1::Output;
    using C = typename K2::Input;
    using D = typename K2::Output;
    auto l1 = ArrowChoice<K1>::template left<C>(k1);  // Either<A, C> -> Either<B, C>
    auto l2 = ArrowChoice<K2>::template left<B>(k2);  // Either<C, B> -> Either<D, B>
    using S1 = typename K1::template To<base::Either<B, C>, base::Either<B, C>>;
    using S2 = typename K1::template To<base::Either<D, B>, base::Either<D, B>>;
    auto m1 = Arrow<S1>::pureArrow(detail::Mirror{});
    auto m2 = Arrow<S2>::pureArrow(detail::Mirror{});
    (void)sizeof(A);
    return Control::Category::compose(
        m2, Control::Category::compose(l2, Control::Category::compose(m1, l1)));
  }
  // k1 ||| k2 = (k1 +++ k2), then take the value out of either side.
  template <class K1, class K2>
  static auto fanin(const K1& k1, const K2& k2) {
    using B = typename K1::Output;
    auto both = ArrowChoice<K1>::splitChoice(k1, k2);
    using E = typename decltype(both)::Output;
    using U = typename K1::template To<E, E>;
    auto untag = Arrow<U>::pureArrow([](const E& e) {
      return e.either([](const B& b) { return b; }, [](const B& b) { return b; });
    });
    return Control::Category::compose(untag, both);
  }
};

}  // namespace Control::Arrow
