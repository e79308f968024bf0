// base::Map<K, V, Cmp>: a persistent ordered map, a weight-balanced binary search tree whose
// nodes are shared between versions. Every update copies only the path it changes; the
// input map stays as it was. Keys are ordered by Cmp (std::less<K> by default); structure
// and keys are built eagerly, values are held as base::Lazy<V>, so mapping (map,
// mapWithKey) and combining (insertWith, unionWith, intersectionWith, the merge's
// functions) are deferred until a value is read. Operations that decide whether a key stays
// (filter, mapMaybeWithKey) evaluate what they inspect.
//
// Where two maps hold keys that compare equal, the left map's key object is kept (union,
// unionWith, merge, intersection). insert and fromList replace key and value (the later pair
// wins). Recursion is bounded by the tree depth (O(log n)); dropping a map of any size uses
// constant stack (qxbase/RefCount.hpp).
//
//   Map::empty(), singleton(k, v), fromList(pairs)         build
//   m.insert(k, v), m.insertWith(f, k, v) (f(new, old)), m.erase(k) (delete)
//   m.lookup(k) -> const V* (null when absent), m.member(k), m.size(), m.null()
//   m.split(k) -> (below, above), m.splitLookup(k) -> (below, value pointer, above)
//   Map::link(k, v, l, r)  every key of l below k, every key of r above: the joined map
//   Map::join(l, r)        every key of l below every key of r
//   Map::union_(a, b), unionWith(f, a, b) (f(a's value, b's value))
//   Map::merge(onlyLeft, onlyRight, both, a, b): per-key functions
//       onlyLeft(k, Lazy<A>), onlyRight(k, Lazy<B>), both(k, Lazy<A>, Lazy<B>), each returning
//       std::optional<Lazy<C>> (or std::optional<C>); nullopt drops the key. Called in key order.
//   Map::intersectionWith(f, a, b) (f(x, y)), intersectionWithKey(f, a, b) (f(k, x, y))
//   m.map(f), m.mapWithKey(f) (deferred), m.mapMaybeWithKey(f) (f(k, v) -> optional, eager)
//   m.filter(p), m.filterWithKey(p)
//   m.foldrWithKey(f, z) (f(k, v, const Lazy<B>& rest)), m.foldlWithKey(f, z),
//   m.foldrWithKey_(f, z) (f(k, v, B)), m.foldlWithKey_(f, z) (f(B, k, v))
//   m.toList(), toAscList(), keys(), elems(): Lists made on demand; begin()/end() iterate
//   the entries (base::MapEntry: key, value) in key order.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/ForwardIterator.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/MapCommon.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Rebind.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/WithIndex.hpp"

namespace base {

template <class K, class V, class Cmp = std::less<K>>
class Map;

namespace detail {

// The weight-balance parameters: a subtree may be at most kDelta times heavier than its
// sibling; a rotation is double when the inner grandchild is at least kRatio times the
// outer one.
inline constexpr std::size_t kMapDelta = 3;
inline constexpr std::size_t kMapRatio = 2;

template <class K, class V>
struct MapNode : RefCounted, MapEntry<K, V> {
  std::size_t size;
  Ref<MapNode> left, right;

  MapNode(K k, Lazy<V> v, Ref<MapNode> l, Ref<MapNode> r)
      : MapEntry<K, V>{std::move(k), std::move(v)},
        size(1 + (l ? l->size : 0) + (r ? r->size : 0)),
        left(std::move(l)),
        right(std::move(r)) {}
  // With the size given, so that building a node need not read its children.
  MapNode(K k, Lazy<V> v, Ref<MapNode> l, Ref<MapNode> r, std::size_t n)
      : MapEntry<K, V>{std::move(k), std::move(v)},
        size(n),
        left(std::move(l)),
        right(std::move(r)) {}
};

// The tree algorithms, independent of the comparison (which the callers pass).
template <class K, class V>
struct MapTree {
  using Node = MapNode<K, V>;
  using Tree = Ref<Node>;

  static std::size_t size(const Tree& t) noexcept { return t ? t->size : 0; }
  static std::size_t size(const Node* t) noexcept { return t ? t->size : 0; }

  static Tree node(K k, Lazy<V> v, Tree l, Tree r) {
    return Tree::make(std::move(k), std::move(v), std::move(l), std::move(r));
  }
  static Tree leaf(K k, Lazy<V> v) { return node(std::move(k), std::move(v), nullptr, nullptr); }

