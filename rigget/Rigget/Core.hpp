// The strict list List<A>: a singly linked list whose cells hold an evaluated element and a
// complete tail, so a list is always finite and fully built. Cons puts a cell in front; Nil
// (a null cell pointer, one shared value) is the empty list. Cells carry base's intrusive
// reference count and are shared between lists; releasing a list frees the cells it alone
// held in a loop, so dropping a million-long list uses constant stack.
//
// Most transformations come in two forms. The one whose name ends in Reversed builds its
// result by prepending in one pass and so returns it in reverse order. The plain form
// returns the result in order; it is built in one pass as well, by appending through the
// tail pointer of the list under construction while no one else can see it (the result is
// the same as reversing the reversed form). takeWhileFromEnding, dropWhileFromEnding and
// spanFromEnding return reversed lists although their names do not say so.
//
// Sharing: tail, drop, dropWhile, the second component of span, spanReversed, break_ and
// breakReversed, and the second argument of prependReversed are cells of the input itself.
// span and break_ compute both components at once.
//
// Every operation is a loop over its inputs (constant stack) and applies a caller's function
// or predicate to the elements in list order, once per element it visits. A failure raised
// by a caller's function, an element's copy or an allocation propagates unchanged and no
// partial result is kept. A list an operation builds on (the tail of Cons, the second
// argument of prependReversed, the accumulators of the loops) is taken by reference, so
// after a failure it still holds what it held, also when given as an rvalue: Cons and
// prependReversed take an rvalue's cells over only once every new cell is made.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

#include "qxbase/List.hpp"
#include "qxbase/RefCount.hpp"

namespace Rigget {

template <class A>
class List;

namespace detail {

template <class A>
struct Cell : base::RefCounted {
  Cell* tail;  // holds one reference; null is Nil
  A head;
  template <class U>
  Cell(U&& h, Cell* t) : tail(t), head(std::forward<U>(h)) {}
};

// Frees the unreferenced cell c and every cell that this leaves unreferenced, in a loop. A
// cell whose count is 1 is held by the caller alone, so it is freed without an atomic write.
template <class A>
void freeChain(Cell<A>* c) noexcept {
  do {
    Cell<A>* next = c->tail;
    delete c;
    c = next;
  } while (c && base::dropRef(c));
}

// Drops one reference to c and frees the cells this leaves unreferenced. Where an element's
// destructor may run caller code, the loop runs as a release of the shared queue: a list that
// an element holds (a tree of lists, nested as deep as the caller built it) is then queued and
// freed after the loop, not inside the element's destructor, and so are the nodes the
// elements drop.
template <class A>
void releaseChain(Cell<A>* c) noexcept {
  if (!c || !base::dropRef(c)) return;
  if constexpr (std::is_trivially_destructible_v<A>)
    detail::freeChain(c);
  else
    base::detail::destroyIteratively(
        c, [](void* p) noexcept { detail::freeChain(static_cast<Cell<A>*>(p)); });
}

template <class A>
class Builder;

}  // namespace detail

// The empty list of any element type: Cons(1, Cons(2, Nil)).
struct NilT {
  template <class A>
  operator List<A>() const noexcept {  // NOLINT: Nil converts to every list type
    return List<A>();
  }
};
inline constexpr NilT Nil{};

template <class A>
class List {
 public:
  using value_type = A;
  using Cell = detail::Cell<A>;

  class iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::forward_iterator_tag;
    using value_type = A;
    using difference_type = std::ptrdiff_t;
    using reference = const A&;
    using pointer = const A*;

    iterator() noexcept = default;
    explicit iterator(const Cell* c) noexcept : c_(c) {}
    reference operator*() const noexcept { return c_->head; }
    pointer operator->() const noexcept { return &c_->head; }
    iterator& operator++() noexcept {
      c_ = c_->tail;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator old = *this;
      c_ = c_->tail;
      return old;
    }
    friend bool operator==(const iterator&, const iterator&) noexcept = default;

   private:
    const Cell* c_ = nullptr;
  };
  using const_iterator = iterator;

  List() noexcept = default;
  List(NilT) noexcept {}  // NOLINT: Nil is a list
  // The elements in order (a list literal).
  List(std::initializer_list<A> xs);

