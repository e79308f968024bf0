// How one thread waits for another: a short spin, then sleep until the other wakes it.
//
// Every wait of the libraries for another thread (a Lazy cell under evaluation, a vector place
// being computed, the short locks of reference cells, transactional variables and a cell's
// prerequisite link) goes through these. A waiter first spins for a few microseconds, since the
// thread it waits on is usually about to finish; then it records in the awaited word that a
// thread sleeps on it and sleeps in the kernel (a futex) until the thread that changes the word
// sees that record and wakes it. A sleeping waiter costs no processor time, and it wakes as
// soon as what it waits for is settled: on a busy machine the work slows down, it never
// stalls behind threads that yield to one another. Nothing here yields the processor.
//
// Lock words. A lock word is an atomic integer (32 or 64 bits) whose bit 0 is a lock held for
// a few instructions and whose bit 1 says that a thread may sleep until it is released (set
// only while bit 0 is); the other bits are the owner's (a version, or nothing). The sleepers
// wait on the word's low 32 bits, which on x86-64 lie at its address.
//
// A thread never waits for a lock word it holds itself. A guard whose holder runs a caller's
// code under the lock (a copy or move of a variable's content) puts the word on the thread's
// record, and a thread that finds a word held and on its own record raises the broken
// contract "base: a variable was used from inside a copy or move of its own content" instead
// of sleeping for ever: only such code, using the same variable, can get there.
//
// Nor do threads wait for one another in a circle. A wait that has lasted a few milliseconds
// enters the list of sleeping threads, with what the thread waits for and what it holds (its
// recorded lock words, the cells and vector places it is computing), and follows the chain
// from what it waits for to the sleeping thread that holds it, to what that thread waits for,
// and so on. A chain that comes back to the waiting thread is a circle no wake can end: the
// wait gives up and its caller raises a broken contract (the text of the kind of thing it
// waited for), which unwinds what the thread holds and lets the others go on. A sleeper
// leaves the list as soon as it wakes, before it looks again at what it waits for, which it
// may find released and go on without (a transaction waits for a variable's lock without
// taking it); to sleep again, it enters again and looks again. The last thread to close a
// circle is the one that finds it, since every other one sleeps in the list by then. Only
// waits that last get there: a wait that ends within the delay, like every read, claim and
// uncontended lock, never takes the list's lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <type_traits>

namespace base::detail {

// A processor hint inside a spin loop.
inline void cpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins a moment (a few microseconds, without giving up the processor) until done() holds;
// tells whether it did.
template <class P>
bool spinUntil(P&& done) noexcept {
  for (unsigned round = 0; round < 10; ++round) {
    if (done()) return true;
    for (unsigned i = 0, n = 1u << (round < 6 ? round : 6); i < n; ++i) cpuRelax();
  }
  return done();
}

// Sleeps while the 32-bit word at `word` holds `expected` (checked atomically with falling
// asleep). May return without a change: callers look again.
void sleepWhile(const void* word, std::uint32_t expected) noexcept;
// Wakes every thread sleeping on the 32-bit word at `word`.
void wakeAll(const void* word) noexcept;

template <class W>
void sleepWhile(const std::atomic<W>& w, W expected) noexcept {
  static_assert(sizeof(W) >= 4 && std::atomic<W>::is_always_lock_free);
  sleepWhile(static_cast<const void*>(&w), static_cast<std::uint32_t>(expected));
}
template <class W>
void wakeAll(const std::atomic<W>& w) noexcept {
  wakeAll(static_cast<const void*>(&w));
}

// ---- Long waits and circles -------------------------------------------------------------

struct HeldWord;
struct Sleeper;

// What a sleeping thread waits for: a thing (a cell, a vector's array and place `index`, a
// lock word) and how to tell whether a sleeping thread holds it.
struct Awaited {
  const void* what;
  std::size_t index;
  bool (*heldBy)(const Awaited& a, const Sleeper& t) noexcept;
};

// A thread in the list of sleepers, and what it holds while it sleeps: the list is read only
// under its lock, and a sleeper leaves it (under the lock) as soon as its sleep ends, so what
// it holds stays as recorded here, and it waits for what it records, while it is listed.
struct Sleeper {
  std::thread::id id;
  bool firstThread;       // the process's first thread (vector places claimed alone)
  const HeldWord* words;  // its recorded lock words (heldWords)
  const void* places;     // its record of claimed vector places (vectorPlaceRecordTop)
  Awaited awaited;
  Sleeper* next;
};

// One wait that may sleep for long: the first sleeps are bounded by a delay of a few
// milliseconds; once the wait has lasted that long, later sleeps are unbounded, and the thread
// spends each of them in the list of sleepers: it enters it and looks for a circle through what
// it waits for as it falls asleep, and leaves it as it wakes.
class Sleep {
 public:
  explicit Sleep(const Awaited& a) noexcept : self_{{}, false, nullptr, nullptr, a, nullptr} {}
  Sleep(const Sleep&) = delete;
  Sleep& operator=(const Sleep&) = delete;
  // Sleeps while the 32-bit word at `word` holds `expected` (it may return without a change:
  // callers look again). False when the wait closes a circle of threads: it will never end,
  // and the caller raises instead of waiting on.
  [[nodiscard]] bool sleepWhile(const void* word, std::uint32_t expected) noexcept;
  template <class W>
  [[nodiscard]] bool sleepWhile(const std::atomic<W>& w, W expected) noexcept {
    static_assert(sizeof(W) >= 4 && std::atomic<W>::is_always_lock_free);
    return sleepWhile(static_cast<const void*>(&w), static_cast<std::uint32_t>(expected));
  }

