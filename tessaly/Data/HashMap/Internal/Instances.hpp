// The hash map's implementations of the shared interfaces (part of module
// Data.HashMap.Internal): equality and ordering with their lifted forms and the key-only
// equalities, hashing with salt and its lifted forms, deep evaluation, rendering and reading
// ("fromList [(k,v),...]"), list literals (fromListN), reflection (one constructor
// "fromList" over the pair list) and compile-time embedding (the trie rebuilt node by node
// through the constructors of namespace Nodes).
//
// Two maps with the same entries have the same trie shape (the normal form), except for the
// order of the entries inside a collision node, which follows insertion history; every
// comparison and the hashing here treat collision entries as unordered.
#pragma once

#include "Data/HashMap/Internal/Core.hpp"  // the building and lookup operations

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal/Array.hpp"
#include "Data/HashMap/Internal/List.hpp"
#include "Data/HashMap/Internal/Node.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace Data::HashMap::Internal {

// ---------------------------------------------------------------------------------------
// The Leaf and Collision nodes in trie order.

namespace detail {
template <class K, class V>
base::List<NodeRef<K, V>> leavesAndCollisionsFrom(Child<K, V> t, base::List<NodeRef<K, V>> acc);

// The sequences of children i, i+1, ... of a, then acc; each child's walk starts only when
// a consumer reaches it. `frags` holds the fragments of slots i, i+1, ... (lowest first).
template <class K, class V>
base::List<NodeRef<K, V>> childrenFrom(NodeRef<K, V> a, std::size_t i, Bitmap frags,
                                       base::List<NodeRef<K, V>> acc) {
  if (i == a->length()) return acc;
  const Child<K, V> c = Internal::asArray(a.get())->child(i, frags & (~frags + 1));
  auto rest = base::List<NodeRef<K, V>>::defer([a, i, frags, acc]() {
    return detail::childrenFrom<K, V>(a, i + 1, frags & (frags - 1), acc);
  });
  return detail::leavesAndCollisionsFrom<K, V>(c, std::move(rest));
}

template <class K, class V>
base::List<NodeRef<K, V>> leavesAndCollisionsFrom(Child<K, V> t, base::List<NodeRef<K, V>> acc) {
  switch (Internal::kindOf(t)) {
    case Kind::Empty:
      return acc;
    case Kind::Leaf:
      return base::List<NodeRef<K, V>>::cons(Internal::asLeaf(t).share(), std::move(acc));
    case Kind::Collision:
      return base::List<NodeRef<K, V>>::cons(t.share(), std::move(acc));
    case Kind::BitmapIndexed:
    case Kind::Full:
      return detail::childrenFrom<K, V>(t.share(), 0, Internal::asArray(t)->fullBitmapWord(),
                                        std::move(acc));
  }
  return acc;
}

// The entries of a collision node as a list of pointers, in array order.
template <class K, class V>
base::List<const L<K, V>*> entryList(Child<K, V> c) {
  std::vector<const L<K, V>*> ps;
  for (const auto& e : Internal::asCollision(c)->entries()) ps.push_back(&e);
  return base::List<const L<K, V>*>::fromVector(ps);
}
}  // namespace detail

// The map's Leaf and Collision nodes in trie order, followed by acc; produced on demand.
template <class K, class V>
base::List<NodeRef<K, V>> leavesAndCollisions(const HashMap<K, V>& m,
                                              base::List<NodeRef<K, V>> acc = {}) {
  return detail::leavesAndCollisionsFrom<K, V>(Child<K, V>(m.root()), std::move(acc));
}

// ---------------------------------------------------------------------------------------
// Equality.

