// base::Seq<A>: a finite persistent sequence held as a 2-3 finger tree measured by size. The
// length is known in constant time; cons and snoc are amortised constant time; append, split
// at a position, take, drop, indexing and single-element updates take logarithmic time.
// Copies share structure; an operation never changes a node another value can see.
//
// Representation. Elements are held as base::Lazy<A>, so mapping operations (map,
// mapWithIndex, zipWith, unzipWith, adjust) defer the caller's function until an element is
// read, while the structure itself is built at once. The tree has two kinds of parts:
// - nodes (SeqNode): 2 or 3 children and their total size. A node of height 1 holds
//   elements; a node of height h > 1 holds nodes of height h - 1 and keeps their sizes, so a
//   descent reads one node per level.
// - spine levels (SeqLevel): a prefix and a suffix of 1 to 4 items and the next level in the
//   middle. The items of the top level are elements; the items of the level d below it are
//   nodes of height d. A level with a single item keeps it as its prefix and no suffix.
// Only two level types exist (items are elements, or items are nodes), and a node's height is
// a runtime field, so no template is instantiated per depth. Recursion follows the spine or
// a node's height, both logarithmic in the length; walks over the elements are loops over an
// explicit stack; releasing a value goes through base::RefCount's release queue.
//
// Writes happen only on levels this operation alone holds (a reference count of one): cons
// and snoc on a value passed as an rvalue grow it in place, which is how fromList builds.
//
// Failures. An element's copy or move may throw and any allocation may fail. A persistent
// operation builds beside its inputs, so they are unchanged, and what it built is released.
// In-place cons and snoc do everything that can throw before the first change to a level the
// value holds, so a failed step leaves the value exactly as it was. A digit's items are
// shifted in place only when they move without throwing (node references always, elements
// when A's moves cannot throw); otherwise the changed level is built beside the old one and
// replaces it at the end.
//
// Lengths. A length is a std::int64_t. An operation whose result would hold more than
// INT64_MAX elements (cons or snoc onto a sequence of that length, append, and through it
// stimes and mconcat) throws std::length_error ("sequence too large") before it builds
// anything, so its operands are unchanged. Every node, digit and level size is the size of a
// part of one result, and parts never overlap, so once the result's length is known to fit,
// no sum inside the tree can overflow: one check per operation, none per node.
#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/ForwardIterator.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/WithIndex.hpp"

namespace base {

template <class A>
class Seq;

namespace detail::seq {

// Raises the broken contract of a checked index outside the sequence.
[[noreturn]] void indexOutOfBounds(std::int64_t i, std::int64_t n);
// Throws std::length_error "sequence too large".
[[noreturn]] void tooLarge();

// Refuses a result of a + b elements (a, b >= 0) when that is more than INT64_MAX.
inline void checkLength(std::int64_t a, std::int64_t b) {
  std::int64_t n;
  if (__builtin_add_overflow(a, b, &n)) seq::tooLarge();
}

// Up to N values of T in place, constructed in order; T need not be default-constructible.
// Adding a value at the end touches no other: when making it throws, the slots are as they
// were. pushFront, set and keep move values that are already there, so they are used where a
// move cannot throw or on slots that are thrown away when it does.
template <class T, int N>
class Slots {
 public:
  Slots() noexcept = default;
  // When a copy throws, the values already copied are destroyed.
  Slots(const Slots& o) {
    try {
      for (int i = 0; i < o.n_; ++i) emplaceBack(o[i]);
    } catch (...) {
      clear();
      throw;
    }
  }
  Slots& operator=(const Slots&) = delete;
  ~Slots() { clear(); }

  int size() const noexcept { return n_; }
  bool empty() const noexcept { return n_ == 0; }
  const T& operator[](int i) const noexcept { return *at(i); }
  const T* data() const noexcept { return at(0); }
  const T& front() const noexcept { return *at(0); }
  const T& back() const noexcept { return *at(n_ - 1); }

  // T(x...) after the last value; the count grows once it is made.
  template <class... X>
  void emplaceBack(X&&... x) {
    ::new (static_cast<void*>(buf_ + n_ * sizeof(T))) T(std::forward<X>(x)...);
    ++n_;
  }
  void pushBack(T x) { emplaceBack(std::move(x)); }
  // Moves every value one place up and puts x first.
  void pushFront(T x) {
    pushBack(std::move(x));
    std::rotate(at(0), at(n_ - 1), at(n_));
  }
  void set(int i, T x) { *at(i) = std::move(x); }
  void clear() noexcept {
    while (n_ > 0) at(--n_)->~T();
  }
  // Keeps the values [from, to).
  void keep(int from, int to) {
    for (int i = 0; i < to - from; ++i) *at(i) = std::move(*at(from + i));
    while (n_ > to - from) at(--n_)->~T();
  }

 private:
  T* at(int i) noexcept { return std::launder(reinterpret_cast<T*>(buf_ + i * sizeof(T))); }
  const T* at(int i) const noexcept {
    return std::launder(reinterpret_cast<const T*>(buf_ + i * sizeof(T)));
  }

  alignas(T) unsigned char buf_[N * sizeof(T)];
  std::uint8_t n_ = 0;
};

// A node: 2 or 3 children of one height and their total size. Height 1 holds elements
// (ElemNode); a greater height holds nodes one lower and their sizes (BranchNode).
template <class A>
struct SeqNode : RefCounted {
  std::int64_t size = 0;
  std::uint8_t height = 1;
  std::uint8_t arity = 0;
  static void destroy(SeqNode* p) noexcept;
};
template <class A>
using NodeRef = Ref<SeqNode<A>>;

template <class A>
struct ElemNode final : SeqNode<A> {
  Slots<Lazy<A>, 3> elems;
};

template <class A>
struct BranchNode final : SeqNode<A> {
  std::int64_t sizes[3] = {0, 0, 0};
  NodeRef<A> kids[3];
};

template <class A>
void SeqNode<A>::destroy(SeqNode* p) noexcept {
  if (p->height == 1)
    delete static_cast<ElemNode<A>*>(p);
  else
    delete static_cast<BranchNode<A>*>(p);
}

template <class A>
inline std::int64_t itemSize(const Lazy<A>&) noexcept {
  return 1;
}
template <class A>
inline std::int64_t itemSize(const NodeRef<A>& n) noexcept {
  return n->size;
}

// The prefix or suffix of a spine level: 1 to 4 items and their total size, kept so that a
// descent passes a digit without reading its items.
template <class Item>
class Digit : public Slots<Item, 4> {
  using Base = Slots<Item, 4>;

