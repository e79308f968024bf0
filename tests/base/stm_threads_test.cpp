// Reference cells and transactions shared between threads (these also run under the thread
// sanitizer): no update is lost, transactions that meet a conflicting commit run again (what
// the failed run's log held is released before the next run), and every transaction sees one
// consistent state.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/STM.hpp"
#include "base/StmSupport.hpp"

using base::atomically;
using base::IORef;
using base::Lazy;
using base::STM;
using base::TVar;
using base::Unit;
using stmtest::ReleaseCounted;

namespace {

template <class F>
void onThreads(int n, F f) {
  std::vector<std::thread> ts;
  for (int i = 0; i < n; ++i) ts.emplace_back([&f, i] { f(i); });
  for (auto& t : ts) t.join();
}

TEST(IORefThreads, DeferredModifiesWithConcurrentReadersLoseNothing) {
  IORef<long> r(0L);
  constexpr int perThread = 20000;
  onThreads(6, [&](int i) {
    for (int k = 0; k < perThread; ++k) {
      r.modifyLazy([](const long& x) { return x + 1; });
      if (k % 512 == i) r.read().force();  // forcing races with the modifies
    }
  });
  EXPECT_EQ(r.read().force(), 6L * perThread);
}

TEST(STMThreads, ConcurrentTransactionsLoseNoIncrement) {
  TVar<long> v(0L);
  auto increment = atomically(STM<Unit>([v] {
    v.write(v.read().force() + 1);
    return base::unit;
  }));
  constexpr int perThread = 20000;
  onThreads(8, [&](int) {
    for (int k = 0; k < perThread; ++k) increment.run();
  });
  EXPECT_EQ(v.readIO().force(), 8L * perThread);
}

TEST(STMThreads, AConflictingCommitMakesTheBodyRunAgain) {
  TVar<int> x(1);
  std::promise<void> bodyRead, otherCommitted;
  auto committed = otherCommitted.get_future();
  int runs = 0;
  std::thread other([&] {
    bodyRead.get_future().wait();
    x.writeIO(100);
    otherCommitted.set_value();
  });
  int seen = atomically(STM<int>([&] {
               const int v = x.read().force();
               if (++runs == 1) {
                 bodyRead.set_value();
                 committed.wait();  // the other thread commits between the read and ours
               }
               x.write(v + 1);
               return v;
             })).run();
  other.join();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(seen, 100);
  EXPECT_EQ(x.readIO().force(), 101);
}

// A run that cannot commit releases its log (here the value it wrote) before the next run
// starts, with no transaction running: a destructor's own transaction takes effect then.
TEST(STMThreads, TheLogOfARunThatMetAConflictIsReleasedBeforeTheNextRun) {
  TVar<long> counter(0L);
  TVar<int> x(1);
  TVar<ReleaseCounted> v(ReleaseCounted(0, &counter));
  std::promise<void> bodyRead, otherCommitted;
  auto committed = otherCommitted.get_future();
  int runs = 0;
  long counted = -1;
  std::thread other([&] {
    bodyRead.get_future().wait();
    x.writeIO(100);
    otherCommitted.set_value();
  });
  atomically(STM<Unit>([&] {
    const int seen = x.read().force();
    v.write(ReleaseCounted(seen, &counter));
    if (++runs == 1) {
      bodyRead.set_value();
      committed.wait();  // the other thread commits between the read and ours
    } else {
      counted = counter.read().force();
    }
    return base::unit;
  })).run();
  other.join();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(counted, 1);                   // the first run's value, released before the second run
  EXPECT_EQ(counter.readIO().force(), 2);  // and the variable's old content, after the commit
  EXPECT_EQ(v.readIO().force().n, 100);
}

TEST(STMThreads, AReadOfAVariableNewerThanTheRunMakesTheBodyRunAgain) {
  TVar<int> a(0), b(0);
  std::promise<void> firstRead, otherCommitted;
  auto committed = otherCommitted.get_future();
  int runs = 0;
  std::thread other([&] {
    firstRead.get_future().wait();
    atomically(STM<Unit>([&] {
      a.write(1);
      b.write(1);
      return base::unit;
    })).run();
    otherCommitted.set_value();
  });
  // Read-only: without the re-run it would see a = 0 and b = 1.
  auto pair = atomically(STM<std::pair<int, int>>([&] {
                const int va = a.read().force();
                if (++runs == 1) {
                  firstRead.set_value();
                  committed.wait();
                }
                return std::pair<int, int>(va, b.read().force());
              })).run();
  other.join();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(pair, (std::pair<int, int>(1, 1)));
}

TEST(STMThreads, TransfersKeepTheTotalInEveryObservedState) {
  constexpr int accounts = 4;
  constexpr long initial = 1000;
  std::vector<TVar<long>> acc;
  for (int i = 0; i < accounts; ++i) acc.emplace_back(initial);
  std::atomic<bool> inconsistent{false};
  onThreads(6, [&](int t) {
    for (int k = 0; k < 5000; ++k) {
      if (t < 4) {
        const TVar<long>& from = acc[(t + k) % accounts];
        const TVar<long>& to = acc[(t + 3 * k + 1) % accounts];
        atomically(STM<Unit>([&] {
          from.write(from.read().force() - 1);
          to.write(to.read().force() + 1);
          return base::unit;
        })).run();
      } else {
        const long total = atomically(STM<long>([&] {
                             long s = 0;
                             for (const auto& a : acc) s += a.read().force();
                             return s;
                           })).run();
        if (total != accounts * initial) inconsistent = true;
      }
    }
  });
  EXPECT_FALSE(inconsistent.load());
  long total = 0;
  for (const auto& a : acc) total += a.readIO().force();
  EXPECT_EQ(total, accounts * initial);
}

TEST(STMThreads, OneVariableOperationsMixWithTransactions) {
  TVar<long> v(0L);
  onThreads(6, [&](int i) {
    for (int k = 0; k < 10000; ++k) {
      switch ((i + k) % 3) {
        case 0:
          v.modifyStrictIO([](const long& x) { return x + 1; });
          break;
        case 1:
          v.modifyIO([](const long& x) { return x + 1; });
          break;
        default:
          atomically(STM<Unit>([&] {
            v.write(v.read().force() + 1);
            return base::unit;
          })).run();
      }
    }
  });
  EXPECT_EQ(v.readIO().force(), 60000L);
}

// A thread's thread-local objects are destroyed at its end, the latest made first: a
// caller's object made before the thread's first transaction, or on a thread that runs none
// until its end, runs transactions in its destructor after the library's own per-thread
// state is gone.
struct CountsAtThreadEnd {
  const TVar<long>* counter = nullptr;
  ~CountsAtThreadEnd() {
    if (counter == nullptr) return;
    for (int i = 0; i < 3; ++i)
      atomically(STM<Unit>([c = counter] {
        c->write(c->read().force() + 1);
        return base::unit;
      })).run();
  }
};

TEST(STMThreads, TransactionsRunInTheDestructorOfAThreadLocalAtTheThreadsEnd) {
  for (const bool transactsBefore : {true, false}) {
    SCOPED_TRACE(transactsBefore);
    TVar<long> counter(0L);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&counter, transactsBefore] {
        thread_local CountsAtThreadEnd atEnd;
        atEnd.counter = &counter;
        if (transactsBefore) counter.modifyStrictIO([](const long& x) { return x + 10; });
        if (transactsBefore)
          atomically(STM<Unit>([&counter] {
            counter.write(counter.read().force() + 100);
            return base::unit;
          })).run();
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter.readIO().force(), transactsBefore ? 4 * 113 : 4 * 3);
  }
}

}  // namespace
