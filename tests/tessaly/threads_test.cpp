// One map shared by eight threads that read it, fold over it and derive new maps from it,
// while the main thread drops its own reference: every thread sees the same contents, the
// derived maps are valid, and the nodes are released once (clean under the sanitizers).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <mutex>
#include <cstdint>
#include <thread>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashSet/Internal.hpp"
#include "support/LateUse.hpp"

namespace {

namespace HM = Data::HashMap::Internal;
namespace S = Data::HashSet::Internal;
namespace D = Data::HashMap::Internal::Debug;

TEST(Threads, SharedMapReadFoldedAndDerivedWhileTheOwnerLetsGo) {
  constexpr int n = 5000, threads = 8;
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < n; ++i) pairs.emplace_back(i, i * 2);
  // Some values stay deferred, so that threads also race to force the same cells.
  auto owner = std::make_unique<HM::HashMap<int, int>>(HM::fromList<int, int>(pairs));
  for (int i = 0; i < n; i += 7) *owner = HM::adjust([](int v) { return v + 1; }, i, *owner);
  std::int64_t expectedSum = 0;
  for (int i = 0; i < n; ++i) expectedSum += i * 2 + (i % 7 == 0 ? 1 : 0);

  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::int64_t> sums(threads), sizes(threads);
  std::vector<char> ok(threads, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t, shared = *owner] {
      ++ready;
      while (!go.load()) std::this_thread::yield();
      bool good = true;
      for (int i = t; i < n; i += threads) good = good && HM::member(i, shared);
      sums[t] = HM::foldl_([](std::int64_t a, int v) { return a + v; }, std::int64_t{0}, shared);
      // Derived maps: share most nodes with the shared one, change some.
      HM::HashMap<int, int> mine = shared;
      for (int i = t; i < n; i += 3) mine = HM::delete_(i, mine);
      for (int i = n; i < n + 200; ++i) mine = HM::insert(i + t * 1000, i, mine);
      const auto u = HM::union_(mine, shared);
      const auto set = S::keysSet(HM::filter([](int v) { return v % 4 == 0; }, u));
      good = good && D::valid(mine).isValid() && D::valid(u).isValid() &&
             D::valid(set.asMap).isValid();
      good = good && HM::size(u) == n + 200 && S::size(set) > 0;
      sizes[t] = HM::size(shared);
      ok[t] = good;
    });
  }
  while (ready.load() < threads) std::this_thread::yield();
  owner.reset();  // the threads now hold the only references
  go = true;
  for (auto& th : pool) th.join();
  for (int t = 0; t < threads; ++t) {
    EXPECT_TRUE(ok[t]) << t;
    EXPECT_EQ(sums[t], expectedSum) << t;
    EXPECT_EQ(sizes[t], n) << t;
  }
}

// Maps built on one thread and dropped on another: the storage freed on the consumer goes
// back to the building thread for reuse, so memory stays flat instead of growing by a map
// per round (counted: glibc's heap and the node pools' paged memory).
TEST(Threads, MapsFreedOnAnotherThreadDoNotGrowTheHeap) {
  using M = HM::HashMap<std::int64_t, std::int64_t>;
  std::deque<M> queue;
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::thread consumer([&] {
    for (;;) {
      std::unique_lock<std::mutex> g(mu);
      cv.wait(g, [&] { return !queue.empty() || done; });
      if (queue.empty()) return;
      M m = std::move(queue.front());
      queue.pop_front();
      g.unlock();
      m = M();  // the last reference goes on this thread
    }
  });
  auto heapInUse = [] { return mallinfo2().uordblks + HM::detail::pooledBytes(); };
  std::size_t warm = 0;
  for (int round = 0; round < 60; ++round) {
    M m;
    for (std::int64_t i = 0; i < 30000; ++i) m = HM::insert(i * 7919 + round, i, std::move(m));
    {
      std::lock_guard<std::mutex> g(mu);
      queue.push_back(std::move(m));
    }
    cv.notify_one();
    for (;;) {  // keep at most one map in flight
      std::lock_guard<std::mutex> g(mu);
      if (queue.empty()) break;
    }
    if (round == 10) warm = heapInUse();
  }
  {
    std::lock_guard<std::mutex> g(mu);
    done = true;
  }
  cv.notify_one();
  consumer.join();
  // Fifty further rounds of 30,000 entries each would add far more than this if the freed
  // storage were kept away from the building thread.
  EXPECT_LT(heapInUse(), warm + (std::size_t{16} << 20));
}

