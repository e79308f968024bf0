// Data.Holmcat.HolmcatNonEmpty.Internal: HolmcatNonEmpty<A>, a difference list with at least
// one element: a head held directly (possibly deferred) and a Holmcat for the rest. Front,
// back and join stay constant time; head, tail and the seedless folds are total.
//
// Tables: Functor (map; as keeps b as the head), Applicative, Monad (every element of the
// first with every element of the second, first outer; bind reads nothing and calls nothing
// when it is built), Foldable (maximum and minimum keep
// the first of equal elements; null is always false), Semigroup (append; stimes below 1:
// "stimes: positive multiplier expected"), Show/Read ("fromNonEmpty " and the non-empty list
// in its infix form; reading wants that infix form in parentheses), ==, <=>, max, min (of
// equal values max gives the second), rnf.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Data/Holmcat/Internal.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/IsList.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"

namespace Data::Holmcat::HolmcatNonEmpty::Internal {

using Data::Holmcat::Internal::Holmcat;
namespace H = Data::Holmcat::Internal;

namespace detail {
[[noreturn]] void fromListEmpty();

// A deferred value that waits in Lazy's loop on `from`, then on the deferred value that
// `pick` selects from it, and takes that one's value. Both waits are steps of Lazy's own
// forcing loop, never a force from inside this computation, so a selection from a selection
// from ... (the heads of binds of binds) is forced without nesting.
template <class B, class X, class Pick>
class SelectCell final : public base::Lazy<B>::Cell {
 public:
  SelectCell(base::Lazy<X> from, Pick pick)
      : base::Lazy<B>::Cell(nullptr), from_(std::move(from)), pick_(std::move(pick)) {}

 private:
  base::detail::LazyCellBase* step() override {
    if (!picked_) {
      if (auto* c = from_->cell(); c && !c->settled()) return c;
      picked_.emplace((*pick_)(from_->force()));
    }
    if (auto* c = picked_->cell(); c && !c->settled()) return c;
    this->value_.emplace(picked_->force());
    return nullptr;
  }
  void dropThunk() noexcept override {
    from_.reset();
    pick_.reset();
    picked_.reset();
  }

