// The deferred places of base::Vector read before and after the process starts its second
// thread. While the process has one thread a place is claimed and counted by plain reads and
// writes and its computation leaves no record of its thread; from the second thread on, by
// locked instructions with a record. So this runs as a process of its own, its cases in the
// order written (main, at the end, declines a request to shuffle them): the first cases read
// vectors before any thread exists, and fork children (which start alone as well), then the
// process itself, start a thread while a place claimed that way is being computed; a later
// case lets eight threads race over a vector half read before any thread existed. Every element
// is computed exactly once, a thread reading a place the first thread is computing waits for
// it, and a computation that needs its own place is told so instead of waiting for ever.
// The program's allocations can be made to fail on one thread from the n-th on: a read that
// fails for lack of memory, alone or with threads, leaves every place it claimed computed,
// pending or holding its kept failure.
#include <gtest/gtest.h>

#include <sys/single_threaded.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qxbase/Vector.hpp"
#include "support/Failures.hpp"
#include "support/Racing.hpp"

namespace {
// While this is not SIZE_MAX, that many more allocations on this thread succeed, then every
// one fails.
thread_local std::size_t allocationsBeforeFailure = SIZE_MAX;

struct FailingAfter {
  explicit FailingAfter(std::size_t n) { allocationsBeforeFailure = n; }
  ~FailingAfter() { allocationsBeforeFailure = SIZE_MAX; }
  FailingAfter(const FailingAfter&) = delete;
  FailingAfter& operator=(const FailingAfter&) = delete;
};
}  // namespace

