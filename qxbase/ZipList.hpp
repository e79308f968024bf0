// base::ZipList<A>: a List whose applicative combination works position by position. The
// list is `value`, read by getZipList(). Tables:
//   Functor, Foldable, Traversable   those of the List; FunctorWithIndex its positions from 0;
//   Applicative   pure<ZipList<Hole>>(x) is the unbounded list of x; liftA2 and ap pair equal
//                 positions and stop at the shorter side (lazily: an unbounded side is fine);
//   Alternative   empty is the empty list; alt(xs, ys) is xs followed by the part of ys beyond
//                 the length of xs, built on demand; Apply, Alt and Plus as these.
// No Monad. Equality, ordering, hashing and deep evaluation are the List's. Text form: the
// record "ZipList {getZipList = [1,2]}", parenthesised at precedence 11; reading accepts it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <type_traits>
#include <utility>

#include "qxbase/Alt.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/WithIndex.hpp"

namespace base {

template <class A>
struct ZipList {
  List<A> value;

  const List<A>& getZipList() const noexcept { return value; }

  friend bool operator==(const ZipList& a, const ZipList& b) { return a.value == b.value; }
  friend auto operator<=>(const ZipList& a, const ZipList& b) { return a.value <=> b.value; }
};

template <class A>
struct Functor<ZipList<A>> : FunctorDefaults<ZipList<A>> {
  template <class F>
  static auto fmap(F&& f, const ZipList<A>& xs) {
    auto r = xs.value.map(std::forward<F>(f));
    return ZipList<ElementOf<decltype(r)>>{std::move(r)};
  }
  template <class B>
  static ZipList<B> as(const B& b, const ZipList<A>& xs) {
    return {Functor<List<A>>::as(b, xs.value)};
  }
};

// Positions counted from 0, as the list's; f runs when an element is read.
template <class A>
struct FunctorWithIndex<ZipList<A>> : FunctorWithIndexDefaults<ZipList<A>> {
  using Index = std::size_t;
  template <class F>
  static auto imap(F&& f, const ZipList<A>& xs) {
    auto r = FunctorWithIndex<List<A>>::imap(std::forward<F>(f), xs.value);
    return ZipList<ElementOf<decltype(r)>>{std::move(r)};
  }
};

template <class A>
struct Foldable<ZipList<A>> : FoldableDefaults<ZipList<A>> {
  using L = Foldable<List<A>>;
  template <class B, class F>
  static B foldr(F&& f, B z, const ZipList<A>& xs) {
    return L::foldr(std::forward<F>(f), std::move(z), xs.value);
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const ZipList<A>& xs) {
    return L::foldr_(std::forward<F>(f), std::move(z), xs.value);
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const ZipList<A>& xs) {
    return L::foldl(std::forward<F>(f), std::move(z), xs.value);
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const ZipList<A>& xs) {
    return L::foldl_(std::forward<F>(f), std::move(z), xs.value);
  }
  template <class F>
  static auto foldMap(F&& f, const ZipList<A>& xs) {
    return L::foldMap(std::forward<F>(f), xs.value);
  }
  static List<A> toList(const ZipList<A>& xs) { return xs.value; }
  static bool null(const ZipList<A>& xs) { return xs.value.null(); }
  static std::size_t length(const ZipList<A>& xs) { return xs.value.length(); }
};

template <class A>
struct Traversable<ZipList<A>> : TraversableDefaults<ZipList<A>> {
  template <class F>
  static auto traverse(F&& f, const ZipList<A>& xs) {
    auto r = Traversable<List<A>>::traverse(std::forward<F>(f), xs.value);
    using LB = ElementOf<decltype(r)>;
    return base::fmap([](const LB& l) { return ZipList<ElementOf<LB>>{l}; }, r);
  }
};

template <class A>
struct Applicative<ZipList<A>> : ApplicativeDefaults<ZipList<A>> {
  template <class X>
  static ZipList<X> pure(X x) {
    return {List<X>::repeat(std::move(x))};
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const ZipList<X>& a, const ZipList<Y>& b) {
    auto r = a.value.zipWith(std::forward<F>(f), b.value);
    return ZipList<ElementOf<decltype(r)>>{std::move(r)};
  }
};

template <class A>
struct Alternative<ZipList<A>> : AlternativeDefaults<ZipList<A>> {
  static ZipList<A> empty() { return {}; }
  static ZipList<A> alt(const ZipList<A>& a, const ZipList<A>& b) {
    return {longer(a.value, b.value)};
  }

 private:
  // a's cells while both lists go on, then whichever goes on; one cell per step. Each step
  // waits on a's next cell, then (when a goes on) on b's, in the forcing loop: a chain of
  // alternatives through either side is read without recursion.
  static List<A> longer(const List<A>& a, const List<A>& b) {
    return List<A>::fromStep([a, b](auto& w) -> std::optional<List<A>> {
      if (w.pending(a)) return std::nullopt;
      const auto& x = a.node();
      if (!x) return b;
      if (w.pending(b)) return std::nullopt;
      const auto& y = b.node();
      if (!y) return a;
      return List<A>::cons(x->head, longer(x->tail, y->tail));
    });
  }
};

template <class A>
struct Apply<ZipList<A>> : ApplyFromApplicative<ZipList<A>> {};
template <class A>
struct Alt<ZipList<A>> : AltFromAlternative<ZipList<A>> {};
template <class A>
struct Plus<ZipList<A>> : PlusFromAlternative<ZipList<A>> {};

template <ShowType A>
struct Show<ZipList<A>> : ShowDefaults<ZipList<A>> {
  static void showsPrec(int d, const ZipList<A>& xs, std::string& out) {
    base::showRecord(d, out, "ZipList", base::showField("getZipList", xs.value));
  }
};
template <ReadType A>
struct Read<ZipList<A>> : ReadDefaults<ZipList<A>> {
  static read::Parser<ZipList<A>> readPrec() {
    static const base::NoDestroy p(read::record(
        "ZipList", [](List<A> l) { return ZipList<A>{std::move(l)}; },
        read::field("getZipList", base::readPrec<List<A>>())));
    return *p;
  }
};
template <HashableType A>
struct Hashable<ZipList<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const ZipList<A>& xs) {
    return base::hashWithSalt(s, xs.value);
  }
};
template <NFDataType A>
struct NFData<ZipList<A>> {
  static void rnf(const ZipList<A>& xs) { base::rnf(xs.value); }
};

template <class A>
inline constexpr bool enableInterop<ZipList<A>> = true;

}  // namespace base
