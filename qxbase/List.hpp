// base::List<T>: the lazy sequence. A persistent cons list whose cells are made on demand:
// each element and each rest may be a deferred computation, so a list can be unbounded and
// consumers pay only for the part they read. Copies share cells; nothing is ever changed
// after it is handed out.
//
// Representation: a List holds a Lazy<Ref<Cell>> (a null Ref is the empty list); a Cell
// holds a Lazy<T> element and the List of the rest. Forcing one step of a deferred list runs
// one computation that makes one cell, so walking a list is a loop, never a recursion, and
// releasing a long list goes through base::RefCount's release queue with constant stack.
// The deferred steps of the lazy operations never force the list they transform
// themselves: they name it to Lazy's forcing loop and resume once it is known, so a list
// transformed a million times over is read with constant stack. Appends nested to the
// left are re-associated when forced, so building a list by repeated append is linear.
//
// Lazy operations (map, append, take, drop, filter, zipWith, concatMap, repeat) build their
// result one cell per forced step; strict operations (length, foldl_, foldr_, toVector, ==,
// <=>, hashing, deep evaluation) are loops. The lazy right fold hands the combining function
// the rest of the fold as a Lazy<B>: a function that forces it at once nests one C++ call per
// element, so a long fold that needs every element belongs to foldr_ or foldl_.
// Functions given to the lazy operations are kept behind one shared handle and called
// through a const reference.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Interop.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

template <class T>
class List;
template <class T>
class NonEmpty;

namespace detail {
template <class T>
struct ListCell;
template <class T>
class ListStep;
template <class T>
class ListAppendCell;
struct ListWait;

template <class T>
struct IsListT : std::false_type {};
template <class T>
struct IsListT<List<T>> : std::true_type {};
}  // namespace detail

template <class T>
inline constexpr bool isList = detail::IsListT<std::remove_cvref_t<T>>::value;

template <class T>
class List {
 public:
  using value_type = T;
  using Cell = detail::ListCell<T>;
  using Node = Ref<Cell>;

  // The empty list.
  List() = default;
  List(std::initializer_list<T> xs) : List(fromRange(xs)) {}

  static List nil() { return List(); }

  // A cell in front of rest. The element may be given evaluated or deferred; the rest may be
  // a list or a callable that produces the rest when it is first examined.
  static List cons(T x, const List& rest) {
    return List(Node::make(std::in_place, std::move(x), rest));
  }
  static List cons(T x, List&& rest) {
    return List(Node::make(std::in_place, std::move(x), std::move(rest)));
  }
  static List cons(const Lazy<T>& x, const List& rest) { return List(Node::make(x, rest)); }
  static List cons(const Lazy<T>& x, List&& rest) { return List(Node::make(x, std::move(rest))); }
  template <class F>
    requires std::is_invocable_r_v<List, const F&>
  static List cons(T x, F rest) { return cons(Lazy<T>(std::move(x)), defer(std::move(rest))); }
  template <class F>
    requires std::is_invocable_r_v<List, const F&>
  static List cons(const Lazy<T>& x, F rest) { return cons(x, defer(std::move(rest))); }

  static List singleton(T x) { return cons(std::move(x), List()); }

  // A list whose first step (empty or not, and its first cell) is computed by f() on first
  // examination. f runs at most once.
  template <class F>
    requires std::is_invocable_r_v<List, const F&>
  static List defer(F f) {
    return fromStep([f = std::move(f)](auto&) -> std::optional<List> { return f(); });
  }

  // Endless repetition of x. There is no cycle: each forced step makes the next cell, and
  // every cell shares the one element.
  static List repeat(T x) { return repeat(Lazy<T>(std::move(x))); }
  static List repeat(Lazy<T> x) {
    return defer([x] { return cons(x, repeat(x)); });
  }

  // The elements of a finite input range, in order, evaluated.
  template <std::ranges::input_range R>
  static List fromRange(R&& r) {
    List result;
    Cell* last = nullptr;
    for (auto&& x : r) {
      Node n = Node::make(std::in_place, T(std::forward<decltype(x)>(x)), List());
      Cell* p = n.get();
      // The cell is still private to this loop, so linking it in place is safe.
      if (last)
        last->tail = List(std::move(n));
      else
        result = List(std::move(n));
      last = p;
    }
    return result;
  }
  static List fromVector(const std::vector<T>& xs) { return fromRange(xs); }

