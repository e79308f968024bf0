// Transactional variables: TVar<T> holds a Lazy<T>; a transaction (STM<T>) reads and writes
// TVars and, run by atomically, takes effect all at once or not at all.
//
//   TVar<T>(x)              a new variable holding x (a T or a Lazy<T>);
//   STM<T>(f)               a transaction whose body is f(); inside it, tv.read() and
//                           tv.write(x) (or the steps readTVar(tv), writeTVar(tv, x)) act on
//                           the transaction's own view of the variables;
//   atomically(stm)         the action (IO<T>) that runs stm as one transaction.
// One-variable transactions without a body, for use outside any transaction:
//   tv.readIO()             reads the variable;
//   tv.writeIO(x)           writes x, unevaluated;
//   tv.modifyIO(f)          installs the deferred application of f to the old content
//                           (f is not applied here) and returns the installed value;
//   tv.modifyStrictIO(f)    applies f to the old content, evaluates the result and installs
//                           it; when another writer commits first, f runs again.
//
// The runtime: a global version clock (one per process, in libqxbase.so); every variable
// has a versioned lock word (qxbase/Wait.hpp: version << 2, a sleepers bit and a lock bit).
// A transaction samples the clock when it
// starts, reads a variable only when its version is not newer than that sample (so every
// read of one run belongs to one consistent state), buffers its writes, and commits by
// locking the variables it writes, advancing the clock, checking that nothing it read has
// changed, publishing the writes and unlocking them with the new version. A read of a newer
// or changed variable is a conflict: the log is discarded and the body runs again. An
// exception from the body discards the log (no variable changes) and propagates. Running
// a transaction inside another one (a nested atomically, or one of the one-variable
// operations inside a body) is a broken contract.
//
// A body may run more than once, so it must have no effects besides its TVar reads and
// writes; it must not swallow every exception either (a conflict unwinds the body as an
// exception of an internal type).
//
// Failures (a throwing copy or move of T, a failed allocation, a throwing body or function)
// change no variable and leave no lock held: every lock is released by a guard, and a commit
// or a one-variable write does everything that can throw before it takes its first lock. As
// in IORef, a T whose move may throw is kept evaluated in a cell of its own (made when it is
// written), so publishing moves only pointers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Fn.hpp"
#include "qxbase/IO.hpp"
#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/RefCount.hpp"
#include "qxbase/Types.hpp"
#include "qxbase/Wait.hpp"

namespace base {

namespace detail {

class TVarBase : public RefCounted {
 public:
  TVarBase() = default;
  TVarBase(const TVarBase&) = delete;
  TVarBase& operator=(const TVarBase&) = delete;
  virtual ~TVarBase();
  // versionWord(version) | sleepers | locked. The lock bit also guards the content.
  mutable std::atomic<std::uint64_t> word{0};
};

// The version a lock word holds, and the unlocked word of a version.
constexpr std::uint64_t versionOf(std::uint64_t word) noexcept { return word >> 2; }
constexpr std::uint64_t versionWord(std::uint64_t version) noexcept { return version << 2; }

// A buffered write: publish() swaps the pending value into the variable (its lock held) and
// keeps the old content, which is released with the entry, after the lock is dropped. The
// pending value is in the stored form (holdInCell), so publishing cannot throw.
class TxWrite {
 public:
  TxWrite(Ref<TVarBase> v, bool runs) noexcept : var(std::move(v)), destroyRunsCode(runs) {}
  virtual ~TxWrite();
  virtual void publish() noexcept = 0;
  Ref<TVarBase> var;
  // Whether destroying the entry may run a caller's code inline (the destructor of a value
  // held in place; a cell is released through the queue).
  bool destroyRunsCode;
};

struct TxRead {
  Ref<TVarBase> var;
  std::uint64_t version;
};

class Transaction {
 public:
  // The pending write of v in this run, or null.
  TxWrite* findWrite(const TVarBase* v) const noexcept {
    for (const auto& w : writes_)
      if (w->var.get() == v) return w.get();
    return nullptr;
  }
  void addWrite(std::unique_ptr<TxWrite> w) { writes_.push_back(std::move(w)); }
  // Locks v for a read that belongs to this run's state and returns its word (unlocked
  // form), for a WordGuard to take over; a conflict when v is newer than that state.
  std::uint64_t lockForRead(const TVarBase& v);
  // Records a read of v (unlocked again) that saw `word`.
  void recordRead(const TVarBase& v, std::uint64_t word);

