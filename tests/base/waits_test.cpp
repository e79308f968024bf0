// Threads that wait for another thread sleep instead of spinning (these also run under the
// thread sanitizer): a deferred value or a vector place under evaluation, the short lock of a
// reference cell or of a transactional variable held by a copy that takes its time. Each test
// holds the awaited thread inside a caller's function until every waiter is seen asleep in the
// kernel (state S in /proc) and staying asleep, then lets it go and checks that every waiter
// got the value and that nothing ran twice. A waiter that spun, yielded or kept waking up to
// look again would fail the test after 20 s.
//
// A thread never waits for what it holds itself: a place or a cell it claimed, anywhere in the
// chain it is computing, or the lock of a variable whose content it is copying. Each such
// case is the documented broken contract, with a second thread alive (a watchdog that ends
// the program after 20 s, since a thread asleep on its own claim never wakes), on the test's
// thread and on a thread started for it.
//
// Nor do threads wait for one another in a circle: two threads each holding what the other
// needs (vector places, cells, variables whose copies use each other), and three threads in a
// circle through a variable, a cell and a place, end with the documented broken contracts
// instead of sleeping for ever (a watchdog names the hang), and everything is usable after. A
// chain of waits that is no circle sleeps until its end is let go, however long it waits. A
// thread that has seen its word released is no link of a circle, though it has not gone on
// yet; one woken while its word is still held looks again as it sleeps again, so the circle
// it closes is found, by exactly one wait.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Vector.hpp"
#include "qxbase/Wait.hpp"
#include "support/Watchdog.hpp"
#include "support/Failures.hpp"

namespace {

// What /proc tells of thread tid of this process: its scheduler state ('R' running or
// runnable, 'S' asleep, ...) and how many times it has been switched off a processor.
struct ThreadView {
  char state = '?';
  long switches = -1;
  bool operator==(const ThreadView&) const = default;
};
ThreadView viewOf(pid_t tid) {
  ThreadView v;
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("State:", 0) == 0 && line.size() > 7) {
      v.state = line[line.find_first_not_of(" \t", 6)];
    } else if (line.find("ctxt_switches:") != std::string::npos) {
      v.switches = (v.switches < 0 ? 0 : v.switches) + std::stol(line.substr(line.find(':') + 1));
    }
  }
  return v;
}

// Whether every thread in tids is seen asleep and stays asleep, not woken once, over 100 ms,
// within 20 s. A thread that spins or yields is runnable; one that wakes now and then to look
// again is switched off the processor again each time.
bool allAsleep(const std::vector<pid_t>& tids) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    std::vector<ThreadView> before;
    for (pid_t t : tids) before.push_back(viewOf(t));
    bool asleep = true;
    for (const ThreadView& v : before) asleep = asleep && v.state == 'S';
    if (asleep) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::vector<ThreadView> after;
      for (pid_t t : tids) after.push_back(viewOf(t));
      if (after == before) return true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return false;
}

// A gate that a caller's function waits at until the test opens it.
struct Gate {
  std::latch entered{1};
  std::latch open{1};
  void pass() {
    entered.count_down();
    open.wait();
  }
};

// Runs holder() on a thread and, once it is inside the gate, each waiter on a thread of its
// own; checks that the waiters all fall asleep, then opens the gate and joins everyone.
void expectWaitersSleep(Gate& gate, const std::function<void()>& holder,
                        const std::vector<std::function<void()>>& waiters) {
  std::thread h(holder);
  gate.entered.wait();
  std::vector<pid_t> tids(waiters.size());
  std::latch started(static_cast<std::ptrdiff_t>(waiters.size()));
  std::vector<std::thread> ws;
  for (std::size_t i = 0; i < waiters.size(); ++i)
    ws.emplace_back([&, i] {
      tids[i] = gettid();
      started.count_down();
      waiters[i]();
    });
  started.wait();
  EXPECT_TRUE(allAsleep(tids)) << "a waiting thread kept running";
  gate.open.count_down();
  h.join();
  for (auto& w : ws) w.join();
}

TEST(Waits, ThreadsForcingACellUnderEvaluationSleep) {
  Gate gate;
  std::atomic<int> runs{0}, afterRuns{0};
  const auto x = base::defer([&] {
    ++runs;
    gate.pass();
    return 42;
  });
  // Forced with x as its prerequisite: waits for x before it is claimed.
  const auto y = base::Lazy<int>::deferAfter(x, [&, x] {
    ++afterRuns;
    return x.force() + 1;
  });
  // Meanwhile another thread settles cell after cell: a waiter must not be woken by them.
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop.load()) base::defer([] { return 1; }).force();
  });
  std::atomic<int> sum{0};
  expectWaitersSleep(gate, [&] { x.force(); },
                     {[&] { sum += x.force(); }, [&] { sum += x.force(); },
                      [&] { sum += y.force(); }, [&] { sum += y.force(); }});
  stop = true;
  churn.join();
  EXPECT_EQ(sum.load(), 42 + 42 + 43 + 43);
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(afterRuns.load(), 1);
}

