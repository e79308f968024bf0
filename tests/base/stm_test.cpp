// Transactions on one thread: buffered writes seen by the body itself, all-or-nothing
// commits, failures that leave every variable unchanged, the broken contracts of nesting
// and of steps outside a transaction, values released with a transaction's log that run
// transactions of their own, and transactions run by static objects' destructors at exit.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/STM.hpp"
#include "base/StmSupport.hpp"
#include "support/LateUse.hpp"

using base::atomically;
using base::Lazy;
using base::STM;
using base::TVar;
using base::Unit;
using stmtest::ReleaseCounted;

namespace {

template <class F>
auto runTx(F f) {
  using T = std::invoke_result_t<F&>;
  return atomically(STM<T>(std::move(f))).run();
}

TEST(STM, ABodySeesItsOwnWritesAndCommitsThemTogether) {
  TVar<int> a(1), b(2);
  int seen = runTx([&] {
    a.write(10);
    b.write(a.read().force() + b.read().force());
    return b.read().force();
  });
  EXPECT_EQ(seen, 12);
  EXPECT_EQ(a.readIO().force(), 10);
  EXPECT_EQ(b.readIO().force(), 12);
}

TEST(STM, StepsComposeAndAtomicallyPerformsNothingUntilRun) {
  TVar<std::string> v(std::string("x"));
  auto step = base::writeTVar(v, Lazy<std::string>(std::string("y")));
  auto action = atomically(step);
  EXPECT_EQ(v.readIO().force(), "x");
  action.run();
  EXPECT_EQ(atomically(base::readTVar(v)).run().force(), "y");
  EXPECT_EQ(runTx([&] { return base::readTVar(v).run().force() + "!"; }), "y!");
  EXPECT_EQ(atomically(STM<int>::pure(3)).run(), 3);
}

TEST(STM, AFailingBodyLeavesEveryVariableUnchanged) {
  TVar<int> a(1), b(2);
  EXPECT_THROW(runTx([&]() -> Unit {
                 a.write(100);
                 b.write(200);
                 throw std::runtime_error("abandon");
               }),
               std::runtime_error);
  EXPECT_EQ(a.readIO().force(), 1);
  EXPECT_EQ(b.readIO().force(), 2);
  // The thread can run transactions again afterwards.
  runTx([&] {
    a.write(3);
    return base::unit;
  });
  EXPECT_EQ(a.readIO().force(), 3);
}

TEST(STM, WritesAreStoredUnevaluated) {
  TVar<int> v(1);
  int calls = 0;
  runTx([&] {
    v.write(Lazy<int>::defer([&] {
      ++calls;
      return 5;
    }));
    return base::unit;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(v.readIO().force(), 5);
  EXPECT_EQ(calls, 1);
}

TEST(STM, OneVariableOperations) {
  TVar<int> v(1);
  int calls = 0;
  auto twice = [&](const int& x) {
    ++calls;
    return 2 * x;
  };
  Lazy<int> installed = v.modifyIO(twice);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(v.readIO().isEvaluated());
  v.modifyStrictIO(twice);  // evaluates the deferred content, then its own result
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(v.readIO().isEvaluated());
  EXPECT_EQ(v.readIO().force(), 4);
  EXPECT_EQ(installed.force(), 2);
  EXPECT_THROW(v.modifyStrictIO([](const int&) -> int { throw std::runtime_error("f"); }),
               std::runtime_error);
  EXPECT_EQ(v.readIO().force(), 4);
  v.writeIO(9);
  EXPECT_EQ(v.readIO().force(), 9);
}

TEST(STM, NestedTransactionsAndStepsOutsideOneAreBrokenContracts) {
  TVar<int> v(0);
  auto inner = atomically(base::writeTVar(v, Lazy<int>(1)));
  EXPECT_THROW(runTx([&] {
                 inner.run();
                 return base::unit;
               }),
               base::ContractError);
  EXPECT_THROW(runTx([&] { return v.readIO(); }), base::ContractError);
  EXPECT_THROW(runTx([&] {
                 v.modifyIO([](const int& x) { return x; });
                 return base::unit;
               }),
               base::ContractError);
  // A function given to a one-variable update runs inside that transaction too.
  EXPECT_THROW(v.modifyStrictIO([&](const int& x) {
    inner.run();
    return x;
  }),
               base::ContractError);
  EXPECT_THROW(v.read(), base::ContractError);
  EXPECT_THROW(v.write(2), base::ContractError);
  EXPECT_THROW(base::readTVar(v).run(), base::ContractError);
  EXPECT_EQ(v.readIO().force(), 0);
  try {
    runTx([&] {
      inner.run();
      return base::unit;
    });
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "base::atomically: a transaction was started inside another transaction");
  }
}

TEST(STM, OldContentsReleasedWithTheLogRunTransactionsAfterTheRun) {
  TVar<long> counter(0L);
  std::vector<TVar<ReleaseCounted>> vs;
  for (long i = 0; i < 3; ++i) vs.emplace_back(ReleaseCounted(i, &counter));
  // The old contents are released with the log once the run is over, each running a
  // transaction of its own while the others still wait for their release.
  runTx([&] {
    for (const auto& v : vs) v.write(ReleaseCounted(v.read().force().n + 10, &counter));
    return base::unit;
  });
  EXPECT_EQ(counter.readIO().force(), 3);
  for (long i = 0; i < 3; ++i) EXPECT_EQ(vs[i].readIO().force().n, i + 10);
  // And the thread runs transactions as before.
  runTx([&] {
    vs[0].write(ReleaseCounted(0, nullptr));
    return base::unit;
  });
  EXPECT_EQ(counter.readIO().force(), 4);
}

TEST(STM, AVariableMadeInTheBodyIsReleasedWithTheLogAfterTheRun) {
  TVar<long> counter(0L);
  // The variable's last reference is the log's read entry.
  const long seen = runTx([&] {
    TVar<ReleaseCounted> made(ReleaseCounted(5, &counter));
    return made.read().force().n;
  });
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(counter.readIO().force(), 1);
  // A body that fails releases its log the same way.
  EXPECT_THROW(runTx([&]() -> Unit {
                 TVar<ReleaseCounted> made(ReleaseCounted(6, &counter));
                 made.read();
                 made.write(ReleaseCounted(7, &counter));
                 throw std::runtime_error("abandon");
               }),
               std::runtime_error);
  EXPECT_EQ(counter.readIO().force(), 3);
}

// The one-variable operations release the old content after they unlock the variable, with
// no transaction running.
TEST(STM, OneVariableOperationsReleaseTheOldContentAfterTheirTransaction) {
  TVar<long> counter(0L);
  TVar<ReleaseCounted> v(ReleaseCounted(1, &counter));
  v.writeIO(ReleaseCounted(2, &counter));
  EXPECT_EQ(counter.readIO().force(), 1);
  v.modifyStrictIO([](const ReleaseCounted& x) { return ReleaseCounted(x.n + 1, x.counter); });
  EXPECT_EQ(counter.readIO().force(), 2);
  EXPECT_EQ(v.readIO().force().n, 3);
}

// A static object's destructor runs after the main thread's thread-local objects are
// destroyed: transactions there work, whether the thread ran transactions before or not.
bool threeTransactionsCount() {
  const TVar<long> counter(0L);
  for (int i = 0; i < 3; ++i)
    runTx([&counter] {
      counter.write(counter.read().force() + 1);
      return base::unit;
    });
  return counter.readIO().force() == 3;
}

TEST(STM, TransactionsRunInAStaticObjectsDestructorAtExit) {
  testsupport::expectRightInStaticDestructor("transactions", threeTransactionsCount);
}

// A transaction over a few thousand variables, whose log's buffers (the thread's spare, kept
// for its next run) hold an entry for each: it sums them and writes the sum.
bool wideTransactionSums() {
  constexpr long n = 3000;
  static const std::vector<TVar<long>> vars = [] {
    std::vector<TVar<long>> v;
    for (long i = 0; i < n; ++i) v.emplace_back(i);
    return v;
  }();
  static const TVar<long> total(0L);
  const long sum = runTx([] {
    long s = 0;
    for (const TVar<long>& v : vars) s += v.read().force();
    total.write(s);
    return s;
  });
  return sum == n * (n - 1) / 2 && total.readIO().force() == sum;
}

// A thread whose first transaction runs in a key destructor at its end frees its spare log
// there: resident memory stays flat over many such threads. Two rounds: the second run comes
// after the thread's own end has run, with a log of its own.
TEST(STM, FirstTransactionInAKeyDestructorAtThreadEndLeavesNothing) {
  constexpr int threads = testsupport::threadEndRuns(2000);
  testsupport::expectNothingLeftAtThreadEnds(wideTransactionSums, threads);
}

}  // namespace
