#include "qxbase/STM.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "qxbase/Error.hpp"
#include "qxbase/ThreadEnd.hpp"
#include "qxbase/Wait.hpp"

namespace base::detail {

namespace {

// The global version clock: one per process, since it lives in this library.
std::atomic<std::uint64_t> versionClock{0};

// What runs on this thread: the transaction, and how many one-variable operations are
// applying their function.
struct Running {
  Transaction* transaction = nullptr;
  unsigned oneVariable = 0;
};
constinit thread_local Running running;

// The thread's spare log: a run takes it and gives it back emptied, so that the buffers of a
// thread's runs are allocated once. Plain data, so it stays usable while the thread's
// thread-local objects (and, in the main thread, static objects) are destroyed: a
// destructor there may run transactions. The spare itself is freed at the thread's end, by
// the library's key (endSpareLog), however late the thread's first run came; runs after that
// point each use a log of their own. On the main thread, which runs no key destructors, the
// same end runs from an exit handler (qxbase/ThreadEnd.hpp).
struct SpareLog {
  Transaction* log = nullptr;
  bool armed = false;  // the key frees the spare at the thread's end
  bool ended = false;  // it did: no spare is kept any more
};
constinit thread_local SpareLog spareLog;

void endSpareLog(void*) noexcept {
  spareLog.ended = true;
  delete std::exchange(spareLog.log, nullptr);  // emptied when it was given back
}

// Arms the key that frees the spare at the thread's end, once per thread; false when no key
// can be had (the thread then keeps no spare).
[[gnu::noinline]] bool armSpareLogEnd() noexcept {
  static ThreadEndKey key(&endSpareLog);
  spareLog.armed = key.arm(&spareLog);
  return spareLog.armed;
}

// The log of one run: the thread's spare, or a new one that becomes the spare when the run
// ends. Another run may start while this one holds the spare (a destructor released with
// this run's log, or between its attempts): it makes a log of its own, and whichever ends
// last finds the spare's place taken and frees its log. After the thread's end a run's log
// is its own, on the stack.
class LogLease {
 public:
  LogLease() : log_(std::exchange(spareLog.log, nullptr)) {
    if (log_ != nullptr) return;
    // The first run on the thread arms the end that frees the spare.
    if (spareLog.ended || (!spareLog.armed && !armSpareLogEnd())) {
      log_ = &own_.emplace();
      return;
    }
    log_ = new Transaction;
  }
  LogLease(const LogLease&) = delete;
  LogLease& operator=(const LogLease&) = delete;
  // Releases the log when the run ends, however it ends (after the run's mark is gone).
  ~LogLease() {
    log_->clear();
    if (own_) return;
    if (!spareLog.ended && spareLog.log == nullptr)
      spareLog.log = log_;
    else
      delete log_;
  }
  Transaction& log() const noexcept { return *log_; }

