// The map's interface implementations: text forms, equality and ordering, hashing, deep
// evaluation, reflection and compile-time embedding.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <compare>
#include <concepts>
#include <functional>
#include <iterator>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "Data/HashSet/Internal.hpp"
#include "support/HashMapFixtures.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "support/Property.hpp"

// base::lift builds source text for a value by appending to one string, and this specialization
// supplies the part for the test key. MapLift compares that text with real code, so it has to name
// something that compiles in this file. The specialization must stand before the first use that
// would instantiate the template for Key.
template <>
struct base::Lift<tessaly_test::Key> {
  static void lift(const tessaly_test::Key& k, std::string& out) {
    // Both the id and the hash are written out, so key(1, 1) and key(2, 1) still collide when the
    // text is compiled. With the id alone, the rebuilt trie could take another shape.
    out += "tessaly_test::key(" + std::to_string(k.id) + ", " + std::to_string(k.h) + ")";
  }
  static void typeName(std::string& out) { out += "tessaly_test::Key"; }
};

namespace {

using namespace tessaly_test;
using base::Lazy;
using Map = HM::HashMap<Key, int>;
using IMap = HM::HashMap<int, int>;

// ---------------------------------------------------------------------------------------
// Text forms.

TEST(MapShow, ExactTexts) {
  // The larger key is given first, while the expected text starts with Key 1, so the text follows
  // the map's own order and not the order of the list.
  const Map m = HM::fromList<Key, int>({{key(2), 20}, {key(1), 10}});
  const Map neg = HM::fromList<Key, int>({{key(1), -5}});
  struct Case {
    const Map* m;
    int d;
    std::string text;
  };
  const Map e;
  // The parentheses appear between precedence 10 and 11: the same map is bare at 10 and wrapped at
  // 11. An empty map follows the same rule. The -5 stays bare because a pair's component is not in
  // argument position.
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
  // Each renderer writes down the precedence it receives. That makes "v0:10" evidence that a
  // component is rendered at 0 even when the map itself is rendered at 11.
  auto sp = [](int d, int x, std::string& o) {
    o += "v" + std::to_string(d) + ":" + std::to_string(x);
  };
  auto spk = [](int d, const Key& k, std::string& o) {
    o += "k" + std::to_string(d) + ":" + std::to_string(k.id);
  };
  // Being generic, this one lambda fits the list-renderer slot for keys as well as the one for
  // values. Any call to it fails the test.
  auto never = [](const auto&, std::string&) { ADD_FAILURE() << "list renderer called"; };
  std::string a, b, c;
  base::liftShowsPrec(sp, never, 11, m, a);
  EXPECT_EQ(a, "(fromList [(Key 1,v0:10)])");
  base::liftShowsPrec2(spk, never, sp, never, 0, m, b);
  EXPECT_EQ(b, "fromList [(k0:1,v0:10)]");
  // With the default value renderer, the lifted form has to agree with plain show, which ties the
  // two paths together.
  base::liftShowsPrec(base::ShowsPrecFn{}, never, 0, m, c);
  EXPECT_EQ(c, base::show(m));
}

TEST(MapRead, AcceptedAndRefusedForms) {
  // The field d is the precedence handed to the parser. An unparenthesised "fromList ..." is
  // accepted up to 10 and refused at 11, matching the point where showsPrec starts to add
  // parentheses.
  struct Case {
    const char* text;
    int d;
    std::optional<std::vector<std::pair<int, int>>> want;  // sorted entries; nullopt: no parse
  };
  using P = std::vector<std::pair<int, int>>;
  // The accepted rows cover blanks and redundant parentheses at each level, and a repeated key:
  // (1,2),(1,5) leaves 1 mapped to 5. The refused rows cover a longer or differently cased word, a
  // trailing comma, a missing bracket and a bare pair in place of a list.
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
    // readsPrec gives candidate parses, each with the text it left over. The size of the text
    // minus the size of the rest is the offset where the parse stopped, and a candidate counts
    // only if atEnd accepts that offset. The row ending in a blank parses, so trailing blanks are
    // allowed there.
    for (auto& [m, rest] : base::readsPrec<IMap>(c.d, c.text))
      if (base::read::atEnd(c.text, std::string_view(c.text).size() - rest.size())) got = m;
    ASSERT_EQ(got.has_value(), c.want.has_value());
    // For a refused form both optionals are empty at this point, and c.want must not be
    // dereferenced below.
    if (!got) continue;
    P entries;
    for (const auto& e : *got) entries.emplace_back(e.key, e.value.force());
    // Iteration follows the trie and not the keys, so the entries are sorted before they are
    // compared with the sorted expectation.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, *c.want);
  }
  // There is one complete parse of the list, and the 2 counts the maps inside it.
  const auto maps = base::readList<IMap>("[fromList [(1,1)], fromList []]");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].first.size(), 2u);
  // The size hint of 99 is far from the real length of 1 and must not show in the result.
  const IMap hinted = HM::fromListN<int, int>(99, std::vector<std::pair<int, int>>{{1, 1}});
  EXPECT_EQ(hinted, (HM::fromList<int, int>({{1, 1}})));
}

