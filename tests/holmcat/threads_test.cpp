// Difference lists shared between threads: snoc on one old value from several threads at
// once, while the thread that made its run goes on extending it in place, and values made on
// one thread and released on another (run under the thread sanitizer in CI; the address
// sanitizer's leak check covers the references a thread holds in advance).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "support/Faults.hpp"
#include "support/LateUse.hpp"

using namespace Data::Holmcat;
using V = std::vector<int>;
using H = Holmcat<int>;

namespace {

V range(int from, int to) {
  V v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

TEST(Threads, SnocOnOneOldValueFromSeveralThreads) {
  H base;
  for (int i = 0; i < 100; ++i) base = snoc(base, i);  // the newest value of a run with room
  const H shared = base;
  constexpr int threads = 4, steps = 2000;
  std::atomic<bool> go{false};
  std::vector<V> got(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      H w = shared;
      for (int k = 0; k < steps; ++k) {
        const int x = 1000 * (t + 1) + k;
        w = t % 2 ? snoc(w, x) : append(w, singleton(x));
        if (k % 500 == 0) {
          EXPECT_EQ(toVector(shared), range(0, 100));
        }
      }
      got[t] = toVector(w);
    });
  }
  // Meanwhile this thread, which made the run, extends the same old value in place.
  go.store(true);
  H mine = base;
  for (int k = 0; k < steps; ++k) mine = snoc(std::move(mine), -k);
  for (auto& th : pool) th.join();
  V want = range(0, 100);
  for (int k = 0; k < steps; ++k) want.push_back(-k);
  EXPECT_EQ(toVector(mine), want);
  for (int t = 0; t < threads; ++t) {
    V w = range(0, 100);
    for (int k = 0; k < steps; ++k) w.push_back(1000 * (t + 1) + k);
    EXPECT_EQ(got[t], w) << "thread " << t;
  }
  EXPECT_EQ(toVector(shared), range(0, 100));
}

// snoc(d, x) with the first allocation failing; whether it failed there.
bool snocFailsToAllocate(const H& d, int x) {
  bool threw = false;
  faults::arm(faults::Point::Allocation, 0);
  try {
    const H e = snoc(d, x);
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  return !faults::disarm(faults::Point::Allocation) && threw;
}

// snocs on one value at the end of a full run from several threads, the run's maker among
// them, each first failing to allocate its run: the claim on the doubled continuation is
// given back by every failure, and neither the shared value nor the values made after the
// failures lose anything.
TEST(Threads, FailedSnocsOnOneFullRunFromSeveralThreads) {
  H base;
  for (int i = 0; i < 8; ++i) base = snoc(std::move(base), i);  // the first run, full
  const H shared = base;
  constexpr int threads = 4, steps = 300;
  std::atomic<bool> go{false};
  std::vector<int> wrong(threads + 1, 0);
  auto extend = [&](int t) {
    while (!go.load()) std::this_thread::yield();
    for (int k = 0; k < steps; ++k) {
      const int x = 1000 * t + k;
      if (!snocFailsToAllocate(shared, x)) ++wrong[t];
      const H e = k % 2 ? snoc(shared, x) : append(shared, singleton(x));
      V want = range(0, 8);
      want.push_back(x);
      if (toVector(e) != want || toVector(shared) != range(0, 8)) ++wrong[t];
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t <= threads; ++t) pool.emplace_back(extend, t);
  go.store(true);
  extend(0);
  for (auto& th : pool) th.join();
  for (int t = 0; t <= threads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_EQ(toVector(shared), range(0, 8));
}

// Results of the lazy combinations read by several threads at once: each thread sees the
// whole contents, and every function runs once per element however many threads race for it
// (the heads of non-empty binds wait on one another in Lazy's loop).
TEST(Threads, LazyCombinationsReadFromSeveralThreads) {
  namespace NE = Data::Holmcat::HolmcatNonEmpty;
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto k = [calls](int x) {
    calls->fetch_add(1);
    return NE::snoc(NE::singleton(x), -x);
  };
  auto n = NE::fromList(base::List<int>{1, 2, 3});
  V want{1, 2, 3};
  for (int layer = 0; layer < 3; ++layer) {
    n = base::bind(n, k);
    V next;
    for (int x : want) next.insert(next.end(), {x, -x});
    want = next;
  }
  H d = base::bind(fromList({1, 2, 3}), [calls](int x) {
    calls->fetch_add(1);
    return fromList({x, 10 * x});
  });
  constexpr int threads = 4;
  std::atomic<bool> go{false};
  std::vector<V> gotN(threads), gotD(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int x : NE::toList(n)) gotN[t].push_back(x);
      gotD[t] = toList(d).toVector();
    });
  }
  go.store(true);
  for (auto& th : pool) th.join();
  for (int t = 0; t < threads; ++t) {
    EXPECT_EQ(gotN[t], want) << "thread " << t;
    EXPECT_EQ(gotD[t], (V{1, 10, 2, 20, 3, 30})) << "thread " << t;
  }
  // 3 + 6 + 12 elements went through k in the three layers, and 3 through the other bind.
  EXPECT_EQ(calls->load(), 3 + 6 + 12 + 3);
}

