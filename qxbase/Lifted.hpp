// Lifted equality, ordering, hashing and deep evaluation: the operation of a container type
// F<A> with the element operation given as a callable, so F<A> and F<B> compare under any
// relation of their elements.
//   liftEq(eq, a, b)              eq(const A&, const B&) -> bool; a and b have the same shape
//                                 and eq holds pairwise. Stops at the first difference.
//   liftCompare(cmp, a, b)        cmp(const A&, const B&) -> an ordering; the container's own
//                                 order (<=>) with cmp in place of the elements' <=>.
//   liftHashWithSalt(h, s, x)     h(std::int64_t salt, const A&) -> std::int64_t; the type's
//                                 hashWithSalt with h in place of the elements' hashing.
//   liftRnf(r, x)                 r(const A&) on every element, after evaluating it; other
//                                 parts deep-evaluated with rnf.
// With the elements' own ==, <=>, hashWithSalt and rnf they give the container's ==, <=>,
// hashWithSalt and rnf (a vector of bytes, which hashes its bytes in one run, is the one
// exception: liftHashWithSalt mixes its elements one by one).
// Tables Eq1, Ord1, Hashable1, NFData1, each deriving from its XDefaults (which declares the
// marker the concept Eq1Type, ... tests). The element is the last type argument: pairs, Either
// and These lift over their second component.
// Instances: std::optional, std::vector, std::pair, base::List, base::NonEmpty, base::Either,
// base::These, base::Proxy, base::Tagged, base::Solo, base::Compose, base::Product, base::Sum;
// the hash map and hash set register theirs beside their types.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Either.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/These.hpp"

