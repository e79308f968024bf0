// Law checks of the combining tables (Applicative, Apply, Monad, Bind, Alternative, Alt, Plus)
// over containers of int, as RapidCheck properties reported as one GoogleTest failure each
// (see support/Laws.hpp).
//
//   checkApplicativeLaws(gen, observe)
//                               pure id <*> v is v; pure f <*> v is fmap f v; pure k and pure 2
//                               combine to pure (k + 2), compared through observe (by default
//                               the first elements of a foldable container, since a zipping
//                               container's pure is unbounded, and a container without Foldable
//                               as it is); liftA2 is fmap then ap; apRight and apLeft keep one
//                               side's values. Where the type has an Apply table, liftF2,
//                               apply, applyRight and applyLeft agree with their Applicative
//                               forms.
//   checkMonadLaws(gen, k, g)   return_ a >>= k is k a; m >>= return_ is m; bind is
//                               associative; then is bind ignoring the value; join of fmap k
//                               is bind, and chain is bind where the type has a Bind table.
//                               k and g map an int to a container of int.
//   checkAlternativeLaws(gen)   alt is associative with empty as identity on both sides; the
//                               Alt and Plus forms agree where the type has those tables.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <functional>
#include <type_traits>

#include "qxbase/Alt.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Types.hpp"
#include "support/Laws.hpp"

namespace testsupport {

namespace detail {
// What the homomorphism law compares of two containers that may be unbounded: the first
// elements of a foldable one, a container without Foldable as it is.
struct FirstElements {
  template <class FA>
  auto operator()(const FA& x) const {
    if constexpr (base::FoldableType<FA>)
      return base::toList(x).take(8).toVector();
    else
      return x;
  }
};
}  // namespace detail

template <class FA, class Observe = detail::FirstElements>
void checkApplicativeLaws(const rc::Gen<FA>& gen, Observe observe = {}) {
  static_assert(std::is_same_v<base::ElementOf<FA>, int>, "drawn containers hold ints");
  using H = base::Rebind<FA, base::Hole>;
  expectProperty("applicative laws", [gen, observe] {
    const FA u = *gen;
    const FA v = *gen;
    const int k = *rc::gen::inRange(-3, 4);
    const auto add = [](int a, int b) { return a + b; };
    RC_ASSERT((base::ap(base::pure<H>(std::function<int(int)>([](int x) { return x; })), v) == v));
    RC_ASSERT((base::ap(base::pure<H>(std::function<int(int)>([k](int x) { return x * 2 + k; })),
                        v) == base::fmap([k](int x) { return x * 2 + k; }, v)));
    RC_ASSERT((observe(base::liftA2(add, base::pure<H>(k), base::pure<H>(2))) ==
               observe(base::pure<H>(k + 2))));
    const auto curried = base::fmap(
        [add](int a) { return std::function<int(int)>([=](int b) { return add(a, b); }); }, u);
    RC_ASSERT((base::liftA2(add, u, v) == base::ap(curried, v)));
    RC_ASSERT((base::apRight(u, v) == base::liftA2([](int, int b) { return b; }, u, v)));
    RC_ASSERT((base::apLeft(u, v) == base::liftA2([](int a, int) { return a; }, u, v)));
    if constexpr (base::ApplyType<FA>) {
      RC_ASSERT((base::liftF2(add, u, v) == base::liftA2(add, u, v)));
      RC_ASSERT((base::apply(curried, v) == base::ap(curried, v)));
      RC_ASSERT((base::applyRight(u, v) == base::apRight(u, v)));
      RC_ASSERT((base::applyLeft(u, v) == base::apLeft(u, v)));
    }
  });
}

template <class MA, class K, class G>
void checkMonadLaws(const rc::Gen<MA>& gen, K k, G g) {
  static_assert(std::is_same_v<base::ElementOf<MA>, int>, "drawn containers hold ints");
  static_assert(std::is_same_v<std::decay_t<std::invoke_result_t<K&, int>>, MA> &&
                    std::is_same_v<std::decay_t<std::invoke_result_t<G&, int>>, MA>,
                "the law functions map an int to a container of int");
  using H = base::Rebind<MA, base::Hole>;
  expectProperty("monad laws", [gen, k, g] {
    const MA m = *gen;
    const MA n = *gen;
    const int a = *rc::gen::inRange(-3, 4);
    RC_ASSERT((base::bind(base::return_<H>(a), k) == k(a)));
    RC_ASSERT((base::bind(m, [](int x) { return base::return_<H>(x); }) == m));
    RC_ASSERT((base::bind(base::bind(m, k), g) ==
               base::bind(m, [&](int x) { return base::bind(k(x), g); })));
    RC_ASSERT((base::then(m, n) == base::bind(m, [&](int) { return n; })));
    if constexpr (base::BindType<MA>) {
      RC_ASSERT((base::chain(m, k) == base::bind(m, k)));
      RC_ASSERT((base::join(base::fmap(k, m)) == base::bind(m, k)));
    }
  });
}

template <class FA>
void checkAlternativeLaws(const rc::Gen<FA>& gen) {
  expectProperty("alternative laws", [gen] {
    const FA a = *gen;
    const FA b = *gen;
    const FA c = *gen;
    RC_ASSERT((base::alt(base::alt(a, b), c) == base::alt(a, base::alt(b, c))));
    RC_ASSERT((base::alt(base::empty<FA>(), a) == a));
    RC_ASSERT((base::alt(a, base::empty<FA>()) == a));
    if constexpr (base::AltType<FA>) {
      RC_ASSERT((base::Alt<FA>::alt(a, b) == base::alt(a, b)));
    }
    if constexpr (base::PlusType<FA>) {
      RC_ASSERT((base::zero<FA>() == base::empty<FA>()));
    }
  });
}

}  // namespace testsupport
