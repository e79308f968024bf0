// Actions (IO), their lift table, and reference cells: nothing runs before an action does;
// the cell stores values unevaluated; its modifies install deferred applications that run at
// most once, on the content the swap replaced.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "qxbase/IO.hpp"
#include "support/LabelledContext.hpp"
#include "qxbase/IORef.hpp"

using base::IO;
using base::IORef;
using base::Lazy;

namespace {

TEST(IO, BuildingPerformsNothingAndEveryRunPerformsOnce) {
  int runs = 0;
  // The result is the number of the run. The copy returns 2 after the original returned 1, which
  // shows that the action is performed again and its first result is not remembered.
  IO<int> a([&] { return ++runs; });
  IO<int> copy = a;
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(a.run(), 1);
  EXPECT_EQ(copy.run(), 2);
  EXPECT_TRUE(base::identical(a, copy));
  EXPECT_EQ(IO<std::string>::pure("x").run(), "x");
}

using qx_test::Labelled;

TEST(IO, LiftIsTheIdentityByDefaultAndTheContextsOwnOtherwise) {
  IO<int> a([] { return 7; });
  // With no context named, lifting returns the very same action, as identical checks; naming
  // Labelled below goes through that context's own lift instead.
  IO<int> same = base::liftIO(a);
  EXPECT_TRUE(base::identical(same, a));
  static_assert(base::MonadIOType<IO<base::Hole>> && base::MonadIOType<Labelled<base::Hole>>);
  static_assert(!base::MonadIOType<int>);
  Labelled<int> l = base::liftIO<Labelled<base::Hole>>(a);
  EXPECT_EQ(l.label, "lifted");
  EXPECT_EQ(l.action.run(), 7);
}

TEST(IORef, ReadAndWriteStoreValuesUnevaluated) {
  IORef<int> r(1);
  EXPECT_EQ(r.read().force(), 1);
  int calls = 0;
  // The stored computation both counts and throws, so the test can tell whether write or read ran
  // it and how often it ran.
  r.write(Lazy<int>::defer([&]() -> int {
    ++calls;
    throw std::runtime_error("bad value");
  }));
  EXPECT_EQ(calls, 0);
  Lazy<int> x = r.read();
  EXPECT_FALSE(x.isEvaluated());
  EXPECT_THROW(x.force(), std::runtime_error);
  EXPECT_THROW(r.read().force(), std::runtime_error);  // the same cell, its failure kept
  // Two forces threw but the body ran once: the second one met the failure already recorded.
  EXPECT_EQ(calls, 1);
  IORef<int> other(1);
  // At this point r holds the failed value, so a comparison that forced the contents would throw.
  // Equality is about being the same cell.
  EXPECT_TRUE(r == r);
  EXPECT_FALSE(r == other);
}

TEST(IORef, ModifyLazyAppliesOnceOnFirstUseToTheReplacedContent) {
  IORef<int> r(10);
  int calls = 0;
  auto addOne = [&](const int& x) {
    ++calls;
    return x + 1;
  };
  // The first modify is set to give 10 + 1 = 11, and the second builds on that deferred value to
  // give 12. Forcing the content therefore runs both functions, which accounts for the two calls.
  Lazy<int> installed = r.modifyLazy(addOne);
  r.modifyLazy(addOne);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(installed.isEvaluated());
  EXPECT_EQ(r.read().force(), 12);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(installed.force(), 11);  // the first installed value, already computed
  EXPECT_EQ(r.read().force(), 12);
  EXPECT_EQ(calls, 2);
}

TEST(IORef, AFailingFunctionFailsOnlyItsOwnValueAndThoseBuiltOnIt) {
  IORef<int> r(1);
  // This is read before the modify, so it keeps the old content and still gives 1 after the
  // function that replaced it fails.
  Lazy<int> before = r.read();
  Lazy<int> bad = r.modifyLazy([](const int&) -> int { throw std::runtime_error("f failed"); });
  EXPECT_EQ(before.force(), 1);
  // This application needs the failed value as its argument, so it fails with it. The write
  // further down does not depend on the old content, and so the cell is usable again.
  r.modifyLazy([](const int& x) { return x + 1; });
  EXPECT_THROW(r.read().force(), std::runtime_error);
  EXPECT_THROW(bad.force(), std::runtime_error);
  r.write(5);
  EXPECT_EQ(r.read().force(), 5);
}

TEST(IORef, ModifyForcedEvaluatesAfterTheSwapAndKeepsAFailureInstalled) {
  IORef<int> r(Lazy<int>::defer([] { return 4; }));
  Lazy<int> installed = r.modifyForced([](const int& x) { return x * 3; });
  EXPECT_TRUE(installed.isEvaluated());
  EXPECT_EQ(installed.force(), 12);
  EXPECT_TRUE(r.read().isEvaluated());
  // The exception leaves modifyForced only after the new value has been installed. The cell is
  // therefore not rolled back to 12, and the next read meets the same failure.
  EXPECT_THROW(r.modifyForced([](const int&) -> int { throw std::runtime_error("f failed"); }),
               std::runtime_error);
  EXPECT_THROW(r.read().force(), std::runtime_error);
}

TEST(IORef, AtomicModifyHandsBackTheDeferredStepResult) {
  IORef<std::string> r(std::string("ab"));
  int steps = 0;
  // The step returns the new content first and the caller's result second. The size is taken
  // before the append, so "ab" gives 2 next to "abc".
  auto step = [&](const std::string& s) {
    ++steps;
    return std::pair<std::string, std::size_t>(s + "c", s.size());
  };
  Lazy<std::pair<std::string, std::size_t>> result = r.atomicModify(step);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(result.force().second, 2u);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(r.read().force(), "abc");
  EXPECT_EQ(steps, 1);  // the content shares the step's result
  r.atomicModify(step);
  EXPECT_EQ(r.read().force(), "abcc");  // forcing the content runs the step
  EXPECT_EQ(steps, 2);
}

TEST(IORef, AMillionDeferredModifiesForceAndReleaseWithoutRecursion) {
  IORef<long> r(0L);
  // Each modify wraps the value before it, so the content becomes a chain a million applications
  // deep. Forcing it with one stack frame per link could exhaust the stack.
  for (int i = 0; i < 1000000; ++i) r.modifyLazy([](const long& x) { return x + 1; });
  EXPECT_EQ(r.read().force(), 1000000);
  // This chain is never forced, so the whole of it is released when the cell goes out of scope,
  // which must not recurse link by link either.
  IORef<long> dropped(0L);
  for (int i = 0; i < 1000000; ++i) dropped.modifyLazy([](const long& x) { return x + 1; });
}

}  // namespace
