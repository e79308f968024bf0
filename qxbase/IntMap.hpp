// base::IntMap<V>: a persistent map keyed by signed 64-bit integers, a big-endian Patricia
// trie whose nodes are shared between versions. A branch node holds the prefix its keys share
// and the one bit (its mask) at which its two subtrees part; a tip holds one entry. Keys are
// stored with the sign bit flipped inside the trie, so the trie's left-to-right order is the
// signed order: every traversal lists negative keys before the others. Structure and keys are
// built eagerly, values are held as base::Lazy<V>, so mapping and combining are deferred until a
// value is read; filter and mapMaybeWithKey evaluate what they inspect. The trie depth is at
// most 65, which bounds every recursion; dropping a map of any size uses constant stack.
//
// The operations are those of base::Map (qxbase/Map.hpp), with std::int64_t keys:
//   IntMap::empty(), singleton(k, v), fromList(pairs) (the later of equal keys wins)
//   m.insert(k, v), m.insertWith(f, k, v), m.erase(k), m.lookup(k), m.find(k), m.member(k),
//   m.size() (O(1)), m.split(k), m.splitLookup(k), IntMap::join(l, r) (keys of l below r's)
//   IntMap::union_(a, b), unionWith(f, a, b), merge(onlyLeft, onlyRight, both, a, b),
//   intersectionWith(f, a, b), intersectionWithKey(f, a, b)
//   m.map(f), m.mapWithKey(f), m.mapMaybeWithKey(f), m.mapMaybeLazyWithKey(f), m.filter(p),
//   m.filterWithKey(p), the four key-order folds, toList/toAscList/keys/elems, iteration.
#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/ForwardIterator.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

template <class V>
class IntMap;

namespace detail {

inline constexpr std::uint64_t kIntMapSign = std::uint64_t{1} << 63;
// The trie's form of a key: unsigned order equals the signed order of the key.
constexpr std::uint64_t intMapBits(std::int64_t k) noexcept {
  return static_cast<std::uint64_t>(k) ^ kIntMapSign;
}
constexpr std::int64_t intMapKey(std::uint64_t u) noexcept {
  return static_cast<std::int64_t>(u ^ kIntMapSign);
}
// The bits of u above m (m a single bit).
constexpr std::uint64_t intMapMask(std::uint64_t u, std::uint64_t m) noexcept {
  return u & (~(m - 1) ^ m);
}
constexpr bool intMapNoMatch(std::uint64_t u, std::uint64_t p, std::uint64_t m) noexcept {
  return intMapMask(u, m) != p;
}
constexpr bool intMapZero(std::uint64_t u, std::uint64_t m) noexcept { return (u & m) == 0; }
constexpr std::uint64_t intMapBranchBit(std::uint64_t a, std::uint64_t b) noexcept {
  return std::uint64_t{1} << (63 - std::countl_zero(a ^ b));
}

template <class V>
struct IntNode : RefCounted {
  std::uint64_t mask;  // 0 for a tip
  explicit IntNode(std::uint64_t m) : mask(m) {}
  static void destroy(IntNode* p) noexcept;
};

template <class V>
struct IntTip : IntNode<V>, MapEntry<std::int64_t, V> {
  IntTip(std::int64_t k, Lazy<V> v) : IntNode<V>(0), MapEntry<std::int64_t, V>{k, std::move(v)} {}
  std::uint64_t bits() const noexcept { return detail::intMapBits(this->key); }
};

template <class V>
struct IntBin : IntNode<V> {
  std::uint64_t prefix;
  std::size_t size;
  Ref<IntNode<V>> left, right;
  IntBin(std::uint64_t p, std::uint64_t m, Ref<IntNode<V>> l, Ref<IntNode<V>> r);
  IntBin(std::uint64_t p, std::uint64_t m, Ref<IntNode<V>> l, Ref<IntNode<V>> r, std::size_t n)
      : IntNode<V>(m), prefix(p), size(n), left(std::move(l)), right(std::move(r)) {}
};

template <class V>
void IntNode<V>::destroy(IntNode* p) noexcept {
  if (p->mask == 0)
    delete static_cast<IntTip<V>*>(p);
  else
    delete static_cast<IntBin<V>*>(p);
}

template <class V>
const IntTip<V>* asTip(const IntNode<V>* n) noexcept {
  return static_cast<const IntTip<V>*>(n);
}
template <class V>
const IntBin<V>* asBin(const IntNode<V>* n) noexcept {
  return static_cast<const IntBin<V>*>(n);
}

template <class V>
std::size_t intSize(const IntNode<V>* n) noexcept {
  if (!n) return 0;
  return n->mask == 0 ? 1 : detail::asBin(n)->size;
}

template <class V>
IntBin<V>::IntBin(std::uint64_t p, std::uint64_t m, Ref<IntNode<V>> l, Ref<IntNode<V>> r)
    : IntNode<V>(m),
      prefix(p),
      size(detail::intSize(l.get()) + detail::intSize(r.get())),
      left(std::move(l)),
      right(std::move(r)) {}

// The trie algorithms on the bit form of the keys.
template <class V>
struct IntTrie {
  using Node = IntNode<V>;
  using Tip = IntTip<V>;
  using Bin = IntBin<V>;
  using Tree = Ref<Node>;

