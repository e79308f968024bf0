// Indexed mapping, folding and traversal: each element is handed to the caller's function
// together with its position in the container, the index first.
//
// FunctorWithIndex<FA> (requires Functor), FoldableWithIndex<TA> (requires Foldable) and
// TraversableWithIndex<TA> (requires both indexed tables and Traversable) are tables per
// container type; each declares its index type as `Index` (base::IndexOf<T>).
//   imap(f, x)          f(const I&, const A&) -> B; Rebind<FA, B>. The lazy containers (List,
//                       NonEmpty) defer f until an element is read, as fmap does.
//   ifoldr(f, z, t)     f(const I&, const A&, const Lazy<B>& rest) -> B; lazy right fold.
//   ifoldr_(f, z, t)    f(const I&, const A&, B) -> B; strict, from the last element.
//   ifoldl(f, z, t)     f(const I&, const Lazy<B>& acc, const A&) -> B; lazy left fold.
//   ifoldl_(f, z, t)    f(const I&, B, const A&) -> B; strict, from the first element.
//   ifoldMap(f, t)      f(const I&, const A&) -> M; called in element order, then combined
//                       f(i1, x1) <> (... <> mempty). ifoldMap_: strict from the left.
//   itraverse(f, t)     f(const I&, const A&) -> G<B>; G<T<B>>, effects in element order.
// A FoldableWithIndex table writes ifoldr, or indexed(t) (the (index, element) pairs as a
// List made on demand), and derives from FoldableWithIndexDefaults, which gives the other
// one and every other fold through that list; one that writes neither fails to compile.
//
// Instances: std::vector, base::List and base::NonEmpty (index std::size_t, counted from 0);
// std::optional and base::Identity (index base::Unit); base::Proxy (index base::Void, never
// called); base::Product<F, G, A> (index Either<I_F, I_G>, Left for the first part);
// base::Compose<F, G, A> (index std::pair<outer index, inner index>).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/DefaultSlot.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Types.hpp"

namespace base {

template <class FA, class Enable = void>
struct FunctorWithIndex;
template <class TA, class Enable = void>
struct FoldableWithIndex;
template <class TA, class Enable = void>
struct TraversableWithIndex;

template <class FA>
concept FunctorWithIndexType = FunctorType<FA> && requires {
  FunctorWithIndex<std::remove_cvref_t<FA>>::isFunctorWithIndexTable;
  typename FunctorWithIndex<std::remove_cvref_t<FA>>::Index;
};
template <class TA>
concept FoldableWithIndexType = FoldableType<TA> && requires {
  FoldableWithIndex<std::remove_cvref_t<TA>>::isFoldableWithIndexTable;
  typename FoldableWithIndex<std::remove_cvref_t<TA>>::Index;
};
template <class TA>
concept TraversableWithIndexType =
    FunctorWithIndexType<TA> && FoldableWithIndexType<TA> && TraversableType<TA> && requires {
  TraversableWithIndex<std::remove_cvref_t<TA>>::isTraversableWithIndexTable;
};

namespace detail {
template <class T>
struct IndexTrait {};
template <class T>
  requires requires { typename FunctorWithIndex<T>::Index; }
struct IndexTrait<T> {
  using type = typename FunctorWithIndex<T>::Index;
};
template <class T>
  requires(
      !requires { typename FunctorWithIndex<T>::Index; } &&
      requires { typename FoldableWithIndex<T>::Index; })
struct IndexTrait<T> {
  using type = typename FoldableWithIndex<T>::Index;
};
}  // namespace detail

// The index type of an indexed container.
template <class T>
using IndexOf = typename detail::IndexTrait<std::remove_cvref_t<T>>::type;

template <class FA, class Self = FunctorWithIndex<FA>>
struct FunctorWithIndexDefaults {
  static constexpr bool isFunctorWithIndexTable = true;
};

namespace detail {
// Stands for a caller's function where a default only asks whether a call is well-formed.
struct IfoldrProbe {
  template <class... Xs>
  int operator()(const Xs&...) const;
};
}  // namespace detail

template <class TA, class Self = FoldableWithIndex<TA>>
struct FoldableWithIndexDefaults {
  static constexpr bool isFoldableWithIndexTable = true;

