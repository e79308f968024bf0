// Module Data.HashSet.Internal: the persistent hash set, the hash map with unit values.
//
// HashSet<A> wraps one field, asMap, a HashMap<A, base::Unit>. Every operation hands its
// work to the map: the element is the key, hashed once with the element type's hash and
// compared with its operator==. The set stores the unit value; unit values are always
// identical (base::identical of an empty type), so inserting an element that sits alone in
// its Leaf returns the very same set.
//
// Offered here: empty, singleton, toMap, fromMap, keysSet, isSubsetOf, union_, unions,
// null, size, member, insert, delete_, difference, intersection, the folds (foldr, foldr_,
// foldl, foldl_), filter, map, fromList, fromListN, toList; and the interface tables:
// equality and ordering (with liftEq, liftCompare), hashing (liftHashWithSalt), deep
// evaluation (liftRnf), rendering (Show, Show1), reading, reflection, compile-time
// embedding, folding and combining (Semigroup, Monoid).
//
// Folds pass elements as const A&; the lazy folds pass the rest (foldr) or the accumulator
// (foldl) as a base::Lazy, as the map's folds do.
#pragma once

#include <compare>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/IsList.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/ForwardIterator.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Types.hpp"

namespace Data::HashSet::Internal {

namespace HM = Data::HashMap::Internal;

// The elements of a set, in trie order, as const A&.
template <class A>
class ElementIterator : public base::ForwardIterator<ElementIterator<A>, A> {
 public:
  ElementIterator() = default;
  explicit ElementIterator(HM::EntryIterator<A, base::Unit> it) : it_(std::move(it)) {}

 private:
  friend class base::ForwardIterator<ElementIterator<A>, A>;
  const A& get() const noexcept { return it_->key; }
  void next() { ++it_; }
  bool same(const ElementIterator& b) const noexcept { return it_ == b.it_; }
  HM::EntryIterator<A, base::Unit> it_;
};

template <class A>
class HashSet {
 public:
  using value_type = A;
  using Map = HM::HashMap<A, base::Unit>;
  using const_iterator = ElementIterator<A>;
  using iterator = const_iterator;

  // The empty set.
  HashSet() noexcept = default;
  explicit HashSet(Map m) noexcept : asMap(std::move(m)) {}

  const_iterator begin() const { return const_iterator(asMap.begin()); }
  const_iterator end() const { return const_iterator(asMap.end()); }