void* testAllocate(std::size_t n) {
  if (allocationsBeforeFailure != SIZE_MAX) {
    if (allocationsBeforeFailure == 0) throw std::bad_alloc();
    --allocationsBeforeFailure;
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void testRelease(void* p) noexcept { std::free(p); }
#include "support/ReplacedAllocation.hpp"

namespace {

using base::Vector;
using testsupport::contractText;

constexpr const char* selfText = "Vector: an element depends on itself";
// What a forked child reports when it already has a second thread (the thread sanitizer
// starts one of its own in a forked child).
constexpr const char* notAlone = "the child did not start alone";

// A vector that its own generator reads through a weak handle; emptied when done with, so
// the generator and the vector do not keep each other.
struct SelfVector {
  std::shared_ptr<Vector<int>> v = std::make_shared<Vector<int>>();
  std::weak_ptr<Vector<int>> weak() const { return v; }
  const Vector<int>& operator*() const { return *v; }
  ~SelfVector() { *v = Vector<int>(); }
};

// An element computed by each of the racing threads of the last case; half of the places
// are read before any thread exists.
constexpr std::size_t raceLength = 4000;
std::atomic<int> raceCalls{0};
std::weak_ptr<int> raceWatch;
const Vector<int>& raceVector() {
  static const Vector<int> v = [] {
    auto held = std::make_shared<int>(3);
    raceWatch = held;
    return Vector<int>::generate(raceLength, [held](std::size_t i) {
      raceCalls.fetch_add(1);
      return static_cast<int>(i) * *held;
    });
  }();
  return v;
}

TEST(VectorPlaces, ReadWhileTheProcessHasOneThread) {
  ASSERT_TRUE(__libc_single_threaded) << "must run before any other thread is started";
  std::vector<int> calls(6, 0);
  const auto v = Vector<int>::generate(6, [&calls](std::size_t i) {
    ++calls[i];
    if (i == 4) throw std::runtime_error("bad element");
    return static_cast<int>(i) * 10;
  });
  // A mapping of a mapping: reading an outer place computes the places below it first.
  const auto w = v.map([](int x) { return x + 1; }).map([](int x) { return x * 2; });
  EXPECT_EQ(w[2], 42);
  EXPECT_EQ(v[2], 20);
  EXPECT_EQ(v[5], 50);
  EXPECT_THROW((void)v[4], std::runtime_error);
  EXPECT_THROW((void)w[4], std::runtime_error);
  EXPECT_EQ(w.drop(5).toVector(), std::vector<int>{102});
  EXPECT_EQ(v.take(4).toVector(), (std::vector<int>{0, 10, 20, 30}));
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(base::brokenInvariant(w), std::nullopt);

  // The last computed place lets go of the generator and what it holds.
  auto held = std::make_shared<int>(2);
  const std::weak_ptr<int> watch = held;
  const auto doubled = Vector<int>{1, 2, 3}.map([held](int x) { return x * *held; });
  held.reset();
  EXPECT_EQ(doubled[2], 6);
  EXPECT_EQ(doubled[0], 2);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(doubled[1], 4);
  EXPECT_TRUE(watch.expired());

  // A chain of pending mappings, every place read.
  Vector<int> chain = Vector<int>{1, 2, 3};
  for (int k = 0; k < 100'000; ++k) chain = chain.map([](int x) { return x + 1; });
  EXPECT_EQ(chain.toVector(), (std::vector<int>{100'001, 100'002, 100'003}));

  SelfVector self;
  *self.v = Vector<int>::generate(
      2, [weak = self.weak()](std::size_t i) { return i == 0 ? (*weak.lock())[0] : 1; });
  EXPECT_EQ(contractText([&] { (void)(*self)[0]; }), selfText);
  EXPECT_EQ((*self)[1], 1);

  for (std::size_t i = 0; i < raceLength; i += 2) ASSERT_EQ(raceVector()[i], int(i) * 3);
  EXPECT_TRUE(__libc_single_threaded);
}

// Layers of mapping over generate(10, i -> i), each read through the one below, so reading
// the top claims a place of every layer: layer k maps layer k - 1 by adding 100, except that
// every third adds the element of generate(10, i -> i) mapped twice by adding 1 (a chain
// forced from inside a computation) and every fourth allocates inside its function.
struct MappedLayers {
  static constexpr std::size_t length = 10;
  static constexpr int depth = 24;
  std::vector<Vector<long>> layers;  // the generated vector, then each mapping
  std::vector<Vector<long>> sides;   // what the zipping layers read, in their order

  MappedLayers() {
    layers.push_back(Vector<long>::generate(length, [](std::size_t i) { return long(i); }));
    for (int k = 1; k <= depth; ++k) {
      const Vector<long>& below = layers.back();
      if (k % 3 == 0) {
        const auto plusOne = [](long x) { return x + 1; };
        sides.push_back(Vector<long>::generate(length, [](std::size_t i) { return long(i); })
                            .map(plusOne)
                            .map(plusOne));
        layers.push_back(below.zipWith([](long x, long y) { return x + y; }, sides.back()));
      } else if (k % 4 == 0) {
        layers.push_back(below.map([](long x) { return *std::make_unique<long>(x) + 1; }));
      } else {
        layers.push_back(below.map([](long x) { return x + 100; }));
      }
    }
  }
  static long expected(int k, std::size_t i) {
    long x = long(i);
    for (int j = 1; j <= k; ++j) x += j % 3 == 0 ? long(i) + 2 : j % 4 == 0 ? 1 : 100;
    return x;
  }
  const Vector<long>& top() const { return layers.back(); }

  // Empty when every place of every vector is computed, pending or failed (none is left
  // claimed) and reads as its value or, when failed, throws its kept std::bad_alloc;
  // otherwise what was found.
  std::string settled() const {
    using State = base::detail::VectorArrayBase::State;
    auto check = [](const Vector<long>& v, const std::string& name,
                    const std::function<long(std::size_t)>& want) -> std::string {
      for (std::size_t i = 0; i < v.length(); ++i) {
        const std::string place = name + "[" + std::to_string(i) + "]";
        const auto s = State(v.array()->stateOf(v.offset() + i));
        if (s != State::Ready && s != State::Pending && s != State::Failed)
          return place + " left claimed (state " + std::to_string(int(s)) + ")";
      }
      for (std::size_t i = 0; i < v.length(); ++i) {
        const std::string place = name + "[" + std::to_string(i) + "]";
        try {
          if (v[i] != want(i)) return place + " reads " + std::to_string(v[i]);
        } catch (const std::bad_alloc&) {
          if (State(v.array()->stateOf(v.offset() + i)) != State::Failed)
            return place + " threw std::bad_alloc without keeping it";
        } catch (const base::ContractError& e) {
          return place + " raised " + e.text();
        }
      }
      return "";
    };
    for (std::size_t s = 0; s < sides.size(); ++s) {
      const std::string r =
          check(sides[s], "side " + std::to_string(s), [](std::size_t i) { return long(i) + 2; });
      if (!r.empty()) return r;
    }
    for (int k = 0; k <= depth; ++k) {
      const std::string r = check(layers[std::size_t(k)], "layer " + std::to_string(k),
                                  [k](std::size_t i) { return expected(k, i); });
      if (!r.empty()) return r;
    }
    return "";
  }
};

// Reads fresh layers, one element of the top and then every element, with the allocations
// of this thread failing from the n-th on, for every n until the read completes; after each
// failure every place must be settled. Empty when all held, otherwise what was found.
std::string failEveryAllocationWhileReading() {
  struct Read {
    const char* name;
    bool (*read)(const MappedLayers&);
  };
  const Read reads[] = {
      {"one element",
       [](const MappedLayers& m) { return m.top()[3] == MappedLayers::expected(m.depth, 3); }},
      {"every element",
       [](const MappedLayers& m) {
         const std::vector<long> all = m.top().toVector();
         for (std::size_t i = 0; i < all.size(); ++i)
           if (all[i] != MappedLayers::expected(m.depth, i)) return false;
         return all.size() == m.length;
       }},
  };
  for (const Read& r : reads) {
    std::size_t failures = 0;
    for (std::size_t n = 0;; ++n) {
      if (n > 10'000) return std::string(r.name) + ": never completed";
      const MappedLayers m;
      bool completed = false, right = false;
      try {
        const FailingAfter failing(n);
        right = r.read(m);
        completed = true;
      } catch (const std::bad_alloc&) {
        ++failures;
      } catch (const base::ContractError& e) {
        return std::string(r.name) + " with allocation " + std::to_string(n) + " failing raised " +
               e.text();
      }
      if (completed && !right) return std::string(r.name) + ": a wrong element";
      const std::string found = m.settled();
      if (!found.empty())
        return std::string(r.name) + " with allocation " + std::to_string(n) + " failing: " + found;
      if (completed) break;
    }
    // The records of the chains, the functions' own allocations and the nested reads.
    if (failures < 10)
      return std::string(r.name) + ": only " + std::to_string(failures) + " failures";
  }
  return "";
}

TEST(VectorPlaces, AReadThatRunsOutOfMemoryWhileTheProcessHasOneThread) {
  ASSERT_TRUE(__libc_single_threaded) << "must run before any other thread is started";
  EXPECT_EQ(failEveryAllocationWhileReading(), "");
  EXPECT_TRUE(__libc_single_threaded);
}

// Runs a scenario in a child forked from this single-threaded process (so the child starts
// alone too) and returns what it reported: empty when it held.
std::string inForkedChild(std::string (*scenario)()) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    alarm(30);  // a child that waits for ever ends by the alarm
    const std::string report = scenario();
    if (!report.empty() && write(fds[1], report.data(), report.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buf[256];
  for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, got);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child ended abnormally)";
  return report;
}

// Reading outer[0] claims it and inner[0] below it while the process is alone; computing
// inner[0] starts a thread that reads outer[0], which must wait until the first thread has
// computed it.
std::string aThreadWaitsForAPlaceClaimedAlone() {
  if (!__libc_single_threaded) return notAlone;
  std::atomic<int> seen{-1};
  std::thread reader;
  auto outer = std::make_shared<Vector<int>>();
  const auto inner = Vector<int>::generate(1, [&reader, &seen, outer](std::size_t) {
    reader = std::thread([&seen, outer] { seen = (*outer)[0]; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 41;
  });
  *outer = inner.map([](int x) { return x + 1; });
  const int got = (*outer)[0];
  reader.join();
  *outer = Vector<int>();
  if (got != 42 || seen != 42)
    return "read " + std::to_string(got) + " and " + std::to_string(seen.load());
  return "";
}

// A place claimed while the process was alone whose computation starts a thread and then
// needs the place itself.
std::string anElementThatNeedsItselfIsToldAfterAThreadStarted() {
  if (!__libc_single_threaded) return notAlone;
  SelfVector self;
  *self.v = Vector<int>::generate(1, [weak = self.weak()](std::size_t) {
    std::thread([] {}).join();
    return (*weak.lock())[0];
  });
  const std::string text = contractText([&] { (void)(*self)[0]; });
  return text == selfText ? "" : "raised " + text;
}

TEST(VectorPlaces, ThreadsStartedDuringAComputationOfTheFirstThread) {
  ASSERT_TRUE(__libc_single_threaded) << "must run before any other thread is started";
  const std::string waits = inForkedChild(aThreadWaitsForAPlaceClaimedAlone);
  // The thread sanitizer gives a forked child a second thread from the start.
  if (waits != notAlone) {
    EXPECT_EQ(waits, "");
    EXPECT_EQ(inForkedChild(anElementThatNeedsItselfIsToldAfterAThreadStarted), "");
  }
  // Once more in this process, whose first thread is still alone, so that the thread
  // sanitizer watches the place claimed alone and finished with a second thread running.
  EXPECT_EQ(aThreadWaitsForAPlaceClaimedAlone(), "");
}

TEST(VectorPlaces, RacingThreadsFinishAVectorStartedAlone) {
  const Vector<int>& v = raceVector();
  EXPECT_TRUE(testsupport::everyThreadReadsAll(
      8, raceLength, [&v](std::size_t i) { return v[i] == static_cast<int>(i) * 3; }));
  EXPECT_EQ(raceCalls.load(), static_cast<int>(raceLength));
  // The last computed place let go of the generator and what it held.
  EXPECT_TRUE(raceWatch.expired());
  // Another thread that needs its own place, claimed with threads running.
  std::string text;
  std::thread([&text] {
    SelfVector self;
    *self.v =
        Vector<int>::generate(1, [weak = self.weak()](std::size_t) { return (*weak.lock())[0]; });
    text = contractText([&] { (void)(*self)[0]; });
  }).join();
  EXPECT_EQ(text, selfText);
}

// The same once threads have run: places are claimed by locked operations, and a place
// left claimed would be waited for without end. Read on this thread and on another.
TEST(VectorPlaces, AReadThatRunsOutOfMemoryAfterThreadsHaveRun) {
  std::thread([] {}).join();
  ASSERT_FALSE(__libc_single_threaded);
  EXPECT_EQ(failEveryAllocationWhileReading(), "");
  std::string onAnother;
  std::thread([&onAnother] { onAnother = failEveryAllocationWhileReading(); }).join();
  EXPECT_EQ(onAnother, "");
}

}  // namespace

// The cases run in the order written, also when the command line asks to shuffle them: the
// first ones need the process's first thread alone, and the later ones start threads.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(shuffle)) {
    std::fputs("the cases run in the order written: --gtest_shuffle is declined\n", stderr);
    GTEST_FLAG_SET(shuffle, false);
  }
  return RUN_ALL_TESTS();
}