  // A node of k, v over l and r, where l and r were balanced before one of them gained or
  // lost one element (or, from link, where the heavier side was rebuilt): at most one
  // rotation restores the balance.
  static Tree balance(K k, Lazy<V> v, Tree l, Tree r) {
    const std::size_t sl = size(l), sr = size(r);
    return balance(std::move(k), std::move(v), std::move(l), std::move(r), sl, sr);
  }
  // As above with the sizes of l and r given: a node needing no rotation is built without
  // reading the sibling subtree that an update left alone.
  static Tree balance(K k, Lazy<V> v, Tree l, Tree r, std::size_t sl, std::size_t sr) {
    if (sl + sr <= 1)
      return Tree::make(std::move(k), std::move(v), std::move(l), std::move(r), sl + sr + 1);
    if (sr > kMapDelta * sl) {
      const Node* rn = r.get();
      if (size(rn->left) < kMapRatio * size(rn->right)) {
        // single left rotation
        return node(rn->key, rn->value, node(std::move(k), std::move(v), std::move(l), rn->left),
                    rn->right);
      }
      const Node* rl = rn->left.get();
      return node(rl->key, rl->value, node(std::move(k), std::move(v), std::move(l), rl->left),
                  node(rn->key, rn->value, rl->right, rn->right));
    }
    if (sl > kMapDelta * sr) {
      const Node* ln = l.get();
      if (size(ln->right) < kMapRatio * size(ln->left)) {
        return node(ln->key, ln->value, ln->left,
                    node(std::move(k), std::move(v), ln->right, std::move(r)));
      }
      const Node* lr = ln->right.get();
      return node(lr->key, lr->value, node(ln->key, ln->value, ln->left, lr->left),
                  node(std::move(k), std::move(v), lr->right, std::move(r)));
    }
    return Tree::make(std::move(k), std::move(v), std::move(l), std::move(r), sl + sr + 1);
  }

  static Tree insertMin(K k, Lazy<V> v, const Tree& t) {
    if (!t) return leaf(std::move(k), std::move(v));
    return balance(t->key, t->value, insertMin(std::move(k), std::move(v), t->left), t->right);
  }
  static Tree insertMax(K k, Lazy<V> v, const Tree& t) {
    if (!t) return leaf(std::move(k), std::move(v));
    return balance(t->key, t->value, t->left, insertMax(std::move(k), std::move(v), t->right));
  }

  // Every key of l below k, every key of r above k.
  static Tree link(K k, Lazy<V> v, const Tree& l, const Tree& r) {
    if (!l) return insertMin(std::move(k), std::move(v), r);
    if (!r) return insertMax(std::move(k), std::move(v), l);
    if (kMapDelta * l->size < r->size)
      return balance(r->key, r->value, link(std::move(k), std::move(v), l, r->left), r->right);
    if (kMapDelta * r->size < l->size)
      return balance(l->key, l->value, l->left, link(std::move(k), std::move(v), l->right, r));
    return node(std::move(k), std::move(v), l, r);
  }

  // l without its least entry, which goes to (k, v).
  static Tree deleteMin(const Tree& t, const Node*& min) {
    if (!t->left) {
      min = t.get();
      return t->right;
    }
    Tree l = deleteMin(t->left, min);
    return balance(t->key, t->value, std::move(l), t->right);
  }
  static Tree deleteMax(const Tree& t, const Node*& max) {
    if (!t->right) {
      max = t.get();
      return t->left;
    }
    Tree r = deleteMax(t->right, max);
    return balance(t->key, t->value, t->left, std::move(r));
  }

  // l and r balanced with each other, every key of l below every key of r.
  static Tree glue(const Tree& l, const Tree& r) {
    if (!l) return r;
    if (!r) return l;
    const Node* m = nullptr;
    if (l->size > r->size) {
      Tree l2 = deleteMax(l, m);
      return balance(m->key, m->value, std::move(l2), r);
    }
    Tree r2 = deleteMin(r, m);
    return balance(m->key, m->value, l, std::move(r2));
  }

  // Every key of l below every key of r, any sizes.
  static Tree join(const Tree& l, const Tree& r) {
    if (!l) return r;
    if (!r) return l;
    if (kMapDelta * l->size < r->size) return balance(r->key, r->value, join(l, r->left), r->right);
    if (kMapDelta * r->size < l->size) return balance(l->key, l->value, l->left, join(l->right, r));
    return glue(l, r);
  }

