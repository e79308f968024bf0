// Reference counts taken while the process has one thread stay right once threads start.
// A process with a single thread changes counts by plain reads and writes, one with more
// threads by locked instructions, so this runs as a process of its own: the first case
// builds and shares maps before any thread exists (plain counts), then eight threads derive
// versions from them and drop them (locked counts). Afterwards every node of the maps the
// main thread kept must be held exactly as often as before (a lost or doubled count would
// show here, or as a leak or a use after free under the sanitizers).
#include <gtest/gtest.h>

#include <sys/single_threaded.h>

#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"

namespace {

namespace HM = Data::HashMap::Internal;
namespace D = Data::HashMap::Internal::Debug;
using M = HM::HashMap<std::int64_t, std::int64_t>;
using N = HM::Node<std::int64_t, std::int64_t>;

// The count of every node reachable from the roots, by node.
std::map<const N*, std::uint32_t> counts(const std::vector<M>& ms) {
  std::map<const N*, std::uint32_t> out;
  std::vector<const N*> stack;
  for (const M& m : ms)
    if (m.root()) stack.push_back(m.root());
  while (!stack.empty()) {
    const N* n = stack.back();
    stack.pop_back();
    if (!out.emplace(n, n->refs.load()).second) continue;
    const HM::Kind k = n->kind();
    if (k == HM::Kind::BitmapIndexed || k == HM::Kind::Full)
      for (const auto c : HM::asArray(n)->children())
        if (c.node()) stack.push_back(c.node());  // an entry held inline has no count
  }
  return out;
}

TEST(Counts, TakenBeforeThreadsStartHoldAfterThey) {
  ASSERT_TRUE(__libc_single_threaded) << "must run before any other thread is started";
  constexpr std::int64_t n = 20000;
  M base;
  for (std::int64_t i = 0; i < n; ++i) base = HM::insert(i * 7919, i, base);
  // Versions sharing most nodes with base and with each other, built with plain counts.
  std::vector<M> kept{base};
  for (std::int64_t v = 1; v <= 4; ++v) {
    M m = kept.back();
    for (std::int64_t i = v; i < n; i += 97) m = HM::delete_(i * 7919, m);
    for (std::int64_t i = 0; i < 300; ++i) m = HM::insert(-(v * 1000 + i), i, m);
    kept.push_back(m);
  }
  const auto before = counts(kept);

  constexpr int threads = 8;
  std::vector<char> ok(threads, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      bool good = true;
      for (int round = 0; round < 20; ++round) {
        // Copies of the kept maps, derived versions and their drops: all on shared nodes.
        std::vector<M> mine = kept;
        M& m = mine[static_cast<std::size_t>((t + round) % static_cast<int>(mine.size()))];
        for (std::int64_t i = t + round; i < n; i += 61) m = HM::delete_(i * 7919, m);
        for (std::int64_t i = 0; i < 100; ++i) m = HM::insert(n * 7919 + i + t * 1000, i, m);
        const M u = HM::union_(kept.front(), m);
        good = good && D::valid(m).isValid() && D::valid(u).isValid() && HM::size(u) >= n;
      }
      ok[static_cast<std::size_t>(t)] = good;
    });
  }
  EXPECT_FALSE(__libc_single_threaded);
  for (auto& th : pool) th.join();
  for (int t = 0; t < threads; ++t) EXPECT_TRUE(ok[static_cast<std::size_t>(t)]) << t;
  EXPECT_EQ(counts(kept), before);

  // Versions derived now, with locked counts, and dropped again.
  {
    std::vector<M> more = kept;
    for (M& m : more) m = HM::insert(-1, -1, HM::delete_(0, m));
  }
  EXPECT_EQ(counts(kept), before);
  for (const M& m : kept) EXPECT_TRUE(D::valid(m).isValid());
  EXPECT_EQ(HM::size(kept.front()), n);
}

}  // namespace