namespace detail {
// The structural walk, node against node. keq(k1, k2) and veq(stored value 1, stored value
// 2) compare entries; veq sees the stored base::Lazy objects.
template <class K, class V1, class V2, class VEq>
bool equalNodes(Child<K, V1> a, Child<K, V2> b, VEq& veq) {
  const Kind ka = Internal::kindOf(a), kb = Internal::kindOf(b);
  if (ka != kb) return false;
  switch (ka) {
    case Kind::Empty:
      return true;
    case Kind::Leaf: {
      const auto x = Internal::asLeaf(a);
      const auto y = Internal::asLeaf(b);
      // Equal keys have equal hashes: a recomputed hash need not be compared.
      return (recomputesHash<K> || x->hash() == y->hash()) && x->entry.key == y->entry.key &&
             veq(x->entry.value, y->entry.value);
    }
    case Kind::BitmapIndexed:
    case Kind::Full: {
      const auto* x = Internal::asArray(a);
      const auto* y = Internal::asArray(b);
      if (x->fullBitmapWord() != y->fullBitmapWord() || x->length() != y->length()) return false;
      auto j = y->children().begin();
      for (const Child<K, V1> c : x->children())
        if (!detail::equalNodes<K>(c, *j++, veq)) return false;
      return true;
    }
    case Kind::Collision: {
      if (Internal::asCollision(a)->hash != Internal::asCollision(b)->hash) return false;
      return List::isPermutationBy(
          [&](const L<K, V1>* e1, const L<K, V2>* e2) {
            return e1->key == e2->key && veq(e1->value, e2->value);
          },
          detail::entryList(a), detail::entryList(b));
    }
  }
  return false;
}

// The walk over the two sequences of Leaf and Collision nodes, for maps whose key types may
// differ. veq sees the stored base::Lazy objects.
template <class K1, class V1, class K2, class V2, class KEq, class VEq>
bool equalSequences(const HashMap<K1, V1>& m1, const HashMap<K2, V2>& m2, KEq& keq, VEq& veq) {
  TrieCursor<K1, V1> c1(m1.root());
  TrieCursor<K2, V2> c2(m2.root());
  Child<K1, V1> a = c1.first();
  Child<K2, V2> b = c2.first();
  for (; a && b; a = c1.next(), b = c2.next()) {
    if (a.kind() == Kind::Leaf && b.kind() == Kind::Leaf) {
      const auto x = Internal::asLeaf(a);
      const auto y = Internal::asLeaf(b);
      if (x->hash() != y->hash() || !keq(x->entry.key, y->entry.key) ||
          !veq(x->entry.value, y->entry.value))
        return false;
    } else if (a.kind() == Kind::Collision && b.kind() == Kind::Collision) {
      if (Internal::asCollision(a)->hash != Internal::asCollision(b)->hash ||
          Internal::asCollision(a)->length() != Internal::asCollision(b)->length())
        return false;
      if (!List::isPermutationBy(
              [&](const L<K1, V1>* e1, const L<K2, V2>* e2) {
                return keq(e1->key, e2->key) && veq(e1->value, e2->value);
              },
              detail::entryList(a), detail::entryList(b)))
        return false;
    } else {
      return false;
    }
  }
  return !a && !b;
}

struct AnyValues {
  template <class X, class Y>
  bool operator()(const X&, const Y&) const noexcept {
    return true;
  }
};
}  // namespace detail

// Structural equality with the key type's == and veq on the (evaluated) values.
template <class K, class V1, class V2, class VEq>
bool equal1(VEq&& veq, const HashMap<K, V1>& a, const HashMap<K, V2>& b) {
  auto v = [&](const base::Lazy<V1>& x, const base::Lazy<V2>& y) {
    return static_cast<bool>(veq(x.force(), y.force()));
  };
  return detail::equalNodes<K>(Child(a.root()), Child(b.root()), v);
}
// liftEq: equal1 with the given value predicate.
template <class K, class V1, class V2, class VEq>
bool liftEq(VEq&& veq, const HashMap<K, V1>& a, const HashMap<K, V2>& b) {
  return Internal::equal1(veq, a, b);
}
// The same keys; values are never looked at.
template <class K, class V1, class V2>
bool equalKeys(const HashMap<K, V1>& a, const HashMap<K, V2>& b) {
  detail::AnyValues v;
  return detail::equalNodes<K>(Child(a.root()), Child(b.root()), v);
}
// The same keys under keq(key of a, key of b); values are never looked at.
template <class K1, class V1, class K2, class V2, class KEq>
bool equalKeys1(KEq&& keq, const HashMap<K1, V1>& a, const HashMap<K2, V2>& b) {
  detail::AnyValues v;
  return detail::equalSequences(a, b, keq, v);
}
// Equality of maps of any key and value types under keq and veq (on evaluated values).
template <class K1, class V1, class K2, class V2, class KEq, class VEq>
bool liftEq2(KEq&& keq, VEq&& veq, const HashMap<K1, V1>& a, const HashMap<K2, V2>& b) {
  auto v = [&](const base::Lazy<V1>& x, const base::Lazy<V2>& y) {
    return static_cast<bool>(veq(x.force(), y.force()));
  };
  return detail::equalSequences(a, b, keq, v);
}