  // The one field: the underlying map, every value unit.
  Map asMap;
};

// The unit value every set operation stores: one evaluated object.
inline const base::Lazy<base::Unit>& unitValue() noexcept {
  static const base::NoDestroy<base::Lazy<base::Unit>> u(base::unit);
  return *u;
}

// ---------------------------------------------------------------------------------------
// Construction and conversion.

template <class A>
inline HashSet<A> empty() noexcept {
  return HashSet<A>();
}

// One Leaf holding x with x's hash.
template <class A>
inline HashSet<A> singleton(A x) {
  return HashSet<A>(HM::singleton<A, base::Unit>(std::move(x), unitValue()));
}

template <class A>
inline const HM::HashMap<A, base::Unit>& toMap(const HashSet<A>& s) noexcept {
  return s.asMap;
}
template <class A>
inline HashSet<A> fromMap(HM::HashMap<A, base::Unit> m) noexcept {
  return HashSet<A>(std::move(m));
}

// The keys of m: the same trie shape with every value unit; nothing is hashed.
template <class K, class V>
HashSet<K> keysSet(const HM::HashMap<K, V>& m) {
  return HashSet<K>(HM::as(unitValue(), m));
}

// ---------------------------------------------------------------------------------------
// Queries.

template <class A>
inline bool null(const HashSet<A>& s) noexcept {
  return s.asMap.root() == nullptr;
}
template <class A>
inline std::int64_t size(const HashSet<A>& s) {
  return HM::size(s.asMap);
}
template <class A>
inline bool member(const std::type_identity_t<A>& x, const HashSet<A>& s) {
  return HM::lookupRaw<A, base::Unit>(x, s.asMap) != nullptr;
}
// Every element of s1 is in s2 (node by node; nothing is hashed).
template <class A>
bool isSubsetOf(const HashSet<A>& s1, const HashSet<A>& s2) {
  return HM::isSubmapOfBy([](base::Unit, base::Unit) { return true; }, s1.asMap, s2.asMap);
}

// ---------------------------------------------------------------------------------------
// Insertion and deletion: the element hashed once, then the map's workers.

// The rvalue form updates in place the nodes that s alone holds.
template <class A>
HashSet<A> insert(std::type_identity_t<A> x, const HashSet<A>& s) {
  const HM::Hash h = HM::hash(x);
  return HashSet<A>(HM::insert_<A, base::Unit>(h, std::move(x), unitValue(), s.asMap));
}
template <class A>
HashSet<A> insert(std::type_identity_t<A> x, HashSet<A>&& s) {
  const HM::Hash h = HM::hash(x);
  return HashSet<A>(HM::insert_<A, base::Unit>(h, std::move(x), unitValue(), std::move(s.asMap)));
}

template <class A>
HashSet<A> delete_(const std::type_identity_t<A>& x, const HashSet<A>& s) {
  return HashSet<A>(HM::delete_<A, base::Unit>(HM::hash(x), x, s.asMap));
}

// ---------------------------------------------------------------------------------------
// Merges: node by node (the map's merge algebra).

// Among equal elements the one of s1 stays.
template <class A>
HashSet<A> union_(const HashSet<A>& s1, const HashSet<A>& s2) {
  return HashSet<A>(HM::union_(s1.asMap, s2.asMap));
}
// ((empty `union` s0) `union` s1) ...: among equal elements the earliest set's stays.
template <std::ranges::input_range R>
auto unions(const R& sets) {
  using S = std::remove_cvref_t<std::ranges::range_value_t<R>>;
  S acc;
  for (const S& s : sets) acc = Internal::union_(acc, s);
  return acc;
}
// The elements of s1 that s2 lacks.
template <class A>
HashSet<A> difference(const HashSet<A>& s1, const HashSet<A>& s2) {
  return HashSet<A>(HM::difference(s1.asMap, s2.asMap));
}
// The elements of s1 that s2 also holds, as stored in s1.
template <class A>
HashSet<A> intersection(const HashSet<A>& s1, const HashSet<A>& s2) {
  return HashSet<A>(HM::intersection(s1.asMap, s2.asMap));
}

// ---------------------------------------------------------------------------------------
// Folds, in trie order.

// f(x, rest) with rest a base::Lazy<B> of the fold over the later elements.
template <class A, class B, class F>
B foldr(F f, B z, const HashSet<A>& s) {
  return HM::foldrWithKey([f = std::move(f)](const A& x, const base::Unit&,
                                             const base::Lazy<B>& rest) { return B(f(x, rest)); },
                          std::move(z), s.asMap);
}
// f(x, acc), from the last element to the first, each step evaluated.
template <class A, class B, class F>
B foldr_(F f, B z, const HashSet<A>& s) {
  return HM::foldrWithKey_(
      [&f](const A& x, const base::Unit&, B acc) { return B(f(x, std::move(acc))); }, std::move(z),
      s.asMap);
}
// f(acc, x) with acc a base::Lazy<B> of the fold over the earlier elements.
template <class A, class B, class F>
B foldl(F f, B z, const HashSet<A>& s) {
  return HM::foldlWithKey([f = std::move(f)](const base::Lazy<B>& acc, const A& x,
                                             const base::Unit&) { return B(f(acc, x)); },
                          std::move(z), s.asMap);
}
// f(acc, x), from the first element to the last, each step evaluated.
template <class A, class B, class F>
B foldl_(F f, B z, const HashSet<A>& s) {
  return HM::foldlWithKey_(
      [&f](B acc, const A& x, const base::Unit&) { return B(f(std::move(acc), x)); }, std::move(z),
      s.asMap);
}

// The elements in trie order, made on demand.
template <class A>
base::List<A> toList(const HashSet<A>& s) {
  return HM::keys(s.asMap);
}

// ---------------------------------------------------------------------------------------
// Filtering, mapping, building.

// The elements that pass p (called once each, in trie order), compacted bottom-up into the
// trie's normal form: a lone survivor comes back as a Leaf, never under one-child nodes.
template <class A, class P>
HashSet<A> filter(P p, const HashSet<A>& s) {
  return HashSet<A>(HM::filterWithKey(
      [&p](const A& x, const base::Unit&) { return static_cast<bool>(p(x)); }, s.asMap));
}

// The set of the elements of xs, as inserting them in order leaves it (the map of the
// elements, each with the unit value). Any input range: each element is read once, in
// order, whether the range holds its elements or makes each as it is read (a view that
// computes them, std::vector<bool>).
template <class A, std::ranges::input_range R>
HashSet<A> fromList(R&& xs) {
  // xs outlives the build whatever its value category (an argument lives until the call
  // returns), so it is read in place through a reference: a container, const or not, lvalue
  // or rvalue, is neither moved nor copied, and a view that cannot be read through const (a
  // filter, a stream) is read as it is.
  std::ranges::ref_view<std::remove_reference_t<R>> all(xs);
  using Ref = std::ranges::range_reference_t<decltype(all)>;
  // An element the range holds goes to the map by reference; one it makes lives only until
  // the read that made it returns, so the pair that carries it holds it (made an A when it
  // is stored).
  using Elem = std::conditional_t<std::is_reference_v<Ref>, const std::remove_reference_t<Ref>&,
                                  std::remove_cv_t<Ref>>;
  return HashSet<A>(HM::fromList<A, base::Unit>(
      std::move(all) | std::views::transform([](Ref x) {
        return std::pair<Elem, const base::Lazy<base::Unit>&>(std::forward<Ref>(x), unitValue());
      })));
}
// The element type taken from the range: its value type (fromList(ids()) is
// fromList<std::ranges::range_value_t<R>>(ids())).
template <std::ranges::input_range R>
HashSet<std::ranges::range_value_t<R>> fromList(R&& xs) {
  return Internal::fromList<std::ranges::range_value_t<R>, R>(std::forward<R>(xs));
}
template <class A>
HashSet<A> fromList(std::initializer_list<A> xs) {
  return Internal::fromList<A, const std::initializer_list<A>&>(xs);
}
// fromList with a length hint, which is ignored.
template <class A, class R>
HashSet<A> fromListN(std::int64_t, R&& xs) {
  return Internal::fromList<A>(std::forward<R>(xs));
}
template <std::ranges::input_range R>
HashSet<std::ranges::range_value_t<R>> fromListN(std::int64_t, R&& xs) {
  return Internal::fromList<std::ranges::range_value_t<R>, R>(std::forward<R>(xs));
}

// The set of f(x) for every x of s, inserted in the trie order of s (eagerly: the images
// go in in the same order the deferred chain would take). Equal images collapse.
template <class A, class F>
auto map(F f, const HashSet<A>& s) {
  using B = std::remove_cvref_t<std::invoke_result_t<F&, const A&>>;
  HashSet<B> acc;
  for (const A& x : s) acc = Internal::insert<B>(f(x), std::move(acc));
  return acc;
}

// ---------------------------------------------------------------------------------------
// Equality, ordering, lifted forms.

// The same elements (the map's key-set equality; collision order does not matter).
template <class A>
bool operator==(const HashSet<A>& a, const HashSet<A>& b) {
  return HM::equalKeys(a.asMap, b.asMap);
}
template <class A, class B, class Eq>
bool liftEq(Eq&& eq, const HashSet<A>& a, const HashSet<B>& b) {
  return HM::equalKeys1(std::forward<Eq>(eq), a.asMap, b.asMap);
}

template <class A, class B, class Cmp>
auto liftCompare(Cmp&& c, const HashSet<A>& a, const HashSet<B>& b) {
  return HM::cmp(
      std::forward<Cmp>(c), [](base::Unit, base::Unit) { return std::strong_ordering::equal; },
      a.asMap, b.asMap);
}
template <class A>
  requires std::three_way_comparable<A>
auto operator<=>(const HashSet<A>& a, const HashSet<A>& b) {
  return Internal::liftCompare([](const A& x, const A& y) { return x <=> y; }, a, b);
}

// The ordering table's max and min, as for maps: of two sets that compare equal, max gives
// the second argument and min the first.
template <class A>
  requires std::three_way_comparable<A> HashSet<A> max(const HashSet<A>& x, const HashSet<A>& y) {
    return (x <=> y) > 0 ? x : y;
  }
template <class A>
  requires std::three_way_comparable<A> HashSet<A> min(const HashSet<A>& x, const HashSet<A>& y) {
    return (x <=> y) > 0 ? y : x;
  }

// The map's hashing with h(salt, element) for the elements and unit for the values.
template <class A, class H>
std::int64_t liftHashWithSalt(H&& h, std::int64_t salt, const HashSet<A>& s) {
  return HM::liftHashWithSalt2(
      std::forward<H>(h), [](std::int64_t t, base::Unit u) { return base::hashWithSalt(t, u); },
      salt, s.asMap);
}

// r(element) for every element in trie order.
template <class A, class R>
void liftRnf(R&& r, const HashSet<A>& s) {
  for (const A& x : s) r(x);
}

namespace detail {
// Reflection constants and failures (Internal.cpp).
const base::DataType& hashSetDataType();
const base::Constructor& fromListConstr();
[[noreturn]] void gunfoldFailure();

// "fromList " and the element list by showElems, in parentheses above precedence 10.
template <class A, class SL>
void showsSet(const SL& showElems, int d, const HashSet<A>& s, std::string& out) {
  base::showParen(d > base::appPrec, out, [&](std::string& o) {
    o += "fromList ";
    showElems(Internal::toList(s), o);
  });
}
}  // namespace detail

// The data type "Data.HashSet.Internal.HashSet" and its one constructor "fromList".
inline const base::DataType& hashSetDataType() { return detail::hashSetDataType(); }
inline const base::Constructor& fromListConstr() { return detail::fromListConstr(); }

}  // namespace Data::HashSet::Internal

