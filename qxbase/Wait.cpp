// Sleeping and waking through the kernel's futex, the parking slots, and the slow paths of
// the lock words.
#include "qxbase/Wait.hpp"

#include <cerrno>
#include <climits>
#include <ctime>
#include <mutex>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "qxbase/Error.hpp"

namespace base::detail {

namespace {
long futex(const void* word, int op, std::uint32_t value,
           const timespec* timeout = nullptr) noexcept {
  return syscall(SYS_futex, word, op | FUTEX_PRIVATE_FLAG, value, timeout, nullptr, 0);
}

constexpr long nanosecondsPerSecond = 1'000'000'000;
// How long a wait lasts before it looks for a circle: long enough that the waits of a busy
// program (a moment's contention, a holder taken off its processor for a time slice) end
// before it, short enough that a circle is reported at once to a person watching.
constexpr long circleCheckDelay = 10'000'000;

long monotonicNow() noexcept {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * nanosecondsPerSecond + t.tv_nsec;
}
}  // namespace

void sleepWhile(const void* word, std::uint32_t expected) noexcept {
  // Returns at once when the word has changed (EAGAIN), on a wake, or on a signal (EINTR):
  // the caller looks again in every case.
  futex(word, FUTEX_WAIT, expected);
}

// ---- The list of sleepers ---------------------------------------------------------------

namespace {
// The threads whose wait has lasted past the delay. Its lock is taken only by such waits, as
// they enter and leave.
std::mutex sleepersLock;
Sleeper* sleepers = nullptr;
std::size_t sleeperCount = 0;

// The listed thread that holds what a waits for, if any.
const Sleeper* holderOf(const Awaited& a) noexcept {
  for (const Sleeper* t = sleepers; t; t = t->next)
    if (a.heldBy(a, *t)) return t;
  return nullptr;
}

// Whether the chain from what `self` waits for (to its holder, to what that one waits for,
// ...) comes back to `self`. A chain that closes a circle elsewhere, without `self`, is
// left to the last thread of that circle, which finds it as it enters.
bool closesCircle(const Sleeper& self) noexcept {
  const Awaited* a = &self.awaited;
  for (std::size_t step = 0; step < sleeperCount; ++step) {
    const Sleeper* holder = holderOf(*a);
    if (holder == nullptr) return false;
    if (holder == &self) return true;
    a = &holder->awaited;
  }
  return false;
}

bool wordHeldBy(const Awaited& a, const Sleeper& t) noexcept {
  return recordHolds(t.words, a.what);
}
}  // namespace

bool Sleep::sleepWhile(const void* word, std::uint32_t expected) noexcept {
  if (!late_) {
    const long now = monotonicNow();
    if (start_ < 0) start_ = now;
    const long left = start_ + circleCheckDelay - now;
    if (left > 0) {
      const timespec t{left / nanosecondsPerSecond, left % nanosecondsPerSecond};
      futex(word, FUTEX_WAIT, expected, &t);
      return true;
    }
    late_ = true;
    // What this thread holds, as it stays until the wait ends.
    self_.id = std::this_thread::get_id();
    self_.firstThread = gettid() == getpid();
    self_.words = heldWords;
    self_.places = vectorPlaceRecordTop();
  }
  if (enterClosesCircle()) return false;
  futex(word, FUTEX_WAIT, expected);
  // Awake: its caller looks again and may go on, so no look for a circle may follow a chain
  // through this thread until it sleeps again (Wait.hpp).
  leave();
  return true;
}

bool Sleep::enterClosesCircle() noexcept {
  const std::lock_guard<std::mutex> lock(sleepersLock);
  self_.next = sleepers;
  sleepers = &self_;
  ++sleeperCount;
  if (!closesCircle(self_)) return false;
  sleepers = self_.next;
  --sleeperCount;
  return true;
}

void Sleep::leave() noexcept {
  const std::lock_guard<std::mutex> lock(sleepersLock);
  for (Sleeper** p = &sleepers; *p; p = &(*p)->next)
    if (*p == &self_) {
      *p = self_.next;
      break;
    }
  --sleeperCount;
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

bool parkSleep(const void* state, std::uint32_t epoch, Sleep& sleep) noexcept {
  return sleep.sleepWhile(slotOf(state).epoch, epoch);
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

void lockWaitsInCircle() {
  raise(
      "base: a wait for a variable closes a circle of threads, each waiting for what the next "
      "one holds");
}

template <class W>
void waitForUnlock(std::atomic<W>& w) {
  if (!(w.load(std::memory_order_relaxed) & lockedBit)) return;
  if (heldHere(&w)) usedUnderOwnLock();
  if (spinUntil([&] { return !(w.load(std::memory_order_relaxed) & lockedBit); })) return;
  // Only a word on a holder's record can be part of a circle: the others are held for a few
  // instructions, by code that waits for nothing.
  Sleep sleep(Awaited{&w, 0, &wordHeldBy});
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
    if (!sleep.sleepWhile(w, cur)) lockWaitsInCircle();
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
