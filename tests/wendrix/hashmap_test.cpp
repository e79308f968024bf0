// The indexed tables of the hash map: every walk against toList's order and a
// std::unordered_map model (with colliding keys), ifoldMap's exact grouping with a recording
// monoid, its early stop, and the empty and one-entry maps.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "support/HashMapFixtures.hpp"
#include "support/IndexedLaws.hpp"
#include "support/Property.hpp"

using namespace tessaly_test;

namespace {

// Records how ifoldMap groups: mempty is "e", a <> b is "(a b)".
struct Rec {
  std::string s;
};
// Keeps its left operand when that ends in "stop", and then never looks at the right one.
struct Stop {
  std::string s;
};

}  // namespace

// The unnamed namespace is closed around these specialisations because a template of base can only
// be specialised from a namespace that encloses it. Rec and Stop stay visible here without
// qualification.
template <>
struct base::Semigroup<Rec> : base::SemigroupDefaults<Rec> {
  // Nothing is simplified, so "e" is deliberately no true identity: (8 e) stays (8 e). Each mempty
  // and each bracket of a fold can therefore be read off the result.
  static Rec sappend(const Rec& a, const Rec& b) { return Rec{"(" + a.s + " " + b.s + ")"}; }
};
template <>
struct base::Monoid<Rec> : base::MonoidDefaults<Rec> {
  static Rec mempty() { return Rec{"e"}; }
};
template <>
struct base::Semigroup<Stop> : base::SemigroupDefaults<Stop> {
  static Stop sappend(const Stop& a, const Stop& b) {
    // The test is on the ending, not on equality, so that a stop inside a child node carries
    // outwards: "1" <> "stop" gives "1stop", which in turn ignores whatever follows the node.
    return a.s.ends_with("stop") ? a : Stop{a.s + b.s};
  }
};
template <>
struct base::Monoid<Stop> : base::MonoidDefaults<Stop> {
  static Stop mempty() { return Stop{}; }
  // Must agree with sappend, but forces b only in the second branch. An unforced b is a part of
  // the trie for which the mapped function is not called.
  static Stop mappendLazy(const Stop& a, const base::Lazy<Stop>& b) {
    return a.s.ends_with("stop") ? a : Stop{a.s + b.force().s};
  }
};