TEST(Waits, ThreadsReadingAVectorPlaceUnderComputationSleep) {
  Gate gate;
  std::atomic<int> runs{0};
  const auto v = base::Vector<int>::generate(3, [&](std::size_t i) {
    ++runs;
    if (i == 1) gate.pass();
    return static_cast<int>(10 * i);
  });
  const auto mapped = v.map([](int e) { return e + 1; });
  std::atomic<int> sum{0};
  expectWaitersSleep(gate, [&] { (void)v[1]; },
                     {[&] { sum += v[1]; }, [&] { sum += v[1]; }, [&] { sum += mapped[1]; }});
  EXPECT_EQ(sum.load(), 10 + 10 + 11);
  EXPECT_EQ(runs.load(), 1);
}

// A value whose copy waits at the gate once armed: a reader copying it out of a reference
// cell or a variable holds the cell's short lock meanwhile.
struct SlowCopy {
  int n = 0;
  Gate* gate = nullptr;
  SlowCopy(int k, Gate* g) : n(k), gate(g) {}
  SlowCopy(const SlowCopy& o) : n(o.n), gate(nullptr) {
    if (Gate* g = o.gate; g && g->entered.try_wait() == false) g->pass();
  }
  SlowCopy(SlowCopy&& o) noexcept : n(o.n), gate(o.gate) {}
  SlowCopy& operator=(const SlowCopy&) = default;
  SlowCopy& operator=(SlowCopy&&) noexcept = default;
};

TEST(Waits, ThreadsMeetingAReferenceCellsHeldLockSleep) {
  Gate gate;
  base::IORef<SlowCopy> r(base::Lazy<SlowCopy>(SlowCopy(1, &gate)));
  auto add = [](const SlowCopy& s) { return SlowCopy(s.n + 1, nullptr); };
  expectWaitersSleep(
      gate, [&] { (void)r.read(); },
      {[&] { r.modifyLazy(add); }, [&] { r.modifyForced(add); }, [&] { (void)r.read(); }});
  EXPECT_EQ(r.read().force().n, 3);
}

TEST(Waits, ThreadsMeetingATransactionalVariablesHeldLockSleep) {
  Gate gate;
  base::TVar<SlowCopy> v(base::Lazy<SlowCopy>(SlowCopy(1, &gate)));
  base::TVar<int> other(0);
  auto add = [](const SlowCopy& s) { return SlowCopy(s.n + 1, nullptr); };
  // A transaction that reads the variable and one that writes it: each meets the held lock,
  // gives up its run and sleeps until the lock is released.
  auto readInto = base::atomically(base::STM<base::Unit>([v, other] {
    other.write(v.read().force().n * 100);
    return base::unit;
  }));
  auto bump = base::atomically(base::STM<base::Unit>([v] {
    v.write(base::Lazy<SlowCopy>(SlowCopy(7, nullptr)));
    return base::unit;
  }));
  expectWaitersSleep(
      gate, [&] { (void)v.readIO(); },
      {[&] { v.modifyStrictIO(add); }, [&] { readInto.run(); }, [&] { bump.run(); }});
  // Each took effect exactly once, in some order: 1 + 1 then 7, or 7 then 7 + 1; the read saw
  // the value at some point of that order.
  const int n = v.readIO().force().n;
  const int seen = other.readIO().force();
  EXPECT_TRUE(n == 7 || n == 8) << n;
  EXPECT_TRUE(seen == 100 || seen == 200 || seen == 700 || seen == 800) << seen;
  EXPECT_TRUE(n == 8 || seen != 800) << n << " " << seen;
}

// ---- What a thread holds itself -------------------------------------------------------

using testsupport::contractText;

constexpr const char* placeText = "Vector: an element depends on itself";
constexpr const char* cellText =
    "base::Lazy: a deferred value was forced from inside its own computation";
constexpr const char* lockText =
    "base: a variable was used from inside a copy or move of its own content";
constexpr const char* nestedText =
    "base::atomically: a transaction was started inside another transaction";
constexpr const char* outsideText = "base::STM: a transaction step was run outside atomically";
constexpr const char* noFailure = "<no failure>";

using testsupport::withWatchdog;

// What one run does: `use` is expected to raise the broken contract (or nothing), then
// `after` checks on the same thread that everything involved still works.
struct OwnUse {
  std::function<void()> use;
  std::function<void()> after;
};