template <class K, class V>
  requires std::equality_comparable<K> && std::equality_comparable<V>
bool operator==(const HashMap<K, V>& a, const HashMap<K, V>& b) {
  return Internal::equal1([](const V& x, const V& y) { return x == y; }, a, b);
}

// ---------------------------------------------------------------------------------------
// Ordering.

namespace detail {
[[noreturn]] void cmpNonLeaf();
}

// Lexicographic over the two sequences of Leaf and Collision nodes: leaves by stored hash
// (unsigned), then ck on the keys, then cv on the (evaluated) values; a Leaf is less than a
// Collision; collision nodes by hash, then entry count, then their entries as unordered
// lists; a sequence that ends first is less.
template <class K1, class V1, class K2, class V2, class CK, class CV>
auto cmp(CK&& ck, CV&& cv, const HashMap<K1, V1>& m1, const HashMap<K2, V2>& m2) {
  using O = std::common_comparison_category_t<
      std::strong_ordering, decltype(ck(std::declval<const K1&>(), std::declval<const K2&>())),
      decltype(cv(std::declval<const V1&>(), std::declval<const V2&>()))>;
  TrieCursor<K1, V1> c1(m1.root());
  TrieCursor<K2, V2> c2(m2.root());
  Child<K1, V1> a = c1.first();
  Child<K2, V2> b = c2.first();
  for (;; a = c1.next(), b = c2.next()) {
    if (!a) return O(b ? std::strong_ordering::less : std::strong_ordering::equal);
    if (!b) return O(std::strong_ordering::greater);
    const Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Leaf && kb == Kind::Leaf) {
      const auto x = Internal::asLeaf(a);
      const auto y = Internal::asLeaf(b);
      if (x->hash() != y->hash()) return O(x->hash() <=> y->hash());
      if (const O o = ck(x->entry.key, y->entry.key); o != 0) return o;
      if (const O o = cv(x->entry.value.force(), y->entry.value.force()); o != 0) return o;
    } else if (ka == Kind::Collision && kb == Kind::Collision) {
      const Hash h1 = Internal::asCollision(a)->hash, h2 = Internal::asCollision(b)->hash;
      if (h1 != h2) return O(h1 <=> h2);
      const auto n1 = static_cast<std::int64_t>(Internal::asCollision(a)->length()),
                 n2 = static_cast<std::int64_t>(Internal::asCollision(b)->length());
      if (n1 != n2) return O(n1 <=> n2);
      const O o = List::unorderedCompare(
          [&](const L<K1, V1>* e1, const L<K2, V2>* e2) -> O {
            if (const O r = ck(e1->key, e2->key); r != 0) return r;
            return cv(e1->value.force(), e2->value.force());
          },
          detail::entryList(a), detail::entryList(b));
      if (o != 0) return o;
    } else if (ka == Kind::Leaf && kb == Kind::Collision) {
      return O(std::strong_ordering::less);
    } else if (ka == Kind::Collision && kb == Kind::Leaf) {
      return O(std::strong_ordering::greater);
    } else {
      detail::cmpNonLeaf();  // the cursor yields Leaf and Collision nodes only
    }
  }
}

// liftCompare: cmp with the key type's <=> and the given value comparator.
template <class K, class V1, class V2, class CV>
auto liftCompare(CV&& cv, const HashMap<K, V1>& a, const HashMap<K, V2>& b) {
  return Internal::cmp([](const K& x, const K& y) { return x <=> y; }, cv, a, b);
}

template <class K, class V>
  requires std::three_way_comparable<K> && std::three_way_comparable<V>
auto operator<=>(const HashMap<K, V>& a, const HashMap<K, V>& b) {
  return Internal::cmp([](const K& x, const K& y) { return x <=> y; },
                       [](const V& x, const V& y) { return x <=> y; }, a, b);
}

// The ordering table's max and min: x when x compares greater than y, else y (max); y when
// x compares greater, else x (min). Of two maps that compare equal, max gives the second
// argument and min the first (std::max and std::min give the first for both).
template <class K, class V>
  requires std::three_way_comparable<K> && std::three_way_comparable<V> HashMap<K, V> max(
      const HashMap<K, V>& x, const HashMap<K, V>& y) {
    return (x <=> y) > 0 ? x : y;
  }
