// The interface tables of the ordered and the integer-keyed map: the laws of mapping,
// folding, traversal and their indexed forms, equality, ordering and hashing against the
// (key, value) list (the integer-keyed map's in intmap_instances_test.cpp), deep evaluation,
// and the text form with its reader on good, truncated and deeply nested text.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/MapTablesSupport.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/ShowReadList.hpp"
#include "support/Laws.hpp"
#include "support/TestTypes.hpp"

namespace {

using base::IntMap;
using base::Map;
using OMap = Map<std::int64_t, int>;
using IMap = IntMap<int>;

// Runs the shared law checks over the ordered map, then pins the interface tables of both map
// types with small fixed examples: indexed functions, printing and reading, deep evaluation, and
// concepts checked at compile time. The later tests build their maps inline and share no state, so
// their order does not matter. Printing and reading are checked against the same entries, since
// shown text has to read back as an equal map.
TEST(MapTables, Laws) { maptest::checkTables<OMap>(); }

TEST(MapTables, IndexedFunctionsSeeTheKey) {
  const OMap m = OMap::fromList({{4, 1}, {-2, 5}});
  EXPECT_EQ(base::imap([](const std::int64_t& k, int x) { return k * 10 + x; }, m),
            (Map<std::int64_t, std::int64_t>::fromList({{4, 41}, {-2, -15}})));
  const IMap im = IMap::fromList({{4, 1}, {-2, 5}});
  // A right fold starts at the largest key, so key 4 yields "4=1;" first and key -2 is put in
  // front of it; the text comes out in ascending order.
  EXPECT_EQ(base::ifoldr_(
                [](const std::int64_t& k, int x, std::string acc) {
                  return std::to_string(k) + "=" + std::to_string(x) + ";" + acc;
                },
                std::string(), im),
            "-2=5;4=1;");
  // The function rejects key -2, and one rejected entry makes the whole traversal empty, although
  // key 4 gives a value.
  const auto t =
      base::itraverse([](const std::int64_t& k,
                         int x) { return k > 0 ? std::optional<int>(x) : std::optional<int>(); },
                      im);
  EXPECT_FALSE(t.has_value());
}

TEST(MapTables, TextForm) {
  using CMap = Map<int, char32_t>;
  using CIMap = IntMap<char32_t>;
  const CMap m = CMap::fromList({{2, U'b'}, {1, U'a'}});
  EXPECT_EQ(base::show(m), "fromList [(1,'a'),(2,'b')]");
  EXPECT_EQ(base::show(std::optional<CMap>(m)), "Just (fromList [(1,'a'),(2,'b')])");
  EXPECT_EQ(base::show(CMap()), "fromList []");
  EXPECT_EQ(base::show(CIMap::fromList({{3, U'c'}, {-4, U'd'}})), "fromList [(-4,'d'),(3,'c')]");
  // Surrounding parentheses and extra spaces are accepted, and the pairs may come unsorted. Key 2
  // occurs twice, and the later pair wins, which is why 'b' is expected and not 'x'.
  EXPECT_EQ(base::readMaybe<CMap>(" ( fromList [ (2,'x') , (1,'a'),(2,'b')] ) "), m);
  EXPECT_EQ(base::readMaybe<CIMap>("fromList [(-4,'d'),(3,'c')]"),
            (CIMap::fromList({{3, U'c'}, {-4, U'd'}})));
  // Truncated, forged and wrongly typed text fails cleanly.
  for (const char* bad : {"", "fromList", "fromList [", "fromList [(1,'a')", "fromList [(1,'a'),]",
                          "fromList [(1,'a',3)]", "fromList (1,'a')", "fromlist []",
                          "fromList [(1.5,'a')]", "fromList [(1,'a')] x", "Just (fromList [])"}) {
    EXPECT_FALSE(base::readMaybe<CMap>(bad).has_value()) << bad;
    EXPECT_FALSE(base::readMaybe<CIMap>(bad).has_value()) << bad;
  }
  // Keys out of range of the key type.
  EXPECT_FALSE(base::readMaybe<CIMap>("fromList [(9223372036854775808,'a')]").has_value());
}

TEST(MapTables, DeeplyNestedTextReadsWithoutTrouble) {
  constexpr int depth = 20000;
  const std::string open(depth, '('), close(depth, ')');
  // One run of parentheses wraps the whole map and another wraps the key, so both the outer reader
  // and the key reader meet 20000 levels.
  EXPECT_EQ(base::readMaybe<IMap>(open + "fromList [(" + open + "1" + close + ",2)]" + close),
            IMap::fromList({{1, 2}}));
  // One closing parenthesis short of the 20000 opened, so the text must be refused.
  EXPECT_FALSE(base::readMaybe<OMap>(open + "fromList [(1,2)]" + std::string(depth - 1, ')')));
  EXPECT_FALSE(base::readMaybe<OMap>("fromList [" + open).has_value());
}

TEST(MapTables, DeepEvaluationForcesEveryValue) {
  // The failing cell goes in unevaluated through insertLazy, so the failure can surface only if
  // deep evaluation reaches the value beside the healthy entry.
  testsupport::checkRnfForcesFailure([](const base::Lazy<int>& bad) {
    return OMap::fromList({{1, 1}}).insertLazy(2, bad);
  });
  testsupport::checkRnfForcesFailure([](const base::Lazy<int>& bad) {
    return IMap::fromList({{1, 1}}).insertLazy(-2, bad);
  });
}

TEST(MapTables, RangesAndInterop) {
  static_assert(std::ranges::forward_range<OMap>);
  static_assert(std::ranges::forward_range<IMap>);
  static_assert(std::forward_iterator<OMap::iterator> && std::forward_iterator<IMap::iterator>);
  static_assert(base::TraversableWithIndexType<OMap>);
  static_assert(base::TraversableWithIndexType<IMap>);
  static_assert(!base::ShowType<Map<int, testsupport::Boom>>);
  const OMap m = OMap::fromList({{1, 2}});
  EXPECT_EQ(std::hash<OMap>{}(m), static_cast<std::size_t>(base::hash(m)));
  EXPECT_EQ(fmt::format("{}", IMap::fromList({{1, 2}})), "fromList [(1,2)]");
}

}  // namespace