  static Tree tip(std::int64_t k, Lazy<V> v) { return Tree::adopt(new Tip(k, std::move(v))); }
  static Tree bin(std::uint64_t p, std::uint64_t m, Tree l, Tree r) {
    return Tree::adopt(new Bin(p, m, std::move(l), std::move(r)));
  }
  // A branch, or the one side left when the other is empty.
  static Tree binCheck(std::uint64_t p, std::uint64_t m, Tree l, Tree r) {
    if (!l) return r;
    if (!r) return l;
    return bin(p, m, std::move(l), std::move(r));
  }
  // The prefix of a node (a tip's whole key).
  static std::uint64_t prefixOf(const Node* n) noexcept {
    return n->mask == 0 ? detail::asTip(n)->bits() : detail::asBin(n)->prefix;
  }
  // Two non-empty tries with disjoint prefixes p1, p2, joined under their branching bit.
  static Tree link(std::uint64_t p1, Tree t1, std::uint64_t p2, Tree t2) {
    const std::uint64_t m = intMapBranchBit(p1, p2);
    const std::uint64_t p = intMapMask(p1, m);
    if (intMapZero(p1, m)) return bin(p, m, std::move(t1), std::move(t2));
    return bin(p, m, std::move(t2), std::move(t1));
  }
  static Tree linkCheck(std::uint64_t p1, Tree t1, std::uint64_t p2, Tree t2) {
    if (!t1) return t2;
    if (!t2) return t1;
    return link(p1, std::move(t1), p2, std::move(t2));
  }

  static const Tip* find(const Node* t, std::uint64_t u) noexcept {
    while (t && t->mask != 0) {
      const Bin* b = detail::asBin(t);
      t = detail::intMapZero(u, b->mask) ? b->left.get() : b->right.get();
    }
    if (t && detail::asTip(t)->bits() == u) return detail::asTip(t);
    return nullptr;
  }

  template <class Pick>
  static Tree insert(const Tree& t, std::int64_t k, const Lazy<V>& v, Pick& pick) {
    const std::uint64_t u = intMapBits(k);
    if (!t) return tip(k, v);
    if (t->mask == 0) {
      const Tip* x = detail::asTip(t.get());
      if (x->bits() == u) return tip(k, pick(v, *x));
      return link(u, tip(k, v), x->bits(), t);
    }
    const Bin* b = detail::asBin(t.get());
    if (detail::intMapNoMatch(u, b->prefix, b->mask)) return link(u, tip(k, v), b->prefix, t);
    // The new size from the side that changed, without reading the other side.
    if (detail::intMapZero(u, b->mask)) {
      Tree l = insert(b->left, k, v, pick);
      const std::size_t n = b->size - detail::intSize(b->left.get()) + detail::intSize(l.get());
      return Tree::adopt(new Bin(b->prefix, b->mask, std::move(l), b->right, n));
    }
    Tree r = insert(b->right, k, v, pick);
    const std::size_t n = b->size - detail::intSize(b->right.get()) + detail::intSize(r.get());
    return Tree::adopt(new Bin(b->prefix, b->mask, b->left, std::move(r), n));
  }