// Maps that outlive the thread that built them: a later thread edits and drops them, so
// its frees land in the storage of a thread that has ended and its allocations mix with
// it; the next builder takes over the ended thread's storage. Every map keeps its contents
// and memory stays flat over the rounds.
TEST(Threads, MapsOutliveTheThreadThatBuiltThem) {
  using M = HM::HashMap<std::int64_t, std::int64_t>;
  constexpr std::int64_t n = 10000;
  auto inUse = [] { return mallinfo2().uordblks + HM::detail::pooledBytes(); };
  std::size_t warm = 0;
  for (int round = 0; round < 24; ++round) {
    M built;
    std::thread builder([&] {
      M m;
      for (std::int64_t i = 0; i < n; ++i) m = HM::insert(i * 31 + round, i, std::move(m));
      built = m;
    });
    builder.join();
    std::thread editor([&] {
      M m = std::move(built);
      for (std::int64_t i = 0; i < n; i += 2) m = HM::delete_(i * 31 + round, m);
      for (std::int64_t i = 0; i < n / 4; ++i) m = HM::insert(-i - 1, i, m);
      bool good = D::valid(m).isValid() && HM::size(m) == n / 2 + n / 4;
      for (std::int64_t i = 0; i < n && good; ++i) {
        const std::int64_t v = HM::lookupDefault(std::int64_t{-1}, i * 31 + round, m);
        good = v == (i % 2 == 0 ? -1 : i);
      }
      EXPECT_TRUE(good) << round;
    });
    editor.join();
    if (round == 5) warm = inUse();
  }
  EXPECT_LT(inUse(), warm + (std::size_t{16} << 20));
}

// A thread-local object made before the thread's first map, so that it is destroyed after
// the thread's node storage was handed on; its destructor builds a map and hands it out.
struct LateMapBuilder {
  HM::HashMap<std::int64_t, std::int64_t>* out = nullptr;
  std::int64_t round = 0;
  ~LateMapBuilder() {
    if (!out) return;
    HM::HashMap<std::int64_t, std::int64_t> m;
    for (std::int64_t i = 0; i < 40000; ++i) m = HM::insert(i * 17 + round, i, std::move(m));
    *out = std::move(m);
  }
};
thread_local LateMapBuilder lateMapBuilder;

// Maps built by thread-local destructors at the thread's end and dropped on another thread:
// the storage they took goes on to later threads like any other, so memory stays flat.
TEST(Threads, MapsBuiltWhileTheThreadEnds) {
  using M = HM::HashMap<std::int64_t, std::int64_t>;
  auto inUse = [] { return mallinfo2().uordblks + HM::detail::pooledBytes(); };
  std::size_t warm = 0;
  for (int round = 0; round < 30; ++round) {
    M built;
    std::thread([&] {
      lateMapBuilder.out = &built;  // made now, before any map on this thread
      lateMapBuilder.round = round;
      M m;
      for (std::int64_t i = 0; i < 100; ++i) m = HM::insert(i, i, std::move(m));
    }).join();
    EXPECT_EQ(HM::size(built), 40000u) << round;
    built = M();  // freed on this thread, into the ended thread's storage
    if (round == 5) warm = inUse();
  }
  EXPECT_LT(inUse(), warm + (std::size_t{16} << 20));
}

// Builds a map, deletes half of it and reads it back (node storage from the thread's heap).
bool buildsAndEditsAMap() {
  HM::HashMap<std::int64_t, std::int64_t> m;
  constexpr std::int64_t n = 20000;
  for (std::int64_t i = 0; i < n; ++i) m = HM::insert(i * 17, i, std::move(m));
  for (std::int64_t i = 0; i < n; i += 2) m = HM::delete_(i * 17, m);
  bool good = D::valid(m).isValid() && HM::size(m) == n / 2;
  for (std::int64_t i = 0; i < n && good; ++i)
    good = HM::lookupDefault(std::int64_t{-1}, i * 17, m) == (i % 2 == 0 ? -1 : i);
  return good;
}

TEST(Threads, MapsBuiltInStaticDestructors) {
  testsupport::expectRightInStaticDestructor("maps", buildsAndEditsAMap);
}

// The map a thread built at its end, handed out to the test's thread.
HM::HashMap<std::int64_t, std::int64_t> handedMap;

bool buildsAndHandsOutAMap() {
  HM::HashMap<std::int64_t, std::int64_t> m;
  for (std::int64_t i = 0; i < 2000; ++i) m = HM::insert(i, i, std::move(m));
  handedMap = m;
  return HM::size(m) == 2000;
}

// A thread whose first map is built in a key destructor at its end hands its heap on there,
// and the nodes it handed out are freed into that heap from another thread: the node storage
// and resident memory stay flat over many such threads. Two rounds: the second map is built
// from a heap the thread takes after its own end has run, handed on in a later round.
TEST(Threads, FirstMapInAKeyDestructorAtThreadEndLeavesNothing) {
  constexpr int threads = testsupport::threadEndRuns(500);
  const std::size_t pooled = HM::detail::pooledBytes();
  testsupport::expectNothingLeftAtThreadEnds(buildsAndHandsOutAMap, threads, [] {
    EXPECT_EQ(HM::size(handedMap), 2000u);
    handedMap = {};
  });
  EXPECT_LT(HM::detail::pooledBytes(), pooled + (std::size_t{16} << 20));
}

}  // namespace
