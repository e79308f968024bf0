// The failure fixture's countdowns, its element type and the test programs' global allocation
// functions (tests/support/Faults.hpp).
#include "support/Faults.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace faults {

namespace {

// Opportunities left before the failing one, per kind of point; -1: off.
thread_local std::int64_t fuses[4] = {-1, -1, -1, -1};
// Shared by all threads, unlike the fuses, so that a Val made on one thread and destroyed on
// another still balances.
std::atomic<std::int64_t> liveVals{0};

std::int64_t& fuse(Point p) { return fuses[static_cast<int>(p)]; }

// Allocation: counts, and the failure modes besides the armed one.
thread_local AllocationCounts counts;
thread_local bool allFail = false;
// SIZE_MAX means no limit; any other value is the number of allocations still allowed.
thread_local std::size_t beforeFailing = SIZE_MAX;
std::atomic<std::size_t> largest{0};

}  // namespace

std::string name(Point p) {
  switch (p) {
    case Point::Copy:
      return "copy or move";
    case Point::Compare:
      return "comparison or hash";
    case Point::Call:
      return "caller's function";
    case Point::Allocation:
      return "allocation";
  }
  return "?";
}

void arm(Point p, std::int64_t n) { fuse(p) = n; }

// A fuse that fired was already set back to -1 by its throw, so a value of 0 or more means its
// opportunity never came.
bool disarm(Point p) { return std::exchange(fuse(p), -1) >= 0; }

// Armed with 2, the fuse lets two calls pass (2 to 1, 1 to 0) and the third throws. It is turned
// off before the throw, so copies or comparisons made while unwinding do not fail again.
void tick(Point p) {
  std::int64_t& f = fuse(p);
  if (f < 0) return;
  if (f-- == 0) {
    f = -1;
    throw Injected{p};
  }
}

Val::Val(std::int64_t v) noexcept : v_(v) { liveVals.fetch_add(1, std::memory_order_relaxed); }
// The tick comes before the count: when it throws, no destructor runs for this Val, and a count
// already raised would look like a leak.
Val::Val(const Val& o) : v_(o.v_) {
  tick(Point::Copy);
  liveVals.fetch_add(1, std::memory_order_relaxed);
}
Val::Val(Val&& o) : v_(o.v_) {
  tick(Point::Copy);
  liveVals.fetch_add(1, std::memory_order_relaxed);
}
// The tick precedes the write, so a failed assignment leaves the target's old value; the number of
// live Vals does not change either way.
Val& Val::operator=(const Val& o) {
  tick(Point::Copy);
  v_ = o.v_;
  return *this;
}
Val& Val::operator=(Val&& o) {
  tick(Point::Copy);
  v_ = o.v_;
  return *this;
}
Val::~Val() { liveVals.fetch_sub(1, std::memory_order_relaxed); }
std::int64_t Val::live() noexcept { return liveVals.load(std::memory_order_relaxed); }

AllocationCounts& allocationCounts() noexcept { return counts; }
std::size_t largestRequest() noexcept { return largest.load(std::memory_order_relaxed); }
void resetLargestRequest() noexcept { largest.store(0, std::memory_order_relaxed); }

FailingAllocations::FailingAllocations() noexcept { allFail = true; }
FailingAllocations::~FailingAllocations() { allFail = false; }
FailingAfter::FailingAfter(std::size_t n) noexcept { beforeFailing = n; }
FailingAfter::~FailingAfter() { beforeFailing = SIZE_MAX; }

// The fuses and allocation counts are per thread, so a failure armed by the caller does not reach
// f; f must arm its own.
void completes(const std::string& what, std::function<void()> f) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
  };
  auto shared = std::make_shared<Shared>();
  std::thread t([shared, f = std::move(f)] {
    std::exception_ptr error;
    try {
      f();
    } catch (...) {
      // An exception leaving a thread's function would call std::terminate, so it is carried over
      // to the caller.
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(shared->m);
    shared->error = error;
    shared->done = true;
    shared->cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(shared->m);
  // The predicate covers a thread that finished before the wait began, as well as spurious
  // wakeups.
  if (!shared->cv.wait_for(lock, std::chrono::seconds(20), [&] { return shared->done; })) {
    std::fprintf(stderr, "%s did not return within 20 s (a lock left held?)\n", what.c_str());
    std::fflush(stderr);
    // The stuck thread cannot be joined, and a normal exit could block on the same lock in a
    // destructor or exit handler.
    std::_Exit(1);
  }
  lock.unlock();
  t.join();
  if (shared->error) std::rethrow_exception(shared->error);
}

// Other characters are dropped, not replaced: "a b-c" and "abc" both give "abc".
std::string testName(const char* name) {
  std::string out;
  for (const char* c = name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_') out += *c;
  return out;
}

namespace detail {
bool isInjected(Point p, std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const Injected& i) {
    if (i.point == p) return true;
    ADD_FAILURE() << "a failure injected at a " << name(i.point) << " arrived instead";
  } catch (const std::bad_alloc&) {
    // The type alone cannot tell an injected bad_alloc from a real one; forEachFailure also checks
    // that the fuse was spent.
    if (p == Point::Allocation) return true;
    ADD_FAILURE() << "std::bad_alloc arrived instead of the injected failure";
  } catch (const std::exception& x) {
    ADD_FAILURE() << "another exception arrived instead of the injected failure: " << x.what();
  } catch (...) {
    ADD_FAILURE() << "an exception of another type arrived instead of the injected failure";
  }
  return false;
}
}  // namespace detail

}  // namespace faults

// The global allocation functions of every test program: each allocation is an Allocation
// point of the calling thread and is counted there.
void* testAllocate(std::size_t n) {
  using namespace faults;
  if (allFail) throw std::bad_alloc();
  if (beforeFailing != SIZE_MAX) {
    // The budget stays at 0 once used up, so every later allocation fails too, until FailingAfter
    // is destroyed.
    if (beforeFailing == 0) throw std::bad_alloc();
    --beforeFailing;
  }
  std::int64_t& f = fuse(Point::Allocation);
  if (f >= 0 && f-- == 0) {
    f = -1;
    throw std::bad_alloc();
  }
  std::size_t seen = largest.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once another thread has stored a larger size.
  while (n > seen && !largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
  }
  // malloc(0) may return null, which operator new must not do for a successful request.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  ++counts.allocations;
  counts.liveBytes += static_cast<std::int64_t>(malloc_usable_size(p));
  counts.peakLiveBytes = std::max(counts.peakLiveBytes, counts.liveBytes);
  return p;
}
void testRelease(void* p) noexcept {
  if (p) {
    ++faults::allocationCounts().releases;
    // Must be read before the free. Memory allocated on another thread is subtracted here, so
    // liveBytes can become negative.
    faults::allocationCounts().liveBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
  }
  std::free(p);
}
#include "support/ReplacedAllocation.hpp"
