// Running a piece of code on a thread with a small stack, for the tests that show that deep
// structures are built, read and dropped without one stack frame per element.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>

#include "qxbase/Sanitizer.hpp"

namespace testsupport {

// Runs body on a thread with a stack of `bytes`; a failure inside it is rethrown here.
inline void onSmallStack(std::size_t bytes, const std::function<void()>& body) {
  struct Job {
    const std::function<void()>* body;
    std::exception_ptr error;
  } job{&body, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  const int sized = pthread_attr_setstacksize(&attr, bytes);
  if (sized != 0) pthread_attr_destroy(&attr);
  ASSERT_EQ(sized, 0) << "no thread has a stack of " << bytes << " bytes";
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
  pthread_attr_destroy(&attr);
  ASSERT_EQ(rc, 0);
  pthread_join(t, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

// Runs body on a thread with a stack of `bytes`, or four times that under the address
// sanitizer, whose frames are larger.
inline void onSmallStackOfBuild(std::size_t bytes, const std::function<void()>& body) {
#if defined(QX_ADDRESS_SANITIZER)
  onSmallStack(4 * bytes, body);
#else
  onSmallStack(bytes, body);
#endif
}

}  // namespace testsupport
