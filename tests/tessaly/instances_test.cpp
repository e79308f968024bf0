// The map's interface implementations: text forms, equality and ordering, hashing, deep
// evaluation, reflection and compile-time embedding.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Support.hpp"
#include "base/Generic.hpp"
#include "base/Lift.hpp"
#include "base/Read.hpp"
#include "base/Show.hpp"
#include "support/TestTypes.hpp"

template <>
struct base::Lift<tessaly_test::Key> {
  static void lift(const tessaly_test::Key& k, std::string& out) {
    out += "tessaly_test::key(" + std::to_string(k.id) + ", " + std::to_string(k.h) + ")";
  }
  static void typeName(std::string& out) { out += "tessaly_test::Key"; }
};

namespace {

using namespace tessaly_test;
using base::Lazy;
using testsupport::TestKey;
using Map = HM::HashMap<Key, int>;
using IMap = HM::HashMap<int, int>;
using TMap = HM::HashMap<TestKey, int>;

struct Boom : std::runtime_error {
  Boom() : std::runtime_error("boom") {}
};
Lazy<int> failing() {
  return Lazy<int>::defer([]() -> int { throw Boom(); });
}

// ---------------------------------------------------------------------------------------
// Text forms.

TEST(MapShow, ExactTexts) {
  const Map m = HM::fromList<Key, int>({{key(2), 20}, {key(1), 10}});
  const Map neg = HM::fromList<Key, int>({{key(1), -5}});
  struct Case {
    const Map* m;
    int d;
    std::string text;
  };
  const Map e;
  const std::vector<Case> cases{
      {&e, 0, "fromList []"},
      {&e, 11, "(fromList [])"},
      {&m, 0, "fromList [(Key 1,10),(Key 2,20)]"},
      {&m, 10, "fromList [(Key 1,10),(Key 2,20)]"},
      {&m, 11, "(fromList [(Key 1,10),(Key 2,20)])"},
      {&neg, 0, "fromList [(Key 1,-5)]"},
  };
  for (const auto& c : cases) {
    std::string out;
    base::showsPrec(c.d, *c.m, out);
    EXPECT_EQ(out, c.text);
  }
  EXPECT_EQ(base::show(m), "fromList [(Key 1,10),(Key 2,20)]");
  std::string list;
  base::showList(std::vector<Map>{e, neg}, list);
  EXPECT_EQ(list, "[fromList [],fromList [(Key 1,-5)]]");
}

TEST(MapShow, LiftedFormsUseTheGivenRenderersAndNeverTheListOnes) {
  const Map m = HM::fromList<Key, int>({{key(1), 10}});
  auto sp = [](int d, int x, std::string& o) {
    o += "v" + std::to_string(d) + ":" + std::to_string(x);
  };
  auto spk = [](int d, const Key& k, std::string& o) {
    o += "k" + std::to_string(d) + ":" + std::to_string(k.id);
  };
  auto never = [](const auto&, std::string&) { ADD_FAILURE() << "list renderer called"; };
  std::string a, b, c;
  base::liftShowsPrec(sp, never, 11, m, a);
  EXPECT_EQ(a, "(fromList [(Key 1,v0:10)])");
  base::liftShowsPrec2(spk, never, sp, never, 0, m, b);
  EXPECT_EQ(b, "fromList [(k0:1,v0:10)]");
  base::liftShowsPrec(base::ShowsPrecFn{}, never, 0, m, c);
  EXPECT_EQ(c, base::show(m));
}

TEST(MapRead, AcceptedAndRefusedForms) {
  struct Case {
    const char* text;
    int d;
    std::optional<std::vector<std::pair<int, int>>> want;  // sorted entries; nullopt: no parse
  };
  using P = std::vector<std::pair<int, int>>;
  const std::vector<Case> cases{
      {"fromList []", 0, P{}},
      {"fromList [(1,2),(3,4)]", 0, P{{1, 2}, {3, 4}}},
      {"  ( ( fromList [ ( 1 , 2 ) , ((3),(-4)) ] ) ) ", 0, P{{1, 2}, {3, -4}}},
      {"fromList ([(1,2)])", 0, P{{1, 2}}},
      {"fromList [(1,2),(1,5)]", 0, P{{1, 5}}},
      {"fromList [(1,2)]", 11, std::nullopt},
      {"(fromList [(1,2)])", 11, P{{1, 2}}},
      {"fromList [(1,2)]", 10, P{{1, 2}}},
      {"fromListX [(1,2)]", 0, std::nullopt},
      {"FromList [(1,2)]", 0, std::nullopt},
      {"fromList [(1,2),]", 0, std::nullopt},
      {"fromList [(1,2)", 0, std::nullopt},
      {"fromList (1,2)", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<IMap> got;
    for (auto& [m, rest] : base::readsPrec<IMap>(c.d, c.text))
      if (base::read::atEnd(c.text, std::string_view(c.text).size() - rest.size())) got = m;
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    P entries;
    for (const auto& e : *got) entries.emplace_back(e.key, e.value.force());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, *c.want);
  }
  const auto maps = base::readList<IMap>("[fromList [(1,1)], fromList []]");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].first.size(), 2u);
  const IMap hinted = HM::fromListN<int, int>(99, std::vector<std::pair<int, int>>{{1, 1}});
  EXPECT_EQ(hinted, (HM::fromList<int, int>({{1, 1}})));
}