// ---------------------------------------------------------------------------------------
// The interface tables.

template <base::HashableType A>
struct base::Hashable<Data::HashSet::Internal::HashSet<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Data::HashSet::Internal::HashSet<A>& x) {
    return base::hashWithSalt(s, x.asMap);
  }
};

template <base::NFDataType A>
struct base::NFData<Data::HashSet::Internal::HashSet<A>> {
  static void rnf(const Data::HashSet::Internal::HashSet<A>& s) {
    for (const A& x : s) base::rnf(x);
  }
};

template <base::ShowType A>
struct base::Show<Data::HashSet::Internal::HashSet<A>>
    : base::ShowDefaults<Data::HashSet::Internal::HashSet<A>> {
  // "fromList " and the element type's own list form (a string for characters).
  static void showsPrec(int d, const Data::HashSet::Internal::HashSet<A>& s, std::string& out) {
    Data::HashSet::Internal::detail::showsSet(base::ShowListFn{}, d, s, out);
  }
};
// The lifted tables over the elements, through the set's own liftEq, liftCompare,
// liftHashWithSalt and liftRnf.
template <class A>
struct base::Eq1<Data::HashSet::Internal::HashSet<A>>
    : base::Eq1Defaults<Data::HashSet::Internal::HashSet<A>> {
  template <class Eq, class B>
  static bool liftEq(Eq& eq, const Data::HashSet::Internal::HashSet<A>& a,
                     const Data::HashSet::Internal::HashSet<B>& b) {
    return Data::HashSet::Internal::liftEq(eq, a, b);
  }
};
template <class A>
struct base::Ord1<Data::HashSet::Internal::HashSet<A>>
    : base::Ord1Defaults<Data::HashSet::Internal::HashSet<A>> {
  template <class Cmp, class B>
  static auto liftCompare(Cmp& cmp, const Data::HashSet::Internal::HashSet<A>& a,
                          const Data::HashSet::Internal::HashSet<B>& b) {
    return Data::HashSet::Internal::liftCompare(cmp, a, b);
  }
};
template <class A>
struct base::Hashable1<Data::HashSet::Internal::HashSet<A>>
    : base::Hashable1Defaults<Data::HashSet::Internal::HashSet<A>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s,
                                       const Data::HashSet::Internal::HashSet<A>& x) {
    return Data::HashSet::Internal::liftHashWithSalt(h, s, x);
  }
};
template <class A>
struct base::NFData1<Data::HashSet::Internal::HashSet<A>>
    : base::NFData1Defaults<Data::HashSet::Internal::HashSet<A>> {
  template <class R>
  static void liftRnf(R& r, const Data::HashSet::Internal::HashSet<A>& x) {
    Data::HashSet::Internal::liftRnf(r, x);
  }
};
template <class A>
struct base::Show1<Data::HashSet::Internal::HashSet<A>> {
  // The element list renderer sl writes the list; sp is not used.
  template <class SP, class SL>
  static void liftShowsPrec(const SP&, const SL& sl, int d,
                            const Data::HashSet::Internal::HashSet<A>& s, std::string& out) {
    Data::HashSet::Internal::detail::showsSet(sl, d, s, out);
  }
};

