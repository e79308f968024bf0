// The interface tables of Holmcat<A>. Almost every operation converts to the contents (a
// base::List) and works there, so they behave as the List's do:
//   Functor       fmap is map; as(b, d) shares the contents of d, computed once, lazily;
//   Applicative   pure is singleton; liftA2/ap/apRight/apLeft pair every element of the
//                 first with every element of the second (first outer), lazily: building
//                 reads neither argument, reading makes each pair once;
//   Monad         bind concatenates k x for each x in order, each k x made when the result
//                 is first read that far, and never when it is built;
//   MonadFail     fail ignores the message and gives empty;
//   Alternative   empty, append; some and many of a non-empty value are broken contracts
//                 (no finite result); Alt and Plus likewise;
//   mzero, mplus  choice with sequencing (free functions): empty and append;
//   Foldable      over the contents; maximum and minimum keep the first of equal elements;
//   Traversable   effects in element order; the result holds the images in order;
//   Semigroup     append; stimes below zero: "Data.Holmcat.stimes: negative multiplier";
//   Monoid        empty, append, concat;
//   Show, Read    "fromList " and the element type's list form, parenthesised above 10;
//   ==, <=>       the contents; rnf deep-evaluates the contents.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Data/Holmcat/Internal/Core.hpp"
#include "qxbase/Alt.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/IsList.hpp"
#include "qxbase/MonadFail.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/Traversable.hpp"

namespace Data::Holmcat::Internal {

template <class A>
bool operator==(const Holmcat<A>& a, const Holmcat<A>& b) {
  return Internal::toList(a) == Internal::toList(b);
}
template <class A>
auto operator<=>(const Holmcat<A>& a, const Holmcat<A>& b) {
  return Internal::toList(a) <=> Internal::toList(b);
}

namespace detail {
// max a b is a only when a compares greater, min a b is b only then: of two equal values max
// gives the second and min the first (std::max and std::min give the first of both). Both
// forms' max and min.
template <class T>
const T& maxOf(const T& a, const T& b) {
  return (a <=> b) > 0 ? a : b;
}
template <class T>
const T& minOf(const T& a, const T& b) {
  return (a <=> b) > 0 ? b : a;
}
}  // namespace detail

template <class A>
const Holmcat<A>& max(const Holmcat<A>& a, const Holmcat<A>& b) {
  return detail::maxOf(a, b);
}
template <class A>
const Holmcat<A>& min(const Holmcat<A>& a, const Holmcat<A>& b) {
  return detail::minOf(a, b);
}

// Choice with sequencing: the empty value, and append.
template <class A>
Holmcat<A> mzero() {
  return Holmcat<A>();
}
template <class A>
Holmcat<A> mplus(const Holmcat<A>& a, const Holmcat<A>& b) {
  return Internal::append(a, b);
}

// n copies of d; a negative count is a broken contract.
template <class A, class N>
Holmcat<A> stimes(const N& n, const Holmcat<A>& d) {
  if (n < N(0)) detail::stimesNegative();
  Holmcat<A> acc;
  for (N i = N(0); i < n; i = i + N(1)) acc = Internal::append(acc, d);
  return acc;
}

namespace detail {
// f(x, y), deferred until read. It waits in Lazy's loop on both x and y (x first, and y not
// at all when x fails), so a chain of combinations through either side, such as ap(pure(f), d)
// applied to its own result again and again, is forced without nesting.
template <class C, class F, class X, class Y>
base::Lazy<C> combine(const base::Shared<F>& f, const base::Lazy<X>& x, const base::Lazy<Y>& y) {
  return base::Lazy<C>::deferAfter(x, y, [f, x, y] {
    const X& first = x.force();
    return (*f)(first, y.force());
  });
}

// f applied to every pairing of an element of xs with one of ys, xs outer, made as read.
template <class F, class X, class Y>
auto pairingsWith(const base::Shared<F>& f, const base::List<X>& xs, const base::List<Y>& ys) {
  using C = std::decay_t<std::invoke_result_t<const F&, const X&, const Y&>>;
  return xs.concatMapLazy([f, ys](const base::Lazy<X>& x) {
    return ys.mapLazy([f, x](const base::Lazy<Y>& y) { return detail::combine<C>(f, x, y); });
  });
}
template <class F, class X, class Y>
auto pairings(F&& f, const base::List<X>& xs, const base::List<Y>& ys) {
  return detail::pairingsWith(base::makeShared<std::decay_t<F>>(std::forward<F>(f)), xs, ys);
}
}  // namespace detail

// String literals of character difference lists.
inline Holmcat<char32_t> fromString(std::u32string_view s) {
  return fromList(base::List<char32_t>::fromRange(s));
}

}  // namespace Data::Holmcat::Internal