namespace base {

// Lifts equality, ordering, hashing and deep evaluation of a container over a callable that
// handles its elements. The free functions pick a table by the container's type and pass the
// callable on as an lvalue, so one object, with any state it has, serves every element. Each table
// walks its container's structure, uses the first component's own operations where there is one,
// and calls back for the elements. Hashing threads a salt through the parts in order, while
// equality and ordering stop as soon as the result is known. Nested containers wrap the callable
// in a lambda that applies the inner table.
template <class X, class Enable = void>
struct Eq1;
// Like the other three primary templates, this is declared but not defined. Naming a member of an
// unregistered type's table is therefore a substitution failure, which turns the matching concept
// false instead of stopping compilation.
template <class X, class Enable = void>
struct Ord1;
template <class X, class Enable = void>
struct Hashable1;
// The Enable parameter stays void in ordinary specialisations; it leaves room for a partial
// specialisation that is switched on by a condition on X.
template <class X, class Enable = void>
struct NFData1;

// A specialisation that does not derive from this, or declare the marker itself, leaves Eq1Type
// false, and the constrained liftEq below then rejects the type even if its table has a working
// liftEq.
template <class X>
struct Eq1Defaults {
  static constexpr bool isEq1Table = true;
};
template <class X>
struct Ord1Defaults {
  static constexpr bool isOrd1Table = true;
};
template <class X>
struct Hashable1Defaults {
  static constexpr bool isHashable1Table = true;
};
template <class X>
struct NFData1Defaults {
  static constexpr bool isNFData1Table = true;
};

// References and const are stripped first, so a deduced type such as const std::vector<int>& finds
// the same table as the plain vector. Only the marker is tested, not the signatures of the table's
// functions.
template <class X>
concept Eq1Type = requires {
  Eq1<std::remove_cvref_t<X>>::isEq1Table;
};
template <class X>
concept Ord1Type = requires {
  Ord1<std::remove_cvref_t<X>>::isOrd1Table;
};
template <class X>
concept Hashable1Type = requires {
  Hashable1<std::remove_cvref_t<X>>::isHashable1Table;
};
template <class X>
concept NFData1Type = requires {
  NFData1<std::remove_cvref_t<X>>::isNFData1Table;
};

// Only X selects the table; Y is deduced freely so that b may hold another element type. Elements
// of a are always the first argument of eq, so eq need not be symmetric or accept its arguments
// swapped. The forwarding reference lets callers pass a temporary lambda, which becomes an lvalue
// here because the tables take Eq&.
template <class Eq, Eq1Type X, class Y>
bool liftEq(Eq&& eq, const X& a, const Y& b) {
  return Eq1<X>::liftEq(eq, a, b);
}
// The return type is whatever ordering category the table computes, so a cmp that yields
// std::partial_ordering makes the whole result partial.
template <class Cmp, Ord1Type X, class Y>
auto liftCompare(Cmp&& cmp, const X& a, const Y& b) {
  return Ord1<X>::liftCompare(cmp, a, b);
}
// The value returned by h is used as the salt for whatever follows, so h has to mix s into its
// result; an h that ignores s would discard everything hashed before that element.
template <class H, Hashable1Type X>
std::int64_t liftHashWithSalt(H&& h, std::int64_t s, const X& x) {
  return Hashable1<X>::liftHashWithSalt(h, s, x);
}
template <class R, NFData1Type X>
void liftRnf(R&& r, const X& x) {
  NFData1<X>::liftRnf(r, x);
}

namespace detail {

// The ordering category of cmp on A and B, joined with the others given.
template <class Cmp, class A, class B, class... More>
using Lift1Ordering = std::common_comparison_category_t<
    std::strong_ordering, std::decay_t<std::invoke_result_t<Cmp&, const A&, const B&>>, More...>;

// Element by element over two ranges, stopping at the first difference.
template <class Eq, class RA, class RB>
bool liftEqRange(Eq& eq, const RA& a, const RB& b) {
  // For a base::List, begin and ++ force the spine and * forces the element. Two unbounded lists
  // that differ are thus settled at the first difference, while two equal unbounded ones never
  // finish.
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j)
    if (!std::invoke(eq, *i, *j)) return false;
  // The loop also ends when just one side runs out, so both must be at their end: [1,2] against
  // [1,2,3] leaves j on the 3 and gives false.
  return i == a.end() && j == b.end();
}

// Lexicographic: the first unequal pair decides, else the shorter range is less.
template <class O, class Cmp, class RA, class RB>
O liftCompareRange(Cmp& cmp, const RA& a, const RB& b) {
  // O is supplied by the caller because it can't be deduced from the arguments, and it has to be a
  // type that every result of cmp converts to.
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j)
    if (const O o = std::invoke(cmp, *i, *j); o != 0) return o;
  // At least one side is exhausted here. For [1,2] against [1,2,3] this is false <=> true, which
  // is less; when both have ended it is false <=> false, which is equal.
  return O((i != a.end()) <=> (j != b.end()));
}

// Each element through h, then the count, as containers hash.
template <class H, class R>
std::int64_t liftHashRange(H& h, std::int64_t s, const R& xs) {
  // Elements [x, y] with salt s give mixWord(h(h(s, x), y), 2). The count keeps nested boundaries
  // apart: without it [[1],[2]] and [[1,2],[]] would both feed just 1 and then 2 to the hash. An
  // empty range still mixes in a 0.
  std::uint64_t n = 0;
  for (const auto& x : xs) {
    s = std::invoke(h, s, x);
    ++n;
  }
  return mixWord(s, n);
}

// The lifted operation of the type X, as a callable over X's values, for nested containers.
template <class X, class Eq>
auto liftedEq(Eq& eq) {
  // The lambda keeps a reference to eq, so it must not outlive the caller's callable; the Compose
  // tables use it only within one call. The second parameter is generic because the inner
  // container on the right may have a different element type.
  return [&eq](const X& a, const auto& b) { return Eq1<X>::liftEq(eq, a, b); };
}
template <class X, class Cmp>
auto liftedCompare(Cmp& cmp) {
  return [&cmp](const X& a, const auto& b) { return Ord1<X>::liftCompare(cmp, a, b); };
}
template <class X, class H>
auto liftedHash(H& h) {
  // The salt parameter comes first, matching how the tables invoke h, so an outer table can use
  // this lambda just like an element hash.
  return [&h](std::int64_t s, const X& x) { return Hashable1<X>::liftHashWithSalt(h, s, x); };
}
template <class X, class R>
auto liftedRnf(R& r) {
  return [&r](const X& x) { NFData1<X>::liftRnf(r, x); };
}

}  // namespace detail