// Checks the text that use raises, on this thread and on a thread of its own, each time with
// a watchdog alive; `make` builds the values afresh for each run.
void expectOwnUseRaises(const std::string& what, const char* text,
                        const std::function<OwnUse()>& make) {
  for (const bool onOwnThread : {false, true}) {
    SCOPED_TRACE(what + (onOwnThread ? ", on a thread of its own" : ", on the test's thread"));
    withWatchdog(what, [&] {
      const OwnUse run = make();
      std::string seen;
      auto both = [&] {
        seen = contractText(run.use);
        if (run.after) run.after();
      };
      if (onOwnThread)
        std::thread(both).join();
      else
        both();
      EXPECT_EQ(seen, text);
    });
  }
}

// A vector read by its own generator, or by that of a vector beneath it: held through a
// shared handle that the generator reads weakly, emptied at the end.
struct Tie {
  std::shared_ptr<base::Vector<long>> top = std::make_shared<base::Vector<long>>();
  ~Tie() { *top = base::Vector<long>(); }
};

TEST(Waits, APlaceClaimedByTheReadingThreadIsItsOwnAnywhereInTheChain) {
  // Each case: the layers of mapping above a generated bottom (map, imap, then zipWith with
  // the layer below as its first argument, in turn), the layer whose place 0 the bottom's
  // generator reads (0 is the bottom), and the layer whose place 0 is read.
  struct Case {
    const char* name;
    int layers;
    int tiedTo;
    int readLayer;
  };
  const Case cases[] = {
      {"generated, read by its own generator", 0, 0, 0},
      {"one map, read from the bottom", 1, 1, 1},
      {"three maps, the top read from the bottom", 3, 3, 3},
      {"three maps, the first read from the bottom, the top read", 3, 1, 3},
      {"three maps, the top read from the bottom, the first read", 3, 3, 1},
  };
  for (const Case& c : cases) {
    expectOwnUseRaises(c.name, placeText, [c] {
      auto tie = std::make_shared<Tie>();
      std::vector<std::shared_ptr<base::Vector<long>>> layers;
      for (int k = 0; k <= c.layers; ++k)
        layers.push_back(k == c.tiedTo ? tie->top : std::make_shared<base::Vector<long>>());
      const std::weak_ptr<base::Vector<long>> tied = tie->top;
      *layers[0] = base::Vector<long>::generate(
          3, [tied](std::size_t i) -> long { return i == 0 ? (*tied.lock())[0] : long(i); });
      for (int k = 1; k <= c.layers; ++k) {
        const base::Vector<long>& below = *layers[std::size_t(k - 1)];
        if (k % 3 == 1)
          *layers[std::size_t(k)] = below.map([](const long& x) { return x + 1; });
        else if (k % 3 == 2)
          *layers[std::size_t(k)] = below.imap([](std::size_t, const long& x) { return x * 2; });
        else
          *layers[std::size_t(k)] =
              below.zipWith([](const long& x, const long& y) { return x + y; }, below);
      }
      const auto read = layers[std::size_t(c.readLayer)];
      return OwnUse{[read] { (void)(*read)[0]; },
                    [tie, read] {
                      // The failure is kept: read again, it raises again instead of waiting,
                      // and the other places are computed as usual.
                      EXPECT_EQ(contractText([&] { (void)(*read)[0]; }), placeText);
                      EXPECT_GE((*read)[2], 2);
                    }};
    });
  }
}

TEST(Waits, APlaceAndACellTiedToEachOtherAreABrokenContract) {
  // A place whose computation forces a cell that reads the place.
  expectOwnUseRaises("place, cell, place", placeText, [] {
    auto tie = std::make_shared<Tie>();
    const std::weak_ptr<base::Vector<long>> tied = tie->top;
    const auto cell = base::defer([tied] { return (*tied.lock())[0] + 1; });
    *tie->top = base::Vector<long>::generate(2, [cell](std::size_t) { return cell.force(); });
    return OwnUse{[tie] { (void)(*tie->top)[0]; },
                  [tie] { EXPECT_EQ(contractText([&] { (void)(*tie->top)[1]; }), placeText); }};
  });
  // A cell whose computation reads a mapped place whose input forces the cell.
  expectOwnUseRaises("cell, place, place, cell", cellText, [] {
    auto cell = std::make_shared<base::Lazy<long>>(0L);
    const std::weak_ptr<base::Lazy<long>> weakCell = cell;
    const auto v = base::Vector<long>::generate(
        2, [weakCell](std::size_t i) { return weakCell.lock()->force() + long(i); });
    const auto w = v.map([](const long& x) { return x * 2; });
    *cell = base::defer([w] { return w[0]; });
    return OwnUse{[cell] { (void)cell->force(); },
                  [cell] { EXPECT_EQ(contractText([&] { (void)cell->force(); }), cellText); }};
  });
  // A cell forced first as another's prerequisite, whose computation forces that other.
  expectOwnUseRaises("cell, its prerequisite, cell", cellText, [] {
    auto top = std::make_shared<base::Lazy<long>>(0L);
    const std::weak_ptr<base::Lazy<long>> weakTop = top;
    const auto pre = base::defer([weakTop] { return weakTop.lock()->force() + 1; });
    *top = base::Lazy<long>::deferAfter(pre, [pre] { return pre.force() * 2; });
    return OwnUse{[top] { (void)top->force(); },
                  [top] { EXPECT_EQ(contractText([&] { (void)top->force(); }), cellText); }};
  });
}

