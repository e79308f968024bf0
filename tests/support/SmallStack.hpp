// Running a piece of code on a thread with a small stack, for the tests that show that deep
// structures are built, read and dropped without one stack frame per element.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

#include "qxbase/Sanitizer.hpp"

namespace testsupport {

namespace detail {
// Runs body on a thread started with attr and waits for it; a failure inside body is rethrown
// here. Returns pthread_create's error, 0 when the thread ran.
inline int runOnThread(const pthread_attr_t& attr, const std::function<void()>& body) {
  struct Job {
    const std::function<void()>* body;
    std::exception_ptr error;
  } job{&body, nullptr};
  pthread_t t;
  const int rc = pthread_create(
      &t, &attr,
      [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        try {
          (*j->body)();
        } catch (...) {
          j->error = std::current_exception();
        }
        return nullptr;
      },
      &job);
  if (rc != 0) return rc;
  pthread_join(t, nullptr);
  if (job.error) std::rethrow_exception(job.error);
  return 0;
}
}  // namespace detail

// `bytes`, or four times that under the address sanitizer, whose frames are larger: a stack to
// run on, or a bound on the stack used.
constexpr std::size_t ofBuild(std::size_t bytes) {
#if defined(QX_ADDRESS_SANITIZER)
  return 4 * bytes;
#else
  return bytes;
#endif
}

// Runs body on a thread with a stack of `bytes`; a failure inside it is rethrown here.
inline void onSmallStack(std::size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  const int sized = pthread_attr_setstacksize(&attr, bytes);
  if (sized != 0) pthread_attr_destroy(&attr);
  ASSERT_EQ(sized, 0) << "no thread has a stack of " << bytes << " bytes";
  int rc = 0;
  try {
    rc = detail::runOnThread(attr, body);
  } catch (...) {
    pthread_attr_destroy(&attr);
    throw;
  }
  pthread_attr_destroy(&attr);
  ASSERT_EQ(rc, 0);
}

// Runs body on a thread with a stack of ofBuild(bytes).
inline void onSmallStackOfBuild(std::size_t bytes, const std::function<void()>& body) {
  onSmallStack(ofBuild(bytes), body);
}

// Runs body on a thread whose stack of `bytes` (rounded up to whole pages) is filled with a
// mark first, below a guard page, and returns how many bytes of it the thread touched: from
// the deepest byte that lost the mark to the top. The C library keeps the thread's own
// records and thread-local storage at the top of such a stack, so a body that does nothing
// touches some kilobytes already (threadStackBaseline()). A failure inside body is rethrown
// here; overflowing the stack ends the process on the guard page.
inline std::size_t stackTouched(std::size_t bytes, const std::function<void()>& body) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  bytes = (bytes + page - 1) / page * page;
  void* const map =
      mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) {
    ADD_FAILURE() << "no memory for a stack of " << bytes << " bytes";
    return 0;
  }
  auto* const low = static_cast<unsigned char*>(map) + page;
  mprotect(map, page, PROT_NONE);
  constexpr unsigned char mark = 0xA5;
  std::memset(low, mark, bytes);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstack(&attr, low, bytes);
  std::exception_ptr error;
  if (rc == 0) {
    try {
      rc = detail::runOnThread(attr, body);
    } catch (...) {
      error = std::current_exception();
    }
  }
  pthread_attr_destroy(&attr);
  std::size_t touched = 0;
  if (rc == 0) {
    std::size_t untouched = 0;
    while (untouched < bytes && low[untouched] == mark) ++untouched;
    touched = bytes - untouched;
  } else {
    ADD_FAILURE() << "no thread could start on a stack of " << bytes << " bytes";
  }
  munmap(map, bytes + page);
  if (error) std::rethrow_exception(error);
  return touched;
}

// What a thread that runs nothing touches of a stack given as stackTouched gives it.
inline std::size_t threadStackBaseline() {
  static const std::size_t baseline = stackTouched(256 * 1024, [] {});
  return baseline;
}

// The stack that body needs beyond what any thread touches, measured on a stack of `bytes`.
inline std::size_t stackUsed(std::size_t bytes, const std::function<void()>& body) {
  const std::size_t touched = stackTouched(bytes, body);
  const std::size_t baseline = threadStackBaseline();
  return touched > baseline ? touched - baseline : 0;
}

// `n`, or a tenth of it under the address sanitizer, whose unoptimised build makes and reads
// deep values several times slower: the links or levels of a value that a test of constant
// stack builds. A tenth still needs many times the stack that a release or a read recursing
// once per link would take.
constexpr long deepOfBuild(long n) {
#if defined(QX_ADDRESS_SANITIZER)
  return n / 10;
#else
  return n;
#endif
}

// A value built and dropped by `body`, named for the failure message.
struct StackCase {
  const char* name;
  std::function<void()> body;
};

// Runs each case on a marked stack of `bytes` and expects it to use less than `bound` beyond
// a bare thread's baseline (both ofBuild). A body that needs stack in proportion to the size
// of what it drops overflows the stack instead, which ends the process. Each figure is
// recorded as a property of the test (named for its case).
inline void expectStackBelow(std::size_t bound, std::size_t bytes,
                             std::initializer_list<StackCase> cases) {
  for (const StackCase& c : cases) {
    const std::size_t used = stackUsed(ofBuild(bytes), c.body);
    EXPECT_LT(used, ofBuild(bound)) << c.name;
    ::testing::Test::RecordProperty(c.name, static_cast<int>(used));
  }
}

// The name of a parameterised test's case: its name with each character other than a letter
// or a digit written as '_'. And the case as gtest prints it: its name.
inline std::string caseName(const ::testing::TestParamInfo<StackCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}
inline void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

}  // namespace testsupport