// ---- Sequences: std::vector, base::List, base::NonEmpty ------------------------------------

namespace detail {
// One base serves all four tables. Member templates are instantiated only when called, so using
// Eq1 of a vector asks nothing of its elements' ordering or hashing. X needs begin and end, and
// the comparison also needs ElementOf for both sides.
template <class X>
struct SequenceLifted : Eq1Defaults<X>, Ord1Defaults<X>, Hashable1Defaults<X>, NFData1Defaults<X> {
  template <class Eq, class Y>
  static bool liftEq(Eq& eq, const X& a, const Y& b) {
    return detail::liftEqRange(eq, a, b);
  }
  template <class Cmp, class Y>
  static auto liftCompare(Cmp& cmp, const X& a, const Y& b) {
    // The category is worked out from cmp's result on the two element types. std::strong_ordering
    // is the neutral member of the join, so it leaves a weaker category unchanged; a cmp returning
    // something that isn't a comparison category, such as int, doesn't compile here.
    return detail::liftCompareRange<Lift1Ordering<Cmp, ElementOf<X>, ElementOf<Y>>>(cmp, a, b);
  }
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const X& x) {
    return detail::liftHashRange(h, s, x);
  }
  template <class R>
  static void liftRnf(R& r, const X& x) {
    // Dereferencing a List iterator forces the element before r receives it, so even an r that
    // does nothing evaluates the whole spine and each element's outer value. The walk is a loop,
    // so its own stack use does not grow with length.
    for (const auto& e : x) std::invoke(r, e);
  }
};
}  // namespace detail

template <class A, class Alloc>
struct Eq1<std::vector<A, Alloc>> : detail::SequenceLifted<std::vector<A, Alloc>> {};
template <class A, class Alloc>
struct Ord1<std::vector<A, Alloc>> : detail::SequenceLifted<std::vector<A, Alloc>> {};
template <class A, class Alloc>
struct Hashable1<std::vector<A, Alloc>> : detail::SequenceLifted<std::vector<A, Alloc>> {};
template <class A, class Alloc>
struct NFData1<std::vector<A, Alloc>> : detail::SequenceLifted<std::vector<A, Alloc>> {};

// List iterators are forward iterators over const elements, which is all the shared range loops
// need; no size is asked for, since that would walk the whole spine beforehand.
template <class A>
struct Eq1<List<A>> : detail::SequenceLifted<List<A>> {};
template <class A>
struct Ord1<List<A>> : detail::SequenceLifted<List<A>> {};
template <class A>
struct Hashable1<List<A>> : detail::SequenceLifted<List<A>> {};
template <class A>
struct NFData1<List<A>> : detail::SequenceLifted<List<A>> {};

template <class A>
struct Eq1<NonEmpty<A>> : detail::SequenceLifted<NonEmpty<A>> {};
template <class A>
struct Ord1<NonEmpty<A>> : detail::SequenceLifted<NonEmpty<A>> {};
template <class A>
struct Hashable1<NonEmpty<A>> : detail::SequenceLifted<NonEmpty<A>> {};
template <class A>
struct NFData1<NonEmpty<A>> : detail::SequenceLifted<NonEmpty<A>> {};

// ---- std::optional: nothing before any present value ---------------------------------------