  // Builds a perfectly balanced tree of entries [lo, hi) of a sorted, duplicate-free array.
  template <class Get>
  static Tree build(Get& get, std::size_t lo, std::size_t hi) {
    if (lo >= hi) return nullptr;
    const std::size_t mid = lo + (hi - lo) / 2;
    Tree l = build(get, lo, mid);
    Tree r = build(get, mid + 1, hi);
    auto [k, v] = get(mid);
    return node(std::move(k), std::move(v), std::move(l), std::move(r));
  }

  // Keeps entries where f(k, value) gives a value (optional<Lazy<C>>); calls f in key order.
  template <class C, class F>
  static Ref<MapNode<K, C>> mapMaybe(F& f, const Node* t) {
    using T2 = MapTree<K, C>;
    if (!t) return nullptr;
    auto l = mapMaybe<C>(f, t->left.get());
    std::optional<Lazy<C>> x = f(t->key, t->value);
    auto r = mapMaybe<C>(f, t->right.get());
    if (x) return T2::link(t->key, std::move(*x), l, r);
    return T2::join(l, r);
  }

  // Keeps the entries where keep(node) holds, sharing every subtree left whole.
  template <class P>
  static Tree filter(P& keep, const Tree& t) {
    if (!t) return t;
    Tree l = filter(keep, t->left);
    const bool k = keep(*t);
    Tree r = filter(keep, t->right);
    if (k) {
      if (l == t->left && r == t->right) return t;
      return link(t->key, t->value, l, r);
    }
    return join(l, r);
  }

  // Same shape, each value g(node) (a Lazy of C).
  template <class C, class G>
  static Ref<MapNode<K, C>> mapNodes(G& g, const Node* t) {
    if (!t) return nullptr;
    auto l = mapNodes<C>(g, t->left.get());
    Lazy<C> x = g(*t);
    auto r = mapNodes<C>(g, t->right.get());
    return Ref<MapNode<K, C>>::make(t->key, std::move(x), std::move(l), std::move(r));
  }

  // Visits the nodes in key order with an explicit stack; stops when visit returns false.
  template <class Visit>
  static void inOrder(const Node* t, Visit&& visit) {
    const Node* stack[128];  // depth of a weight-balanced tree of 2^64 nodes stays below this
    int top = 0;
    while (t || top > 0) {
      while (t) {
        stack[top++] = t;
        t = t->left.get();
      }
      t = stack[--top];
      if (!visit(*t)) return;
      t = t->right.get();
    }
  }
  template <class Visit>
  static void reverseOrder(const Node* t, Visit&& visit) {
    const Node* stack[128];
    int top = 0;
    while (t || top > 0) {
      while (t) {
        stack[top++] = t;
        t = t->right.get();
      }
      t = stack[--top];
      if (!visit(*t)) return;
      t = t->left.get();
    }
  }
};

// A persistent stack of nodes still to visit, for walks made on demand.
template <class Node>
struct MapWalkFrame : RefCounted {
  const Node* node;
  Ref<MapWalkFrame> next;
  MapWalkFrame(const Node* n, Ref<MapWalkFrame> rest) : node(n), next(std::move(rest)) {}
};

// The entries from the stack top on, in key order, as a List whose cells are made when
// reached; out(node) gives each element (a Lazy). `keep` holds the tree alive.
template <class T, class Node, class Out>
List<T> mapWalkList(Ref<Node> keep, Ref<MapWalkFrame<Node>> stack, base::Shared<Out> out) {
  if (!stack) return List<T>();
  return List<T>::defer([keep = std::move(keep), stack = std::move(stack), out] {
    const Node* n = stack->node;
    Ref<MapWalkFrame<Node>> rest = stack->next;
    for (const Node* c = n->right.get(); c; c = c->left.get())
      rest = Ref<MapWalkFrame<Node>>::make(c, std::move(rest));
    return List<T>::cons((*out)(*n), detail::mapWalkList<T>(keep, std::move(rest), out));
  });
}

template <class T, class Node, class Out>
List<T> mapWalkFrom(const Ref<Node>& root, Out out) {
  Ref<MapWalkFrame<Node>> stack;
  for (const Node* c = root.get(); c; c = c->left.get())
    stack = Ref<MapWalkFrame<Node>>::make(c, std::move(stack));
  return detail::mapWalkList<T>(root, std::move(stack), base::makeShared<Out>(std::move(out)));
}

}  // namespace detail

template <class K, class V, class Cmp>
class Map : public detail::MapOps<Map<K, V, Cmp>, K, V> {
  using Tree_ = detail::MapTree<K, V>;
  using Tree = typename Tree_::Tree;
  template <class K2, class V2, class C2>
  friend class Map;