 public:
  std::int64_t total() const noexcept { return total_; }
  // x (an item, or what one is copied or moved from) after the last item.
  template <class X>
  void pushBack(X&& x) {
    const std::int64_t n = seq::itemSize(x);
    Base::emplaceBack(std::forward<X>(x));
    total_ += n;
  }
  void pushFront(Item x) {
    const std::int64_t n = seq::itemSize(x);
    Base::pushFront(std::move(x));
    total_ += n;
  }
  void set(int i, Item x) {
    const std::int64_t n = seq::itemSize(x) - seq::itemSize((*this)[i]);
    Base::set(i, std::move(x));
    total_ += n;
  }
  void keep(int from, int to) {
    Base::keep(from, to);
    total_ = 0;
    for (int k = 0; k < this->size(); ++k) total_ += seq::itemSize((*this)[k]);
  }

 private:
  std::int64_t total_ = 0;
};

// One level of the spine. Item is Lazy<A> for the top level and NodeRef<A> below it. An
// empty tree is a null reference; a single item is a prefix of one with no suffix and no
// middle; otherwise prefix and suffix hold 1 to 4 items each.
template <class A, class Item>
struct SeqLevel : RefCounted {
  std::int64_t size = 0;
  Digit<Item> pre;
  Digit<Item> suf;
  Ref<SeqLevel<A, NodeRef<A>>> mid;

  bool single() const noexcept { return suf.empty(); }
};

// The children of a node as items of the level below it.
template <class A>
inline const Lazy<A>* nodeItems(const SeqNode<A>& n, const Lazy<A>*) noexcept {
  return static_cast<const ElemNode<A>&>(n).elems.data();
}
template <class A>
inline const NodeRef<A>* nodeItems(const SeqNode<A>& n, const NodeRef<A>*) noexcept {
  return static_cast<const BranchNode<A>&>(n).kids;
}

// A node of the k (2 or 3) items at xs.
template <class A>
NodeRef<A> makeNode(const Lazy<A>* xs, int k) {
  auto* n = new ElemNode<A>();
  NodeRef<A> r = NodeRef<A>::adopt(n);
  for (int i = 0; i < k; ++i) n->elems.emplaceBack(xs[i]);
  n->size = k;
  n->arity = static_cast<std::uint8_t>(k);
  return r;
}
template <class A>
NodeRef<A> makeNode(const NodeRef<A>* xs, int k) {
  auto* n = new BranchNode<A>();
  NodeRef<A> r = NodeRef<A>::adopt(n);
  n->height = static_cast<std::uint8_t>(xs[0]->height + 1);
  n->arity = static_cast<std::uint8_t>(k);
  for (int i = 0; i < k; ++i) {
    n->kids[i] = xs[i];
    n->sizes[i] = xs[i]->size;
    n->size += xs[i]->size;
  }
  return r;
}

// The operations on the spine, one instantiation per item type.
template <class A>
struct Ops {
  using Elem = Lazy<A>;
  using Node = NodeRef<A>;
  template <class Item>
  using Level = SeqLevel<A, Item>;
  template <class Item>
  using Tree = Ref<Level<Item>>;
  using Mid = Tree<Node>;

  template <class Item>
  static std::int64_t sizeOf(const Tree<Item>& t) noexcept {
    return t ? t->size : 0;
  }

  // A level of the one item x (an item, or what one is copied or moved from).
  template <class X, class Item = std::remove_cvref_t<X>>
  static Tree<Item> single(X&& x) {
    Tree<Item> t = Tree<Item>::make();
    t->pre.pushBack(std::forward<X>(x));
    t->size = t->pre.total();
    return t;
  }

  // A tree of the k (0 to 4) items at xs.
  template <class Item>
  static Tree<Item> fromItems(const Item* xs, int k) {
    if (k == 0) return nullptr;
    if (k == 1) return single(xs[0]);
    Tree<Item> t = Tree<Item>::make();
    const int h = k / 2;
    for (int i = 0; i < h; ++i) t->pre.pushBack(xs[i]);
    for (int i = h; i < k; ++i) t->suf.pushBack(xs[i]);
    t->size = t->pre.total() + t->suf.total();
    return t;
  }

  // A deep level of the given prefix (1 to 4 items), middle and suffix (1 to 4 items).
  template <class Item>
  static Tree<Item> deep(const Item* p, int np, Mid m, const Item* s, int ns) {
    Tree<Item> t = Tree<Item>::make();
    for (int i = 0; i < np; ++i) t->pre.pushBack(p[i]);
    for (int i = 0; i < ns; ++i) t->suf.pushBack(s[i]);
    t->size = t->pre.total() + sizeOf(m) + t->suf.total();
    t->mid = std::move(m);
    return t;
  }

  // Whether an item moves without throwing (a node reference always; an element when A's
  // moves cannot throw). Only then is a digit the value holds shifted in place: a move that
  // threw half-way would leave its items half-shifted.
  template <class Item>
  static constexpr bool shiftsSafely =
      std::is_nothrow_move_constructible_v<Item>&& std::is_nothrow_move_assignable_v<Item>;

