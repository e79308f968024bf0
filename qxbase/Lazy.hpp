// base::Lazy<T>: a maybe-deferred value. Either an evaluated T held inline, or a shared
// cell whose computation runs at most once, on first use, even when threads race (a
// second forcing thread waits: it spins a moment, then sleeps until the cell is settled).
// A failed computation keeps its exception and throws it
// again on every later use; forcing a cell from inside its own computation is a broken
// contract, and so is a force that waits, through a circle of other threads, for a cell its
// own thread computes (qxbase/Wait.hpp). A cell may name a prerequisite cell, and a cell's
// computation may run in steps that each name another cell to evaluate first: forcing follows
// both with an explicit stack on the heap, deepest first, so a million-long chain of deferred
// results (or of pending list transformations) does not recurse.
#pragma once

#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <memory>
#include <new>

#include "qxbase/NFData.hpp"
#include "qxbase/RefCount.hpp"

namespace base {

namespace detail {

struct Awaited;
struct Sleeper;

// Raises the broken contract of forcing a Lazy whose cell was moved out.
[[noreturn]] void forcedMovedFrom();

// Room for one T, constructed in place at most once at a time and destroyed on reset or with
// its owner: what the cells need of std::optional for their value and their computation, at a
// fraction of its compile cost (a cell type is made for every deferred computation).
template <class T>
class Slot {
 public:
  Slot() noexcept {}
  template <class... A>
  explicit Slot(std::in_place_t, A&&... a) {
    emplace(std::forward<A>(a)...);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { reset(); }

  template <class... A>
  void emplace(A&&... a) {
    reset();
    ::new (static_cast<void*>(std::addressof(v_))) T(std::forward<A>(a)...);
    has_ = true;
  }
  void reset() noexcept {
    if (has_) {
      has_ = false;
      v_.~T();
    }
  }
  bool has_value() const noexcept { return has_; }
  T& operator*() noexcept { return v_; }
  const T& operator*() const noexcept { return v_; }

 private:
  union {
    T v_;
  };
  bool has_ = false;
};

class LazyCellBase : public RefCounted {
 public:
  // A running cell may also carry Sleepers: a thread sleeps until it is settled.
  enum State : std::uint32_t { Pending, Running, Done, Failed, Sleepers = 4 };

  virtual ~LazyCellBase();
  static void destroy(LazyCellBase* p) noexcept { delete p; }

  bool done() const noexcept { return state_.load(std::memory_order_acquire) == Done; }
  // Whether freeing the cell, its last reference gone, runs none of a caller's code: it names
  // no prerequisite, and it holds either its computed value (of a trivially destructible
  // type when `valueTrivial`) or a computation that never ran and whose drop runs no code.
  // A computed cell's computation is gone by then: it is dropped before the forcing thread
  // lets go of its reference, or by a step that thread queued holding a reference of its own.
  bool freesWithoutCode(bool valueTrivial) const noexcept {
    if (pre_ != nullptr) return false;
    const std::uint32_t s = state_.load(std::memory_order_relaxed);
    return s == Done ? valueTrivial : s == Pending && !thunkRunsCode_;
  }
  bool settled() const noexcept {
    auto s = state_.load(std::memory_order_acquire);
    return s == Done || s == Failed;
  }
  // Evaluates (prerequisites first) and rethrows a kept failure.
  void force();

 protected:
  explicit LazyCellBase(Ref<LazyCellBase> pre) : hasPre_(pre != nullptr), pre_(std::move(pre)) {}
  // Names the prerequisite of a cell made without one, before the cell is shared with anyone
  // (a cell whose argument is handed in after it is made).
  void setPrerequisite(Ref<LazyCellBase> pre) noexcept {
    hasPre_ = pre != nullptr;
    pre_ = std::move(pre);
  }
  // Says that dropping the computation runs no code (a computation of a trivially
  // destructible type): it is then dropped directly, not as a release of its own.
  void markThunkTrivial() noexcept { thunkRunsCode_ = false; }
  // Runs the computation, or its next step: stores the value and returns null, or returns
  // a cell that must be settled before the next step (the cell keeps it alive). Steps run
  // on the thread that claimed the cell, one after another. The computation is dropped
  // once the value or the failure is stored and the cell is settled, on the thread that
  // ran it: what it captured may read the cell as it is destroyed.
  virtual LazyCellBase* step() = 0;
  virtual void dropThunk() noexcept = 0;