 public:
  using key_type = K;
  using mapped_type = V;
  using Node = detail::MapNode<K, V>;
  using Entry = MapEntry<K, V>;

  Map() = default;

  static Map empty() { return Map(); }
  static Map singleton(K k, V v) { return Map(Tree_::leaf(std::move(k), Lazy<V>(std::move(v)))); }
  static Map singleton(K k, Lazy<V> v) { return Map(Tree_::leaf(std::move(k), std::move(v))); }

  // The map of the (key, value) pairs of a range; of equal keys the later pair wins.
  template <std::ranges::input_range R>
  static Map fromList(R&& pairs) {
    std::vector<std::pair<K, Lazy<V>>> es;
    if constexpr (std::ranges::sized_range<R>) es.reserve(std::ranges::size(pairs));
    for (auto&& p : pairs) es.emplace_back(p.first, p.second);
    return fromEntries(std::move(es));
  }
  static Map fromList(std::initializer_list<std::pair<K, V>> pairs) {
    return fromList(std::vector<std::pair<K, V>>(pairs));
  }
  // As fromList, for pairs whose values are Lazy (kept as they are).
  static Map fromEntries(std::vector<std::pair<K, Lazy<V>>> es) {
    Cmp cmp;
    detail::sortKeepingLast(es,
                            [&cmp](const auto& a, const auto& b) { return cmp(a.first, b.first); });
    auto get = [&es](std::size_t i) { return std::move(es[i]); };
    return Map(Tree_::build(get, 0, es.size()));
  }

  std::size_t size() const noexcept { return Tree_::size(root_); }
  bool null() const noexcept { return !root_; }
  const Node* root() const noexcept { return root_.get(); }

  // The value at k (evaluated), or null.
  const V* lookup(const K& k) const {
    const Node* n = find(k);
    return n ? &n->value.force() : nullptr;
  }
  // The entry at k (value left as it is), or null.
  const Node* find(const K& k) const {
    // One comparison per level down to a leaf, then one to confirm the candidate: the least
    // key not below k.
    const Node* t = root_.get();
    const Node* candidate = nullptr;
    while (t) {
      if (cmp_(t->key, k)) {
        t = t->right.get();
      } else {
        candidate = t;
        t = t->left.get();
      }
    }
    return candidate && !cmp_(k, candidate->key) ? candidate : nullptr;
  }
  bool member(const K& k) const { return find(k) != nullptr; }

  Map insert(K k, V v) const { return insertLazy(std::move(k), Lazy<V>(std::move(v))); }
  Map insertLazy(K k, Lazy<V> v) const {
    return Map(insertGo(root_.get(), k, v, [](const Lazy<V>& nv, const Node&) { return nv; }));
  }
  // k bound to v, or to f(v, old value) (deferred) when k is present; the new key is kept.
  template <class F>
  Map insertWith(F f, K k, V v) const {
    auto fn = base::makeShared<F>(std::move(f));
    return Map(
        insertGo(root_.get(), k, Lazy<V>(std::move(v)), [&fn](const Lazy<V>& nv, const Node& old) {
          // nv is evaluated (held inline); the old value is the one to wait for.
          return Lazy<V>::deferAfter(
              old.value, [fn, nv, ov = old.value] { return V((*fn)(nv.force(), ov.force())); });
        }));
  }

  // The map without k (this very map when k is absent).
  Map erase(const K& k) const { return Map(eraseGo(root_, k)); }

  // The entries below k and those above k.
  std::pair<Map, Map> split(const K& k) const {
    auto [l, f, r] = splitGo(root_, k);
    (void)f;
    return {Map(std::move(l)), Map(std::move(r))};
  }
  // As split, with the value at k (evaluated), or null; the pointer lives as long as this map.
  std::tuple<Map, const V*, Map> splitLookup(const K& k) const {
    auto [l, f, r] = splitGo(root_, k);
    return {Map(std::move(l)), f ? &f->value.force() : nullptr, Map(std::move(r))};
  }

