// Running pieces of code in a process whose address space is limited, to see how they fail
// when memory runs out: with an exception they can report, or by ending the process. Used as
// the statement of a GoogleTest death test in the "threadsafe" style, so that the limited
// process is a fresh one whose heap holds none of the free space earlier tests left behind:
//
//   EXPECT_EXIT(testsupport::runProbesAndExit(headroom, probes, allowed),
//               ::testing::ExitedWithCode(0), "");
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "qxbase/Sanitizer.hpp"

namespace testsupport {

// How a piece of code ended.
enum class MemoryOutcome {
  completed,     // returned true: it finished and its result was right
  wrongResult,   // returned false
  badAlloc,      // threw std::bad_alloc, its operands intact and nothing leaked
  lengthError,   // threw std::length_error, likewise
  leaked,        // threw one of those, but the heap held more than before (see leakTolerance)
  otherFailure,  // threw anything else, or left its operands damaged
};

inline const char* describe(MemoryOutcome o) {
  switch (o) {
    case MemoryOutcome::completed:
      return "completed";
    case MemoryOutcome::wrongResult:
      return "wrong result";
    case MemoryOutcome::badAlloc:
      return "std::bad_alloc";
    case MemoryOutcome::lengthError:
      return "std::length_error";
    case MemoryOutcome::leaked:
      return "leaked after failing";
    case MemoryOutcome::otherFailure:
      return "other failure";
  }
  return "?";
}

// Whether address-space limits mean anything in this build (the address sanitizer reserves
// terabytes of address space at start); when they do, death tests run in fresh processes.
inline bool memoryLimitsApply() {
#ifdef QX_ADDRESS_SANITIZER
  return false;
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return true;
#endif
}

// Heap growth that a failing piece of code may show without leaking: small blocks it freed
// may stay in the allocator's per-thread cache, which counts them as in use. What a large
// operation leaks (its result, GMP's scratch space) is far larger.
inline constexpr std::size_t leakTolerance = 4096;

// A piece of code: `body` returns whether its result was right; `intact` is asked after a
// failure whether its operands still hold their values.
struct MemoryProbe {
  const char* name;
  std::function<bool()> body;
  std::function<bool()> intact = [] { return true; };
};

// Outcomes a test accepts.
inline bool failsCleanly(MemoryOutcome o) { return o == MemoryOutcome::badAlloc; }
inline bool completesOrFailsCleanly(MemoryOutcome o) {
  return o == MemoryOutcome::completed || o == MemoryOutcome::badAlloc;
}
inline bool completes(MemoryOutcome o) { return o == MemoryOutcome::completed; }

namespace detail {

inline rlim_t addressSpaceInUse() {
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

inline bool limitAddressSpace(rlim_t limit) {
  rlimit rl{limit, RLIM_INFINITY};
  return setrlimit(RLIMIT_AS, &rl) == 0;
}

// Limits the address space to what is in use plus `headroom` bytes, after filling the free
// space of the heap (largest blocks first, never freed): what comes next needs new address
// space, and runs out where the headroom ends.
inline bool limitAfterFillingTheHeap(std::size_t headroom) {
  const rlim_t used = addressSpaceInUse();
  if (used == 0 || !limitAddressSpace(used)) return false;
  // Each block goes through a volatile store: a block the program never uses is one an
  // optimising compiler may leave unallocated (and a loop waiting for malloc to fail, one it
  // may take for an endless loop), which left the heap's free space free at -O2.
  [[maybe_unused]] static void* volatile kept;
  for (std::size_t size = std::size_t{1} << 26; size >= 16; size /= 2)
    for (void* p = std::malloc(size); p != nullptr; p = std::malloc(size)) kept = p;
  return limitAddressSpace(addressSpaceInUse() + static_cast<rlim_t>(headroom));
}

inline std::size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

inline MemoryOutcome runProbe(const MemoryProbe& probe, std::size_t headroom) {
  if (!limitAfterFillingTheHeap(headroom)) return MemoryOutcome::otherFailure;
  const std::size_t before = heapInUse();
  MemoryOutcome o;
  try {
    o = probe.body() ? MemoryOutcome::completed : MemoryOutcome::wrongResult;
  } catch (const std::bad_alloc&) {
    o = MemoryOutcome::badAlloc;
  } catch (const std::length_error&) {
    o = MemoryOutcome::lengthError;
  } catch (...) {
    o = MemoryOutcome::otherFailure;
  }
  const std::size_t after = heapInUse();
  // The check of the operands may itself need memory: it gets all there is.
  limitAddressSpace(RLIM_INFINITY);
  if (o == MemoryOutcome::badAlloc || o == MemoryOutcome::lengthError) {
    if (after > before + leakTolerance) {
      std::fprintf(stderr, "%s: heap in use %zu bytes before, %zu after\n", probe.name, before,
                   after);
      o = MemoryOutcome::leaked;
    } else {
      try {
        if (!probe.intact()) o = MemoryOutcome::otherFailure;
      } catch (...) {
        o = MemoryOutcome::otherFailure;
      }
    }
  }
  return o;
}

}  // namespace detail

// Runs each probe in turn, each limited to the address space in use when it starts plus
// `headroom` bytes, every allocation of 32 KiB or more mapping fresh space and the heap
// growing by no more than each smaller allocation needs. The heap in use is measured before
// each body and after a failure: a failed piece of code must leave it as it was, give or take
// leakTolerance bytes. Prints every outcome that `allowed` refuses and
// ends the process: status 0 when there was none, 1 otherwise. A process ended by a signal
// (an abort, a crash) fails the death test too.
[[noreturn]] inline void runProbesAndExit(std::size_t headroom,
                                          const std::vector<MemoryProbe>& probes,
                                          bool (*allowed)(MemoryOutcome)) {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024);
  mallopt(M_TOP_PAD, 0);
  int status = 0;
  for (const MemoryProbe& probe : probes) {
    const MemoryOutcome o = detail::runProbe(probe, headroom);
    if (!allowed(o)) {
      std::fprintf(stderr, "%s with %zu bytes to spare: %s\n", probe.name, headroom, describe(o));
      status = 1;
    }
  }
  std::fflush(nullptr);
  _exit(status);
}

// Runs the probes in a fresh process for each headroom: none (each must throw std::bad_alloc
// cleanly), every multiple of `step` up to `upTo` (each completes or throws cleanly: the limit
// falls at many points of the work, in whichever allocation meets it) and 64 MiB past `upTo`
// (each completes).
inline void expectCleanFailureWhereverMemoryEnds(const std::vector<MemoryProbe>& probes,
                                                 std::size_t step, std::size_t upTo) {
  EXPECT_EXIT(runProbesAndExit(0, probes, failsCleanly), ::testing::ExitedWithCode(0), "");
  for (std::size_t headroom = step; headroom <= upTo; headroom += step) {
    SCOPED_TRACE(headroom);
    EXPECT_EXIT(runProbesAndExit(headroom, probes, completesOrFailsCleanly),
                ::testing::ExitedWithCode(0), "");
  }
  EXPECT_EXIT(runProbesAndExit(upTo + (std::size_t{64} << 20), probes, completes),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace testsupport
