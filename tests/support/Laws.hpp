// Law checks that every library runs on each of its types, through base's free functions.
// Each check is a RapidCheck property over values drawn from the given generator, reported as
// one GoogleTest failure (with RapidCheck's shrunk counterexample on stderr) when it fails.
// Call each check once per type from a TEST: every call instantiates the property for T.
//
//   checkShowRead(gen, same)      assertReadsBack on each drawn value, and a shown std::vector
//                                 of them reads back; `same` compares values (default ==).
//   assertReadsBack(x, same)      (inside a property) the rendering at every precedence has
//                                 exactly one complete parse, giving x again; readMaybe agrees,
//                                 with white space around the text.
//   checkHashAgreesWithEq(gen)    a copy hashes as the original; two drawn values that compare
//                                 equal hash equal, under the default and under a drawn salt.
//                                 The overload with equalPairs also takes pairs of equal values
//                                 built in different ways.
//   checkOrdAgreesWithEq(gen)     <=> is 0 exactly when ==; <, <=, >, >= and != agree with it;
//                                 swapping the operands reverses it; it is transitive.
//   checkSemigroupAssoc(gen)      sappend is associative; stimes(n, x) is n copies of x; for a
//                                 monoid, mempty is an identity on both sides.
//   checkFunctorLaws(gen, f, g)   fmap(id) is the identity, fmap(f . g) = fmap(f) . fmap(g), and
//                                 as(b, x) = fmap(const b, x). f and g map elements to elements.
//   checkFoldableLaws(gen)        foldr, foldl, foldr_, foldl_, foldMap, foldMap_ and toList see
//                                 the same elements in the same order; length, null and elem
//                                 agree with them.
//   checkTraversableLaws(gen, f)  identity (traverse with Identity gives the structure back);
//                                 naturality into std::optional (traverse with Just . f is
//                                 Just . fmap f; one Nothing makes Nothing); the effects run in
//                                 the order toList gives (a writer collecting the elements);
//                                 sequenceA agrees with traverse.
//   checkRnfForcesFailure(build)  rnf of build(a deferred part that throws) throws it, every
//                                 time; rnf of build(an evaluated part) returns.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "support/Property.hpp"
#include "support/TestTypes.hpp"