 private:
  Transaction* log_;
  std::optional<Transaction> own_;
};

// Unwinds a body whose run cannot commit. Not a std::exception, so that a body's handlers
// for ordinary failures let it pass.
struct TxConflict {};

[[noreturn]] void conflict(Transaction& tx) {
  tx.doomed = true;
  throw TxConflict{};
}

}  // namespace

// A run that met a conflict tries again at once the first times, then after a pause that
// doubles each time, spun while it is short and slept once it would cost more than a wake-up:
// the commits it conflicted with have finished, so there is no thread to wait for.
void backoff(unsigned attempt) noexcept {
  if (attempt < 2) return;
  if (attempt < 10) {
    for (unsigned i = 0, n = 1u << attempt; i < n; ++i) cpuRelax();
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(1u << std::min(attempt - 10, 10u)));
}

TVarBase::~TVarBase() = default;
TxWrite::~TxWrite() = default;

Transaction& requireTransaction() {
  Transaction* tx = running.transaction;
  if (tx == nullptr) raise("base::STM: a transaction step was run outside atomically");
  return *tx;
}

void requireNoTransaction() {
  const Running& r = running;
  if (r.transaction != nullptr || r.oneVariable != 0)
    raise("base::atomically: a transaction was started inside another transaction");
}

std::uint64_t tick() noexcept { return versionClock.fetch_add(1, std::memory_order_acq_rel) + 1; }

OneVariableScope::OneVariableScope() { ++running.oneVariable; }
OneVariableScope::~OneVariableScope() { --running.oneVariable; }

void Transaction::begin() noexcept {
  readVersion_ = versionClock.load(std::memory_order_acquire);
  doomed = false;
}

// Releasing the log runs caller code (the destructors of the old contents of written
// variables, of pending values, of variables made in a body whose last reference was a read
// entry), and that code may run a transaction of its own on this thread. So the log is moved
// out first: this object is empty and ready for a new run before anything is released, and
// what is released is reached by no one else. The emptied buffers come back afterwards,
// unless a run in between left larger ones.
void Transaction::clear() noexcept {
  std::vector<TxRead> reads;
  std::vector<std::unique_ptr<TxWrite>> writes;
  Ref<TVarBase> blocked;
  reads.swap(reads_);
  writes.swap(writes_);
  blocked.swap(blockedOn_);
  lockedWords_.clear();
  reads.clear();
  // The entries (with the old contents of the written variables, held inline) are freed as
  // releases, each entry a node: a content whose destructor runs a transaction that drops the
  // next such content, and so on, runs each after the one before has returned, never one
  // inside another. Inside a destructor of a node being freed, they go to that release's
  // queue. Entries whose destruction runs no caller's code are freed directly.
  if (std::any_of(writes.begin(), writes.end(), [](const auto& w) { return w->destroyRunsCode; }))
    for (auto& w : writes)
      destroyIteratively(w.release(), [](void* p) noexcept { delete static_cast<TxWrite*>(p); });
  writes.clear();
  blocked.reset();
  if (reads_.empty() && reads_.capacity() < reads.capacity()) reads_.swap(reads);
  if (writes_.empty() && writes_.capacity() < writes.capacity()) writes_.swap(writes);
}

// A lock held longer than a moment's spin ends the run: the lock is waited for (asleep) before
// the next one, with nothing of this run held. Waiting while holding a read's place, or a
// commit's locks taken in no fixed order, could deadlock.
std::uint64_t Transaction::lockForRead(const TVarBase& v) {
  std::uint64_t seen = 0;
  bool newer = false;
  const bool locked = spinUntil([&] {
    std::uint64_t cur = v.word.load(std::memory_order_relaxed);
    if (versionOf(cur) > readVersion_) return newer = true;
    if (cur & lockedBit) return false;
    seen = cur;
    return v.word.compare_exchange_weak(cur, cur | lockedBit, std::memory_order_acquire,
                                        std::memory_order_relaxed);
  });
  if (newer) conflict(*this);
  if (!locked) {
    // Held by this thread itself (a copy or move of the variable's content, under its lock,
    // ran this transaction): a run that gave up and waited would meet it again for ever.
    if (heldHere(&v.word)) usedUnderOwnLock();
    blockedOn_ = Ref<TVarBase>::share(const_cast<TVarBase*>(&v));
    conflict(*this);
  }
  return seen;
}

bool Transaction::lockWithin(const TVarBase& v, std::uint64_t& seen) noexcept {
  if (spinUntil([&] {
        std::uint64_t cur = v.word.load(std::memory_order_relaxed);
        seen = cur;
        return !(cur & lockedBit) &&
               v.word.compare_exchange_weak(cur, cur | lockedBit, std::memory_order_acquire,
                                            std::memory_order_relaxed);
      }))
    return true;
  blockedOn_ = Ref<TVarBase>::share(const_cast<TVarBase*>(&v));
  return false;
}

bool Transaction::waitForBlockingLock() {
  if (!blockedOn_) return false;
  waitForUnlock(blockedOn_->word);
  blockedOn_.reset();
  return true;
}

void Transaction::recordRead(const TVarBase& v, std::uint64_t word) {
  reads_.push_back({Ref<TVarBase>::share(const_cast<TVarBase*>(&v)), versionOf(word)});
}

bool Transaction::validate() noexcept {
  for (const TxRead& r : reads_) {
    std::uint64_t seen = 0;
    bool mine = false;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
      if (writes_[i]->var.get() == r.var.get()) {
        seen = lockedWords_[i].seen;
        mine = true;
        break;
      }
    }
    if (!mine) {
      // Another thread may hold the lock for a moment (a reader copying the content, or a
      // committer that will either change the version or leave it as it was).
      std::uint64_t cur = 0;
      if (!spinUntil([&] {
            cur = r.var->word.load(std::memory_order_acquire);
            return !(cur & lockedBit);
          })) {
        blockedOn_ = r.var;
        return false;
      }
      seen = cur;
    }
    if (versionOf(seen) != r.version) return false;
  }
  return true;
}