 private:
  void evaluate();
  bool claim() noexcept;
  LazyCellBase* advance() noexcept;
  void finish(std::uint8_t result) noexcept;
  void dropThunkAsRelease() noexcept;
  void fail(std::exception_ptr e) noexcept;
  Ref<LazyCellBase> takePre() noexcept;
  Ref<LazyCellBase> peekPre() const noexcept;
  Ref<LazyCellBase> unsettledPrerequisite() const noexcept;
  bool waitSettled() noexcept;
  static bool heldBy(const Awaited& a, const Sleeper& t) noexcept;

  std::atomic<std::uint32_t> state_{Pending};
  mutable std::atomic<std::uint32_t> preLock_{0};  // a lock word (qxbase/Wait.hpp)
  bool hasPre_;                // whether a prerequisite was named (the link itself may be gone)
  bool thunkRunsCode_ = true;  // whether dropping the computation may run a caller's code
  std::atomic<std::thread::id> owner_{};
  Ref<LazyCellBase> pre_;
  std::exception_ptr error_;
};

// A cell's value; the computation lives in the derived ThunkCell.
template <class T>
class LazyCell : public LazyCellBase {
 public:
  const T& value() const noexcept { return *value_; }
  // A cell that holds a computed value of a trivially destructible type, or a computation
  // of one that never ran, is freed where its last reference drops (base::release).
  static bool freedAlone(const LazyCell* c) noexcept {
    return c->freesWithoutCode(std::is_trivially_destructible_v<T>);
  }

 protected:
  explicit LazyCell(Ref<LazyCellBase> pre) : LazyCellBase(std::move(pre)) {}
  Slot<T> value_;
};

// The computation is stored in the cell itself (no separate allocation) and destroyed as
// soon as it has run, so what it captured is released early.
template <class T, class F>
class ThunkCell final : public LazyCell<T> {
 public:
  template <class G>
  ThunkCell(Ref<LazyCellBase> pre, G&& f)
      : LazyCell<T>(std::move(pre)), thunk_(std::in_place, std::forward<G>(f)) {
    if constexpr (std::is_trivially_destructible_v<F>) this->markThunkTrivial();
  }

 private:
  LazyCellBase* step() override {
    this->value_.emplace((*thunk_)());
    return nullptr;
  }
  void dropThunk() noexcept override { thunk_.reset(); }

  Slot<F> thunk_;
};

// A computation that reads a second deferred value besides its prerequisite: the second is
// named to the forcing loop as the computation's first step, so neither is forced from
// inside the computation and a chain through either of them does not recurse. The second is
// asked for only once the first has succeeded: when the first fails, the computation fails
// with its error and the second is never computed. (The first, the cell's prerequisite, is
// settled before the first step unless another thread was running it: then the step waits.)
template <class T, class F>
class ThunkAfterBothCell final : public LazyCell<T> {
 public:
  template <class G>
  ThunkAfterBothCell(Ref<LazyCellBase> first, Ref<LazyCellBase> second, G&& f)
      : LazyCell<T>(first),
        first_(std::move(first)),
        second_(std::move(second)),
        thunk_(std::in_place, std::forward<G>(f)) {}

 private:
  LazyCellBase* step() override {
    if (!askedSecond_) {
      if (!first_->settled()) return first_.get();
      askedSecond_ = true;
      if (first_->done() && !second_->settled()) return second_.get();
    }
    this->value_.emplace((*thunk_)());
    return nullptr;
  }
  void dropThunk() noexcept override {
    thunk_.reset();
    first_.reset();
    second_.reset();
  }