// Read of show is checked with the shared laws in laws_test.cpp.

// ---------------------------------------------------------------------------------------
// Equality, ordering and hashing of maps built in different orders.

QX_PROPERTY(MapEquality, SameEntriesInAnyOrderAreEqualCompareEqualAndHashEqual) {
  // The mask sets how often keys collide. 0x3 leaves four possible hashes for up to thirty ids,
  // which forces collision nodes; 0x3f leaves sixty-four; -1 keeps the full hash.
  const auto mask = *rc::gen::element<std::int64_t>(0x3, 0x3f, -1);
  const auto kvs = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 30), rc::gen::inRange(0, 5)));
  // The hash depends on the id and the mask alone, so both maps give the same id the same hash.
  // Giving one id two hashes would break the rule that equal keys hash equally.
  auto tk = [&](int id) { return key(id, static_cast<std::int64_t>(base::fmix64(id)) & mask); };
  // The last pair per key wins in a; b inserts those survivors in another order, with
  // some extra keys inserted and deleted on the way.
  Map a;
  // A plain model of map a: each id once, with the last value it was given. For the pairs (4,1),
  // (7,2), (4,3) it ends as (4,3), (7,2).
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
  // The seed is drawn through rapidcheck, so a failing case replays with the same shuffle.
  std::mt19937 rng(*rc::gen::arbitrary<unsigned>());
  std::shuffle(order.begin(), order.end(), rng);
  Map b;
  // The extra ids lie in 100..129 and the real ones in 0..29, so deleting the extras can't remove
  // a real entry. Under a narrow mask the extras share hashes with real keys, so collision nodes
  // grow and then have to shrink back to the form that a has.
  for (const auto& [id, v] : order) {
    b = HM::insert(tk(100 + id), 0, b);
    b = HM::insert(tk(id), v, b);
  }
  for (const auto& [id, v] : order) b = HM::delete_(tk(100 + id), b);
  RC_ASSERT(a == b);
  RC_ASSERT(!(a != b));
  RC_ASSERT(std::is_eq(a <=> b));
  // Equal maps must hash equally whatever their history. The default salt, a chosen salt and
  // caller-supplied hash functions are each checked, since each is a separate entry point.
  RC_ASSERT(base::hash(a) == base::hash(b));
  RC_ASSERT(base::hashWithSalt(7, a) == base::hashWithSalt(7, b));
  auto hk = [](std::int64_t s, const Key& k) { return base::hashWithSalt(s, k); };
  auto hv = [](std::int64_t s, int v) { return base::hashWithSalt(s, v); };
  RC_ASSERT(HM::liftHashWithSalt2(hk, hv, 3, a) == HM::liftHashWithSalt2(hk, hv, 3, b));
  RC_ASSERT(HM::equalKeys(a, b));
  RC_ASSERT(HM::equalKeys1([](const Key& x, const Key& y) { return x == y; }, a, b));
  // Changing one value makes them unequal and ordered as the values are.
  if (!order.empty()) {
    // Only one value differs between b and c, and it is larger in c. That entry therefore decides
    // the comparison, while the key sets stay equal.
    const auto [id, v] = order.front();
    const Map c = HM::insert(tk(id), v + 1, b);
    RC_ASSERT(!(a == c));
    RC_ASSERT(std::is_lt(a <=> c));
    RC_ASSERT(std::is_gt(c <=> a));
    RC_ASSERT(HM::equalKeys(a, c));
  }
}

