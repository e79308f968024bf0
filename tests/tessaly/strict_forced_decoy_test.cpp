// The value-strict map with a caller's key and value types whose namespaces hold functions
// named `forced`, like the map's helper that gives a caller's function the evaluated form of
// a stored value: an exact one taking the key (checkout::Key), as a caller writes for its own
// type, and a generic one taking anything (pantry, the namespace of the value type Qty), as a
// caller's utilities are written. The strict operations hand a caller's function the
// evaluated key and values when it accepts them; they must reach that helper by its
// qualified name. Found by lookup through the argument types, the key's decoy answers for
// the key, so the operation takes the function for one that wants the stored deferred
// values and calls it with those, and the value's decoy makes the call ambiguous: either way
// the call does not compile.
//
// Every operation of the value-strict map that takes a caller's function runs on maps keyed
// by Key with int values (the key's decoy alone), keyed by int with Qty values (the value's
// alone) and keyed by Key with Qty values (both), with the caller's functions written for
// the evaluated types. Each result is checked against a std::map model, with the invariant
// checker, and for the values the operation must store evaluated: the inputs hold deferred
// values, and those the operation computes or must evaluate are held inline. Keys hash by id
// / 4, so the maps keyed by Key hold collisions and the unions meet them on both sides.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "Data/HashMap/Strict.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Lazy.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