  // The (index, element) pairs in order, each made when the list is walked that far.
  static auto indexed(const TA& t, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::ifoldr(detail::IfoldrProbe{}, 0, t, DefaultSlot()); },
        "a FoldableWithIndex table defines ifoldr or indexed");
    using I = typename Self::Index;
    using A = ElementOf<TA>;
    using P = std::pair<I, A>;
    return Self::ifoldr(
        [](const I& i, const A& x, const Lazy<List<P>>& rest) {
          return List<P>::cons(P(i, x), List<P>::defer([rest] { return rest.force(); }));
        },
        List<P>(), t);
  }

  // The lazy right fold of the (index, element) list.
  template <class B, class F>
  static B ifoldr(F&& f, B z, const TA& t, DefaultSlot = DefaultSlot()) {
    static_assert(
        !requires { Self::indexed(t, DefaultSlot()); },
        "a FoldableWithIndex table defines ifoldr or indexed");
    using P = typename decltype(Self::indexed(t))::value_type;
    return Self::indexed(t).foldr(
        [fn = std::forward<F>(f)](const P& p, const Lazy<B>& rest) {
          return std::invoke(fn, p.first, p.second, rest);
        },
        std::move(z));
  }

  template <class B, class F>
  static B ifoldl_(F&& f, B z, const TA& t) {
    auto rest = Self::indexed(t);
    while (auto c = rest.node()) {
      const auto& p = c->head.force();
      z = std::invoke(f, p.first, std::move(z), p.second);
      rest = c->tail;
    }
    return z;
  }

  template <class B, class F>
  static B ifoldr_(F&& f, B z, const TA& t) {
    auto ps = Self::indexed(t).toVector();
    for (auto it = ps.rbegin(); it != ps.rend(); ++it)
      z = std::invoke(f, it->first, it->second, std::move(z));
    return z;
  }

  // As foldl: the last step is applied here, every earlier one waits in a deferred chain.
  template <class B, class F>
  static B ifoldl(F&& f, B z, const TA& t) {
    using P = typename decltype(Self::indexed(t))::value_type;
    auto fn = base::makeShared<std::decay_t<F>>(std::forward<F>(f));
    Lazy<B> acc(std::move(z));
    std::optional<P> last;
    auto rest = Self::indexed(t);
    while (auto c = rest.node()) {
      if (last) {
        Lazy<B> prev = acc;
        acc = Lazy<B>::deferAfter(
            prev, [fn, prev, p = std::move(*last)] { return (*fn)(p.first, prev, p.second); });
      }
      last.emplace(c->head.force());
      rest = c->tail;
    }
    if (!last) return acc.force();
    return (*fn)(last->first, acc, last->second);
  }

  template <class F>
  static auto ifoldMap(F&& f, const TA& t) {
    using M =
        std::decay_t<std::invoke_result_t<F&, const typename Self::Index&, const ElementOf<TA>&>>;
    std::vector<M> images;
    auto rest = Self::indexed(t);
    while (auto c = rest.node()) {
      const auto& p = c->head.force();
      images.push_back(std::invoke(f, p.first, p.second));
      rest = c->tail;
    }
    M acc = Monoid<M>::mempty();
    for (auto it = images.rbegin(); it != images.rend(); ++it) acc = Monoid<M>::mappend(*it, acc);
    return acc;
  }

  template <class F>
  static auto ifoldMap_(F&& f, const TA& t) {
    using M =
        std::decay_t<std::invoke_result_t<F&, const typename Self::Index&, const ElementOf<TA>&>>;
    return Self::ifoldl_(
        [&f](const typename Self::Index& i, M acc, const ElementOf<TA>& x) {
          return Monoid<M>::mappend(acc, std::invoke(f, i, x));
        },
        Monoid<M>::mempty(), t);
  }
};

