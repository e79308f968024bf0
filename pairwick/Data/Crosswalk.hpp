// Data.Crosswalk: traversals whose effect is alignment. crosswalk(f, x) maps every element of
// the container x to an alignable container F (f: const A& -> F<B>) and aligns the results
// into one F<T<B>>: each position of the result collects, in element order, the results of
// the elements that have that position (for lists of lists, a transpose that keeps ragged
// rows). Only nil, align, alignWith and F's mapping are used.
//
// Tables keyed by the container type, deriving from their defaults helper:
//   Crosswalk<TA>     crosswalk(f, x) and sequenceL(x) (x: T<F<B>> -> F<T<B>>); each defaults
//                     to the other (sequenceL is crosswalk with the identity); a table writes
//                     one. Requires T's Functor and Foldable.
//   Bicrosswalk<PAB>  bicrosswalk(f, g, p) (f: A -> F<C>, g: B -> F<D>; gives F<P<C, D>>) and
//                     bisequenceL(p); the same pairing. Requires Bifunctor and Bifoldable.
// Instances: Identity, std::optional, List, Seq, Vector, These<C, A> and std::pair<C, A> (over
// the second component), Compose of two Crosswalk kinds; Bicrosswalk of Either and These.
// A container with no element (empty list, absent value, This) gives F's nil; f is not called.
// The sequence instances call f on every element first to last, then align the results; the
// Vector instance works on a list and turns every list of the result into a vector. Into lists
// and sequences the rows are transposed directly (into lists column by column as the result is
// read; zip lists likewise); into any other F (maps, vectors, ...) the rows are aligned in pairs,
// then the pairs in pairs, so a value of the result is read through about log2(rows) alignments:
// many rows need no deep recursion. Each value of the result is made when it is read, as F's
// alignment defers it.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/Pairwick/Internal.hpp"
#include "qxbase/Bifunctor.hpp"
#include "qxbase/DefaultSlot.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Vector.hpp"
#include "qxbase/ZipList.hpp"

