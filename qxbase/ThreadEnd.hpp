// The end of a thread for the libraries' per-thread spares: a key of the C library whose
// destructor frees them. glibc runs the keys' destructors when a thread ends, after every
// thread-local object of the thread, so they also run for a thread whose first use of a
// library comes from a thread-local destructor or from another key's destructor (a
// thread-local object made there is never destroyed). The main thread runs none at exit: for
// it, the same end runs from an exit handler, registered when it first arms the key.
#pragma once

#include <pthread.h>
#include <unistd.h>

#include <cxxabi.h>

extern "C" void* __dso_handle;  // this library's handle, for its exit handlers

namespace base::detail {

// One per library, made once (a function-local static: it needs no destructor, so it stays
// usable in static destructors at exit). A thread arms it when it first keeps a spare; at the
// thread's end the C library calls `end` with the value armed, in a round of the keys'
// destructors: a key armed again during the rounds has its destructor called in a later round
// (up to PTHREAD_DESTRUCTOR_ITERATIONS rounds, 4 with glibc).
//
// The main thread arms it too; its first arming also registers an exit handler, which calls
// `end` with the main thread's value as the key's destructor would have (and disarms the key).
// The handler runs among the exit handlers and static destructors in the order of
// registration, so before the destructors of the static objects made before the main thread's
// first use, and after those made since; a use after it (in a later static destructor) finds
// the thread ended, as on a thread's end. Where the main thread ended by pthread_exit, its key
// ran then, and the handler, run by the thread that exits, finds nothing to do.
class ThreadEndKey {
 public:
  explicit ThreadEndKey(void (*end)(void*)) noexcept
      : end_(end), made_(pthread_key_create(&key_, end) == 0) {}
  ThreadEndKey(const ThreadEndKey&) = delete;
  ThreadEndKey& operator=(const ThreadEndKey&) = delete;

  // Has `end(value)` called at the calling thread's end (value not null). False when no key
  // could be had (the process used up the C library's keys): the caller keeps no spare then.
  bool arm(void* value) noexcept {
    if (!made_ || pthread_setspecific(key_, value) != 0) return false;
    // The thread is asked first: other threads arm the key while the main thread first arms
    // it, and must not read the flag the main thread sets.
    if (onMainThread() && !exitHandled_) {
      exitHandled_ = true;
      if (__cxxabiv1::__cxa_atexit(&endMainThread, this, &__dso_handle) != 0) exitHandled_ = false;
    }
    return true;
  }

 private:
  static bool onMainThread() noexcept { return gettid() == getpid(); }
  static void endMainThread(void* self) noexcept {
    auto* k = static_cast<ThreadEndKey*>(self);
    if (!onMainThread()) return;
    void* value = pthread_getspecific(k->key_);
    if (!value) return;
    pthread_setspecific(k->key_, nullptr);
    k->end_(value);
  }

  void (*end_)(void*);
  pthread_key_t key_{};
  bool made_;
  bool exitHandled_ = false;  // read and written by the main thread only
};

}  // namespace base::detail
