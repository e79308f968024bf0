// The failure fixture every library's tests share: failures injected at each point in turn.
//
// Four kinds of point, each counted on the calling thread:
//   Point::Copy        every copy and move (construction and assignment) of a faults::Val;
//   Point::Compare     every ==, <=> and hash of a faults::Val;
//   Point::Call        every call of a caller's function wrapped by faults::failing(f);
//   Point::Allocation  every allocation through the global operator new (this file's source
//                      replaces the global allocation functions of every test program).
// arm(p, n) makes the nth opportunity of kind p from now throw (0: the next): faults::Injected
// for the first three, std::bad_alloc for an allocation. One failure is injected per arming.
//
// forEachFailure(p, prepare, act, failed, done) drives an operation through every point of
// kind p in turn: for n = 0, 1, 2, ... it makes a fresh state with prepare() (no failure
// armed), runs act(state) with the nth opportunity failing, and checks what the issue of a
// failure must be: the injected exception reaches the caller unchanged, the Vals alive are as
// many as before act ran (nothing copied is left behind, nothing held was destroyed), and,
// once the state is dropped, as many as before prepare (nothing leaks). failed(state) then
// checks the state against its model. The first act that runs through ends the loop with
// done(state, result) (done(state) for an act returning void). An act that returns although
// its failing allocation was reached (a nothrow allocation met without memory) is checked with
// done as well, and the loop goes on.
//
// completes(f) runs f on a thread of its own and ends the test program with a message when it
// has not returned within a few seconds: a lock left held makes the next operation wait for
// ever, and this turns that into a failure.
#pragma once

#include <gtest/gtest.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qxbase/Hash.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Show.hpp"

namespace faults {

enum class Point { Copy, Compare, Call, Allocation };
std::string name(Point p);

// What a failure at a Copy, Compare or Call point throws. Not a std::exception, so that code
// which handles ordinary failures does not take it for one of its own.
struct Injected {
  Point point;
};

// Arms p to fail at its nth opportunity from now on this thread (0: the next one).
void arm(Point p, std::int64_t n);
// Turns p off; true when it was still pending (the opportunity was never reached).
bool disarm(Point p);
// One opportunity of p: throws when the armed failure is due.
void tick(Point p);

// An element type whose every copy and move (none of them noexcept) is a Copy point and whose
// every ==, <=> and hash is a Compare point. Val::live() counts the Vals that exist, on every
// thread.
class Val {
 public:
  Val() noexcept : Val(0) {}
  Val(std::int64_t v) noexcept;  // NOLINT: a Val is written as its number
  Val(const Val& o);
  Val(Val&& o);
  Val& operator=(const Val& o);
  Val& operator=(Val&& o);
  ~Val();

  std::int64_t value() const noexcept { return v_; }
  static std::int64_t live() noexcept;

  friend bool operator==(const Val& a, const Val& b) {
    tick(Point::Compare);
    return a.v_ == b.v_;
  }
  friend std::strong_ordering operator<=>(const Val& a, const Val& b) {
    tick(Point::Compare);
    return a.v_ <=> b.v_;
  }
  friend std::ostream& operator<<(std::ostream& os, const Val& x) { return os << x.v_; }