namespace Data::Crosswalk {

using base::These;

template <class TA, class Enable = void>
struct Crosswalk;
template <class PAB, class Enable = void>
struct Bicrosswalk;

template <class TA>
concept CrosswalkType = base::FunctorType<TA> && base::FoldableType<TA> && requires {
  Crosswalk<std::remove_cvref_t<TA>>::isCrosswalkTable;
};
template <class PAB>
concept BicrosswalkType = base::BifunctorType<PAB> && base::BifoldableType<PAB> && requires {
  Bicrosswalk<std::remove_cvref_t<PAB>>::isBicrosswalkTable;
};

namespace detail {
using Pairwick::Internal::detail::Result;
using Pairwick::Internal::detail::Same;

// F's empty container of X, FB being F<B>.
template <class FB, class X>
base::Rebind<FB, X> nil() {
  return Pairwick::Internal::Align<FB>::template nil<X>();
}

template <class X>
inline constexpr bool isList = false;
template <class X>
inline constexpr bool isList<base::List<X>> = true;

// The columns of rows, made one per step: column k holds, in row order, the k-th element of
// every row that reaches k (the element itself, unread). Each step looks at the rows still
// going on, so a column costs no more than there are rows, however many rows there are, and
// endless rows give endless columns.
template <class B>
base::List<base::List<B>> columns(std::shared_ptr<const std::vector<base::List<B>>> rows) {
  return base::List<base::List<B>>::defer([rows]() {
    std::vector<base::Lazy<B>> heads;
    auto rest = std::make_shared<std::vector<base::List<B>>>();
    for (const auto& row : *rows)
      if (const auto& cell = row.node()) {
        heads.push_back(cell->head);
        rest->push_back(cell->tail);
      }
    if (heads.empty()) return base::List<base::List<B>>();
    base::List<B> column;
    for (auto it = heads.rbegin(); it != heads.rend(); ++it)
      column = base::List<B>::cons(*it, std::move(column));
    return base::List<base::List<B>>::cons(std::move(column), detail::columns<B>(std::move(rest)));
  });
}

template <class X>
inline constexpr bool isZipList = false;
template <class X>
inline constexpr bool isZipList<base::ZipList<X>> = true;

template <class X>
inline constexpr bool isSeq = false;
template <class X>
inline constexpr bool isSeq<base::Seq<X>> = true;

// A List or Seq of the given elements, in order, unread.
template <class TB, class B>
TB fromLazies(const std::vector<base::Lazy<B>>& xs) {
  TB out;
  if constexpr (isList<TB>) {
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) out = TB::cons(*it, std::move(out));
  } else {
    for (const auto& x : xs) out = std::move(out).snoc(x);
  }
  return out;
}

// The columns of sequences, as a sequence: column k holds, in row order, the k-th element of
// every row that reaches k (unread), made as a TB. One pass over the rows.
template <class TB, class B>
base::Seq<TB> seqColumns(const std::vector<base::Seq<B>>& rows) {
  std::vector<std::vector<base::Lazy<B>>> cols;
  for (const auto& row : rows) {
    std::size_t k = 0;
    for (auto it = row.begin(); it != row.end(); ++it, ++k) {
      if (cols.size() <= k) cols.resize(k + 1);
      cols[k].push_back(it.lazy());
    }
  }
  base::Seq<TB> out;
  for (const auto& col : cols)
    out = std::move(out).snoc(base::Lazy<TB>(detail::fromLazies<TB>(col)));
  return out;
}

// One position of the alignment of a run of rows: the elements of the rows that have the
// position, in row order, as a leaf (one row's element) or the elements of two adjacent runs,
// the earlier first. Joining two is one node, whatever the runs hold.
template <class B>
struct Gathered {
  struct Node {
    std::optional<B> leaf;
    std::shared_ptr<const Node> first, second;
  };
  std::shared_ptr<const Node> node;
};

// A row's element as the gathering of one row.
template <class B>
struct GatherOne {
  Gathered<B> operator()(const B& b) const {
    using N = typename Gathered<B>::Node;
    return Gathered<B>{std::make_shared<const N>(N{b, nullptr, nullptr})};
  }
};
// Two adjacent runs at one position: what either has, the earlier run first.
template <class B>
struct GatherBoth {
  Gathered<B> operator()(const These<Gathered<B>, Gathered<B>>& t) const {
    using N = typename Gathered<B>::Node;
    return t.these([](const Gathered<B>& l) { return l; }, [](const Gathered<B>& r) { return r; },
                   [](const Gathered<B>& l, const Gathered<B>& r) {
                     return Gathered<B>{std::make_shared<const N>(N{std::nullopt, l.node, r.node})};
                   });
  }
};
// The row container (List or Seq) of a gathering's elements, in row order; an explicit stack,
// no recursion.
template <class TB, class B>
struct RowOf {
  TB operator()(const Gathered<B>& g) const {
    using N = typename Gathered<B>::Node;
    std::vector<base::Lazy<B>> xs;
    std::vector<const N*> pending{g.node.get()};
    while (!pending.empty()) {
      const N* n = pending.back();
      pending.pop_back();
      if (n->leaf) {
        xs.emplace_back(*n->leaf);
      } else {
        pending.push_back(n->second.get());
        pending.push_back(n->first.get());
      }
    }
    return detail::fromLazies<TB>(xs);
  }
};

// The list rule over a finite run of elements, first to last: f is called on each in order,
// and each position of the result collects, in row order, the elements of the rows that have
// it (a row container TB, a List or Seq); no element gives F's nil.
// With lists or zip lists as F and lists as T, or sequences as F, the result is the columns of
// the rows f gives, made directly. Otherwise the rows are aligned in pairs, then the pairs in
// pairs, and so on: the same result as aligning each row with the alignment of the rows after it
// (alignment by position or key is associative), with as many alignments, but a value of the result
// is read through about log2(rows) alignments instead of one per row, so many rows need no deep
// recursion. Each value is made a TB when it is read.
template <class TB, class A, class F>
auto alignRun(const std::vector<const A*>& xs, const F& f) {
  using FB = Result<F, A>;
  using B = base::ElementOf<FB>;
  using R = base::Rebind<FB, TB>;
  std::vector<FB> results;
  results.reserve(xs.size());
  for (const A* x : xs) results.push_back(f(*x));
  if constexpr (isList<FB> && std::is_same_v<TB, FB>) {
    return R(detail::columns<B>(std::make_shared<const std::vector<FB>>(std::move(results))));
  } else if constexpr (isZipList<FB> && std::is_same_v<TB, base::List<B>>) {
    auto lists = std::make_shared<std::vector<base::List<B>>>();
    lists->reserve(results.size());
    for (const auto& r : results) lists->push_back(r.getZipList());
    return R{detail::columns<B>(std::move(lists))};
  } else if constexpr (isSeq<FB> && (isList<TB> || isSeq<TB>)) {
    return R(detail::seqColumns<TB>(results));
  } else {
    if (results.empty()) return R(detail::nil<FB, TB>());
    using FG = base::Rebind<FB, Gathered<B>>;
    std::vector<FG> level;
    level.reserve(results.size());
    for (const auto& r : results) level.push_back(FG(base::fmap(GatherOne<B>{}, r)));
    results.clear();
    while (level.size() > 1) {
      std::vector<FG> next;
      next.reserve(level.size() / 2 + 1);
      for (std::size_t i = 0; i + 1 < level.size(); i += 2)
        next.push_back(FG(
            Pairwick::Internal::Pairwick<FG>::alignWith(GatherBoth<B>{}, level[i], level[i + 1])));
      if (level.size() % 2 == 1) next.push_back(std::move(level.back()));
      level = std::move(next);
    }
    return R(base::fmap(RowOf<TB, B>{}, level.front()));
  }
}

template <class Range>
auto addresses(const Range& xs) {
  using A = std::remove_cvref_t<decltype(*std::begin(xs))>;
  std::vector<const A*> out;
  for (const A& x : xs) out.push_back(&x);
  return out;
}

}  // namespace detail