  static Map link(K k, V v, const Map& l, const Map& r) {
    return Map(Tree_::link(std::move(k), Lazy<V>(std::move(v)), l.root_, r.root_));
  }
  static Map join(const Map& l, const Map& r) { return Map(Tree_::join(l.root_, r.root_)); }

  // Every key of a and b; for a key in both, a's key and value.
  static Map union_(const Map& a, const Map& b) { return Map(unionGo(a.cmp_, a.root_, b.root_)); }
  // As union_, a key in both getting f(a's value, b's value), deferred.
  template <class F>
  static Map unionWith(F f, const Map& a, const Map& b) {
    auto fn = base::makeShared<F>(std::move(f));
    return merge([](const K&, const Lazy<V>& x) { return std::optional<Lazy<V>>(x); },
                 [](const K&, const Lazy<V>& y) { return std::optional<Lazy<V>>(y); },
                 [fn](const K&, const Lazy<V>& x, const Lazy<V>& y) {
                   return std::optional<Lazy<V>>(detail::deferCombined<V>(fn, x, y));
                 },
                 a, b);
  }

  // The key-wise merge: walks a node by node, splitting b at each of a's keys; where a part
  // of b is empty, a's part goes through onlyLeft, and the other way round.
  template <class L, class R, class B, class V2>
  static auto merge(L onlyLeft, R onlyRight, B both, const Map& a, const Map<K, V2, Cmp>& b) {
    detail::MergeFns<K, V, V2, L, R, B> fns{onlyLeft, onlyRight, both};
    using C = typename decltype(fns)::C;
    auto l = fns.left();
    auto r = fns.right();
    auto bo = [&fns](const K& k, const Lazy<V>& x, const Lazy<V2>& y) {
      return fns.inBoth(k, x, y);
    };
    return Map<K, C, Cmp>(mergeGo<C>(a.cmp_, l, r, bo, a.root_.get(), b.root_));
  }

  // The keys in both maps (a's key objects), each value f(x, y) deferred.
  template <class F, class V2>
  static auto intersectionWith(F f, const Map& a, const Map<K, V2, Cmp>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const V&, const V2&>>;
    auto fn = base::makeShared<F>(std::move(f));
    auto g = [fn](const K&, const Lazy<V>& x, const Lazy<V2>& y) {
      return detail::deferCombined<C>(fn, x, y);
    };
    return Map<K, C, Cmp>(intersectGo<C>(a.cmp_, g, a.root_.get(), b.root_));
  }
  // As intersectionWith, f(key, x, y).
  template <class F, class V2>
  static auto intersectionWithKey(F f, const Map& a, const Map<K, V2, Cmp>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&, const V2&>>;
    auto fn = base::makeShared<F>(std::move(f));
    auto g = [fn](const K& k, const Lazy<V>& x, const Lazy<V2>& y) {
      return detail::deferCombined<C>(fn, x, y, k);
    };
    return Map<K, C, Cmp>(intersectGo<C>(a.cmp_, g, a.root_.get(), b.root_));
  }

  // Same keys, each value f(value) computed when first read.
  template <class F>
  auto map(F f) const {
    using C = std::decay_t<std::invoke_result_t<F&, const V&>>;
    auto fn = base::makeShared<F>(std::move(f));
    auto g = [&fn](const Node& n) {
      return Lazy<C>::deferAfter(n.value, [fn, x = n.value] { return C((*fn)(x.force())); });
    };
    return Map<K, C, Cmp>(Tree_::template mapNodes<C>(g, root_.get()));
  }
  // Same keys, each value f(key, value) computed when first read.
  template <class F>
  auto mapWithKey(F f) const {
    using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
    auto fn = base::makeShared<F>(std::move(f));
    auto g = [&fn](const Node& n) {
      return Lazy<C>::deferAfter(n.value,
                                 [fn, k = n.key, x = n.value] { return C((*fn)(k, x.force())); });
    };
    return Map<K, C, Cmp>(Tree_::template mapNodes<C>(g, root_.get()));
  }
  // Every value replaced by b, without calling anything.
  template <class C>
  Map<K, C, Cmp> as(const Lazy<C>& b) const {
    auto g = [&b](const Node&) { return b; };
    return Map<K, C, Cmp>(Tree_::template mapNodes<C>(g, root_.get()));
  }
  // As mapMaybeWithKey on the Lazy values themselves: f(key, Lazy<V>) ->
  // optional<Lazy<C>>, nothing evaluated unless f does.
  template <class F>
  auto mapMaybeLazyWithKey(F f) const {
    using R = std::decay_t<std::invoke_result_t<F&, const K&, const Lazy<V>&>>;
    using C = typename detail::MergeResult<R>::Value;
    auto g = [&f](const K& k, const Lazy<V>& x) { return detail::MergeResult<R>::lift(f(k, x)); };
    return Map<K, C, Cmp>(Tree_::template mapMaybe<C>(g, root_.get()));
  }