  // x (an item, or what one is copied from) in front of the tree t, held by the caller. A
  // level t alone holds changes in place when its items move without throwing; otherwise the
  // new level is built beside it (sharing its middle) and replaces it at the end, so a level
  // another value can see is never changed. When anything throws (copying x, an item or a
  // level, making a node, an allocation), t is as it was: everything that can throw comes
  // before the first change to a level t holds, the step on the middle included (it keeps
  // the same promise one level down).
  template <class Item, class X>
  static void consTo(Tree<Item>& t, X&& x) {
    if (!t) {
      t = single(std::forward<X>(x));
    } else if (shiftsSafely<Item> && t.unique()) {
      consStep(*t, std::forward<X>(x));
    } else {
      Tree<Item> r = Tree<Item>::make(*t);
      consStep(*r, std::forward<X>(x));
      t = std::move(r);
    }
  }
  // cons onto a non-empty level w this operation alone holds; when w is the caller's, its
  // items move without throwing.
  template <class Item, class X>
  static void consStep(Level<Item>& w, X&& x) {
    Item nx(std::forward<X>(x));
    const std::int64_t sx = seq::itemSize(nx);
    if (w.single()) {
      Item y = w.pre.front();
      w.pre.set(0, std::move(nx));
      w.suf.pushBack(std::move(y));
    } else if (w.pre.size() < 4) {
      w.pre.pushFront(std::move(nx));
    } else {
      consTo(w.mid, seq::makeNode(w.pre.data() + 1, 3));
      w.pre.keep(0, 1);
      w.pre.pushFront(std::move(nx));
    }
    w.size += sx;
  }

  // x at the end of the tree t, with the promise of consTo. An item put after the last one of
  // a suffix moves no other, so a level t alone holds takes it in place for every item type.
  template <class Item, class X>
  static void snocTo(Tree<Item>& t, X&& x) {
    if (!t) {
      t = single(std::forward<X>(x));
    } else if (t->suf.size() < 4 && t.unique()) {
      t->suf.pushBack(std::forward<X>(x));
      t->size += seq::itemSize(t->suf.back());
    } else if (shiftsSafely<Item> && t.unique()) {
      snocStep(*t, std::forward<X>(x));
    } else {
      Tree<Item> r = Tree<Item>::make(*t);
      snocStep(*r, std::forward<X>(x));
      t = std::move(r);
    }
  }
  // snoc onto a non-empty level w this operation alone holds (as for consStep).
  template <class Item, class X>
  static void snocStep(Level<Item>& w, X&& x) {
    if (w.suf.size() < 4) {
      w.suf.pushBack(std::forward<X>(x));
      w.size += seq::itemSize(w.suf.back());
      return;
    }
    Item nx(std::forward<X>(x));
    const std::int64_t sx = seq::itemSize(nx);
    snocTo(w.mid, seq::makeNode(w.suf.data(), 3));
    w.suf.keep(3, 4);
    w.suf.pushBack(std::move(nx));
    w.size += sx;
  }

  // A tree of the prefix p (0 to 4 items), the middle m and the suffix s (1 to 4 items):
  // an empty prefix is refilled from the middle's first node, or the suffix stands alone.
  template <class Item>
  static Tree<Item> deepL(const Item* p, int np, Mid m, const Item* s, int ns) {
    if (np > 0) return deep(p, np, std::move(m), s, ns);
    if (!m) return fromItems(s, ns);
    const Node& first = m->pre.front();
    return deep(seq::nodeItems(*first, p), first->arity, popFront(m), s, ns);
  }
  template <class Item>
  static Tree<Item> deepR(const Item* p, int np, Mid m, const Item* s, int ns) {
    if (ns > 0) return deep(p, np, std::move(m), s, ns);
    if (!m) return fromItems(p, np);
    const Node& last = m->single() ? m->pre.front() : m->suf.back();
    return deep(p, np, popBack(m), seq::nodeItems(*last, s), last->arity);
  }

  // The tree without its first (last) item; t is not empty.
  template <class Item>
  static Tree<Item> popFront(const Tree<Item>& t) {
    if (t->single()) return nullptr;
    return deepL(t->pre.data() + 1, t->pre.size() - 1, t->mid, t->suf.data(), t->suf.size());
  }
  template <class Item>
  static Tree<Item> popBack(const Tree<Item>& t) {
    if (t->single()) return nullptr;
    return deepR(t->pre.data(), t->pre.size(), t->mid, t->suf.data(), t->suf.size() - 1);
  }

  // Groups 2 to 12 items into nodes of 2 or 3, in order.
  template <class Item>
  static void nodes(const Item* xs, int k, Slots<Node, 4>& out) {
    while (k > 0) {
      const int take = (k == 2 || k == 4) ? 2 : 3;
      out.pushBack(seq::makeNode(xs, take));
      xs += take;
      k -= take;
    }
  }

  // a ++ ts ++ b, ts holding 0 to 4 items.
  template <class Item, int N>
  static Tree<Item> app3(const Tree<Item>& a, const Slots<Item, N>& ts, const Tree<Item>& b) {
    // r starts as a copy of a reference to a or b, so their levels are copied, not changed.
    if (!a || a->single()) {
      Tree<Item> r = b;
      for (int i = ts.size(); i-- > 0;) consTo(r, ts[i]);
      if (a) consTo(r, a->pre.front());
      return r;
    }
    if (!b || b->single()) {
      Tree<Item> r = a;
      for (int i = 0; i < ts.size(); ++i) snocTo(r, ts[i]);
      if (b) snocTo(r, b->pre.front());
      return r;
    }
    Slots<Item, 12> all;
    for (int i = 0; i < a->suf.size(); ++i) all.pushBack(a->suf[i]);
    for (int i = 0; i < ts.size(); ++i) all.pushBack(ts[i]);
    for (int i = 0; i < b->pre.size(); ++i) all.pushBack(b->pre[i]);
    Slots<Node, 4> grouped;
    nodes(all.data(), all.size(), grouped);
    Mid m = app3(a->mid, grouped, b->mid);
    return deep(a->pre.data(), a->pre.size(), std::move(m), b->suf.data(), b->suf.size());
  }

  // The position in xs[0..k) of the item that holds index i, with i made relative to it.
  template <class Item>
  static int findItem(const Item* xs, int k, std::int64_t& i) noexcept {
    int j = 0;
    for (; j + 1 < k; ++j) {
      const std::int64_t s = seq::itemSize(xs[j]);
      if (i < s) break;
      i -= s;
    }
    return j;
  }

