// The libraries that keep spares for a thread free them at its end through a key of the C
// library (qxbase/ThreadEnd.hpp): qxbase's spare transaction log, tarnel's walk blocks,
// holmcat's run credit and walk stack, tessaly's node heap. A thread arms a library's key on
// its first use of the library, and the main thread's first arming also registers the
// library's exit handler. Here the main thread and several other threads make their first
// uses at the same moment, in a fresh process each round (each key is made, and first armed,
// once per process), so that the thread sanitizer sees any state of a key that the main
// thread's first arming touches without an order to the other threads' armings. Each process
// checks what its uses gave and ends through exit, whose handlers end the main thread's spares.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/Holmcat.hpp"
#include "qxbase/STM.hpp"
#include "tarnel/Layers.hpp"

namespace {

// A first use of each library, each of which arms the library's key: a transaction, walks of
// a deep Fix (deep enough that they take blocks for their stacks and give them back), a
// difference list built by snoc and walked, a hash map built.
bool useEveryLibrary() {
  base::TVar<long> counter(0L);
  base::atomically(base::STM<base::Unit>([&counter] {
    counter.write(counter.read().force() + 1);
    return base::unit;
  })).run();
  bool good = counter.readIO().force() == 1;

  constexpr int depth = 3000;
  good = good && tarnel_test::nat(depth) == tarnel_test::nat(depth);

  namespace HC = Data::Holmcat;
  HC::Holmcat<int> d;
  for (int i = 0; i < 100; ++i) d = HC::snoc(std::move(d), i);
  long sum = 0;
  HC::forEach(HC::append(d, d), [&sum](int x) { sum += x; });
  good = good && sum == 2 * 4950;

  namespace HM = Data::HashMap::Internal;
  HM::HashMap<std::int64_t, std::int64_t> m;
  for (std::int64_t i = 0; i < 1000; ++i) m = HM::insert(i, i, std::move(m));
  return good && HM::size(m) == 1000;
}

// Starts the other threads, makes every first use on them and on the main thread at once (a
// latch lets them all go together), and ends the process.
[[noreturn]] void firstUsesAtOnceThenExit() {
  constexpr int others = 4;
  std::latch start(others + 1);
  std::atomic<bool> good{true};
  const auto use = [&start, &good] {
    start.arrive_and_wait();
    if (!useEveryLibrary()) good = false;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < others; ++i) threads.emplace_back(use);
  use();
  for (std::thread& t : threads) t.join();
  std::fprintf(stderr, "first uses: %s\n", good ? "right" : "wrong");
  std::exit(0);
}

TEST(ThreadKeys, FirstUsesOnTheMainThreadAndOthersAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process each round
  for (int round = 0; round < 8; ++round)
    EXPECT_EXIT(firstUsesAtOnceThenExit(), ::testing::ExitedWithCode(0), "first uses: right")
        << "round " << round;
}

}  // namespace
