// base::Tree<A>: the rose tree. A node holds a label (a Lazy<A>, so mapping defers the
// function until a label is read) and a base::List of child trees, made on demand, so a tree
// may be endless: unfoldTree grows children from seeds as they are reached, and repeat(x)
// is the tree with label x everywhere and endless children, each level made when it is
// first explored (no cycle is ever built).
//
//   rootLabel(), rootLabelLazy(), subForest()   the parts of the root node;
//   map(f)            lazy: f runs for a label when that label is read;
//   flatten()         the labels in pre-order as a List made on demand.
// Tables: Functor; Foldable (pre-order); Traversable (effects in pre-order); Applicative
// (pure is a leaf; liftA2 f (Node a as) tb@(Node b bs) is the node f(a, b) whose children
// are bs mapped with f(a, .), then each of as combined with the whole tb); ==, <=> (label,
// then the children lexicographically); Hashable; NFData; Show/Read as the record
// "Node {rootLabel = 1, subForest = []}"; Identical (the same node).
// The walks that compare, hash, render or deeply evaluate keep their own stack, so a tree a
// million levels deep costs no C++ stack; traversal and reading recurse once per level, and
// reading refuses text nested deeper than treeReadDepthLimit levels.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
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
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"

namespace base {

template <class A>
class Tree;

namespace detail {
template <class A>
struct TreeNode : RefCounted {
  Lazy<A> label;
  List<Tree<A>> children;
  TreeNode(Lazy<A> l, List<Tree<A>> c) : label(std::move(l)), children(std::move(c)) {}
};
}  // namespace detail

template <class A>
class Tree {
 public:
  using value_type = A;
  using Forest = List<Tree>;

  explicit Tree(A label, Forest children = Forest())
      : node_(Ref<Node>::make(Lazy<A>(std::move(label)), std::move(children))) {}
  Tree(Lazy<A> label, Forest children)
      : node_(Ref<Node>::make(std::move(label), std::move(children))) {}

  // Copies share the node; a moved-from tree keeps it too, so every tree has a root.
  Tree(const Tree&) = default;
  Tree(Tree&& o) noexcept : node_(o.node_) {}
  Tree& operator=(const Tree&) = default;
  Tree& operator=(Tree&& o) noexcept {
    node_ = o.node_;
    return *this;
  }

  const A& rootLabel() const { return node_->label.force(); }
  const Lazy<A>& rootLabelLazy() const noexcept { return node_->label; }
  const Forest& subForest() const noexcept { return node_->children; }

  // The tree grown from seed: f(seed) gives the root label and the seeds of the children
  // (a List, made on demand), and each child is grown when its list cell is first read.
  template <class B, class F>
  static Tree unfoldTree(F f, const B& seed) {
    return unfoldWith<B>(base::makeShared<F>(std::move(f)), seed);
  }

  // Label x at every node, every node with endless children.
  static Tree repeat(A x) { return repeat(Lazy<A>(std::move(x))); }
  static Tree repeat(Lazy<A> x) {
    return Tree(x, Forest::repeat(Lazy<Tree>::defer([x] { return repeat(x); })));
  }

  template <class F>
  auto map(F f) const {
    using B = std::decay_t<std::invoke_result_t<const F&, const A&>>;
    return mapWith<B>(base::makeShared<F>(std::move(f)), *this);
  }

  // The labels in pre-order (a node, then its children's trees in order), on demand.
  List<A> flatten() const { return preorder(List<Forest>::singleton(Forest::singleton(*this))); }

  // Identity of the root node.
  const void* nodeAddress() const noexcept { return node_.get(); }

 private:
  using Node = detail::TreeNode<A>;
  template <class U>
  friend class Tree;

  template <class B, class F>
  static Tree unfoldWith(const base::Shared<F>& f, const B& seed) {
    auto [label, seeds] = (*f)(seed);
    List<B> children;
    if constexpr (isList<decltype(seeds)>)
      children = std::move(seeds);
    else
      children = List<B>::fromRange(std::move(seeds));
    return Tree(A(std::move(label)), children.map([f](const B& s) { return unfoldWith<B>(f, s); }));
  }

  template <class B, class F>
  static Tree<B> mapWith(const base::Shared<F>& f, const Tree& t) {
    const Lazy<A>& x = t.rootLabelLazy();
    return Tree<B>(Lazy<B>::deferAfter(x, [f, x] { return (*f)(x.force()); }),
                   t.subForest().map([f](const Tree& c) { return mapWith<B>(f, c); }));
  }

  // The labels of the forests on the stack, top first; each step pops empty forests in a
  // loop and emits one label.
  static List<A> preorder(List<Forest> stack) {
    return List<A>::defer([stack = std::move(stack)]() -> List<A> {
      List<Forest> st = stack;
      for (;;) {
        const auto top = st.node();
        if (!top) return List<A>();
        const auto c = top->head.force().node();
        if (!c) {
          st = top->tail;
          continue;
        }
        const Tree& t = c->head.force();
        return List<A>::cons(
            t.rootLabelLazy(),
            preorder(List<Forest>::cons(t.subForest(), List<Forest>::cons(c->tail, top->tail))));
      }
    });
  }