namespace testsupport {

// Inside a property: x read back from its rendering at every precedence gives exactly one
// complete parse, the same value by `same`; readMaybe agrees, with white space around the text.
// (Parentheses around the text are not asked for: a type may read without them, as UUIDs do.)
template <class T, class Same = std::equal_to<>>
void assertReadsBack(const T& x, Same same = {}) {
  for (int d : {0, 5, 6, 7, 8, 10, 11}) {
    std::string s;
    base::showsPrec(d, x, s);
    int complete = 0;
    for (const auto& [y, rest] : base::readsPrec<T>(d, s)) {
      if (!rest.empty()) continue;
      ++complete;
      RC_ASSERT((same(y, x)));
    }
    if (complete != 1)
      RC_FAIL("precedence " + std::to_string(d) + ": " + std::to_string(complete) + " parses of " +
              s);
  }
  const auto r = base::readMaybe<T>(" " + base::show(x) + "\n");
  RC_ASSERT((r.has_value()));
  RC_ASSERT((same(*r, x)));
}

template <class T, class Same = std::equal_to<>>
void checkShowRead(const rc::Gen<T>& gen, Same same = {}) {
  expectProperty("read of show is the identity", [gen, same] {
    const T x = *gen;
    assertReadsBack(x, same);
    const std::vector<T> xs{x, *gen};
    const auto back = base::readMaybe<std::vector<T>>(base::show(xs));
    RC_ASSERT((back.has_value()));
    RC_ASSERT((back->size() == xs.size()));
    for (std::size_t i = 0; i < xs.size(); ++i) RC_ASSERT((same((*back)[i], xs[i])));
  });
}

template <class T>
void checkHashAgreesWithEq(const rc::Gen<T>& gen) {
  expectProperty("equal values hash equal", [gen] {
    const T x = *gen;
    const T y = *gen;
    const auto salt = *rc::gen::arbitrary<std::int64_t>();
    const T copy = x;
    RC_ASSERT((base::hash(copy) == base::hash(x)));
    RC_ASSERT((base::hashWithSalt(salt, copy) == base::hashWithSalt(salt, x)));
    if (x == y) {
      RC_ASSERT((base::hash(x) == base::hash(y)));
      RC_ASSERT((base::hashWithSalt(salt, x) == base::hashWithSalt(salt, y)));
    }
  });
}

// As above, and every pair from equalPairs (two equal values built in different ways) compares
// equal and hashes equal.
template <class T>
void checkHashAgreesWithEq(const rc::Gen<T>& gen, const rc::Gen<std::pair<T, T>>& equalPairs) {
  checkHashAgreesWithEq(gen);
  expectProperty("values built differently hash equal", [equalPairs] {
    const auto [x, y] = *equalPairs;
    const auto salt = *rc::gen::arbitrary<std::int64_t>();
    RC_ASSERT((x == y));
    RC_ASSERT((base::hash(x) == base::hash(y)));
    RC_ASSERT((base::hashWithSalt(salt, x) == base::hashWithSalt(salt, y)));
  });
}

template <class T>
void checkOrdAgreesWithEq(const rc::Gen<T>& gen) {
  expectProperty("ordering agrees with equality", [gen] {
    const T x = *gen;
    const T y = *gen;
    const T z = *gen;
    RC_ASSERT((x == x));
    RC_ASSERT((std::is_eq(x <=> x)));
    const auto c = x <=> y;
    RC_ASSERT((std::is_eq(c) == (x == y)));
    RC_ASSERT(((x != y) == !(x == y)));
    RC_ASSERT(((x < y) == std::is_lt(c)));
    RC_ASSERT(((x <= y) == std::is_lteq(c)));
    RC_ASSERT(((x > y) == std::is_gt(c)));
    RC_ASSERT(((x >= y) == std::is_gteq(c)));
    const auto r = y <=> x;
    RC_ASSERT((std::is_lt(r) == std::is_gt(c)));
    RC_ASSERT((std::is_gt(r) == std::is_lt(c)));
    RC_ASSERT((std::is_eq(r) == std::is_eq(c)));
    if (x <= y && y <= z) RC_ASSERT((x <= z));
    if (x == y && y == z) RC_ASSERT((x == z));
  });
}

template <class T>
void checkSemigroupAssoc(const rc::Gen<T>& gen) {
  expectProperty("sappend is associative", [gen] {
    const T a = *gen;
    const T b = *gen;
    const T c = *gen;
    RC_ASSERT((base::sappend(base::sappend(a, b), c) == base::sappend(a, base::sappend(b, c))));
    const int n = *rc::gen::inRange(1, 5);
    T copies = a;
    for (int i = 1; i < n; ++i) copies = base::sappend(a, copies);
    RC_ASSERT((base::stimes(n, a) == copies));
    if constexpr (base::MonoidType<T>) {
      RC_ASSERT((base::mappend(base::mempty<T>(), a) == a));
      RC_ASSERT((base::mappend(a, base::mempty<T>()) == a));
    }
  });
}

template <class FA, class F, class G>
void checkFunctorLaws(const rc::Gen<FA>& gen, F f, G g) {
  using A = base::ElementOf<FA>;
  static_assert(std::is_same_v<std::decay_t<std::invoke_result_t<F&, const A&>>, A> &&
                    std::is_same_v<std::decay_t<std::invoke_result_t<G&, const A&>>, A>,
                "the law functions map elements to elements of the same type");
  expectProperty("functor laws", [gen, f, g] {
    const FA x = *gen;
    RC_ASSERT((base::fmap([](const A& a) { return a; }, x) == x));
    RC_ASSERT(
        (base::fmap([&](const A& a) { return f(g(a)); }, x) == base::fmap(f, base::fmap(g, x))));
    RC_ASSERT((base::as(7, x) == base::fmap([](const A&) { return 7; }, x)));
  });
}

template <class TA>
void checkFoldableLaws(const rc::Gen<TA>& gen) {
  using A = base::ElementOf<TA>;
  using V = std::vector<A>;
  expectProperty("foldable folds agree", [gen] {
    const TA t = *gen;
    const V elems = base::toList(t).toVector();
    RC_ASSERT((base::length(t) == elems.size()));
    RC_ASSERT((base::null(t) == elems.empty()));
    const V right = base::foldr(
        [](const A& a, const base::Lazy<V>& rest) {
          V out{a};
          const V& more = rest.force();
          out.insert(out.end(), more.begin(), more.end());
          return out;
        },
        V{}, t);
    RC_ASSERT((right == elems));
    const V left = base::foldl(
        [](const base::Lazy<V>& acc, const A& a) {
          V out = acc.force();
          out.push_back(a);
          return out;
        },
        V{}, t);
    RC_ASSERT((left == elems));
    const V strictRight = base::foldr_(
        [](const A& a, V acc) {
          acc.insert(acc.begin(), a);
          return acc;
        },
        V{}, t);
    RC_ASSERT((strictRight == elems));
    const V strictLeft = base::foldl_(
        [](V acc, const A& a) {
          acc.push_back(a);
          return acc;
        },
        V{}, t);
    RC_ASSERT((strictLeft == elems));
    const auto one = [](const A& a) { return V{a}; };
    RC_ASSERT((base::foldMap(one, t) == elems));
    RC_ASSERT((base::foldMap_(one, t) == elems));
    for (const A& a : elems) RC_ASSERT((base::elem(a, t)));
  });
}

template <class TA, class F>
void checkTraversableLaws(const rc::Gen<TA>& gen, F f) {
  using A = base::ElementOf<TA>;
  expectProperty("traversable laws", [gen, f] {
    const TA t = *gen;
    RC_ASSERT((base::traverse([](const A& a) { return base::Identity<A>{a}; }, t) ==
               base::Identity<TA>{t}));
    RC_ASSERT((base::traverse([&](const A& a) { return std::optional<A>(f(a)); }, t) ==
               std::optional<TA>(base::fmap(f, t))));
    const std::vector<A> elems = base::toList(t).toVector();
    using Writer = std::pair<std::vector<A>, A>;
    RC_ASSERT((base::traverse([](const A& a) { return Writer({a}, a); }, t) ==
               (std::pair<std::vector<A>, TA>(elems, t))));
    if (!elems.empty()) {
      const A chosen = elems[*rc::gen::inRange<std::size_t>(0, elems.size())];
      RC_ASSERT((base::traverse(
                     [&](const A& a) { return a == chosen ? std::nullopt : std::optional<A>(a); },
                     t) == std::nullopt));
    }
    RC_ASSERT((base::sequenceA(base::fmap([](const A& a) { return std::optional<A>(a); }, t)) ==
               std::optional<TA>(t)));
  });
}

// build(part) makes a value holding part somewhere inside, not yet evaluated.
template <class Part = int, class Build>
void checkRnfForcesFailure(Build build) {
  const auto bad = build(failing<Part>());
  EXPECT_THROW(base::rnf(bad), Boom);
  EXPECT_THROW(base::rnf(bad), Boom) << "a failed deep evaluation fails again";
  const auto good = build(base::Lazy<Part>::defer([] { return Part{}; }));
  EXPECT_NO_THROW(base::rnf(good));
}

}  // namespace testsupport