RC_GTEST_PROP(MapRead, ReadOfShowIsTheIdentity, (const std::vector<std::pair<int, int>>& kvs)) {
  const IMap m = HM::fromList<int, int>(kvs);
  const auto back = base::readMaybe<IMap>(base::show(m));
  RC_ASSERT(back.has_value());
  RC_ASSERT(*back == m);
  std::string paren;
  base::showsPrec(11, m, paren);
  RC_ASSERT(base::readMaybe<IMap>(paren) == std::optional<IMap>(m));
}

// ---------------------------------------------------------------------------------------
// Equality, ordering and hashing of maps built in different orders.

RC_GTEST_PROP(MapEquality, SameEntriesInAnyOrderAreEqualCompareEqualAndHashEqual, ()) {
  const auto mask = *rc::gen::element<std::int64_t>(0x3, 0x3f, -1);
  const auto kvs = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 30), rc::gen::inRange(0, 5)));
  auto tk = [&](int id) { return TestKey(id, static_cast<std::int64_t>(base::fmix64(id)) & mask); };
  // The last pair per key wins in a; b inserts those survivors in another order, with
  // some extra keys inserted and deleted on the way.
  TMap a;
  std::vector<std::pair<int, int>> last;
  for (const auto& [id, v] : kvs) {
    a = HM::insert(tk(id), v, a);
    auto it = std::find_if(last.begin(), last.end(), [&](const auto& p) { return p.first == id; });
    if (it == last.end())
      last.emplace_back(id, v);
    else
      it->second = v;
  }
  auto order = last;
  std::mt19937 rng(*rc::gen::arbitrary<unsigned>());
  std::shuffle(order.begin(), order.end(), rng);
  TMap b;
  for (const auto& [id, v] : order) {
    b = HM::insert(tk(100 + id), 0, b);
    b = HM::insert(tk(id), v, b);
  }
  for (const auto& [id, v] : order) b = HM::delete_(tk(100 + id), b);
  RC_ASSERT(a == b);
  RC_ASSERT(!(a != b));
  RC_ASSERT(std::is_eq(a <=> b));
  RC_ASSERT(base::hash(a) == base::hash(b));
  RC_ASSERT(base::hashWithSalt(7, a) == base::hashWithSalt(7, b));
  auto hk = [](std::int64_t s, const TestKey& k) { return base::hashWithSalt(s, k); };
  auto hv = [](std::int64_t s, int v) { return base::hashWithSalt(s, v); };
  RC_ASSERT(HM::liftHashWithSalt2(hk, hv, 3, a) == HM::liftHashWithSalt2(hk, hv, 3, b));
  RC_ASSERT(HM::equalKeys(a, b));
  RC_ASSERT(HM::equalKeys1([](const TestKey& x, const TestKey& y) { return x == y; }, a, b));
  // Changing one value makes them unequal and ordered as the values are.
  if (!order.empty()) {
    const auto [id, v] = order.front();
    const TMap c = HM::insert(tk(id), v + 1, b);
    RC_ASSERT(!(a == c));
    RC_ASSERT(std::is_lt(a <=> c));
    RC_ASSERT(std::is_gt(c <=> a));
    RC_ASSERT(HM::equalKeys(a, c));
  }
}

