// Threads that wait for another thread sleep instead of spinning (these also run under the
// thread sanitizer): a deferred value or a vector place under evaluation, the short lock of a
// reference cell or of a transactional variable held by a copy that takes its time. Each test
// holds the awaited thread inside a caller's function until every waiter is seen asleep in the
// kernel (state S in /proc) and staying asleep, then lets it go and checks that every waiter
// got the value and that nothing ran twice. A waiter that spun, yielded or kept waking up to
// look again would fail the test after 20 s.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Vector.hpp"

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

}  // namespace
