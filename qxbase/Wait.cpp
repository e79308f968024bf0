// Sleeping and waking through the kernel's futex, the parking slots, and the slow paths of
// the lock words.
#include "qxbase/Wait.hpp"

#include <cerrno>
#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "qxbase/Error.hpp"

namespace base::detail {

namespace {
long futex(const void* word, int op, std::uint32_t value) noexcept {
  return syscall(SYS_futex, word, op | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0);
}
}  // namespace

void sleepWhile(const void* word, std::uint32_t expected) noexcept {
  // Returns at once when the word has changed (EAGAIN), on a wake, or on a signal (EINTR):
  // the caller looks again in every case.
  futex(word, FUTEX_WAIT, expected);
}

void wakeAll(const void* word) noexcept { futex(word, FUTEX_WAKE, INT_MAX); }

namespace {
// The parking slots, one cache line each so that unrelated wakes do not share a line.
struct alignas(64) ParkSlot {
  std::atomic<std::uint32_t> epoch{0};
};
constexpr std::size_t parkSlots = 64;
ParkSlot parking[parkSlots];

ParkSlot& slotOf(const void* state) noexcept {
  auto a = reinterpret_cast<std::uintptr_t>(state);
  a ^= a >> 17;
  a *= 0x9e3779b97f4a7c15u;
  return parking[(a >> 58) % parkSlots];
}
}  // namespace

std::uint32_t parkEpoch(const void* state) noexcept {
  return slotOf(state).epoch.load(std::memory_order_acquire);
}

void parkSleep(const void* state, std::uint32_t epoch) noexcept {
  sleepWhile(slotOf(state).epoch, epoch);
}

void parkWake(const void* state) noexcept {
  ParkSlot& s = slotOf(state);
  // Released, so that a waiter that reads the new epoch also sees the settled state.
  s.epoch.fetch_add(1, std::memory_order_acq_rel);
  wakeAll(s.epoch);
}

constinit thread_local const HeldWord* heldWords = nullptr;

void usedUnderOwnLock() {
  raise("base: a variable was used from inside a copy or move of its own content");
}

template <class W>
void waitForUnlock(std::atomic<W>& w) {
  if (!(w.load(std::memory_order_relaxed) & lockedBit)) return;
  if (heldHere(&w)) usedUnderOwnLock();
  if (spinUntil([&] { return !(w.load(std::memory_order_relaxed) & lockedBit); })) return;
  for (;;) {
    W cur = w.load(std::memory_order_relaxed);
    if (!(cur & lockedBit)) return;
    if (!(cur & sleepersBit)) {
      // The holder wakes the sleepers only when it finds this bit as it unlocks.
      if (!w.compare_exchange_weak(cur, cur | sleepersBit, std::memory_order_relaxed,
                                   std::memory_order_relaxed))
        continue;
      cur |= sleepersBit;
    }
    // Sleeps only while the low half still shows a held lock with sleepers: whoever releases
    // it then finds the bit and wakes every sleeper.
    sleepWhile(w, cur);
  }
}

template <class W>
W lockWordSlow(std::atomic<W>& w) {
  for (;;) {
    W cur = w.load(std::memory_order_relaxed);
    if (!(cur & lockedBit)) {
      if (w.compare_exchange_weak(cur, cur | lockedBit, std::memory_order_acquire,
                                  std::memory_order_relaxed))
        return cur;
      continue;
    }
    waitForUnlock(w);
  }
}

template void waitForUnlock(std::atomic<std::uint32_t>&);
template void waitForUnlock(std::atomic<std::uint64_t>&);
template std::uint32_t lockWordSlow(std::atomic<std::uint32_t>&);
template std::uint64_t lockWordSlow(std::atomic<std::uint64_t>&);

}  // namespace base::detail
