// Running a library's operations where its thread-local state is gone, or was never made: in
// the destructor of a static object, which the main thread runs after its thread-local objects
// were destroyed, and in the destructor of a thread-local object that a thread made before its
// first use of the library, which runs after the library's own thread-local objects. A static
// object made before the library's first use is destroyed after the static objects that the
// library made then (its parsers, tables and constants), which it must therefore never destroy.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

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

}  // namespace testsupport