 private:
  bool enterClosesCircle() noexcept;
  void leave() noexcept;

  Sleeper self_;
  long start_ = -1;    // when the first sleep began (a monotonic count of nanoseconds)
  bool late_ = false;  // the wait has lasted past the delay: it sleeps in the list
};

// The top of this thread's record of claimed vector places (kept with the vector places).
const void* vectorPlaceRecordTop() noexcept;

// For states that have no 32-bit word of their own (a state byte per vector place): a waiter
// reads the epoch of the slot that the state's address falls in (parkEpoch), marks the state
// as waited on, and sleeps while the epoch is unchanged (parkSleep). The thread that settles a
// state marked as waited on advances its slot's epoch and wakes the slot (parkWake). States of
// other places may share a slot: their waiters then wake early and look again.
std::uint32_t parkEpoch(const void* state) noexcept;
[[nodiscard]] bool parkSleep(const void* state, std::uint32_t epoch, Sleep& sleep) noexcept;
void parkWake(const void* state) noexcept;

// ---- Lock words --------------------------------------------------------------------------

inline constexpr unsigned lockedBit = 1;
inline constexpr unsigned sleepersBit = 2;
// The bits of a lock word that are not the lock's.
template <class W>
inline constexpr W ownerBits = ~W(lockedBit | sleepersBit);

// Waits until the lock bit of w is clear (whoever holds it): spins a moment, then sleeps until
// the holder unlocks. A word this thread holds through a recorded guard is the broken contract
// above, raised at once; a wait that closes a circle of threads raises "base: a wait for a
// variable closes a circle of threads, each waiting for what the next one holds".
template <class W>
void waitForUnlock(std::atomic<W>& w);
// Sets the lock bit once it is clear, waiting for its holder meanwhile; returns the word as it
// was (lock bits clear). Raises as waitForUnlock does.
template <class W>
W lockWordSlow(std::atomic<W>& w);

template <class W>
inline W lockWord(std::atomic<W>& w) {
  W cur = w.load(std::memory_order_relaxed);
  if (!(cur & lockedBit) && w.compare_exchange_weak(cur, cur | lockedBit, std::memory_order_acquire,
                                                    std::memory_order_relaxed))
    return cur;
  return detail::lockWordSlow(w);
}
// Releases the lock and stores the owner's bits of `next`; wakes the threads that sleep until
// then.
template <class W>
inline void unlockWord(std::atomic<W>& w, W next) noexcept {
  if (w.exchange(next & ownerBits<W>, std::memory_order_release) & sleepersBit) detail::wakeAll(w);
}

extern template void waitForUnlock(std::atomic<std::uint32_t>&);
extern template void waitForUnlock(std::atomic<std::uint64_t>&);
extern template std::uint32_t lockWordSlow(std::atomic<std::uint32_t>&);
extern template std::uint64_t lockWordSlow(std::atomic<std::uint64_t>&);

// The lock words this thread holds through recorded guards: frames on the guards' own stacks,
// innermost on top, so taking and releasing a lock costs two more stores (the top is a
// thread-local in the general-dynamic model, so that libqxbase can be opened at run time;
// docs/base.md, "Thread-local state", says what reaching it costs).
struct HeldWord {
  const void* word;
  const HeldWord* below;
};
constinit extern thread_local const HeldWord* heldWords;
// Whether the record whose top frame is `top` (this thread's, or a sleeping thread's) holds
// `word`.
inline bool recordHolds(const HeldWord* top, const void* word) noexcept {
  for (const HeldWord* h = top; h; h = h->below)
    if (h->word == word) return true;
  return false;
}
inline bool heldHere(const void* word) noexcept { return recordHolds(heldWords, word); }
// Raises the broken contract of a thread that would wait for a lock word it holds itself.
[[noreturn]] void usedUnderOwnLock();
// Raises the broken contract of a wait for a lock word that closes a circle of threads.
[[noreturn]] void lockWaitsInCircle();

// Holds a lock word for one scope: every lock is released by one, whatever throws while it is
// held. On release it stores the word as it was before the lock, or the word named by
// unlockAs (a new version, once a write has taken effect). A Recorded guard puts the word on
// this thread's record while it holds it: one whose holder runs code that may reach the same
// word again (a caller's copy or move of the content it guards).
template <class W, bool Recorded = true>
class WordGuard {
 public:
  explicit WordGuard(std::atomic<W>& w) : WordGuard(w, detail::lockWord(w)) {}
  // Takes over the lock of w that the caller has just set; `seen` is the word before it.
  WordGuard(std::atomic<W>& w, W seen) noexcept : w_(w), seen_(seen), next_(seen) {
    if constexpr (Recorded) {
      held_ = {&w, heldWords};
      heldWords = &held_;
    }
  }
  WordGuard(const WordGuard&) = delete;
  WordGuard& operator=(const WordGuard&) = delete;
  ~WordGuard() {
    if constexpr (Recorded) heldWords = held_.below;
    detail::unlockWord(w_, next_);
  }

  W seen() const noexcept { return seen_; }
  void unlockAs(W next) noexcept { next_ = next; }

 private:
  std::atomic<W>& w_;
  W seen_;
  W next_;
  HeldWord held_{};
};

}  // namespace base::detail