  // A list whose first step is computed in steps by f(wait) -> std::optional<List>: f returns
  // the list this one stands for (which may be deferred in turn), or nothing after naming a
  // list whose first step must be known before f runs again (`if (wait.pending(xs)) return
  // std::nullopt;`). Lazy's forcing loop evaluates what f names, so a list made of steps over
  // such lists is read with constant stack however deeply they nest; f never needs to force
  // the lists it reads itself. f runs again only after a step that returned nothing.
  template <class F>
  static List fromStep(F f);

  // ---- Observation -------------------------------------------------------------------------

  // Forces the first step and returns the first cell, or null for the empty list.
  const Node& node() const { return rep_.force(); }
  // Whether the first step is already known (nothing is forced).
  bool isEvaluated() const noexcept { return rep_.isEvaluated(); }

  bool null() const { return !node(); }

  // The first element and the rest; the element evaluated.
  std::optional<std::pair<T, List>> uncons() const {
    const Node& c = node();
    if (!c) return std::nullopt;
    return std::pair<T, List>(c->head.force(), c->tail);
  }
  // The first element, left as it is (possibly deferred), and the rest.
  std::optional<std::pair<Lazy<T>, List>> unconsLazy() const {
    const Node& c = node();
    if (!c) return std::nullopt;
    return std::pair<Lazy<T>, List>(c->head, c->tail);
  }

  const T& head() const { return nonEmptyCell("head: empty list")->head.force(); }
  const Lazy<T>& headLazy() const { return nonEmptyCell("head: empty list")->head; }
  List tail() const { return nonEmptyCell("tail: empty list")->tail; }

  // Number of cells; elements are not evaluated.
  std::size_t length() const {
    std::size_t n = 0;
    for (const Cell* c = node().get(); c; c = c->tail.node().get()) ++n;
    return n;
  }

  std::vector<T> toVector() const {
    std::vector<T> out;
    for (const T& x : *this) out.push_back(x);
    return out;
  }

  // ---- Lazy transformations ----------------------------------------------------------------

  // g(const Lazy<T>&) -> Lazy<U>: the element of each result cell, made with the cell.
  template <class G>
  auto mapLazy(G g) const {
    using U = typename std::decay_t<std::invoke_result_t<const G&, const Lazy<T>&>>::value_type;
    return mapLazyWith<U>(base::makeShared<G>(std::move(g)), *this);
  }

  // f applied to each element when that element of the result is first read.
  template <class F>
  auto map(F f) const {
    using R = std::decay_t<std::invoke_result_t<const F&, const T&>>;
    return mapLazy([fn = base::makeShared<F>(std::move(f))](const Lazy<T>& x) {
      return Lazy<R>::deferAfter(x, [fn, x] { return (*fn)(x.force()); });
    });
  }

  // This list followed by ys. An evaluated empty side is dropped at once, so nil ++ ys is
  // ys itself and xs ++ nil is xs itself when the empty side is already known.
  List append(List ys) const {
    if (ys.isEvaluated() && !ys.node()) return *this;
    if (isEvaluated() && !node()) return ys;
    return List(Lazy<Node>::fromCell(Ref<typename Lazy<Node>::Cell>::adopt(
        new detail::ListAppendCell<T>(*this, std::move(ys)))));
  }

  List take(std::size_t n) const {
    if (n == 0) return List();
    return fromStep([xs = *this, n](auto& w) -> std::optional<List> {
      if (w.pending(xs)) return std::nullopt;
      const Node& c = xs.node();
      if (!c) return List();
      return cons(c->head, c->tail.take(n - 1));
    });
  }

  List drop(std::size_t n) const {
    if (n == 0) return *this;
    return fromStep([rest = *this, n](auto& w) mutable -> std::optional<List> {
      for (; n > 0; --n) {
        if (w.pending(rest)) return std::nullopt;
        const Node c = rest.node();
        if (!c) break;
        rest = c->tail;
      }
      return rest;
    });
  }