  std::optional<base::Lazy<X>> from_;
  std::optional<Pick> pick_;
  std::optional<base::Lazy<B>> picked_;
};

// Selects the constructor that makes the tail after the head (see snoc).
struct TailAfterHead {};

template <class B, class X, class Pick>
base::Lazy<B> select(base::Lazy<X> from, Pick pick) {
  using Cell = typename base::Lazy<B>::Cell;
  return base::Lazy<B>::fromCell(
      base::Ref<Cell>::adopt(new SelectCell<B, X, Pick>(std::move(from), std::move(pick))));
}
}  // namespace detail

// The constructor :| is HolmcatNonEmpty(head, tail).
template <class A>
struct HolmcatNonEmpty {
  using value_type = A;
  base::Lazy<A> head;
  Holmcat<A> tail;
  HolmcatNonEmpty(base::Lazy<A> h, Holmcat<A> t) : head(std::move(h)), tail(std::move(t)) {}
  HolmcatNonEmpty(A h, Holmcat<A> t) : head(std::move(h)), tail(std::move(t)) {}
  // The head copied from h, then the tail made by makeTail(): the copy, which may throw, comes
  // before whatever makeTail writes in place.
  template <class F>
  HolmcatNonEmpty(detail::TailAfterHead, const base::Lazy<A>& h, F&& makeTail)
      : head(h), tail(std::forward<F>(makeTail)()) {}
};

// The head in front of the tail, as a plain difference list.
template <class A>
Holmcat<A> toHolmcat(const HolmcatNonEmpty<A>& n) {
  return H::cons(n.head, n.tail);
}

template <class A>
base::List<A> toList(const HolmcatNonEmpty<A>& n) {
  return base::List<A>::cons(n.head, H::toList(n.tail));
}

template <class A>
HolmcatNonEmpty<A> fromNonEmpty(const base::NonEmpty<A>& xs) {
  return HolmcatNonEmpty<A>(xs.headLazy(), H::fromList(xs.tail()));
}

template <class A>
base::NonEmpty<A> toNonEmpty(const HolmcatNonEmpty<A>& n) {
  return base::NonEmpty<A>(n.head, H::toList(n.tail));
}

// Reads the first cell: an empty list is a broken contract.
template <class A>
HolmcatNonEmpty<A> fromList(const base::List<A>& xs) {
  const auto& c = xs.node();
  if (!c) detail::fromListEmpty();
  return HolmcatNonEmpty<A>(c->head, H::fromList(c->tail));
}

template <class A>
HolmcatNonEmpty<A> singleton(A x) {
  return HolmcatNonEmpty<A>(std::move(x), Holmcat<A>());
}

template <class A>
HolmcatNonEmpty<A> cons(A x, const HolmcatNonEmpty<A>& n) {
  return HolmcatNonEmpty<A>(std::move(x), Internal::toHolmcat(n));
}

// The tail's snoc may write x into a run in place (the slot then taken for good), so it is the
// last step: a copy of the head that fails leaves no element behind in n's run.
template <class A>
HolmcatNonEmpty<A> snoc(const HolmcatNonEmpty<A>& n, A x) {
  return HolmcatNonEmpty<A>(detail::TailAfterHead(), n.head,
                            [&n, &x] { return H::snoc(n.tail, static_cast<const A&>(x)); });
}

template <class A>
HolmcatNonEmpty<A> append(const HolmcatNonEmpty<A>& p, const HolmcatNonEmpty<A>& q) {
  return HolmcatNonEmpty<A>(p.head, H::append(p.tail, Internal::toHolmcat(q)));
}

// f(b) -> (element, optional next state), called now; the rest unfolds when read.
template <class A, class B, class F>
HolmcatNonEmpty<A> unfoldr(F f, B b) {
  std::pair<A, std::optional<B>> r = f(b);
  if (!r.second) return Internal::singleton(std::move(r.first));
  auto later = base::Lazy<Holmcat<A>>::defer([f, next = std::move(*r.second)] {
    return Internal::toHolmcat(Internal::unfoldr<A>(f, next));
  });
  return HolmcatNonEmpty<A>(std::move(r.first), H::deferred(std::move(later)));
}

template <class A>
const A& head(const HolmcatNonEmpty<A>& n) {
  return n.head.force();
}
template <class A>
const Holmcat<A>& tail(const HolmcatNonEmpty<A>& n) {
  return n.tail;
}

// The head's image deferred; the images of the tail one shared list, made as it is read
// (nothing of the tail is read now).
template <class A, class F>
auto map(F f, const HolmcatNonEmpty<A>& n) {
  using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
  auto fn = base::makeShared<F>(std::move(f));
  base::Lazy<A> h = n.head;
  auto head = base::Lazy<B>::deferAfter(h, [fn, h] { return (*fn)(h.force()); });
  return HolmcatNonEmpty<B>(
      std::move(head), H::fromList(H::toList(n.tail).map([fn](const A& x) { return (*fn)(x); })));
}

// The contents of k x for each x, in order. Nothing is read and k is not called when the
// value is built: k of the head of m is made once, when the head or the tail is first read,
// and gives the head of the result and the start of its tail; k of each later element is
// made as the tail is read that far.
template <class A, class K>
auto bind(const HolmcatNonEmpty<A>& m, K k) {
  using NB = std::decay_t<std::invoke_result_t<K&, const A&>>;
  using B = typename NB::value_type;
  auto fk = base::makeShared<K>(std::move(k));
  const base::Lazy<A> h = m.head;
  const auto first = base::Lazy<NB>::deferAfter(h, [fk, h] { return (*fk)(h.force()); });
  auto head = detail::select<B>(first, [](const NB& n) { return n.head; });
  const Holmcat<B> later = H::fromList(
      H::toList(m.tail).concatMap([fk](const A& z) { return Internal::toList((*fk)(z)); }));
  auto tail = base::Lazy<Holmcat<B>>::deferAfter(
      first, [first, later] { return H::append(first.force().tail, later); });
  return HolmcatNonEmpty<B>(std::move(head), H::deferred(std::move(tail)));
}

template <class A>
bool operator==(const HolmcatNonEmpty<A>& a, const HolmcatNonEmpty<A>& b) {
  return a.head.force() == b.head.force() && H::toList(a.tail) == H::toList(b.tail);
}
template <class A>
auto operator<=>(const HolmcatNonEmpty<A>& a, const HolmcatNonEmpty<A>& b) {
  if (auto c = a.head.force() <=> b.head.force(); c != 0) return c;
  return H::toList(a.tail) <=> H::toList(b.tail);
}

// Of two equal values max gives the second and min the first, as for Holmcat.
template <class A>
const HolmcatNonEmpty<A>& max(const HolmcatNonEmpty<A>& a, const HolmcatNonEmpty<A>& b) {
  return H::detail::maxOf(a, b);
}
template <class A>
const HolmcatNonEmpty<A>& min(const HolmcatNonEmpty<A>& a, const HolmcatNonEmpty<A>& b) {
  return H::detail::minOf(a, b);
}

// String literals: the characters of s; an empty s is a broken contract.
inline HolmcatNonEmpty<char32_t> fromString(std::u32string_view s) {
  return fromList(base::List<char32_t>::fromRange(s));
}

}  // namespace Data::Holmcat::HolmcatNonEmpty::Internal

namespace base {

template <class A>
struct Functor<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : FunctorDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  using N = Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>;
  template <class F>
  static auto fmap(F&& f, const N& n) {
    return Data::Holmcat::HolmcatNonEmpty::Internal::map(std::forward<F>(f), n);
  }
  // b itself is the head; the tail of n is read only when the tail is.
  template <class B>
  static Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<B> as(const B& b, const N& n) {
    auto t = n.tail;
    auto rest = Lazy<Data::Holmcat::Internal::Holmcat<B>>::defer(
        [b, t] { return Functor<Data::Holmcat::Internal::Holmcat<A>>::as(b, t); });
    return {b, Data::Holmcat::Internal::deferred(std::move(rest))};
  }
};

