// One map shared by eight threads that read it, fold over it and derive new maps from it,
// while the main thread drops its own reference: every thread sees the same contents, the
// derived maps are valid, and the nodes are released once (clean under the sanitizers).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashSet/Internal.hpp"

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
      good = good && D::valid(mine).isValid() && D::valid(u).isValid() && D::valid(set.asMap).isValid();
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

}  // namespace