// ---- Defaults ------------------------------------------------------------------------------

template <class TA, class Self = Crosswalk<TA>>
struct CrosswalkDefaults {
  static constexpr bool isCrosswalkTable = true;

  // crosswalk f = sequenceL . fmap f
  template <class F>
  static auto crosswalk(const F& f, const TA& x, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::sequenceL(x, base::DefaultSlot()); },
        "a Crosswalk table defines crosswalk or sequenceL");
    auto mapped = base::fmap(f, x);
    return Crosswalk<decltype(mapped)>::sequenceL(mapped);
  }
  // sequenceL = crosswalk id
  static auto sequenceL(const TA& x, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::crosswalk(detail::Same{}, x, base::DefaultSlot()); },
        "a Crosswalk table defines crosswalk or sequenceL");
    return Self::crosswalk(detail::Same{}, x);
  }
};

template <class PAB, class Self = Bicrosswalk<PAB>>
struct BicrosswalkDefaults {
  static constexpr bool isBicrosswalkTable = true;

  // bicrosswalk f g = bisequenceL . bimap f g
  template <class F, class G>
  static auto bicrosswalk(const F& f, const G& g, const PAB& p,
                          base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::bisequenceL(p, base::DefaultSlot()); },
        "a Bicrosswalk table defines bicrosswalk or bisequenceL");
    auto mapped = base::bimap(f, g, p);
    return Bicrosswalk<decltype(mapped)>::bisequenceL(mapped);
  }
  // bisequenceL = bicrosswalk id id
  static auto bisequenceL(const PAB& p, base::DefaultSlot = base::DefaultSlot()) {
    static_assert(
        !requires { Self::bicrosswalk(detail::Same{}, detail::Same{}, p, base::DefaultSlot()); },
        "a Bicrosswalk table defines bicrosswalk or bisequenceL");
    return Self::bicrosswalk(detail::Same{}, detail::Same{}, p);
  }
};

// ---- Free functions ------------------------------------------------------------------------

template <class F, CrosswalkType TA>
auto crosswalk(const F& f, const TA& x) {
  return Crosswalk<TA>::crosswalk(f, x);
}
template <CrosswalkType TA>
auto sequenceL(const TA& x) {
  return Crosswalk<TA>::sequenceL(x);
}
template <class F, class G, BicrosswalkType PAB>
auto bicrosswalk(const F& f, const G& g, const PAB& p) {
  return Bicrosswalk<PAB>::bicrosswalk(f, g, p);
}
template <BicrosswalkType PAB>
auto bisequenceL(const PAB& p) {
  return Bicrosswalk<PAB>::bisequenceL(p);
}

// ---- Crosswalk instances -------------------------------------------------------------------

template <class A>
struct Crosswalk<base::Identity<A>> : CrosswalkDefaults<base::Identity<A>> {
  template <class F>
  static auto crosswalk(const F& f, const base::Identity<A>& x) {
    using B = base::ElementOf<detail::Result<F, A>>;
    return base::fmap([](const B& b) { return base::Identity<B>{b}; }, f(x.value));
  }
};

template <class A>
struct Crosswalk<std::optional<A>> : CrosswalkDefaults<std::optional<A>> {
  template <class F>
  static auto crosswalk(const F& f, const std::optional<A>& x) {
    using FB = detail::Result<F, A>;
    using B = base::ElementOf<FB>;
    using R = base::Rebind<FB, std::optional<B>>;
    if (!x) return R(detail::nil<FB, std::optional<B>>());
    return R(base::fmap([](const B& b) { return std::optional<B>(b); }, f(*x)));
  }
};

template <class A>
struct Crosswalk<base::List<A>> : CrosswalkDefaults<base::List<A>> {
  template <class F>
  static auto crosswalk(const F& f, const base::List<A>& xs) {
    using B = base::ElementOf<detail::Result<F, A>>;
    return detail::alignRun<base::List<B>>(detail::addresses(xs), f);
  }
};

template <class A>
struct Crosswalk<base::Seq<A>> : CrosswalkDefaults<base::Seq<A>> {
  template <class F>
  static auto crosswalk(const F& f, const base::Seq<A>& xs) {
    using FB = detail::Result<F, A>;
    using B = base::ElementOf<FB>;
    if constexpr (detail::isList<FB> || detail::isZipList<FB>) {
      // Into lists and zip lists: the columns, each made a sequence.
      auto lists = detail::alignRun<base::List<B>>(detail::addresses(xs), f);
      return base::fmap([](const base::List<B>& l) { return base::Seq<B>::fromList(l); }, lists);
    } else {
      return detail::alignRun<base::Seq<B>>(detail::addresses(xs), f);
    }
  }
};