template <class K, class V>
  requires std::three_way_comparable<K> && std::three_way_comparable<V> HashMap<K, V> min(
      const HashMap<K, V>& x, const HashMap<K, V>& y) {
    return (x <=> y) > 0 ? y : x;
  }

// ---------------------------------------------------------------------------------------
// Hashing.

namespace detail {
// A collision node's part: the node's hash mixed in, then the entry hashes (eh(salt, entry)
// each with that salt) mixed in ascending order.
template <class K, class V, class EH>
std::int64_t hashCollision(std::int64_t s, const CollisionNode<K, V>* c, EH& eh) {
  const std::int64_t s1 = base::mixWord(s, c->hash);
  std::vector<std::int64_t> hs;
  hs.reserve(c->length());
  for (const auto& e : c->entries()) hs.push_back(eh(s1, e));
  std::stable_sort(hs.begin(), hs.end());
  std::int64_t t = s1;
  for (std::int64_t h : hs) t = base::mixWord(t, static_cast<std::uint64_t>(h));
  return t;
}
}  // namespace detail

// hashWithSalt with key hashing hk(salt, key) and value hashing hv(salt, value), both of
// which a Leaf and a Collision entry use; a Leaf hashes its key rather than mixing its
// stored hash.
template <class K, class V, class HK, class HV>
std::int64_t liftHashWithSalt2(HK&& hk, HV&& hv, std::int64_t s, const HashMap<K, V>& m) {
  auto eh = [&](std::int64_t salt, const L<K, V>& e) -> std::int64_t {
    return hv(static_cast<std::int64_t>(hk(salt, e.key)), e.value.force());
  };
  Internal::forEachLeafOrCollision(m.root(), [&](Child<K, V> n) {
    if (n.kind() == Kind::Leaf)
      s = eh(s, Internal::asLeaf(n).entry);
    else
      s = detail::hashCollision(s, Internal::asCollision(n), eh);
  });
  return s;
}
// liftHashWithSalt2 with the key type's hashWithSalt.
template <class K, class V, class HV>
std::int64_t liftHashWithSalt(HV&& hv, std::int64_t s, const HashMap<K, V>& m) {
  return Internal::liftHashWithSalt2(
      [](std::int64_t salt, const K& k) { return base::hashWithSalt(salt, k); }, hv, s, m);
}

// ---------------------------------------------------------------------------------------
// Deep evaluation.

// Every key (with rk) and then its value (with rv, evaluated first), in trie order.
template <class K, class V, class RK, class RV>
void liftRnf2(RK&& rk, RV&& rv, const HashMap<K, V>& m) {
  for (const L<K, V>& e : m) {
    rk(e.key);
    rv(e.value.force());
  }
}
template <class K, class V, class RV>
void liftRnf(RV&& rv, const HashMap<K, V>& m) {
  Internal::liftRnf2([](const K& k) { base::rnf(k); }, rv, m);
}

// ---------------------------------------------------------------------------------------
// Text forms.

namespace detail {
// "fromList [(k,v),...]" with the keys written by sk and the values by sv at precedence 0;
// in parentheses above precedence 10.
template <class K, class V, class SK, class SV>
void showsMap(const SK& sk, const SV& sv, int d, const HashMap<K, V>& m, std::string& out) {
  base::showParen(d > base::appPrec, out, [&](std::string& o) {
    o += "fromList ";
    base::showListWith(
        [&](const L<K, V>& e, std::string& p) {
          p.push_back('(');
          sk(0, e.key, p);
          p.push_back(',');
          sv(0, e.value.force(), p);
          p.push_back(')');
        },
        m, o);
  });
}

// "fromList" and a list of pairs read by rk and rv, in parentheses (required above
// precedence 10); the map of the pairs, the last pair winning for equal keys.
template <class K, class V>
base::read::Parser<HashMap<K, V>> readMap(base::read::Parser<K> rk, base::read::Parser<V> rv) {
  namespace R = base::read;
  auto pairs =
      R::list(base::Read2<std::pair<K, V>>::liftReadPrec2(std::move(rk), {}, std::move(rv), {}));
  auto body =
      R::ident("fromList").then(std::move(pairs)).map([](std::vector<std::pair<K, V>>&& ps) {
        return Internal::fromList<K, V>(ps);
      });
  return R::parens(R::prec(base::appPrec, std::move(body)));
}
}  // namespace detail

// The map of the pairs; the length hint is ignored.
template <class K, class V, class R>
HashMap<K, V> fromListN(std::int64_t, R&& pairs) {
  return Internal::fromList<K, V>(std::forward<R>(pairs));
}