// A value whose copy, while this thread has armed it, runs the armed use once: reading it out
// of a reference cell or a variable copies it under that one's lock.
thread_local std::function<void()> onCopy;
struct CopyUses {
  long n = 0;
  explicit CopyUses(long k) noexcept : n(k) {}
  CopyUses(const CopyUses& o) : n(o.n) {
    if (onCopy) std::exchange(onCopy, nullptr)();
  }
  CopyUses(CopyUses&&) noexcept = default;
  CopyUses& operator=(const CopyUses&) = default;
  CopyUses& operator=(CopyUses&&) noexcept = default;
  ~CopyUses() = default;
};
CopyUses plusOne(const CopyUses& c) { return CopyUses(c.n + 1); }

void runAtomically(const std::function<void()>& f) {
  base::atomically(base::STM<base::Unit>([f] {
    f();
    return base::unit;
  })).run();
}

TEST(Waits, AVariableUsedFromACopyOfItsOwnContentIsABrokenContract) {
  static_assert(base::detail::contentMovesFreely<CopyUses>, "held inline: copied under the lock");
  using R = const base::IORef<CopyUses>&;
  using V = const base::TVar<CopyUses>&;
  // What a copy does, and the text it meets when the copy is made by a read of the cell r, by
  // readIO of the variable a, and by a transaction's read of a. Another variable b, or the
  // cell from a variable's copy, hold no lock of their own there.
  struct Case {
    const char* name;
    std::function<void(R, V, V)> use;
    const char* fromCell;
    const char* fromReadIO;
    const char* fromTransaction;
  };
  const Case cases[] = {
      {"r.read", [](R r, V, V) { (void)r.read(); }, lockText, noFailure, noFailure},
      {"r.write", [](R r, V, V) { r.write(base::Lazy<CopyUses>(CopyUses(5))); }, lockText,
       noFailure, noFailure},
      {"r.modifyLazy", [](R r, V, V) { r.modifyLazy(plusOne); }, lockText, noFailure, noFailure},
      {"r.modifyForced", [](R r, V, V) { r.modifyForced(plusOne); }, lockText, noFailure,
       noFailure},
      {"a.readIO", [](R, V a, V) { (void)a.readIO(); }, noFailure, lockText, nestedText},
      {"a.writeIO", [](R, V a, V) { a.writeIO(CopyUses(5)); }, noFailure, lockText, nestedText},
      {"a.modifyIO", [](R, V a, V) { a.modifyIO(plusOne); }, noFailure, lockText, nestedText},
      {"a.modifyStrictIO", [](R, V a, V) { a.modifyStrictIO(plusOne); }, noFailure, lockText,
       nestedText},
      {"a transaction reading a", [](R, V a, V) { runAtomically([a] { (void)a.read(); }); },
       noFailure, lockText, nestedText},
      {"a transaction writing a", [](R, V a, V) { runAtomically([a] { a.write(CopyUses(5)); }); },
       noFailure, lockText, nestedText},
      {"a.read in the running transaction", [](R, V a, V) { (void)a.read(); }, outsideText,
       outsideText, lockText},
      {"b.writeIO", [](R, V, V b) { b.writeIO(CopyUses(9)); }, noFailure, noFailure, nestedText},
  };
  enum Reader { FromCell, FromReadIO, FromTransaction };
  for (const Case& c : cases) {
    for (const Reader reader : {FromCell, FromReadIO, FromTransaction}) {
      const char* text = reader == FromCell     ? c.fromCell
                         : reader == FromReadIO ? c.fromReadIO
                                                : c.fromTransaction;
      const char* by = reader == FromCell     ? ", copied by r.read"
                       : reader == FromReadIO ? ", copied by a.readIO"
                                              : ", copied by a transaction's a.read";
      expectOwnUseRaises(std::string(c.name) + by, text, [&c, reader] {
        auto r = std::make_shared<base::IORef<CopyUses>>(base::Lazy<CopyUses>(CopyUses(1)));
        auto a = std::make_shared<base::TVar<CopyUses>>(base::Lazy<CopyUses>(CopyUses(1)));
        auto b = std::make_shared<base::TVar<CopyUses>>(base::Lazy<CopyUses>(CopyUses(1)));
        const auto use = c.use;
        return OwnUse{[=] {
                        onCopy = [&] { use(*r, *a, *b); };
                        struct Disarm {
                          ~Disarm() { onCopy = nullptr; }
                        } disarm;
                        if (reader == FromCell)
                          (void)r->read();
                        else if (reader == FromReadIO)
                          (void)a->readIO();
                        else
                          runAtomically([a] { (void)a->read(); });
                      },
                      [=] {
                        // No lock was left held: each is read and written as usual.
                        r->write(base::Lazy<CopyUses>(CopyUses(2)));
                        a->writeIO(CopyUses(3));
                        b->modifyStrictIO(plusOne);
                        EXPECT_EQ(r->read().force().n, 2);
                        EXPECT_EQ(a->readIO().force().n, 3);
                        EXPECT_GE(b->readIO().force().n, 2);
                      }};
      });
    }
  }
}