  // The item holding index i (0 <= i < size of t), the trees of the items before and after
  // it, and i made relative to that item.
  template <class Item>
  struct Split {
    Tree<Item> left;
    Item item;
    Tree<Item> right;
  };
  template <class Item>
  static Split<Item> split(const Tree<Item>& t, std::int64_t& i) {
    if (t->single()) return {nullptr, t->pre.front(), nullptr};
    const Item* p = t->pre.data();
    const Item* s = t->suf.data();
    const int np = t->pre.size(), ns = t->suf.size();
    const std::int64_t sp = t->pre.total();
    if (i < sp) {
      const int j = findItem(p, np, i);
      return {fromItems(p, j), p[j], deepL(p + j + 1, np - j - 1, t->mid, s, ns)};
    }
    i -= sp;
    const std::int64_t sm = sizeOf(t->mid);
    if (i < sm) {
      Split<Node> ms = split(t->mid, i);
      const Item* kids = seq::nodeItems(*ms.item, p);
      const int j = findItem(kids, ms.item->arity, i);
      return {deepR(p, np, std::move(ms.left), kids, j), kids[j],
              deepL(kids + j + 1, ms.item->arity - j - 1, std::move(ms.right), s, ns)};
    }
    i -= sm;
    const int j = findItem(s, ns, i);
    return {deepR(p, np, t->mid, s, j), s[j], fromItems(s + j + 1, ns - j - 1)};
  }

  // The element at index i of the top level t (0 <= i < size): a loop down the spine, then
  // down the node that holds it.
  static const Elem& index(const Level<Elem>* t, std::int64_t i) noexcept {
    if (i < t->pre.size()) return t->pre[static_cast<int>(i)];
    i -= t->pre.size();
    const Level<Node>* m = t->mid.get();
    if (!m || i >= m->size) return t->suf[static_cast<int>(i - (m ? m->size : 0))];
    const SeqNode<A>* n = nullptr;
    for (;;) {
      const std::int64_t sp = m->pre.total();
      if (i < sp) {
        n = m->pre[findItem(m->pre.data(), m->pre.size(), i)].get();
        break;
      }
      i -= sp;
      const Level<Node>* next = m->mid.get();
      if (next && i < next->size) {
        m = next;
        continue;
      }
      if (next) i -= next->size;
      n = m->suf[findItem(m->suf.data(), m->suf.size(), i)].get();
      break;
    }
    while (n->height > 1) {
      const auto* b = static_cast<const BranchNode<A>*>(n);
      int k = 0;
      while (k + 1 < b->arity && i >= b->sizes[k]) i -= b->sizes[k++];
      n = b->kids[k].get();
    }
    return static_cast<const ElemNode<A>*>(n)->elems[static_cast<int>(i)];
  }

  // A copy of t with the element at index i replaced by g(element).
  template <class G>
  static Elem adjustItem(const Elem& x, std::int64_t, const G& g) {
    return g(x);
  }
  template <class G>
  static Node adjustItem(const Node& n, std::int64_t i, const G& g) {
    if (n->height == 1) {
      const auto& e = static_cast<const ElemNode<A>&>(*n);
      auto* c = new ElemNode<A>(e);
      Node r = Node::adopt(c);
      c->elems.set(static_cast<int>(i), g(e.elems[static_cast<int>(i)]));
      return r;
    }
    const auto& b = static_cast<const BranchNode<A>&>(*n);
    auto* c = new BranchNode<A>(b);
    Node r = Node::adopt(c);
    int k = 0;
    while (k + 1 < b.arity && i >= b.sizes[k]) i -= b.sizes[k++];
    c->kids[k] = adjustItem(b.kids[k], i, g);
    return r;
  }
  template <class Item, class G>
  static Tree<Item> adjust(const Tree<Item>& t, std::int64_t i, const G& g) {
    Tree<Item> r = Tree<Item>::make(*t);
    const std::int64_t sp = t->pre.total();
    if (i < sp) {
      const int j = findItem(t->pre.data(), t->pre.size(), i);
      r->pre.set(j, adjustItem(t->pre[j], i, g));
    } else if (i - sp < sizeOf(t->mid)) {
      r->mid = adjust(t->mid, i - sp, g);
    } else {
      i -= sp + sizeOf(t->mid);
      const int j = findItem(t->suf.data(), t->suf.size(), i);
      r->suf.set(j, adjustItem(t->suf[j], i, g));
    }
    return r;
  }

  // The same shape with every element x replaced by g(x), g called in element order.
  template <class B, class G>
  static Lazy<B> mapItem(const Elem& x, G& g) {
    return g(x);
  }
  template <class B, class G>
  static NodeRef<B> mapItem(const Node& n, G& g) {
    if (n->height == 1) {
      const auto& e = static_cast<const ElemNode<A>&>(*n);
      auto* c = new ElemNode<B>();
      NodeRef<B> r = NodeRef<B>::adopt(c);
      for (int k = 0; k < e.elems.size(); ++k) c->elems.pushBack(g(e.elems[k]));
      c->size = e.size;
      c->arity = e.arity;
      return r;
    }
    const auto& b = static_cast<const BranchNode<A>&>(*n);
    auto* c = new BranchNode<B>();
    NodeRef<B> r = NodeRef<B>::adopt(c);
    c->size = b.size;
    c->height = b.height;
    c->arity = b.arity;
    for (int k = 0; k < b.arity; ++k) {
      c->kids[k] = mapItem<B>(b.kids[k], g);
      c->sizes[k] = b.sizes[k];
    }
    return r;
  }
  template <class B, class Item, class G>
  static auto mapTree(const Tree<Item>& t, G& g) {
    using ItemB = std::conditional_t<std::is_same_v<Item, Elem>, Lazy<B>, NodeRef<B>>;
    Ref<SeqLevel<B, ItemB>> r;
    if (!t) return r;
    r = Ref<SeqLevel<B, ItemB>>::make();
    r->size = t->size;
    for (int k = 0; k < t->pre.size(); ++k) r->pre.pushBack(mapItem<B>(t->pre[k], g));
    r->mid = Ops::mapTree<B>(t->mid, g);
    for (int k = 0; k < t->suf.size(); ++k) r->suf.pushBack(mapItem<B>(t->suf[k], g));
    return r;
  }
};

// Walks the elements of a top level in order with an explicit stack of the levels and
// nodes still being read; the elements come in runs (a digit, or a node of height 1).
template <class A>
class Cursor {
 public:
  Cursor() = default;
  explicit Cursor(const SeqLevel<A, Lazy<A>>* top) {
    if (top) {
      stack_.push_back(Frame{top, Frame::Top, 0});
      refill();
    }
  }
  bool done() const noexcept { return run_ == nullptr; }
  const Lazy<A>& current() const noexcept { return run_[pos_]; }
  void next() {
    if (++pos_ < len_) return;
    refill();
  }
  bool operator==(const Cursor& o) const noexcept {
    return run_ == o.run_ && (run_ == nullptr || pos_ == o.pos_);
  }

