#include "qxbase/Lazy.hpp"

#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Wait.hpp"

namespace base::detail {

LazyCellBase::~LazyCellBase() = default;

void forcedMovedFrom() { raise("base::Lazy: a moved-from deferred value was forced"); }

// The prerequisite link is read by forcing threads while its owner may drop it, so both
// sides go through a short lock and readers hold their own reference. Only the link's pointer
// moves under the lock (no caller's code runs there), so the lock is not on the thread's
// record.
Ref<LazyCellBase> LazyCellBase::takePre() noexcept {
  Ref<LazyCellBase> p;
  {
    WordGuard<std::uint32_t, false> g(preLock_);
    p.swap(pre_);
  }
  return p;
}

Ref<LazyCellBase> LazyCellBase::peekPre() const noexcept {
  WordGuard<std::uint32_t, false> g(preLock_);
  return pre_;
}

bool LazyCellBase::claim() noexcept {
  std::uint32_t s = Pending;
  if (!state_.compare_exchange_strong(s, Running, std::memory_order_acq_rel)) return false;
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  return true;
}

// Settles the cell, then drops its computation and the prerequisite link. The value (or the
// failure) is published first, and sleepers are woken, so that what the computation captured
// finds the cell settled when its destructor reads it: not running on this thread, which
// would be the broken contract of a value forced inside its own computation. Once the cell
// is settled no other thread touches the computation, and threads that see it settled may
// drop their references at once; the cell stays alive through the reference of the thread
// that forced it (the caller's value, or a frame of the forcing loop), which outlives this
// call.
void LazyCellBase::finish(std::uint8_t result) noexcept {
  if (state_.exchange(result, std::memory_order_release) & Sleepers) wakeAll(state_);
  if (thunkRunsCode_)
    dropThunkAsRelease();
  else
    dropThunk();
  if (hasPre_) takePre();
}

// The computation (and what it captured) is dropped as a release of its own: a captured value
// whose destructor forces another such cell, which drops a value that forces the next, and so
// on, then forces each link after the one before has returned, never one inside another.
// Forced inside a destructor of a node being freed, the cell leaves its computation to the
// release that runs that destructor, and is kept until then.
void LazyCellBase::dropThunkAsRelease() noexcept {
  if (!releaseRunning()) {
    destroyIteratively(this, [](void* p) noexcept { static_cast<LazyCellBase*>(p)->dropThunk(); });
    return;
  }
  base::retain(this);
  destroyIteratively(this, [](void* p) noexcept {
    auto* c = static_cast<LazyCellBase*>(p);
    c->dropThunk();
    base::release(c);
  });
}

// Spins a moment, then sleeps until the cell, running on another thread, is settled. False
// when the wait closes a circle of threads (the cell waits, through them, for what this
// thread holds): then nothing will settle it.
bool LazyCellBase::waitSettled() noexcept {
  if (spinUntil([this] { return settled(); })) return true;
  Sleep sleep(Awaited{this, 0, &LazyCellBase::heldBy});
  for (;;) {
    std::uint32_t s = state_.load(std::memory_order_relaxed);
    if (s != Running && s != (Running | Sleepers)) return true;
    // The running thread wakes the sleepers only when it finds the mark as it settles.
    if (s == Running &&
        !state_.compare_exchange_weak(s, Running | Sleepers, std::memory_order_relaxed,
                                      std::memory_order_relaxed))
      continue;
    if (!sleep.sleepWhile(state_, std::uint32_t{Running | Sleepers})) return false;
  }
}

// A cell is held by the thread computing it.
bool LazyCellBase::heldBy(const Awaited& a, const Sleeper& t) noexcept {
  const auto* c = static_cast<const LazyCellBase*>(a.what);
  const std::uint32_t s = c->state_.load(std::memory_order_acquire);
  return (s == Running || s == (Running | Sleepers)) &&
         c->owner_.load(std::memory_order_relaxed) == t.id;
}

void LazyCellBase::fail(std::exception_ptr e) noexcept {
  error_ = std::move(e);
  finish(Failed);
}

LazyCellBase* LazyCellBase::advance() noexcept {
  LazyCellBase* need = nullptr;
  try {
    need = step();
  } catch (...) {
    fail(std::current_exception());
    return nullptr;
  }
  if (!need) finish(Done);
  return need;
}

namespace {
bool runningHere(const std::atomic<std::thread::id>& owner) noexcept {
  return owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
constexpr const char* reentrantText =
    "base::Lazy: a deferred value was forced from inside its own computation";
}  // namespace

// The prerequisite while it is not settled, unless it is running on this thread (forcing it
// from its own computation: the cell's step meets that broken contract).
Ref<LazyCellBase> LazyCellBase::unsettledPrerequisite() const noexcept {
  Ref<LazyCellBase> p = peekPre();
  if (p) {
    const std::uint32_t s = p->state_.load(std::memory_order_acquire);
    if (s == Done || s == Failed || (s != Pending && runningHere(p->owner_))) p.reset();
  }
  return p;
}

// Cells are evaluated from an explicit stack on the heap: a cell's unsettled prerequisite, or
// the cell one of its steps asked for, goes on top and is evaluated (or waited for) first; a
// claimed cell resumes its steps once what it waits on is settled. So no computation
// recurses down a chain, however long.
//
// A cell is claimed only once its prerequisite is settled. A thread that would claim it
// earlier would hold it while it waits, and a chain of threads, each waiting for the cell
// the one before holds, would hand the work down one wake-up at a time; a thread that finds
// the cell still pending instead evaluates it itself as soon as the prerequisite is there.
void LazyCellBase::evaluate() {
  // The common case: nothing to wait on and a computation of one step.
  LazyCellBase* first = nullptr;
  if (!hasPre_ || !unsettledPrerequisite()) {
    if (claim()) {
      first = advance();
      if (!first) return;
    }
  }
  enum Why : std::uint8_t { Asked, Prerequisite, Needed };
  struct Frame {
    Ref<LazyCellBase> cell;
    Why why;
    bool claimed;  // this loop runs the cell's steps
  };
  std::vector<Frame> stack;
  try {
    stack.push_back({Ref<LazyCellBase>::share(this), Asked, first != nullptr});
    if (first) stack.push_back({Ref<LazyCellBase>::share(first), Needed, false});
    while (!stack.empty()) {
      Frame& f = stack.back();
      LazyCellBase* c = f.cell.get();
      if (!f.claimed) {
        const std::uint32_t s = c->state_.load(std::memory_order_acquire);
        if (s == Done || s == Failed) {
          stack.pop_back();
          continue;
        }
        if (s != Pending) {  // running, perhaps with sleepers
          if (!runningHere(c->owner_)) {
            if (c->waitSettled()) continue;
            // The cell waits, through a circle of other threads, for what this thread holds:
            // it depends on itself as surely as one running here. A prerequisite is raised
            // here, since the cell above is not claimed and would only wait for it again.
            if (f.why == Prerequisite) raise(reentrantText);
          }
          // Running on this thread, further down the C++ stack or below in this one (or
          // waiting for it in a circle).
          if (f.why == Asked) raise(reentrantText);
          if (f.why == Prerequisite) {
            // The cell above forces it itself and meets the broken contract there.
            stack.pop_back();
            continue;
          }
          std::exception_ptr e;
          try {
            raise(reentrantText);
          } catch (...) {
            e = std::current_exception();
          }
          stack.pop_back();
          stack.back().cell->fail(std::move(e));
          stack.pop_back();
          continue;
        }
        if (c->hasPre_) {
          if (Ref<LazyCellBase> p = c->unsettledPrerequisite()) {
            stack.push_back({std::move(p), Prerequisite, false});
            continue;
          }
        }
        if (!c->claim()) continue;  // another thread took it first: look again
        f.claimed = true;
      }
      LazyCellBase* need = c->advance();
      if (!need) {
        stack.pop_back();
        continue;
      }
      stack.push_back({Ref<LazyCellBase>::share(need), Needed, false});
    }
  } catch (...) {
    // Only growing the stack or the broken contract get here: no cell this loop claimed
    // may stay running.
    for (Frame& f : stack)
      if (f.claimed) f.cell->fail(std::current_exception());
    if (first && stack.empty()) fail(std::current_exception());
    throw;
  }
}

void LazyCellBase::force() {
  if (!settled()) evaluate();
  if (state_.load(std::memory_order_acquire) == Failed) std::rethrow_exception(error_);
}

}  // namespace base::detail
