// Alignment of ordered and integer-keyed maps, against a std::map model.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"

namespace {

namespace P = Data::Pairwick;
using base::IntMap;
using base::Map;
using base::That;
using base::These;
using base::This;
using OM = Map<int, std::string>;
using IM = IntMap<std::string>;
using TS = These<std::string, std::string>;

// Both kinds of map can be aligned, zipped and split with their keys, but not repeated. A repeated
// value would need an entry at every possible key, and a map holds finitely many.
static_assert(P::ZipWithIndexType<OM> && P::UnzipType<OM> && P::UnalignType<OM> &&
              P::AlignType<OM>);
static_assert(!P::RepeatType<OM>);
static_assert(P::ZipWithIndexType<IM> && P::UnzipType<IM> && P::UnalignType<IM> &&
              P::AlignType<IM>);
static_assert(!P::RepeatType<IM>);

// Flattens a map into key-value pairs in the order of toList, so one comparison checks keys,
// values and order together. The pairs hold values of the element type itself, so whatever the map
// has deferred is computed here. The call counts below depend on that.
template <class MM>
auto entries(const MM& m) {
  using K = typename MM::key_type;
  using V = base::ElementOf<MM>;
  std::vector<std::pair<K, V>> out;
  for (const auto& kv : m.toList()) out.push_back(kv);
  return out;
}

// Runs the same fixed tables for either kind of map. Key 1 is only in a, key 2 in both and key 3
// only in b, so a single align shows a This, a full pair and a That.
template <class MM>
void checkTables() {
  using K = typename MM::key_type;
  using E = std::vector<std::pair<K, TS>>;
  const MM a = MM::fromList({{1, "a"}, {2, "b"}});
  const MM b = MM::fromList({{2, "x"}, {3, "y"}});
  EXPECT_EQ(
      entries(P::align(a, b)),
      (E{{1, TS(This(std::string("a")))}, {2, TS("b", "x")}, {3, TS(That(std::string("y")))}}));
  EXPECT_EQ(entries(P::zip(a, b)),
            (std::vector<std::pair<K, std::pair<std::string, std::string>>>{{2, {"b", "x"}}}));
  // With one side empty, every entry keeps its key and comes out as a This or a That, depending on
  // which argument was the empty one.
  const MM none = P::nil<MM>();
  EXPECT_EQ(entries(P::align(a, none)),
            (E{{1, TS(This(std::string("a")))}, {2, TS(This(std::string("b")))}}));
  EXPECT_EQ(entries(P::align(none, a)),
            (E{{1, TS(That(std::string("a")))}, {2, TS(That(std::string("b")))}}));
  EXPECT_TRUE(P::align(none, none).null());
  // unalign of the aligned maps gives both back.
  auto [l, r] = P::unalign(P::align(a, b));
  // The halves are deferred, so each needs force() before it is a map. Key 1 goes only to the
  // left, key 3 only to the right and key 2 to both.
  EXPECT_EQ(entries(l.force()), entries(a));
  EXPECT_EQ(entries(r.force()), entries(b));
  // unzip.
  using MP = base::Rebind<MM, std::pair<std::string, int>>;
  auto [p, q] = P::unzip(MP::fromList({{5, {"p", 9}}}));
  EXPECT_EQ(entries(p.force()), (std::vector<std::pair<K, std::string>>{{5, "p"}}));
  EXPECT_EQ(entries(q.force()), (std::vector<std::pair<K, int>>{{5, 9}}));
  // A map without entries must still split into two maps, both empty.
  auto [e1, e2] = P::unzip(MP());
  EXPECT_TRUE(e1.force().null() && e2.force().null());
  // The indexed forms pass the keys.
  EXPECT_EQ(entries(P::ialignWith([](const K& k, const TS&) { return k; }, a, b)),
            (std::vector<std::pair<K, K>>{{1, 1}, {2, 2}, {3, 3}}));
  // For the shared key 2 the pieces join as "2", "b", "x". Swapped value arguments would give
  // "2xb" instead.
  EXPECT_EQ(entries(P::izipWith([](const K& k, const std::string& x,
                                   const std::string& y) { return std::to_string(k) + x + y; },
                                a, b)),
            (std::vector<std::pair<K, std::string>>{{2, "2bx"}}));
}

TEST(PairwickMap, Tables) {
  checkTables<OM>();
  checkTables<IM>();
}

// The set of keys in a result depends only on the keys of the inputs, so size and membership can
// be answered without g. The function counts its call before it throws, which makes a failed run
// visible too.
TEST(PairwickMap, GRunsOnlyWhenAValueIsRead) {
  int calls = 0;
  auto fail = [&calls](const TS&) -> int {
    ++calls;
    throw std::runtime_error("g");
  };
  const OM a = OM::fromList({{1, "a"}, {2, "b"}});
  const OM b = OM::fromList({{3, "c"}});
  auto r = P::alignWith(fail, a, b);
  EXPECT_EQ(r.size(), 3u);
  EXPECT_TRUE(r.member(3));
  EXPECT_EQ(calls, 0);
  // Reading key 2 runs g for that entry alone. The count of 1 afterwards shows that the entries at
  // 1 and 3 were left unread.
  EXPECT_THROW(r.lookup(2), std::runtime_error);
  EXPECT_EQ(calls, 1);
  auto z = P::zipWith(
      [&calls](const std::string&, const std::string&) -> int {
        ++calls;
        return 0;
      },
      a, a);
  EXPECT_EQ(z.size(), 2u);
  // The counter was not reset, so it still shows the one call from the lookup; zipWith and size()
  // have added none.
  EXPECT_EQ(calls, 1);
}

TEST(PairwickMap, UnalignWithMapsOnceForBothHalves) {
  int calls = 0;
  auto g = [&calls](int v) {
    ++calls;
    using T = These<int, int>;
    // 1 is odd and gives This(1), 2 is even but no multiple of 3 and gives That(2), and 6 gives
    // the pair (6, -6). The three entries thus cover the three possible results.
    return v % 2 ? T(This(v)) : v % 3 ? T(That(v)) : T(v, -v);
  };
  const Map<int, int> m = Map<int, int>::fromList({{1, 1}, {2, 2}, {6, 6}});
  auto [l, r] = P::unalignWith(g, m);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(entries(l.force()), (std::vector<std::pair<int, int>>{{1, 1}, {6, 6}}));
  EXPECT_EQ(entries(r.force()), (std::vector<std::pair<int, int>>{{2, 2}, {6, -6}}));
  // The entry at 6 appears in both halves, yet there is one call per entry: the halves share each
  // result of g.
  EXPECT_EQ(calls, 3);
  calls = 0;
  auto [x, y] = P::unzipWith(
      [&calls](int v) {
        ++calls;
        return std::pair(v, v * 10);
      },
      m);
  // This time the right half is read first, so the sharing is checked for the other order of
  // reading as well.
  EXPECT_EQ(entries(y.force()), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {6, 60}}));
  EXPECT_EQ(entries(x.force()), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {6, 6}}));
  EXPECT_EQ(calls, 3);
}