template <base::ReadType A>
struct base::Read<Data::HashSet::Internal::HashSet<A>>
    : base::ReadDefaults<Data::HashSet::Internal::HashSet<A>> {
  // "fromList" and the element type's list form (parentheses required above precedence
  // 10); repeated elements are absorbed by fromList.
  static read::Parser<Data::HashSet::Internal::HashSet<A>> readPrec() {
    static const base::NoDestroy p(read::parens(read::prec(
        base::appPrec,
        read::ident("fromList").then(base::readListPrec<A>()).map([](std::vector<A>&& xs) {
          return Data::HashSet::Internal::fromList<A>(xs);
        }))));
    return *p;
  }
};

template <class A>
struct base::Foldable<Data::HashSet::Internal::HashSet<A>>
    : base::FoldableDefaults<Data::HashSet::Internal::HashSet<A>> {
  using Set = Data::HashSet::Internal::HashSet<A>;
  template <class F, class B>
  static B foldr(F&& f, B z, const Set& s) {
    return Data::HashSet::Internal::foldr(std::forward<F>(f), std::move(z), s);
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const Set& s) {
    return Data::HashSet::Internal::foldr_(std::forward<F>(f), std::move(z), s);
  }
  template <class F, class B>
  static B foldl(F&& f, B z, const Set& s) {
    return Data::HashSet::Internal::foldl(std::forward<F>(f), std::move(z), s);
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const Set& s) {
    return Data::HashSet::Internal::foldl_(std::forward<F>(f), std::move(z), s);
  }
  // f(x0) <> (f(x1) <> (... <> f(xn))) at every node; mempty only for the empty set.
  template <class F>
  static auto foldMap(F&& f, const Set& s) {
    return Data::HashMap::Internal::foldMapWithKey(
        [&f](const A& x, const base::Unit&) { return f(x); }, s.asMap);
  }
  static base::List<A> toList(const Set& s) { return Data::HashSet::Internal::toList(s); }
  static bool null(const Set& s) { return Data::HashSet::Internal::null(s); }
  static std::size_t length(const Set& s) {
    return static_cast<std::size_t>(Data::HashSet::Internal::size(s));
  }
  // x == y for the elements in trie order; stops at the first match.
  template <class X>
  static bool elem(const X& x, const Set& s) {
    for (const A& y : s)
      if (x == y) return true;
    return false;
  }
};