// ---- Circles of waits across threads ------------------------------------------------

constexpr const char* circleText =
    "base: a wait for a variable closes a circle of threads, each waiting for what the next one "
    "holds";

// Whether thread tid is seen asleep in the kernel within 20 s.
bool seenAsleep(pid_t tid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (viewOf(tid).state == 'S') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Two threads that each take one thing and then need the other's: `first` runs on thread B
// and calls hold() once it holds its thing; thread A then runs `second`, which takes the other
// thing and waits for B's; once A is seen asleep (and `lateBy` later, so that A's wait is
// surely old), hold() returns and B asks for A's thing. Returns what each raised (B's first),
// under a watchdog that names the hang.
struct Circle {
  std::string first;
  std::string second;
};
Circle closeCircle(const std::string& what, std::chrono::milliseconds lateBy,
                   const std::function<void(const std::function<void()>& hold)>& first,
                   const std::function<void()>& second) {
  Circle seen;
  withWatchdog(
      what,
      [&] {
        std::latch held(1);
        std::atomic<pid_t> tidA{0};
        std::latch asleep(1);
        std::thread b([&] {
          seen.first = contractText([&] {
            first([&] {
              held.count_down();
              asleep.wait();
            });
          });
        });
        held.wait();
        std::thread a([&] {
          tidA = gettid();
          seen.second = contractText(second);
        });
        while (tidA.load() == 0) std::this_thread::yield();
        EXPECT_TRUE(seenAsleep(tidA.load())) << what << ": the second thread never slept";
        std::this_thread::sleep_for(lateBy);
        asleep.count_down();
        a.join();
        b.join();
      },
      "a circle of waits across threads");
  return seen;
}

constexpr std::chrono::milliseconds lateByTimes[] = {std::chrono::milliseconds(0),
                                                     std::chrono::milliseconds(60)};

TEST(Waits, TwoThreadsReadingTwoVectorsThatNeedEachOtherRaiseInsteadOfSleeping) {
  // v[0] needs w[0], and w = v.map(+1): B computes v[0], A claims w[0] and waits for v[0],
  // then B's v[0] asks for w[0]. No value exists: both reads raise, and the kept failure is
  // raised again, on any thread, without waiting.
  for (const auto late : lateByTimes) {
    const std::string what = "vector circle, late by " + std::to_string(late.count()) + " ms";
    SCOPED_TRACE(what);
    auto tie = std::make_shared<Tie>();
    const std::weak_ptr<base::Vector<long>> tied = tie->top;
    std::function<void()> hold;
    const auto v = base::Vector<long>::generate(2, [&hold, tied](std::size_t i) -> long {
      if (i != 0) return 1;
      hold();
      return (*tied.lock())[0];
    });
    *tie->top = v.map([](const long& x) { return x + 1; });
    const Circle c = closeCircle(
        what, late,
        [&](const std::function<void()>& h) {
          hold = h;
          (void)v[0];
        },
        [&] { (void)(*tie->top)[0]; });
    EXPECT_EQ(c.first, placeText);
    EXPECT_EQ(c.second, placeText);
    std::thread([&] {
      EXPECT_EQ(contractText([&] { (void)v[0]; }), placeText);
      EXPECT_EQ(contractText([&] { (void)(*tie->top)[0]; }), placeText);
      EXPECT_EQ(v[1] + (*tie->top)[1], 3);
    }).join();
  }
}

TEST(Waits, TwoThreadsForcingTwoCellsThatNeedEachOtherRaiseInsteadOfSleeping) {
  // x = y + 1 and y = x + 1, forced one on each thread: both raise, and so does every later
  // force. Once with y reading x inside its computation, once with x as y's prerequisite.
  for (const bool asPrerequisite : {false, true}) {
    for (const auto late : lateByTimes) {
      const std::string what = std::string("cell circle") +
                               (asPrerequisite ? " through a prerequisite" : "") + ", late by " +
                               std::to_string(late.count()) + " ms";
      SCOPED_TRACE(what);
      auto y = std::make_shared<base::Lazy<long>>(0L);
      const std::weak_ptr<base::Lazy<long>> weakY = y;
      std::function<void()> hold;
      const auto x = base::defer([&hold, weakY] {
        hold();
        return weakY.lock()->force() + 1;
      });
      *y = asPrerequisite ? base::Lazy<long>::deferAfter(x, [x] { return x.force() + 1; })
                          : base::defer([x] { return x.force() + 1; });
      const Circle c = closeCircle(
          what, late,
          [&](const std::function<void()>& h) {
            hold = h;
            (void)x.force();
          },
          [&] { (void)y->force(); });
      EXPECT_EQ(c.first, cellText);
      EXPECT_EQ(c.second, cellText);
      EXPECT_EQ(contractText([&] { (void)x.force(); }), cellText);
      EXPECT_EQ(contractText([&] { (void)y->force(); }), cellText);
      *y = base::Lazy<long>(0L);
    }
  }
}

TEST(Waits, TwoThreadsCopyingVariablesWhoseCopiesUseEachOtherRaiseOnceAndGoOn) {
  // r's content, copied by B's read, reads s; s's content, copied by A's read, uses r. Each
  // holds its variable's lock while the other waits for it: one wait raises, its read fails
  // with it and releases its variable, and the other read finishes. Both variables work
  // afterwards.
  using R = std::shared_ptr<base::IORef<CopyUses>>;
  using V = std::shared_ptr<base::TVar<CopyUses>>;
  struct Case {
    const char* name;
    std::function<void()> (*useR)(R, V);       // what A's copy of the other variable does with r
    std::function<void()> (*useOther)(R, V);   // what B's copy of r does with the other
    std::function<void()> (*readOther)(R, V);  // A's read of the other variable
  };
  const Case cases[] = {
      {"r.read and s.read",
       [](R r, V) -> std::function<void()> { return [r] { (void)r->read(); }; },
       [](R, V) -> std::function<void()> { return nullptr; }, nullptr},
      {"r.read and a.readIO",
       [](R r, V) -> std::function<void()> { return [r] { (void)r->read(); }; },
       [](R, V a) -> std::function<void()> { return [a] { (void)a->readIO(); }; },
       [](R, V a) -> std::function<void()> { return [a] { (void)a->readIO(); }; }},
      {"r.modifyLazy and a transaction reading a",
       [](R r, V) -> std::function<void()> { return [r] { r->modifyLazy(plusOne); }; },
       [](R, V a) -> std::function<void()> {
         return [a] { runAtomically([a] { (void)a->read(); }); };
       },
       [](R, V a) -> std::function<void()> { return [a] { (void)a->readIO(); }; }},
      {"r.write and a.modifyStrictIO",
       [](R r, V) -> std::function<void()> {
         return [r] { r->write(base::Lazy<CopyUses>(CopyUses(7))); };
       },
       [](R, V a) -> std::function<void()> { return [a] { a->modifyStrictIO(plusOne); }; },
       [](R, V a) -> std::function<void()> { return [a] { (void)a->readIO(); }; }},
  };
  for (const Case& k : cases) {
    for (const auto late : lateByTimes) {
      const std::string what =
          std::string(k.name) + ", late by " + std::to_string(late.count()) + " ms";
      SCOPED_TRACE(what);
      auto r = std::make_shared<base::IORef<CopyUses>>(base::Lazy<CopyUses>(CopyUses(1)));
      auto s = std::make_shared<base::IORef<CopyUses>>(base::Lazy<CopyUses>(CopyUses(10)));
      auto a = std::make_shared<base::TVar<CopyUses>>(base::Lazy<CopyUses>(CopyUses(100)));
      // The first case uses s as the other variable, the others use a.
      const bool withS = k.readOther == nullptr;
      const std::function<void()> useOther =
          withS ? std::function<void()>([s] { (void)s->read(); }) : k.useOther(r, a);
      const std::function<void()> readOther =
          withS ? std::function<void()>([s] { (void)s->read(); }) : k.readOther(r, a);
      const std::function<void()> useR = k.useR(r, a);
      const Circle c = closeCircle(
          what, late,
          [&](const std::function<void()>& hold) {
            onCopy = [&] {
              hold();
              useOther();
            };
            (void)r->read();
            onCopy = nullptr;
          },
          [&] {
            onCopy = useR;
            readOther();
            onCopy = nullptr;
          });
      // The wait that looks for the circle last finds it: mostly B's, which began last, but
      // A's look may come late on a busy machine. Either way one read raises and one finishes.
      EXPECT_TRUE((c.first == circleText && c.second == noFailure) ||
                  (c.first == noFailure && c.second == circleText))
          << c.first << " / " << c.second;
      // No lock was left held.
      r->write(base::Lazy<CopyUses>(CopyUses(2)));
      s->modifyForced(plusOne);
      a->modifyStrictIO(plusOne);
      EXPECT_EQ(r->read().force().n, 2);
      EXPECT_EQ(s->read().force().n, 11);
      EXPECT_GE(a->readIO().force().n, 101);
    }
  }
}

TEST(Waits, ThreeThreadsInACircleOfAVariableACellAndAPlaceEndIt) {
  // r's content, copied by the first thread's read, forces the cell c; c's computation, on the
  // second thread, reads v[0]; v[0]'s computation, on the third, reads r. Each takes its own
  // before any asks for the next, so all three wait in a circle. The thread that closes it
  // raises the text of what it waits for; the failure travels along the circle, or the others
  // finish, and everything is usable afterwards.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto r = std::make_shared<base::IORef<CopyUses>>(base::Lazy<CopyUses>(CopyUses(1)));
    std::latch allHeld(3);
    const auto pauseIf = [round](int who) {
      if (who == round) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    };
    std::shared_ptr<base::Vector<long>> v;
    const auto c = base::defer([&] {
      allHeld.arrive_and_wait();
      pauseIf(1);
      return (*v)[0] * 10;
    });
    v = std::make_shared<base::Vector<long>>(
        base::Vector<long>::generate(2, [&, r](std::size_t i) -> long {
          if (i != 0) return 5;
          allHeld.arrive_and_wait();
          pauseIf(2);
          return r->read().force().n + 1;
        }));
    std::string seen[3];
    withWatchdog(
        "a circle of three threads",
        [&] {
          std::thread t0([&] {
            seen[0] = contractText([&] {
              onCopy = [&] {
                allHeld.arrive_and_wait();
                pauseIf(0);
                (void)c.force();
              };
              (void)r->read();
              onCopy = nullptr;
            });
          });
          std::thread t1([&] { seen[1] = contractText([&] { (void)c.force(); }); });
          std::thread t2([&] { seen[2] = contractText([&] { (void)(*v)[0]; }); });
          t0.join();
          t1.join();
          t2.join();
        },
        "a circle of waits across three threads");
    int raised = 0;
    for (const std::string& t : seen) {
      EXPECT_TRUE(t == noFailure || t == circleText || t == cellText || t == placeText) << t;
      raised += t != noFailure;
    }
    EXPECT_GE(raised, 1);
    // Everything answers at once: a value, or the failure it keeps.
    std::thread([&] {
      r->write(base::Lazy<CopyUses>(CopyUses(3)));
      EXPECT_EQ(r->read().force().n, 3);
      const std::string cell = contractText([&] { EXPECT_EQ(c.force(), 20); });
      const std::string place = contractText([&] { EXPECT_EQ((*v)[0], 2); });
      for (const std::string& t : {cell, place})
        EXPECT_TRUE(t == noFailure || t == circleText || t == cellText || t == placeText) << t;
      EXPECT_EQ((*v)[1], 5);
    }).join();
  }
}

