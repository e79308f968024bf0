// Layer kinds for the fixed-point tests: a list cell ListF<A, R> (Nil, or Cons with a value
// and a tail slot) with every table the fixed points use, and aliases for a natural number
// (std::optional slots) and a rose tree (a value and a vector of child slots).
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Tarnel.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"

namespace tarnel_test {

template <class A, class R>
struct ListF {
  std::optional<std::pair<A, R>> cell;  // empty: Nil

  bool isNil() const noexcept { return !cell; }
  friend bool operator==(const ListF&, const ListF&) = default;
};

template <class A, class R>
ListF<A, R> Nil() {
  return {};
}
template <class A, class R>
ListF<A, R> Cons(A a, R r) {
  return ListF<A, R>{std::pair<A, R>(std::move(a), std::move(r))};
}

using ListK = ListF<int, base::Hole>;
using IntList = Tarnel::Fix<ListK>;
using Nat = Tarnel::Fix<std::optional<base::Hole>>;
using TreeK = base::Compose<std::pair<int, base::Hole>, std::vector<base::Hole>, base::Hole>;
using Tree = Tarnel::Fix<TreeK>;

// The length of a list as a natural number: a layer conversion for every slot type.
struct ToNat {
  template <class X>
  std::optional<X> operator()(const ListF<int, X>& l) const {
    if (!l.cell) return std::nullopt;
    return l.cell->second;
  }
};

}  // namespace tarnel_test

template <class A, class R>
struct base::Functor<tarnel_test::ListF<A, R>> : base::FunctorDefaults<tarnel_test::ListF<A, R>> {
  template <class Fn>
  static auto fmap(Fn&& f, const tarnel_test::ListF<A, R>& l) {
    using B = std::decay_t<std::invoke_result_t<Fn&, const R&>>;
    if (!l.cell) return tarnel_test::ListF<A, B>{};
    return tarnel_test::Cons<A, B>(l.cell->first, std::invoke(f, l.cell->second));
  }
};

template <class A, class R>
struct base::Foldable<tarnel_test::ListF<A, R>> : base::FoldableDefaults<tarnel_test::ListF<A, R>> {
  template <class B, class Fn>
  static B foldr(Fn&& f, B z, const tarnel_test::ListF<A, R>& l) {
    if (!l.cell) return z;
    return std::invoke(f, l.cell->second, base::Lazy<B>(std::move(z)));
  }
};

template <class A, class R>
struct base::Traversable<tarnel_test::ListF<A, R>>
    : base::TraversableDefaults<tarnel_test::ListF<A, R>> {
  template <class Fn>
  static auto traverse(Fn&& f, const tarnel_test::ListF<A, R>& l) {
    using GB = std::decay_t<std::invoke_result_t<Fn&, const R&>>;
    using B = base::ElementOf<GB>;
    using LB = tarnel_test::ListF<A, B>;
    if (!l.cell) return base::Applicative<base::Rebind<GB, LB>>::pure(LB{});
    return base::fmap([a = l.cell->first](const B& b) { return tarnel_test::Cons<A, B>(a, b); },
                      std::invoke(f, l.cell->second));
  }
};

// "Nil" and "Cons 1 x".
template <base::ShowType A, class R>
struct base::Show1<tarnel_test::ListF<A, R>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL&, int d, const tarnel_test::ListF<A, R>& l,
                            std::string& out) {
    if (!l.cell) {
      out.append("Nil");
      return;
    }
    base::showsBinaryWith(base::ShowsPrecFn{}, sp, "Cons", d, l.cell->first, l.cell->second, out);
  }
};
template <base::ReadType A, class R>
struct base::Read1<tarnel_test::ListF<A, R>> {
  static base::read::Parser<tarnel_test::ListF<A, R>> liftReadPrec(
      base::read::Parser<R> rp, base::read::Parser<std::vector<R>>) {
    using L = tarnel_test::ListF<A, R>;
    namespace r = base::read;
    return r::alt(r::con("Nil", [] { return L{}; }),
                  r::con(
                      "Cons", [](A&& a, R&& t) { return tarnel_test::Cons<A, R>(a, t); },
                      base::readPrec<A>(), std::move(rp)));
  }
};

