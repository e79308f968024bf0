#include "Data/Holmcat/Internal/Core.hpp"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Data::Holmcat::Internal::detail {
namespace {
base::CallSite site(int line, int startCol, int endCol) {
  return base::CallSite{
      "error", "holmcat", "Data.Holmcat.Internal", "./Data/Holmcat/Internal", line, startCol,
      line,    endCol};
}
// The thread's spare walk stack. Once it is destroyed at the thread's end, walks made by
// later thread-local destructors (or, on the main thread, by static destructors) use stacks
// of their own.
thread_local bool spareGone = false;
struct SpareWalkStack {
  std::vector<WalkItem> items;
  ~SpareWalkStack() { spareGone = true; }
};
thread_local SpareWalkStack spareWalkStack;
thread_local bool spareTaken = false;
// Larger stacks are released rather than kept for the next walk.
constexpr std::size_t keptWalkStack = std::size_t(1) << 22;

// Owner marks are never reused, unlike thread ids.
std::atomic<std::uint64_t> lastOwnerToken{0};

// Gives back the credit when the thread ends; made when the thread first adopts a run. A run
// made after that (by a later thread-local or a static destructor, or by the destructor of an
// element of the run whose credit goes back here) is counted plainly, as no credit could be
// given back for it.
thread_local bool creditReturned = false;
struct CreditReturn {
  ~CreditReturn() {
    creditReturned = true;
    giveBackCredit();
  }
};
thread_local CreditReturn creditReturn;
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
  (void)&creditReturn;  // registers the return at thread exit
  if (creditReturned) {
    run->refs.fetch_sub(static_cast<std::uint32_t>(runCredit), std::memory_order_relaxed);
    return;
  }
  replaceBiasedRun(run, runCredit);
}

std::vector<WalkItem> takeWalkStack(bool& owner) noexcept {
  owner = !spareTaken && !spareGone;
  if (!owner) return {};
  spareTaken = true;
  return std::move(spareWalkStack.items);
}

void giveBackWalkStack(std::vector<WalkItem>&& st, bool owner) noexcept {
  if (!owner) return;
  st.clear();
  if (st.capacity() <= keptWalkStack) spareWalkStack.items = std::move(st);
  spareTaken = false;
}

void headEmpty() { base::raise("Data.Holmcat.head: empty Holmcat", site(385, 9, 14)); }
void tailEmpty() { base::raise("Data.Holmcat.tail: empty Holmcat", site(408, 9, 14)); }
void stimesNegative() {
  base::raise("Data.Holmcat.stimes: negative multiplier", site(674, 11, 16));
}
}  // namespace Data::Holmcat::Internal::detail
