// Running a library's operations where its thread-local state is gone, or was never made: in
// the destructor of a static object, which the main thread runs after its thread-local objects
// were destroyed; in the destructor of a thread-local object that a thread made before its
// first use of the library, which runs after the library's own thread-local objects; and in
// the destructor of a key of the C library (pthread_key_create), which glibc runs at a
// thread's end after every thread-local object, in rounds. A static object made before the
// library's first use is destroyed after the static objects that the library made then (its
// parsers, tables and constants), which it must therefore never destroy.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qxbase/Sanitizer.hpp"

namespace testsupport {

// What the main thread does before it ends the process, in the order given.
enum class BeforeExit {
  // Nothing: the check in the static object's destructor is the library's first use.
  nothing,
  // `check` runs, then the static object is made: exit destroys it before the static objects
  // that the library made on its first use.
  useThenMake,
  // The static object is made, then `check` runs: exit destroys the static objects that the
  // library made on its first use before it, so its destructor finds only those the library
  // never destroys.
  makeThenUse,
};
inline constexpr BeforeExit everyOrder[] = {BeforeExit::nothing, BeforeExit::useThenMake,
                                            BeforeExit::makeThenUse};

inline const char* describe(BeforeExit before) {
  switch (before) {
    case BeforeExit::nothing:
      return "first used in a static destructor";
    case BeforeExit::useThenMake:
      return "used before the static object was made";
    case BeforeExit::makeThenUse:
      return "used after the static object was made";
  }
  return "?";
}

// The statement of a death test:
//
//   EXPECT_EXIT(testsupport::checkInStaticDestructor("walks", check, BeforeExit::makeThenUse),
//               ::testing::ExitedWithCode(0), "walks: right");
//
// Makes a static object and runs `check` on the main thread in the order `before` gives,
// then ends the process with std::exit(0), in whose static destructors `check` runs again and
// writes "<name>: right" or "<name>: wrong" to stderr. Run in the "threadsafe" style (a fresh
// process), nothing else has used the library on the thread before.
[[noreturn]] inline void checkInStaticDestructor(const char* name, bool (*check)(),
                                                 BeforeExit before) {
  struct AtExit {
    const char* name;
    bool (*check)();
    ~AtExit() { std::fprintf(stderr, "%s: %s\n", name, check() ? "right" : "wrong"); }
  };
  const auto checkNow = [name, check] {
    if (!check()) {
      std::fprintf(stderr, "%s: wrong before the end\n", name);
      std::_Exit(1);
    }
  };
  if (before == BeforeExit::useThenMake) checkNow();
  static AtExit atExit{name, check};
  if (before == BeforeExit::makeThenUse) checkNow();
  std::exit(0);
}

// Runs the death test above in a fresh process, whatever style the other tests use.
inline void expectRightInStaticDestructor(const char* name, bool (*check)(), BeforeExit before) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the test restores the flag
  const std::string right = std::string(name) + ": right";
  EXPECT_EXIT(checkInStaticDestructor(name, check, before), ::testing::ExitedWithCode(0), right)
      << describe(before);
}

// The same in every order of BeforeExit.
inline void expectRightInStaticDestructor(const char* name, bool (*check)()) {
  for (const BeforeExit before : everyOrder) expectRightInStaticDestructor(name, check, before);
}

// What a thread's checks gave: `work` as the thread's first use of the library, then `check`
// in the destructor of a thread-local object the thread made before it (empty: not run).
struct AtThreadEnd {
  bool work = false;
  std::optional<bool> check;
};

// Runs `work` on a new thread, then `check` in the destructor of a thread-local object made
// before it: at the thread's end, after the library's own thread-local objects are destroyed.
inline AtThreadEnd checkAtThreadEnd(bool (*work)(), bool (*check)()) {
  struct Late {
    bool (*check)() = nullptr;
    std::optional<bool>* result = nullptr;
    ~Late() {
      if (check) *result = check();
    }
  };
  AtThreadEnd got;
  std::thread([&got, work, check] {
    thread_local Late late;  // made before the thread's first use of the library
    late.check = check;
    late.result = &got.check;
    got.work = work();
  }).join();
  return got;
}