template <class A, class R>
struct base::Eq1<tarnel_test::ListF<A, R>> : base::Eq1Defaults<tarnel_test::ListF<A, R>> {
  template <class Eq, class S>
  static bool liftEq(Eq& eq, const tarnel_test::ListF<A, R>& a, const tarnel_test::ListF<A, S>& b) {
    if (!a.cell || !b.cell) return !a.cell && !b.cell;
    return a.cell->first == b.cell->first && eq(a.cell->second, b.cell->second);
  }
};
// Nil before every Cons; Cons cells by value, then by tail.
template <class A, class R>
struct base::Ord1<tarnel_test::ListF<A, R>> : base::Ord1Defaults<tarnel_test::ListF<A, R>> {
  template <class Cmp, class S>
  static auto liftCompare(Cmp& cmp, const tarnel_test::ListF<A, R>& a,
                          const tarnel_test::ListF<A, S>& b) {
    using O = base::detail::Lift1Ordering<Cmp, R, S>;
    if (!a.cell && !b.cell) return O(std::strong_ordering::equal);
    if (!a.cell) return O(std::strong_ordering::less);
    if (!b.cell) return O(std::strong_ordering::greater);
    if (auto c = a.cell->first <=> b.cell->first; c != 0) return O(c);
    return O(cmp(a.cell->second, b.cell->second));
  }
};
template <base::HashableType A, class R>
struct base::Hashable1<tarnel_test::ListF<A, R>>
    : base::Hashable1Defaults<tarnel_test::ListF<A, R>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s, const tarnel_test::ListF<A, R>& l) {
    if (!l.cell) return base::mixWord(s, 0);
    return h(base::hashWithSalt(base::mixWord(s, 1), l.cell->first), l.cell->second);
  }
};
template <class A, class R>
struct base::NFData1<tarnel_test::ListF<A, R>> : base::NFData1Defaults<tarnel_test::ListF<A, R>> {
  template <class Rn>
  static void liftRnf(Rn& r, const tarnel_test::ListF<A, R>& l) {
    if (l.cell) r(l.cell->second);
  }
};

// Values built after the lifted tables above are declared: building one instantiates Fix over
// its layer, and the equality and ordering of Fix look the tables up.
namespace tarnel_test {

inline IntList nil() { return IntList(Nil<int, IntList>()); }
inline IntList cons(int a, IntList rest) { return IntList(Cons(a, std::move(rest))); }
inline IntList fromVector(const std::vector<int>& xs) {
  IntList out = nil();
  for (std::size_t i = xs.size(); i-- > 0;) out = cons(xs[i], out);
  return out;
}
inline std::vector<int> toVector(IntList xs) {
  std::vector<int> out;
  while (const auto& c = xs.unFix().cell) {
    out.push_back(c->first);
    xs = c->second;
  }
  return out;
}
inline Nat nat(int n) {
  Nat v(std::optional<Nat>{});
  for (int i = 0; i < n; ++i) v = Nat(std::optional<Nat>(v));
  return v;
}
inline Tree node(int label, std::vector<Tree> kids) {
  return Tree(Tarnel::LayerOf<TreeK>{std::pair<int, std::vector<Tree>>(label, std::move(kids))});
}

// Counts down from a seed: n, n-1, ..., 1; and the algebra summing the list it unfolds.
inline ListF<int, int> countdown(int n) { return n == 0 ? Nil<int, int>() : Cons(n, n - 1); }
inline int sumAlg(const ListF<int, int>& l) { return l.cell ? l.cell->first + l.cell->second : 0; }

}  // namespace tarnel_test