TEST(MapOrdering, EdgeCases) {
  // The keys here carry explicit hashes as their second argument, because the expected orderings
  // depend on where those hashes fall in the trie and not on the ids alone.
  auto m = [](std::vector<std::pair<Key, int>> kvs) { return HM::fromList<Key, int>(kvs); };
  const Map e;
  const Map k35 = m({{key(1, 35), 0}});
  // Hash 2 falls in root slot 2 and hash 35 in slot 3, since 35 is 32 + 3 and the low five bits
  // choose the slot. The entry with hash 2 is therefore met first, and the one-entry map compares
  // greater because 35 > 2, although it has fewer entries.
  const Map k35and2 = m({{key(1, 35), 0}, {key(2, 2), 0}});
  const Map k35and36 = m({{key(1, 35), 0}, {key(2, 36), 0}});
  // The low five bits match those of hash 1, so both keys start in the same slot. The expected
  // result is greater, which fits hashes compared as unsigned words; read as signed, this hash
  // would be negative and sort below 1.
  const Map top = m({{key(1, std::int64_t(0x8000000000000001ULL)), 0}});
  const Map low = m({{key(1, 1), 0}});
  const Map coll = m({{key(1, 35), 0}, {key(2, 35), 0}});
  const Map coll3 = m({{key(1, 35), 0}, {key(2, 35), 0}, {key(3, 35), 0}});
  const Map collOther = m({{key(2, 35), 0}, {key(1, 35), 0}});  // equal, not identical
  struct Case {
    const char* name;
    const Map *x, *y;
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
    // Comparing 0 with an ordering reverses it: less becomes greater, and equal stays equal.
    // Swapping the operands must do the same.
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
  // For equal arguments std::max returns the first, so this line fails if the std version is
  // picked. The min line below passes with either version, because both return the first.
  EXPECT_TRUE(base::identical(max(coll, collOther), collOther));
  EXPECT_TRUE(base::identical(min(coll, collOther), coll));
}

TEST(MapOrdering, MaxAndMinOfUnorderedMapsGiveSecondAndFirst) {
  using DMap = HM::HashMap<int, double>;
  // Values of type double make the map's ordering partial, and a NaN leaves two maps with the same
  // key unordered.
  const DMap nan = HM::singleton<int, double>(1, std::numeric_limits<double>::quiet_NaN());
  const DMap zero = HM::singleton<int, double>(1, 0.0);
  EXPECT_EQ(nan <=> zero, std::partial_ordering::unordered);
  EXPECT_TRUE(base::identical(HM::max(nan, zero), zero));
  EXPECT_TRUE(base::identical(HM::min(nan, zero), nan));
  // The arguments are swapped to show that position decides and not which map holds the NaN.
  EXPECT_TRUE(base::identical(HM::max(zero, nan), nan));
}

TEST(MapEquality, KeyEqualitiesNeverLookAtValues) {
  // Values are stored deferred, so building this map does not throw. Both keys have hash 1, which
  // sends the key comparison through a collision node.
  const Map a = HM::insert(key(1, 1), failing(), HM::insert(key(2, 1), failing(), Map()));
  const Map b = HM::fromList<Key, int>({{key(1, 1), 5}, {key(2, 1), 6}});
  EXPECT_TRUE(HM::equalKeys(a, b));
  EXPECT_TRUE(HM::equalKeys1([](const Key& x, const Key& y) { return x.id == y.id; }, a, b));
  EXPECT_FALSE(HM::equalKeys(a, HM::delete_(key(2, 1), b)));
  // Full equality has to evaluate the values, so the failure deferred until now surfaces here.
  EXPECT_THROW((void)(a == b), Boom);
  // The value relation is asymmetric, so it also pins the argument order: values of the left map
  // arrive as x. Key 1 gives 5 + 1 == 6 and key 2 gives 6 + 1 == 7, even though the right map
  // lists its colliding keys the other way round.
  EXPECT_TRUE(HM::liftEq2([](const Key& x, const Key& y) { return x.id == y.id; },
                          [](int x, int y) { return x + 1 == y; }, b,
                          HM::fromList<Key, int>({{key(2, 1), 7}, {key(1, 1), 6}})));
}

TEST(MapHashing, EmptyOneEntryAndLiftedForms) {
  // An empty map has nothing to mix in, so the salt comes back unchanged, including zero and
  // negative ones.
  const Map e;
  for (std::int64_t s : {std::int64_t{0}, std::int64_t{-3}, base::defaultSalt})
    EXPECT_EQ(base::hashWithSalt(s, e), s);
  // The literal is too large for a signed 64-bit integer, hence the cast to the hash's own type.
  EXPECT_EQ(base::hash(e), static_cast<std::int64_t>(0xcbf29ce484222325ULL));
  const Key k(1, 12345);
  const Map one = HM::singleton<Key, int>(k, 9);
  // The salt passes through the key first and the value second. For the key, its hash 12345 is
  // mixed in and not its id 1.
  EXPECT_EQ(base::hashWithSalt(5, one), base::hashWithSalt(base::mixWord(5, 12345), 9));
  // Wrapping arithmetic: salts are full 64-bit words.
  auto wrap = [](std::int64_t s, std::uint64_t mul, std::int64_t add) {
    // The arithmetic is done on unsigned words, where overflow wraps. The same product on signed
    // integers would be undefined behaviour.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(s) * mul +
                                     static_cast<std::uint64_t>(add));
  };
  auto hk = [&](std::int64_t s, const Key& x) { return wrap(s, 31, x.id); };
  auto hv = [&](std::int64_t s, int v) { return wrap(s, 7, v); };
  // Traced: the key step gives 5 * 31 + 1 = 156, and the value step gives 156 * 7 + 9 = 1101.
  EXPECT_EQ(HM::liftHashWithSalt2(hk, hv, 5, one), (5 * 31 + 1) * 7 + 9);
  // Here only the value hasher is supplied, so the key goes through its own hashing and the result
  // becomes the salt for the value.
  EXPECT_EQ(HM::liftHashWithSalt(hv, 5, one), wrap(base::hashWithSalt(5, k), 7, 9));
  // Three colliding keys inserted in different orders.
  const Map c1 = HM::fromList<Key, int>({{key(1, 4), 1}, {key(2, 4), 2}, {key(3, 4), 3}});
  const Map c2 = HM::fromList<Key, int>({{key(3, 4), 3}, {key(1, 4), 1}, {key(2, 4), 2}});
  EXPECT_EQ(base::hash(c1), base::hash(c2));
  EXPECT_EQ(HM::liftHashWithSalt2(hk, hv, 1, c1), HM::liftHashWithSalt2(hk, hv, 1, c2));
}