// Runs `check` on a new thread in the destructor of a key of the C library that the thread set
// and nothing else: at the thread's end, after its thread-local objects are destroyed, as the
// thread's first use of the library. The key is set again from its destructor until `check`
// ran `rounds` times, each in a later round of the keys' destructors (glibc runs up to 4): in
// a later round the library's own key, set by the first use, has run too, whether it comes
// before or after this key. Gives what `check` gave in each round.
inline std::vector<bool> checkInKeyDestructorAtThreadEnd(bool (*check)(), int rounds = 1) {
  struct Late {
    bool (*check)();
    int rounds;
    std::vector<bool> got;
  };
  static const pthread_key_t key = [] {
    pthread_key_t k;
    const int made = pthread_key_create(&k, [](void* p) {
      auto* late = static_cast<Late*>(p);
      late->got.push_back(late->check());
      if (static_cast<int>(late->got.size()) < late->rounds) pthread_setspecific(key, p);
    });
    if (made != 0) std::abort();
    return k;
  }();
  Late late{check, rounds, {}};
  late.got.reserve(static_cast<std::size_t>(rounds));  // no allocation in the destructor
  std::thread([&late] { pthread_setspecific(key, &late); }).join();
  return late.got;
}

// The process's resident memory in bytes (/proc/self/statm), or 0 where it cannot be read.
inline std::size_t residentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Whether resident memory shows what threads leave behind: not under the address sanitizer,
// which holds freed blocks in its quarantine (up to 256 MiB), and whose leak check at exit
// reports what an ended thread kept instead.
#if defined(QX_ADDRESS_SANITIZER)
inline constexpr bool residentMemoryCounts = false;
#else
inline constexpr bool residentMemoryCounts = true;
#endif

#if defined(__SANITIZE_THREAD__)
#define QX_LATE_USE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QX_LATE_USE_THREAD_SANITIZER 1
#endif
#endif

// How many threads a test of thread ends runs: `n` in a plain build, 50 under a sanitizer:
// the address sanitizer's leak check finds what a single ended thread kept, and the thread
// sanitizer, which looks for races, makes each thread many times slower.
inline constexpr int threadEndRuns(int n) {
#if defined(QX_ADDRESS_SANITIZER) || defined(QX_LATE_USE_THREAD_SANITIZER)
  return n < 50 ? n : 50;
#else
  return n;
#endif
}

// What many threads gave, each of which used a library first in a key destructor at its end
// (above), run one after another.
struct ManyThreadEnds {
  int right = 0;           // threads whose check gave true in every round
  std::size_t growth = 0;  // resident memory gained after the first tenth of the threads
};

// Runs `threads` threads in turn through checkInKeyDestructorAtThreadEnd(check, rounds),
// `after` (when given) on this thread after each one, and measures how much resident memory
// the last nine tenths added: a thread whose spares outlive it adds them every time, while
// the first tenth lets the allocator's arenas and the thread stacks settle.
inline ManyThreadEnds checkManyThreadEnds(bool (*check)(), int threads, int rounds,
                                          void (*after)() = nullptr) {
  ManyThreadEnds got;
  std::size_t settled = 0;
  for (int i = 0; i < threads; ++i) {
    if (i == threads / 10) settled = residentBytes();
    const std::vector<bool> gave = checkInKeyDestructorAtThreadEnd(check, rounds);
    if (gave == std::vector<bool>(static_cast<std::size_t>(rounds), true)) ++got.right;
    if (after) after();
  }
  const std::size_t end = residentBytes();
  got.growth = end > settled ? end - settled : 0;
  return got;
}

// Runs checkManyThreadEnds with one round and with two, and expects every thread's check
// right and, where resident memory counts, less than 8 MiB gained (a thread whose spares
// outlive it keeps them every time: in a leaking build `threads` of them should come to far
// more).
inline void expectNothingLeftAtThreadEnds(bool (*check)(), int threads, void (*after)() = nullptr) {
  for (const int rounds : {1, 2}) {
    const ManyThreadEnds got = checkManyThreadEnds(check, threads, rounds, after);
    EXPECT_EQ(got.right, threads) << rounds << " rounds";
    if (residentMemoryCounts) {
      EXPECT_LT(got.growth, std::size_t{8} << 20) << rounds << " rounds";
    }
  }
}

}  // namespace testsupport