  // Used by the runtime only.
  void begin() noexcept;
  bool commit();
  // Empties the log and only then releases what it held: the destructors released may run
  // transactions of their own on this thread.
  void clear() noexcept;
  // Waits for the lock that ended the last run, if one did (held by another committer
  // longer than a moment); tells whether there was one. A lock this thread holds itself is
  // the broken contract of qxbase/Wait.hpp.
  bool waitForBlockingLock();
  bool doomed = false;

 private:
  bool validate() noexcept;
  void unlockWrites(std::size_t n, bool committed, std::uint64_t version) noexcept;
  // Locks w within a moment's spin; else records it as the lock to wait for and fails.
  bool lockWithin(const TVarBase& v, std::uint64_t& seen) noexcept;
  std::uint64_t readVersion_ = 0;
  Ref<TVarBase> blockedOn_;  // a variable whose held lock ended the run
  std::vector<TxRead> reads_;
  std::vector<std::unique_ptr<TxWrite>> writes_;
  // The words of the written variables as the commit locked them, and their frames on this
  // thread's record of held words while the writes are published.
  struct LockedWord {
    std::uint64_t seen = 0;
    HeldWord held{};
  };
  std::vector<LockedWord> lockedWords_;
};

// The transaction running on this thread: raises the broken contract when there is none.
Transaction& requireTransaction();
// Raises the broken contract of a transaction started inside another one.
void requireNoTransaction();
// Advances the global clock and returns the new version.
std::uint64_t tick() noexcept;
// Marks the running one-variable operation of this thread (no body, but no transaction may
// start inside its function either).
class OneVariableScope {
 public:
  OneVariableScope();
  ~OneVariableScope();
  OneVariableScope(const OneVariableScope&) = delete;
  OneVariableScope& operator=(const OneVariableScope&) = delete;
};
// Waits before the next attempt of a run that met a conflict, longer after each one.
void backoff(unsigned attempt) noexcept;
// Runs body(ctx) as a transaction until it commits; rethrows the body's exceptions.
void runAtomically(void* ctx, void (*body)(void*));

}  // namespace detail

template <class T>
class TVar {
  struct Node final : detail::TVarBase {
    explicit Node(Lazy<T> v) : value(std::move(v)) { detail::holdInCell(value); }
    Lazy<T> value;  // in the stored form (detail::holdInCell)
  };
  struct Write final : detail::TxWrite {
    // x is in the stored form.
    Write(Ref<detail::TVarBase> v, Lazy<T> x)
        : TxWrite(std::move(v), !std::is_trivially_destructible_v<T>), pending(std::move(x)) {}
    void publish() noexcept override {
      detail::swapContent(static_cast<Node&>(*var).value, pending);
    }
    Lazy<T> pending;
  };

 public:
  using value_type = T;

  explicit TVar(Lazy<T> initial) : node_(Ref<Node>::make(std::move(initial))) {}

  // ---- Inside a transaction body --------------------------------------------------------

  Lazy<T> read() const {
    detail::Transaction& tx = detail::requireTransaction();
    if (detail::TxWrite* w = tx.findWrite(node_.get())) return static_cast<Write*>(w)->pending;
    std::optional<Lazy<T>> x;
    std::uint64_t word;
    {
      detail::ContentGuard<T> g(node_->word, tx.lockForRead(*node_));
      x.emplace(node_->value);
      word = g.seen();
    }
    tx.recordRead(*node_, word);
    return *std::move(x);
  }

  void write(Lazy<T> x) const {
    detail::Transaction& tx = detail::requireTransaction();
    detail::holdInCell(x);
    if (detail::TxWrite* w = tx.findWrite(node_.get())) {
      static_cast<Write*>(w)->pending = std::move(x);
      return;
    }
    tx.addWrite(std::make_unique<Write>(Ref<detail::TVarBase>(node_), std::move(x)));
  }

  // ---- One-variable transactions, outside any transaction -------------------------------

  Lazy<T> readIO() const {
    detail::requireNoTransaction();
    detail::ContentGuard<T> g(node_->word);
    return node_->value;
  }