namespace detail {
// Presence is settled before any element is touched, so the callable runs only when there is a
// value to give it.
template <class X>
struct OptionalLifted : Eq1Defaults<X>, Ord1Defaults<X>, Hashable1Defaults<X>, NFData1Defaults<X> {
  template <class Eq, class Y>
  static bool liftEq(Eq& eq, const X& a, const Y& b) {
    if (a.has_value() != b.has_value()) return false;
    // Both sides have the same presence at this point, so a present a guarantees that *b is valid,
    // and two empty optionals are equal without calling eq.
    return !a || static_cast<bool>(std::invoke(eq, *a, *b));
  }
  template <class Cmp, class Y>
  static auto liftCompare(Cmp& cmp, const X& a, const Y& b) {
    using O = Lift1Ordering<Cmp, ElementOf<X>, ElementOf<Y>>;
    if (a && b) return O(std::invoke(cmp, *a, *b));
    // Reached when at least one side is empty: empty against present is false <=> true, hence
    // less, and two empties are equal.
    return O(a.has_value() <=> b.has_value());
  }
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const X& x) {
    // The tag goes in before the value, so an empty optional hashes as mixWord(s, 0) and a present
    // v as h(mixWord(s, 1), v). The tags must match those of the optional's own hashWithSalt for
    // the two to agree.
    return x ? std::invoke(h, mixWord(s, 1), *x) : mixWord(s, 0);
  }
  template <class R>
  static void liftRnf(R& r, const X& x) {
    if (x) std::invoke(r, *x);
  }
};
}  // namespace detail

template <class A>
struct Eq1<std::optional<A>> : detail::OptionalLifted<std::optional<A>> {};
template <class A>
struct Ord1<std::optional<A>> : detail::OptionalLifted<std::optional<A>> {};
template <class A>
struct Hashable1<std::optional<A>> : detail::OptionalLifted<std::optional<A>> {};
template <class A>
struct NFData1<std::optional<A>> : detail::OptionalLifted<std::optional<A>> {};

// ---- std::pair: the first component with its own operations --------------------------------

template <std::equality_comparable E, class A>
struct Eq1<std::pair<E, A>> : Eq1Defaults<std::pair<E, A>> {
  template <class Eq, class B>
  static bool liftEq(Eq& eq, const std::pair<E, A>& a, const std::pair<E, B>& b) {
    return a.first == b.first && static_cast<bool>(std::invoke(eq, a.second, b.second));
  }
};
template <std::three_way_comparable E, class A>
struct Ord1<std::pair<E, A>> : Ord1Defaults<std::pair<E, A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp& cmp, const std::pair<E, A>& a, const std::pair<E, B>& b) {
    using O = detail::Lift1Ordering<Cmp, A, B, std::compare_three_way_result_t<E>>;
    // The category joins E's own with cmp's. With an int first component and a cmp that returns
    // std::partial_ordering, O is partial and the strong result c is widened on return. When c is
    // not equal, cmp isn't called.
    if (const auto c = a.first <=> b.first; c != 0) return O(c);
    return O(std::invoke(cmp, a.second, b.second));
  }
};
template <HashableType E, class A>
struct Hashable1<std::pair<E, A>> : Hashable1Defaults<std::pair<E, A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const std::pair<E, A>& x) {
    // The hash of the first component becomes the salt for the second, so the order of the
    // components affects the result.
    return std::invoke(h, base::hashWithSalt(s, x.first), x.second);
  }
};
template <NFDataType E, class A>
struct NFData1<std::pair<E, A>> : NFData1Defaults<std::pair<E, A>> {
  template <class R>
  static void liftRnf(R& r, const std::pair<E, A>& x) {
    // The first component is fully evaluated before r runs; if that evaluation throws, r is never
    // called.
    base::rnf(x.first);
    std::invoke(r, x.second);
  }
};

// ---- base::Either: Left values with their own operations, Left before Right ----------------

