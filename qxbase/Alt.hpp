// Choice without the applicative unit: basic choice (Alt) and choice with an empty case
// (Plus). They serve containers that can choose between two values of theirs but have no
// pure, or no empty (a non-empty list appends, but has no empty list).
//
// Alt<FA> (requires Functor):
//   alt(a, b)        choice; the same free function as the Alternative choice (<|>), which
//                    it serves for containers that have no Alternative table; required;
//   some(v), many(v) one-or-more and zero-or-more repetitions: those of the container's
//                    Alternative table (a container without one has none).
// Plus<FA> (requires Alt):
//   zero<F<A>>()     the empty container; required.
// AltFromAlternative / PlusFromAlternative fill a table from the Alternative table.
// Instances: std::optional, std::vector, base::List (Alt and Plus, as their Alternative),
// base::NonEmpty (Alt only: append).
#pragma once

#include <optional>
#include <type_traits>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Semigroup.hpp"

namespace base {

template <class FA, class Enable = void>
struct Alt;
template <class FA, class Enable = void>
struct Plus;

template <class FA>
concept AltType = FunctorType<FA> && requires {
  Alt<std::remove_cvref_t<FA>>::isAltTable;
};
template <class FA>
concept PlusType = AltType<FA> && requires {
  Plus<std::remove_cvref_t<FA>>::isPlusTable;
};

template <class FA, class Self = Alt<FA>>
struct AltDefaults {
  static constexpr bool isAltTable = true;

  static auto some(const FA& v) { return Alternative<FA>::some(v); }
  static auto many(const FA& v) { return Alternative<FA>::many(v); }
};
template <class FA, class Self = Plus<FA>>
struct PlusDefaults {
  static constexpr bool isPlusTable = true;
};

template <class FA>
struct AltFromAlternative : AltDefaults<FA> {
  static FA alt(const FA& a, const FA& b) { return Alternative<FA>::alt(a, b); }
};
template <class FA>
struct PlusFromAlternative : PlusDefaults<FA> {
  static FA zero() { return Alternative<FA>::empty(); }
};

// ---- Free functions: for containers without an Alternative table ---------------------------

template <AltType FA>
  requires(!AlternativeType<FA>)
FA alt(const FA& a, const FA& b) { return Alt<FA>::alt(a, b); }
template <AltType FA>
  requires(!AlternativeType<FA>)
auto some(const FA& v) { return Alt<FA>::some(v); }
template <AltType FA>
  requires(!AlternativeType<FA>)
auto many(const FA& v) { return Alt<FA>::many(v); }

template <class FA>
  requires PlusType<FA> FA zero() { return Plus<FA>::zero(); }

// ---- Instances -----------------------------------------------------------------------------

template <class A>
struct Alt<std::optional<A>> : AltFromAlternative<std::optional<A>> {};
template <class A>
struct Plus<std::optional<A>> : PlusFromAlternative<std::optional<A>> {};

template <class A, class Alloc>
struct Alt<std::vector<A, Alloc>> : AltFromAlternative<std::vector<A, Alloc>> {};
template <class A, class Alloc>
struct Plus<std::vector<A, Alloc>> : PlusFromAlternative<std::vector<A, Alloc>> {};

template <class A>
struct Alt<List<A>> : AltFromAlternative<List<A>> {};
template <class A>
struct Plus<List<A>> : PlusFromAlternative<List<A>> {};

template <class A>
struct Alt<NonEmpty<A>> : AltDefaults<NonEmpty<A>> {
  static NonEmpty<A> alt(const NonEmpty<A>& a, const NonEmpty<A>& b) {
    return Semigroup<NonEmpty<A>>::sappend(a, b);
  }
};

}  // namespace base