namespace {

using Map = HM::HashMap<Key, int>;
using Entry = std::pair<Key, int>;

static_assert(base::TraversableWithIndexType<Map>);
static_assert(std::is_same_v<base::IndexOf<Map>, Key>);

// Drops the values, so a comparison of two results checks the order of the keys alone.
std::vector<std::int64_t> ids(const std::vector<Entry>& es) {
  std::vector<std::int64_t> out;
  for (const auto& e : es) out.push_back(e.first.id);
  return out;
}
std::vector<Entry> toListOrder(const Map& m) { return HM::toList(m).toVector(); }

Rec recordId(const Key& k, int) { return Rec{std::to_string(k.id)}; }

// Each array closes with its own e: the inner node gives (1 (5 e)), the collision (7 (8 e)), and
// the root nests these two between and after its leaves and adds the last e.
TEST(HashMapIndexed, IfoldMapGroupsEveryArrayAndClosesItWithMempty) {
  // Root: leaf 3, a node of leaves 1 and 5, leaf 2, the collision of 7 and 8.
  EXPECT_EQ(base::ifoldMap(recordId, sampleMap()).s, "(3 ((1 (5 e)) (2 ((7 (8 e)) e))))");
  // A single entry makes the root a lone leaf. It belongs to no array, so no e is appended.
  EXPECT_EQ(base::ifoldMap(recordId, fromIds({{key(4, 0x04), 40}})).s, "4");
  EXPECT_EQ(base::ifoldMap(recordId, fromIds({{key(1, 0x01), 1}, {key(2, 0x02), 2}})).s,
            "(1 (2 e))");
  // With no entry to map, the result is mempty itself.
  EXPECT_EQ(base::ifoldMap(recordId, Map()).s, "e");
  // The strict form combines from the left.
  EXPECT_EQ(base::ifoldMap_(recordId, sampleMap()).s, "((((((e 3) 1) 5) 2) 7) 8)");
  EXPECT_EQ(base::ifoldMap_(recordId, Map()).s, "e");
}

TEST(HashMapIndexed, IfoldMapStopsWhereTheMonoidIgnoresTheRest) {
  // Trie order 3, 1, 5, 2, 7, 8: the entry of id 5 stops the fold.
  for (std::int64_t stopAt : {3, 1, 5, 2, 7, 8}) {
    // Collects the ids in the order of the calls, which shows both where the fold went and where
    // it ended.
    std::vector<std::int64_t> seen;
    const Stop r = base::ifoldMap(
        [&](const Key& k, int) {
          seen.push_back(k.id);
          return Stop{k.id == stopAt ? "stop" : std::to_string(k.id)};
        },
        sampleMap());
    // The expected calls are the prefix of the trie order up to and including stopAt: for 5 that
    // is 3, 1, 5. The stopping entry itself must still be visited.
    std::vector<std::int64_t> want;
    for (std::int64_t id : sampleOrder) {
      want.push_back(id);
      if (id == stopAt) break;
    }
    EXPECT_EQ(seen, want) << stopAt;
    // Entries before the stop leave their ids in front of it: stopping at 5 gives "31stop". The
    // map contains every stopAt, so the result has at least these four characters.
    EXPECT_EQ(r.s.substr(r.s.size() - 4), "stop");
  }
}

TEST(HashMapIndexed, FoldsGiveTheKeysInTrieOrder) {
  using V = std::vector<std::int64_t>;
  const Map m = sampleMap();
  EXPECT_EQ(base::ifoldl_(
                [](const Key& k, V acc, int) {
                  acc.push_back(k.id);
                  return acc;
                },
                V{}, m),
            sampleOrder);
  // Forcing acc runs the deferred earlier steps first, so their keys are already in the vector
  // when this key is appended.
  EXPECT_EQ(base::ifoldl(
                [](const Key& k, const base::Lazy<V>& acc, int) {
                  V out = acc.force();
                  out.push_back(k.id);
                  return out;
                },
                V{}, m),
            sampleOrder);
  // The strict right fold starts at the last entry, so each key goes to the front to end up in
  // trie order.
  EXPECT_EQ(base::ifoldr_(
                [](const Key& k, int, V acc) {
                  acc.insert(acc.begin(), k.id);
                  return acc;
                },
                V{}, m),
            sampleOrder);
  // This key is written before rest is forced, and rest then supplies all the later ones.
  EXPECT_EQ(base::ifoldr(
                [](const Key& k, int, const base::Lazy<V>& rest) {
                  V out{k.id};
                  const V& more = rest.force();
                  out.insert(out.end(), more.begin(), more.end());
                  return out;
                },
                V{}, m),
            sampleOrder);
}

TEST(HashMapIndexed, ArgumentOrderAndNesting) {
  // Ids and values are all different, so a swapped argument or a reversed walk would change the
  // string.
  const Map m = fromIds({{key(1, 0x01), 10}, {key(2, 0x02), 20}});
  // Left folds: f(k, acc, v); right folds: f(k, v, acc).
  EXPECT_EQ(base::ifoldl_(
                [](const Key& k, std::string acc, int v) {
                  return "f(" + std::to_string(k.id) + "," + acc + "," + std::to_string(v) + ")";
                },
                std::string("z"), m),
            "f(2,f(1,z,10),20)");
  EXPECT_EQ(base::ifoldl(
                [](const Key& k, const base::Lazy<std::string>& acc, int v) {
                  return "f(" + std::to_string(k.id) + "," + acc.force() + "," + std::to_string(v) +
                         ")";
                },
                std::string("z"), m),
            "f(2,f(1,z,10),20)");
  // In a right fold the first entry makes the outermost call and z sits beside the last one, the
  // mirror image of the left folds above.
  EXPECT_EQ(base::ifoldr_(
                [](const Key& k, int v, std::string acc) {
                  return "f(" + std::to_string(k.id) + "," + std::to_string(v) + "," + acc + ")";
                },
                std::string("z"), m),
            "f(1,10,f(2,20,z))");
}

TEST(HashMapIndexed, EmptyMap) {
  const Map m;
  // Any call would add an "x", so an unchanged "z" proves that f was not called.
  auto keep = [](const Key&, std::string acc, int) { return acc + "x"; };
  EXPECT_EQ(base::ifoldl_(keep, std::string("z"), m), "z");
  EXPECT_EQ(base::ifoldr_([](const Key&, int, std::string acc) { return acc + "x"; },
                          std::string("z"), m),
            "z");
  EXPECT_EQ(
      base::ifoldl([](const Key&, const base::Lazy<std::string>& a, int) { return a.force(); },
                   std::string("z"), m),
      "z");
  EXPECT_TRUE(base::imap([](const Key&, int v) { return v; }, m) == m);
  // Without calls there is no context to take from f: the result is a present optional holding the
  // empty map, not nullopt.
  EXPECT_EQ(base::itraverse([](const Key&, int v) { return std::optional<int>(v); }, m),
            std::optional<Map>(m));
}

TEST(HashMapIndexed, LazyLeftFoldDefersAllButTheLastCall) {
  int calls = 0;
  const Map m = sampleMap();
  const base::Lazy<int> r = base::Lazy<int>(base::ifoldl(
      [&calls](const Key&, const base::Lazy<int>& acc, int v) {
        ++calls;
        // 80 is the value of id 8. Returning without forcing acc leaves the whole chain of earlier
        // steps unevaluated; forcing it would have raised calls to six.
        return v == 80 ? -1 : acc.force() + v;
      },
      0, m));
  // The last entry (id 8) ignores the accumulator: no earlier call is made.
  EXPECT_EQ(r.force(), -1);
  EXPECT_EQ(calls, 1);
}

TEST(HashMapIndexed, MapAndTraverseAreTheKeyedOperations) {
  const Map m = sampleMap();
  // Mixing the key into the value shows that each value was mapped with its own key: id 7 with
  // value 70 becomes 7070.
  const auto tagged = base::imap([](const Key& k, int v) { return k.id * 1000 + v; }, m);
  std::vector<std::int64_t> got;
  for (const auto& [k, v] : toListOrder(HM::map([](int v) { return v; }, m))) got.push_back(k.id);
  EXPECT_EQ(got, sampleOrder);
  // Relies on every sample value being ten times its id.
  for (const auto& [k, v] : HM::toList(tagged)) EXPECT_EQ(v, k.id * 1000 + k.id * 10);
  std::vector<std::int64_t> order;
  const auto t = base::itraverse(
      [&order](const Key& k, int v) {
        order.push_back(k.id);
        return std::optional<int>(v + 1);
      },
      m);
  // ASSERT leaves the test on failure, so t is not dereferenced below when it is empty.
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(order, sampleOrder);
  expectValid(*t);
}

// Keys whose hashes fall into few values, so that many collide.
rc::Gen<std::vector<Entry>> entries() {
  return rc::gen::container<std::vector<Entry>>(
      rc::gen::map(rc::gen::pair(rc::gen::inRange<std::int64_t>(0, 60), rc::gen::arbitrary<int>()),
                   [](const std::pair<std::int64_t, int>& p) {
                     // Ids run from 0 to 59 and fall into 13 buckets, so ids 4 and 17 get the same
                     // hash and collide. The hash depends on the id alone, as equal keys need
                     // equal hashes.
                     const auto bucket = static_cast<std::uint64_t>(p.first % 13);
                     // The product wraps modulo 2^64. An odd factor keeps different buckets apart
                     // while spreading them over the high bits too.
                     return Entry(key(p.first, bucket * 0x9e3779b97f4a7c15ULL), p.second);
                   }));
}

QX_PROPERTY(HashMapIndexed, WalksAgreeWithToListAndTheModel) {
  const auto es = *entries();
  const Map m = fromIds(es);
  std::unordered_map<std::int64_t, int> model;
  // Ids can repeat in es, and the last value wins: 4 with 1, then 4 with 9 leaves 9. The map built
  // from the same list has to agree.
  for (const auto& [k, v] : es) model[k.id] = v;
  const std::vector<Entry> order = toListOrder(m);
  RC_ASSERT(order.size() == model.size());
  // model.at throws for a key the model lacks, so a stray key fails as surely as a wrong value.
  for (const auto& [k, v] : order) RC_ASSERT(model.at(k.id) == v);

  using V = std::vector<Entry>;
  const V left = base::ifoldl_(
      [](const Key& k, V acc, int v) {
        acc.emplace_back(k, v);
        return acc;
      },
      V{}, m);
  RC_ASSERT(ids(left) == ids(order));
  const V right = base::ifoldr_(
      [](const Key& k, int v, V acc) {
        acc.insert(acc.begin(), Entry(k, v));
        return acc;
      },
      V{}, m);
  RC_ASSERT(ids(right) == ids(order));
  const V lazyLeft = base::ifoldl(
      [](const Key& k, const base::Lazy<V>& acc, int v) {
        V out = acc.force();
        out.emplace_back(k, v);
        return out;
      },
      V{}, m);
  RC_ASSERT(ids(lazyLeft) == ids(order));
  // One-entry vectors are joined by concatenation, so both forms of ifoldMap list the entries in
  // the order of the walk, however they group them.
  const auto one = [](const Key& k, int v) { return V{Entry(k, v)}; };
  RC_ASSERT(ids(base::ifoldMap(one, m)) == ids(order));
  RC_ASSERT(ids(base::ifoldMap_(one, m)) == ids(order));
  // A sum does not depend on order, so it can be taken over the unordered model. It is kept in
  // long long because up to 60 arbitrary ints may not fit an int.
  long long sum = 0;
  for (const auto& [k, v] : model) sum += k * 3 + v;
  RC_ASSERT(base::ifoldl_([](const Key& k, long long acc, int v) { return acc + k.id * 3 + v; },
                          0LL, m) == sum);
}

TEST(HashMapIndexed, Laws) {
  // Building from entries() brings collisions and repeated ids into the laws too. The xor with a
  // non-zero constant changes every value and keeps different values different.
  testsupport::checkIndexedLaws(
      rc::gen::map(entries(), [](const std::vector<Entry>& es) { return fromIds(es); }),
      [](int v) { return v ^ 0x5a5a; });
}

}  // namespace