  static Tree erase(const Tree& t, std::uint64_t u) {
    if (!t) return t;
    if (t->mask == 0) return detail::asTip(t.get())->bits() == u ? Tree() : t;
    const Bin* b = detail::asBin(t.get());
    if (detail::intMapNoMatch(u, b->prefix, b->mask)) return t;
    if (detail::intMapZero(u, b->mask)) {
      Tree l = erase(b->left, u);
      if (l == b->left) return t;
      return binCheck(b->prefix, b->mask, std::move(l), b->right);
    }
    Tree r = erase(b->right, u);
    if (r == b->right) return t;
    return binCheck(b->prefix, b->mask, b->left, std::move(r));
  }

  // (keys below u, the tip at u or null, keys above u).
  static std::tuple<Tree, const Tip*, Tree> split(const Tree& t, std::uint64_t u) {
    if (!t) return {nullptr, nullptr, nullptr};
    if (t->mask == 0) {
      const Tip* x = detail::asTip(t.get());
      if (x->bits() < u) return {t, nullptr, nullptr};
      if (x->bits() > u) return {nullptr, nullptr, t};
      return {nullptr, x, nullptr};
    }
    const Bin* b = detail::asBin(t.get());
    if (detail::intMapNoMatch(u, b->prefix, b->mask)) {
      if (u < b->prefix) return {nullptr, nullptr, t};
      return {t, nullptr, nullptr};
    }
    if (detail::intMapZero(u, b->mask)) {
      auto [l, f, r] = split(b->left, u);
      return {std::move(l), f, binCheck(b->prefix, b->mask, std::move(r), b->right)};
    }
    auto [l, f, r] = split(b->right, u);
    return {binCheck(b->prefix, b->mask, b->left, std::move(l)), f, std::move(r)};
  }

  // Keeps entries where f(k, value) gives optional<Lazy<C>>, in key order.
  template <class C, class F>
  static Ref<IntNode<C>> mapMaybe(F& f, const Node* t) {
    using T2 = IntTrie<C>;
    if (!t) return nullptr;
    if (t->mask == 0) {
      const Tip* x = detail::asTip(t);
      std::optional<Lazy<C>> y = f(x->key, x->value);
      if (!y) return nullptr;
      return T2::tip(x->key, std::move(*y));
    }
    const Bin* b = detail::asBin(t);
    auto l = mapMaybe<C>(f, b->left.get());
    auto r = mapMaybe<C>(f, b->right.get());
    return T2::binCheck(b->prefix, b->mask, std::move(l), std::move(r));
  }

  template <class P>
  static Tree filter(P& keep, const Tree& t) {
    if (!t) return t;
    if (t->mask == 0) return keep(*detail::asTip(t.get())) ? t : Tree();
    const Bin* b = detail::asBin(t.get());
    Tree l = filter(keep, b->left);
    Tree r = filter(keep, b->right);
    if (l == b->left && r == b->right) return t;
    return binCheck(b->prefix, b->mask, std::move(l), std::move(r));
  }

  template <class C, class G>
  static Ref<IntNode<C>> mapTips(G& g, const Node* t) {
    using T2 = IntTrie<C>;
    if (!t) return nullptr;
    if (t->mask == 0) return T2::tip(detail::asTip(t)->key, g(*detail::asTip(t)));
    const Bin* b = detail::asBin(t);
    auto l = mapTips<C>(g, b->left.get());
    auto r = mapTips<C>(g, b->right.get());
    return T2::bin(b->prefix, b->mask, std::move(l), std::move(r));
  }

