// Combining (Semigroup: sappend, sconcat, stimes) and combining with an identity (Monoid:
// mempty, mappend, mconcat). Each is a table of operations specialised per type; the free
// functions base::sappend, ... dispatch to it. A table derives from SemigroupDefaults /
// MonoidDefaults, which give every operation but sappend and mempty:
//   sconcat  x1 <> (x2 <> (... <> xn)), nested to the right (computed from the last element);
//   stimes   n copies of x by repeated doubling; n <= 0 is a broken contract with the text
//            "stimes: positive multiplier expected";
//   mappend  sappend;
//   mconcat  x1 <> (x2 <> (... <> mempty)), nested to the right.
// mappendLazy(a, b) combines with the right operand deferred (a Lazy): forcing by default.
// Instances: Unit, std::string, std::vector, base::List, base::NonEmpty (Semigroup only), and
// std::optional<A> for any Semigroup A (absent is the identity).
#pragma once

#include <concepts>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Types.hpp"

namespace base {

template <class A, class Enable = void>
struct Semigroup;
template <class A, class Enable = void>
struct Monoid;

template <class A>
concept SemigroupType = requires(const A& a) {
  { Semigroup<A>::sappend(a, a) } -> std::convertible_to<A>;
};
template <class A>
concept MonoidType = SemigroupType<A> && requires {
  { Monoid<A>::mempty() } -> std::convertible_to<A>;
};

template <class A, class Self = Semigroup<A>>
struct SemigroupDefaults {
  static A sconcat(const NonEmpty<A>& xs) {
    std::vector<const A*> items;
    for (const A& x : xs) items.push_back(&x);
    A acc = *items.back();
    for (auto it = items.rbegin() + 1; it != items.rend(); ++it) acc = Self::sappend(**it, acc);
    return acc;
  }

  template <class N>
  static A stimes(const N& n, const A& x) {
    if (!(N(0) < n)) raise("stimes: positive multiplier expected");
    // Binary method: every partial result is a power of x, so the grouping is immaterial.
    std::optional<A> acc;
    A power = x;
    N k = n;
    for (;;) {
      if (k % N(2) != N(0)) acc = acc ? Self::sappend(*acc, power) : power;
      k = k / N(2);
      if (k == N(0)) break;
      power = Self::sappend(power, power);
    }
    return std::move(*acc);
  }
};

template <class A, class Self = Monoid<A>>
struct MonoidDefaults {
  static A mappend(const A& a, const A& b) { return Semigroup<A>::sappend(a, b); }