template <class TA, class Self = TraversableWithIndex<TA>>
struct TraversableWithIndexDefaults {
  static constexpr bool isTraversableWithIndexTable = true;
};

// ---- Free functions ------------------------------------------------------------------------

template <class F, FunctorWithIndexType FA>
auto imap(F&& f, const FA& x) {
  return FunctorWithIndex<FA>::imap(std::forward<F>(f), x);
}
template <class F, FoldableWithIndexType TA>
auto ifoldMap(F&& f, const TA& t) {
  return FoldableWithIndex<TA>::ifoldMap(std::forward<F>(f), t);
}
template <class F, FoldableWithIndexType TA>
auto ifoldMap_(F&& f, const TA& t) {
  return FoldableWithIndex<TA>::ifoldMap_(std::forward<F>(f), t);
}
template <class F, class B, FoldableWithIndexType TA>
B ifoldr(F&& f, B z, const TA& t) {
  return FoldableWithIndex<TA>::ifoldr(std::forward<F>(f), std::move(z), t);
}
template <class F, class B, FoldableWithIndexType TA>
B ifoldr_(F&& f, B z, const TA& t) {
  return FoldableWithIndex<TA>::ifoldr_(std::forward<F>(f), std::move(z), t);
}
template <class F, class B, FoldableWithIndexType TA>
B ifoldl(F&& f, B z, const TA& t) {
  return FoldableWithIndex<TA>::ifoldl(std::forward<F>(f), std::move(z), t);
}
template <class F, class B, FoldableWithIndexType TA>
B ifoldl_(F&& f, B z, const TA& t) {
  return FoldableWithIndex<TA>::ifoldl_(std::forward<F>(f), std::move(z), t);
}
template <class F, TraversableWithIndexType TA>
auto itraverse(F&& f, const TA& t) {
  return TraversableWithIndex<TA>::itraverse(std::forward<F>(f), t);
}

namespace detail {

template <class F, class I, class A>
using IMappedTo = std::decay_t<std::invoke_result_t<F&, const I&, const A&>>;

// The positions from `from` upward, endless, each cell made when first reached.
inline List<std::size_t> positionsFrom(std::size_t from) {
  return List<std::size_t>::defer(
      [from] { return List<std::size_t>::cons(from, positionsFrom(from + 1)); });
}

// imap of a List with positions from `from`; f is shared by every cell and runs when an
// element is read.
template <class A, class F>
auto imapList(base::Shared<F> f, const List<A>& xs, std::size_t from) {
  return xs.zipWith([f](const A& x, const std::size_t& i) { return (*f)(i, x); },
                    positionsFrom(from));
}

// (index, element) pairs of a list, made on demand.
template <class A>
List<std::pair<std::size_t, A>> indexedList(const List<A>& xs) {
  return xs.zipWith([](const A& x, const std::size_t& i) { return std::pair(i, x); },
                    positionsFrom(0));
}

// itraverse of a sequence: the positions are counted while traverse calls f in order.
template <class TA>
struct SequenceTraversableWithIndex : TraversableWithIndexDefaults<TA, TraversableWithIndex<TA>> {
  template <class F>
  static auto itraverse(F&& f, const TA& xs) {
    std::size_t i = 0;
    return Traversable<TA>::traverse([&f, &i](const ElementOf<TA>& x) { return f(i++, x); }, xs);
  }
};

}  // namespace detail

// ---- std::vector ---------------------------------------------------------------------------