  Ref<Node> node_;
};

// Nothing to check beyond what the type guarantees: every tree has a root node.
template <class A>
std::optional<std::string> brokenInvariant(const Tree<A>& t) {
  if (!t.nodeAddress()) return "a tree without a root node";
  return std::nullopt;
}

namespace detail {

// Walks two trees side by side in pre-order with an explicit stack: cmp(x, y) on each pair
// of labels until one is not `same`; a forest that ends first gives `shorter` (or the
// reverse for the other side). Returns `same` when the trees have the same shape and
// labels.
template <class R, class A, class B, class Cmp, class Same>
R walkTreePair(const Tree<A>& a, const Tree<B>& b, Cmp cmp, Same isSame, R shorter, R longer) {
  R c = cmp(a.rootLabel(), b.rootLabel());
  if (!isSame(c)) return c;
  using CA = typename List<Tree<A>>::Cell;
  using CB = typename List<Tree<B>>::Cell;
  std::vector<std::pair<const CA*, const CB*>> stack;
  stack.emplace_back(a.subForest().node().get(), b.subForest().node().get());
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    if (!x || !y) {
      if (x) return longer;
      if (y) return shorter;
      stack.pop_back();
      continue;
    }
    const Tree<A>& tx = x->head.force();
    const Tree<B>& ty = y->head.force();
    stack.back() = {x->tail.node().get(), y->tail.node().get()};
    c = cmp(tx.rootLabel(), ty.rootLabel());
    if (!isSame(c)) return c;
    stack.emplace_back(tx.subForest().node().get(), ty.subForest().node().get());
  }
  return c;
}

// Visits every node of t in pre-order with an explicit stack: enter(node) before its
// children, leave(count of children) after them.
template <class A, class Enter, class Leave>
void walkTree(const Tree<A>& t, Enter enter, Leave leave) {
  using C = typename List<Tree<A>>::Cell;
  struct Frame {
    const C* next;
    std::uint64_t count;
  };
  std::vector<Frame> stack;
  enter(t);
  stack.push_back({t.subForest().node().get(), 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.next) {
      leave(top.count);
      stack.pop_back();
      continue;
    }
    const Tree<A>& c = top.next->head.force();
    top.next = top.next->tail.node().get();
    ++top.count;
    enter(c, top.count);
    stack.push_back({c.subForest().node().get(), 0});
  }
}

}  // namespace detail

template <class A>
bool operator==(const Tree<A>& a, const Tree<A>& b) requires std::equality_comparable<A> {
  return detail::walkTreePair<bool>(
      a, b, [](const A& x, const A& y) { return x == y; }, [](bool s) { return s; }, false, false);
}

template <class A>
auto operator<=>(const Tree<A>& a, const Tree<A>& b) requires std::three_way_comparable<A> {
  using O = std::compare_three_way_result_t<A>;
  return detail::walkTreePair<O>(
      a, b, [](const A& x, const A& y) -> O { return x <=> y; }, [](O c) { return c == 0; },
      O(0 <=> 1), O(1 <=> 0));
}

// ---- Tables ------------------------------------------------------------------------------

template <class A>
struct Functor<Tree<A>> : FunctorDefaults<Tree<A>> {
  template <class F>
  static auto fmap(F&& f, const Tree<A>& t) {
    return t.map(std::forward<F>(f));
  }
};

// Pre-order: a node's label, then its children's trees in order.
template <class A>
struct Foldable<Tree<A>> : FoldableDefaults<Tree<A>> {
  template <class B, class F>
  static B foldr(F&& f, B z, const Tree<A>& t) {
    return t.flatten().foldr(std::forward<F>(f), std::move(z));
  }
  template <class B, class F>
  static B foldl_(F&& f, B z, const Tree<A>& t) {
    detail::walkTree(
        t, [&](const Tree<A>& n, auto...) { z = std::invoke(f, std::move(z), n.rootLabel()); },
        [](std::uint64_t) {});
    return z;
  }
  static List<A> toList(const Tree<A>& t) { return t.flatten(); }
  static bool null(const Tree<A>&) { return false; }
  static std::size_t length(const Tree<A>& t) {
    std::size_t n = 0;
    detail::walkTree(
        t, [&](const Tree<A>&, auto...) { ++n; }, [](std::uint64_t) {});
    return n;
  }
};

// Effects in pre-order: a node's label, then its children. Recurses once per level.
template <class A>
struct Traversable<Tree<A>> : TraversableDefaults<Tree<A>> {
  template <class F>
  static auto traverse(F&& f, const Tree<A>& t) {
    return go(f, t);
  }

 private:
  template <class F, class GB = detail::EffectOf<F, Tree<A>>, class B = ElementOf<GB>>
  static Rebind<GB, Tree<B>> go(F& f, const Tree<A>& t) {
    GB label = std::invoke(f, t.rootLabel());
    auto kids = Traversable<List<Tree<A>>>::traverse([&f](const Tree<A>& c) { return go(f, c); },
                                                     t.subForest());
    return base::liftA2([](const B& b, const List<Tree<B>>& ks) { return Tree<B>(b, ks); }, label,
                        kids);
  }
};

