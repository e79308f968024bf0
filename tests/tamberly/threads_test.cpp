// Updates of one variable from many threads (also run under the thread sanitizer): the
// atomic updates of reference cells and transactional variables lose nothing, whether they
// store deferred applications or evaluated values, while other threads force the content.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Data/Tamberly.hpp"

namespace T = Data::Tamberly;

namespace {

constexpr int threads = 8;
constexpr int perThread = 100000;
// A strict update of a cell evaluates the value it installed, which waits for the value
// before it (installed by another thread) to be evaluated: fewer rounds keep the test short.
constexpr int perThreadStrict = 20000;

template <class V>
void incrementEverywhere(const V& v, bool strict) {
  const int rounds = strict ? perThreadStrict : perThread;
  std::vector<std::thread> ts;
  for (int i = 0; i < threads; ++i)
    ts.emplace_back([&v, strict, rounds, i] {
      auto addOne = [](const long& x) { return x + 1; };
      auto update = strict ? T::modifyStrict(v, addOne) : T::modify(v, addOne);
      for (int k = 0; k < rounds; ++k) {
        update.run();
        // Forcing now and then keeps the chain of deferred additions short.
        if (k % 1024 == i) T::get(v).run().force();
      }
    });
  for (auto& t : ts) t.join();
}

TEST(Threads, ModifyOfAReferenceCellLosesNoUpdate) {
  base::IORef<long> r(0L);
  incrementEverywhere(r, false);
  EXPECT_EQ(T::get(r).run().force(), long{threads} * perThread);
}

TEST(Threads, ModifyStrictOfAReferenceCellLosesNoUpdateAndLeavesItEvaluated) {
  base::IORef<long> r(0L);
  incrementEverywhere(r, true);
  base::Lazy<long> x = T::get(r).run();
  EXPECT_TRUE(x.isEvaluated());
  EXPECT_EQ(x.force(), long{threads} * perThreadStrict);
}

TEST(Threads, ModifyOfATransactionalVariableLosesNoUpdate) {
  base::TVar<long> v(0L);
  incrementEverywhere(v, false);
  EXPECT_EQ(T::get(v).run().force(), long{threads} * perThread);
}

TEST(Threads, ModifyStrictOfATransactionalVariableLosesNoUpdate) {
  base::TVar<long> v(0L);
  incrementEverywhere(v, true);
  base::Lazy<long> x = T::get(v).run();
  EXPECT_TRUE(x.isEvaluated());
  EXPECT_EQ(x.force(), long{threads} * perThreadStrict);
}

}  // namespace