  void writeIO(Lazy<T> x) const {
    detail::requireNoTransaction();
    detail::holdInCell(x);
    {
      detail::ContentGuard<T> g(node_->word);
      detail::swapContent(node_->value, x);
      g.unlockAs(detail::versionWord(detail::tick()));
    }
    // x now holds the old content, released here outside the lock.
  }

  template <class F>
    requires(std::is_invocable_r_v<T, F&, const T&>)
  Lazy<T> modifyIO(F f)
  const {
    detail::requireNoTransaction();
    using Cell = detail::ApplyCell<T, T, std::decay_t<F>>;
    auto* cell = new Cell(std::move(f));
    Lazy<T> installed = Lazy<T>::fromCell(Ref<detail::LazyCell<T>>::adopt(cell));
    Lazy<T> keep = installed;
    {
      detail::ContentGuard<T> g(node_->word);
      cell->setArgument(std::move(node_->value));
      node_->value = std::move(keep);
      g.unlockAs(detail::versionWord(detail::tick()));
    }
    return installed;
  }

  template <class F>
    requires(std::is_invocable_r_v<T, F&, const T&>)
  void modifyStrictIO(F f) const {
    detail::requireNoTransaction();
    for (unsigned attempt = 0;; ++attempt) {
      std::uint64_t seen;
      std::optional<Lazy<T>> old;
      {
        detail::ContentGuard<T> g(node_->word);
        old.emplace(node_->value);
        seen = g.seen();
      }
      std::optional<Lazy<T>> next;
      {
        detail::OneVariableScope scope;
        next.emplace(Lazy<T>(std::invoke(f, old->force())));
      }
      detail::holdInCell(*next);
      if (installIfUnchanged(seen, *next)) return;
      detail::backoff(attempt);
    }
  }

  friend bool operator==(const TVar& a, const TVar& b) noexcept {
    return a.node_.get() == b.node_.get();
  }
  const void* id() const noexcept { return node_.get(); }

 private:
  // Installs x (in the stored form) when the variable still has version `seen` (waiting out
  // short holds of its lock); false when another writer committed in between. x then holds
  // the old content.
  bool installIfUnchanged(std::uint64_t seen, Lazy<T>& x) const {
    std::atomic<std::uint64_t>& w = node_->word;
    std::uint64_t cur;
    for (;;) {
      cur = w.load(std::memory_order_relaxed);
      if (detail::versionOf(cur) != detail::versionOf(seen)) return false;
      if (!(cur & detail::lockedBit)) {
        if (w.compare_exchange_weak(cur, cur | detail::lockedBit, std::memory_order_acquire,
                                    std::memory_order_relaxed))
          break;
        continue;
      }
      detail::waitForUnlock(w);
    }
    detail::ContentGuard<T> g(w, cur);
    detail::swapContent(node_->value, x);
    g.unlockAs(detail::versionWord(detail::tick()));
    return true;
  }

  Ref<Node> node_;
};

template <class T>
class STM {
 public:
  using value_type = T;

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, STM> && std::is_invocable_r_v<T, F&>)
  explicit STM(F&& f) : body_(std::forward<F>(f)) {}

  static STM pure(T x) {
    return STM([x = std::move(x)]() -> T { return x; });
  }

  // Runs the body as a step of the transaction running on this thread (a broken contract
  // outside one).
  T run() const {
    detail::requireTransaction();
    return body_();
  }

 private:
  template <class U>
  friend IO<U> atomically(STM<U> s);
  Fn<T()> body_;
};

template <class T>
STM<Lazy<T>> readTVar(TVar<T> v) {
  return STM<Lazy<T>>([v = std::move(v)] { return v.read(); });
}
template <class T>
STM<Unit> writeTVar(TVar<T> v, Lazy<T> x) {
  return STM<Unit>([v = std::move(v), x = std::move(x)] {
    v.write(x);
    return unit;
  });
}

template <class T>
IO<T> atomically(STM<T> s) {
  return IO<T>([s = std::move(s)]() -> T {
    struct Ctx {
      const Fn<T()>* body;
      std::optional<T> result;
    } ctx{&s.body_, std::nullopt};
    detail::runAtomically(&ctx, [](void* p) {
      auto* c = static_cast<Ctx*>(p);
      c->result.emplace((*c->body)());
    });
    return *std::move(ctx.result);
  });
}

}  // namespace base