template <class A>
struct Applicative<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : ApplicativeDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  template <class X>
  using N = Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<X>;
  template <class X>
  static N<X> pure(X x) {
    return Data::Holmcat::HolmcatNonEmpty::Internal::singleton(std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const N<X>& a, const N<Y>& b) {
    namespace I = Data::Holmcat::HolmcatNonEmpty::Internal;
    return I::fromList(
        Data::Holmcat::Internal::detail::pairings(std::forward<F>(f), I::toList(a), I::toList(b)));
  }
  // Applied to f and a alone: the operation awaiting b, sharing the contents of a (converted
  // once, as they are read) across every b.
  template <class F, class X>
  static auto liftA2(F&& f, const N<X>& a) {
    namespace I = Data::Holmcat::HolmcatNonEmpty::Internal;
    auto fn = base::makeShared<std::decay_t<F>>(std::forward<F>(f));
    return [fn, xs = I::toList(a)](const auto& b) {
      return I::fromList(Data::Holmcat::Internal::detail::pairingsWith(fn, xs, I::toList(b)));
    };
  }
};

template <class A>
struct Monad<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : MonadDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  template <class K>
  static auto bind(const Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>& m, K&& k) {
    return Data::Holmcat::HolmcatNonEmpty::Internal::bind(m, std::forward<K>(k));
  }
};

template <class A>
struct Foldable<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : FoldableDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  using N = Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>;
  using L = Foldable<List<A>>;
  template <class B, class F>
  static B foldr(F&& f, B z, const N& n) {
    return L::foldr(std::forward<F>(f), std::move(z), toList(n));
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const N& n) {
    return L::foldr_(std::forward<F>(f), std::move(z), toList(n));
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const N& n) {
    return L::foldl(std::forward<F>(f), std::move(z), toList(n));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const N& n) {
    return L::foldl_(std::forward<F>(f), std::move(z), toList(n));
  }
  template <class F>
  static auto foldMap(F&& f, const N& n) {
    return L::foldMap(std::forward<F>(f), toList(n));
  }
  static List<A> toList(const N& n) { return Data::Holmcat::HolmcatNonEmpty::Internal::toList(n); }
  static bool null(const N&) { return false; }
  static std::size_t length(const N& n) {
    return 1 + Data::Holmcat::Internal::toList(n.tail).length();
  }
};

template <class A>
struct Semigroup<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : SemigroupDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  using N = Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>;
  static N sappend(const N& a, const N& b) {
    return Data::Holmcat::HolmcatNonEmpty::Internal::append(a, b);
  }
  // p <> (q <> (r <> ...)): the head and tail of p, then the later values, each read only when
  // the result is read that far. A lone value is returned itself.
  static N sconcat(const NonEmpty<N>& xs) {
    namespace I = Data::Holmcat::HolmcatNonEmpty::Internal;
    const N& p = xs.head();
    const List<N>& rest = xs.tail();
    if (rest.isEvaluated() && !rest.node()) return p;
    auto later =
        Data::Holmcat::Internal::concat(rest.map([](const N& n) { return I::toHolmcat(n); }));
    return N(p.head, Data::Holmcat::Internal::append(p.tail, later));
  }
};

template <ShowType A>
struct Show<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : ShowDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  static void showsPrec(int d,
                        const Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>& n,
                        std::string& out) {
    if (d > 10) out += '(';
    out += "fromNonEmpty ";
    base::showsPrec(0, Data::Holmcat::HolmcatNonEmpty::Internal::toNonEmpty(n), out);
    if (d > 10) out += ')';
  }
};

template <ReadType A>
struct Read<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : ReadDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  static read::Parser<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> readPrec() {
    namespace R = base::read;
    static const base::NoDestroy p(R::parens(R::prec(
        base::appPrec, R::ident("fromNonEmpty")
                           .then(R::step(base::readPrec<NonEmpty<A>>()))
                           .map([](NonEmpty<A>&& xs) {
                             return Data::Holmcat::HolmcatNonEmpty::Internal::fromNonEmpty(xs);
                           }))));
    return *p;
  }
};

template <NFDataType A>
struct NFData<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  static void rnf(const Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>& n) {
    base::rnf(n.head.force());
    base::rnf(n.tail);
  }
};

// List literals: fromList (an empty list is a broken contract) and toList; the length hint
// is ignored.
template <class A>
struct IsList<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>>
    : IsListDefaults<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> {
  using Item = A;
  static Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A> fromList(const List<A>& xs) {
    return Data::Holmcat::HolmcatNonEmpty::Internal::fromList(xs);
  }
  static List<A> toList(const Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>& n) {
    return Data::Holmcat::HolmcatNonEmpty::Internal::toList(n);
  }
};

template <class A>
inline constexpr bool enableInterop<Data::Holmcat::HolmcatNonEmpty::Internal::HolmcatNonEmpty<A>> =
    true;

}  // namespace base

namespace Data::Holmcat::HolmcatNonEmpty::Internal {
using base::operator<<;
}  // namespace Data::Holmcat::HolmcatNonEmpty::Internal
