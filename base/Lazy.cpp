#include "base/Lazy.hpp"

#include <vector>

#include "base/Error.hpp"

namespace base::detail {

LazyCellBase::~LazyCellBase() = default;

void forcedMovedFrom() { raise("base::Lazy: a moved-from deferred value was forced"); }

namespace {
struct SpinGuard {
  std::atomic<bool>& f;
  explicit SpinGuard(std::atomic<bool>& flag) : f(flag) {
    while (f.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  ~SpinGuard() { f.store(false, std::memory_order_release); }
};
}  // namespace

// The prerequisite link is read by forcing threads while its owner may drop it, so both
// sides go through a small lock and readers hold their own reference.
Ref<LazyCellBase> LazyCellBase::takePre() noexcept {
  Ref<LazyCellBase> p;
  {
    SpinGuard g(preLock_);
    p.swap(pre_);
  }
  return p;
}

Ref<LazyCellBase> LazyCellBase::peekPre() const noexcept {
  SpinGuard g(preLock_);
  return pre_;
}

void LazyCellBase::evaluateOnce() {
  std::uint8_t s = Pending;
  if (state_.compare_exchange_strong(s, Running, std::memory_order_acq_rel)) {
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    std::uint8_t result = Done;
    try {
      run();
    } catch (...) {
      error_ = std::current_exception();
      result = Failed;
    }
    dropThunk();
    if (hasPre_) takePre();
    state_.store(result, std::memory_order_release);
    state_.notify_all();
    return;
  }
  if (s == Running) {
    if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id())
      raise("base::Lazy: a deferred value was forced from inside its own computation");
    while ((s = state_.load(std::memory_order_acquire)) == Running) state_.wait(Running);
  }
}

void LazyCellBase::force() {
  Ref<LazyCellBase> p = hasPre_ ? peekPre() : Ref<LazyCellBase>();
  if (p && !p->settled()) {
    // Collect the pending prerequisites and evaluate them deepest first: each then finds
    // its own prerequisite already evaluated, so no computation recurses down the chain.
    std::vector<Ref<LazyCellBase>> chain;
    while (p && p->state_.load(std::memory_order_acquire) == Pending) {
      Ref<LazyCellBase> next = p->peekPre();
      chain.push_back(std::move(p));
      p = std::move(next);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->evaluateOnce();
    // Release the chain from the top down so each cell is freed without recursion.
    for (auto& c : chain) c.reset();
  }
  evaluateOnce();
  if (state_.load(std::memory_order_acquire) == Failed) std::rethrow_exception(error_);
}

}  // namespace base::detail