TEST(Threads, ValuesOutliveTheThreadsThatMadeThem) {
  // A thread builds a value and hands it over; its advance references go back when it ends.
  H handed;
  std::thread([&handed] {
    H d;
    for (int i = 0; i < 1000; ++i) d = snoc(d, i);
    handed = d;
  }).join();
  EXPECT_EQ(toVector(handed), range(0, 1000));
  // Another thread extends it (not in place: the run's maker is gone) and drops its copies.
  H extended;
  std::thread([&] {
    H d = handed;
    for (int i = 1000; i < 1100; ++i) d = snoc(d, i);
    extended = d;
  }).join();
  EXPECT_EQ(toVector(extended), range(0, 1100));
  EXPECT_EQ(toVector(handed), range(0, 1000));
  // Values made here and released only on other threads; and a thread whose own run dies
  // with it.
  std::vector<H> copies(4, extended);
  std::vector<std::thread> pool;
  for (H& c : copies) pool.emplace_back([d = std::move(c)]() mutable { d = H(); });
  pool.emplace_back([] {
    H d;
    for (int i = 0; i < 100; ++i) d = snoc(d, i);
    EXPECT_EQ(toVector(d).size(), 100u);
  });
  for (auto& th : pool) th.join();
  EXPECT_EQ(toVector(extended), range(0, 1100));
}

// More copies of a value than the thread holds references in advance, all released on
// another thread: the run must stay alive until its maker lets go of it.
TEST(Threads, CopiesBeyondTheCreditReleasedElsewhere) {
  H d = snoc(snoc(H(), 1), 2);
  std::vector<H> copies((std::size_t(1) << 20) + 16, d);
  copies.push_back(std::move(d));
  std::thread([c = std::move(copies)]() mutable { c.clear(); }).join();
  // The run is still this thread's and alive, held by the thread's advance references alone.
  const auto& mine = Data::Holmcat::Internal::detail::threadPieces;
  ASSERT_NE(mine.biased, nullptr);
  EXPECT_EQ(mine.biased->refs.load(), mine.credit);
  H e;
  for (int i = 0; i < 20; ++i) e = snoc(e, i);
  EXPECT_EQ(toVector(e), range(0, 20));
}

// Thread-local objects made before the thread's first difference list, so that they are
// destroyed after the thread's own difference-list state; their destructors still build and
// read difference lists.
struct LateWalker {
  int* sum = nullptr;
  ~LateWalker() {
    if (!sum) return;
    const H d = fromList({1, 2, 3});
    const H e = append(cons(4, d), append(d, d));  // walks that need their stacks
    int s = 0;
    forEach(e, [&s](int x) { s += x; });
    for (int x : toVector(e)) s += x;
    *sum = s;
  }
};
thread_local LateWalker lateWalker;

TEST(Threads, WalksInDestructorsAtThreadEnd) {
  int sum = 0;
  std::thread([&sum] {
    lateWalker.sum = &sum;  // made now, before any walk on this thread
    const H d = append(fromList({1, 2}), cons(3, H()));
    EXPECT_EQ(toVector(d), range(1, 4));
  }).join();
  EXPECT_EQ(sum, 2 * 22);
}

// Builds difference lists by snoc (a run of the thread's, with its credit) and by appends,
// and walks them (from the thread's spare walk stack).
bool buildsAndWalks() {
  H d;
  for (int i = 0; i < 100; ++i) d = snoc(d, i);
  const H e = append(cons(-1, d), append(d, fromList({100})));
  int sum = 0;
  forEach(e, [&sum](int x) { sum += x; });
  return toVector(d) == range(0, 100) && toVector(e).size() == 202 && sum == 2 * 4950 + 99;
}

TEST(Threads, BuildsAndWalksInStaticDestructors) {
  testsupport::expectRightInStaticDestructor("difference lists", buildsAndWalks);
}

// An element that counts its live copies.
std::atomic<int> liveCounted{0};
struct Counted {
  int v = 0;
  explicit Counted(int x) : v(x) { ++liveCounted; }
  Counted(const Counted& o) : v(o.v) { ++liveCounted; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --liveCounted; }
};

// Builds runs after the thread gave back its credit at its end (as LateWalker), and hands
// the value out.
struct LateBuilder {
  Holmcat<Counted>* out = nullptr;
  ~LateBuilder() {
    if (!out) return;  // (the thread-locals of one file are made together)
    Holmcat<Counted> d;
    for (int i = 0; i < 20; ++i) d = snoc(d, Counted(i));
    *out = d;
  }
};
thread_local LateBuilder lateBuilder;

TEST(Threads, RunsMadeInDestructorsAtThreadEndAreFreed) {
  {
    Holmcat<Counted> handed;
    std::thread([&handed] {
      lateBuilder.out = &handed;  // made now, before any run on this thread
      Holmcat<Counted> d;
      for (int i = 0; i < 10; ++i) d = snoc(d, Counted(i));
      EXPECT_EQ(toVector(d).size(), 10u);
    }).join();
    EXPECT_EQ(toVector(handed).size(), 20u);
  }
  // The last reference went on this thread: nothing else holds the runs.
  EXPECT_EQ(liveCounted.load(), 0);
}