  // The general merge. subLeft(t) and subRight(t) turn a subtree present on one side only
  // into its part of the result (possibly empty); both(tip of a, tip of b) gives the result
  // for a key in both. Subtrees are visited in key order.
  template <class C, class V2, class SL, class SR, class B>
  static Ref<IntNode<C>> merge(SL& subLeft, SR& subRight, B& both, const Tree& a,
                               const Ref<IntNode<V2>>& b) {
    using T2 = IntTrie<C>;
    using R = Ref<IntNode<C>>;
    if (!a) return subRight(b);
    if (!b) return subLeft(a);
    const std::uint64_t pa = prefixOf(a.get()), pb = IntTrie<V2>::prefixOf(b.get());
    // Disjoint: each side on its own, the lower one first.
    auto disjoint = [&]() -> R {
      if (pa < pb) {
        R x = subLeft(a);
        R y = subRight(b);
        return T2::linkCheck(pa, std::move(x), pb, std::move(y));
      }
      R y = subRight(b);
      R x = subLeft(a);
      return T2::linkCheck(pa, std::move(x), pb, std::move(y));
    };
    // b spans the wider range: a goes into one of its sides.
    if (b->mask != 0 && (a->mask == 0 || b->mask > a->mask)) {
      const auto* bb = detail::asBin(b.get());
      if (detail::intMapNoMatch(pa, bb->prefix, bb->mask)) return disjoint();
      if (detail::intMapZero(pa, bb->mask)) {
        R l = merge<C>(subLeft, subRight, both, a, bb->left);
        R r = subRight(bb->right);
        return T2::binCheck(bb->prefix, bb->mask, std::move(l), std::move(r));
      }
      R l = subRight(bb->left);
      R r = merge<C>(subLeft, subRight, both, a, bb->right);
      return T2::binCheck(bb->prefix, bb->mask, std::move(l), std::move(r));
    }
    // a spans the wider range.
    if (a->mask != 0 && (b->mask == 0 || a->mask > b->mask)) {
      const Bin* ab = detail::asBin(a.get());
      if (detail::intMapNoMatch(pb, ab->prefix, ab->mask)) return disjoint();
      if (detail::intMapZero(pb, ab->mask)) {
        R l = merge<C>(subLeft, subRight, both, ab->left, b);
        R r = subLeft(ab->right);
        return T2::binCheck(ab->prefix, ab->mask, std::move(l), std::move(r));
      }
      R l = subLeft(ab->left);
      R r = merge<C>(subLeft, subRight, both, ab->right, b);
      return T2::binCheck(ab->prefix, ab->mask, std::move(l), std::move(r));
    }
    if (pa != pb) return disjoint();
    if (a->mask == 0) return both(*detail::asTip(a.get()), *detail::asTip(b.get()));
    // Two branches at the same bit and prefix.
    const Bin* ab = detail::asBin(a.get());
    const auto* bb = detail::asBin(b.get());
    R l = merge<C>(subLeft, subRight, both, ab->left, bb->left);
    R r = merge<C>(subLeft, subRight, both, ab->right, bb->right);
    return T2::binCheck(ab->prefix, ab->mask, std::move(l), std::move(r));
  }

  // A trie of sorted, duplicate-free entries [lo, hi) (get(i) gives key and value).
  template <class Get>
  static Tree build(Get& get, const std::vector<std::uint64_t>& bits, std::size_t lo,
                    std::size_t hi) {
    if (hi - lo == 1) {
      auto [k, v] = get(lo);
      return tip(k, std::move(v));
    }
    const std::uint64_t m = intMapBranchBit(bits[lo], bits[hi - 1]);
    const auto mid = static_cast<std::size_t>(
        std::partition_point(bits.begin() + static_cast<std::ptrdiff_t>(lo),
                             bits.begin() + static_cast<std::ptrdiff_t>(hi),
                             [m](std::uint64_t u) { return intMapZero(u, m); }) -
        bits.begin());
    Tree l = build(get, bits, lo, mid);
    Tree r = build(get, bits, mid, hi);
    return bin(intMapMask(bits[lo], m), m, std::move(l), std::move(r));
  }