template <class A>
struct base::Semigroup<Data::HashSet::Internal::HashSet<A>>
    : base::SemigroupDefaults<Data::HashSet::Internal::HashSet<A>> {
  using Set = Data::HashSet::Internal::HashSet<A>;
  using Map = typename Set::Map;
  static Set sappend(const Set& a, const Set& b) { return Data::HashSet::Internal::union_(a, b); }
  // s0 <> (s1 <> (... <> sn)).
  static Set sconcat(const base::NonEmpty<Set>& ss) {
    std::vector<const Map*> items;
    for (const Set& s : ss) items.push_back(&s.asMap);
    Map last = *items.back();
    items.pop_back();
    return Set(Data::HashMap::Internal::merge::unionFromRight(items, std::move(last)));
  }
  // Union is idempotent: empty for 0, s itself for a positive count.
  template <class N>
  static Set stimes(const N& n, const Set& s) {
    return Set(base::Semigroup<Map>::stimes(n, s.asMap));
  }
};

template <class A>
struct base::Monoid<Data::HashSet::Internal::HashSet<A>>
    : base::MonoidDefaults<Data::HashSet::Internal::HashSet<A>> {
  using Set = Data::HashSet::Internal::HashSet<A>;
  using Map = typename Set::Map;
  static Set mempty() noexcept { return Set(); }
  // s0 <> (s1 <> (... <> (sn <> mempty))).
  static Set mconcat(const base::List<Set>& ss) {
    std::vector<const Map*> items;
    for (const Set& s : ss) items.push_back(&s.asMap);
    return Set(Data::HashMap::Internal::merge::unionFromRight(items, Map()));
  }
};