  // The elements for which p holds; runs of rejected elements are skipped in a loop.
  template <class P>
  List filter(P p) const {
    return filterWith(base::makeShared<P>(std::move(p)), *this);
  }

  // g(const Lazy<T>&) -> List<U> for each element in order, the results concatenated. Empty
  // results are skipped in a loop, so no run of them deepens the C++ stack.
  template <class G>
  auto concatMapLazy(G g) const {
    using L = std::decay_t<std::invoke_result_t<const G&, const Lazy<T>&>>;
    static_assert(isList<L>, "concatMapLazy: the function must return a base::List");
    return concatMapWith<typename L::value_type>(base::makeShared<G>(std::move(g)), *this);
  }
  template <class F>
  auto concatMap(F f) const {
    return concatMapLazy(
        [fn = base::makeShared<F>(std::move(f))](const Lazy<T>& x) { return (*fn)(x.force()); });
  }
  // The inner lists of xss, one after another.
  static List concat(const List<List<T>>& xss) {
    return xss.concatMapLazy([](const Lazy<List>& xs) { return xs.force(); });
  }

  template <class U, class F>
  auto zipWith(F f, const List<U>& ys) const {
    using R = std::decay_t<std::invoke_result_t<const F&, const T&, const U&>>;
    return zipWithImpl<R>(base::makeShared<F>(std::move(f)), *this, ys);
  }
  template <class U>
  List<std::pair<T, U>> zip(const List<U>& ys) const {
    return zipWith([](const T& a, const U& b) { return std::pair<T, U>(a, b); }, ys);
  }

  // Strict: a new spine in reverse order; the elements are shared, not evaluated.
  List reverse() const {
    List out;
    for (const Cell* c = node().get(); c; c = c->tail.node().get())
      out = cons(c->head, std::move(out));
    return out;
  }

  // ---- Folds -------------------------------------------------------------------------------

  // Lazy right fold: f(x1, rest1) where rest1 is a Lazy<B> of f(x2, rest2), ..., and the last
  // rest is z. f sees the first element first and may return without forcing the rest.
  template <class B, class F>
  B foldr(F f, B z) const {
    auto st = base::makeShared<FoldState<F, B>>(std::move(f), std::move(z));
    return foldrWith(st, *this);
  }

  // f(x1, f(x2, ... f(x(n-1), xn))), lazy like foldr; one element is returned without a call.
  template <class F>
  T foldr1(F f) const {
    const Node& c = nonEmptyCell("foldr1: empty structure");
    return foldr1With(base::makeShared<F>(std::move(f)), c);
  }

  // Lazy left fold: f(acc, x) where acc is a Lazy<B> covering every earlier element. The
  // whole spine is walked at once and the outermost call, for the last element, is made
  // first; every earlier step is deferred. The deferred accumulators form a chain of
  // prerequisites, so forcing a long one is a loop: forcing an accumulator evaluates all
  // earlier ones first, oldest first.
  template <class B, class F>
  B foldl(F f, B z) const {
    return foldlFrom(base::makeShared<F>(std::move(f)), Lazy<B>(std::move(z)));
  }

  // f(... f(f(x1, x2), x3) ..., xn), lazy like foldl; one element is returned without a call.
  template <class F>
  T foldl1(F f) const {
    const Node& c = nonEmptyCell("foldl1: empty structure");
    return c->tail.foldlFrom(base::makeShared<F>(std::move(f)), c->head);
  }

  // Strict left fold: acc = f(acc, x) for each element in order.
  template <class B, class F>
  B foldl_(F f, B z) const {
    for (const Cell* c = node().get(); c; c = c->tail.node().get())
      z = f(std::move(z), c->head.force());
    return z;
  }

  // Strict right fold: reads the whole spine, then acc = f(x, acc) from the last element to
  // the first.
  template <class B, class F>
  B foldr_(F f, B z) const {
    std::vector<const Cell*> cells;
    for (const Cell* c = node().get(); c; c = c->tail.node().get()) cells.push_back(c);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
      z = f((*it)->head.force(), std::move(z));
    return z;
  }

  // ---- Iteration ---------------------------------------------------------------------------