// pure x is a leaf. liftA2 f (Node a as) tb@(Node b bs) = Node (f a b) (map (fmap (f a)) bs ++
// map (\t -> liftA2 f t tb) as): every node and label is made when it is reached.
template <class A>
struct Applicative<Tree<A>> : ApplicativeDefaults<Tree<A>> {
  template <class X>
  static Tree<X> pure(X x) {
    return Tree<X>(std::move(x));
  }
  template <class F, class X, class Y>
  static auto liftA2(F&& f, const Tree<X>& a, const Tree<Y>& b) {
    using Fn = std::decay_t<F>;
    using C = std::decay_t<std::invoke_result_t<const Fn&, const X&, const Y&>>;
    return combine<C>(base::makeShared<Fn>(std::forward<F>(f)), a, b);
  }

 private:
  template <class C, class Fn, class X, class Y>
  static Tree<C> combine(const base::Shared<Fn>& f, const Tree<X>& a, const Tree<Y>& b) {
    const Lazy<X>& x = a.rootLabelLazy();
    const Lazy<Y>& y = b.rootLabelLazy();
    Lazy<C> label = Lazy<C>::deferAfter(x, y, [f, x, y] {
      const X& first = x.force();
      return (*f)(first, y.force());
    });
    auto partial = [f, x](const Y& v) { return (*f)(x.force(), v); };
    List<Tree<C>> fromRoot =
        b.subForest().map([partial](const Tree<Y>& c) { return c.map(partial); });
    List<Tree<C>> fromKids =
        a.subForest().map([f, b](const Tree<X>& c) { return combine<C>(f, c, b); });
    return Tree<C>(std::move(label), fromRoot.append(std::move(fromKids)));
  }
};

// Labels in pre-order, each followed by nothing; each forest ends with its length.
template <HashableType A>
struct Hashable<Tree<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Tree<A>& t) {
    detail::walkTree(
        t, [&](const Tree<A>& n, auto...) { s = base::hashWithSalt(s, n.rootLabel()); },
        [&](std::uint64_t count) { s = mixWord(s, count); });
    return s;
  }
};

template <NFDataType A>
struct NFData<Tree<A>> {
  static void rnf(const Tree<A>& t) {
    detail::walkTree(
        t, [](const Tree<A>& n, auto...) { base::rnf(n.rootLabel()); }, [](std::uint64_t) {});
  }
};

template <class A>
struct Identical<Tree<A>> {
  static bool identical(const Tree<A>& a, const Tree<A>& b) noexcept {
    return a.nodeAddress() == b.nodeAddress();
  }
};

// "Node {rootLabel = 1, subForest = [Node {rootLabel = 2, subForest = []}]}", parenthesised
// at precedence 11 and above; written with an explicit stack.
template <ShowType A>
struct Show<Tree<A>> : ShowDefaults<Tree<A>> {
  static void showsPrec(int d, const Tree<A>& t, std::string& out) {
    if (d >= appPrec1) out.push_back('(');
    detail::walkTree(
        t,
        [&](const Tree<A>& n, auto... position) {
          if constexpr (sizeof...(position) == 1)
            if (((position > 1) && ...)) out.push_back(',');
          out.append("Node {rootLabel = ");
          base::showsPrec(0, n.rootLabel(), out);
          out.append(", subForest = [");
        },
        [&](std::uint64_t) { out.append("]}"); });
    if (d >= appPrec1) out.push_back(')');
  }
};

// Reading recurses once per level of nesting; deeper text than this is refused.
inline constexpr int treeReadDepthLimit = 500;

namespace detail {
// The nesting of tree readers running on this thread (in Tree.cpp).
int& treeReadDepth() noexcept;
}  // namespace detail

template <ReadType A>
struct Read<Tree<A>> : ReadDefaults<Tree<A>> {
  static read::Parser<Tree<A>> readPrec() {
    static const base::NoDestroy<read::Parser<Tree<A>>> p(limited(read::record(
        "Node",
        [](A&& x, std::vector<Tree<A>>&& kids) {
          return Tree<A>(std::move(x), List<Tree<A>>::fromRange(std::move(kids)));
        },
        read::field("rootLabel", base::readPrec<A>()),
        read::field("subForest", read::list(read::delay<Tree<A>>([] { return readPrec(); }))))));
    return *p;
  }

 private:
  static read::Parser<Tree<A>> limited(read::Parser<Tree<A>> p) {
    return read::make<Tree<A>>(
        [p = std::move(p)](read::Input& in, std::size_t pos, int d, read::Sink<Tree<A>> k) {
          int& depth = detail::treeReadDepth();
          if (depth >= treeReadDepthLimit) return;
          ++depth;
          try {
            p.run(in, pos, d, k);
          } catch (...) {
            --depth;
            throw;
          }
          --depth;
        });
  }
};

template <class A>
inline constexpr bool enableInterop<Tree<A>> = true;

}  // namespace base