namespace base {

template <class A>
struct Functor<Data::Holmcat::Internal::Holmcat<A>>
    : FunctorDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  template <class F>
  static auto fmap(F&& f, const Data::Holmcat::Internal::Holmcat<A>& d) {
    return Data::Holmcat::Internal::map(std::forward<F>(f), d);
  }
  template <class B>
  static Data::Holmcat::Internal::Holmcat<B> as(const B& b,
                                                const Data::Holmcat::Internal::Holmcat<A>& d) {
    return Data::Holmcat::Internal::fromList(Functor<List<A>>::as(b, base::toList(d)));
  }
};

template <class A>
struct Applicative<Data::Holmcat::Internal::Holmcat<A>>
    : ApplicativeDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  template <class X>
  using H = Data::Holmcat::Internal::Holmcat<X>;
  template <class X>
  static H<X> pure(X x) {
    return Data::Holmcat::Internal::singleton(std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const H<X>& a, const H<Y>& b) {
    return fromContents(Data::Holmcat::Internal::detail::pairings(
        std::forward<F>(f), base::toList(a), base::toList(b)));
  }
  // Applied to f and a alone: the operation awaiting b. a is converted once, and its contents
  // are shared by every b.
  template <class F, class X>
  static auto liftA2(F&& f, const H<X>& a) {
    auto fn = base::makeShared<std::decay_t<F>>(std::forward<F>(f));
    return [fn, xs = base::toList(a)](const auto& b) {
      return fromContents(Data::Holmcat::Internal::detail::pairingsWith(fn, xs, base::toList(b)));
    };
  }
  template <class X, class Y>
  static H<Y> apRight(const H<X>& a, const H<Y>& b) {
    return fromContents(Applicative<List<X>>::apRight(base::toList(a), base::toList(b)));
  }
  template <class X, class Y>
  static H<X> apLeft(const H<X>& a, const H<Y>& b) {
    return fromContents(Applicative<List<X>>::apLeft(base::toList(a), base::toList(b)));
  }
  // The result: one list shared by every conversion, made as it is read. Nothing of either
  // argument is read when it is built.
  template <class X>
  static H<X> fromContents(List<X> xs) {
    return Data::Holmcat::Internal::fromList(std::move(xs));
  }
};

template <class A>
struct Monad<Data::Holmcat::Internal::Holmcat<A>>
    : MonadDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  template <class K>
  static auto bind(const Data::Holmcat::Internal::Holmcat<A>& m, K&& k) {
    auto xs = base::toList(m).concatMap(
        [k = std::forward<K>(k)](const A& x) { return Data::Holmcat::Internal::toList(k(x)); });
    return Applicative<Data::Holmcat::Internal::Holmcat<A>>::fromContents(std::move(xs));
  }
  template <class MB>
  static MB then(const Data::Holmcat::Internal::Holmcat<A>& ma, const MB& mb) {
    return Applicative<Data::Holmcat::Internal::Holmcat<A>>::apRight(ma, mb);
  }
};

template <class A>
struct MonadFail<Data::Holmcat::Internal::Holmcat<A>>
    : MonadFailDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  static Data::Holmcat::Internal::Holmcat<A> fail(std::string_view) { return {}; }
};

template <class A>
struct Alternative<Data::Holmcat::Internal::Holmcat<A>>
    : AlternativeDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  static Data::Holmcat::Internal::Holmcat<A> empty() { return {}; }
  static Data::Holmcat::Internal::Holmcat<A> alt(const Data::Holmcat::Internal::Holmcat<A>& a,
                                                 const Data::Holmcat::Internal::Holmcat<A>& b) {
    return Data::Holmcat::Internal::append(a, b);
  }
};
template <class A>
struct Alt<Data::Holmcat::Internal::Holmcat<A>>
    : AltFromAlternative<Data::Holmcat::Internal::Holmcat<A>> {};
template <class A>
struct Plus<Data::Holmcat::Internal::Holmcat<A>>
    : PlusFromAlternative<Data::Holmcat::Internal::Holmcat<A>> {};

