// Monoid wrappers: one-field types that pick a way of combining their value.
//   Any            bool, combined with ||, identity false;
//   All            bool, combined with &&, identity true;
//   First<A>       std::optional<A>, the leftmost present value, identity absent;
//   Last<A>        std::optional<A>, the rightmost present value, identity absent;
//   Additive<A>    A, combined with +, identity A(0);
//   Multiplicative<A>  A, combined with *, identity A(1).
// (The functor sum and product already hold the names Sum and Product.)
// Any, All and First decide a combination from the left operand alone where they can: their
// mappendLazy leaves the right operand unforced then, and their `absorbs` says so, so a fold
// over a lazy list stops at the first deciding element.
// Each compares, orders, hashes and deep-evaluates as its value, and renders as a record:
// "Any {getAny = True}", "First {getFirst = Just 1}", "Additive {getAdditive = 3}"; reading
// accepts the same form. Each of those tables exists only where the value's type has it (for
// First and Last, the optional value's). The combining tables of Additive<A> and
// Multiplicative<A> exist only where A adds (multiplies) to an A, and their identities only
// where an A is made from the number 0 (1).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "qxbase/Hash.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"

namespace base {

struct Any {
  using Inner = bool;
  static constexpr std::string_view conName = "Any", fieldName = "getAny";
  bool value = false;
  bool getAny() const noexcept { return value; }
  friend auto operator<=>(const Any&, const Any&) = default;
};
struct All {
  using Inner = bool;
  static constexpr std::string_view conName = "All", fieldName = "getAll";
  bool value = true;
  bool getAll() const noexcept { return value; }
  friend auto operator<=>(const All&, const All&) = default;
};
template <class A>
struct First {
  using Inner = std::optional<A>;
  static constexpr std::string_view conName = "First", fieldName = "getFirst";
  std::optional<A> value;
  const std::optional<A>& getFirst() const noexcept { return value; }
  friend bool operator==(const First&, const First&) = default;
  friend auto operator<=>(const First&, const First&) = default;
};
template <class A>
struct Last {
  using Inner = std::optional<A>;
  static constexpr std::string_view conName = "Last", fieldName = "getLast";
  std::optional<A> value;
  const std::optional<A>& getLast() const noexcept { return value; }
  friend bool operator==(const Last&, const Last&) = default;
  friend auto operator<=>(const Last&, const Last&) = default;
};
template <class A>
struct Additive {
  using Inner = A;
  static constexpr std::string_view conName = "Additive", fieldName = "getAdditive";
  A value;
  const A& getAdditive() const noexcept { return value; }
  friend bool operator==(const Additive&, const Additive&) = default;
  friend auto operator<=>(const Additive&, const Additive&) = default;
};
template <class A>
struct Multiplicative {
  using Inner = A;
  static constexpr std::string_view conName = "Multiplicative", fieldName = "getMultiplicative";
  A value;
  const A& getMultiplicative() const noexcept { return value; }
  friend bool operator==(const Multiplicative&, const Multiplicative&) = default;
  friend auto operator<=>(const Multiplicative&, const Multiplicative&) = default;
};

namespace detail {
template <class W>
inline constexpr bool isMonoidWrapper = false;
template <>
inline constexpr bool isMonoidWrapper<Any> = true;
template <>
inline constexpr bool isMonoidWrapper<All> = true;
template <class A>
inline constexpr bool isMonoidWrapper<First<A>> = true;
template <class A>
inline constexpr bool isMonoidWrapper<Last<A>> = true;
template <class A>
inline constexpr bool isMonoidWrapper<Additive<A>> = true;
template <class A>
inline constexpr bool isMonoidWrapper<Multiplicative<A>> = true;

// A table for the wrappers whose left operand may decide: `decides(a)` means a <> x is a.
template <class W, bool (*decides)(const W&)>
struct DecidingMonoid : MonoidDefaults<W> {
  static W mappendLazy(const W& a, const Lazy<W>& b) {
    return decides(a) ? a : Semigroup<W>::sappend(a, b.force());
  }
  static bool absorbs(const W& a) { return decides(a); }
};
inline bool anyDecides(const Any& a) { return a.value; }
inline bool allDecides(const All& a) { return !a.value; }
template <class A>
bool firstDecides(const First<A>& a) {
  return a.value.has_value();
}

// The element operations of Additive<A> and Multiplicative<A>: the sum (product) of two As as
// an A, and the identity A(0) (A(1)) made from a number.
template <class A>
concept Adds = requires(const A& a) {
  A(a + a);
};
template <class A>
concept Multiplies = requires(const A& a) {
  A(a * a);
};
template <class A>
concept FromNumber = std::is_constructible_v<A, int>;
}  // namespace detail

template <>
struct Semigroup<Any> : SemigroupDefaults<Any> {
  static Any sappend(const Any& a, const Any& b) { return Any{a.value || b.value}; }
};
template <>
struct Monoid<Any> : detail::DecidingMonoid<Any, &detail::anyDecides> {
  static Any mempty() { return Any{false}; }
};

template <>
struct Semigroup<All> : SemigroupDefaults<All> {
  static All sappend(const All& a, const All& b) { return All{a.value && b.value}; }
};
template <>
struct Monoid<All> : detail::DecidingMonoid<All, &detail::allDecides> {
  static All mempty() { return All{true}; }
};

template <class A>
struct Semigroup<First<A>> : SemigroupDefaults<First<A>> {
  static First<A> sappend(const First<A>& a, const First<A>& b) { return a.value ? a : b; }
};
template <class A>
struct Monoid<First<A>> : detail::DecidingMonoid<First<A>, &detail::firstDecides<A>> {
  static First<A> mempty() { return First<A>{}; }
};

// The right operand decides whenever it is present, so it is always forced.
template <class A>
struct Semigroup<Last<A>> : SemigroupDefaults<Last<A>> {
  static Last<A> sappend(const Last<A>& a, const Last<A>& b) { return b.value ? b : a; }
};
template <class A>
struct Monoid<Last<A>> : MonoidDefaults<Last<A>> {
  static Last<A> mempty() { return Last<A>{}; }
};

template <detail::Adds A>
struct Semigroup<Additive<A>> : SemigroupDefaults<Additive<A>> {
  static Additive<A> sappend(const Additive<A>& a, const Additive<A>& b) {
    return Additive<A>{A(a.value + b.value)};
  }
};
template <class A>
  requires detail::Adds<A> && detail::FromNumber<A>
struct Monoid<Additive<A>> : MonoidDefaults<Additive<A>> {
  static Additive<A> mempty() { return Additive<A>{A(0)}; }
};

template <detail::Multiplies A>
struct Semigroup<Multiplicative<A>> : SemigroupDefaults<Multiplicative<A>> {
  static Multiplicative<A> sappend(const Multiplicative<A>& a, const Multiplicative<A>& b) {
    return Multiplicative<A>{A(a.value * b.value)};
  }
};
template <class A>
  requires detail::Multiplies<A> && detail::FromNumber<A>
struct Monoid<Multiplicative<A>> : MonoidDefaults<Multiplicative<A>> {
  static Multiplicative<A> mempty() { return Multiplicative<A>{A(1)}; }
};

// ---- Value tables shared by the wrappers -----------------------------------------------------

template <class W>
struct Show<W, std::enable_if_t<detail::isMonoidWrapper<W> && ShowType<typename W::Inner>>>
    : ShowDefaults<W> {
  static void showsPrec(int d, const W& w, std::string& out) {
    base::showRecord(d, out, W::conName, base::showField(W::fieldName, w.value));
  }
};
template <class W>
struct Read<W, std::enable_if_t<detail::isMonoidWrapper<W> && ReadType<typename W::Inner>>>
    : ReadDefaults<W> {
  static read::Parser<W> readPrec() {
    static const base::NoDestroy<read::Parser<W>> p(read::record(
        W::conName, [](typename W::Inner v) { return W{std::move(v)}; },
        read::field(W::fieldName, base::readPrec<typename W::Inner>())));
    return *p;
  }
};
template <class W>
struct Hashable<W,
                std::enable_if_t<detail::isMonoidWrapper<W> && HashableType<typename W::Inner>>> {
  static std::int64_t hashWithSalt(std::int64_t s, const W& w) {
    return base::hashWithSalt(s, w.value);
  }
};
template <class W>
struct NFData<W, std::enable_if_t<detail::isMonoidWrapper<W> && NFDataType<typename W::Inner>>> {
  static void rnf(const W& w) { base::rnf(w.value); }
};

template <>
inline constexpr bool enableInterop<Any> = true;
template <>
inline constexpr bool enableInterop<All> = true;
template <class A>
inline constexpr bool enableInterop<First<A>> = true;
template <class A>
inline constexpr bool enableInterop<Last<A>> = true;
template <class A>
inline constexpr bool enableInterop<Additive<A>> = true;
template <class A>
inline constexpr bool enableInterop<Multiplicative<A>> = true;

}  // namespace base