TEST(MapOrdering, EdgeCases) {
  auto m = [](std::vector<std::pair<TestKey, int>> kvs) { return HM::fromList<TestKey, int>(kvs); };
  const TMap e;
  const TMap k35 = m({{TestKey(1, 35), 0}});
  const TMap k35and2 = m({{TestKey(1, 35), 0}, {TestKey(2, 2), 0}});
  const TMap k35and36 = m({{TestKey(1, 35), 0}, {TestKey(2, 36), 0}});
  const TMap top = m({{TestKey(1, std::int64_t(0x8000000000000001ULL)), 0}});
  const TMap low = m({{TestKey(1, 1), 0}});
  const TMap coll = m({{TestKey(1, 35), 0}, {TestKey(2, 35), 0}});
  const TMap coll3 = m({{TestKey(1, 35), 0}, {TestKey(2, 35), 0}, {TestKey(3, 35), 0}});
  const TMap collOther = m({{TestKey(2, 35), 0}, {TestKey(1, 35), 0}});  // equal, not identical
  struct Case {
    const char* name;
    const TMap *x, *y;
    std::strong_ordering want;
  };
  const std::vector<Case> cases{
      {"empty, empty", &e, &e, std::strong_ordering::equal},
      {"empty, nonempty", &e, &k35, std::strong_ordering::less},
      {"35 against 2 and 35", &k35, &k35and2, std::strong_ordering::greater},
      {"a proper prefix", &k35, &k35and36, std::strong_ordering::less},
      {"top bit set", &top, &low, std::strong_ordering::greater},
      {"leaf against collision", &k35, &coll, std::strong_ordering::less},
      {"fewer collision entries", &coll, &coll3, std::strong_ordering::less},
      {"equal maps, separately built", &coll, &collOther, std::strong_ordering::equal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(*c.x <=> *c.y, c.want);
    EXPECT_EQ(*c.y <=> *c.x, 0 <=> (*c.x <=> *c.y));
    EXPECT_EQ(*c.x == *c.y, c.want == 0);
    EXPECT_EQ(*c.x != *c.y, c.want != 0);
    // max gives x only when x is greater, min gives y only then: of equal maps, max gives
    // the second argument and min the first.
    EXPECT_TRUE(base::identical(HM::max(*c.x, *c.y), c.want > 0 ? *c.x : *c.y));
    EXPECT_TRUE(base::identical(HM::min(*c.x, *c.y), c.want > 0 ? *c.y : *c.x));
  }
  // Found by argument lookup, preferred over std::max and std::min.
  using std::max, std::min;
  EXPECT_TRUE(base::identical(max(coll, collOther), collOther));
  EXPECT_TRUE(base::identical(min(coll, collOther), coll));
}

TEST(MapOrdering, MaxAndMinOfUnorderedMapsGiveSecondAndFirst) {
  using DMap = HM::HashMap<int, double>;
  const DMap nan = HM::singleton<int, double>(1, std::numeric_limits<double>::quiet_NaN());
  const DMap zero = HM::singleton<int, double>(1, 0.0);
  EXPECT_EQ(nan <=> zero, std::partial_ordering::unordered);
  EXPECT_TRUE(base::identical(HM::max(nan, zero), zero));
  EXPECT_TRUE(base::identical(HM::min(nan, zero), nan));
  EXPECT_TRUE(base::identical(HM::max(zero, nan), nan));
}

TEST(MapEquality, KeyEqualitiesNeverLookAtValues) {
  const TMap a = HM::insert(TestKey(1, 1), failing(), HM::insert(TestKey(2, 1), failing(), TMap()));
  const TMap b = HM::fromList<TestKey, int>({{TestKey(1, 1), 5}, {TestKey(2, 1), 6}});
  EXPECT_TRUE(HM::equalKeys(a, b));
  EXPECT_TRUE(
      HM::equalKeys1([](const TestKey& x, const TestKey& y) { return x.id == y.id; }, a, b));
  EXPECT_FALSE(HM::equalKeys(a, HM::delete_(TestKey(2, 1), b)));
  EXPECT_THROW((void)(a == b), Boom);
  EXPECT_TRUE(HM::liftEq2([](const TestKey& x, const TestKey& y) { return x.id == y.id; },
                          [](int x, int y) { return x + 1 == y; }, b,
                          HM::fromList<TestKey, int>({{TestKey(2, 1), 7}, {TestKey(1, 1), 6}})));
}

TEST(MapHashing, EmptyOneEntryAndLiftedForms) {
  const TMap e;
  for (std::int64_t s : {std::int64_t{0}, std::int64_t{-3}, base::defaultSalt})
    EXPECT_EQ(base::hashWithSalt(s, e), s);
  EXPECT_EQ(base::hash(e), static_cast<std::int64_t>(0xcbf29ce484222325ULL));
  const TestKey k(1, 12345);
  const TMap one = HM::singleton<TestKey, int>(k, 9);
  EXPECT_EQ(base::hashWithSalt(5, one), base::hashWithSalt(base::mixWord(5, 12345), 9));
  // Wrapping arithmetic: salts are full 64-bit words.
  auto wrap = [](std::int64_t s, std::uint64_t mul, std::int64_t add) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(s) * mul +
                                     static_cast<std::uint64_t>(add));
  };
  auto hk = [&](std::int64_t s, const TestKey& x) { return wrap(s, 31, x.id); };
  auto hv = [&](std::int64_t s, int v) { return wrap(s, 7, v); };
  EXPECT_EQ(HM::liftHashWithSalt2(hk, hv, 5, one), (5 * 31 + 1) * 7 + 9);
  EXPECT_EQ(HM::liftHashWithSalt(hv, 5, one), wrap(base::hashWithSalt(5, k), 7, 9));
  // Three colliding keys inserted in different orders.
  const TMap c1 =
      HM::fromList<TestKey, int>({{TestKey(1, 4), 1}, {TestKey(2, 4), 2}, {TestKey(3, 4), 3}});
  const TMap c2 =
      HM::fromList<TestKey, int>({{TestKey(3, 4), 3}, {TestKey(1, 4), 1}, {TestKey(2, 4), 2}});
  EXPECT_EQ(base::hash(c1), base::hash(c2));
  EXPECT_EQ(HM::liftHashWithSalt2(hk, hv, 1, c1), HM::liftHashWithSalt2(hk, hv, 1, c2));
}