  Ref<LazyCellBase> first_, second_;  // kept while the computation may still wait on them
  Slot<F> thunk_;
  bool askedSecond_ = false;
};

// A Lazy's two forms when the type has values to hold: the value inline, or the cell computing
// it (a null cell after the Lazy was moved from). Written out rather than as a std::variant:
// Lazy is instantiated for every element and value type of every container, and this union
// costs the compiler a fraction of what the variant's machinery does.
template <class T, class C>
class LazyStorage {
 public:
  template <class... A>
  explicit LazyStorage(std::in_place_index_t<0>, A&&... a) : isCell_(false) {
    ::new (static_cast<void*>(std::addressof(value_))) T(std::forward<A>(a)...);
  }
  explicit LazyStorage(Ref<C> c) noexcept : isCell_(true) {
    ::new (static_cast<void*>(std::addressof(cell_))) Ref<C>(std::move(c));
  }
  LazyStorage(const LazyStorage& o) noexcept(
      std::is_nothrow_copy_constructible_v<T>) requires std::is_copy_constructible_v<T>
      : isCell_(o.isCell_) {
    if (isCell_)
      ::new (static_cast<void*>(std::addressof(cell_))) Ref<C>(o.cell_);
    else
      ::new (static_cast<void*>(std::addressof(value_))) T(o.value_);
  }
  LazyStorage(LazyStorage&& o) noexcept(
      std::is_nothrow_move_constructible_v<T>) requires std::is_move_constructible_v<T>
      : isCell_(o.isCell_) {
    if (isCell_)
      ::new (static_cast<void*>(std::addressof(cell_))) Ref<C>(std::move(o.cell_));
    else
      ::new (static_cast<void*>(std::addressof(value_))) T(std::move(o.value_));
  }
  LazyStorage& operator=(const LazyStorage& o) requires std::is_copy_constructible_v<T> &&
      std::is_copy_assignable_v<T> {
    if (this != &o) assign(o);
    return *this;
  }
  LazyStorage& operator=(LazyStorage&& o) noexcept(
      std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_assignable_v<T>) requires
      std::is_move_constructible_v<T> && std::is_move_assignable_v<T> {
    if (this != &o) assign(std::move(o));
    return *this;
  }
  ~LazyStorage() {
    if (isCell_)
      cell_.~Ref<C>();
    else
      value_.~T();
  }

  C* cell() const noexcept { return isCell_ ? cell_.get() : nullptr; }
  const T* value() const noexcept { return isCell_ ? nullptr : std::addressof(value_); }

 private:
  // Takes o's form, copied from an lvalue, moved from an rvalue. When making the value throws,
  // the cell this held is put back, so a failed assignment changes nothing.
  template <class O>
  void assign(O&& o) {
    if (isCell_ && o.isCell_) {
      cell_ = std::forward<O>(o).cell_;
    } else if (!isCell_ && !o.isCell_) {
      value_ = std::forward<O>(o).value_;
    } else if (o.isCell_) {
      value_.~T();
      ::new (static_cast<void*>(std::addressof(cell_))) Ref<C>(std::forward<O>(o).cell_);
      isCell_ = true;
    } else {
      Ref<C> held = std::move(cell_);
      cell_.~Ref<C>();
      try {
        ::new (static_cast<void*>(std::addressof(value_))) T(std::forward<O>(o).value_);
      } catch (...) {
        ::new (static_cast<void*>(std::addressof(cell_))) Ref<C>(std::move(held));
        throw;
      }
      isCell_ = false;
    }
  }

  union {
    T value_;
    Ref<C> cell_;
  };
  bool isCell_;
};

}  // namespace detail

// An empty value type (base::Unit and the like) has a single value, so its evaluated form
// needs no storage: such a Lazy holds just the cell pointer, null when evaluated (8 bytes).
// Every evaluated value of such a type is then the one shared object.
template <class T>
inline constexpr bool lazyHoldsNoValue = std::is_empty_v<T>&&
    std::is_trivially_default_constructible_v<T>&& std::is_trivially_destructible_v<T>;

namespace detail {
// The one evaluated value of an empty type held by Lazy.
template <class T>
inline constexpr T emptyLazyValue{};
}  // namespace detail

template <class T>
class Lazy {
  static constexpr bool noValue = lazyHoldsNoValue<T>;

 public:
  using value_type = T;
  using Cell = detail::LazyCell<T>;

  // An evaluated value.
  Lazy() requires std::is_default_constructible_v<T> : rep_(evaluatedRep()) {}
  Lazy(const T& v) : rep_(evaluatedRep(v)) {}
  Lazy(T&& v) : rep_(evaluatedRep(std::move(v))) {}

  static Lazy value(T v) { return Lazy(std::move(v)); }
  // A deferred value computed by a cell of a derived type (one whose computation runs in
  // steps, for instance).
  static Lazy fromCell(Ref<Cell> c) { return Lazy(std::move(c)); }

