// The shared law checks on the hash map and set: text forms, hashing (equal maps built in
// different orders, with colliding keys), ordering, union as a semigroup, mapping, folding,
// traversal and deep evaluation.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashSet/Internal.hpp"
#include "support/HashMapFixtures.hpp"
#include "support/Laws.hpp"
#include "support/LiftedLaws.hpp"

namespace {

using namespace tessaly_test;
namespace S = Data::HashSet::Internal;
using IMap = HM::HashMap<int, int>;
using KMap = HM::HashMap<Key, int>;
using ISet = S::HashSet<int>;
using KSet = S::HashSet<Key>;

// Entries over a few keys and values, so that independently drawn maps are often equal.
rc::Gen<std::vector<std::pair<int, int>>> smallEntries() {
  return rc::gen::resize(8, rc::gen::container<std::vector<std::pair<int, int>>>(
                                rc::gen::pair(rc::gen::inRange(0, 12), rc::gen::inRange(-2, 3))));
}
rc::Gen<IMap> maps() {
  return rc::gen::oneOf(
      rc::gen::map(smallEntries(), [](const auto& kvs) { return HM::fromList<int, int>(kvs); }),
      rc::gen::map(rc::gen::arbitrary<std::vector<std::pair<int, int>>>(),
                   [](const auto& kvs) { return HM::fromList<int, int>(kvs); }));
}
rc::Gen<ISet> sets() {
  return rc::gen::map(smallEntries(), [](const auto& kvs) {
    std::vector<int> xs;
    for (const auto& kv : kvs) xs.push_back(kv.first);
    return S::fromList<int>(xs);
  });
}

// Two maps of the same entries inserted in opposite orders, over keys whose hashes keep only
// the bits of a drawn mask: small masks make collision nodes, whose order then differs.
rc::Gen<std::pair<KMap, KMap>> sameEntriesTwoWays() {
  return rc::gen::map(
      rc::gen::pair(smallEntries(), rc::gen::element<std::uint64_t>(0x3, 0x3f, ~std::uint64_t{0})),
      [](const auto& p) {
        const auto& [kvs, mask] = p;
        std::map<int, int> last(kvs.begin(), kvs.end());
        std::vector<std::pair<Key, int>> order;
        for (const auto& [id, v] : last)
          order.emplace_back(key(id, base::fmix64(static_cast<std::uint64_t>(id)) & mask), v);
        KMap a = fromIds(order);
        std::reverse(order.begin(), order.end());
        return std::make_pair(a, fromIds(order));
      });
}

const auto halve = [](int x) { return x / 2; };
const auto shift = [](int x) { return x % 1000 * 3 - 1; };

TEST(MapLaws, TextHashingOrderingAndUnion) {
  testsupport::checkShowRead(maps());
  testsupport::checkHashAgreesWithEq(maps());
  testsupport::checkHashAgreesWithEq(
      rc::gen::map(sameEntriesTwoWays(), [](const auto& p) { return p.first; }),
      sameEntriesTwoWays());
  testsupport::checkOrdAgreesWithEq(maps());
  testsupport::checkSemigroupAssoc(maps());
}

TEST(MapLaws, FunctorFoldableTraversable) {
  testsupport::checkFunctorLaws(maps(), halve, shift);
  testsupport::checkFoldableLaws(maps());
  testsupport::checkTraversableLaws(maps(), halve);
}

// The map's and set's own lifted operations, registered in base's lifted tables. Their lifted
// hash hashes a leaf's key where hashWithSalt mixes its stored hash, so the two differ.
TEST(MapLaws, LiftedTablesThroughBase) {
  testsupport::checkLiftedAgree(maps(), false);
  testsupport::checkLiftedAgree(sets(), false);
  testsupport::checkLiftedAgree(
      rc::gen::map(sameEntriesTwoWays(), [](const auto& p) { return p.first; }), false);
  testsupport::expectProperty("equal maps built two ways are equal under the lifted forms", [] {
    const auto [x, y] = *sameEntriesTwoWays();
    const auto h = [](std::int64_t s, int v) { return base::hashWithSalt(s, v); };
    RC_ASSERT((base::liftEq([](int a, int b) { return a == b; }, x, y)));
    RC_ASSERT((std::is_eq(base::liftCompare([](int a, int b) { return a <=> b; }, x, y))));
    RC_ASSERT((base::liftHashWithSalt(h, 9, x) == base::liftHashWithSalt(h, 9, y)));
  });
  const IMap m = HM::fromList<int, int>({{1, 10}, {2, 20}});
  const auto h = [](std::int64_t s, int v) { return base::hashWithSalt(s, v); };
  EXPECT_EQ(base::liftHashWithSalt(h, 3, m), HM::liftHashWithSalt(h, 3, m));
  EXPECT_EQ(base::liftHashWithSalt(h, 3, S::keysSet(m)), S::liftHashWithSalt(h, 3, S::keysSet(m)));
  static_assert(base::Eq1Type<KMap> && base::Ord1Type<ISet> && base::Hashable1Type<KSet> &&
                base::NFData1Type<IMap>);
}

TEST(MapLaws, DeepEvaluationForcesAFailingValue) {
  testsupport::checkRnfForcesFailure([](base::Lazy<int> part) {
    return HM::insert(key(5, 7), part, HM::fromList<Key, int>({{key(1, 7), 1}, {key(2), 2}}));
  });
}

TEST(SetLaws, TextHashingOrderingUnionAndFolds) {
  testsupport::checkShowRead(sets());
  testsupport::checkHashAgreesWithEq(
      rc::gen::map(sameEntriesTwoWays(), [](const auto& p) { return S::keysSet(p.first); }),
      rc::gen::map(sameEntriesTwoWays(), [](const auto& p) {
        return std::make_pair(S::keysSet(p.first), S::keysSet(p.second));
      }));
  testsupport::checkOrdAgreesWithEq(sets());
  testsupport::checkSemigroupAssoc(sets());
  testsupport::checkFoldableLaws(sets());
}

}  // namespace