template <class A, class Alloc>
struct FunctorWithIndex<std::vector<A, Alloc>> : FunctorWithIndexDefaults<std::vector<A, Alloc>> {
  using Index = std::size_t;
  template <class F>
  static auto imap(F&& f, const std::vector<A, Alloc>& xs) {
    using B = detail::IMappedTo<F, std::size_t, A>;
    std::vector<B> out;
    if constexpr (std::is_trivially_default_constructible_v<B> &&
                  std::is_trivially_copy_assignable_v<B>) {
      // Plain values are written into place, a loop the compiler can vectorise.
      out.resize(xs.size());
      for (std::size_t i = 0; i < xs.size(); ++i) out[i] = std::invoke(f, i, xs[i]);
    } else {
      out.reserve(xs.size());
      for (std::size_t i = 0; i < xs.size(); ++i) out.push_back(std::invoke(f, i, xs[i]));
    }
    return out;
  }
};

template <class A, class Alloc>
struct FoldableWithIndex<std::vector<A, Alloc>> : FoldableWithIndexDefaults<std::vector<A, Alloc>> {
  using Index = std::size_t;
  using V = std::vector<A, Alloc>;

  // The deferred rests share one copy of the elements, as foldr's do.
  template <class B, class F>
  static B ifoldr(F&& f, B z, const V& xs) {
    if (xs.empty()) return z;
    auto st = base::makeShared<State<std::decay_t<F>, B>>(
        State<std::decay_t<F>, B>{std::forward<F>(f), std::move(z), xs});
    return from(st, 0);
  }
  template <class B, class F>
  static B ifoldr_(F&& f, B z, const V& xs) {
    for (std::size_t i = xs.size(); i-- > 0;) z = std::invoke(f, i, xs[i], std::move(z));
    return z;
  }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const V& xs) {
    for (std::size_t i = 0; i < xs.size(); ++i) z = std::invoke(f, i, std::move(z), xs[i]);
    return z;
  }
  static List<std::pair<std::size_t, A>> indexed(const V& xs) {
    return detail::indexedList(List<A>::fromRange(xs));
  }

 private:
  template <class F, class B>
  struct State {
    F f;
    B z;
    V xs;
  };
  template <class F, class B>
  static B from(const base::Shared<State<F, B>>& st, std::size_t i) {
    if (i == st->xs.size()) return st->z;
    return st->f(i, st->xs[i], Lazy<B>::defer([st, i] { return from(st, i + 1); }));
  }
};

template <class A, class Alloc>
struct TraversableWithIndex<std::vector<A, Alloc>>
    : detail::SequenceTraversableWithIndex<std::vector<A, Alloc>> {};

// ---- base::List and base::NonEmpty ---------------------------------------------------------

template <class A>
struct FunctorWithIndex<List<A>> : FunctorWithIndexDefaults<List<A>> {
  using Index = std::size_t;
  template <class F>
  static auto imap(F&& f, const List<A>& xs) {
    return detail::imapList(base::makeShared<std::decay_t<F>>(std::forward<F>(f)), xs, 0);
  }
};

template <class A>
struct FoldableWithIndex<List<A>> : FoldableWithIndexDefaults<List<A>> {
  using Index = std::size_t;
  using P = std::pair<std::size_t, A>;
  static List<P> indexed(const List<A>& xs) { return detail::indexedList(xs); }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const List<A>& xs) {
    std::size_t i = 0;
    return xs.foldl_([&](B acc, const A& x) { return std::invoke(f, i++, std::move(acc), x); },
                     std::move(z));
  }
};

template <class A>
struct TraversableWithIndex<List<A>> : detail::SequenceTraversableWithIndex<List<A>> {};

template <class A>
struct FunctorWithIndex<NonEmpty<A>> : FunctorWithIndexDefaults<NonEmpty<A>> {
  using Index = std::size_t;
  template <class F>
  static auto imap(F&& f, const NonEmpty<A>& xs) {
    using B = detail::IMappedTo<F, std::size_t, A>;
    auto fn = base::makeShared<std::decay_t<F>>(std::forward<F>(f));
    const Lazy<A>& h = xs.headLazy();
    return NonEmpty<B>(Lazy<B>::deferAfter(h, [fn, h] { return (*fn)(std::size_t{0}, h.force()); }),
                       detail::imapList(fn, xs.tail(), 1));
  }
};