// A caller's key type, with its own function named like the map's helper.
namespace checkout {

struct Flag {};

struct Key {
  std::int64_t id = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// The caller's check of a key at the till, unrelated to the map's helper.
inline Flag forced(const Key&) { return {}; }

}  // namespace checkout

// A caller's value type, in a namespace with a generic utility of that name.
namespace pantry {

struct Flag {};

struct Qty {
  std::int64_t n = 0;
  friend bool operator==(const Qty&, const Qty&) = default;
};

template <class T>
Flag forced(const T&) {
  return {};
}

}  // namespace pantry

// Ids 4n .. 4n+3 share one hash: Collision nodes.
template <>
struct base::Hashable<checkout::Key> {
  static std::int64_t hashWithSalt(std::int64_t s, const checkout::Key& k) noexcept {
    return base::hashWithSalt(s, k.id / 4);
  }
};

namespace tessaly_strict_forced {
namespace {

namespace HM = Data::HashMap::Internal;
namespace SM = Data::HashMap::Strict;
namespace IS = Data::HashMap::Internal::Strict;
using checkout::Key;
using pantry::Qty;

// A map's content as numbers: the id of each key (or the int key) to the number its value
// stands for.
using Model = std::map<std::int64_t, std::int64_t>;
using Ids = std::set<std::int64_t>;

std::int64_t num(int x) { return x; }
std::int64_t num(const Key& k) { return k.id; }
std::int64_t num(const Qty& q) { return q.n; }
template <class T>
T make(std::int64_t n) {
  if constexpr (std::is_same_v<T, int>)
    return static_cast<int>(n);
  else
    return T{n};
}

// The combinations the caller's functions compute, each telling its operands apart.
std::int64_t mix2(std::int64_t a, std::int64_t b) { return (a * 31 + b * 7 + 5) % 100003; }
std::int64_t mix3(std::int64_t k, std::int64_t a, std::int64_t b) {
  return (k * 1009 + a * 31 + b * 7 + 3) % 100003;
}

// The three pairings of key and value type: the key's decoy alone, the value's alone, both.
template <class K, class V>
struct Shape {
  using KeyType = K;
  using ValueType = V;
};
struct DecoyKey : Shape<Key, int> {
  static constexpr const char* name = "DecoyKey";
};
struct DecoyValue : Shape<int, Qty> {
  static constexpr const char* name = "DecoyValue";
};
struct DecoyKeyAndValue : Shape<Key, Qty> {
  static constexpr const char* name = "DecoyKeyAndValue";
};
using Shapes = ::testing::Types<DecoyKey, DecoyValue, DecoyKeyAndValue>;
struct ShapeName {
  template <class T>
  static std::string GetName(int) {
    return T::name;
  }
};

// ---------------------------------------------------------------------------------------
// Models and checks.

Model modelOf(const std::vector<std::int64_t>& ids, std::int64_t times, std::int64_t plus) {
  Model out;
  for (const std::int64_t id : ids) out[id] = times * id + plus;
  return out;
}
Ids keysOf(const Model& m) {
  Ids out;
  for (const auto& [id, n] : m) out.insert(id);
  return out;
}

// The entries of m for which f(id, n) gives a number, with that number.
template <class F>
Model kept(const Model& m, F f) {
  Model out;
  for (const auto& [id, n] : m)
    if (const std::optional<std::int64_t> r = f(id, n)) out[id] = *r;
  return out;
}
// The union of a and b, f(id, a's, b's) for an id both hold.
template <class F>
Model unionOf(const Model& a, const Model& b, F f) {
  Model out = b;
  for (const auto& [id, n] : a) {
    const auto it = b.find(id);
    out[id] = it == b.end() ? n : f(id, n, it->second);
  }
  return out;
}
// The ids both hold, with f(id, a's, b's).
template <class F>
Model intersectionOf(const Model& a, const Model& b, F f) {
  Model out;
  for (const auto& [id, n] : a)
    if (const auto it = b.find(id); it != b.end()) out[id] = f(id, n, it->second);
  return out;
}
Ids commonKeys(const Model& a, const Model& b) { return keysOf(intersectionOf(a, b, mix3)); }
// The pairs folded in order: a later pair of a key met before gets f(id, later, so far).
template <class F>
Model foldedPairs(const std::vector<std::pair<std::int64_t, std::int64_t>>& ps, F f) {
  Model out;
  for (const auto& [id, n] : ps) {
    const auto it = out.find(id);
    out[id] = it == out.end() ? n : f(id, n, it->second);
  }
  return out;
}

std::string text(const Model& m) {
  std::string out = "{";
  for (const auto& [id, n] : m)
    out += (out.size() > 1 ? ", " : "") + std::to_string(id) + ": " + std::to_string(n);
  return out + "}";
}

// The map of the model, every value deferred (a cell that computes it when first read).
template <class K, class V>
HM::HashMap<K, V> deferredMap(const Model& m) {
  HM::HashMap<K, V> out;
  for (const auto& [id, n] : m) {
    const std::int64_t v = n;
    out = HM::insert<K, V>(make<K>(id), base::Lazy<V>::defer([v] { return make<V>(v); }),
                           std::move(out));
  }
  return out;
}
template <class K, class V>
std::vector<std::pair<K, V>> pairsOf(const std::vector<std::pair<std::int64_t, std::int64_t>>& ps) {
  std::vector<std::pair<K, V>> out;
  for (const auto& [id, n] : ps) out.emplace_back(make<K>(id), make<V>(n));
  return out;
}

// What is wrong with m, or "" when nothing is: the invariant checker's verdict, its size, a
// key held twice, its entries against want, a key of mustBeInline whose value is held in a
// cell instead of inline.
template <class K, class V>
std::string problem(const HM::HashMap<K, V>& m, const Model& want, const Ids& mustBeInline) {
  const auto verdict = HM::Debug::valid(m);
  if (!verdict.isValid())
    return "broken invariant " + std::to_string(verdict.invalid()->error.rep.index() + 1);
  if (HM::size(m) != static_cast<std::int64_t>(want.size()))
    return "size " + std::to_string(HM::size(m));
  Model got;
  Ids deferred;
  for (const auto& e : m) {
    if (!e.value.inlineValue()) deferred.insert(num(e.key));
    if (!got.emplace(num(e.key), num(e.value.force())).second)
      return "key " + std::to_string(num(e.key)) + " held twice";
  }
  if (got != want) return "holds " + text(got) + ", want " + text(want);
  for (const std::int64_t id : mustBeInline)
    if (deferred.count(id)) return "the value of key " + std::to_string(id) + " is not inline";
  return "";
}

template <class K, class V>
struct Case {
  std::string name;
  HM::HashMap<K, V> got;
  Model want;
  Ids mustBeInline;
};
template <class K, class V>
void expectCases(const std::vector<Case<K, V>>& cases) {
  for (const auto& c : cases) EXPECT_EQ(problem(c.got, c.want, c.mustBeInline), "") << c.name;
}

// The maps the tests work on. Keyed by Key, the left map's ids 0 .. 23 fill their hashes
// (Collision nodes of four), 41, 45, 50 and 52 are alone under theirs; the right map meets
// them with single keys (2), partial buckets (10, 11; 13, 14; ...), a bucket where the left
// map has a single key present (40, 41) or absent (46, 47), a key of the same hash (51
// against 50) and the same key (52) alone on both sides.
const Model leftModel = modelOf({0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 41, 45, 50, 52},
                                7, 1);
const Model rightModel = modelOf(
    {2, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 29, 31, 40, 41, 46, 47, 51, 52}, 5, 2);

template <class Shape>
class StrictForcedDecoys : public ::testing::Test {};
TYPED_TEST_SUITE(StrictForcedDecoys, Shapes, ShapeName);

// ---------------------------------------------------------------------------------------
// Whole-map operations: every value of the result is computed or evaluated by the call.

TYPED_TEST(StrictForcedDecoys, MappingAndTraversal) {
  using K = typename TypeParam::KeyType;
  using V = typename TypeParam::ValueType;
  const auto left = deferredMap<K, V>(leftModel);
  // The inputs hold every value in a cell: a value held inline was made by the call.
  for (const auto& e : left) ASSERT_EQ(e.value.inlineValue(), nullptr);
  const auto twiceAndOne = [](std::int64_t, std::int64_t n) -> std::optional<std::int64_t> {
    return 2 * n + 1;
  };
  const auto withKey = [](std::int64_t id, std::int64_t n) -> std::optional<std::int64_t> {
    return mix2(id, n);
  };
  const auto oddTripled = [](std::int64_t, std::int64_t n) -> std::optional<std::int64_t> {
    if (n % 2 == 0) return std::nullopt;
    return 3 * n;
  };
  const auto notThirds = [](std::int64_t id, std::int64_t n) -> std::optional<std::int64_t> {
    if (id % 3 == 1) return std::nullopt;
    return mix2(id, n);
  };
  const auto traversed = IS::traverseWithKey(
      [](const K& k, const V& v) { return std::optional<V>(make<V>(mix2(num(k), num(v)))); }, left);
  ASSERT_TRUE(traversed.has_value());
  const auto traversedPublic = SM::traverseWithKey(
      [](const K& k, const V& v) { return std::optional<V>(make<V>(mix2(num(k), num(v)))); }, left);
  ASSERT_TRUE(traversedPublic.has_value());
  const Model mapped = kept(leftModel, twiceAndOne);
  const Model keyed = kept(leftModel, withKey);
  const Model maybe = kept(leftModel, oddTripled);
  const Model maybeKeyed = kept(leftModel, notThirds);
  expectCases<K, V>({
      {"map", SM::map([](const V& v) { return make<V>(2 * num(v) + 1); }, left), mapped,
       keysOf(mapped)},
      {"mapWithKey",
       SM::mapWithKey([](const K& k, const V& v) { return make<V>(mix2(num(k), num(v))); }, left),
       keyed, keysOf(keyed)},
      {"mapMaybe",
       SM::mapMaybe(
           [](const V& v) {
             return num(v) % 2 != 0 ? std::optional<V>(make<V>(3 * num(v))) : std::nullopt;
           },
           left),
       maybe, keysOf(maybe)},
      {"mapMaybeWithKey",
       SM::mapMaybeWithKey(
           [](const K& k, const V& v) {
             if (num(k) % 3 == 1) return std::optional<V>();
             return std::optional<V>(make<V>(mix2(num(k), num(v))));
           },
           left),
       maybeKeyed, keysOf(maybeKeyed)},
      {"traverseWithKey", *traversed, keyed, keysOf(keyed)},
      {"public traverseWithKey", *traversedPublic, keyed, keysOf(keyed)},
  });
  // A missing result anywhere gives none.
  EXPECT_FALSE(
      IS::traverseWithKey(
          [](const K& k, const V& v) { return num(k) == 13 ? std::nullopt : std::optional<V>(v); },
          left)
          .has_value());
}

// ---------------------------------------------------------------------------------------
// Two maps: the combined values are evaluated; differenceWith evaluates every value it keeps.

TYPED_TEST(StrictForcedDecoys, UnionsIntersectionsAndDifference) {
  using K = typename TypeParam::KeyType;
  using V = typename TypeParam::ValueType;
  const auto left = deferredMap<K, V>(leftModel);
  const auto right = deferredMap<K, V>(rightModel);
  const auto byValues = [](std::int64_t, std::int64_t a, std::int64_t b) { return mix2(a, b); };
  const Model unionByValues = unionOf(leftModel, rightModel, byValues);
  const Model unionByKey = unionOf(leftModel, rightModel, mix3);
  const Model commonByValues = intersectionOf(leftModel, rightModel, byValues);
  const Model commonByKey = intersectionOf(leftModel, rightModel, mix3);
  // Where the right value is even, the left value less it; dropped where it is odd.
  Model difference = leftModel;
  for (const auto& [id, n] : rightModel) {
    if (!difference.count(id)) continue;
    if (n % 2 == 0)
      difference[id] -= n;
    else
      difference.erase(id);
  }
  const Ids common = commonKeys(leftModel, rightModel);
  expectCases<K, V>({
      {"unionWith",
       SM::unionWith([](const V& a, const V& b) { return make<V>(mix2(num(a), num(b))); }, left,
                     right),
       unionByValues, common},
      {"unionWithKey",
       SM::unionWithKey(
           [](const K& k, const V& a, const V& b) { return make<V>(mix3(num(k), num(a), num(b))); },
           left, right),
       unionByKey, common},
      {"intersectionWith",
       SM::intersectionWith([](const V& a, const V& b) { return make<V>(mix2(num(a), num(b))); },
                            left, right),
       commonByValues, keysOf(commonByValues)},
      {"intersectionWithKey",
       SM::intersectionWithKey(
           [](const K& k, const V& a, const V& b) { return make<V>(mix3(num(k), num(a), num(b))); },
           left, right),
       commonByKey, keysOf(commonByKey)},
      {"differenceWith",
       SM::differenceWith(
           [](const V& a, const V& b) {
             return num(b) % 2 == 0 ? std::optional<V>(make<V>(num(a) - num(b))) : std::nullopt;
           },
           left, right),
       difference, keysOf(difference)},
  });
}

// ---------------------------------------------------------------------------------------
// Single keys: the value the call stores is evaluated. Keyed by Key, 3 .. 9 sit in
// Collision nodes, 41, 45 and 50 alone; 98 and 99 are absent.

TYPED_TEST(StrictForcedDecoys, SingleKeys) {
  using K = typename TypeParam::KeyType;
  using V = typename TypeParam::ValueType;
  using Stored = std::optional<base::Lazy<V>>;
  const auto left = deferredMap<K, V>(leftModel);
  const auto with = [](Model m, std::int64_t id, std::int64_t n) {
    m[id] = n;
    return m;
  };
  const auto without = [](Model m, std::int64_t id) {
    m.erase(id);
    return m;
  };
  const auto at = [](std::int64_t id) { return leftModel.at(id); };
  const auto newOverOld = [](const V& a, const V& b) { return make<V>(mix2(num(a), num(b))); };
  const auto keyNewOld = [](const K& k, const V& a, const V& b) {
    return make<V>(mix3(num(k), num(a), num(b)));
  };
  const auto tripled = [](const V& v) { return make<V>(3 * num(v)); };
  // Odd values go up by one, even ones are deleted (at ids 4 and 50 odd, at 9 even).
  const auto oddUp = [](const V& v) {
    return num(v) % 2 != 0 ? std::optional<V>(make<V>(num(v) + 1)) : std::nullopt;
  };
  // A present value goes up by four; an absent key gets 77.
  const auto upOrNew = [](const Stored& o) {
    return std::optional<V>(make<V>(o ? num(o->force()) + 4 : 77));
  };
  const auto drop = [](const Stored&) { return std::optional<V>(); };
  // The context value of alterF: twice a present value, 55 for an absent key.
  const auto twiceOrNew = [](const HM::DeferredLookup<V>& d) {
    return base::Identity<std::optional<V>>{make<V>(d ? 2 * num(d->force()) : 55)};
  };
  const auto eagerTwiceOrNew = [](const Stored& o) {
    return base::Identity<std::optional<V>>{make<V>(o ? 2 * num(o->force()) : 55)};
  };
  const base::Identity<std::optional<V>> unused{};
  expectCases<K, V>({
      {"insertWith present",
       SM::insertWith(newOverOld, make<K>(5), make<V>(3), left),
       with(leftModel, 5, mix2(3, at(5))),
       {5}},
      {"insertWith present alone",
       SM::insertWith(newOverOld, make<K>(41), make<V>(3), left),
       with(leftModel, 41, mix2(3, at(41))),
       {41}},
      {"insertWith absent",
       SM::insertWith(newOverOld, make<K>(99), base::Lazy<V>::defer([] { return make<V>(3); }),
                      left),
       with(leftModel, 99, 3),
       {99}},
      {"unsafeInsertWithKey present",
       IS::unsafeInsertWithKey(keyNewOld, make<K>(6), make<V>(4), HM::HashMap<K, V>(left)),
       with(leftModel, 6, mix3(6, 4, at(6))),
       {6}},
      {"unsafeInsertWithKey shared map",
       IS::unsafeInsertWithKey(keyNewOld, make<K>(45), make<V>(4), left),
       with(leftModel, 45, mix3(45, 4, at(45))),
       {45}},
      {"unsafeInsertWithKey absent",
       IS::unsafeInsertWithKey(keyNewOld, make<K>(98),
                               base::Lazy<V>::defer([] { return make<V>(8); }), left),
       with(leftModel, 98, 8),
       {98}},
      {"adjust collision",
       SM::adjust(tripled, make<K>(6), left),
       with(leftModel, 6, 3 * at(6)),
       {6}},
      {"adjust alone",
       SM::adjust(tripled, make<K>(45), left),
       with(leftModel, 45, 3 * at(45)),
       {45}},
      {"adjust absent", SM::adjust(tripled, make<K>(99), left), leftModel, {}},
      {"update kept", SM::update(oddUp, make<K>(4), left), with(leftModel, 4, at(4) + 1), {4}},
      {"update kept alone",
       SM::update(oddUp, make<K>(50), left),
       with(leftModel, 50, at(50) + 1),
       {50}},
      {"update deleted", SM::update(oddUp, make<K>(9), left), without(leftModel, 9), {}},
      {"update absent", SM::update(oddUp, make<K>(99), left), leftModel, {}},
      {"alter present", SM::alter(upOrNew, make<K>(3), left), with(leftModel, 3, at(3) + 4), {3}},
      {"alter absent", SM::alter(upOrNew, make<K>(98), left), with(leftModel, 98, 77), {98}},
      {"alter deleted", SM::alter(drop, make<K>(50), left), without(leftModel, 50), {}},
      {"alterF present",
       SM::alterF(twiceOrNew, make<K>(7), left).value,
       with(leftModel, 7, 2 * at(7)),
       {7}},
      {"alterF absent",
       SM::alterF(twiceOrNew, make<K>(98), left).value,
       with(leftModel, 98, 55),
       {98}},
      {"alterFEager present",
       IS::alterFEager(eagerTwiceOrNew, make<K>(8), left).value,
       with(leftModel, 8, 2 * at(8)),
       {8}},
      {"alterFWeird absent",
       IS::alterFWeird(unused, unused, eagerTwiceOrNew, make<K>(99), left).value,
       with(leftModel, 99, 55),
       {99}},
  });
}

// ---------------------------------------------------------------------------------------
// Building from pairs: every stored value is evaluated.

TYPED_TEST(StrictForcedDecoys, BuildingFromPairs) {
  using K = typename TypeParam::KeyType;
  using V = typename TypeParam::ValueType;
  // Keys met once, twice and three times, in and out of shared hashes.
  const std::vector<std::pair<std::int64_t, std::int64_t>> ps{
      {3, 1}, {5, 2}, {3, 3}, {7, 4}, {3, 5}, {4, 6}, {5, 7}, {40, 8}, {41, 9}};
  const auto byValues = [](std::int64_t, std::int64_t a, std::int64_t b) { return mix2(a, b); };
  const Model withValues = foldedPairs(ps, byValues);
  const Model withKeys = foldedPairs(ps, mix3);
  expectCases<K, V>({
      {"fromListWith",
       SM::fromListWith([](const V& a, const V& b) { return make<V>(mix2(num(a), num(b))); },
                        pairsOf<K, V>(ps)),
       withValues, keysOf(withValues)},
      {"fromListWithKey",
       SM::fromListWithKey(
           [](const K& k, const V& a, const V& b) { return make<V>(mix3(num(k), num(a), num(b))); },
           pairsOf<K, V>(ps)),
       withKeys, keysOf(withKeys)},
  });
}

// ---------------------------------------------------------------------------------------
// The collision-array workers, on the Collision node of keys 4, 5 and 6 (keyed by Key only:
// int keys never share a hash).

TYPED_TEST(StrictForcedDecoys, CollisionWorkers) {
  using K = typename TypeParam::KeyType;
  using V = typename TypeParam::ValueType;
  if constexpr (std::is_same_v<K, Key>) {
    const Model bucket{{4, 10}, {5, 20}, {6, 30}};
    const auto m = deferredMap<K, V>(bucket);
    ASSERT_EQ(HM::kindOf(m.root()), HM::Kind::Collision);
    const auto& c = *HM::asCollision(m.root());
    const auto keyNewOld = [](const K& k, const V& a, const V& b) {
      return make<V>(mix3(num(k), num(a), num(b)));
    };
    const auto later = base::Lazy<V>::defer([] { return make<V>(9); });
    expectCases<K, V>({
        {"updateWith",
         HM::HashMap<K, V>(
             IS::updateWith<K, V>([](const V& v) { return make<V>(num(v) + 1); }, make<K>(5), c)),
         Model{{4, 10}, {5, 21}, {6, 30}},
         {5}},
        {"updateOrSnocWithKey present",
         HM::HashMap<K, V>(IS::updateOrSnocWithKey<K, V>(keyNewOld, make<K>(6), later, c)),
         Model{{4, 10}, {5, 20}, {6, mix3(6, 9, 30)}},
         {6}},
        {"updateOrSnocWithKey absent",
         HM::HashMap<K, V>(IS::updateOrSnocWithKey<K, V>(keyNewOld, make<K>(7), later, c)),
         Model{{4, 10}, {5, 20}, {6, 30}, {7, 9}},
         {7}},
    });
  }
}

// ---------------------------------------------------------------------------------------
// Drawn maps against the model, through the operations that combine keys and values.

// The entries of drawn numbers: ids below 48 (keyed by Key, twelve hashes of four), numbers
// below 1000; later ones of an id replace earlier ones in a model.
std::vector<std::pair<std::int64_t, std::int64_t>> drawnPairs() {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const int x : testsupport::anyIntVector()) {
    const auto u = static_cast<std::uint32_t>(x);
    out.emplace_back(u % 48, (u >> 6) % 1000);
  }
  return out;
}

template <class K, class V>
void combiningAgreesWithTheModel() {
  const auto ps = drawnPairs();
  const auto qs = drawnPairs();
  const auto latest = [](std::int64_t, std::int64_t a, std::int64_t) { return a; };
  const Model a = foldedPairs(ps, latest);
  const Model b = foldedPairs(qs, latest);
  const auto left = deferredMap<K, V>(a);
  const auto right = deferredMap<K, V>(b);
  const auto byKey = [](const K& k, const V& x, const V& y) {
    return make<V>(mix3(num(k), num(x), num(y)));
  };
  const Ids common = commonKeys(a, b);
  const Model built = foldedPairs(ps, mix3);
  const Model kept3 = kept(a, [](std::int64_t id, std::int64_t n) -> std::optional<std::int64_t> {
    if ((id + n) % 3 == 0) return std::nullopt;
    return mix2(id, n);
  });
  // Where both hold an id, the values' mix when their sum is even; dropped when it is odd.
  Model difference;
  for (const auto& [id, n] : a) {
    const auto it = b.find(id);
    if (it == b.end())
      difference[id] = n;
    else if ((n + it->second) % 2 == 0)
      difference[id] = mix2(n, it->second);
  }
  RC_ASSERT((problem(SM::unionWithKey(byKey, left, right), unionOf(a, b, mix3), common) == ""));
  RC_ASSERT((problem(SM::intersectionWithKey(byKey, left, right), intersectionOf(a, b, mix3),
                     common) == ""));
  RC_ASSERT((problem(SM::differenceWith(
                         [](const V& x, const V& y) {
                           if ((num(x) + num(y)) % 2 != 0) return std::optional<V>();
                           return std::optional<V>(make<V>(mix2(num(x), num(y))));
                         },
                         left, right),
                     difference, keysOf(difference)) == ""));
  RC_ASSERT((problem(SM::mapMaybeWithKey(
                         [](const K& k, const V& v) {
                           if ((num(k) + num(v)) % 3 == 0) return std::optional<V>();
                           return std::optional<V>(make<V>(mix2(num(k), num(v))));
                         },
                         left),
                     kept3, keysOf(kept3)) == ""));
  RC_ASSERT((problem(SM::fromListWithKey(byKey, pairsOf<K, V>(ps)), built, keysOf(built)) == ""));
}

QX_PROPERTY(StrictForcedDecoysModel, DecoyKey) { combiningAgreesWithTheModel<Key, int>(); }
QX_PROPERTY(StrictForcedDecoysModel, DecoyValue) { combiningAgreesWithTheModel<int, Qty>(); }
QX_PROPERTY(StrictForcedDecoysModel, DecoyKeyAndValue) { combiningAgreesWithTheModel<Key, Qty>(); }

}  // namespace
}  // namespace tessaly_strict_forced