  static A mconcat(const List<A>& xs) {
    return xs.foldr_([](const A& x, A acc) { return Self::mappend(x, acc); }, Self::mempty());
  }
};

template <SemigroupType A>
A sappend(const A& a, const A& b) {
  return Semigroup<A>::sappend(a, b);
}
template <SemigroupType A>
A sconcat(const NonEmpty<A>& xs) {
  return Semigroup<A>::sconcat(xs);
}
template <class N, SemigroupType A>
A stimes(const N& n, const A& x) {
  return Semigroup<A>::stimes(n, x);
}

template <MonoidType A>
A mempty() {
  return Monoid<A>::mempty();
}
template <MonoidType A>
A mappend(const A& a, const A& b) {
  return Monoid<A>::mappend(a, b);
}
template <MonoidType A>
A mconcat(const List<A>& xs) {
  return Monoid<A>::mconcat(xs);
}
// mconcat over any finite input range of monoid values.
template <std::ranges::input_range R>
  requires(!isList<R> && MonoidType<std::ranges::range_value_t<R>>)
auto mconcat(const R& xs) {
  using A = std::ranges::range_value_t<R>;
  return Monoid<A>::mconcat(List<A>::fromRange(xs));
}

// a <> b with b deferred: the table's own mappendLazy when it has one (a wrapper such as Any
// returns a without forcing b when a already decides the result), else mappend with b
// forced. A table may also say, through `static bool absorbs(const A& a)`, that a <> x is a
// for every x; the lazy containers' foldMap then stops at the first such image, in a loop.
template <MonoidType A>
A mappendLazy(const A& a, const Lazy<A>& b) {
  if constexpr (requires { Monoid<A>::mappendLazy(a, b); })
    return Monoid<A>::mappendLazy(a, b);
  else
    return Monoid<A>::mappend(a, b.force());
}
template <class A>
concept AbsorbingMonoid = MonoidType<A> && requires(const A& a) {
  { Monoid<A>::absorbs(a) } -> std::convertible_to<bool>;
};

// Repetition for a monoid: mempty for 0, n copies for n > 0; a negative count is a broken
// contract ("stimesMonoid: negative multiplier").
template <class N, MonoidType A>
A stimesMonoid(const N& n, const A& x) {
  if (n < N(0)) raise("stimesMonoid: negative multiplier");
  if (n == N(0)) return Monoid<A>::mempty();
  return SemigroupDefaults<A>::stimes(n, x);
}

// Repetition for a monoid whose x <> x is x: mempty for 0, x itself for n > 0, without
// combining anything; a negative count is a broken contract
// ("stimesIdempotentMonoid: negative multiplier").
template <class N, MonoidType A>
A stimesIdempotentMonoid(const N& n, const A& x) {
  if (n < N(0)) raise("stimesIdempotentMonoid: negative multiplier");
  if (n == N(0)) return Monoid<A>::mempty();
  return x;
}

// ---- Instances -----------------------------------------------------------------------------

template <>
struct Semigroup<Unit> : SemigroupDefaults<Unit> {
  static Unit sappend(Unit, Unit) noexcept { return unit; }
};
template <>
struct Monoid<Unit> : MonoidDefaults<Unit> {
  static Unit mempty() noexcept { return unit; }
};

template <>
struct Semigroup<std::string> : SemigroupDefaults<std::string> {
  static std::string sappend(const std::string& a, const std::string& b) { return a + b; }
};
template <>
struct Monoid<std::string> : MonoidDefaults<std::string> {
  static std::string mempty() { return {}; }
  static std::string mconcat(const List<std::string>& xs) {
    std::string out;
    for (const std::string& x : xs) out += x;
    return out;
  }
};

template <class A, class Alloc>
struct Semigroup<std::vector<A, Alloc>> : SemigroupDefaults<std::vector<A, Alloc>> {
  static std::vector<A, Alloc> sappend(const std::vector<A, Alloc>& a,
                                       const std::vector<A, Alloc>& b) {
    std::vector<A, Alloc> out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};
template <class A, class Alloc>
struct Monoid<std::vector<A, Alloc>> : MonoidDefaults<std::vector<A, Alloc>> {
  static std::vector<A, Alloc> mempty() { return {}; }
  static std::vector<A, Alloc> mconcat(const List<std::vector<A, Alloc>>& xs) {
    std::vector<A, Alloc> out;
    for (const auto& x : xs) out.insert(out.end(), x.begin(), x.end());
    return out;
  }
};

// Lists append lazily; sconcat and mconcat concatenate, skipping empty lists in a loop.
template <class A>
struct Semigroup<List<A>> : SemigroupDefaults<List<A>> {
  static List<A> sappend(const List<A>& a, const List<A>& b) { return a.append(b); }
  static List<A> sconcat(const NonEmpty<List<A>>& xs) { return List<A>::concat(xs.toList()); }
};
template <class A>
struct Monoid<List<A>> : MonoidDefaults<List<A>> {
  static List<A> mempty() { return {}; }
  static List<A> mconcat(const List<List<A>>& xs) { return List<A>::concat(xs); }
};

template <class A>
struct Semigroup<NonEmpty<A>> : SemigroupDefaults<NonEmpty<A>> {
  static NonEmpty<A> sappend(const NonEmpty<A>& a, const NonEmpty<A>& b) {
    return NonEmpty<A>(a.headLazy(), a.tail().append(b.toList()));
  }
};

// Absent is the identity; two present values combine theirs.
template <SemigroupType A>
struct Semigroup<std::optional<A>> : SemigroupDefaults<std::optional<A>> {
  static std::optional<A> sappend(const std::optional<A>& a, const std::optional<A>& b) {
    if (!a) return b;
    if (!b) return a;
    return Semigroup<A>::sappend(*a, *b);
  }
};
template <SemigroupType A>
struct Monoid<std::optional<A>> : MonoidDefaults<std::optional<A>> {
  static std::optional<A> mempty() { return std::nullopt; }
};

}  // namespace base
