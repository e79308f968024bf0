// base::IORef<T>: a mutable reference cell that the caller owns. Its content is a Lazy<T>,
// stored as given: writing never evaluates, so a deferred value stays deferred in the cell
// until a reader forces it.
//
//   IORef<T>(x)             a new cell holding x (a T or a Lazy<T>);
//   r.read()                the content as stored (a plain read: nothing is evaluated);
//   r.write(x)              replaces the content by x, unevaluated (a plain write);
//   r.modifyLazy(f)         one atomic modify: installs the deferred application of f to the
//                           old content and returns the installed value (f is not applied);
//   r.modifyForced(f)       modifyLazy, then the installed value is forced (a failure of f
//                           propagates and stays installed);
//   r.atomicModify(step)    one atomic modify with a deferred step: the content becomes the
//                           deferred first component of step(old), and the deferred step
//                           result (a std::pair<T, B>) is handed back.
// Neither modify ever applies a function while it holds the cell: the function is applied,
// at most once, when the installed value is first forced, to the content that the swap
// replaced. So a modify that meets contention only waits; nothing is re-applied.
//
// The cell is guarded by a one-bit lock held for a few instructions (copying or swapping the
// Lazy handle) and always released by a guard; a thread that finds it held spins a moment,
// then sleeps until it is released (qxbase/Wait.hpp). Nothing that changes the cell can throw while
// it is held: a T whose move may throw is kept evaluated in a cell of its own (made before the
// lock is taken), so that only pointers move under the lock. The only caller code that may
// run under it is T's: its copy constructor, when read() copies an inline value, and its
// noexcept moves and the destructor of the moved-from T, when a write or a modify moves an
// inline value into or out of the cell; a throwing copy leaves the cell as it was.
//
// On failure (a throwing copy or move of T, a failed allocation, a throwing f): a write
// either takes effect and returns, or throws and the cell keeps its old content; the modifies
// make everything that can fail before they take the lock, so a failure leaves the old
// content. modifyForced is the exception by design: a failure while forcing the value it
// installed stays installed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Wait.hpp"

namespace base {

namespace detail {

// Whether a Lazy<T> moves and swaps without throwing: then cells and variables hold it as
// given. Otherwise (T's move may throw) they hold every value in a cell (see holdInCell).
template <class T>
inline constexpr bool contentMovesFreely =
    std::is_nothrow_move_constructible_v<Lazy<T>>&& std::is_nothrow_move_assignable_v<Lazy<T>>;

// An evaluated value in a cell of its own.
template <class T>
class HeldCell final : public LazyCell<T> {
 public:
  explicit HeldCell(T&& v) : LazyCell<T>(nullptr) { this->value_.emplace(std::move(v)); }

 private:
  LazyCellBase* step() override { return nullptr; }  // the value is there from the start
  void dropThunk() noexcept override {}
};

// Puts x in the form that a cell or variable stores: unchanged when contentMovesFreely<T>;
// else an evaluated x is moved into an evaluated cell of its own, so that storing, swapping
// and publishing it under a lock move only a pointer. Called before the lock is taken: when
// the allocation or T's move fails, nothing has changed but x.
template <class T>
void holdInCell(Lazy<T>& x) {
  if constexpr (!contentMovesFreely<T>) {
    if (const T* v = x.inlineValue()) {
      // x itself is not const (only this view of it is): its value may be moved from.
      auto* c = new HeldCell<T>(std::move(*const_cast<T*>(v)));
      Ref<LazyCell<T>> held = Ref<LazyCell<T>>::adopt(c);
      c->force();  // settles it; there is nothing to compute
      x = Lazy<T>::fromCell(std::move(held));
    }
  }
}

// The guard of a variable's lock. Under it only the content is copied or moved (a Lazy handle,
// or an inline T): when T's copy, move and destruction are trivial no caller's code runs
// there and the lock stays off the thread's record; otherwise that code might use the same
// variable, which must find the lock on the record (qxbase/Wait.hpp).
template <class T>
using ContentGuard = WordGuard<std::uint64_t, !std::is_trivially_copyable_v<T>>;

// Swaps two contents under a lock. Both are in the stored form (holdInCell): values of a type
// whose Lazy moves without throwing, or cells, so only pointers or such values move.
template <class T>
void swapContent(Lazy<T>& a, Lazy<T>& b) noexcept {
  std::swap(a, b);
}

// A deferred value f(a) whose argument a is handed in after the cell is made, but before it
// is shared with anyone: a modify makes the cell outside the lock and fills in the old
// content while it holds the lock. Forcing evaluates the argument first (iteratively, as a
// step of its own), so a long chain of deferred modifies is forced without recursion.
template <class T, class A, class F>
class ApplyCell final : public LazyCell<T> {
 public:
  explicit ApplyCell(F f) : LazyCell<T>(nullptr), f_(std::move(f)) {}
  // The argument becomes the cell's prerequisite while it is not evaluated: forcing the cell
  // settles it first and claims the cell only then.
  void setArgument(Lazy<A>&& a) noexcept(std::is_nothrow_move_constructible_v<Lazy<A>>) {
    if (LazyCellBase* c = a.cell(); c && !c->settled())
      this->setPrerequisite(Ref<LazyCellBase>::share(c));
    arg_.emplace(std::move(a));
  }