// ---- Waits that have woken ------------------------------------------------------------

// A lock word waited for through base::detail::Sleep the way waitForUnlock waits, so that a
// test can stop the waiting thread where the libraries' own waits never stop: between a sleep
// and the next look at the word, or after the word was seen released and before the wait
// ends. `looks` counts the times a look for a circle asked which sleeping thread holds it.
struct WatchedWord {
  std::atomic<std::uint32_t> word{0};  // first: the record of held words names its address
  mutable std::atomic<int> looks{0};
};

bool watchedWordHeldBy(const base::detail::Awaited& a, const base::detail::Sleeper& t) noexcept {
  static_cast<const WatchedWord*>(a.what)->looks.fetch_add(1);
  return base::detail::recordHolds(t.words, a.what);
}

// Waits until w's lock is released; false when the wait closes a circle of threads. `woken`
// runs each time a sleep has ended, before the word is looked at again; `released` once the
// word is seen released, before the wait ends.
bool waitForWatchedWord(WatchedWord& w, const std::function<void()>& woken,
                        const std::function<void()>& released) {
  base::detail::Sleep sleep(base::detail::Awaited{&w, 0, &watchedWordHeldBy});
  for (;;) {
    std::uint32_t cur = w.word.load();
    if (!(cur & base::detail::lockedBit)) {
      if (released) released();
      return true;
    }
    if (!(cur & base::detail::sleepersBit)) {
      if (!w.word.compare_exchange_weak(cur, cur | base::detail::sleepersBit)) continue;
      cur |= base::detail::sleepersBit;
    }
    if (!sleep.sleepWhile(w.word, cur)) return false;
    if (woken) woken();
  }
}