template <std::equality_comparable E, class A>
struct Eq1<Either<E, A>> : Eq1Defaults<Either<E, A>> {
  template <class Eq, class B>
  static bool liftEq(Eq& eq, const Either<E, A>& a, const Either<E, B>& b) {
    // This check must come first: the dereferences below rely on both sides holding the same
    // alternative, because leftValue yields null on a Right.
    if (a.isLeft() != b.isLeft()) return false;
    if (a.isLeft()) return *a.leftValue() == *b.leftValue();
    return static_cast<bool>(std::invoke(eq, *a.rightValue(), *b.rightValue()));
  }
};
template <std::three_way_comparable E, class A>
struct Ord1<Either<E, A>> : Ord1Defaults<Either<E, A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp& cmp, const Either<E, A>& a, const Either<E, B>& b) {
    using O = detail::Lift1Ordering<Cmp, A, B, std::compare_three_way_result_t<E>>;
    // A Left against a Right is false <=> true, which is less whatever values they hold.
    if (a.isLeft() != b.isLeft()) return O(a.isRight() <=> b.isRight());
    if (a.isLeft()) return O(*a.leftValue() <=> *b.leftValue());
    return O(std::invoke(cmp, *a.rightValue(), *b.rightValue()));
  }
};
template <HashableType E, class A>
struct Hashable1<Either<E, A>> : Hashable1Defaults<Either<E, A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const Either<E, A>& x) {
    // The tags 0 and 1 separate the alternatives, so a Left and a Right holding the same value
    // start from different salts.
    if (const E* e = x.leftValue()) return base::hashWithSalt(mixWord(s, 0), *e);
    return std::invoke(h, mixWord(s, 1), *x.rightValue());
  }
};
template <NFDataType E, class A>
struct NFData1<Either<E, A>> : NFData1Defaults<Either<E, A>> {
  template <class R>
  static void liftRnf(R& r, const Either<E, A>& x) {
    if (const E* e = x.leftValue())
      base::rnf(*e);
    else
      std::invoke(r, *x.rightValue());
  }
};

// ---- base::These: constructor order This, That, These; first values with their own ---------

template <std::equality_comparable E, class A>
struct Eq1<These<E, A>> : Eq1Defaults<These<E, A>> {
  template <class Eq, class B>
  static bool liftEq(Eq& eq, const These<E, A>& a, const These<E, B>& b) {
    // Agreement on both flags means the same constructor, since neither flag set means both values
    // are present. The pointers of b can then be dereferenced wherever those of a are non-null.
    if (a.isThis() != b.isThis() || a.isThat() != b.isThat()) return false;
    if (a.here() && !(*a.here() == *b.here())) return false;
    return !a.there() || static_cast<bool>(std::invoke(eq, *a.there(), *b.there()));
  }
};
template <std::three_way_comparable E, class A>
struct Ord1<These<E, A>> : Ord1Defaults<These<E, A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp& cmp, const These<E, A>& a, const These<E, B>& b) {
    using O = detail::Lift1Ordering<Cmp, A, B, std::compare_three_way_result_t<E>>;
    // The constructor outranks the values: This(9) against That(1) compares 0 with 1 and is less.
    // Past this line both sides have the same parts.
    if (const auto c = kind(a) <=> kind(b); c != 0) return O(c);
    if (a.here())
      if (const auto c = *a.here() <=> *b.here(); c != 0) return O(c);
    // With two first values already found equal, the second values decide if there are any; two
    // This values have none and fall through to equal.
    if (a.there()) return O(std::invoke(cmp, *a.there(), *b.there()));
    return O(std::strong_ordering::equal);
  }

 private:
  template <class T>
  static int kind(const T& t) {
    // These numbers fix the order of the constructors and agree with the tags 0, 1 and 2 used for
    // hashing below.
    return t.isThis() ? 0 : t.isThat() ? 1 : 2;
  }
};
template <HashableType E, class A>
struct Hashable1<These<E, A>> : Hashable1Defaults<These<E, A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const These<E, A>& x) {
    if (x.isThis()) return base::hashWithSalt(mixWord(s, 0), *x.here());
    if (x.isThat()) return std::invoke(h, mixWord(s, 1), *x.there());
    // With both values present, the tag 2, the first value and then the second are chained through
    // the salt, so h sees a salt that already depends on the first.
    return std::invoke(h, base::hashWithSalt(mixWord(s, 2), *x.here()), *x.there());
  }
};
template <NFDataType E, class A>
struct NFData1<These<E, A>> : NFData1Defaults<These<E, A>> {
  template <class R>
  static void liftRnf(R& r, const These<E, A>& x) {
    if (x.here()) base::rnf(*x.here());
    if (x.there()) std::invoke(r, *x.there());
  }
};