template <class A>
struct Crosswalk<base::Vector<A>> : CrosswalkDefaults<base::Vector<A>> {
  template <class F>
  static auto crosswalk(const F& f, const base::Vector<A>& xs) {
    using B = base::ElementOf<detail::Result<F, A>>;
    auto lists = detail::alignRun<base::List<B>>(detail::addresses(xs), f);
    return base::fmap([](const base::List<B>& l) { return base::Vector<B>::fromList(l); }, lists);
  }
};

// These<C, A> as a container of its second value: This passes nothing on.
template <class C, class A>
struct Crosswalk<These<C, A>> : CrosswalkDefaults<These<C, A>> {
  template <class F>
  static auto crosswalk(const F& f, const These<C, A>& x) {
    using FB = detail::Result<F, A>;
    using B = base::ElementOf<FB>;
    using T = These<C, B>;
    using R = base::Rebind<FB, T>;
    return x.these([](const C&) { return R(detail::nil<FB, T>()); },
                   [&f](const A& b) {
                     return R(base::fmap([](const B& c) { return T(base::That(c)); }, f(b)));
                   },
                   [&f](const C& a, const A& b) {
                     return R(base::fmap([a](const B& c) { return T(a, c); }, f(b)));
                   });
  }
};

// A pair as a container of its second component: the first is kept in every result.
template <class C, class A>
struct Crosswalk<std::pair<C, A>> : CrosswalkDefaults<std::pair<C, A>> {
  template <class F>
  static auto crosswalk(const F& f, const std::pair<C, A>& x) {
    using B = base::ElementOf<detail::Result<F, A>>;
    return base::fmap([a = x.first](const B& c) { return std::pair<C, B>(a, c); }, f(x.second));
  }
};

// Crosswalk over the outer containers of crosswalks over the inner ones.
template <class O, class I, class A>
  requires CrosswalkType<base::Rebind<O, base::Rebind<I, A>>> && CrosswalkType<base::Rebind<I, A>>
struct Crosswalk<base::Compose<O, I, A>> : CrosswalkDefaults<base::Compose<O, I, A>> {
  template <class F>
  static auto crosswalk(const F& f, const base::Compose<O, I, A>& x) {
    using IA = base::Rebind<I, A>;
    using B = base::ElementOf<detail::Result<F, A>>;
    auto outer = Crosswalk<base::Rebind<O, IA>>::crosswalk(
        [&f](const IA& inner) { return Crosswalk<IA>::crosswalk(f, inner); }, x.getCompose());
    using OIB = base::ElementOf<decltype(outer)>;
    return base::fmap([](const OIB& v) { return base::Compose<O, I, B>{v}; }, outer);
  }
};

// ---- Bicrosswalk instances -----------------------------------------------------------------

template <class A, class B>
struct Bicrosswalk<base::Either<A, B>> : BicrosswalkDefaults<base::Either<A, B>> {
  template <class F, class G>
  static auto bicrosswalk(const F& f, const G& g, const base::Either<A, B>& p) {
    using FC = detail::Result<F, A>;
    using C = base::ElementOf<FC>;
    using D = base::ElementOf<detail::Result<G, B>>;
    using E = base::Either<C, D>;
    using R = base::Rebind<FC, E>;
    return p.either(
        [&f](const A& a) {
          return R(base::fmap([](const C& c) { return E(base::Left(c)); }, f(a)));
        },
        [&g](const B& b) {
          return R(base::fmap([](const D& d) { return E(base::Right(d)); }, g(b)));
        });
  }
};

template <class A, class B>
struct Bicrosswalk<These<A, B>> : BicrosswalkDefaults<These<A, B>> {
  template <class F, class G>
  static auto bicrosswalk(const F& f, const G& g, const These<A, B>& p) {
    using FC = detail::Result<F, A>;
    using C = base::ElementOf<FC>;
    using D = base::ElementOf<detail::Result<G, B>>;
    using T = These<C, D>;
    using R = base::Rebind<FC, T>;
    return p.these(
        [&f](const A& a) {
          return R(base::fmap([](const C& c) { return T(base::This(c)); }, f(a)));
        },
        [&g](const B& b) {
          return R(base::fmap([](const D& d) { return T(base::That(d)); }, g(b)));
        },
        [&f, &g](const A& a, const B& b) {
          return R(Pairwick::Internal::Pairwick<FC>::align(f(a), g(b)));
        });
  }
};

}  // namespace Data::Crosswalk