 private:
  std::int64_t v_;
};

// f, with every call a Call point.
template <class F>
struct Failing {
  F f;
  template <class... A>
  decltype(auto) operator()(A&&... a) const {
    tick(Point::Call);
    return std::invoke(f, std::forward<A>(a)...);
  }
};
template <class F>
Failing<std::decay_t<F>> failing(F&& f) {
  return {std::forward<F>(f)};
}

// The allocations of the calling thread through the global operator new.
struct AllocationCounts {
  std::size_t allocations = 0;     // successful allocations
  std::size_t releases = 0;        // releases of a non-null pointer
  std::int64_t liveBytes = 0;      // usable bytes allocated less those released on this thread
  std::int64_t peakLiveBytes = 0;  // the most liveBytes has been since the last reset
};
AllocationCounts& allocationCounts() noexcept;
// The largest single request on any thread since the last reset.
std::size_t largestRequest() noexcept;
void resetLargestRequest() noexcept;

// While one lives, every allocation on this thread fails.
class FailingAllocations {
 public:
  FailingAllocations() noexcept;
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};
// While one lives, the first n allocations on this thread succeed and every later one fails.
class FailingAfter {
 public:
  explicit FailingAfter(std::size_t n) noexcept;
  ~FailingAfter();
  FailingAfter(const FailingAfter&) = delete;
  FailingAfter& operator=(const FailingAfter&) = delete;
};

// Runs f on a thread of its own; ends the program with a message naming `what` when f has not
// returned within a few seconds. f's exception, if any, is thrown again here.
void completes(const std::string& what, std::function<void()> f);

// The points an operation over elements of type E can fail at: every kind for faults::Val,
// a caller's function and an allocation for any other element type.
template <class E>
std::vector<Point> pointsOf() {
  if constexpr (std::is_same_v<E, Val>)
    return {Point::Copy, Point::Compare, Point::Call, Point::Allocation};
  else
    return {Point::Call, Point::Allocation};
}

// Runs drive() twice and checks that the second run, through every failure point, leaves the
// bytes this thread holds as the first left them: nothing made on a failing path leaks (the
// first run fills what the libraries keep for reuse).
template <class Drive>
void withoutLeaks(Drive drive) {
  drive();
  if (::testing::Test::HasFailure()) return;
  const std::int64_t before = allocationCounts().liveBytes;
  drive();
  if (::testing::Test::HasFailure()) return;
  EXPECT_EQ(allocationCounts().liveBytes, before) << "memory leaked";
}

// forEachFailure(p, prepare, act, failed, done) for every point of pointsOf<E>(), each run
// twice by withoutLeaks; stops at the first point that fails the test.
template <class E, class Prepare, class Act, class Failed, class Done>
void atEveryPoint(Prepare prepare, Act act, Failed failed, Done done) {
  for (Point p : pointsOf<E>()) {
    SCOPED_TRACE(name(p));
    withoutLeaks([&] { forEachFailure(p, prepare, act, failed, done); });
    if (::testing::Test::HasFailure()) return;
  }
}

// A case's name as a test name: its letters, digits and underscores.
std::string testName(const char* name);

namespace detail {
// Whether e is the failure injected at p; adds a test failure naming what arrived otherwise.
bool isInjected(Point p, std::exception_ptr e);
}  // namespace detail

// See the top of this file. Returns the number of failures injected.
template <class Prepare, class Act, class Failed, class Done>
int forEachFailure(Point p, Prepare prepare, Act act, Failed failed, Done done) {
  const std::int64_t liveAtStart = Val::live();
  for (int n = 0; n < 1000000; ++n) {
    SCOPED_TRACE(name(p) + " failing at opportunity " + std::to_string(n));
    bool finished = false;
    {
      auto state = prepare();
      const std::int64_t liveBefore = Val::live();
      using R = decltype(act(state));
      std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
      std::exception_ptr error;
      arm(p, n);
      try {
        if constexpr (std::is_void_v<R>) {
          act(state);
          result.emplace(true);
        } else {
          result.emplace(act(state));
        }
      } catch (...) {
        error = std::current_exception();
      }
      const bool pending = disarm(p);
      if (error) {
        if (!detail::isInjected(p, error)) return n + 1;
        EXPECT_FALSE(pending) << "the operation failed, but not where the failure was injected";
        EXPECT_EQ(Val::live(), liveBefore)
            << "a failed operation left Vals behind or destroyed what it held";
        failed(state);
      } else {
        // An allocation may fail without an exception reaching the caller: a nothrow
        // allocation gives a null pointer, which the code may meet with a way that needs no
        // memory (std::stable_sort sorts without its buffer). The result must be right all
        // the same; the next point is tried.
        if (p != Point::Allocation) {
          EXPECT_TRUE(pending) << "a failure was injected, yet the operation reported success";
        }
        if constexpr (std::is_void_v<R>)
          done(state);
        else
          done(state, *result);
        finished = pending;
      }
    }
    EXPECT_EQ(Val::live(), liveAtStart) << "Vals leaked";
    if (::testing::Test::HasFailure()) return n + 1;
    if (finished) return n;
  }
  ADD_FAILURE() << "the operation never ran through";
  return 0;
}

}  // namespace faults

template <>
struct base::Hashable<faults::Val> {
  static std::int64_t hashWithSalt(std::int64_t s, const faults::Val& x) {
    faults::tick(faults::Point::Compare);
    return base::hashWithSalt(s, x.value());
  }
  static std::int64_t hash(const faults::Val& x) { return hashWithSalt(base::defaultSalt, x); }
};
template <>
struct base::Show<faults::Val> : base::ShowDefaults<faults::Val> {
  static void showsPrec(int d, const faults::Val& x, std::string& out) {
    base::showsPrec(d, x.value(), out);
  }
};
template <>
struct base::NFData<faults::Val> {
  static void rnf(const faults::Val&) {}
};