  template <class P>
  Map filterWithKey(P p) const {
    auto keep = [&p](const Node& n) { return static_cast<bool>(p(n.key, n.value.force())); };
    return Map(Tree_::filter(keep, root_));
  }

  // Strict right fold from the greatest key: f(key, value, acc).
  template <class F, class B>
  B foldrWithKey_(F f, B z) const {
    Tree_::reverseOrder(root_.get(), [&](const Node& n) {
      z = f(n.key, n.value.force(), std::move(z));
      return true;
    });
    return z;
  }
  // Strict left fold from the least key: f(acc, key, value).
  template <class F, class B>
  B foldlWithKey_(F f, B z) const {
    Tree_::inOrder(root_.get(), [&](const Node& n) {
      z = f(std::move(z), n.key, n.value.force());
      return true;
    });
    return z;
  }

  // The (key, value) pairs in key order, made on demand.
  List<std::pair<K, V>> toList() const {
    using P = std::pair<K, V>;
    return detail::mapWalkFrom<P>(root_, [](const Node& n) {
      return Lazy<P>::deferAfter(n.value, [k = n.key, x = n.value] { return P(k, x.force()); });
    });
  }
  List<K> keys() const {
    return detail::mapWalkFrom<K>(root_, [](const Node& n) { return Lazy<K>(n.key); });
  }
  List<V> elems() const {
    return detail::mapWalkFrom<V>(root_, [](const Node& n) { return n.value; });
  }

  // Forward iteration over the entries in key order.
  class iterator : public ForwardIterator<iterator, Entry> {
   public:
    iterator() = default;

   private:
    friend class Map;
    friend class ForwardIterator<iterator, Entry>;
    explicit iterator(const Node* root) { descend(root); }
    const Entry& get() const { return *stack_[top_ - 1]; }
    void next() {
      const Node* n = stack_[--top_];
      descend(n->right.get());
    }
    bool same(const iterator& b) const {
      if (top_ == 0 || b.top_ == 0) return top_ == b.top_;
      return stack_[top_ - 1] == b.stack_[b.top_ - 1];
    }
    void descend(const Node* t) {
      for (; t; t = t->left.get()) stack_[top_++] = t;
    }
    const Node* stack_[128] = {};
    int top_ = 0;
  };
  using const_iterator = iterator;
  iterator begin() const { return iterator(root_.get()); }
  iterator end() const { return iterator(); }

  friend bool operator==(const Map& a, const Map& b) requires std::equality_comparable<K> &&
      std::equality_comparable<V> {
    return detail::entriesEqual(a, b);
  }
  friend auto operator<=>(const Map& a, const Map& b) requires std::three_way_comparable<K> &&
      std::three_way_comparable<V> {
    return detail::entriesCompare<std::common_comparison_category_t<
        std::compare_three_way_result_t<K>, std::compare_three_way_result_t<V>>>(a, b);
  }

 private:
  explicit Map(Tree t) : root_(std::move(t)) {}

  template <class Pick>
  Tree insertGo(const Node* t, const K& k, const Lazy<V>& v, Pick& pick) const {
    if (!t) return Tree_::leaf(k, v);
    // The untouched side's size is the node's size less the side it descends into.
    if (cmp_(k, t->key)) {
      const std::size_t sr = t->size - 1 - Tree_::size(t->left);
      Tree l = insertGo(t->left.get(), k, v, pick);
      const std::size_t sl = l->size;
      return Tree_::balance(t->key, t->value, std::move(l), t->right, sl, sr);
    }
    if (cmp_(t->key, k)) {
      const std::size_t sl = t->size - 1 - Tree_::size(t->right);
      Tree r = insertGo(t->right.get(), k, v, pick);
      const std::size_t sr = r->size;
      return Tree_::balance(t->key, t->value, t->left, std::move(r), sl, sr);
    }
    return Tree::make(k, pick(v, *t), t->left, t->right, t->size);
  }
  template <class Pick>
  Tree insertGo(const Node* t, const K& k, const Lazy<V>& v, Pick&& pick) const {
    return insertGo(t, k, v, pick);
  }

