/*
 * Waits for a one-bit lock by retrying, with processor pauses first and yields later.
 */
#include "qxbase/IORef.hpp"

#include <thread>

namespace base::detail {

void spinPause(unsigned round) noexcept {
  if (round < 64) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

std::uint64_t lockWordSlow(std::atomic<std::uint64_t>& w) noexcept {
  for (unsigned round = 0;; ++round) {
    std::uint64_t cur = w.load(std::memory_order_relaxed);
    // Bit 0 is the lock: a word of 6 becomes 7, and 6 is returned.
    if (!(cur & 1) &&
        w.compare_exchange_weak(cur, cur | 1, std::memory_order_acquire, std::memory_order_relaxed))
      return cur;
    spinPause(round);
  }
}

}  // namespace base::detail