 private:
  struct Frame {
    const void* p;
    enum Kind : std::uint8_t { Top, Lower, Branch } kind;
    int step;
  };
  void setRun(const Lazy<A>* r, int n) {
    run_ = r;
    len_ = n;
    pos_ = 0;
  }
  // Pushes a node: a run when it holds elements.
  bool enter(const SeqNode<A>* n) {
    if (n->height == 1) {
      const auto* e = static_cast<const ElemNode<A>*>(n);
      setRun(e->elems.data(), e->elems.size());
      return true;
    }
    stack_.push_back(Frame{n, Frame::Branch, 0});
    return false;
  }
  // Finds the next run of elements, or ends.
  void refill() {
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      const int s = f.step++;
      if (f.kind == Frame::Top) {
        const auto* t = static_cast<const SeqLevel<A, Lazy<A>>*>(f.p);
        if (s == 0) {
          setRun(t->pre.data(), t->pre.size());
          return;
        }
        if (s == 1) {
          if (t->mid) stack_.push_back(Frame{t->mid.get(), Frame::Lower, 0});
          continue;
        }
        if (s == 2 && !t->suf.empty()) {
          setRun(t->suf.data(), t->suf.size());
          return;
        }
        stack_.pop_back();
      } else if (f.kind == Frame::Lower) {
        const auto* t = static_cast<const SeqLevel<A, NodeRef<A>>*>(f.p);
        const int np = t->pre.size(), ns = t->suf.size();
        if (s < np) {
          if (enter(t->pre[s].get())) return;
        } else if (s == np) {
          if (t->mid) stack_.push_back(Frame{t->mid.get(), Frame::Lower, 0});
        } else if (s <= np + ns) {
          if (enter(t->suf[s - np - 1].get())) return;
        } else {
          stack_.pop_back();
        }
      } else {
        const auto* b = static_cast<const BranchNode<A>*>(f.p);
        if (s < b->arity) {
          if (enter(b->kids[s].get())) return;
        } else {
          stack_.pop_back();
        }
      }
    }
    run_ = nullptr;
  }

  std::vector<Frame> stack_;
  const Lazy<A>* run_ = nullptr;
  int len_ = 0;
  int pos_ = 0;
};

// The first broken invariant of a level and what it holds, or nothing.
template <class A>
std::optional<std::string> checkNode(const SeqNode<A>& n, int height);
template <class A, class Item>
std::optional<std::string> checkLevel(const SeqLevel<A, Item>& t, int depth);

}  // namespace detail::seq

template <class A>
class Seq {
  using Ops = detail::seq::Ops<A>;
  using Top = detail::seq::SeqLevel<A, Lazy<A>>;
  using Tree = Ref<Top>;

 public:
  using value_type = A;

  // The empty sequence.
  Seq() = default;
  Seq(std::initializer_list<A> xs) : Seq(fromRange(xs)) {}

  static Seq empty() { return Seq(); }
  static Seq singleton(A x) { return singleton(Lazy<A>(std::move(x))); }
  static Seq singleton(const Lazy<A>& x) { return Seq(Ops::single(x)); }

  // The elements of a finite range, in order, evaluated.
  template <std::ranges::input_range R>
  static Seq fromRange(R&& r) {
    Seq s;
    for (auto&& x : r) s = std::move(s).snoc(A(std::forward<decltype(x)>(x)));
    return s;
  }
  static Seq fromVector(const std::vector<A>& xs) { return fromRange(xs); }
  // The elements of a finite list, in order, as they are held (deferred ones stay deferred).
  static Seq fromList(const List<A>& xs) {
    Seq s;
    for (auto it = xs.begin(); it != xs.end(); ++it) s = std::move(s).snoc(it.lazy());
    return s;
  }
  // n copies of x (none for n <= 0), sharing the one element.
  static Seq replicate(std::int64_t n, A x) {
    const Lazy<A> lx(std::move(x));
    Seq s;
    for (std::int64_t i = 0; i < n; ++i) s = std::move(s).snoc(lx);
    return s;
  }

  // ---- Observation -------------------------------------------------------------------------

  std::int64_t length() const noexcept { return Ops::sizeOf(root_); }
  bool null() const noexcept { return !root_; }

  // The element at position i, 0 <= i < length(); unchecked.
  const A& index(std::int64_t i) const { return Ops::index(root_.get(), i).force(); }
  const Lazy<A>& indexLazy(std::int64_t i) const { return Ops::index(root_.get(), i); }
  // The element at position i; outside the sequence is a broken contract.
  const A& at(std::int64_t i) const {
    if (i < 0 || i >= length()) detail::seq::indexOutOfBounds(i, length());
    return index(i);
  }
  // The element at position i, or nothing outside the sequence.
  std::optional<A> lookup(std::int64_t i) const {
    if (i < 0 || i >= length()) return std::nullopt;
    return index(i);
  }

  // The first (last) element and the rest, or nothing for the empty sequence.
  std::optional<std::pair<Lazy<A>, Seq>> uncons() const {
    if (!root_) return std::nullopt;
    return std::pair<Lazy<A>, Seq>(root_->pre.front(), Seq(Ops::popFront(root_)));
  }
  std::optional<std::pair<Seq, Lazy<A>>> unsnoc() const {
    if (!root_) return std::nullopt;
    const Lazy<A>& last = root_->single() ? root_->pre.front() : root_->suf.back();
    return std::pair<Seq, Lazy<A>>(Seq(Ops::popBack(root_)), last);
  }

  // ---- Building ----------------------------------------------------------------------------

