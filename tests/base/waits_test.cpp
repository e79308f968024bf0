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
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Runs f while a second thread is alive: a watchdog that ends the program with a message when
// f has not returned within 20 s.
void withWatchdog(const std::string& what, const std::function<void()>& f) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread dog([&] {
    std::unique_lock<std::mutex> l(m);
    if (!cv.wait_for(l, std::chrono::seconds(20), [&] { return done; })) {
      std::fprintf(stderr, "%s: still waiting after 20 s, asleep on what it holds itself\n",
                   what.c_str());
      std::_Exit(1);
    }
  });
  struct Stop {
    std::mutex& m;
    std::condition_variable& cv;
    bool& done;
    std::thread& dog;
    ~Stop() {
      {
        std::lock_guard<std::mutex> l(m);
        done = true;
      }
      cv.notify_all();
      dog.join();
    }
  } stop{m, cv, done, dog};
  f();
}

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

}  // namespace
