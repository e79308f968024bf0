// Crosswalk into maps, zip lists and vectors: the rows' values gathered per key or per
// position, against a std::map model and the transpose model.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Data/Crosswalk.hpp"
#include "Data/Pairwick.hpp"
#include "pairwick/CrosswalkModel.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"
#include "support/SmallStack.hpp"

namespace {

namespace C = Data::Crosswalk;
using base::List;
using LI = List<int>;
using pairwick_test::plain;
using pairwick_test::transposeModel;

using IMap = base::Map<int, int>;
using ZL = base::ZipList<int>;

// The model of crosswalk into maps: for each key, the values of the rows that have it, in row
// order.
std::map<int, std::vector<int>> mapModel(const std::vector<std::map<int, int>>& rs) {
  std::map<int, std::vector<int>> out;
  for (const auto& r : rs)
    for (const auto& [k, v] : r) out[k].push_back(v);
  return out;
}
template <class M>
std::map<int, std::vector<int>> plainMap(const M& m) {
  std::map<int, std::vector<int>> out;
  for (const auto& [k, v] : m.toList()) out[static_cast<int>(k)] = v.toVector();
  return out;
}

QX_PROPERTY(CrosswalkProps, IntoMapsZipListsAndVectorsMatchTheModels) {
  // Rows of up to eight keys from a small range, so that rows share keys.
  const auto rs = pairwick_test::anySmallKeyedRows();
  std::vector<IMap> maps;
  std::vector<base::IntMap<int>> intMaps;
  std::vector<std::vector<int>> values;
  for (const auto& r : rs) {
    std::vector<std::pair<int, int>> kv(r.begin(), r.end());
    std::vector<std::pair<std::int64_t, int>> ikv(r.begin(), r.end());
    maps.push_back(IMap::fromList(kv));
    intMaps.push_back(base::IntMap<int>::fromList(ikv));
    values.emplace_back();
    for (const auto& [k, v] : r) values.back().push_back(v);
  }
  RC_ASSERT(plainMap(C::sequenceL(List<IMap>::fromVector(maps))) == mapModel(rs));
  RC_ASSERT(plainMap(C::sequenceL(base::Seq<IMap>::fromVector(maps))) == mapModel(rs));
  RC_ASSERT(plainMap(C::sequenceL(List<base::IntMap<int>>::fromVector(intMaps))) == mapModel(rs));
  // The values of each row as a zip list and as a vector: the transpose.
  std::vector<ZL> zips;
  std::vector<base::Vector<int>> vecs;
  for (const auto& v : values) {
    zips.push_back(ZL{LI::fromVector(v)});
    vecs.push_back(base::Vector<int>::fromRange(v));
  }
  RC_ASSERT(plain(C::sequenceL(List<ZL>::fromVector(zips)).getZipList()) == transposeModel(values));
  std::vector<std::vector<int>> fromVecs;
  for (const auto& col : C::sequenceL(List<base::Vector<int>>::fromVector(vecs)))
    fromVecs.push_back(col.toVector());
  RC_ASSERT(fromVecs == transposeModel(values));
}

TEST(Crosswalk, ManyRowsIntoMapsZipListsAndVectorsOnASmallStack) {
  // 10^5 rows: a value of the result is read through the alignments of many rows, which must
  // not take a stack frame per row. The results are made here and read on the small stack.
  const int n = 100000;
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) ids[i] = i;
  const LI rowsOf = LI::fromVector(ids);
  const auto m = C::crosswalk([](int i) { return IMap::fromList({{i % 2, i}}); }, rowsOf);
  // Zip lists of one or two elements: the second column has the even rows.
  const auto z = C::crosswalk(
                     [](int i) {
                       return i % 2 ? ZL{LI{i}} : ZL{LI{i, -i}};
                     },
                     rowsOf)
                     .getZipList();
  const auto v = C::crosswalk([](int i) { return base::Vector<int>{i}; }, rowsOf);
  testsupport::onSmallStack(256 * 1024, [&] {
    ASSERT_EQ(m.size(), 2u);
    const auto odd = m.lookup(1)->toVector();
    ASSERT_EQ(odd.size(), static_cast<std::size_t>(n / 2));
    EXPECT_EQ(odd[1], 3);
    EXPECT_EQ(odd.back(), n - 1);
    EXPECT_EQ(m.lookup(0)->toVector().size(), static_cast<std::size_t>(n / 2));
    ASSERT_EQ(z.length(), 2u);
    EXPECT_EQ(z.head().length(), static_cast<std::size_t>(n));
    const auto second = z.tail().head().toVector();
    ASSERT_EQ(second.size(), static_cast<std::size_t>(n / 2));
    EXPECT_EQ(second.back(), -(n - 2));
    ASSERT_EQ(v.length(), 1u);
    EXPECT_EQ(v[0].toVector().back(), n - 1);
  });
}

TEST(Crosswalk, MapValuesAreMadeWhenRead) {
  // The rows' values are read only when the result's value under their key is.
  const auto bad = [](int) -> int { throw std::runtime_error("x"); };
  const IMap good = IMap::fromList({{1, 10}});
  const auto failing = base::fmap(bad, IMap::fromList({{2, 0}}));
  const auto m = C::sequenceL(List<IMap>::fromVector({good, failing, good}));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.lookup(1)->toVector(), (std::vector<int>{10, 10}));
  EXPECT_THROW((void)m.lookup(2)->toVector(), std::runtime_error);
}

}  // namespace