TEST(MapDeepEvaluation, ReachesEveryKeyAndValue) {
  EXPECT_NO_THROW(base::rnf(Map()));
  // One failing value beside a good one: the insert leaves it deferred, and deep evaluation is
  // what forces it.
  const Map bad = HM::insert(key(1, 1), failing(), HM::singleton<Key, int>(key(2, 2), 1));
  EXPECT_THROW(base::rnf(bad), Boom);
  std::vector<std::string> seen;
  HM::liftRnf2([&](const Key& k) { seen.push_back("k" + std::to_string(k.id)); },
               [&](int v) { seen.push_back("v" + std::to_string(v)); },
               HM::fromList<Key, int>({{key(1, 1), 10}, {key(2, 1), 20}}));
  // Each key is visited before its own value, and the entries of a collision node come in their
  // stored order.
  EXPECT_EQ(seen, (std::vector<std::string>{"k1", "v10", "k2", "v20"}));
}

TEST(MapLeavesAndCollisions, TrieOrderOnDemand) {
  // Hashes 1 and 33 share root slot 1, because 33 is 32 + 1, and part one level down. Slot 1 comes
  // before slot 3, so the two leaves precede the collision node that holds both keys with hash 3.
  // Four entries thus give three nodes.
  const Map m =
      HM::fromList<Key, int>({{key(1, 3), 0}, {key(2, 3), 0}, {key(3, 1), 0}, {key(4, 33), 0}});
  std::vector<HM::Kind> kinds;
  for (const auto& n : HM::leavesAndCollisions(m)) kinds.push_back(n->kind());
  EXPECT_EQ(kinds, (std::vector<HM::Kind>{HM::Kind::Leaf, HM::Kind::Leaf, HM::Kind::Collision}));
  EXPECT_TRUE(HM::leavesAndCollisions(Map()).null());
}