  // Visits the tips in key order (reverse: from the greatest); stops when visit is false.
  template <class Visit>
  static void inOrder(const Node* t, bool reverse, Visit&& visit) {
    const Node* stack[70];
    int top = 0;
    if (t) stack[top++] = t;
    while (top > 0) {
      const Node* n = stack[--top];
      while (n->mask != 0) {
        const Bin* b = detail::asBin(n);
        stack[top++] = reverse ? b->left.get() : b->right.get();
        n = reverse ? b->right.get() : b->left.get();
      }
      if (!visit(*detail::asTip(n))) return;
    }
  }
};

// The tips from the stack on, in key order, as a List made on demand.
template <class T, class V, class Out>
List<T> intWalkList(Ref<IntNode<V>> keep, Ref<MapWalkFrame<IntNode<V>>> stack,
                    base::Shared<Out> out) {
  if (!stack) return List<T>();
  return List<T>::defer([keep = std::move(keep), stack = std::move(stack), out] {
    const IntNode<V>* n = stack->node;
    Ref<MapWalkFrame<IntNode<V>>> rest = stack->next;
    while (n->mask != 0) {
      rest = Ref<MapWalkFrame<IntNode<V>>>::make(detail::asBin(n)->right.get(), std::move(rest));
      n = detail::asBin(n)->left.get();
    }
    return List<T>::cons((*out)(*detail::asTip(n)),
                         detail::intWalkList<T>(keep, std::move(rest), out));
  });
}

template <class T, class V, class Out>
List<T> intWalkFrom(const Ref<IntNode<V>>& root, Out out) {
  Ref<MapWalkFrame<IntNode<V>>> stack;
  if (root) stack = Ref<MapWalkFrame<IntNode<V>>>::make(root.get(), nullptr);
  return detail::intWalkList<T>(root, std::move(stack), base::makeShared<Out>(std::move(out)));
}

}  // namespace detail

template <class V>
class IntMap : public detail::MapOps<IntMap<V>, std::int64_t, V> {
  using Trie = detail::IntTrie<V>;
  using Tree = typename Trie::Tree;
  template <class V2>
  friend class IntMap;

 public:
  using key_type = std::int64_t;
  using mapped_type = V;
  using Node = detail::IntNode<V>;
  using Tip = detail::IntTip<V>;
  using Bin = detail::IntBin<V>;
  using Entry = MapEntry<std::int64_t, V>;

  IntMap() = default;

  static IntMap empty() { return IntMap(); }
  static IntMap singleton(std::int64_t k, V v) {
    return IntMap(Trie::tip(k, Lazy<V>(std::move(v))));
  }
  static IntMap singleton(std::int64_t k, Lazy<V> v) { return IntMap(Trie::tip(k, std::move(v))); }