  // A forward iterator that forces the spine as it advances and an element when it is read.
  // Like the iterators of the standard containers it is valid while the list it came from
  // is alive.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    iterator() = default;
    explicit iterator(const Cell* c) noexcept : c_(c) {}
    reference operator*() const { return c_->head.force(); }
    pointer operator->() const { return &c_->head.force(); }
    // The element as stored, without forcing it.
    const Lazy<T>& lazy() const noexcept { return c_->head; }
    iterator& operator++() {
      c_ = c_->tail.node().get();
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator&, const iterator&) = default;

   private:
    const Cell* c_ = nullptr;
  };
  using const_iterator = iterator;

  iterator begin() const { return iterator(node().get()); }
  iterator end() const noexcept { return iterator(); }

  // ---- Comparison --------------------------------------------------------------------------

  friend bool operator==(const List& a, const List& b) requires std::equality_comparable<T> {
    const Cell* x = a.node().get();
    const Cell* y = b.node().get();
    while (x && y) {
      if (!(x->head.force() == y->head.force())) return false;
      x = x->tail.node().get();
      y = y->tail.node().get();
    }
    return !x && !y;
  }

  // Lexicographic: the first differing element decides; a proper prefix is smaller.
  friend auto operator<=>(const List& a, const List& b) requires std::three_way_comparable<T> {
    using O = std::compare_three_way_result_t<T>;
    const Cell* x = a.node().get();
    const Cell* y = b.node().get();
    while (x && y) {
      O c = x->head.force() <=> y->head.force();
      if (c != 0) return c;
      x = x->tail.node().get();
      y = y->tail.node().get();
    }
    return O((x != nullptr) <=> (y != nullptr));
  }

 private:
  template <class U>
  friend class List;
  template <class U>
  friend class NonEmpty;
  friend struct Identical<List>;
  friend struct detail::ListWait;
  friend class detail::ListStep<T>;
  friend class detail::ListAppendCell<T>;

  explicit List(Node n) : rep_(std::move(n)) {}
  explicit List(Lazy<Node> l) : rep_(std::move(l)) {}

  // The cell of a first step not known yet, or null.
  detail::LazyCellBase* pendingCell() const noexcept {
    detail::LazyCellBase* c = rep_.cell();
    return c && !c->settled() ? c : nullptr;
  }

  template <class F, class B>
  struct FoldState {
    F f;
    B z;
    FoldState(F f_, B z_) : f(std::move(f_)), z(std::move(z_)) {}
  };

  const Node& nonEmptyCell(const char* text) const {
    const Node& c = node();
    if (!c) raise(text);
    return c;
  }

  template <class U, class G>
  static List<U> mapLazyWith(base::Shared<G> g, List xs) {
    return List<U>::fromStep(
        [g = std::move(g), xs = std::move(xs)](auto& w) -> std::optional<List<U>> {
          if (w.pending(xs)) return std::nullopt;
          const Node& c = xs.node();
          if (!c) return List<U>();
          return List<U>::cons((*g)(c->head), mapLazyWith<U>(g, c->tail));
        });
  }

  template <class P>
  static List filterWith(base::Shared<P> p, List xs) {
    return fromStep(
        [p = std::move(p), rest = std::move(xs)](auto& w) mutable -> std::optional<List> {
          for (;;) {
            if (w.pending(rest)) return std::nullopt;
            const Node c = rest.node();
            if (!c) return List();
            if ((*p)(c->head.force())) return cons(c->head, filterWith(p, c->tail));
            rest = c->tail;
          }
        });
  }

  template <class U, class G>
  static List<U> concatMapWith(base::Shared<G> g, List xs) {
    return List<U>::fromStep(
        [g = std::move(g), rest = std::move(xs),
         inner = std::optional<List<U>>()](auto& w) mutable -> std::optional<List<U>> {
          for (;;) {
            if (inner) {
              if (w.pending(*inner)) return std::nullopt;
              if (inner->node()) return inner->append(concatMapWith<U>(g, rest));
              inner.reset();
            }
            if (w.pending(rest)) return std::nullopt;
            const Node c = rest.node();
            if (!c) return List<U>();
            inner = (*g)(c->head);
            rest = c->tail;
          }
        });
  }

  template <class R, class F, class U>
  static List<R> zipWithImpl(base::Shared<F> f, List xs, List<U> ys) {
    return List<R>::fromStep([f = std::move(f), xs = std::move(xs),
                              ys = std::move(ys)](auto& w) -> std::optional<List<R>> {
      if (w.pending(xs) || w.pending(ys)) return std::nullopt;
      const Node& a = xs.node();
      if (!a) return List<R>();
      const auto& b = ys.node();
      if (!b) return List<R>();
      Lazy<T> x = a->head;
      Lazy<U> y = b->head;
      // The element waits on both arguments in Lazy's loop, so a chain of zips through
      // either side is forced without recursion.
      Lazy<R> z = Lazy<R>::deferAfter(x, y, [f, x, y] {
        const T& first = x.force();
        return (*f)(first, y.force());
      });
      return List<R>::cons(std::move(z), zipWithImpl<R>(f, a->tail, b->tail));
    });
  }

  template <class F, class B>
  static B foldrWith(const base::Shared<FoldState<F, B>>& st, const List& xs) {
    const Node& c = xs.node();
    if (!c) return st->z;
    List rest = c->tail;
    return st->f(c->head.force(),
                 Lazy<B>::defer([st, rest = std::move(rest)] { return foldrWith(st, rest); }));
  }

  template <class F>
  static T foldr1With(const base::Shared<F>& f, const Node& c) {
    const Node& next = c->tail.node();
    if (!next) return c->head.force();
    return (*f)(c->head.force(), Lazy<T>::defer([f, next] { return foldr1With(f, next); }));
  }

  // Every step but the last is deferred behind the one before it; the last step is the call
  // made here, so it is the first call of f.
  template <class F, class B>
  B foldlFrom(const base::Shared<F>& f, Lazy<B> acc) const {
    const Cell* c = node().get();
    if (!c) return acc.force();
    for (const Cell* next = c->tail.node().get(); next; c = next, next = next->tail.node().get()) {
      Lazy<T> x = c->head;
      Lazy<B> prev = acc;
      acc = Lazy<B>::deferAfter(prev, [f, prev, x] { return (*f)(prev, x.force()); });
    }
    return (*f)(acc, c->head.force());
  }

  Lazy<Node> rep_;
};