template <class A>
struct Foldable<Data::Holmcat::Internal::Holmcat<A>>
    : FoldableDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  using H = Data::Holmcat::Internal::Holmcat<A>;
  using L = Foldable<List<A>>;
  template <class B, class F>
  static B foldr(F&& f, B z, const H& d) {
    return L::foldr(std::forward<F>(f), std::move(z), toList(d));
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const H& d) {
    return L::foldr_(std::forward<F>(f), std::move(z), toList(d));
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const H& d) {
    return L::foldl(std::forward<F>(f), std::move(z), toList(d));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const H& d) {
    return L::foldl_(std::forward<F>(f), std::move(z), toList(d));
  }
  template <class F>
  static auto foldMap(F&& f, const H& d) {
    return L::foldMap(std::forward<F>(f), toList(d));
  }
  static List<A> toList(const H& d) { return Data::Holmcat::Internal::toList(d); }
  static bool null(const H& d) { return !toList(d).node(); }
  static std::size_t length(const H& d) { return toList(d).length(); }
};

template <class A>
struct Traversable<Data::Holmcat::Internal::Holmcat<A>>
    : TraversableDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  template <class F>
  static auto traverse(F&& f, const Data::Holmcat::Internal::Holmcat<A>& d) {
    auto r = Traversable<List<A>>::traverse(std::forward<F>(f), base::toList(d));
    using LB = ElementOf<decltype(r)>;
    return base::fmap([](const LB& l) { return Data::Holmcat::Internal::fromList(l); }, r);
  }
};

template <class A>
struct Semigroup<Data::Holmcat::Internal::Holmcat<A>>
    : SemigroupDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  using H = Data::Holmcat::Internal::Holmcat<A>;
  static H sappend(const H& a, const H& b) { return Data::Holmcat::Internal::append(a, b); }
  // a <> (b <> (c <> ...)), lazy in the rest.
  static H sconcat(const NonEmpty<H>& xs) { return Data::Holmcat::Internal::concat(xs.toList()); }
  template <class N>
  static H stimes(const N& n, const H& d) {
    return Data::Holmcat::Internal::stimes(n, d);
  }
};
template <class A>
struct Monoid<Data::Holmcat::Internal::Holmcat<A>>
    : MonoidDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  using H = Data::Holmcat::Internal::Holmcat<A>;
  static H mempty() { return {}; }
  static H mconcat(const List<H>& xs) { return Data::Holmcat::Internal::concat(xs); }
};

template <ShowType A>
struct Show<Data::Holmcat::Internal::Holmcat<A>>
    : ShowDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  static void showsPrec(int d, const Data::Holmcat::Internal::Holmcat<A>& h, std::string& out) {
    if (d > 10) out += '(';
    out += "fromList ";
    base::showList(Data::Holmcat::Internal::toVector(h), out);
    if (d > 10) out += ')';
  }
};

template <ReadType A>
struct Read<Data::Holmcat::Internal::Holmcat<A>>
    : ReadDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  static read::Parser<Data::Holmcat::Internal::Holmcat<A>> readPrec() {
    namespace R = base::read;
    static const base::NoDestroy p(R::parens(
        R::prec(base::appPrec,
                R::ident("fromList").then(base::readListPrec<A>()).map([](std::vector<A>&& xs) {
                  return Data::Holmcat::Internal::fromList(List<A>::fromRange(std::move(xs)));
                }))));
    return *p;
  }
};

template <NFDataType A>
struct NFData<Data::Holmcat::Internal::Holmcat<A>> {
  static void rnf(const Data::Holmcat::Internal::Holmcat<A>& d) {
    Data::Holmcat::Internal::forEach(d, [](const A& x) { base::rnf(x); });
  }
};

template <class A>
inline constexpr bool enableInterop<Data::Holmcat::Internal::Holmcat<A>> = true;

}  // namespace base

namespace Data::Holmcat::Internal {
using base::operator<<;
}  // namespace Data::Holmcat::Internal

// List literals: fromList and toList of the difference list; the length hint is ignored.
template <class A>
struct base::IsList<Data::Holmcat::Internal::Holmcat<A>>
    : base::IsListDefaults<Data::Holmcat::Internal::Holmcat<A>> {
  using Item = A;
  static Data::Holmcat::Internal::Holmcat<A> fromList(const base::List<A>& xs) {
    return Data::Holmcat::Internal::fromList(xs);
  }
  static base::List<A> toList(const Data::Holmcat::Internal::Holmcat<A>& d) {
    return Data::Holmcat::Internal::toList(d);
  }
};
