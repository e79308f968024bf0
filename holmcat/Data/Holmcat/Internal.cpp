#include "Data/Holmcat/Internal/Core.hpp"

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "qxbase/ThreadEnd.hpp"

namespace Data::Holmcat::Internal::detail {
namespace {
base::CallSite site(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "holmcat", "Data.Holmcat.Internal", "./Data/Holmcat/Internal", line, startCol,
      line,    endCol};
}
// What the thread gives back at its end: the credit of its biased run (threadPieces) and its
// spare walk stack, a cleared stack that the thread's next walk reuses. Plain data, so that it
// stays usable while the thread's thread-local objects (and, on the main thread, static
// objects) are destroyed; the stack is made in place when the thread first gives one back.
struct ThreadEnd {
  alignas(std::vector<WalkItem>) unsigned char stack[sizeof(std::vector<WalkItem>)] = {};
  bool stackMade = false;   // `stack` holds a vector
  bool stackTaken = false;  // a walk has it
  bool armed = false;       // the key runs endThread at the thread's end
  bool ended = false;       // it ran: walks use stacks of their own, runs are counted plainly
};
constinit thread_local ThreadEnd threadEnd;

std::vector<WalkItem>& spareStack(ThreadEnd& t) noexcept {
  return *std::launder(reinterpret_cast<std::vector<WalkItem>*>(t.stack));
}

// Larger stacks are released rather than kept for the next walk.
constexpr std::size_t keptWalkStack = std::size_t(1) << 22;

// Owner marks are never reused, unlike thread ids.
std::atomic<std::uint64_t> lastOwnerToken{0};

// At the thread's end, from the library's key (after the thread's thread-local objects,
// however late its first run or walk came): gives back the credit, then frees the spare walk
// stack. A run made after that (by the destructor of an element of the run whose credit goes
// back here, or by a later key destructor) is counted plainly, as no credit could be given
// back for it, and a walk uses a stack of its own. On the main thread, which runs no key
// destructors, the same end runs from an exit handler (qxbase/ThreadEnd.hpp).
void endThread(void*) noexcept {
  ThreadEnd& t = threadEnd;
  t.ended = true;
  giveBackCredit();
  if (t.stackMade) {
    spareStack(t).~vector();  // emptied while a walk has it
    t.stackMade = false;
  }
}

// Arms the key once per thread, when the thread first has something to give back at its end;
// false when no key can be had (the thread then keeps nothing back).
[[gnu::noinline]] bool armThreadEnd() noexcept {
  static base::detail::ThreadEndKey key(&endThread);
  ThreadEnd& t = threadEnd;
  t.armed = key.arm(&t);
  return t.armed;
}
}  // namespace

thread_local constinit ThreadPieces threadPieces;

void destroyPiece(void* p) noexcept { static_cast<PieceBase*>(p)->destroySelf(); }

std::uint64_t makeOwnerToken() noexcept {
  ThreadPieces& t = threadPieces;
  if (t.token == 0) t.token = lastOwnerToken.fetch_add(1, std::memory_order_relaxed) + 1;
  return t.token;
}

void releaseCounted(const PieceBase* p) noexcept {
  ThreadPieces& t = threadPieces;
  if (p == t.biased) {
    // The credit is back to what the run was adopted with once every reference the thread
    // took from it is gone. Then, when the count is the credit plus this reference, no other
    // reference exists anywhere (so nothing can change the count meanwhile), and the run goes
    // now rather than with the thread's next run. (References handed to other threads and
    // released there can leave the thread's last release below that mark: the run then goes
    // with the thread's next run or its end.)
    if (p->refs.load(std::memory_order_acquire) == t.credit + 1) {
      t.biased = nullptr;
      t.credit = 0;
      base::detail::destroyIteratively(const_cast<PieceBase*>(p), &destroyPiece);
      return;
    }
    if (t.credit < maxCredit) {
      ++t.credit;
      return;
    }
  }
  // The only reference (a temporary, most often): nobody else can change the count, so the
  // piece goes without an atomic update.
  if (!base::dropRef(p)) return;
  // Through the queue like every piece, one element too: the element may hold sequences of
  // its own, a tree of them as deep as the caller built it.
  base::detail::destroyIteratively(const_cast<PieceBase*>(p), &destroyPiece);
}

namespace {
// Makes `run` (null: none) the thread's biased run with `credit` references in advance, and
// only then gives back the credit of the run it replaces. Giving it back may free that run,
// whose elements' destructors may make runs of their own and adopt them (this again): they
// find the record already updated, so the run they adopt is given back or kept by the same
// rule, never overwritten with its credit still out.
void replaceBiasedRun(const PieceBase* run, std::uint64_t credit) noexcept {
  ThreadPieces& t = threadPieces;
  const PieceBase* p = std::exchange(t.biased, run);
  const auto c = static_cast<std::uint32_t>(std::exchange(t.credit, credit));
  if (p && c && p->refs.fetch_sub(c, std::memory_order_acq_rel) == c)
    base::detail::destroyIteratively(const_cast<PieceBase*>(p), &destroyPiece);
}
}  // namespace

void giveBackCredit() noexcept { replaceBiasedRun(nullptr, 0); }

void adoptRun(const PieceBase* run) noexcept {
  const ThreadEnd& t = threadEnd;
  if (t.ended || (!t.armed && !armThreadEnd())) {
    run->refs.fetch_sub(static_cast<std::uint32_t>(runCredit), std::memory_order_relaxed);
    return;
  }
  replaceBiasedRun(run, runCredit);
}

std::vector<WalkItem> takeWalkStack(bool& owner) noexcept {
  ThreadEnd& t = threadEnd;
  owner = !t.stackTaken && !t.ended;
  if (!owner) return {};
  t.stackTaken = true;
  if (!t.stackMade) return {};
  return std::move(spareStack(t));
}

void giveBackWalkStack(std::vector<WalkItem>&& st, bool owner) noexcept {
  if (!owner) return;
  ThreadEnd& t = threadEnd;
  t.stackTaken = false;
  st.clear();
  if (st.capacity() == 0 || st.capacity() > keptWalkStack || t.ended) return;
  if (t.stackMade) {
    spareStack(t) = std::move(st);
  } else if (t.armed || armThreadEnd()) {
    new (t.stack) std::vector<WalkItem>(std::move(st));
    t.stackMade = true;
  }
}

void headEmpty() { base::raise("Data.Holmcat.head: empty Holmcat", site(385, 9, 14)); }
void tailEmpty() { base::raise("Data.Holmcat.tail: empty Holmcat", site(408, 9, 14)); }
void stimesNegative() {
  base::raise("Data.Holmcat.stimes: negative multiplier", site(674, 11, 16));
}
}  // namespace Data::Holmcat::Internal::detail