TEST(MapDeepEvaluation, ReachesEveryKeyAndValue) {
  EXPECT_NO_THROW(base::rnf(TMap()));
  const TMap bad =
      HM::insert(TestKey(1, 1), failing(), HM::singleton<TestKey, int>(TestKey(2, 2), 1));
  EXPECT_THROW(base::rnf(bad), Boom);
  std::vector<std::string> seen;
  HM::liftRnf2([&](const TestKey& k) { seen.push_back("k" + std::to_string(k.id)); },
               [&](int v) { seen.push_back("v" + std::to_string(v)); },
               HM::fromList<TestKey, int>({{TestKey(1, 1), 10}, {TestKey(2, 1), 20}}));
  EXPECT_EQ(seen, (std::vector<std::string>{"k1", "v10", "k2", "v20"}));
}

TEST(MapLeavesAndCollisions, TrieOrderOnDemand) {
  const TMap m = HM::fromList<TestKey, int>(
      {{TestKey(1, 3), 0}, {TestKey(2, 3), 0}, {TestKey(3, 1), 0}, {TestKey(4, 33), 0}});
  std::vector<HM::Kind> kinds;
  for (const auto& n : HM::leavesAndCollisions(m)) kinds.push_back(n->kind());
  EXPECT_EQ(kinds, (std::vector<HM::Kind>{HM::Kind::Leaf, HM::Kind::Leaf, HM::Kind::Collision}));
  EXPECT_TRUE(HM::leavesAndCollisions(TMap()).null());
}

// ---------------------------------------------------------------------------------------
// Reflection.