// ---- base::Proxy: no element, all equal ----------------------------------------------------

template <class A>
struct Eq1<Proxy<A>> : Eq1Defaults<Proxy<A>> {
  // The callable is accepted only to keep the common signature and is never invoked.
  template <class Eq, class B>
  static bool liftEq(Eq&, Proxy<A>, Proxy<B>) noexcept {
    return true;
  }
};
template <class A>
struct Ord1<Proxy<A>> : Ord1Defaults<Proxy<A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp&, Proxy<A>, Proxy<B>) noexcept {
    // Although cmp isn't called, its result type on A and B is still needed to name the category,
    // so it must be invocable on those types.
    return detail::Lift1Ordering<Cmp, A, B>(std::strong_ordering::equal);
  }
};
template <class A>
struct Hashable1<Proxy<A>> : Hashable1Defaults<Proxy<A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H&, std::int64_t s, Proxy<A>) noexcept {
    // Mixing a constant keeps the result dependent on the salt while giving equal hashes to all
    // proxies under the same salt, in line with their equality.
    return mixWord(s, 0);
  }
};
template <class A>
struct NFData1<Proxy<A>> : NFData1Defaults<Proxy<A>> {
  template <class R>
  static void liftRnf(R&, Proxy<A>) noexcept {}
};

// ---- One held value: base::Tagged, base::Solo ----------------------------------------------

namespace detail {
// The wrapper adds no tag or count of its own, so hashing a wrapped value gives exactly h(s,
// value).
template <class X>
struct SingleLifted : Eq1Defaults<X>, Ord1Defaults<X>, Hashable1Defaults<X>, NFData1Defaults<X> {
  template <class Eq, class Y>
  static bool liftEq(Eq& eq, const X& a, const Y& b) {
    return static_cast<bool>(std::invoke(eq, a.value, b.value));
  }
  template <class Cmp, class Y>
  static auto liftCompare(Cmp& cmp, const X& a, const Y& b) {
    return Lift1Ordering<Cmp, ElementOf<X>, ElementOf<Y>>(std::invoke(cmp, a.value, b.value));
  }
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const X& x) {
    return std::invoke(h, s, x.value);
  }
  template <class R>
  static void liftRnf(R& r, const X& x) {
    std::invoke(r, x.value);
  }
};
}  // namespace detail

// Tag takes no part in any of the operations; only the held value reaches the callable.
template <class Tag, class A>
struct Eq1<Tagged<Tag, A>> : detail::SingleLifted<Tagged<Tag, A>> {};
template <class Tag, class A>
struct Ord1<Tagged<Tag, A>> : detail::SingleLifted<Tagged<Tag, A>> {};
template <class Tag, class A>
struct Hashable1<Tagged<Tag, A>> : detail::SingleLifted<Tagged<Tag, A>> {};
template <class Tag, class A>
struct NFData1<Tagged<Tag, A>> : detail::SingleLifted<Tagged<Tag, A>> {};

template <class A>
struct Eq1<Solo<A>> : detail::SingleLifted<Solo<A>> {};
template <class A>
struct Ord1<Solo<A>> : detail::SingleLifted<Solo<A>> {};
template <class A>
struct Hashable1<Solo<A>> : detail::SingleLifted<Solo<A>> {};
template <class A>
struct NFData1<Solo<A>> : detail::SingleLifted<Solo<A>> {};

// ---- base::Compose: the outer lifted operation over the inner one --------------------------
// (The lifted tables of Compose, Product and Sum exist where those of their parts do.)

template <class F, class G, class A>
  requires Eq1Type<Rebind<F, Rebind<G, A>>> && Eq1Type<Rebind<G, A>>
