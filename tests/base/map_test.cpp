// The persistent ordered map (qxbase/Map.hpp): the left key rule for keys that compare equal,
// deferred values, the merge as the alignment uses it, folds and iteration in key order, and
// building and dropping a million entries (its operations against a std::map model are in
// map_model_test.cpp).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qxbase/Lazy.hpp"
#include "qxbase/Map.hpp"
#include "support/MapTestSupport.hpp"
#include "support/TestTypes.hpp"

namespace {

using base::Lazy;
using base::Map;
using testsupport::Key;
using Int64Map = Map<std::int64_t, int>;
using KMap = Map<Key, int>;

// Checks the ordered map with fixed examples whose expected entries, key objects and call counts
// are written out by hand. This helper flattens a map into pairs by iterating it, which reads the
// values and so runs deferred ones, and gives the tests a list to compare in key order. Tests of
// balance call the invariant checker instead, tests of sharing compare root(), and tests of
// deferral count calls or plant a value that throws when read. Maps are persistent, so a test can
// keep using an earlier map after deriving others from it.
std::vector<std::pair<std::int64_t, int>> entries(const Int64Map& m) {
  std::vector<std::pair<std::int64_t, int>> out;
  for (const auto& e : m) out.emplace_back(e.key, e.get());
  return out;
}

TEST(Map, BuildLookupAndDelete) {
  const Int64Map m = Int64Map::fromList({{5, 50}, {1, 10}, {3, 30}, {1, 11}});
  EXPECT_EQ(entries(m), (std::vector<std::pair<std::int64_t, int>>{{1, 11}, {3, 30}, {5, 50}}));
  ASSERT_NE(m.lookup(3), nullptr);
  EXPECT_EQ(*m.lookup(3), 30);
  EXPECT_EQ(m.lookup(4), nullptr);
  EXPECT_TRUE(m.member(5));
  const Int64Map d = m.erase(3);
  EXPECT_EQ(entries(d), (std::vector<std::pair<std::int64_t, int>>{{1, 11}, {5, 50}}));
  EXPECT_EQ(m.size(), 3u);                 // the old version stays
  EXPECT_EQ(m.erase(4).root(), m.root());  // nothing to delete: the same tree
  EXPECT_TRUE(Int64Map::empty().null());
  EXPECT_EQ(entries(Int64Map::singleton(7, 70)),
            (std::vector<std::pair<std::int64_t, int>>{{7, 70}}));
}

TEST(Map, SplitAndLinkTable) {
  const Int64Map m = Int64Map::fromList({{1, 1}, {3, 3}, {5, 5}, {7, 7}});
  struct Case {
    std::int64_t at;
    std::size_t below, above;
    std::optional<int> found;
  };
  // The points fall before, on, between and after the keys 1, 3, 5 and 7. Splitting at 4 leaves 1
  // and 3 below and 5 and 7 above with nothing found; splitting at 1 finds the value 1 and leaves
  // three keys above.
  for (const Case& c : {Case{0, 0, 4, {}}, Case{1, 0, 3, 1}, Case{4, 2, 2, {}}, Case{7, 3, 0, 7},
                        Case{9, 4, 0, {}}}) {
    auto [lo, f, hi] = m.splitLookup(c.at);
    EXPECT_EQ(lo.size(), c.below) << c.at;
    EXPECT_EQ(hi.size(), c.above) << c.at;
    EXPECT_EQ(f ? std::optional<int>(*f) : std::nullopt, c.found) << c.at;
    // A found key belongs to neither half, so joining them gives one entry fewer: 0 + 3 = 3 at key
    // 1, but 2 + 2 = 4 at 4.
    EXPECT_EQ(Int64Map::join(lo, hi).size(), m.size() - (c.found ? 1 : 0));
    if (!c.found) {
      const Int64Map linked = Int64Map::link(c.at, -1, lo, hi);
      EXPECT_FALSE(base::brokenInvariant(linked));
      EXPECT_EQ(*linked.lookup(c.at), -1);
    }
  }
}

// Joining and linking maps of very different sizes keeps the balance.
TEST(Map, JoinOfUnevenSizesStaysBalanced) {
  std::vector<std::pair<std::int64_t, int>> big;
  for (int i = 0; i < 5000; ++i) big.emplace_back(i, i);
  const Int64Map b = Int64Map::fromList(big);
  for (std::int64_t small : {0, 1, 2, 17}) {
    std::vector<std::pair<std::int64_t, int>> s;
    // Join needs the left keys all below the right ones: b ends at 4999 and these start at 10000,
    // which also leaves room for 9999 as the linking key further down.
    for (std::int64_t i = 0; i < small; ++i) s.emplace_back(10000 + i, 0);
    const Int64Map sm = Int64Map::fromList(s);
    EXPECT_FALSE(base::brokenInvariant(Int64Map::join(b, sm)));
    // sm's keys lie above b's, so it can stand on the left only once the filter has emptied it;
    // this covers a join with an empty tree that came out of a filter.
    EXPECT_FALSE(base::brokenInvariant(
        Int64Map::join(sm.map([](int x) { return x; }).filter([](int) { return false; }), b)));
    EXPECT_FALSE(base::brokenInvariant(Int64Map::link(9999, 1, b, sm)));
    std::vector<std::pair<std::int64_t, int>> neg;
    // These keys run from -100 downwards, so they stay below the linking key -1, which in turn is
    // below b's first key 0.
    for (std::int64_t i = 0; i < small; ++i) neg.emplace_back(-100 - i, 0);
    EXPECT_FALSE(base::brokenInvariant(Int64Map::link(-1, 1, Int64Map::fromList(neg), b)));
  }
}

// Where keys compare equal, binary operations keep the left map's key object; insert and
// fromList take the later one.
TEST(Map, LeftKeyObjectIsKept) {
  using base::These;
  // Key 2 is in both maps, with tag 1 here and tag 2 in b; the tag takes no part in comparison, so
  // it shows which map's key object survived.
  const KMap a = KMap::fromList({{testsupport::key(1, 0, 1), 10}, {testsupport::key(2, 0, 1), 20}});
  const KMap b =
      KMap::fromList({{testsupport::key(2, 0, 2), 200}, {testsupport::key(3, 0, 2), 300}});
  auto tagOf = [](const auto& m, std::int64_t id) {
    for (const auto& e : m)
      if (e.key.id == id) return e.key.tag;
    return -1;
  };
  EXPECT_EQ(tagOf(KMap::union_(a, b), 2), 1);
  EXPECT_EQ(tagOf(KMap::union_(b, a), 2), 2);
  EXPECT_EQ(tagOf(KMap::unionWith([](int x, int y) { return x + y; }, a, b), 2), 1);
  EXPECT_EQ(tagOf(KMap::intersectionWith([](int x, int y) { return x + y; }, a, b), 2), 1);
  EXPECT_EQ(tagOf(KMap::intersectionWithKey([](const Key&, int x, int) { return x; }, b, a), 2), 2);
  // The three functions handle keys found in a alone, in b alone and in both. Key 2 takes the last
  // and keeps a's object, while key 3 has just b's object to keep.
  const auto aligned =
      KMap::merge([](const Key&, const Lazy<int>& x) { return std::optional<int>(x.force()); },
                  [](const Key&, const Lazy<int>& y) { return std::optional<int>(y.force()); },
                  [](const Key&, const Lazy<int>& x, const Lazy<int>&) {
                    return std::optional<int>(x.force());
                  },
                  a, b);
  EXPECT_EQ(tagOf(aligned, 2), 1);
  EXPECT_EQ(tagOf(aligned, 3), 2);
  EXPECT_EQ(tagOf(a.insert(testsupport::key(2, 0, 9), 0), 2), 9);
  EXPECT_EQ(tagOf(KMap::fromList(std::vector<std::pair<Key, int>>{{testsupport::key(4, 0, 1), 1},
                                                                  {testsupport::key(4, 0, 2), 2}}),
                  4),
            2);
}

// The alignment of two maps as a key-wise merge with deferred values, the example pairs.
TEST(Map, MergeAsAlignmentDefersTheCombiningFunction) {
  using CMap = Map<std::int64_t, char>;
  maptest::checkMergeAsAlignment<CMap>();
  const CMap m1 = CMap::fromList({{1, 'a'}, {2, 'b'}});
  const CMap m2 = CMap::fromList({{2, 'x'}, {3, 'y'}});

  // A failing function: the key set is still there, reading a value fails.
  auto failing = CMap::merge(
      [](const std::int64_t&, const Lazy<char>&) {
        // The optional is engaged although its cell would throw, so the merge can decide to keep
        // the key without running the cell. That gives keys 1, 2 and 3.
        return std::optional(Lazy<int>::defer([]() -> int { throw testsupport::Boom(); }));
      },
      [](const std::int64_t&, const Lazy<char>&) { return std::optional(testsupport::failing()); },
      [](const std::int64_t&, const Lazy<char>&, const Lazy<char>&) {
        return std::optional(testsupport::failing());
      },
      m1, m2);
  EXPECT_EQ(failing.size(), 3u);
  EXPECT_THROW(failing.lookup(2), testsupport::Boom);

  // Zip as intersection; both empty sides.
  const auto zipped =
      CMap::intersectionWith([](char x, char y) { return std::pair(x, y); }, m1, m2);
  EXPECT_EQ(zipped.size(), 1u);
  EXPECT_EQ(*zipped.lookup(2), std::pair('b', 'x'));
  const CMap none;
  EXPECT_TRUE(CMap::intersectionWith([](char x, char) { return x; }, m1, none).null());
  EXPECT_EQ(CMap::union_(none, m1).root(), m1.root());
  EXPECT_EQ(CMap::union_(m1, none).root(), m1.root());
}

// Mapping and combining defer the function until a value is read; filtering evaluates.
TEST(Map, MappingAndCombiningAreDeferred) {
  int calls = 0;
  const Int64Map m = Int64Map::fromList({{1, 1}, {2, 2}, {3, 3}});
  const auto mapped = m.mapWithKey([&calls](const std::int64_t& k, int x) {
    ++calls;
    return k * 100 + x;
  });
  const auto twice = mapped.map([&calls](std::int64_t x) {
    ++calls;
    return x * 2;
  });
  EXPECT_EQ(calls, 0);
  // Reading runs both functions for key 2: 2 * 100 + 2 = 202, then 202 * 2 = 404, which makes two
  // calls.
  EXPECT_EQ(*twice.lookup(2), 404);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(*mapped.lookup(2), 202);  // the shared cell ran once
  EXPECT_EQ(calls, 2);

  calls = 0;
  auto f = [&calls](int x, int y) {
    ++calls;
    return x + y;
  };
  const Int64Map u = Int64Map::unionWith(f, m, m);
  const Int64Map w = m.insertWith(f, 2, 5);
  const auto i = Int64Map::intersectionWithKey(
      [&calls](const std::int64_t&, int x, int y) {
        ++calls;
        return x * y;
      },
      m, m);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(*u.lookup(3), 6);
  EXPECT_EQ(*w.lookup(2), 7);
  EXPECT_EQ(*i.lookup(3), 9);
  // One call for each of the three values read: 3 + 3, 5 + 2 and 3 * 3. The other combined entries
  // stay unevaluated.
  EXPECT_EQ(calls, 3);

  // A failing value survives structure operations until it is read.
  const Int64Map bad = m.insertLazy(9, testsupport::failing());
  // Dropping key 1 and adding key 0 leaves 0, 2, 3 and 9, so the size is 4 and the cell at 9 has
  // been carried along unread.
  const Int64Map moved = bad.erase(1).insert(0, 0);
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_THROW(moved.lookup(9), testsupport::Boom);
  // The predicate needs the values themselves, so the filter fails at once and not at a later
  // lookup.
  EXPECT_THROW(bad.filter([](int) { return true; }), testsupport::Boom);
}

TEST(Map, FoldsAndListsInKeyOrder) {
  const Int64Map m = Int64Map::fromList({{3, 30}, {-1, -10}, {2, 20}});
  using P = std::pair<std::int64_t, int>;
  EXPECT_EQ(m.toList().toVector(), (std::vector<P>{{-1, -10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(m.keys().toVector(), (std::vector<std::int64_t>{-1, 2, 3}));
  EXPECT_EQ(m.elems().toVector(), (std::vector<int>{-10, 20, 30}));
  const auto render = [](std::string acc, const std::int64_t& k, int v) {
    return acc + "(" + std::to_string(k) + ":" + std::to_string(v) + ")";
  };
  EXPECT_EQ(m.foldlWithKey_(render, std::string()), "(-1:-10)(2:20)(3:30)");
  EXPECT_EQ(m.foldrWithKey_(
                [&](const std::int64_t& k, int v, std::string acc) { return render(acc, k, v); },
                std::string()),
            "(3:30)(2:20)(-1:-10)");
  EXPECT_EQ(m.foldlWithKey([&](const Lazy<std::string>& acc, const std::int64_t& k,
                               int v) { return render(acc.force(), k, v); },
                           std::string()),
            "(-1:-10)(2:20)(3:30)");
}

// The lazy right fold reads only as far as it is asked, even over a million entries; build,
// map, fold and drop a million entries without deep recursion.
TEST(Map, MillionEntries) {
  constexpr int n = 1'000'000;
  std::vector<std::pair<std::int64_t, int>> ps;
  ps.reserve(n);
  for (int i = 0; i < n; ++i) ps.emplace_back(i, i);
  Int64Map m = Int64Map::fromList(ps);
  EXPECT_EQ(m.size(), static_cast<std::size_t>(n));
  int visited = 0;
  // The fold stops by not forcing rest: 0 + (1 + 2) = 3 after entries 0, 1 and 2, and the
  // remaining 999,997 entries are not visited.
  const int firstThree = m.foldrWithKey(
      [&visited](const std::int64_t&, int v, const Lazy<int>& rest) {
        ++visited;
        return v >= 2 ? v : v + rest.force();
      },
      0);
  EXPECT_EQ(firstThree, 3);
  EXPECT_EQ(visited, 3);
  Int64Map grown;
  // 7919 and 100,003 share no factor, so the 100,000 keys are distinct and arrive scattered over 0
  // to 100,002. The product stays below 792 million and fits an int.
  for (int i = 0; i < 100'000; ++i) grown = grown.insert((i * 7919) % 100'003, i);
  EXPECT_FALSE(base::brokenInvariant(grown));
  const auto mapped = m.mapWithKey([](const std::int64_t& k, int v) { return k + v; });
  // Each entry contributes k + v = 2k, so the sum is n * (n - 1) = 999,999,000,000, which needs
  // the 64-bit accumulator.
  EXPECT_EQ(mapped.foldlWithKey_(
                [](std::int64_t acc, const std::int64_t&, std::int64_t v) { return acc + v; },
                std::int64_t{0}),
            std::int64_t{n} * (n - 1));
  EXPECT_EQ(Int64Map::union_(m, grown).size(), static_cast<std::size_t>(n));
  m = Int64Map();
}

}  // namespace