// An element whose destructor extends the difference list at `log` (when set) with a Counted:
// a run made while the thread gives back its credit for the run that held the element.
struct LogsWhenDropped {
  Holmcat<Counted>* log = nullptr;
  ~LogsWhenDropped() {
    if (log) *log = snoc(*log, Counted(1));
  }
};

// Builds a run of elements that log when dropped, whose last reference this thread releases
// after a copy was released on another thread: the run stays alive on the thread's credit
// alone, and goes when the thread gives the credit back (at its next run, or its end).
void runLeftToTheCredit(Holmcat<Counted>* log) {
  Holmcat<LogsWhenDropped> d;
  LogsWhenDropped logging{log};
  for (int i = 0; i < 3; ++i) d = snoc(d, logging);  // three copies in the run log
  logging.log = nullptr;
  std::thread([c = d]() mutable { c = Holmcat<LogsWhenDropped>(); }).join();
  d = Holmcat<LogsWhenDropped>();
}

// The runs the elements' destructors make while the credit goes back are freed like any
// other: their advance references are given back, not overwritten by the run being adopted
// or lost at the thread's end.
TEST(Threads, RunsMadeWhileTheCreditGoesBackAreFreed) {
  {
    Holmcat<Counted> log;
    std::thread([&log] {
      runLeftToTheCredit(&log);
      // The next run adopted frees the old one, whose elements make a run of their own.
      const Holmcat<Counted> next = snoc(Holmcat<Counted>(), Counted(0));
      EXPECT_EQ(toVector(next).size(), 1u);
    }).join();
    EXPECT_EQ(toVector(log).size(), 3u);
  }
  EXPECT_EQ(liveCounted.load(), 0);
  {
    Holmcat<Counted> log;
    // The thread's end frees the run.
    std::thread([&log] { runLeftToTheCredit(&log); }).join();
    EXPECT_EQ(toVector(log).size(), 3u);
  }
  EXPECT_EQ(liveCounted.load(), 0);
}

// The main thread's last run, left to its credit alone, goes at exit: its elements are
// destroyed before the destructor of a static object made before the thread's first run.
[[noreturn]] void leaveTheMainThreadsRunToItsCreditAndExit() {
  struct CheckAtExit {
    ~CheckAtExit() {
      std::fprintf(stderr, "main thread's run: %s\n", liveCounted.load() == 0 ? "freed" : "kept");
    }
  };
  static CheckAtExit check;  // made before the thread's first run
  Holmcat<Counted> d;
  for (int i = 0; i < 20; ++i) d = snoc(d, Counted(i));
  std::thread([c = d]() mutable { c = Holmcat<Counted>(); }).join();
  d = Holmcat<Counted>();
  if (liveCounted.load() != 20) std::fprintf(stderr, "the run went before exit\n");
  std::exit(0);
}

TEST(Threads, TheMainThreadsLastRunIsFreedAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(leaveTheMainThreadsRunToItsCreditAndExit(), ::testing::ExitedWithCode(0),
              "main thread's run: freed");
}

// ---- Threads whose first difference list is made in a key destructor at their end, after
// ---- their thread-local objects are gone.

// The list of counted elements that a thread built at its end, handed out to the test's thread.
Holmcat<Counted> handedList;

// Builds a long list of counted elements by snoc (runs of the thread's, the last one with
// its credit) and hands it out, so that the last run is left to the thread's credit once the
// thread drops its own reference; builds a left-nested chain of appends whose walk keeps one
// stack entry per append (the thread's spare walk stack); walks both.
bool buildsLongAndWalksDeep() {
  constexpr int n = 20000, appends = 4000;
  Holmcat<Counted> d;
  for (int i = 0; i < n; ++i) d = snoc(std::move(d), Counted(i));
  handedList = d;
  H chain;
  for (int i = 0; i < appends; ++i) chain = append(chain, fromList({2 * i, 2 * i + 1}));
  long sum = 0;
  forEach(d, [&sum](const Counted& c) { sum += c.v; });
  long chainSum = 0;
  forEach(chain, [&chainSum](int x) { chainSum += x; });
  return sum == long{n} * (n - 1) / 2 && chainSum == long{2 * appends} * (2 * appends - 1) / 2 &&
         toVector(chain) == range(0, 2 * appends);
}

// Each thread gives back its run's credit and frees its spare walk stack at its end: no
// element outlives the list handed out, dropped on the test's thread, and resident memory
// stays flat. Two rounds: the second use comes after the thread's own end has run, and walks
// and counts on its own.
TEST(Threads, FirstUseInAKeyDestructorAtThreadEndLeavesNothing) {
  constexpr int threads = testsupport::threadEndRuns(300);
  testsupport::expectNothingLeftAtThreadEnds(buildsLongAndWalksDeep, threads, [] {
    EXPECT_EQ(toVector(handedList).size(), 20000u);
    handedList = {};
  });
  EXPECT_EQ(liveCounted.load(), 0);
}

}  // namespace