  List(const List& o) noexcept : p_(o.p_) {
    if (p_) base::retain(p_);
  }
  List(List&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  List& operator=(const List& o) noexcept {
    List(o).swap(*this);
    return *this;
  }
  List& operator=(List&& o) noexcept {
    List(std::move(o)).swap(*this);
    return *this;
  }
  ~List() { detail::releaseChain(p_); }

  void swap(List& o) noexcept { std::swap(p_, o.p_); }

  bool isNil() const noexcept { return p_ == nullptr; }
  // The first cell (null for Nil): cells are immutable, and their addresses tell shared
  // structure apart from copies.
  const Cell* cell() const noexcept { return p_; }

  iterator begin() const noexcept { return iterator(p_); }
  iterator end() const noexcept { return iterator(); }

  // x in front of t (the constructor function Cons). An rvalue t hands its reference to the
  // new cell once the cell is made; if making it fails, t is left as it was.
  template <class U>
  static List cons(U&& x, List&& t) {
    Cell* c = new Cell(std::forward<U>(x), t.p_);
    t.p_ = nullptr;
    return List(c);
  }
  template <class U>
  static List cons(U&& x, const List& t) {
    return cons(std::forward<U>(x), List(t));
  }
  // The list that starts at cell c, sharing it.
  static List share(const Cell* c) noexcept {
    if (c) base::retain(c);
    return List(const_cast<Cell*>(c));
  }
  // Puts x in front of this list in place: only for a list being built that no one else
  // holds a handle of (the cells themselves never change).
  template <class U>
  void pushFront(U&& x) {
    p_ = new Cell(std::forward<U>(x), p_);
  }

 private:
  friend class detail::Builder<A>;
  explicit List(Cell* c) noexcept : p_(c) {}
  Cell* p_ = nullptr;
};

template <class A>
List<A> Cons(std::type_identity_t<A> x, const List<A>& t) {
  return List<A>::cons(std::move(x), t);
}
template <class A>
List<A> Cons(std::type_identity_t<A> x, List<A>&& t) {
  return List<A>::cons(std::move(x), std::move(t));
}
template <class A>
List<A> Cons(A x, NilT) {
  return List<A>::cons(std::move(x), List<A>());
}

namespace detail {

// Builds a list in order by appending through the tail pointer of its last cell. The cells
// are private to the builder until finish hands the list out; a builder dropped before that
// (a caller's function failed) frees them.
template <class A>
class Builder {
 public:
  Builder() noexcept = default;
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() { detail::releaseChain(head_); }

  template <class U>
  void push(U&& x) {
    Cell<A>* c = new Cell<A>(std::forward<U>(x), nullptr);
    *slot_ = c;
    slot_ = &c->tail;
  }
  // Puts x in front of the cells built so far (used alone, this builds in reverse order).
  template <class U>
  void pushFront(U&& x) {
    Cell<A>* c = new Cell<A>(std::forward<U>(x), head_);
    if (!head_) slot_ = &c->tail;
    head_ = c;
  }
  // The list built, ending in rest (shared).
  List<A> finish(List<A> rest = List<A>()) noexcept {
    *slot_ = rest.p_;
    rest.p_ = nullptr;
    slot_ = &head_;
    return List<A>(std::exchange(head_, nullptr));
  }