  // x in front (the operator <|) and x at the end (|>). On an rvalue held by nobody else the
  // spine grows in place.
  // When a copy, a move or an allocation throws, this sequence is unchanged; an rvalue keeps
  // all it held until nothing more can fail, so `s = std::move(s).snoc(x)` loses nothing.
  // Onto a sequence of INT64_MAX elements: std::length_error, the sequence unchanged.
  Seq cons(const Lazy<A>& x) const& {
    detail::seq::checkLength(length(), 1);
    Tree t = root_;
    Ops::consTo(t, x);
    return Seq(std::move(t));
  }
  Seq cons(const Lazy<A>& x) && {
    detail::seq::checkLength(length(), 1);
    Ops::consTo(root_, x);
    return Seq(std::move(root_));
  }
  Seq snoc(const Lazy<A>& x) const& {
    detail::seq::checkLength(length(), 1);
    Tree t = root_;
    Ops::snocTo(t, x);
    return Seq(std::move(t));
  }
  Seq snoc(const Lazy<A>& x) && {
    detail::seq::checkLength(length(), 1);
    Ops::snocTo(root_, x);
    return Seq(std::move(root_));
  }

  // This sequence followed by ys (the operator ><); std::length_error when together they
  // hold more than INT64_MAX elements.
  Seq append(const Seq& ys) const {
    detail::seq::checkLength(length(), ys.length());
    return Seq(Ops::app3(root_, detail::seq::Slots<Lazy<A>, 1>(), ys.root_));
  }

  // The first i elements and the rest; i is clamped to [0, length()].
  std::pair<Seq, Seq> splitAt(std::int64_t i) const {
    if (i <= 0) return {Seq(), *this};
    if (i >= length()) return {*this, Seq()};
    auto s = Ops::split(root_, i);
    Ops::consTo(s.right, std::move(s.item));
    return {Seq(std::move(s.left)), Seq(std::move(s.right))};
  }
  Seq take(std::int64_t i) const {
    if (i <= 0) return Seq();
    if (i >= length()) return *this;
    return Seq(std::move(Ops::split(root_, i).left));
  }
  Seq drop(std::int64_t i) const {
    if (i <= 0) return *this;
    if (i >= length()) return Seq();
    auto s = Ops::split(root_, i);
    Ops::consTo(s.right, std::move(s.item));
    return Seq(std::move(s.right));
  }

  // The element at i replaced by f(element), deferred until read; outside the sequence the
  // sequence is returned as it is.
  template <class F>
  Seq adjust(F f, std::int64_t i) const {
    if (i < 0 || i >= length()) return *this;
    auto fn = base::makeShared<F>(std::move(f));
    return Seq(Ops::adjust(root_, i, [&fn](const Lazy<A>& x) {
      return Lazy<A>::deferAfter(x, [fn, x] { return A((*fn)(x.force())); });
    }));
  }
  // The element at i replaced by x; outside the sequence the sequence is returned as it is.
  Seq update(std::int64_t i, A x) const {
    if (i < 0 || i >= length()) return *this;
    const Lazy<A> lx(std::move(x));
    return Seq(Ops::adjust(root_, i, [&lx](const Lazy<A>&) { return lx; }));
  }

