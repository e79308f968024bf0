#include "qxbase/STM.hpp"

#include <thread>

#include "qxbase/Error.hpp"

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
thread_local Running running;

// Unwinds a body whose run cannot commit. Not a std::exception, so that a body's handlers
// for ordinary failures let it pass.
struct TxConflict {};

[[noreturn]] void conflict(Transaction& tx) {
  tx.doomed = true;
  throw TxConflict{};
}

// How long a reader or committer waits for a lock held by another committer before it gives
// up its run: commits hold their locks for a few instructions per variable.
constexpr unsigned lockPatience = 256;

bool lockWithin(std::atomic<std::uint64_t>& w, std::uint64_t& seen) noexcept {
  for (unsigned round = 0; round < lockPatience; ++round) {
    std::uint64_t cur = w.load(std::memory_order_relaxed);
    if (!(cur & 1) && w.compare_exchange_weak(cur, cur | 1, std::memory_order_acquire,
                                              std::memory_order_relaxed)) {
      seen = cur;
      return true;
    }
    spinPause(round);
  }
  return false;
}

}  // namespace

void backoff(unsigned attempt) noexcept {
  if (attempt >= 12) {
    std::this_thread::yield();
    return;
  }
  for (unsigned i = 0, n = 1u << attempt; i < n; ++i) spinPause(0);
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

void Transaction::clear() noexcept {
  reads_.clear();
  writes_.clear();
  lockedWords_.clear();
}

std::uint64_t Transaction::lockForRead(const TVarBase& v) {
  for (unsigned round = 0;; ++round) {
    std::uint64_t cur = v.word.load(std::memory_order_relaxed);
    if ((cur >> 1) > readVersion_) conflict(*this);
    if (!(cur & 1) && v.word.compare_exchange_weak(cur, cur | 1, std::memory_order_acquire,
                                                   std::memory_order_relaxed))
      return cur;
    if (round >= lockPatience) conflict(*this);
    spinPause(round);
  }
}

void Transaction::recordRead(const TVarBase& v, std::uint64_t word) {
  reads_.push_back({Ref<TVarBase>::share(const_cast<TVarBase*>(&v)), word >> 1});
}

bool Transaction::validate() const noexcept {
  for (const TxRead& r : reads_) {
    std::uint64_t seen = 0;
    bool mine = false;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
      if (writes_[i]->var.get() == r.var.get()) {
        seen = lockedWords_[i];
        mine = true;
        break;
      }
    }
    if (!mine) {
      // Another thread may hold the lock for a moment (a reader copying the content, or a
      // committer that will either change the version or leave it as it was).
      std::uint64_t cur = r.var->word.load(std::memory_order_acquire);
      for (unsigned round = 0; (cur & 1) && round < lockPatience; ++round) {
        spinPause(round);
        cur = r.var->word.load(std::memory_order_acquire);
      }
      if (cur & 1) return false;
      seen = cur;
    }
    if ((seen >> 1) != r.version) return false;
  }
  return true;
}

void Transaction::unlockWrites(std::size_t n, bool committed, std::uint64_t version) noexcept {
  for (std::size_t i = 0; i < n; ++i)
    unlockWord(writes_[i]->var->word, committed ? version << 1 : lockedWords_[i]);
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
    if (!lockWithin(writes_[locks.held]->var->word, lockedWords_[locks.held])) return false;
  const std::uint64_t version = tick();
  // With no other commit since the start, nothing read can have changed.
  if (version != readVersion_ + 1 && !validate()) return false;
  for (const auto& w : writes_) w->publish();
  locks.published = true;
  locks.version = version;
  return true;
}

void runAtomically(void* ctx, void (*body)(void*)) {
  requireNoTransaction();
  static thread_local Transaction tx;
  struct Scope {
    Scope() { running.transaction = &tx; }
    ~Scope() {
      running.transaction = nullptr;
      tx.clear();
    }
  } scope;
  for (unsigned attempt = 0;; ++attempt) {
    tx.clear();
    tx.begin();
    try {
      body(ctx);
    } catch (const TxConflict&) {
      backoff(attempt);
      continue;
    } catch (...) {
      // A body that swallowed a conflict and then failed ran on a state it could not keep.
      if (tx.doomed) {
        backoff(attempt);
        continue;
      }
      throw;
    }
    if (!tx.doomed && tx.commit()) return;
    backoff(attempt);
  }
}

}  // namespace base::detail