namespace detail {

// What a deferred list step waits on: the first of the lists it names that is not known yet.
struct ListWait {
  LazyCellBase* cell = nullptr;
  // Whether l's first step is still to be computed; if so, it is named as the one to wait on.
  template <class U>
  bool pending(const List<U>& l) noexcept {
    LazyCellBase* c = l.pendingCell();
    if (c && !cell) cell = c;
    return c != nullptr;
  }
};

// The first step of a deferred list computed in steps, as Lazy's forcing loop drives it:
// a step either yields the list this one stands for or names a list to be known first.
// The list yielded is followed the same way, so a step that yields another deferred list
// never forces it itself.
template <class T>
class ListStep : public LazyCell<Ref<ListCell<T>>> {
 protected:
  ListStep() : LazyCell<Ref<ListCell<T>>>(nullptr) {}
  // One step: the list this one stands for, or nothing after naming what to wait on.
  virtual std::optional<List<T>> next(ListWait& w) = 0;
  virtual void dropState() noexcept = 0;

 private:
  LazyCellBase* step() final {
    if (!target_) {
      ListWait w;
      std::optional<List<T>> r = next(w);
      if (!r) return w.cell;
      target_ = std::move(r);
      dropState();
    }
    if (LazyCellBase* c = target_->pendingCell()) return c;
    this->value_.emplace(target_->node());
    return nullptr;
  }
  void dropThunk() noexcept final {
    dropState();
    target_.reset();
  }

  std::optional<List<T>> target_;
};

template <class T, class F>
class ListStepCell final : public ListStep<T> {
 public:
  explicit ListStepCell(F f) : f_(std::in_place, std::move(f)) {}