template <class A>
struct FoldableWithIndex<NonEmpty<A>> : FoldableWithIndexDefaults<NonEmpty<A>> {
  using Index = std::size_t;
  using L = FoldableWithIndex<List<A>>;
  static auto indexed(const NonEmpty<A>& xs) { return L::indexed(xs.toList()); }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const NonEmpty<A>& xs) {
    return L::ifoldl_(std::forward<F>(f), std::move(z), xs.toList());
  }
};

template <class A>
struct TraversableWithIndex<NonEmpty<A>> : detail::SequenceTraversableWithIndex<NonEmpty<A>> {};

// ---- One element at the unit index: std::optional, base::Identity --------------------------

template <class A>
struct FunctorWithIndex<std::optional<A>> : FunctorWithIndexDefaults<std::optional<A>> {
  using Index = Unit;
  template <class F>
  static auto imap(F&& f, const std::optional<A>& x) {
    using B = detail::IMappedTo<F, Unit, A>;
    return x ? std::optional<B>(std::invoke(f, unit, *x)) : std::optional<B>();
  }
};
template <class A>
struct FoldableWithIndex<std::optional<A>> : FoldableWithIndexDefaults<std::optional<A>> {
  using Index = Unit;
  template <class B, class F>
  static B ifoldr(F&& f, B z, const std::optional<A>& x) {
    if (!x) return z;
    return std::invoke(f, unit, *x, Lazy<B>(std::move(z)));
  }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const std::optional<A>& x) {
    if (!x) return z;
    return std::invoke(f, unit, std::move(z), *x);
  }
};
template <class A>
struct TraversableWithIndex<std::optional<A>> : TraversableWithIndexDefaults<std::optional<A>> {
  template <class F>
  static auto itraverse(F&& f, const std::optional<A>& x) {
    return base::traverse([&f](const A& a) { return std::invoke(f, unit, a); }, x);
  }
};

template <class A>
struct FunctorWithIndex<Identity<A>> : FunctorWithIndexDefaults<Identity<A>> {
  using Index = Unit;
  template <class F>
  static auto imap(F&& f, const Identity<A>& x) {
    return Identity<detail::IMappedTo<F, Unit, A>>{std::invoke(f, unit, x.value)};
  }
};
template <class A>
struct FoldableWithIndex<Identity<A>> : FoldableWithIndexDefaults<Identity<A>> {
  using Index = Unit;
  template <class B, class F>
  static B ifoldr(F&& f, B z, const Identity<A>& x) {
    return std::invoke(f, unit, x.value, Lazy<B>(std::move(z)));
  }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const Identity<A>& x) {
    return std::invoke(f, unit, std::move(z), x.value);
  }
};
template <class A>
struct TraversableWithIndex<Identity<A>> : TraversableWithIndexDefaults<Identity<A>> {
  template <class F>
  static auto itraverse(F&& f, const Identity<A>& x) {
    return base::traverse([&f](const A& a) { return std::invoke(f, unit, a); }, x);
  }
};

// ---- base::Proxy: no element, so f is never called -----------------------------------------

template <class A>
struct FunctorWithIndex<Proxy<A>> : FunctorWithIndexDefaults<Proxy<A>> {
  using Index = Void;
  template <class F>
  static auto imap(F&&, Proxy<A>) {
    return Proxy<detail::IMappedTo<F, Void, A>>{};
  }
};
template <class A>
struct FoldableWithIndex<Proxy<A>> : FoldableWithIndexDefaults<Proxy<A>> {
  using Index = Void;
  template <class B, class F>
  static B ifoldr(F&&, B z, Proxy<A>) {
    return z;
  }
  template <class B, class F>
  static B ifoldl_(F&&, B z, Proxy<A>) {
    return z;
  }
};
template <class A>
struct TraversableWithIndex<Proxy<A>> : TraversableWithIndexDefaults<Proxy<A>> {
  template <class F>
  static auto itraverse(F&&, Proxy<A> p) {
    return base::traverse(
        [](const A&) -> std::invoke_result_t<F&, const Void&, const A&> {
          detail::absurdReached();
        },
        p);
  }
};

