#include "Control/Comonad/Combinators.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "qxbase/Error.hpp"

namespace Control::Comonad::detail {

namespace {

// The least room the guard keeps free, whatever the stack's size. The deepest a recursion
// goes below a check it passed, through its frames to the next check and the raising of the
// error there, measured over wfix on traced values and stores, cfixFn and nested shifts: 5.3
// KiB at -O1, 6.8 KiB (GCC 12) and 7.7 KiB (clang 16) unoptimised with address checking; the
// floor is twice that. A quarter of a small stack is less than one such chain; on a stack
// smaller than the floor every check refuses.
constexpr std::size_t kLeastReserve = 16 * 1024;

// The lowest address of this thread's stack and the room kept free above it, read once per
// thread (zero when the thread library cannot tell).
struct StackBounds {
  std::uintptr_t low = 0;
  std::size_t reserve = 0;
};

StackBounds readStackBounds() noexcept {
  StackBounds b;
  pthread_attr_t a;
  if (pthread_getattr_np(pthread_self(), &a) != 0) return b;
  void* addr = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&a, &addr, &size) == 0) {
    b.low = reinterpret_cast<std::uintptr_t>(addr);
    b.reserve = std::max(std::min<std::size_t>(size / 4, 256 * 1024), kLeastReserve);
  }
  pthread_attr_destroy(&a);
  return b;
}

}  // namespace

void checkStack(const char* who) {
  thread_local const StackBounds bounds = readStackBounds();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here < bounds.low + bounds.reserve)
    base::raise(std::string("Control.Comonad.") + who +
                ": calls nest deeper than the stack allows (a fixed point whose function needs "
                "its own value before it exists recurses without end)");
}

void ownValueNeeded(const char* who) {
  base::raise(std::string("Control.Comonad.") + who +
              ": the function reads the value at its own position, which it is computing");
}

void resultsComputedAtOnce() {
  base::raise(
      "Control.Comonad.wfix: this comonad's extend computes its results at once, so each would "
      "need itself; give functions that take the container of deferred results (base::Lazy)");
}

}  // namespace Control::Comonad::detail