struct Eq1<Compose<F, G, A>> : Eq1Defaults<Compose<F, G, A>> {
  template <class Eq, class B>
  static bool liftEq(Eq& eq, const Compose<F, G, A>& a, const Compose<F, G, B>& b) {
    // For an optional of vectors, the optional's table checks presence and calls inner on the two
    // vectors, which in turn calls eq on their elements. inner has to be a named variable because
    // the tables take the callable by non-const lvalue reference, which a temporary can't bind to.
    auto inner = detail::liftedEq<Rebind<G, A>>(eq);
    return Eq1<Rebind<F, Rebind<G, A>>>::liftEq(inner, a.value, b.value);
  }
};
template <class F, class G, class A>
  requires Ord1Type<Rebind<F, Rebind<G, A>>> && Ord1Type<Rebind<G, A>>
struct Ord1<Compose<F, G, A>> : Ord1Defaults<Compose<F, G, A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp& cmp, const Compose<F, G, A>& a, const Compose<F, G, B>& b) {
    // The inner ordering is what the outer table sees as its element comparison, so its category
    // carries outward without being named here.
    auto inner = detail::liftedCompare<Rebind<G, A>>(cmp);
    return Ord1<Rebind<F, Rebind<G, A>>>::liftCompare(inner, a.value, b.value);
  }
};
template <class F, class G, class A>
  requires Hashable1Type<Rebind<F, Rebind<G, A>>> && Hashable1Type<Rebind<G, A>>
struct Hashable1<Compose<F, G, A>> : Hashable1Defaults<Compose<F, G, A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const Compose<F, G, A>& x) {
    // For a present vector [x] inside an optional, the steps are mixWord(s, 1), then h with x,
    // then mixWord with the count 1: each layer adds its own structure around the elements.
    auto inner = detail::liftedHash<Rebind<G, A>>(h);
    return Hashable1<Rebind<F, Rebind<G, A>>>::liftHashWithSalt(inner, s, x.value);
  }
};
template <class F, class G, class A>
  requires NFData1Type<Rebind<F, Rebind<G, A>>> && NFData1Type<Rebind<G, A>>
struct NFData1<Compose<F, G, A>> : NFData1Defaults<Compose<F, G, A>> {
  template <class R>
  static void liftRnf(R& r, const Compose<F, G, A>& x) {
    // The outer table reaches each inner container and hands it to this lambda, which runs r over
    // the elements.
    auto inner = detail::liftedRnf<Rebind<G, A>>(r);
    NFData1<Rebind<F, Rebind<G, A>>>::liftRnf(inner, x.value);
  }
};

// ---- base::Product: the first part, then the second ----------------------------------------

template <class F, class G, class A>
  requires Eq1Type<Rebind<F, A>> && Eq1Type<Rebind<G, A>>
struct Eq1<Product<F, G, A>> : Eq1Defaults<Product<F, G, A>> {
  template <class Eq, class B>
  static bool liftEq(Eq& eq, const Product<F, G, A>& a, const Product<F, G, B>& b) {
    // && skips the second part once the first differs, which matters when the second is costly or
    // unbounded. Both parts get the same eq because they hold the same element type.
    return Eq1<Rebind<F, A>>::liftEq(eq, a.first, b.first) &&
           Eq1<Rebind<G, A>>::liftEq(eq, a.second, b.second);
  }
};
template <class F, class G, class A>
  requires Ord1Type<Rebind<F, A>> && Ord1Type<Rebind<G, A>>
struct Ord1<Product<F, G, A>> : Ord1Defaults<Product<F, G, A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp& cmp, const Product<F, G, A>& a, const Product<F, G, B>& b) {
    using O = detail::Lift1Ordering<Cmp, A, B>;
    // The first part decides unless it compares equal; an unordered result is also != 0 and is
    // returned without looking at the second part.
    if (const O c = Ord1<Rebind<F, A>>::liftCompare(cmp, a.first, b.first); c != 0) return c;
    return O(Ord1<Rebind<G, A>>::liftCompare(cmp, a.second, b.second));
  }
};
template <class F, class G, class A>
  requires Hashable1Type<Rebind<F, A>> && Hashable1Type<Rebind<G, A>>