  // The map of the (key, value) pairs of a range; of equal keys the later pair wins.
  template <std::ranges::input_range R>
  static IntMap fromList(R&& pairs) {
    std::vector<std::pair<std::int64_t, Lazy<V>>> es;
    if constexpr (std::ranges::sized_range<R>) es.reserve(std::ranges::size(pairs));
    for (auto&& p : pairs) es.emplace_back(p.first, p.second);
    return fromEntries(std::move(es));
  }
  static IntMap fromList(std::initializer_list<std::pair<std::int64_t, V>> pairs) {
    return fromList(std::vector<std::pair<std::int64_t, V>>(pairs));
  }
  static IntMap fromEntries(std::vector<std::pair<std::int64_t, Lazy<V>>> es) {
    if (es.empty()) return IntMap();
    detail::sortKeepingLast(es, [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint64_t> bits(es.size());
    for (std::size_t i = 0; i < es.size(); ++i) bits[i] = detail::intMapBits(es[i].first);
    auto get = [&es](std::size_t i) { return std::move(es[i]); };
    return IntMap(Trie::build(get, bits, 0, es.size()));
  }

  std::size_t size() const noexcept { return detail::intSize(root_.get()); }
  bool null() const noexcept { return !root_; }
  const Node* root() const noexcept { return root_.get(); }

  const V* lookup(std::int64_t k) const {
    const Tip* t = find(k);
    return t ? &t->value.force() : nullptr;
  }
  const Tip* find(std::int64_t k) const { return Trie::find(root_.get(), detail::intMapBits(k)); }
  bool member(std::int64_t k) const { return find(k) != nullptr; }

  IntMap insert(std::int64_t k, V v) const { return insertLazy(k, Lazy<V>(std::move(v))); }
  IntMap insertLazy(std::int64_t k, Lazy<V> v) const {
    auto pick = [](const Lazy<V>& nv, const Tip&) { return nv; };
    return IntMap(Trie::insert(root_, k, v, pick));
  }
  // k bound to v, or to f(v, old value) (deferred) when k is present.
  template <class F>
  IntMap insertWith(F f, std::int64_t k, V v) const {
    auto fn = base::makeShared<F>(std::move(f));
    auto pick = [&fn](const Lazy<V>& nv, const Tip& old) {
      // nv is evaluated (held inline); the old value is the one to wait for.
      return Lazy<V>::deferAfter(
          old.value, [fn, nv, ov = old.value] { return V((*fn)(nv.force(), ov.force())); });
    };
    return IntMap(Trie::insert(root_, k, Lazy<V>(std::move(v)), pick));
  }
  IntMap erase(std::int64_t k) const { return IntMap(Trie::erase(root_, detail::intMapBits(k))); }

  std::pair<IntMap, IntMap> split(std::int64_t k) const {
    auto [l, f, r] = Trie::split(root_, detail::intMapBits(k));
    (void)f;
    return {IntMap(std::move(l)), IntMap(std::move(r))};
  }
  std::tuple<IntMap, const V*, IntMap> splitLookup(std::int64_t k) const {
    auto [l, f, r] = Trie::split(root_, detail::intMapBits(k));
    return {IntMap(std::move(l)), f ? &f->value.force() : nullptr, IntMap(std::move(r))};
  }
  // Every key of l below every key of r (any maps: the union, l's entries kept).
  static IntMap join(const IntMap& l, const IntMap& r) { return union_(l, r); }

  // Every key of a and b; for a key in both, a's entry.
  static IntMap union_(const IntMap& a, const IntMap& b) {
    auto same = [](const Tree& t) { return t; };
    auto both = [](const Tip& x, const Tip&) { return Tree::share(const_cast<Tip*>(&x)); };
    return IntMap(Trie::template merge<V>(same, same, both, a.root_, b.root_));
  }
  template <class F>
  static IntMap unionWith(F f, const IntMap& a, const IntMap& b) {
    auto fn = base::makeShared<F>(std::move(f));
    auto same = [](const Tree& t) { return t; };
    auto both = [&fn](const Tip& x, const Tip& y) {
      return Trie::tip(x.key, detail::deferCombined<V>(fn, x.value, y.value));
    };
    return IntMap(Trie::template merge<V>(same, same, both, a.root_, b.root_));
  }

  // The key-wise merge with per-key functions (see base::Map::merge).
  template <class L, class R, class B, class V2>
  static auto merge(L onlyLeft, R onlyRight, B both, const IntMap& a, const IntMap<V2>& b) {
    detail::MergeFns<std::int64_t, V, V2, L, R, B> fns{onlyLeft, onlyRight, both};
    using C = typename decltype(fns)::C;
    auto fl = fns.left();
    auto fr = fns.right();
    auto subL = [&fl](const Tree& t) { return Trie::template mapMaybe<C>(fl, t.get()); };
    auto subR = [&fr](const Ref<detail::IntNode<V2>>& t) {
      return detail::IntTrie<V2>::template mapMaybe<C>(fr, t.get());
    };
    auto bo = [&fns](const Tip& x, const detail::IntTip<V2>& y) -> Ref<detail::IntNode<C>> {
      std::optional<Lazy<C>> r = fns.inBoth(x.key, x.value, y.value);
      if (!r) return nullptr;
      return detail::IntTrie<C>::tip(x.key, std::move(*r));
    };
    return IntMap<C>(Trie::template merge<C>(subL, subR, bo, a.root_, b.root_));
  }

  template <class F, class V2>
  static auto intersectionWith(F f, const IntMap& a, const IntMap<V2>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const V&, const V2&>>;
    auto fn = base::makeShared<F>(std::move(f));
    return intersectGo<C>(
        [fn](const Tip& x, const detail::IntTip<V2>& y) {
          return detail::deferCombined<C>(fn, x.value, y.value);
        },
        a, b);
  }
  template <class F, class V2>
  static auto intersectionWithKey(F f, const IntMap& a, const IntMap<V2>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const std::int64_t&, const V&, const V2&>>;
    auto fn = base::makeShared<F>(std::move(f));
    return intersectGo<C>(
        [fn](const Tip& x, const detail::IntTip<V2>& y) {
          return detail::deferCombined<C>(fn, x.value, y.value, x.key);
        },
        a, b);
  }

  template <class F>
  auto map(F f) const {
    using C = std::decay_t<std::invoke_result_t<F&, const V&>>;
    auto fn = base::makeShared<F>(std::move(f));
    auto g = [&fn](const Tip& t) {
      return Lazy<C>::deferAfter(t.value, [fn, x = t.value] { return C((*fn)(x.force())); });
    };
    return IntMap<C>(Trie::template mapTips<C>(g, root_.get()));
  }
  template <class F>
  auto mapWithKey(F f) const {
    using C = std::decay_t<std::invoke_result_t<F&, const std::int64_t&, const V&>>;
    auto fn = base::makeShared<F>(std::move(f));
    auto g = [&fn](const Tip& t) {
      return Lazy<C>::deferAfter(t.value,
                                 [fn, k = t.key, x = t.value] { return C((*fn)(k, x.force())); });
    };
    return IntMap<C>(Trie::template mapTips<C>(g, root_.get()));
  }
  template <class C>
  IntMap<C> as(const Lazy<C>& b) const {
    auto g = [&b](const Tip&) { return b; };
    return IntMap<C>(Trie::template mapTips<C>(g, root_.get()));
  }
  template <class F>
  auto mapMaybeLazyWithKey(F f) const {
    using R = std::decay_t<std::invoke_result_t<F&, const std::int64_t&, const Lazy<V>&>>;
    using C = typename detail::MergeResult<R>::Value;
    auto g = [&f](const std::int64_t& k, const Lazy<V>& x) {
      return detail::MergeResult<R>::lift(f(k, x));
    };
    return IntMap<C>(Trie::template mapMaybe<C>(g, root_.get()));
  }

  template <class P>
  IntMap filterWithKey(P p) const {
    auto keep = [&p](const Tip& t) { return static_cast<bool>(p(t.key, t.value.force())); };
    return IntMap(Trie::filter(keep, root_));
  }

  template <class F, class B>
  B foldrWithKey_(F f, B z) const {
    Trie::inOrder(root_.get(), true, [&](const Tip& t) {
      z = f(t.key, t.value.force(), std::move(z));
      return true;
    });
    return z;
  }
  template <class F, class B>
  B foldlWithKey_(F f, B z) const {
    Trie::inOrder(root_.get(), false, [&](const Tip& t) {
      z = f(std::move(z), t.key, t.value.force());
      return true;
    });
    return z;
  }

  List<std::pair<std::int64_t, V>> toList() const {
    using P = std::pair<std::int64_t, V>;
    return detail::intWalkFrom<P>(root_, [](const Tip& t) {
      return Lazy<P>::deferAfter(t.value, [k = t.key, x = t.value] { return P(k, x.force()); });
    });
  }
  List<std::int64_t> keys() const {
    return detail::intWalkFrom<std::int64_t>(
        root_, [](const Tip& t) { return Lazy<std::int64_t>(t.key); });
  }
  List<V> elems() const {
    return detail::intWalkFrom<V>(root_, [](const Tip& t) { return t.value; });
  }

  class iterator : public ForwardIterator<iterator, Entry> {
   public:
    iterator() = default;

   private:
    friend class IntMap;
    friend class ForwardIterator<iterator, Entry>;
    explicit iterator(const Node* root) {
      if (root) descend(root);
    }
    const Entry& get() const { return *cur_; }
    void next() {
      cur_ = nullptr;
      if (top_ > 0) descend(stack_[--top_]);
    }
    bool same(const iterator& b) const { return cur_ == b.cur_; }
    void descend(const Node* n) {
      while (n->mask != 0) {
        const Bin* b = detail::asBin(n);
        stack_[top_++] = b->right.get();
        n = b->left.get();
      }
      cur_ = detail::asTip(n);
    }
    const Tip* cur_ = nullptr;
    const Node* stack_[70] = {};
    int top_ = 0;
  };
  using const_iterator = iterator;
  iterator begin() const { return iterator(root_.get()); }
  iterator end() const { return iterator(); }

  friend bool operator==(const IntMap& a, const IntMap& b) requires std::equality_comparable<V> {
    return detail::entriesEqual(a, b);
  }
  friend auto operator<=>(const IntMap& a, const IntMap& b) requires std::three_way_comparable<V> {
    return detail::entriesCompare<std::common_comparison_category_t<
        std::strong_ordering, std::compare_three_way_result_t<V>>>(a, b);
  }

 private:
  explicit IntMap(Tree t) : root_(std::move(t)) {}

  template <class C, class G, class V2>
  static IntMap<C> intersectGo(G g, const IntMap& a, const IntMap<V2>& b) {
    auto none = [](const auto&) { return Ref<detail::IntNode<C>>(); };
    auto both = [&g](const Tip& x, const detail::IntTip<V2>& y) {
      return detail::IntTrie<C>::tip(x.key, g(x, y));
    };
    return IntMap<C>(Trie::template merge<C>(none, none, both, a.root_, b.root_));
  }

  Tree root_;
};

// A description of the first broken invariant (prefixes, masks, sizes, no empty branch), or
// nullopt.
template <class V>
std::optional<std::string> brokenInvariant(const IntMap<V>& m) {
  using Node = typename IntMap<V>::Node;
  using T = detail::IntTrie<V>;
  std::vector<const Node*> stack;
  if (m.root()) stack.push_back(m.root());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->mask == 0) continue;
    const auto* b = detail::asBin(n);
    if (!b->left || !b->right) return std::string("branch with an empty side");
    if (std::popcount(b->mask) != 1) return std::string("mask is not a single bit");
    if (detail::intMapMask(b->prefix, b->mask) != b->prefix)
      return std::string("prefix has bits at or below its mask");
    if (b->size != detail::intSize(b->left.get()) + detail::intSize(b->right.get()))
      return std::string("size does not add up");
    for (int side = 0; side < 2; ++side) {
      const Node* c = side == 0 ? b->left.get() : b->right.get();
      const std::uint64_t p = T::prefixOf(c);
      if (c->mask != 0 && c->mask >= b->mask) return std::string("child mask not below parent");
      if (detail::intMapNoMatch(p, b->prefix, b->mask))
        return std::string("child does not match its parent's prefix");
      if (detail::intMapZero(p, b->mask) != (side == 0))
        return std::string("child on the wrong side of the branching bit");
      stack.push_back(c);
    }
  }
  return std::nullopt;
}