// ---------------------------------------------------------------------------------------
// Reflection.

TEST(MapReflection, OneConstructorOverThePairList) {
  // For reflection a map looks like one constructor, fromList, with a single field: its list of
  // pairs. The trie nodes don't show, so generic code can't build an inconsistent trie.
  const IMap m = HM::fromList<int, int>({{1, 10}, {2, 20}, {3, 30}});
  EXPECT_EQ(base::toConstr(IMap()).name(), "fromList");
  EXPECT_EQ(base::toConstr(m), HM::fromListConstr());
  EXPECT_EQ(base::dataTypeOf(m).name(), "Data.HashMap.Internal.HashMap");
  EXPECT_EQ(base::dataTypeOf(m).constructors().size(), 1u);
  EXPECT_EQ(HM::fromListConstr().index(), 1);
  using Pairs = std::vector<std::pair<int, int>>;
  // The query runs once per field and not once per entry, so the result is a single count of 3.
  const auto counts = base::gmapQ([](const base::AnyData& d) { return d.as<Pairs>().size(); }, m);
  EXPECT_EQ(counts, (std::vector<std::size_t>{3}));
  // The transformed list is turned back into a map. The keys are distinct, so reversing the pairs
  // changes nothing.
  const IMap reversed = base::gmapT(
      [](const base::AnyData& d) {
        Pairs ps = d.as<Pairs>();
        std::reverse(ps.begin(), ps.end());
        return ps;
      },
      m);
  EXPECT_EQ(reversed, m);
  // The added pair repeats key 2 at the end of the list, and on rebuilding the later pair replaces
  // 20 with 99.
  const IMap appended = base::gmapT(
      [](const base::AnyData& d) {
        Pairs ps = d.as<Pairs>();
        ps.emplace_back(2, 99);
        return ps;
      },
      m);
  EXPECT_EQ(HM::lookup(2, appended)->force(), 99);
  // The callback supplies the constructor's one field, here an empty list of pairs, which yields
  // an empty map.
  const IMap empty = base::gunfold<IMap>(
      [](const base::DataInfo&) { return base::AnyData(Pairs{}); }, HM::fromListConstr());
  EXPECT_TRUE(HM::null(empty));
  // A type with two constructors is needed to get a constructor of index 2, which the map's data
  // type doesn't have.
  const base::DataType other = base::DataType::algebraic("Other", {{"A"}, {"B"}});
  try {
    (void)base::gunfold<IMap>([](const base::DataInfo&) { return base::AnyData(Pairs{}); },
                              other.indexConstr(2));
    ADD_FAILURE();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "gunfold");
    ASSERT_EQ(e.sites().size(), 1u);
    // The recorded call site is compared field by field, positions included, so changing any of
    // them in the map's code means changing them here too.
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
  // Hashes 1 and 3 occupy root slots 1 and 3, so the bitmap is 2 + 8 = 10. The keys with hash 1
  // become a Collision and the key with hash 3 a Leaf, giving three kinds of node in one small
  // map.
  const Map m = HM::fromList<Key, int>({{key(1, 1), 10}, {key(2, 1), 20}, {key(3, 3), 30}});
  const std::string text = base::lift(m);
// One macro holds the expected expression, which is then both compiled and turned into a string.
// The checked text and the code that is run therefore can't drift apart.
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
// Two steps are needed: the # operator doesn't expand its argument, so QX_STR expands QX_LIFTED
// first and QX_STR2 then quotes the result. Both are variadic because the expansion contains
// commas outside parentheses.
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
  // Equal entries alone could hide a different trie. Lifting the rebuilt map again and getting the
  // same text shows that the nodes match too.
  EXPECT_EQ(base::lift(rebuilt), text);
  EXPECT_EQ(base::lift(Map()), "Data::HashMap::Internal::Nodes::Empty<tessaly_test::Key, int>()");
  EXPECT_EQ(base::typeName<Map>(), "Data::HashMap::Internal::HashMap<tessaly_test::Key, int>");
}

// ---------------------------------------------------------------------------------------
// The map and the set in the C++ ecosystem: ranges, std::hash, operator<< and fmt.

