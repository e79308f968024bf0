// Running a library's operations where its thread-local state is gone, or was never made: in
// the destructor of a static object, which the main thread runs after its thread-local objects
// were destroyed, and in the destructor of a thread-local object that a thread made before its
// first use of the library, which runs after the library's own thread-local objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

// The statement of a death test:
//
//   EXPECT_EXIT(testsupport::checkInStaticDestructor("walks", check, true),
//               ::testing::ExitedWithCode(0), "walks: right");
//
// Runs `check` once on the main thread when `usedBefore` (so that the library's thread-local
// state exists), then ends the process with std::exit(0), in whose static destructors `check`
// runs again and writes "<name>: right" or "<name>: wrong" to stderr. Run in the "threadsafe"
// style (a fresh process), nothing else has used the library on the thread before.
[[noreturn]] inline void checkInStaticDestructor(const char* name, bool (*check)(),
                                                 bool usedBefore) {
  if (usedBefore && !check()) {
    std::fprintf(stderr, "%s: wrong before the end\n", name);
    std::exit(1);
  }
  struct AtExit {
    const char* name;
    bool (*check)();
    ~AtExit() { std::fprintf(stderr, "%s: %s\n", name, check() ? "right" : "wrong"); }
  };
  static AtExit atExit{name, check};
  std::exit(0);
}

// Runs the death test above in a fresh process, whatever style the other tests use.
inline void expectRightInStaticDestructor(const char* name, bool (*check)(), bool usedBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the test restores the flag
  const std::string right = std::string(name) + ": right";
  EXPECT_EXIT(checkInStaticDestructor(name, check, usedBefore), ::testing::ExitedWithCode(0), right)
      << (usedBefore ? "used before the end" : "first used in a static destructor");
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

}  // namespace testsupport
