// The end of a thread for the libraries' per-thread spares: a key of the C library whose
// destructor frees them. glibc runs the keys' destructors when a thread ends, after every
// thread-local object of the thread, so they also run for a thread whose first use of a
// library comes from a thread-local destructor or from another key's destructor (a
// thread-local object made there is never destroyed). The main thread runs none at exit.
#pragma once

#include <pthread.h>

namespace base::detail {

// One per library, made once (a function-local static: it needs no destructor, so it stays
// usable in static destructors at exit). A thread arms it when it first keeps a spare; at the
// thread's end the C library calls `end` with the value armed, in a round of the keys'
// destructors: a key armed again during the rounds has its destructor called in a later round
// (up to PTHREAD_DESTRUCTOR_ITERATIONS rounds, 4 with glibc).
class ThreadEndKey {
 public:
  explicit ThreadEndKey(void (*end)(void*)) noexcept : made_(pthread_key_create(&key_, end) == 0) {}
  ThreadEndKey(const ThreadEndKey&) = delete;
  ThreadEndKey& operator=(const ThreadEndKey&) = delete;

  // Has `end(value)` called at the calling thread's end (value not null). False when no key
  // could be had (the process used up the C library's keys): the caller keeps no spare then.
  bool arm(void* value) const noexcept { return made_ && pthread_setspecific(key_, value) == 0; }

 private:
  pthread_key_t key_{};
  bool made_;
};

}  // namespace base::detail