// Waits until a look for a circle has asked who holds w.
void untilLookedFor(const WatchedWord& w) {
  while (w.looks.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Waits, AWaitThatSawItsWordReleasedIsNoLinkOfACircle) {
  // The first thread holds b and waits, long enough to look for a circle, for a, which the
  // test holds; it waits as a transaction waits for a variable's lock, without taking it.
  // The test releases a, and the first thread, having seen it released, is stopped before its
  // wait ends (as the scheduler may stop it there). The second thread then takes a and waits
  // for b: the first thread waits for nothing any more and lets b go once it goes on, so this
  // is no circle, and the second thread's look (made while the first is stopped) must not
  // find one.
  withWatchdog(
      "a wait through a thread that saw its word released",
      [] {
        WatchedWord a, b;
        (void)base::detail::lockWord(a.word);
        std::latch stopped(1), goOn(1);
        bool firstEnded = false, secondEnded = false;
        std::thread first([&] {
          const base::detail::WordGuard<std::uint32_t> holdB(b.word);
          firstEnded = waitForWatchedWord(a, nullptr, [&] {
            stopped.count_down();
            goOn.wait();
          });
        });
        untilLookedFor(a);
        base::detail::unlockWord(a.word, std::uint32_t{0});
        stopped.wait();
        std::thread second([&] {
          const base::detail::WordGuard<std::uint32_t> holdA(a.word);
          secondEnded = waitForWatchedWord(b, nullptr, nullptr);
        });
        untilLookedFor(b);
        goOn.count_down();
        first.join();
        second.join();
        EXPECT_TRUE(firstEnded);
        EXPECT_TRUE(secondEnded) << "a circle was found through a wait that had seen its end";
      },
      "a word that a stopped thread will release");
}

TEST(Waits, AWaiterWokenWhileItsWordIsHeldLooksForTheCircleAgain) {
  // Two threads each hold one word and wait for the other's: a circle, which exactly one of
  // the two waits must find. The first sleeps (long enough to have looked for a circle, when
  // there was none yet), is woken while its word is still held, as a sleeper may be, and is
  // stopped before it looks at the word again. Meanwhile the second thread's look passes
  // over it, as over any waiter that is awake and may be about to go on. Let go, the first
  // finds its word held and sleeps again: that sleep must look for the circle again, or both
  // threads sleep for ever.
  withWatchdog(
      "a circle closed while one of its waiters was awake",
      [] {
        WatchedWord p, q;
        std::latch bothHeld(2), woken(1), goOn(1), secondWaits(1);
        bool firstEnded = true, secondEnded = true;
        std::thread first([&] {
          const base::detail::WordGuard<std::uint32_t> holdP(p.word);
          bothHeld.arrive_and_wait();
          bool once = true;
          firstEnded = waitForWatchedWord(
              q,
              [&] {
                // The first sleeps, before the look, end when they time out.
                if (q.looks.load() == 0 || !std::exchange(once, false)) return;
                woken.count_down();
                goOn.wait();
              },
              nullptr);
        });
        std::thread second([&] {
          const base::detail::WordGuard<std::uint32_t> holdQ(q.word);
          bothHeld.arrive_and_wait();
          secondWaits.wait();
          secondEnded = waitForWatchedWord(p, nullptr, nullptr);
        });
        untilLookedFor(q);
        while (!woken.try_wait()) {
          base::detail::wakeAll(q.word);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        secondWaits.count_down();
        untilLookedFor(p);
        goOn.count_down();
        first.join();
        second.join();
        EXPECT_NE(firstEnded, secondEnded) << "exactly one wait of the circle gives up";
      },
      "a circle of two threads");
}

TEST(Waits, AChainOfWaitsThatIsNoCircleSleepsUntilItsEndIsLetGo) {
  // The first thread holds r in a caller's gate for longer than the wait before a circle is
  // looked for; the others wait in a chain behind it (c reads r, v[0] forces c, w[0] reads
  // v[0]): nobody raises, and each gets its value once the gate opens.
  Gate gate;
  auto r = std::make_shared<base::IORef<SlowCopy>>(base::Lazy<SlowCopy>(SlowCopy(4, &gate)));
  const auto c = base::defer([r] { return long(r->read().force().n); });
  const auto v =
      base::Vector<long>::generate(2, [c](std::size_t i) { return c.force() + long(i); });
  const auto w = v.map([](const long& x) { return x * 10; });
  std::atomic<long> sum{0};
  expectWaitersSleep(gate, [&] { (void)r->read(); },
                     {[&] { sum += c.force(); }, [&] { sum += v[0]; }, [&] { sum += w[0]; }});
  EXPECT_EQ(sum.load(), 4 + 4 + 40);
}

}  // namespace