 private:
  Cell<A>* head_ = nullptr;
  Cell<A>** slot_ = &head_;
};

template <class F, class A>
using ResultOf = std::decay_t<std::invoke_result_t<F&, const A&>>;

template <class T>
struct OptionalValue;
template <class T>
struct OptionalValue<std::optional<T>> {
  using type = T;
};

// The cell after the last one on which p is false (the start of the trailing run of p), or
// null when p holds on none; p is applied to every element in order.
template <class A, class P>
const Cell<A>* trailingRun(P& p, const List<A>& l, const Cell<A>*& lastFailing) {
  lastFailing = nullptr;
  for (const Cell<A>* c = l.cell(); c; c = c->tail)
    if (!std::invoke(p, std::as_const(c->head))) lastFailing = c;
  return lastFailing ? lastFailing->tail : l.cell();
}

// The elements of the cells from `from` up to and including `through`, reversed.
template <class A>
List<A> reversedThrough(const Cell<A>* from, const Cell<A>* through) {
  List<A> acc;
  if (!through) return acc;
  for (const Cell<A>* c = from;; c = c->tail) {
    acc.pushFront(c->head);
    if (c == through) return acc;
  }
}

}  // namespace detail

template <class A>
List<A>::List(std::initializer_list<A> xs) {
  detail::Builder<A> b;
  for (const A& x : xs) b.push(x);
  *this = b.finish();
}

// ---- Construction and access ----------------------------------------------------------

// n for Nil, c(head, tail) for a cell.
template <class N, class C, class A>
auto match(N n, C&& c, const List<A>& l) {
  using R = std::invoke_result_t<C&, const A&, const List<A>&>;
  if (l.isNil()) return R(std::move(n));
  return std::invoke(c, l.cell()->head, List<A>::share(l.cell()->tail));
}

template <class A>
std::optional<std::pair<A, List<A>>> uncons(const List<A>& l) {
  if (l.isNil()) return std::nullopt;
  return std::pair<A, List<A>>(l.cell()->head, List<A>::share(l.cell()->tail));
}

template <class A>
std::optional<A> head(const List<A>& l) {
  if (l.isNil()) return std::nullopt;
  return l.cell()->head;
}

// Walks the whole list.
template <class A>
std::optional<A> last(const List<A>& l) {
  const detail::Cell<A>* c = l.cell();
  if (!c) return std::nullopt;
  while (c->tail) c = c->tail;
  return c->head;
}

// The tail itself (shared); Nil for Nil.
template <class A>
List<A> tail(const List<A>& l) {
  return l.isNil() ? List<A>() : List<A>::share(l.cell()->tail);
}

// For Nil, a. Otherwise every element but the last, reversed, in front of b.
template <class A>
List<A> init_loop(const List<A>& a, const List<A>& b, const List<A>& l) {
  List<A> ra = a;
  List<A> rb = b;
  for (const A& x : l) {
    ra = rb;
    rb = Rigget::Cons(x, std::move(rb));
  }
  return ra;
}

template <class A>
List<A> initReversed(const List<A>& l) {
  return Rigget::init_loop(List<A>(), List<A>(), l);
}

template <class A>
List<A> init(const List<A>& l) {
  detail::Builder<A> b;
  for (const detail::Cell<A>* c = l.cell(); c && c->tail; c = c->tail) b.push(c->head);
  return b.finish();
}

// ---- Reversal and conversion ----------------------------------------------------------

// The elements of a reversed, in front of b itself. The new cells are made first and linked
// to b last, so an rvalue b is taken over only when nothing more can fail.
template <class A>
List<A> prependReversed(const List<A>& a, List<A>&& b) {
  detail::Builder<A> out;
  for (const A& x : a) out.pushFront(x);
  return out.finish(std::move(b));
}
template <class A>
List<A> prependReversed(const List<A>& a, const List<A>& b) {
  return Rigget::prependReversed(a, List<A>(b));
}

template <class A>
List<A> reverse(const List<A>& l) {
  return Rigget::prependReversed(l, List<A>());
}

// Reads the whole (finite) sequence, each element evaluated as its cell is made.
template <class A>
List<A> fromListReversed(const base::List<A>& s) {
  List<A> acc;
  for (const A& x : s) acc.pushFront(x);
  return acc;
}

// The elements reversed, in front of the sequence acc; fully built.
template <class A>
base::List<A> toListReversed_go(const base::List<A>& acc, const List<A>& l) {
  base::List<A> out = acc;
  for (const A& x : l) out = base::List<A>::cons(x, std::move(out));
  return out;
}

template <class A>
base::List<A> toListReversed(const List<A>& l) {
  return Rigget::toListReversed_go(base::List<A>(), l);
}

// The elements in order, each evaluated (the count is a hint and ignored by fromListN).
template <class A>
List<A> fromList(const base::List<A>& s) {
  detail::Builder<A> b;
  for (const A& x : s) b.push(x);
  return b.finish();
}
template <class A>
List<A> fromListN(std::int64_t, const base::List<A>& s) {
  return Rigget::fromList(s);
}

// The elements in order as a sequence whose cells are made as they are read.
template <class A>
base::List<A> toList(const List<A>& l) {
  if (l.isNil()) return base::List<A>();
  const detail::Cell<A>* c = l.cell();
  return base::List<A>::cons(c->head,
                             [rest = List<A>::share(c->tail)] { return Rigget::toList(rest); });
}

// ---- Mapping and filtering ------------------------------------------------------------

template <class F, class A>
auto mapReversed(F&& f, const List<A>& l) {
  List<detail::ResultOf<F, A>> acc;
  for (const A& x : l) acc.pushFront(std::invoke(f, x));
  return acc;
}

template <class P, class A>
List<A> filterReversed(P&& p, const List<A>& l) {
  List<A> acc;
  for (const A& x : l)
    if (std::invoke(p, x)) acc.pushFront(x);
  return acc;
}

template <class P, class A>
List<A> filter(P&& p, const List<A>& l) {
  detail::Builder<A> b;
  for (const A& x : l)
    if (std::invoke(p, x)) b.push(x);
  return b.finish();
}

template <class A>
List<A> catMaybesReversed_go(const List<A>& acc, const List<std::optional<A>>& l) {
  List<A> out = acc;
  for (const std::optional<A>& x : l)
    if (x) out.pushFront(*x);
  return out;
}

template <class A>
List<A> catMaybesReversed(const List<std::optional<A>>& l) {
  return Rigget::catMaybesReversed_go(List<A>(), l);
}

// f returns an optional value; the present ones, reversed.
template <class F, class A>
auto mapMaybeReversed(F&& f, const List<A>& l) {
  using B = typename detail::OptionalValue<detail::ResultOf<F, A>>::type;
  List<B> acc;
  for (const A& x : l) {
    std::optional<B> y = std::invoke(f, x);
    if (y) acc.pushFront(std::move(*y));
  }
  return acc;
}

// ---- Prefixes and suffixes ------------------------------------------------------------

// For n <= 0, acc. Otherwise the first n elements, reversed, in front of acc.
template <class A>
List<A> take_loop(const List<A>& acc, std::int64_t n, const List<A>& l) {
  List<A> out = acc;
  for (const detail::Cell<A>* c = l.cell(); n > 0 && c; c = c->tail, --n) out.pushFront(c->head);
  return out;
}

template <class A>
List<A> takeReversed(std::int64_t n, const List<A>& l) {
  return Rigget::take_loop(List<A>(), n, l);
}

// The first n elements in new cells.
template <class A>
List<A> take(std::int64_t n, const List<A>& l) {
  detail::Builder<A> b;
  for (const detail::Cell<A>* c = l.cell(); n > 0 && c; c = c->tail, --n) b.push(c->head);
  return b.finish();
}

// The list itself for n <= 0; what follows the first n elements (shared) otherwise.
template <class A>
List<A> drop(std::int64_t n, const List<A>& l) {
  const detail::Cell<A>* c = l.cell();
  for (; n > 0 && c; --n) c = c->tail;
  return List<A>::share(c);
}

template <class P, class A>
List<A> takeWhileReversed(P&& p, const List<A>& l) {
  List<A> acc;
  for (const A& x : l) {
    if (!std::invoke(p, x)) break;
    acc.pushFront(x);
  }
  return acc;
}

template <class P, class A>
List<A> takeWhile(P&& p, const List<A>& l) {
  detail::Builder<A> b;
  for (const A& x : l) {
    if (!std::invoke(p, x)) break;
    b.push(x);
  }
  return b.finish();
}

// The suffix from the first element on which p is false (shared).
template <class P, class A>
List<A> dropWhile(P&& p, const List<A>& l) {
  const detail::Cell<A>* c = l.cell();
  while (c && std::invoke(p, std::as_const(c->head))) c = c->tail;
  return List<A>::share(c);
}

template <class P, class A>
std::pair<List<A>, List<A>> spanReversed(P&& p, const List<A>& l) {
  List<A> acc;
  const detail::Cell<A>* c = l.cell();
  for (; c && std::invoke(p, std::as_const(c->head)); c = c->tail) acc.pushFront(c->head);
  return {std::move(acc), List<A>::share(c)};
}

template <class P, class A>
std::pair<List<A>, List<A>> span(P&& p, const List<A>& l) {
  detail::Builder<A> b;
  const detail::Cell<A>* c = l.cell();
  for (; c && std::invoke(p, std::as_const(c->head)); c = c->tail) b.push(c->head);
  return {b.finish(), List<A>::share(c)};
}

template <class P, class A>
std::pair<List<A>, List<A>> breakReversed(P&& p, const List<A>& l) {
  return Rigget::spanReversed([&p](const A& x) { return !std::invoke(p, x); }, l);
}

template <class P, class A>
std::pair<List<A>, List<A>> break_(P&& p, const List<A>& l) {
  return Rigget::span([&p](const A& x) { return !std::invoke(p, x); }, l);
}

// The trailing run of p (its longest suffix on which p holds everywhere), reversed.
template <class P, class A>
List<A> takeWhileFromEnding(P&& p, const List<A>& l) {
  const detail::Cell<A>* lastFailing;
  const detail::Cell<A>* run = detail::trailingRun(p, l, lastFailing);
  List<A> acc;
  for (const detail::Cell<A>* c = run; c; c = c->tail) acc.pushFront(c->head);
  return acc;
}

// The list without its trailing run of p, reversed.
template <class P, class A>
List<A> dropWhileFromEnding(P&& p, const List<A>& l) {
  const detail::Cell<A>* lastFailing;
  detail::trailingRun(p, l, lastFailing);
  return detail::reversedThrough(l.cell(), lastFailing);
}

// (the trailing run reversed, the rest reversed).
template <class P, class A>
std::pair<List<A>, List<A>> spanFromEnding(P&& p, const List<A>& l) {
  const detail::Cell<A>* lastFailing;
  const detail::Cell<A>* run = detail::trailingRun(p, l, lastFailing);
  List<A> t;
  for (const detail::Cell<A>* c = run; c; c = c->tail) t.pushFront(c->head);
  return {std::move(t), detail::reversedThrough(l.cell(), lastFailing)};
}

// ---- Combining ------------------------------------------------------------------------

// The first function with the first value and so on until either list ends; the results
// reversed, in front of acc.
template <class F, class A, class B>
List<B> apZipping_loop(const List<B>& acc, const List<F>& fs, const List<A>& xs) {
  List<B> out = acc;
  const detail::Cell<F>* f = fs.cell();
  const detail::Cell<A>* x = xs.cell();
  for (; f && x; f = f->tail, x = x->tail) out.pushFront(std::invoke(f->head, x->head));
  return out;
}

template <class F, class A>
auto apZippingReversed(const List<F>& fs, const List<A>& xs) {
  return Rigget::apZipping_loop(List<detail::ResultOf<const F, A>>(), fs, xs);
}

// Pairs the two lists from their last elements backwards; the results in order. The value
// list is not read when there are no functions.
template <class F, class A>
auto apZipping(const List<F>& fs, const List<A>& xs) {
  using B = detail::ResultOf<const F, A>;
  List<F> rf = Rigget::reverse(fs);
  if (rf.isNil()) return List<B>();
  return Rigget::apZipping_loop(List<B>(), rf, Rigget::reverse(xs));
}

// Every function applied to every value (functions outermost, both in order); reversed.
template <class F, class A>
auto apReversed(const List<F>& fs, const List<A>& xs) {
  List<detail::ResultOf<const F, A>> acc;
  for (const F& f : fs)
    for (const A& x : xs) acc.pushFront(std::invoke(f, x));
  return acc;
}

template <class A>
List<A> joinReversed(const List<List<A>>& ls) {
  List<A> acc;
  for (const List<A>& inner : ls) acc = Rigget::prependReversed(inner, std::move(acc));
  return acc;
}

// f returns a list for each element; their concatenation, reversed.
template <class F, class A>
auto explodeReversed(F&& f, const List<A>& l) {
  using LB = detail::ResultOf<F, A>;
  LB acc;
  for (const A& x : l) acc = Rigget::prependReversed(LB(std::invoke(f, x)), std::move(acc));
  return acc;
}

namespace detail {

// mapReversed in order, built in one pass (the mapping of the Functor table).
template <class F, class A>
auto mapInOrder(F&& f, const List<A>& l) {
  Builder<ResultOf<F, A>> b;
  for (const A& x : l) b.push(std::invoke(f, x));
  return b.finish();
}

// a followed by b: a copied into new cells in front of b itself; a itself when b is Nil (the
// combination of the Semigroup table).
template <class A>
List<A> append(const List<A>& a, const List<A>& b) {
  if (b.isNil()) return a;
  Builder<A> out;
  for (const A& x : a) out.push(x);
  return out.finish(b);
}

}  // namespace detail

}  // namespace Rigget
