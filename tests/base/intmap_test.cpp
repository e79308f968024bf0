// The persistent integer-keyed map (qxbase/IntMap.hpp): operations against a std::map model
// over keys that reach the sign bit and both ends of the range, signed key order, deferred
// values, the merge as the alignment uses it, and a million entries.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "qxbase/IntMap.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/These.hpp"
#include "support/MapTestSupport.hpp"
#include "support/Property.hpp"
#include "support/TestTypes.hpp"

namespace {

using base::IntMap;
using base::Lazy;
using IMap = IntMap<int>;
using P = std::pair<std::int64_t, int>;
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Nothing is sorted here: the pairs come out as the map's own iterator yields them, so comparing
// the result with a literal vector checks key order as well as content.
std::vector<P> entries(const IMap& m) {
  std::vector<P> out;
  for (const auto& e : m) out.emplace_back(e.key, e.get());
  return out;
}

// Small keys (many shared), keys at both ends and around zero, and any keys.
rc::Gen<std::int64_t> keys() {
  // The weights give about four draws in seven from the 41 keys -20..20 (the upper bound of
  // inRange is exclusive), so that inserts, erases and lookups often meet a key that is already
  // present.
  return rc::gen::weightedOneOf<std::int64_t>(
      {{4, rc::gen::inRange<std::int64_t>(-20, 21)},
       {2, rc::gen::elementOf(std::vector<std::int64_t>{kMin, kMin + 1, kMax, kMax - 1, -1, 0, 1,
                                                        std::int64_t{1} << 62,
                                                        -(std::int64_t{1} << 62)})},
       {1, rc::gen::arbitrary<std::int64_t>()}});
}

QX_PROPERTY(IntMapModel, AgreesWithStdMap) { maptest::runModel<IMap>(keys()); }

TEST(IntMap, SignedKeyOrder) {
  // The keys go in unsorted, and the two negatives between kMin and 0 must come out before 0. An
  // order taken from the raw bits as unsigned would put them after kMax.
  const IMap m = IMap::fromList({{3, 3}, {kMin, 0}, {-1, -1}, {kMax, 9}, {0, 5}, {-7, 7}});
  EXPECT_EQ(entries(m), (std::vector<P>{{kMin, 0}, {-7, 7}, {-1, -1}, {0, 5}, {3, 3}, {kMax, 9}}));
  EXPECT_EQ(m.keys().toVector(), (std::vector<std::int64_t>{kMin, -7, -1, 0, 3, kMax}));
  EXPECT_EQ(m.toList().toVector(), entries(m));
  // A right fold hands over the accumulator already built from the larger keys, so the first
  // push_back is kMax and the vector comes out in descending order.
  EXPECT_EQ(m.foldrWithKey_(
                [](const std::int64_t& k, int, std::vector<std::int64_t> acc) {
                  acc.push_back(k);
                  return acc;
                },
                std::vector<std::int64_t>()),
            (std::vector<std::int64_t>{kMax, 3, 0, -1, -7, kMin}));
  EXPECT_FALSE(base::brokenInvariant(m));
  struct Case {
    std::int64_t at;
    std::size_t below, above;
    bool found;
  };
  // Splitting at -2, which is absent, leaves kMin and -7 below and the other four above. Splitting
  // at 0, which is present, gives 3 below and 2 above: the found key belongs to neither side, so
  // the sizes add up to 5 and not 6.
  for (const Case& c : {Case{kMin, 0, 5, true}, Case{-2, 2, 4, false}, Case{0, 3, 2, true},
                        Case{kMax, 5, 0, true}, Case{kMax - 1, 5, 1, false}}) {
    auto [lo, f, hi] = m.splitLookup(c.at);
    EXPECT_EQ(lo.size(), c.below) << c.at;
    EXPECT_EQ(hi.size(), c.above) << c.at;
    EXPECT_EQ(f != nullptr, c.found) << c.at;
    EXPECT_FALSE(base::brokenInvariant(lo));
    EXPECT_FALSE(base::brokenInvariant(hi));
  }
}

TEST(IntMap, BuildLookupDeleteAndSharing) {
  // Key 1 is given twice and the later pair wins, so the map holds 11 and has three entries.
  const IMap m = IMap::fromList({{5, 50}, {1, 10}, {3, 30}, {1, 11}});
  EXPECT_EQ(entries(m), (std::vector<P>{{1, 11}, {3, 30}, {5, 50}}));
  EXPECT_EQ(*m.lookup(3), 30);
  EXPECT_EQ(m.lookup(4), nullptr);
  // Comparing roots checks for the same tree and not merely an equal one: an operation that
  // changes nothing must hand back its input without rebuilding it. The union with an empty map
  // and the filter that keeps everything are held to the same rule below.
  EXPECT_EQ(m.erase(4).root(), m.root());
  EXPECT_EQ(entries(m.erase(3)), (std::vector<P>{{1, 11}, {5, 50}}));
  // The erase above returned a new map, so m still has all three entries.
  EXPECT_EQ(m.size(), 3u);
  const IMap none;
  EXPECT_EQ(IMap::union_(none, m).root(), m.root());
  EXPECT_EQ(IMap::union_(m, none).root(), m.root());
  EXPECT_EQ(m.filter([](int) { return true; }).root(), m.root());
  // Where both maps have a key the left value stays: key 3 keeps 30 and does not become 0, while
  // key 4 comes from the right.
  EXPECT_EQ(entries(IMap::union_(m, IMap::fromList({{3, 0}, {4, 40}}))),
            (std::vector<P>{{1, 11}, {3, 30}, {4, 40}, {5, 50}}));
}

TEST(IntMap, MergeAsAlignmentDefersTheCombiningFunction) {
  using T = base::These<char, char>;
  using CMap = IntMap<char>;
  const auto aligned = maptest::checkMergeAsAlignment<CMap>();
  const CMap m1 = CMap::fromList({{1, 'a'}, {2, 'b'}});
  const CMap m2 = CMap::fromList({{2, 'x'}, {3, 'y'}});

  // Only key 2 is in both maps, and the function receives the key, then the left value, then the
  // right one, which gives (2, 'b', 'x').
  const auto zipped = CMap::intersectionWithKey(
      [](const std::int64_t& k, char x, char y) { return std::tuple(k, x, y); }, m1, m2);
  EXPECT_EQ(zipped.size(), 1u);
  EXPECT_EQ(*zipped.lookup(2), std::tuple(std::int64_t{2}, 'b', 'x'));

  // unalign as two deferred filter passes over a map of These.
  const auto firsts = aligned.mapMaybeWithKey([](const std::int64_t&, const T& t) {
    // An entry with no first side yields nullopt and is dropped from the result, so only the keys
    // that had a first value remain.
    return t.here() ? std::optional<char>(*t.here()) : std::nullopt;
  });
  EXPECT_EQ(firsts, CMap::fromList({{1, 'a'}, {2, 'b'}}));
}

TEST(IntMap, MappingAndCombiningAreDeferred) {
  // One counter is shared by all four derived maps, so a call made too early by any of them shows
  // up in the check for zero.
  int calls = 0;
  const IMap m = IMap::fromList({{-1, 1}, {2, 2}, {3, 3}});
  const auto mapped = m.mapWithKey([&calls](const std::int64_t& k, int x) {
    ++calls;
    return k * 100 + x;
  });
  auto f = [&calls](int x, int y) {
    ++calls;
    return x + y;
  };
  const IMap u = IMap::unionWith(f, m, m);
  const IMap w = m.insertWith(f, 2, 5);
  const auto i = IMap::intersectionWith(f, m, m);
  EXPECT_EQ(calls, 0);
  // Each lookup runs the function for its own entry alone: -1 * 100 + 1 = -99, 3 + 3 = 6, 5 + 2 =
  // 7 and 2 + 2 = 4. That makes four calls in all, although the mapped map alone has three
  // entries.
  EXPECT_EQ(*mapped.lookup(-1), -99);
  EXPECT_EQ(*u.lookup(3), 6);
  EXPECT_EQ(*w.lookup(2), 7);
  EXPECT_EQ(*i.lookup(2), 4);
  EXPECT_EQ(calls, 4);
  const IMap bad = m.insertLazy(9, testsupport::failing());
  // Erasing and inserting around the failing entry must not evaluate it. Three entries plus key 9,
  // less key 2, plus key 7 make 4, and only the lookup of key 9 throws.
  EXPECT_EQ(bad.erase(2).insert(7, 0).size(), 4u);
  EXPECT_THROW(bad.lookup(9), testsupport::Boom);
}

TEST(IntMap, MillionEntries) {
  constexpr int n = 1'000'000;
  std::vector<P> ps;
  ps.reserve(n);
  // The multiplier is no multiple of the prime 1'000'003, so the million indices give distinct
  // keys in scattered order, from -500'000 up to at most 500'002. The product stays near 2.7e15,
  // well inside 64 bits.
  for (int i = 0; i < n; ++i)
    ps.emplace_back(static_cast<std::int64_t>(i) * 2654435761 % 1'000'003 - 500'000, i);
  IMap m = IMap::fromList(ps);
  EXPECT_EQ(m.size(), static_cast<std::size_t>(n));
  int visited = 0;
  // The callback forces the rest of the fold on its first two visits and returns 0 on the third,
  // so exactly three entries are visited. A fold that did not defer the rest would walk the whole
  // map.
  m.foldrWithKey([&visited](const std::int64_t&, int,
                            const Lazy<int>& rest) { return ++visited < 3 ? rest.force() : 0; },
                 0);
  EXPECT_EQ(visited, 3);
  IMap grown;
  for (int i = 0; i < 100'000; ++i) grown = grown.insert(i - 50'000, i);
  EXPECT_FALSE(base::brokenInvariant(grown));
  std::size_t shared = 0;
  // The keys of m leave out only three values of their range, so nearly all of the 100'000 keys in
  // grown are shared. The size of the union must count each shared key once, hence the subtraction
  // below.
  for (const auto& e : grown) shared += m.member(e.key) ? 1 : 0;
  EXPECT_GT(shared, 0u);
  EXPECT_EQ(IMap::union_(m, grown).size(), m.size() + grown.size() - shared);
  // Dropping the million entries here makes their release part of the test.
  m = IMap();
}

}  // namespace