  // A deferred value: f() runs on first use.
  template <class F>
  static Lazy defer(F&& f) {
    using Thunk = detail::ThunkCell<T, std::decay_t<F>>;
    return Lazy(Ref<Cell>::adopt(new Thunk(nullptr, std::forward<F>(f))));
  }
  // A deferred value whose computation will force `pre`: pre is forced first, iteratively.
  template <class U, class F>
  static Lazy deferAfter(const Lazy<U>& pre, F&& f) {
    Ref<detail::LazyCellBase> p;
    if (auto* c = pre.cell(); c && !c->settled()) p = Ref<detail::LazyCellBase>::share(c);
    using Thunk = detail::ThunkCell<T, std::decay_t<F>>;
    return Lazy(Ref<Cell>::adopt(new Thunk(std::move(p), std::forward<F>(f))));
  }
  // A deferred value whose computation will force `a`, then `b`: both are evaluated first,
  // iteratively, a first; when a fails, b is left alone (f is expected to force a first and
  // fail with its error).
  template <class U, class V, class F>
  static Lazy deferAfter(const Lazy<U>& a, const Lazy<V>& b, F&& f) {
    detail::LazyCellBase* ca = a.cell();
    detail::LazyCellBase* cb = b.cell();
    const bool aFailed = ca && ca->settled() && !ca->done();
    const bool waitA = ca && !ca->settled();
    const bool waitB = cb && !cb->settled() && !aFailed;
    if (!waitA && waitB) return deferAfter(b, std::forward<F>(f));
    if (!waitB) return deferAfter(a, std::forward<F>(f));
    using Thunk = detail::ThunkAfterBothCell<T, std::decay_t<F>>;
    return Lazy(
        Ref<Cell>::adopt(new Thunk(Ref<detail::LazyCellBase>::share(ca),
                                   Ref<detail::LazyCellBase>::share(cb), std::forward<F>(f))));
  }

  const T& force() const {
    if (const T* v = inlineValue()) return *v;
    Cell* c = cell();
    // Only a moved-from deferred value has neither; saying so also keeps g++ from seeing a
    // null cell on the fast path below (a false -Wstringop-overflow where it is inlined).
    if (c == nullptr) [[unlikely]]
      detail::forcedMovedFrom();
    if (!c->done()) c->force();
    return c->value();
  }
  const T& operator*() const { return force(); }
  const T* operator->() const { return &force(); }

  bool isDeferred() const noexcept { return cell() != nullptr; }
  bool isEvaluated() const noexcept {
    const Cell* c = cell();
    return !c || c->done();
  }
  // The shared cell, or null for an inline value.
  Cell* cell() const noexcept {
    if constexpr (noValue)
      return rep_.get();
    else
      return rep_.cell();
  }
  // The inline value, or null for a cell.
  const T* inlineValue() const noexcept {
    if constexpr (noValue)
      return rep_ ? nullptr : &detail::emptyLazyValue<T>;
    else
      return rep_.value();
  }

  // Maps lazily: the result forces this value when it is forced.
  template <class F>
  auto map(F&& f) const -> Lazy<std::decay_t<std::invoke_result_t<F&, const T&>>> {
    using B = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return Lazy<B>::deferAfter(
        *this, [self = *this, f = std::forward<F>(f)]() mutable { return f(self.force()); });
  }

 private:
  using Rep = std::conditional_t<noValue, Ref<Cell>, detail::LazyStorage<T, Cell>>;

  template <class... A>
  static Rep evaluatedRep(A&&... a) {
    if constexpr (noValue)
      return Rep();
    else
      return Rep(std::in_place_index<0>, std::forward<A>(a)...);
  }
  explicit Lazy(Ref<Cell> c) : rep_(cellRep(std::move(c))) {}
  static Rep cellRep(Ref<Cell> c) {
    if constexpr (noValue)
      return c;
    else
      return Rep(std::move(c));
  }

  Rep rep_;
};

template <class F>
auto defer(F&& f) {
  using T = std::decay_t<std::invoke_result_t<F&>>;
  return Lazy<T>::defer(std::forward<F>(f));
}

namespace detail {
// The deferred C(f(x's value, y's value)), with both named as prerequisites, so that a chain
// of such combinations through either side is forced in the forcing loop, not one computation
// inside another: x is forced first, and y not at all when x fails (the result then fails
// with x's error).
template <class C, class X, class Y, class F>
Lazy<C> deferBoth(const Lazy<X>& x, const Lazy<Y>& y, F f) {
  return Lazy<C>::deferAfter(x, y, [x, y, f = std::move(f)]() mutable {
    const X& a = x.force();
    return C(f(a, y.force()));
  });
}
}  // namespace detail

// Forcing the value, then whatever it holds.
template <NFDataType T>
struct NFData<Lazy<T>> {
  static void rnf(const Lazy<T>& x) { base::rnf(x.force()); }
};

}  // namespace base