  // The elements in reverse order, shared, not evaluated.
  Seq reverse() const {
    std::vector<const Lazy<A>*> xs = lazyElements();
    Seq s;
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) s = std::move(s).snoc(**it);
    return s;
  }

  // ---- Mapping and zipping (the function runs when an element is read) -------------------

  // g(const Lazy<A>&) -> Lazy<B> for each element in order: the same shape over the results.
  template <class B, class G>
  Seq<B> mapLazy(G g) const {
    return Seq<B>(Ops::template mapTree<B>(root_, g));
  }

  template <class F>
  auto map(F f) const {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    auto fn = base::makeShared<F>(std::move(f));
    return mapLazy<B>([&fn](const Lazy<A>& x) {
      return Lazy<B>::deferAfter(x, [fn, x] { return (*fn)(x.force()); });
    });
  }

  // f(i, x) for the element x at position i (from 0).
  template <class F>
  auto mapWithIndex(F f) const {
    using B = std::decay_t<std::invoke_result_t<const F&, const std::int64_t&, const A&>>;
    auto fn = base::makeShared<F>(std::move(f));
    std::int64_t i = 0;
    return mapLazy<B>([&fn, &i](const Lazy<A>& x) {
      return Lazy<B>::deferAfter(x, [fn, x, k = i++] { return (*fn)(k, x.force()); });
    });
  }

  // f(x, y) for the elements at each position both sequences have: the length of the
  // shorter one.
  template <class U, class F>
  auto zipWith(F f, const Seq<U>& ys) const {
    using R = std::decay_t<std::invoke_result_t<const F&, const A&, const U&>>;
    auto fn = base::makeShared<F>(std::move(f));
    const std::int64_t n = std::min(length(), ys.length());
    const Seq shorter = take(n);
    auto it = ys.begin();
    return shorter.template mapLazy<R>([&fn, &it](const Lazy<A>& x) {
      const Lazy<U> y = it.lazy();
      ++it;
      // Both elements are prerequisites, so a chain of zips through either side is forced in
      // Lazy's loop; x first, and y not at all when x fails.
      return Lazy<R>::deferAfter(x, y, [fn, x, y] {
        const A& first = x.force();
        return (*fn)(first, y.force());
      });
    });
  }
  template <class U>
  Seq<std::pair<A, U>> zip(const Seq<U>& ys) const {
    return zipWith([](const A& a, const U& b) { return std::pair<A, U>(a, b); }, ys);
  }

  // The two sequences of the components of f(x): f runs once per element, when either
  // component is first read, and both halves share that result.
  template <class F>
  auto unzipWith(F f) const {
    using P = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    using B = typename P::first_type;
    using C = typename P::second_type;
    const Seq<P> pairs = map(std::move(f));
    return std::pair<Seq<B>, Seq<C>>(pairs.map([](const P& p) -> B { return p.first; }),
                                     pairs.map([](const P& p) -> C { return p.second; }));
  }
  auto unzip() const {
    return unzipWith([](const A& p) { return p; });
  }

  // ---- Conversion and folds ----------------------------------------------------------------

  // The elements as a List, shared and not evaluated; the spine is built at once.
  List<A> toList() const {
    std::vector<const Lazy<A>*> xs = lazyElements();
    List<A> out;
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) out = List<A>::cons(**it, std::move(out));
    return out;
  }
  std::vector<A> toVector() const {
    std::vector<A> out;
    out.reserve(static_cast<std::size_t>(length()));
    for (const A& x : *this) out.push_back(x);
    return out;
  }

  // Lazy right fold, f(x, Lazy<B> rest) (see List::foldr).
  template <class B, class F>
  B foldr(F f, B z) const {
    return toList().foldr(std::move(f), std::move(z));
  }
  // Lazy left fold, f(Lazy<B> acc, x) (see List::foldl).
  template <class B, class F>
  B foldl(F f, B z) const {
    return toList().foldl(std::move(f), std::move(z));
  }
  // Strict left fold from the first element.
  template <class B, class F>
  B foldl_(F f, B z) const {
    for (const A& x : *this) z = f(std::move(z), x);
    return z;
  }
  // Strict right fold from the last element.
  template <class B, class F>
  B foldr_(F f, B z) const {
    std::vector<const Lazy<A>*> xs = lazyElements();
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) z = f((*it)->force(), std::move(z));
    return z;
  }

  // ---- Iteration ---------------------------------------------------------------------------

  // A forward iterator in element order; reading an element forces it. Valid while the
  // sequence it came from is alive.
  class iterator : public ForwardIterator<iterator, A> {
   public:
    iterator() = default;
    // The element as stored, without forcing it.
    const Lazy<A>& lazy() const noexcept { return c_.current(); }

   private:
    friend class Seq;
    friend class ForwardIterator<iterator, A>;
    explicit iterator(const Top* t) : c_(t) {}
    const A& get() const { return c_.current().force(); }
    void next() { c_.next(); }
    bool same(const iterator& b) const noexcept { return c_ == b.c_; }
    detail::seq::Cursor<A> c_;
  };
  using const_iterator = iterator;

  iterator begin() const { return iterator(root_.get()); }
  iterator end() const noexcept { return iterator(); }

  // ---- Comparison --------------------------------------------------------------------------

  friend bool operator==(const Seq& a, const Seq& b) requires std::equality_comparable<A> {
    if (a.length() != b.length()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
      if (!(*x == *y)) return false;
    return true;
  }
  // Lexicographic: the first differing element decides; a proper prefix is smaller.
  friend auto operator<=>(const Seq& a, const Seq& b) requires std::three_way_comparable<A> {
    using O = std::compare_three_way_result_t<A>;
    auto x = a.begin(), y = b.begin();
    for (; x != a.end() && y != b.end(); ++x, ++y) {
      O c = *x <=> *y;
      if (c != 0) return c;
    }
    return O(a.length() <=> b.length());
  }

  // The root level, for the invariant checker and identity.
  const Top* root() const noexcept { return root_.get(); }

 private:
  template <class B>
  friend class Seq;

  explicit Seq(Tree t) : root_(std::move(t)) {}

  std::vector<const Lazy<A>*> lazyElements() const {
    std::vector<const Lazy<A>*> xs;
    xs.reserve(static_cast<std::size_t>(length()));
    for (auto it = begin(); it != end(); ++it) xs.push_back(&it.lazy());
    return xs;
  }

  Tree root_;
};

// ---- Invariant checker ---------------------------------------------------------------------

namespace detail::seq {

template <class A>
std::optional<std::string> checkNode(const SeqNode<A>& n, int height) {
  if (n.height != height)
    return "node of height " + std::to_string(n.height) + " where " + std::to_string(height) +
           " belongs";
  if (n.arity != 2 && n.arity != 3) return "node with " + std::to_string(n.arity) + " children";
  if (height == 1) {
    const auto& e = static_cast<const ElemNode<A>&>(n);
    if (e.elems.size() != n.arity) return std::string("element node arity and count differ");
    if (n.size != n.arity) return "element node of size " + std::to_string(n.size);
    return std::nullopt;
  }
  const auto& b = static_cast<const BranchNode<A>&>(n);
  std::int64_t total = 0;
  for (int k = 0; k < b.arity; ++k) {
    if (!b.kids[k]) return std::string("missing child");
    if (b.sizes[k] != b.kids[k]->size) return std::string("child size not recorded");
    if (auto e = seq::checkNode(*b.kids[k], height - 1)) return e;
    total += b.sizes[k];
  }
  for (int k = b.arity; k < 3; ++k)
    if (b.kids[k]) return std::string("child beyond the arity");
  if (total != b.size)
    return "node size " + std::to_string(b.size) + " for children of " + std::to_string(total);
  return std::nullopt;
}

template <class A, class Item>
std::optional<std::string> checkLevel(const SeqLevel<A, Item>& t, int depth) {
  const std::string where = " at depth " + std::to_string(depth);
  auto items = [&](const Digit<Item>& s, std::int64_t& total) -> std::optional<std::string> {
    const std::int64_t before = total;
    for (int k = 0; k < s.size(); ++k) {
      if constexpr (std::is_same_v<Item, NodeRef<A>>) {
        if (!s[k]) return "missing node" + where;
        if (auto e = seq::checkNode(*s[k], depth)) return *e + where;
      }
      total += seq::itemSize(s[k]);
    }
    if (total - before != s.total()) return "digit size not recorded" + where;
    return std::nullopt;
  };
  if (t.pre.empty()) return "empty prefix" + where;
  if (t.single() && (t.pre.size() != 1 || t.mid)) return "single level with more" + where;
  std::int64_t total = 0;
  if (auto e = items(t.pre, total)) return e;
  if (auto e = items(t.suf, total)) return e;
  if (t.mid) {
    if (auto e = seq::checkLevel(*t.mid, depth + 1)) return e;
    total += t.mid->size;
  }
  if (total != t.size)
    return "level size " + std::to_string(t.size) + " for contents of " + std::to_string(total) +
           where;
  return std::nullopt;
}

}  // namespace detail::seq