// ---------------------------------------------------------------------------------------
// Node constructors, for code that rebuilds a trie node by node (the compile-time
// embedding). Each returns the node as a map; arrays hold the children (maps) or the
// entries.

namespace Nodes {
template <class K, class V>
HashMap<K, V> Empty() {
  return HashMap<K, V>();
}
template <class K, class V>
HashMap<K, V> Leaf(Hash h, L<K, V> e) {
  return HashMap<K, V>(Internal::newLeaf<K, V>(h, std::move(e.key), std::move(e.value)));
}
template <class K, class V>
HashMap<K, V> BitmapIndexed(Bitmap b, const Array::Array<HashMap<K, V>>& children) {
  ArrayBuilder<K, V> r(Kind::BitmapIndexed, b, children.size());
  for (std::size_t i = 0; i < children.size(); ++i) r.share(i, children.begin()[i].force().root());
  return HashMap<K, V>(std::move(r).finish());
}
template <class K, class V>
HashMap<K, V> Full(const Array::Array<HashMap<K, V>>& children) {
  HashMap<K, V> m = Nodes::BitmapIndexed<K, V>(fullBitmap, children);
  Internal::asArray(const_cast<Node<K, V>*>(m.root()))->becomeKind(Kind::Full);
  return m;
}
template <class K, class V>
HashMap<K, V> Collision(Hash h, const Array::Array<L<K, V>>& entries) {
  return HashMap<K, V>(NodeRef<K, V>::adopt(CollisionNode<K, V>::build(
      h, entries.size(),
      [&](std::size_t i, L<K, V>* p) { new (p) L<K, V>(entries.begin()[i].force()); })));
}
}  // namespace Nodes

namespace detail {
// Reflection constants and failures (Instances.cpp).
const base::DataType& hashMapDataType();
const base::Constructor& fromListConstr();
[[noreturn]] void gunfoldFailure();
}  // namespace detail

// The data type "Data.HashMap.Internal.HashMap" and its one constructor "fromList".
inline const base::DataType& hashMapDataType() { return detail::hashMapDataType(); }
inline const base::Constructor& fromListConstr() { return detail::fromListConstr(); }

}  // namespace Data::HashMap::Internal

// ---------------------------------------------------------------------------------------
// The interface tables.

template <base::HashableType K, base::HashableType V>
struct base::Hashable<Data::HashMap::Internal::HashMap<K, V>> {
  // Leaves mix their stored hash and then hash the value; collision entries hash key and
  // value, sorted, so entry order does not matter.
  static std::int64_t hashWithSalt(std::int64_t s,
                                   const Data::HashMap::Internal::HashMap<K, V>& m) {
    namespace HM = Data::HashMap::Internal;
    auto eh = [](std::int64_t salt, const HM::L<K, V>& e) {
      return base::hashWithSalt(base::hashWithSalt(salt, e.key), e.value.force());
    };
    HM::forEachLeafOrCollision(m.root(), [&](HM::Child<K, V> n) {
      if (n.kind() == HM::Kind::Leaf) {
        const auto l = HM::asLeaf(n);
        s = base::hashWithSalt(base::mixWord(s, l.hash()), l.entry.value.force());
      } else {
        s = HM::detail::hashCollision(s, HM::asCollision(n), eh);
      }
    });
    return s;
  }
};

template <base::NFDataType K, base::NFDataType V>
struct base::NFData<Data::HashMap::Internal::L<K, V>> {
  static void rnf(const Data::HashMap::Internal::L<K, V>& e) {
    base::rnf(e.key);
    base::rnf(e.value);
  }
};
template <base::NFDataType K, base::NFDataType V>
struct base::NFData<Data::HashMap::Internal::HashMap<K, V>> {
  static void rnf(const Data::HashMap::Internal::HashMap<K, V>& m) {
    for (const auto& e : m) base::NFData<Data::HashMap::Internal::L<K, V>>::rnf(e);
  }
};

