// Two one-field wrappers that add no storage: base::Identity<A> holds an A and nothing else;
// base::Const<C, A> holds a C and only names an element type A that it never holds. Both
// compare, order, hash and deep-evaluate as the value they hold, so each of those tables
// exists only where the held type has its own.
#pragma once

#include <compare>
#include <string>

#include "qxbase/Interop.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Show.hpp"

namespace base {

template <class A>
struct Identity {
  A value;

  const A& runIdentity() const noexcept { return value; }

  friend bool operator==(const Identity&, const Identity&) = default;
  friend auto operator<=>(const Identity&, const Identity&) = default;
};

template <class A>
Identity(A) -> Identity<A>;

template <class C, class A>
struct Const {
  C value;

  const C& getConst() const noexcept { return value; }

  friend bool operator==(const Const&, const Const&) = default;
  friend auto operator<=>(const Const&, const Const&) = default;
};

template <HashableType A>
struct Hashable<Identity<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Identity<A>& x) {
    return base::hashWithSalt(s, x.value);
  }
};
template <HashableType C, class A>
struct Hashable<Const<C, A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Const<C, A>& x) {
    return base::hashWithSalt(s, x.value);
  }
};

template <NFDataType A>
struct NFData<Identity<A>> {
  static void rnf(const Identity<A>& x) { base::rnf(x.value); }
};
template <NFDataType C, class A>
struct NFData<Const<C, A>> {
  static void rnf(const Const<C, A>& x) { base::rnf(x.value); }
};

// The constructor applied to the held value, "Identity 3" and "Const 3" (parenthesised above
// precedence 10, the value at 11).
template <ShowType A>
struct Show<Identity<A>> : ShowDefaults<Identity<A>> {
  static void showsPrec(int d, const Identity<A>& x, std::string& out) {
    base::showsUnaryWith(ShowsPrecFn{}, "Identity", d, x.value, out);
  }
};
template <ShowType C, class A>
struct Show<Const<C, A>> : ShowDefaults<Const<C, A>> {
  static void showsPrec(int d, const Const<C, A>& x, std::string& out) {
    base::showsUnaryWith(ShowsPrecFn{}, "Const", d, x.value, out);
  }
};

template <class A>
inline constexpr bool enableInterop<Identity<A>> = true;
template <class C, class A>
inline constexpr bool enableInterop<Const<C, A>> = true;

}  // namespace base