// A description of the first broken invariant of xs (digit counts, node arities and heights,
// recorded sizes), or nothing when it is sound.
template <class A>
std::optional<std::string> brokenInvariant(const Seq<A>& xs) {
  if (!xs.root()) return std::nullopt;
  return detail::seq::checkLevel(*xs.root(), 0);
}

// ---- Tables --------------------------------------------------------------------------------

template <class A>
struct Functor<Seq<A>> : FunctorDefaults<Seq<A>> {
  template <class F>
  static auto fmap(F&& f, const Seq<A>& xs) {
    return xs.map(std::forward<F>(f));
  }
  // Every position shares the one value b.
  template <class B>
  static Seq<B> as(const B& b, const Seq<A>& xs) {
    return xs.template mapLazy<B>([lb = Lazy<B>(b)](const Lazy<A>&) { return lb; });
  }
};

template <class A>
struct Foldable<Seq<A>> : FoldableDefaults<Seq<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const Seq<A>& xs) {
    return xs.foldr(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldr_(F&& f, B z, const Seq<A>& xs) {
    return xs.foldr_(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldl(F&& f, B z, const Seq<A>& xs) {
    return xs.foldl(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const Seq<A>& xs) {
    return xs.foldl_(std::forward<F>(f), std::move(z));
  }
  template <class F>
  static auto foldMap(F&& f, const Seq<A>& xs) {
    return detail::foldMapList(std::forward<F>(f), xs.toList());
  }
  static List<A> toList(const Seq<A>& xs) { return xs.toList(); }
  static bool null(const Seq<A>& xs) { return xs.null(); }
  static std::size_t length(const Seq<A>& xs) { return static_cast<std::size_t>(xs.length()); }
};

template <class A>
struct Traversable<Seq<A>> : TraversableDefaults<Seq<A>> {
  template <class F>
  static auto traverse(F&& f, const Seq<A>& xs) {
    using B = ElementOf<detail::EffectOf<F, Seq<A>>>;
    return detail::traverseSequence<detail::EffectOf<F, Seq<A>>>(f, xs, [](const List<B>& rev) {
      Seq<B> out;
      for (auto it = rev.begin(); it != rev.end(); ++it) out = std::move(out).cons(it.lazy());
      return out;
    });
  }
};

template <class A>
struct FunctorWithIndex<Seq<A>> : FunctorWithIndexDefaults<Seq<A>> {
  using Index = std::int64_t;
  template <class F>
  static auto imap(F&& f, const Seq<A>& xs) {
    return xs.mapWithIndex(std::forward<F>(f));
  }
};

template <class A>
struct FoldableWithIndex<Seq<A>> : FoldableWithIndexDefaults<Seq<A>> {
  using Index = std::int64_t;
  using P = std::pair<std::int64_t, A>;
  // The (position, element) pairs, each pair made when it is read.
  static List<P> indexed(const Seq<A>& xs) {
    return xs.mapWithIndex([](const std::int64_t& i, const A& x) { return P(i, x); }).toList();
  }
  template <class B, class F>
  static B ifoldl_(F&& f, B z, const Seq<A>& xs) {
    std::int64_t i = 0;
    for (const A& x : xs) z = std::invoke(f, i++, std::move(z), x);
    return z;
  }
  template <class B, class F>
  static B ifoldr_(F&& f, B z, const Seq<A>& xs) {
    std::int64_t i = xs.length();
    return xs.foldr_([&](const A& x, B acc) { return std::invoke(f, --i, x, std::move(acc)); },
                     std::move(z));
  }
};

template <class A>
struct TraversableWithIndex<Seq<A>> : TraversableWithIndexDefaults<Seq<A>> {
  template <class F>
  static auto itraverse(F&& f, const Seq<A>& xs) {
    std::int64_t i = 0;
    return Traversable<Seq<A>>::traverse(
        [&f, &i](const A& x) { return std::invoke(f, static_cast<const std::int64_t&>(i++), x); },
        xs);
  }
};

template <class A>
struct Semigroup<Seq<A>> : SemigroupDefaults<Seq<A>> {
  static Seq<A> sappend(const Seq<A>& a, const Seq<A>& b) { return a.append(b); }
};
template <class A>
struct Monoid<Seq<A>> : MonoidDefaults<Seq<A>> {
  static Seq<A> mempty() { return Seq<A>(); }
  static Seq<A> mconcat(const List<Seq<A>>& xs) {
    return xs.foldl_([](Seq<A> acc, const Seq<A>& x) { return acc.append(x); }, Seq<A>());
  }
};

// Elements in order, then the length, as for every container.
template <HashableType A>
struct Hashable<Seq<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Seq<A>& xs) {
    for (const A& x : xs) s = base::hashWithSalt(s, x);
    return mixWord(s, static_cast<std::uint64_t>(xs.length()));
  }
};

template <NFDataType A>
struct NFData<Seq<A>> {
  static void rnf(const Seq<A>& xs) {
    for (const A& x : xs) base::rnf(x);
  }
};

// "fromList [a,b,c]", parenthesised above precedence 10.
template <ShowType A>
struct Show<Seq<A>> : ShowDefaults<Seq<A>> {
  static void showsPrec(int d, const Seq<A>& xs, std::string& out) {
    base::showParen(d > appPrec, out, [&](std::string& o) {
      o.append("fromList ");
      base::showList(xs, o);
    });
  }
};

template <ReadType A>
struct Read<Seq<A>> : ReadDefaults<Seq<A>> {
  static read::Parser<Seq<A>> readPrec() {
    static const base::NoDestroy p(read::parens(read::prec(
        appPrec, read::ident("fromList").then(base::readListPrec<A>()).map([](std::vector<A>&& xs) {
          return Seq<A>::fromRange(std::move(xs));
        }))));
    return *p;
  }
};

// The same root level (the same empty sequence). Nothing is forced.
template <class A>
struct Identical<Seq<A>> {
  static bool identical(const Seq<A>& a, const Seq<A>& b) noexcept { return a.root() == b.root(); }
};

template <class A>
inline constexpr bool enableInterop<Seq<A>> = true;

}  // namespace base