template <class K, class V>
struct base::Show2<Data::HashMap::Internal::HashMap<K, V>> {
  template <class SPK, class SLK, class SPV, class SLV>
  static void liftShowsPrec2(const SPK& spk, const SLK&, const SPV& spv, const SLV&, int d,
                             const Data::HashMap::Internal::HashMap<K, V>& m, std::string& out) {
    Data::HashMap::Internal::detail::showsMap(spk, spv, d, m, out);
  }
};
// The lifted tables over the values, through the map's own liftEq, liftCompare,
// liftHashWithSalt and liftRnf. The keys use their own equality, ordering, hashing, deep
// evaluation and text form, so each table exists only where the key type has that one.
template <std::equality_comparable K, class V>
struct base::Eq1<Data::HashMap::Internal::HashMap<K, V>>
    : base::Eq1Defaults<Data::HashMap::Internal::HashMap<K, V>> {
  template <class Eq, class V2>
  static bool liftEq(Eq& eq, const Data::HashMap::Internal::HashMap<K, V>& a,
                     const Data::HashMap::Internal::HashMap<K, V2>& b) {
    return Data::HashMap::Internal::liftEq(eq, a, b);
  }
};
template <std::three_way_comparable K, class V>
struct base::Ord1<Data::HashMap::Internal::HashMap<K, V>>
    : base::Ord1Defaults<Data::HashMap::Internal::HashMap<K, V>> {
  template <class Cmp, class V2>
  static auto liftCompare(Cmp& cmp, const Data::HashMap::Internal::HashMap<K, V>& a,
                          const Data::HashMap::Internal::HashMap<K, V2>& b) {
    return Data::HashMap::Internal::liftCompare(cmp, a, b);
  }
};
template <base::HashableType K, class V>
struct base::Hashable1<Data::HashMap::Internal::HashMap<K, V>>
    : base::Hashable1Defaults<Data::HashMap::Internal::HashMap<K, V>> {
  template <class H>
  static std::int64_t liftHashWithSalt(H& h, std::int64_t s,
                                       const Data::HashMap::Internal::HashMap<K, V>& m) {
    return Data::HashMap::Internal::liftHashWithSalt(h, s, m);
  }
};
template <base::NFDataType K, class V>
struct base::NFData1<Data::HashMap::Internal::HashMap<K, V>>
    : base::NFData1Defaults<Data::HashMap::Internal::HashMap<K, V>> {
  template <class R>
  static void liftRnf(R& r, const Data::HashMap::Internal::HashMap<K, V>& m) {
    Data::HashMap::Internal::liftRnf(r, m);
  }
};
template <base::ShowType K, class V>
struct base::Show1<Data::HashMap::Internal::HashMap<K, V>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP& sp, const SL&, int d,
                            const Data::HashMap::Internal::HashMap<K, V>& m, std::string& out) {
    Data::HashMap::Internal::detail::showsMap(base::ShowsPrecFn{}, sp, d, m, out);
  }
};
template <base::ShowType K, base::ShowType V>
struct base::Show<Data::HashMap::Internal::HashMap<K, V>>
    : base::ShowDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  static void showsPrec(int d, const Data::HashMap::Internal::HashMap<K, V>& m, std::string& out) {
    Data::HashMap::Internal::detail::showsMap(base::ShowsPrecFn{}, base::ShowsPrecFn{}, d, m, out);
  }
};

template <base::ReadType K, class V>
struct base::Read1<Data::HashMap::Internal::HashMap<K, V>> {
  static read::Parser<Data::HashMap::Internal::HashMap<K, V>> liftReadPrec(
      read::Parser<V> rp, read::Parser<std::vector<V>>) {
    return Data::HashMap::Internal::detail::readMap<K, V>(base::readPrec<K>(), std::move(rp));
  }
};
template <base::ReadType K, base::ReadType V>
struct base::Read<Data::HashMap::Internal::HashMap<K, V>>
    : base::ReadDefaults<Data::HashMap::Internal::HashMap<K, V>> {
  static read::Parser<Data::HashMap::Internal::HashMap<K, V>> readPrec() {
    static const base::NoDestroy p(
        Data::HashMap::Internal::detail::readMap<K, V>(base::readPrec<K>(), base::readPrec<V>()));
    return *p;
  }
};