TEST(MapReflection, OneConstructorOverThePairList) {
  const IMap m = HM::fromList<int, int>({{1, 10}, {2, 20}, {3, 30}});
  EXPECT_EQ(base::toConstr(IMap()).name(), "fromList");
  EXPECT_EQ(base::toConstr(m), HM::fromListConstr());
  EXPECT_EQ(base::dataTypeOf(m).name(), "Data.HashMap.Internal.HashMap");
  EXPECT_EQ(base::dataTypeOf(m).constructors().size(), 1u);
  EXPECT_EQ(HM::fromListConstr().index(), 1);
  using Pairs = std::vector<std::pair<int, int>>;
  const auto counts = base::gmapQ([](const base::AnyData& d) { return d.as<Pairs>().size(); }, m);
  EXPECT_EQ(counts, (std::vector<std::size_t>{3}));
  const IMap reversed = base::gmapT(
      [](const base::AnyData& d) {
        Pairs ps = d.as<Pairs>();
        std::reverse(ps.begin(), ps.end());
        return ps;
      },
      m);
  EXPECT_EQ(reversed, m);
  const IMap appended = base::gmapT(
      [](const base::AnyData& d) {
        Pairs ps = d.as<Pairs>();
        ps.emplace_back(2, 99);
        return ps;
      },
      m);
  EXPECT_EQ(HM::lookup(2, appended)->force(), 99);
  const IMap empty = base::gunfold<IMap>(
      [](const base::DataInfo&) { return base::AnyData(Pairs{}); }, HM::fromListConstr());
  EXPECT_TRUE(HM::null(empty));
  const base::DataType other = base::DataType::algebraic("Other", {{"A"}, {"B"}});
  try {
    (void)base::gunfold<IMap>([](const base::DataInfo&) { return base::AnyData(Pairs{}); },
                              other.indexConstr(2));
    ADD_FAILURE();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "gunfold");
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "tessaly", "Data.HashMap.Internal",
                                            "./Data/HashMap/Internal", 335, 14, 335, 19}));
  }
  EXPECT_EQ(base::typeRep<IMap>().tyCon().name, "HashMap");
  EXPECT_TRUE(base::dataCast2<IMap>(
      base::TypeRep(base::TyCon{"tessaly", "Data.HashMap.Internal", "HashMap"})));
}

// ---------------------------------------------------------------------------------------
// Compile-time embedding: the text rebuilds the trie node by node, and compiles back to it.

TEST(MapLift, RebuildsTheTrieNodeByNode) {
  const Map m = HM::fromList<Key, int>({{key(1, 1), 10}, {key(2, 1), 20}, {key(3, 3), 30}});
  const std::string text = base::lift(m);
#define QX_LIFTED                                                                                 \
  Data::HashMap::Internal::Nodes::BitmapIndexed<tessaly_test::Key, int>(                          \
      10UL, Data::HashMap::Internal::Array::fromList_<                                            \
                Data::HashMap::Internal::HashMap<tessaly_test::Key, int>>(                        \
                2L,                                                                               \
                std::vector<Data::HashMap::Internal::HashMap<tessaly_test::Key, int>>{            \
                    Data::HashMap::Internal::Nodes::Collision<tessaly_test::Key, int>(            \
                        1UL, Data::HashMap::Internal::Array::fromList_<                           \
                                 Data::HashMap::Internal::L<tessaly_test::Key, int>>(             \
                                 2L,                                                              \
                                 std::vector<Data::HashMap::Internal::L<tessaly_test::Key, int>>{ \
                                     Data::HashMap::Internal::L<tessaly_test::Key, int>{          \
                                         tessaly_test::key(1, 1), 10},                            \
                                     Data::HashMap::Internal::L<tessaly_test::Key, int>{          \
                                         tessaly_test::key(2, 1), 20}})),                         \
                    Data::HashMap::Internal::Nodes::Leaf<tessaly_test::Key, int>(                 \
                        3UL, Data::HashMap::Internal::L<tessaly_test::Key, int>{                  \
                                 tessaly_test::key(3, 3), 30})}))
  const Map rebuilt = QX_LIFTED;
#define QX_STR2(...) #__VA_ARGS__
#define QX_STR(...) QX_STR2(__VA_ARGS__)
  const std::string expected = QX_STR(QX_LIFTED);
#undef QX_STR
#undef QX_STR2
#undef QX_LIFTED
  auto unspaced = [](std::string t) {  // the macro's line breaks add blanks after "(" and "{"
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
  };
  EXPECT_EQ(unspaced(text), unspaced(expected));
  EXPECT_EQ(entries(rebuilt), entries(m));
  EXPECT_EQ(base::lift(rebuilt), text);
  EXPECT_EQ(base::lift(Map()), "Data::HashMap::Internal::Nodes::Empty<tessaly_test::Key, int>()");
  EXPECT_EQ(base::typeName<Map>(), "Data::HashMap::Internal::HashMap<tessaly_test::Key, int>");
}

}  // namespace