 private:
  std::optional<List<T>> next(ListWait& w) override { return (*f_)(w); }
  void dropState() noexcept override { f_.reset(); }
  Slot<F> f_;
};

// xs ++ ys. The operands stay for the cell's life (they are read, never changed), so a
// later append can look through this one while it is not yet forced: forcing
// ((a ++ b) ++ c) reads a first and continues with b ++ c, which keeps repeated appends
// linear overall.
template <class T>
class ListAppendCell final : public ListStep<T> {
 public:
  ListAppendCell(List<T> xs, List<T> ys)
      : xs_(std::move(xs)), ys_(std::move(ys)), left_(xs_), right_(ys_) {}

 private:
  // The append cell of l when l is an append not forced yet.
  static const ListAppendCell* pendingAppend(const List<T>& l) noexcept {
    LazyCellBase* c = l.pendingCell();
    return c ? dynamic_cast<const ListAppendCell*>(c) : nullptr;
  }

  std::optional<List<T>> next(ListWait& w) override {
    for (;;) {
      // (a ++ b) ++ r reads as a ++ (b ++ r).
      // (Operands are copied out before the list holding their cell is overwritten.)
      while (const ListAppendCell* a = pendingAppend(left_)) {
        List<T> inner = a->xs_;
        right_ = a->ys_.append(std::move(right_));
        left_ = std::move(inner);
      }
      if (w.pending(left_)) return std::nullopt;
      const Ref<ListCell<T>> c = left_.node();
      if (c) return List<T>::cons(c->head, c->tail.append(std::move(right_)));
      // The left side is empty: the rest is right, looked through in the same loop when it
      // is an append itself, so a run of empty lists costs no stack.
      const ListAppendCell* r = pendingAppend(right_);
      if (!r) return std::move(right_);
      List<T> a = r->xs_, b = r->ys_;
      left_ = std::move(a);
      right_ = std::move(b);
    }
  }
  void dropState() noexcept override {
    left_ = List<T>();
    right_ = List<T>();
  }

  const List<T> xs_, ys_;
  List<T> left_, right_;  // the state of the steps: the result is left_ ++ right_
};

template <class T>
struct ListCell : RefCounted {
  Lazy<T> head;
  List<T> tail;
  ListCell(const Lazy<T>& h, const List<T>& t) : head(h), tail(t) {}
  ListCell(const Lazy<T>& h, List<T>&& t) : head(h), tail(std::move(t)) {}
  ListCell(std::in_place_t, T h, const List<T>& t) : head(std::move(h)), tail(t) {}
  ListCell(std::in_place_t, T h, List<T>&& t) : head(std::move(h)), tail(std::move(t)) {}
};
}  // namespace detail

template <class T>
template <class F>
List<T> List<T>::fromStep(F f) {
  using Cell = detail::ListStepCell<T, F>;
  return List(Lazy<Node>::fromCell(Ref<typename Lazy<Node>::Cell>::adopt(new Cell(std::move(f)))));
}

// Elements in order, then the length, as for every container.
template <HashableType T>
struct Hashable<List<T>> {
  static std::int64_t hashWithSalt(std::int64_t s, const List<T>& xs) {
    std::uint64_t n = 0;
    for (const T& x : xs) {
      s = base::hashWithSalt(s, x);
      ++n;
    }
    return mixWord(s, n);
  }
};

// Forces the whole spine and every element, in order, in a loop.
template <NFDataType T>
struct NFData<List<T>> {
  static void rnf(const List<T>& xs) {
    for (const T& x : xs) base::rnf(x);
  }
};

// The same list object: the same deferred step, or the same first cell. Nothing is forced.
template <class T>
struct Identical<List<T>> {
  static bool identical(const List<T>& a, const List<T>& b) noexcept {
    return base::identical(a.rep_, b.rep_);
  }
};

// The element type's list form ("[a,b,c]"); rendering walks, and so forces, the whole list.
template <class A>
struct Show1<List<A>> {
  template <class SP, class SL>
  static void liftShowsPrec(const SP&, const SL& sl, int, const List<A>& xs, std::string& out) {
    sl(xs, out);
  }
};
template <ShowType A>
struct Show<List<A>> : ShowDefaults<List<A>> {
  static void showsPrec(int, const List<A>& xs, std::string& out) { base::showList(xs, out); }
};

// The C++ spellings of its tables (qxbase/Interop.hpp).
template <class T>
inline constexpr bool enableInterop<List<T>> = true;

}  // namespace base