template <base::GenericType K, base::GenericType V>
struct base::Generic<Data::HashMap::Internal::HashMap<K, V>> {
  using M = Data::HashMap::Internal::HashMap<K, V>;
  using Pairs = std::vector<std::pair<K, V>>;
  static TypeRep typeRep() {
    return TypeRep(TyCon{"tessaly", "Data.HashMap.Internal", "HashMap"},
                   {Generic<K>::typeRep(), Generic<V>::typeRep()});
  }
  static DataType dataTypeOf() { return Data::HashMap::Internal::hashMapDataType(); }
  static Constructor toConstr(const M&) { return Data::HashMap::Internal::fromListConstr(); }
  // The one field: the pairs in trie order.
  static std::vector<AnyData> fieldValues(const M& m) {
    Pairs ps;
    for (const auto& e : m) ps.emplace_back(e.key, e.value.force());
    return {AnyData(std::move(ps))};
  }
  static M gunfold(const Constructor& c, FieldReader& r) {
    if (c.index() != 1) Data::HashMap::Internal::detail::gunfoldFailure();
    return Data::HashMap::Internal::fromListN<K, V>(0, r.read<Pairs>());
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
  static bool dataCast2(const TypeRep& t) { return castsAs(typeRep(), t, 2); }
};

template <base::LiftType K, base::LiftType V>
struct base::Lift<Data::HashMap::Internal::L<K, V>> {
  static void lift(const Data::HashMap::Internal::L<K, V>& e, std::string& out) {
    typeName(out);
    out += '{';
    Lift<K>::lift(e.key, out);
    out += ", ";
    Lift<V>::lift(e.value.force(), out);
    out += '}';
  }
  static void typeName(std::string& out) {
    base::liftTemplateName<K, V>(out, "Data::HashMap::Internal::L");
  }
};

template <base::LiftType K, base::LiftType V>
struct base::Lift<Data::HashMap::Internal::HashMap<K, V>> {
  using M = Data::HashMap::Internal::HashMap<K, V>;
  // The trie node by node: Nodes::Empty, Leaf, BitmapIndexed, Full and Collision applied to
  // their fields in declared order, arrays as Array::fromList_ of a count and the elements.
  static void lift(const M& m, std::string& out) { liftNode(m.root(), out); }
  static void typeName(std::string& out) {
    base::liftTemplateName<K, V>(out, "Data::HashMap::Internal::HashMap");
  }

 private:
  using N = Data::HashMap::Internal::Node<K, V>;
  static void con(std::string_view name, std::string& out) {
    out += "Data::HashMap::Internal::Nodes::";
    out += name;
    base::liftTemplateName<K, V>(out, "");
    out += '(';
  }
  template <class T, class Each>
  static void array(std::size_t n, std::string& out, Each&& each) {
    out += "Data::HashMap::Internal::Array::fromList_<";
    Lift<T>::typeName(out);
    out += ">(";
    Lift<std::int64_t>::lift(static_cast<std::int64_t>(n), out);
    out += ", ";
    base::liftTemplateName<T>(out, "std::vector");
    out += '{';
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out += ", ";
      each(i);
    }
    out += "})";
  }
  static void liftNode(Data::HashMap::Internal::Child<K, V> t, std::string& out) {
    namespace HM = Data::HashMap::Internal;
    switch (HM::kindOf(t)) {
      case HM::Kind::Empty:
        con("Empty", out);
        break;
      case HM::Kind::Leaf:
        con("Leaf", out);
        Lift<std::uint64_t>::lift(HM::asLeaf(t)->hash(), out);
        out += ", ";
        Lift<HM::L<K, V>>::lift(HM::asLeaf(t)->entry, out);
        break;
      case HM::Kind::BitmapIndexed:
      case HM::Kind::Full: {
        const auto* a = HM::asArray(t);
        if (a->kind() == HM::Kind::Full) {
          con("Full", out);
        } else {
          con("BitmapIndexed", out);
          Lift<std::uint64_t>::lift(a->fullBitmapWord(), out);
          out += ", ";
        }
        auto it = a->children().begin();  // the lambda is called for each slot in order
        array<M>(a->length(), out, [&](std::size_t) { liftNode(*it++, out); });
        break;
      }
      case HM::Kind::Collision: {
        const auto* c = HM::asCollision(t);
        con("Collision", out);
        Lift<std::uint64_t>::lift(c->hash, out);
        out += ", ";
        array<HM::L<K, V>>(c->length(), out,
                           [&](std::size_t i) { Lift<HM::L<K, V>>::lift(c->entry(i), out); });
        break;
      }
    }
    out += ')';
  }
};

// The C++ spellings of the map's tables (qxbase/Interop.hpp).
template <class K, class V>
inline constexpr bool base::enableInterop<Data::HashMap::Internal::HashMap<K, V>> = true;
namespace Data::HashMap::Internal {
using base::operator<<;
}  // namespace Data::HashMap::Internal