void Transaction::unlockWrites(std::size_t n, bool committed, std::uint64_t version) noexcept {
  for (std::size_t i = 0; i < n; ++i)
    unlockWord(writes_[i]->var->word, committed ? versionWord(version) : lockedWords_[i].seen);
}

bool Transaction::commit() {
  if (writes_.empty()) return true;  // every read belonged to the state at the start
  // All that can fail comes first: the pending values are in the stored form already (made
  // by write), and this is the commit's only allocation.
  lockedWords_.resize(writes_.size());
  // Releases the locks taken so far: with the new version once the writes are published,
  // else as they were.
  struct Locks {
    Transaction& tx;
    std::size_t held = 0;
    bool published = false;
    std::uint64_t version = 0;
    ~Locks() { tx.unlockWrites(held, published, version); }
  } locks{*this};
  for (; locks.held < writes_.size(); ++locks.held)
    if (!lockWithin(*writes_[locks.held]->var, lockedWords_[locks.held].seen)) return false;
  const std::uint64_t version = tick();
  // With no other commit since the start, nothing read can have changed.
  if (version != readVersion_ + 1 && !validate()) return false;
  // Publishing moves contents under the locks (T's noexcept moves: a caller's code): the
  // locks are on this thread's record meanwhile, like those of a variable's own guard.
  for (std::size_t i = 0; i < writes_.size(); ++i) {
    lockedWords_[i].held = {&writes_[i]->var->word, heldWords};
    heldWords = &lockedWords_[i].held;
  }
  for (const auto& w : writes_) w->publish();
  heldWords = lockedWords_.front().held.below;
  locks.published = true;
  locks.version = version;
  return true;
}

// A run is marked on the thread (running.transaction) only while its body runs and it
// commits. Its log is released with nothing marked: after the run, and also between
// attempts. The values a failed attempt's log releases (the values its body wrote, variables
// it made, a variable that another thread's commit dropped and its read entry held last) may
// run transactions of their own there, as after the run, rather than meet the broken
// contract of a nested transaction: the failed attempt is over and the next has not begun, and
// whether an attempt fails depends on other threads, so a destructor that may run a
// transaction after a run may as well run it there (as between the attempts of
// modifyStrictIO). Such a transaction runs with a log of its own (LogLease), and the next
// attempt begins afresh; a step (tv.read()) there raises the broken contract of a step outside
// a transaction instead of entering the next attempt's log.
void runAtomically(void* ctx, void (*body)(void*)) {
  requireNoTransaction();
  const LogLease lease;
  Transaction& tx = lease.log();
  for (unsigned attempt = 0;; ++attempt) {
    {
      struct Marked {
        Marked(Transaction& t) { running.transaction = &t; }
        ~Marked() { running.transaction = nullptr; }
      } marked(tx);
      tx.begin();
      bool failed = false;
      try {
        body(ctx);
      } catch (const TxConflict&) {
        failed = true;
      } catch (...) {
        // A body that swallowed a conflict and then failed ran on a state it could not keep.
        if (!tx.doomed) throw;
        failed = true;
      }
      if (!failed && !tx.doomed && tx.commit()) return;
    }
    if (!tx.waitForBlockingLock()) backoff(attempt);
    tx.clear();
  }
}

}  // namespace base::detail