// ---- Interface tables (the value is the element, the key the index) ------------------------

template <class V>
struct Functor<IntMap<V>> : detail::MapFunctor<IntMap<V>> {};
template <class V>
struct Foldable<IntMap<V>> : detail::MapFoldable<IntMap<V>> {};
template <class V>
struct Traversable<IntMap<V>> : detail::MapTraversable<IntMap<V>> {};
template <class V>
struct FunctorWithIndex<IntMap<V>> : detail::MapFunctorWithIndex<IntMap<V>> {};
template <class V>
struct FoldableWithIndex<IntMap<V>> : detail::MapFoldableWithIndex<IntMap<V>> {};
template <class V>
struct TraversableWithIndex<IntMap<V>> : detail::MapTraversableWithIndex<IntMap<V>> {};
// Each key and value mixed in key order, then the number of entries.
template <HashableType V>
struct Hashable<IntMap<V>> : detail::MapHashable<IntMap<V>> {};
template <NFDataType V>
struct NFData<IntMap<V>> : detail::MapNFData<IntMap<V>> {};

template <ShowType V>
struct Show<IntMap<V>> : ShowDefaults<IntMap<V>> {
  static void showsPrec(int d, const IntMap<V>& m, std::string& out) {
    detail::showMapEntries(d, m, out);
  }
};

template <ReadType V>
struct Read<IntMap<V>> : ReadDefaults<IntMap<V>> {
  static read::Parser<IntMap<V>> readPrec() {
    static const base::NoDestroy p(detail::readMapEntries<std::int64_t, V>(
        [](std::vector<std::pair<std::int64_t, V>>&& ps) { return IntMap<V>::fromList(ps); }));
    return *p;
  }
};

template <class V>
inline constexpr bool enableInterop<IntMap<V>> = true;

}  // namespace base