template <base::GenericType A>
struct base::Generic<Data::HashSet::Internal::HashSet<A>> {
  using Set = Data::HashSet::Internal::HashSet<A>;
  static TypeRep typeRep() {
    return TypeRep(TyCon{"tessaly", "Data.HashSet.Internal", "HashSet"}, {Generic<A>::typeRep()});
  }
  static DataType dataTypeOf() { return Data::HashSet::Internal::hashSetDataType(); }
  static Constructor toConstr(const Set&) { return Data::HashSet::Internal::fromListConstr(); }
  // The one field: the element list in trie order.
  static std::vector<AnyData> fieldValues(const Set& s) {
    return {AnyData(std::vector<A>(s.begin(), s.end()))};
  }
  static Set gunfold(const Constructor& c, FieldReader& r) {
    if (c.index() != 1) Data::HashSet::Internal::detail::gunfoldFailure();
    return Data::HashSet::Internal::fromList<A>(r.read<std::vector<A>>());
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
  static bool dataCast2(const TypeRep&) { return false; }
};

template <base::LiftType A>
struct base::Lift<Data::HashSet::Internal::HashSet<A>> {
  // The constructor applied to the embedded map.
  static void lift(const Data::HashSet::Internal::HashSet<A>& s, std::string& out) {
    typeName(out);
    out += '(';
    Lift<typename Data::HashSet::Internal::HashSet<A>::Map>::lift(s.asMap, out);
    out += ')';
  }
  static void typeName(std::string& out) {
    base::liftTemplateName<A>(out, "Data::HashSet::Internal::HashSet");
  }
};

// List literals: the set of the elements, the length hint ignored; toList in trie order.
template <class A>
struct base::IsList<Data::HashSet::Internal::HashSet<A>>
    : base::IsListDefaults<Data::HashSet::Internal::HashSet<A>> {
  using Item = A;
  static Data::HashSet::Internal::HashSet<A> fromList(const base::List<A>& xs) {
    return Data::HashSet::Internal::fromList<A>(xs);
  }
  static base::List<A> toList(const Data::HashSet::Internal::HashSet<A>& s) {
    return Data::HashSet::Internal::toList(s);
  }
};

// The C++ spellings of the set's tables (qxbase/Interop.hpp).
template <class A>
inline constexpr bool base::enableInterop<Data::HashSet::Internal::HashSet<A>> = true;
namespace Data::HashSet::Internal {
using base::operator<<;
}  // namespace Data::HashSet::Internal