// ---- base::Product: Left indices for the first part, Right for the second ------------------
// (The tables of Product and Compose exist where those of both parts do.)

template <class F, class G, class A>
  requires FunctorWithIndexType<Rebind<F, A>> && FunctorWithIndexType<Rebind<G, A>>
struct FunctorWithIndex<Product<F, G, A>> : FunctorWithIndexDefaults<Product<F, G, A>> {
  using IF = IndexOf<Rebind<F, A>>;
  using IG = IndexOf<Rebind<G, A>>;
  using Index = Either<IF, IG>;
  template <class Fn>
  static auto imap(Fn&& f, const Product<F, G, A>& x) {
    using B = detail::IMappedTo<Fn, Index, A>;
    auto fn = base::makeShared<std::decay_t<Fn>>(std::forward<Fn>(f));
    return Product<F, G, B>{
        base::imap([fn](const IF& i, const A& a) { return (*fn)(Index(Left(i)), a); }, x.first),
        base::imap([fn](const IG& i, const A& a) { return (*fn)(Index(Right(i)), a); }, x.second)};
  }
};

template <class F, class G, class A>
  requires FoldableWithIndexType<Rebind<F, A>> && FoldableWithIndexType<Rebind<G, A>>
struct FoldableWithIndex<Product<F, G, A>> : FoldableWithIndexDefaults<Product<F, G, A>> {
  using IF = IndexOf<Rebind<F, A>>;
  using IG = IndexOf<Rebind<G, A>>;
  using Index = Either<IF, IG>;
  using P = std::pair<Index, A>;
  // Both parts' pairs, the second part's made only when the first is used up.
  static List<P> indexed(const Product<F, G, A>& x) {
    auto left = FoldableWithIndex<Rebind<F, A>>::indexed(x.first).map(
        [](const std::pair<IF, A>& p) { return P(Index(Left(p.first)), p.second); });
    return left.append(List<P>::defer([second = x.second] {
      return FoldableWithIndex<Rebind<G, A>>::indexed(second).map(
          [](const std::pair<IG, A>& p) { return P(Index(Right(p.first)), p.second); });
    }));
  }
  template <class B, class Fn>
  static B ifoldl_(Fn&& f, B z, const Product<F, G, A>& x) {
    B mid = base::ifoldl_(
        [&f](const IF& i, B acc, const A& a) { return std::invoke(f, Index(Left(i)), acc, a); },
        std::move(z), x.first);
    return base::ifoldl_(
        [&f](const IG& i, B acc, const A& a) { return std::invoke(f, Index(Right(i)), acc, a); },
        std::move(mid), x.second);
  }
};

template <class F, class G, class A>
  requires TraversableWithIndexType<Rebind<F, A>> && TraversableWithIndexType<Rebind<G, A>>
struct TraversableWithIndex<Product<F, G, A>> : TraversableWithIndexDefaults<Product<F, G, A>> {
  using IF = IndexOf<Rebind<F, A>>;
  using IG = IndexOf<Rebind<G, A>>;
  using Index = Either<IF, IG>;
  template <class Fn>
  static auto itraverse(Fn&& f, const Product<F, G, A>& x) {
    using GB = detail::IMappedTo<Fn, Index, A>;
    using B = ElementOf<GB>;
    auto first = base::itraverse(
        [&f](const IF& i, const A& a) { return std::invoke(f, Index(Left(i)), a); }, x.first);
    auto second = base::itraverse(
        [&f](const IG& i, const A& a) { return std::invoke(f, Index(Right(i)), a); }, x.second);
    return base::liftA2(
        [](const Rebind<F, B>& l, const Rebind<G, B>& r) {
          return Product<F, G, B>{l, r};
        },
        first, second);
  }
};