 private:
  LazyCellBase* step() override {
    if (!askedArgument_) {
      askedArgument_ = true;
      if (LazyCellBase* c = arg_->cell(); c && !c->settled()) return c;
    }
    this->value_.emplace(std::invoke(*f_, arg_->force()));
    return nullptr;
  }
  void dropThunk() noexcept override {
    f_.reset();
    arg_.reset();
  }

  std::optional<F> f_;
  std::optional<Lazy<A>> arg_;
  bool askedArgument_ = false;
};

// The deferred first component of a deferred pair.
template <class T, class B>
Lazy<T> lazyFirst(const Lazy<std::pair<T, B>>& p) {
  return Lazy<T>::deferAfter(p, [p] { return p.force().first; });
}

}  // namespace detail

template <class T>
class IORef {
  struct Node final : RefCounted {
    explicit Node(Lazy<T> v) : value(std::move(v)) { detail::holdInCell(value); }
    mutable std::atomic<std::uint64_t> word{0};
    Lazy<T> value;  // in the stored form (detail::holdInCell)
  };

 public:
  using value_type = T;

  explicit IORef(Lazy<T> initial) : node_(Ref<Node>::make(std::move(initial))) {}

  Lazy<T> read() const {
    detail::ContentGuard<T> g(node_->word);
    return node_->value;
  }

  void write(Lazy<T> x) const {
    detail::holdInCell(x);
    {
      detail::ContentGuard<T> g(node_->word);
      detail::swapContent(node_->value, x);
    }
    // x now holds the old content, released here outside the lock.
  }

  template <class F>
    requires(std::is_invocable_r_v<T, F&, const T&>)
  Lazy<T> modifyLazy(F f)
  const { return install(std::move(f)); }

  // modifyLazy, then forces the installed value. The content it replaced may be under
  // evaluation on another thread at that moment (by the same kind of update): forcing waits
  // for it (a moment's spin, then sleep) before it applies f, or evaluates it here when it is
  // still pending.
  template <class F>
    requires(std::is_invocable_r_v<T, F&, const T&>)
  Lazy<T> modifyForced(F f)
  const {
    Lazy<T> installed = install(std::move(f));
    installed.force();
    return installed;
  }

  template <class F, class P = std::decay_t<std::invoke_result_t<F&, const T&>>>
    requires(std::is_same_v<P, std::pair<T, typename P::second_type>>)
  Lazy<P> atomicModify(F step)
  const {
    using Cell = detail::ApplyCell<P, T, std::decay_t<F>>;
    auto* cell = new Cell(std::move(step));
    Lazy<P> result = Lazy<P>::fromCell(Ref<detail::LazyCell<P>>::adopt(cell));
    Lazy<T> installed = detail::lazyFirst(result);
    {
      detail::ContentGuard<T> g(node_->word);
      cell->setArgument(std::move(node_->value));
      node_->value = std::move(installed);
    }
    return result;
  }

  // Cells are equal when they are the same cell.
  friend bool operator==(const IORef& a, const IORef& b) noexcept {
    return a.node_.get() == b.node_.get();
  }
  const void* id() const noexcept { return node_.get(); }

 private:
  // Installs the deferred f(old).
  template <class F>
  Lazy<T> install(F f) const {
    using Cell = detail::ApplyCell<T, T, std::decay_t<F>>;
    auto* cell = new Cell(std::move(f));
    Lazy<T> installed = Lazy<T>::fromCell(Ref<detail::LazyCell<T>>::adopt(cell));
    {
      detail::ContentGuard<T> g(node_->word);
      cell->setArgument(std::move(node_->value));
      node_->value = installed;
    }
    return installed;
  }

  Ref<Node> node_;
};

}  // namespace base