  Tree eraseGo(const Tree& t, const K& k) const {
    if (!t) return t;
    if (cmp_(k, t->key)) {
      Tree l = eraseGo(t->left, k);
      if (l == t->left) return t;
      return Tree_::balance(t->key, t->value, std::move(l), t->right);
    }
    if (cmp_(t->key, k)) {
      Tree r = eraseGo(t->right, k);
      if (r == t->right) return t;
      return Tree_::balance(t->key, t->value, t->left, std::move(r));
    }
    return Tree_::glue(t->left, t->right);
  }

  template <class V2>
  static std::tuple<Ref<detail::MapNode<K, V2>>, const detail::MapNode<K, V2>*,
                    Ref<detail::MapNode<K, V2>>>
  splitOf(const Cmp& cmp, const Ref<detail::MapNode<K, V2>>& t, const K& k) {
    if (!t) return {nullptr, nullptr, nullptr};
    if (cmp(k, t->key)) {
      auto [l, f, r] = splitOf(cmp, t->left, k);
      return {std::move(l), f, linkAny(t->key, t->value, r, t->right)};
    }
    if (cmp(t->key, k)) {
      auto [l, f, r] = splitOf(cmp, t->right, k);
      return {linkAny(t->key, t->value, t->left, l), f, std::move(r)};
    }
    return {t->left, t.get(), t->right};
  }
  template <class C>
  static Ref<detail::MapNode<K, C>> linkAny(const K& k, const Lazy<C>& v,
                                            const Ref<detail::MapNode<K, C>>& l,
                                            const Ref<detail::MapNode<K, C>>& r) {
    return detail::MapTree<K, C>::link(k, v, l, r);
  }
  std::tuple<Tree, const Node*, Tree> splitGo(const Tree& t, const K& k) const {
    return splitOf(cmp_, t, k);
  }

  static Tree unionGo(const Cmp& cmp, const Tree& a, const Tree& b) {
    if (!b) return a;
    if (!a) return b;
    if (!b->left && !b->right) {
      // One entry of b: added only where a lacks its key.
      Map m(a);
      if (m.find(b->key)) return a;
      return m.insertGo(a.get(), b->key, b->value,
                        [](const Lazy<V>& nv, const Node&) { return nv; });
    }
    auto [l2, f, r2] = splitOf(cmp, b, a->key);
    (void)f;
    Tree l = unionGo(cmp, a->left, l2);
    Tree r = unionGo(cmp, a->right, r2);
    if (l == a->left && r == a->right) return a;
    return Tree_::link(a->key, a->value, l, r);
  }

  template <class C, class L, class R, class B, class V2>
  static Ref<detail::MapNode<K, C>> mergeGo(const Cmp& cmp, L& onlyLeft, R& onlyRight, B& both,
                                            const Node* a, const Ref<detail::MapNode<K, V2>>& b) {
    using T2 = detail::MapTree<K, C>;
    if (!a) return detail::MapTree<K, V2>::template mapMaybe<C>(onlyRight, b.get());
    if (!b) return Tree_::template mapMaybe<C>(onlyLeft, a);
    auto [l2, f, r2] = splitOf(cmp, b, a->key);
    auto l = mergeGo<C>(cmp, onlyLeft, onlyRight, both, a->left.get(), l2);
    std::optional<Lazy<C>> x = f ? both(a->key, a->value, f->value) : onlyLeft(a->key, a->value);
    auto r = mergeGo<C>(cmp, onlyLeft, onlyRight, both, a->right.get(), r2);
    if (x) return T2::link(a->key, std::move(*x), l, r);
    return T2::join(l, r);
  }