// Keys that compare equal by their number and differ in their label.
struct TestKey {
  int n;
  std::string label;
  // The map sees only n. The label plays no part in the ordering, so it can tell which of two
  // equal keys was kept.
  friend bool operator<(const TestKey& a, const TestKey& b) { return a.n < b.n; }
};

TEST(PairwickMap, AlignKeepsTheFirstMapsKeyObject) {
  using KM = Map<TestKey, int>;
  const KM a = KM::fromList({{TestKey{1, "left"}, 10}, {TestKey{3, "left"}, 30}});
  const KM b = KM::fromList({{TestKey{1, "right"}, 11}, {TestKey{2, "right"}, 20}});
  std::vector<std::string> labels;
  for (const auto& [k, v] : P::align(a, b).toList()) labels.push_back(k.label);
  // Key 1 is in both maps and keeps the label of a. Key 2 exists only in b and key 3 only in a, so
  // each brings its own label.
  EXPECT_EQ(labels, (std::vector<std::string>{"left", "right", "left"}));
  labels.clear();
  for (const auto& [k, v] : P::zip(a, b).toList()) labels.push_back(k.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"left"}));
}

// ---- Properties against std::map ---------------------------------------------------------------

template <class MM>
void checkAgainstModel(const std::map<std::int64_t, int>& xs,
                       const std::map<std::int64_t, int>& ys) {
  using T = These<int, int>;
  using K = typename MM::key_type;
  using MI = base::Rebind<MM, int>;
  // A std::map lists its keys in ascending order without duplicates, so these vectors serve both
  // as input for fromList and as the expected entries after unalign.
  std::vector<std::pair<K, int>> vx(xs.begin(), xs.end()), vy(ys.begin(), ys.end());
  const MI mx = MI::fromList(vx);
  const MI my = MI::fromList(vy);
  std::map<std::int64_t, T> want;
  for (const auto& [k, v] : xs) want.emplace(k, T(This(v)));
  for (const auto& [k, v] : ys) {
    // xs has filled the model with This values only, and ys names each key once, so an entry found
    // here has a here() to read. With xs {1: 10} and ys {1: 5, 2: 7} the model becomes {1: (10,
    // 5), 2: That 7}.
    auto it = want.find(k);
    if (it == want.end())
      want.emplace(k, T(That(v)));
    else
      it->second = T(*it->second.here(), v);
  }
  // The vectors are compared in order, so an integer-keyed map must list negative keys before
  // positive ones, as std::map does.
  const auto aligned = entries(P::align(mx, my));
  RC_ASSERT(aligned == (std::vector<std::pair<K, T>>(want.begin(), want.end())));
  // The expected zip is the part of the model where both sides are present, in the same key order.
  std::vector<std::pair<K, std::pair<int, int>>> both;
  for (const auto& [k, t] : want)
    if (t.isThese()) both.push_back({k, {*t.here(), *t.there()}});
  RC_ASSERT(entries(P::zip(mx, my)) == both);
  auto [l, r] = P::unalign(P::align(mx, my));
  RC_ASSERT(entries(l.force()) == vx);
  RC_ASSERT(entries(r.force()) == vy);
  // Each function returns the key it was given, so a key passed to the wrong entry shows up as an
  // unequal pair.
  for (const auto& [k, key] : entries(P::ialignWith([](const K&k, const T&) { return k; }, mx, my)))
    RC_ASSERT(k == key);
  for (const auto& [k, key] : entries(P::izipWith([](const K&k, int, int) { return k; }, mx, my)))
    RC_ASSERT(k == key);
}

QX_PROPERTY(PairwickMapProps, MapMatchesTheModel) {
  const std::map<std::int64_t, int> xs = pairwick_test::anyInt64Map();
  const std::map<std::int64_t, int> ys = pairwick_test::anyInt64Map();
  checkAgainstModel<Map<std::int64_t, int>>(xs, ys);
}

QX_PROPERTY(PairwickMapProps, IntMapMatchesTheModel) {
  const std::map<std::int64_t, int> xs = pairwick_test::anyInt64Map();
  const std::map<std::int64_t, int> ys = pairwick_test::anyInt64Map();
  checkAgainstModel<IntMap<int>>(xs, ys);
}

}  // namespace