struct Hashable1<Product<F, G, A>> : Hashable1Defaults<Product<F, G, A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const Product<F, G, A>& x) {
    // The inner call is an argument, so the first part is hashed before the second, and its result
    // is the second's salt. No tag is added, as both parts are always present.
    return Hashable1<Rebind<G, A>>::liftHashWithSalt(
        h, Hashable1<Rebind<F, A>>::liftHashWithSalt(h, s, x.first), x.second);
  }
};
template <class F, class G, class A>
  requires NFData1Type<Rebind<F, A>> && NFData1Type<Rebind<G, A>>
struct NFData1<Product<F, G, A>> : NFData1Defaults<Product<F, G, A>> {
  template <class R>
  static void liftRnf(R& r, const Product<F, G, A>& x) {
    // Parts are evaluated in the order in which they are compared and hashed.
    NFData1<Rebind<F, A>>::liftRnf(r, x.first);
    NFData1<Rebind<G, A>>::liftRnf(r, x.second);
  }
};

// ---- base::Sum: InL before InR, then the part ----------------------------------------------

template <class F, class G, class A>
  requires Eq1Type<Rebind<F, A>> && Eq1Type<Rebind<G, A>>
struct Eq1<Sum<F, G, A>> : Eq1Defaults<Sum<F, G, A>> {
  template <class Eq, class B>
  static bool liftEq(Eq& eq, const Sum<F, G, A>& a, const Sum<F, G, B>& b) {
    // Once the sides agree, the matching pointer is non-null in both values, so the dereferences
    // below are valid.
    if (a.isInL() != b.isInL()) return false;
    if (a.isInL()) return Eq1<Rebind<F, A>>::liftEq(eq, *a.inL(), *b.inL());
    return Eq1<Rebind<G, A>>::liftEq(eq, *a.inR(), *b.inR());
  }
};
template <class F, class G, class A>
  requires Ord1Type<Rebind<F, A>> && Ord1Type<Rebind<G, A>>
struct Ord1<Sum<F, G, A>> : Ord1Defaults<Sum<F, G, A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp& cmp, const Sum<F, G, A>& a, const Sum<F, G, B>& b) {
    using O = detail::Lift1Ordering<Cmp, A, B>;
    // InL against InR is false <=> true, which is less, whatever the parts contain.
    if (a.isInL() != b.isInL()) return O(a.isInR() <=> b.isInR());
    if (a.isInL()) return O(Ord1<Rebind<F, A>>::liftCompare(cmp, *a.inL(), *b.inL()));
    return O(Ord1<Rebind<G, A>>::liftCompare(cmp, *a.inR(), *b.inR()));
  }
};
template <class F, class G, class A>
  requires Hashable1Type<Rebind<F, A>> && Hashable1Type<Rebind<G, A>>
struct Hashable1<Sum<F, G, A>> : Hashable1Defaults<Sum<F, G, A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const Sum<F, G, A>& x) {
    // The tag separates the sides even when F and G are the same container: equal parts held as
    // InL and InR continue from mixWord(s, 0) and mixWord(s, 1).
    if (const auto* l = x.inL())
      return Hashable1<Rebind<F, A>>::liftHashWithSalt(h, mixWord(s, 0), *l);
    return Hashable1<Rebind<G, A>>::liftHashWithSalt(h, mixWord(s, 1), *x.inR());
  }
};
template <class F, class G, class A>
  requires NFData1Type<Rebind<F, A>> && NFData1Type<Rebind<G, A>>
struct NFData1<Sum<F, G, A>> : NFData1Defaults<Sum<F, G, A>> {
  template <class R>
  static void liftRnf(R& r, const Sum<F, G, A>& x) {
    // A null from inL means the value is an InR, so just one of the two tables runs.
    if (const auto* l = x.inL())
      NFData1<Rebind<F, A>>::liftRnf(r, *l);
    else
      NFData1<Rebind<G, A>>::liftRnf(r, *x.inR());
  }
};

}  // namespace base