  template <class C, class G, class V2>
  static Ref<detail::MapNode<K, C>> intersectGo(const Cmp& cmp, G& g, const Node* a,
                                                const Ref<detail::MapNode<K, V2>>& b) {
    using T2 = detail::MapTree<K, C>;
    if (!a || !b) return nullptr;
    auto [l2, f, r2] = splitOf(cmp, b, a->key);
    auto l = intersectGo<C>(cmp, g, a->left.get(), l2);
    std::optional<Lazy<C>> x;
    if (f) x = g(a->key, a->value, f->value);
    auto r = intersectGo<C>(cmp, g, a->right.get(), r2);
    if (x) return T2::link(a->key, std::move(*x), l, r);
    return T2::join(l, r);
  }

  Tree root_;
  [[no_unique_address]] Cmp cmp_{};
};

// A description of the first broken invariant (order, sizes, balance), or nullopt.
template <class K, class V, class Cmp>
std::optional<std::string> brokenInvariant(const Map<K, V, Cmp>& m) {
  using Node = typename Map<K, V, Cmp>::Node;
  Cmp cmp;
  const K* prev = nullptr;
  std::optional<std::string> err;
  // Sizes and balance, depth-first with an explicit stack; order by an in-order pass.
  struct Item {
    const Node* n;
    int depth;
  };
  std::vector<Item> stack;
  if (m.root()) stack.push_back({m.root(), 1});
  while (!stack.empty() && !err) {
    const auto [n, depth] = stack.back();
    stack.pop_back();
    const std::size_t sl = n->left ? n->left->size : 0, sr = n->right ? n->right->size : 0;
    if (n->size != sl + sr + 1)
      err = "size " + std::to_string(n->size) + " != " + std::to_string(sl + sr + 1);
    else if (sl + sr > 1 && (sl > detail::kMapDelta * sr || sr > detail::kMapDelta * sl))
      err = "unbalanced: " + std::to_string(sl) + " vs " + std::to_string(sr);
    else if (depth > 120)
      err = "too deep";
    if (n->left) stack.push_back({n->left.get(), depth + 1});
    if (n->right) stack.push_back({n->right.get(), depth + 1});
  }
  if (err) return err;
  for (const auto& e : m) {
    if (prev && !cmp(*prev, e.key)) return std::string("keys out of order");
    prev = &e.key;
  }
  return std::nullopt;
}

template <class K, class V, class Cmp, class B>
struct RebindTrait<Map<K, V, Cmp>, B> {
  using type = Map<K, B, Cmp>;
};
template <class K, class V, class Cmp>
struct ElementTrait<Map<K, V, Cmp>> {
  using type = V;
};

// ---- Interface tables (the value is the element, the key the index) ------------------------

template <class K, class V, class Cmp>
struct Functor<Map<K, V, Cmp>> : detail::MapFunctor<Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct Foldable<Map<K, V, Cmp>> : detail::MapFoldable<Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct Traversable<Map<K, V, Cmp>> : detail::MapTraversable<Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct FunctorWithIndex<Map<K, V, Cmp>> : detail::MapFunctorWithIndex<Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct FoldableWithIndex<Map<K, V, Cmp>> : detail::MapFoldableWithIndex<Map<K, V, Cmp>> {};
template <class K, class V, class Cmp>
struct TraversableWithIndex<Map<K, V, Cmp>> : detail::MapTraversableWithIndex<Map<K, V, Cmp>> {};
// Each key and value mixed in key order, then the number of entries.
template <HashableType K, HashableType V, class Cmp>
struct Hashable<Map<K, V, Cmp>> : detail::MapHashable<Map<K, V, Cmp>> {};
template <NFDataType K, NFDataType V, class Cmp>
struct NFData<Map<K, V, Cmp>> : detail::MapNFData<Map<K, V, Cmp>> {};

template <ShowType K, ShowType V, class Cmp>
struct Show<Map<K, V, Cmp>> : ShowDefaults<Map<K, V, Cmp>> {
  static void showsPrec(int d, const Map<K, V, Cmp>& m, std::string& out) {
    detail::showMapEntries(d, m, out);
  }
};

template <ReadType K, ReadType V, class Cmp>
struct Read<Map<K, V, Cmp>> : ReadDefaults<Map<K, V, Cmp>> {
  static read::Parser<Map<K, V, Cmp>> readPrec() {
    static const base::NoDestroy p(detail::readMapEntries<K, V>(
        [](std::vector<std::pair<K, V>>&& ps) { return Map<K, V, Cmp>::fromList(ps); }));
    return *p;
  }
};

template <class K, class V, class Cmp>
inline constexpr bool enableInterop<Map<K, V, Cmp>> = true;

}  // namespace base