// ---- base::Compose: the pair (outer index, inner index) ------------------------------------

template <class F, class G, class A>
  requires FunctorWithIndexType<Rebind<F, Rebind<G, A>>> && FunctorWithIndexType<Rebind<G, A>>
struct FunctorWithIndex<Compose<F, G, A>> : FunctorWithIndexDefaults<Compose<F, G, A>> {
  using GA = Rebind<G, A>;
  using IF = IndexOf<Rebind<F, GA>>;
  using IG = IndexOf<GA>;
  using Index = std::pair<IF, IG>;
  template <class Fn>
  static auto imap(Fn&& f, const Compose<F, G, A>& x) {
    using B = detail::IMappedTo<Fn, Index, A>;
    auto fn = base::makeShared<std::decay_t<Fn>>(std::forward<Fn>(f));
    return Compose<F, G, B>{base::imap(
        [fn](const IF& i, const GA& ga) {
          return base::imap([fn, i](const IG& j, const A& a) { return (*fn)(Index(i, j), a); }, ga);
        },
        x.value)};
  }
};

template <class F, class G, class A>
  requires FoldableWithIndexType<Rebind<F, Rebind<G, A>>> && FoldableWithIndexType<Rebind<G, A>>
struct FoldableWithIndex<Compose<F, G, A>> : FoldableWithIndexDefaults<Compose<F, G, A>> {
  using GA = Rebind<G, A>;
  using IF = IndexOf<Rebind<F, GA>>;
  using IG = IndexOf<GA>;
  using Index = std::pair<IF, IG>;
  using P = std::pair<Index, A>;
  static List<P> indexed(const Compose<F, G, A>& x) {
    return FoldableWithIndex<Rebind<F, GA>>::indexed(x.value).concatMap(
        [](const std::pair<IF, GA>& outer) {
          return FoldableWithIndex<GA>::indexed(outer.second)
              .map([i = outer.first](const std::pair<IG, A>& p) {
                return P(Index(i, p.first), p.second);
              });
        });
  }
  template <class B, class Fn>
  static B ifoldl_(Fn&& f, B z, const Compose<F, G, A>& x) {
    return base::ifoldl_(
        [&f](const IF& i, B acc, const GA& ga) {
          return base::ifoldl_(
              [&f, &i](const IG& j, B acc2, const A& a) {
                return std::invoke(f, Index(i, j), std::move(acc2), a);
              },
              std::move(acc), ga);
        },
        std::move(z), x.value);
  }
};

template <class F, class G, class A>
  requires TraversableWithIndexType<Rebind<F, Rebind<G, A>>> &&
      TraversableWithIndexType<Rebind<G, A>>
struct TraversableWithIndex<Compose<F, G, A>> : TraversableWithIndexDefaults<Compose<F, G, A>> {
  using GA = Rebind<G, A>;
  using IF = IndexOf<Rebind<F, GA>>;
  using IG = IndexOf<GA>;
  using Index = std::pair<IF, IG>;
  template <class Fn>
  static auto itraverse(Fn&& f, const Compose<F, G, A>& x) {
    using GB = detail::IMappedTo<Fn, Index, A>;
    using B = ElementOf<GB>;
    auto outer = base::itraverse(
        [&f](const IF& i, const GA& ga) {
          return base::itraverse(
              [&f, &i](const IG& j, const A& a) { return std::invoke(f, Index(i, j), a); }, ga);
        },
        x.value);
    return base::fmap([](const Rebind<F, Rebind<G, B>>& v) { return Compose<F, G, B>{v}; }, outer);
  }
};

}  // namespace base