namespace HS = Data::HashSet::Internal;
using ISet = HS::HashSet<int>;

// Forward iterators promise that copies can walk the same entries again, which multi-pass
// algorithms rely on. The const forms are asserted as well because maps are mostly held as const
// values.
static_assert(std::forward_iterator<IMap::const_iterator>);
static_assert(std::forward_iterator<ISet::const_iterator>);
static_assert(std::ranges::forward_range<IMap> && std::ranges::forward_range<const IMap>);
static_assert(std::ranges::forward_range<ISet> && std::ranges::forward_range<const ISet>);
static_assert(std::ranges::viewable_range<const IMap&>);

// A key with a hashing table and no rendering table.
struct Unrendered {
  int id;
  bool operator==(const Unrendered&) const = default;
};
}  // namespace
// The unnamed namespace is closed for this, because a specialization must be declared in a
// namespace that encloses its template. Unrendered can still be named here, being in the same
// translation unit.
template <>
struct base::Hashable<Unrendered> {
  static std::int64_t hashWithSalt(std::int64_t s, const Unrendered& k) noexcept {
    return base::hashWithSalt(s, k.id);
  }
};
namespace {
using TMap = HM::HashMap<Unrendered, int>;

// Hashing and text forms follow the tables of the keys and values: a map whose keys have no
// rendering table hashes but has no text form.
static_assert(base::InteropHashable<IMap> && base::InteropShow<IMap>);
static_assert(base::InteropHashable<ISet> && base::InteropShow<ISet>);
static_assert(base::InteropHashable<TMap> && !base::InteropShow<TMap>);

// The lifted tables of a map work over its values and use the keys' own equality, ordering,
// hashing, deep evaluation, text form and reading: each exists only where the key type has
// that one. Unrendered has equality and hashing (and, trivially copyable, deep evaluation);
// a key holding a string with nothing else has none. The checker's reports name keys, so
// they render only where the keys do.
struct KeyWithoutTables {
  // The string member keeps this type from being trivially copyable, so it doesn't gain deep
  // evaluation the way Unrendered does.
  std::string name;
};
// sizeof needs a complete type, so the concept is false when no usable Show1 exists for X and the
// probe itself causes no error.
template <class X>
concept MapLiftedRenders = requires {
  sizeof(base::Show1<X>);
};
template <class X>
concept MapLiftedReads = requires {
  sizeof(base::Read1<X>);
};
// The value type is one without tables, so any true in the result comes from the key type alone.
// The order is equality, ordering, hashing, deep evaluation, text form, reading, and the text form
// of the checker's report; the expected arrays below must keep to it.
template <class K>
constexpr std::array<bool, 7> mapLiftedTables() {
  using M = HM::HashMap<K, KeyWithoutTables>;
  return {base::Eq1Type<M>,
          base::Ord1Type<M>,
          base::Hashable1Type<M>,
          base::NFData1Type<M>,
          MapLiftedRenders<M>,
          MapLiftedReads<M>,
          base::ShowType<Data::HashMap::Internal::Debug::Validity<K>>};
}
static_assert(mapLiftedTables<int>() ==
              std::array<bool, 7>{true, true, true, true, true, true, true});
// Unrendered defaults only ==, so the second entry, ordering, is false.
static_assert(mapLiftedTables<Unrendered>() ==
              std::array<bool, 7>{true, false, true, true, false, false, false});
// The empty braces value-initialise the array, so all its entries are false.
static_assert(mapLiftedTables<KeyWithoutTables>() == std::array<bool, 7>{});
// A set's lifted tables work over its elements alone, whatever they are.
static_assert(base::Eq1Type<HS::HashSet<KeyWithoutTables>> &&
              base::Hashable1Type<HS::HashSet<KeyWithoutTables>> &&
              MapLiftedRenders<HS::HashSet<KeyWithoutTables>>);

// A value with a deferred part and no deep-evaluation table: neither it nor a map holding
// it can be deeply evaluated.
struct HoldsLazy {
  Lazy<int> part;
};
static_assert(!base::NFDataType<HoldsLazy>);
static_assert(!base::NFDataType<HM::HashMap<int, HoldsLazy>>);
static_assert(!base::NFDataType<HS::HashSet<HoldsLazy>>);
// A Lazy value is no obstacle by itself; HoldsLazy is refused because nothing says how to evaluate
// its member.
static_assert(base::NFDataType<HM::HashMap<std::string, Lazy<int>>>);

// The walks' policies are checked, not described.
static_assert(HM::merge::MergePolicy<HM::merge::KeepLeft, int, int, std::string, int>);
// Keeping the left value means the result must have the left value's type, int here, so asking for
// a string result is refused.
static_assert(!HM::merge::MergePolicy<HM::merge::KeepLeft, int, int, std::string, std::string>);
using AddInts = std::plus<int>;
static_assert(
    HM::merge::MergePolicy<HM::merge::DeferWith<int, AddInts>, std::string, int, int, int>);
static_assert(!HM::merge::MergePolicy<int, std::string, int, int, int>);
using Effect = std::optional<long>;
using Step = Effect (*)(const int&, const int&);
static_assert(HM::walk::TraversalStore<HM::walk::StoreAsYielded, Effect, Step, int, int>);
static_assert(HM::walk::TraversalStore<HM::Strict::detail::StoreEvaluated, Effect, Step, int, int>);
// A merge policy is not a way of storing traversal results, and the concept has to tell the two
// apart.
static_assert(!HM::walk::TraversalStore<HM::merge::KeepLeft, Effect, Step, int, int>);
using Combine = Lazy<int> (*)(const int&, const Lazy<int>&, const Lazy<int>&);
static_assert(HM::Strict::StrictCombiner<Combine, int, int>);
// Combine takes an int as the key, so it can't serve a map with string keys.
static_assert(!HM::Strict::StrictCombiner<Combine, std::string, int>);

// Maps 0..n-1 to their squares. Each insert returns a new map, so the result is assigned back to
// m. With a 32-bit int, n must stay at or below 46341, since 46341 * 46341 would overflow.
IMap squares(int n) {
  IMap m;
  for (int i = 0; i < n; ++i) m = HM::insert(i, i * i, m);
  return m;
}

TEST(MapRanges, AlgorithmsAndViewsWalkEveryEntryOnce) {
  // With 33 keys and 32 root slots, at least two keys must share a slot, so the iterator has to
  // descend below the root. The 0 case checks that begin equals end.
  for (int n : {0, 1, 33, 1000}) {
    const IMap m = squares(n);
    EXPECT_EQ(std::ranges::distance(m), n);
    EXPECT_EQ(std::ranges::distance(m.begin(), m.end()), n);
    auto evens = m | std::views::filter([](const auto& e) { return e.key % 2 == 0; }) |
                 std::views::transform([](const auto& e) { return e.value.force(); });
    std::vector<int> got(evens.begin(), evens.end());
    // The view yields entries in trie order, so the values are sorted before they are compared
    // with the ascending list.
    std::ranges::sort(got);
    std::vector<int> want;
    for (int i = 0; i < n; i += 2) want.push_back(i * i);
    EXPECT_EQ(got, want) << n;
  }
  const IMap m = squares(50);
  const auto it = std::ranges::find_if(m, [](const auto& e) { return e.key == 17; });
  ASSERT_NE(it, m.end());
  EXPECT_EQ(it->value.force(), 289);
  // Key 50 is the first one absent from squares(50), so the search must run through the whole map
  // and stop at end.
  EXPECT_EQ(std::ranges::find_if(m, [](const auto& e) { return e.key == 50; }), m.end());
}

TEST(MapRanges, IteratorsAreMultiPass) {
  // Collisions included: keys 0..39 hash to themselves, 100 shares the hash of 7.
  Map m;
  for (int i = 0; i < 40; ++i) m = HM::insert(key(i), i, m);
  m = HM::insert(key(100, 7), 100, m);
  auto a = m.begin();
  // There are 41 entries, 0..39 and 100. Skipping 10 leaves the 31 expected below.
  std::ranges::advance(a, 10);
  auto b = a;  // a copy walks on its own
  std::vector<std::int64_t> fromA, fromB;
  // This loop uses the postfix increment and the next one the prefix, so both forms are exercised.
  for (; a != m.end(); a++) fromA.push_back(a->key.id);
  for (; b != m.end(); ++b) fromB.push_back(b->key.id);
  EXPECT_EQ(fromA, fromB);
  EXPECT_EQ(fromA.size(), 31u);
  EXPECT_EQ(decltype(a)(), m.end());  // a value-initialised iterator is the end
}

TEST(SetRanges, AlgorithmsAndViews) {
  const ISet s = HS::fromList<int>({5, 3, 8, 1, 9, 2});
  EXPECT_EQ(std::ranges::distance(s), 6);
  EXPECT_NE(std::ranges::find(s, 8), s.end());
  EXPECT_EQ(std::ranges::find(s, 4), s.end());
  auto odd = s | std::views::filter([](int x) { return x % 2 != 0; }) |
             std::views::transform([](int x) { return x * 10; });
  std::vector<int> got(odd.begin(), odd.end());
  std::ranges::sort(got);
  EXPECT_EQ(got, (std::vector<int>{10, 30, 50, 90}));
  EXPECT_EQ(std::ranges::count_if(s, [](int x) { return x > 4; }), 3);
}

TEST(MapInterop, StdHashIsTheTablesHashAndKeysStdContainers) {
  // c is built with the extra key 20 and then loses it, so it equals a while having another
  // history.
  const IMap a = squares(20), b = squares(21), c = HM::delete_(20, squares(21));
  EXPECT_EQ(std::hash<IMap>{}(a), static_cast<std::size_t>(base::hash(a)));
  EXPECT_EQ(std::hash<IMap>{}(a), std::hash<IMap>{}(c));  // equal maps, different histories
  std::unordered_map<IMap, std::string> names{{a, "twenty"}, {b, "twenty-one"}};
  // c was never used as a key; it is found because it hashes like a and compares equal to it.
  EXPECT_EQ(names.at(c), "twenty");
  const ISet s = HS::fromList<int>({1, 2, 3});
  EXPECT_EQ(std::hash<ISet>{}(s), static_cast<std::size_t>(base::hash(s)));
  // The first two sets hold the same elements and count once, so with the empty set two remain.
  std::unordered_set<ISet> sets{s, HS::fromList<int>({3, 2, 1}), ISet()};
  EXPECT_EQ(sets.size(), 2u);
  const TMap t = HM::fromList<Unrendered, int>({{Unrendered{1}, 1}});
  EXPECT_EQ(std::hash<TMap>{}(t), static_cast<std::size_t>(base::hash(t)));
}

TEST(MapInterop, StreamAndFormatWriteTheRenderedText) {
  const IMap m = HM::fromList<int, int>({{1, -1}, {2, 4}});
  const ISet s = HS::fromList<int>({3, 1});
  std::ostringstream os;
  os << m << ' ' << s;
  // The stream output is compared with show and not with a fixed string, as the order of int keys
  // depends on their hashes.
  EXPECT_EQ(os.str(), base::show(m) + " " + base::show(s));
  // fmt's own range form is not used, although the set is a range of formattable elements.
  EXPECT_EQ(fmt::format("{}|{}", m, s), base::show(m) + "|" + base::show(s));
  EXPECT_EQ(fmt::format("{}", HM::HashMap<int, int>()), base::show(HM::HashMap<int, int>()));
}

// List literals through base's table: a later pair wins, the hint changes nothing, and the
// items come back as the pairs (not the values Foldable lists).
TEST(HashMapListLiteral, ThroughTheTable) {
  const base::List<std::pair<int, int>> pairs{{1, 10}, {2, 20}, {1, 11}};
  const IMap m = base::fromList<IMap>(pairs);
  EXPECT_EQ(m, (HM::fromList<int, int>({{1, 11}, {2, 20}})));
  // The hints include a negative one, zero, the exact number of pairs and one far too large.
  for (std::int64_t hint : {-1, 0, 3, 1000}) EXPECT_EQ(base::fromListN<IMap>(hint, pairs), m);
  EXPECT_EQ(base::itemList(m), HM::toList(m));
  const ISet s = base::fromList<ISet>(base::List<int>{3, 1, 3});
  EXPECT_EQ(s, (HS::fromList<int>({1, 3})));
  // The set differs from the literal above in lacking the repeated 3, yet both must give the same
  // two elements.
  EXPECT_EQ(base::fromListN<ISet>(7, base::List<int>{3, 1}), s);
  EXPECT_EQ(base::itemList(s), HS::toList(s));
}

}  // namespace
