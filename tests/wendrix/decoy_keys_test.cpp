// The indexed tables of hash maps and vectors whose keys and elements are a caller's types:
// decoy::Item, and Clash (support/DecoyModels.hpp), an Item tagged with a type of this file's
// namespace, whose hash gives four ids one hash (Collision nodes). Both namespaces hold
// functions named like the libraries' helpers (support/Decoys.hpp, and below, the names and
// parameter lists of the indexed walks' own helpers). Every walk is checked against a model:
// the entries of a std::map in the trie order of the keys' own hashing tables (a collision's
// entries in the order they were inserted), over maps of up to hundreds of keys; the vectors
// against their positions.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "support/DecoyModels.hpp"
#include "support/Decoys.hpp"
#include "support/Draws.hpp"
#include "support/IndexedLaws.hpp"
#include "support/Property.hpp"

namespace wendrix_decoy_test {

// A caller's key: a Clash (support/DecoyModels.hpp) tagged with a type of this namespace, so
// that the associated namespaces of a map keyed by Clash are this one and decoy.
struct Caller {};
using Clash = decoymodels::Clash<Caller>;
inline Clash clash(std::int64_t id) { return Clash{{id}}; }

// Records how ifoldMap groups: mempty is "e", a <> b is "(a b)".
struct Grouping {
  std::string s;
};

}  // namespace wendrix_decoy_test

template <>
struct base::Semigroup<wendrix_decoy_test::Grouping>
    : base::SemigroupDefaults<wendrix_decoy_test::Grouping> {
  static wendrix_decoy_test::Grouping sappend(const wendrix_decoy_test::Grouping& a,
                                              const wendrix_decoy_test::Grouping& b) {
    return {"(" + a.s + " " + b.s + ")"};
  }
};
template <>
struct base::Monoid<wendrix_decoy_test::Grouping>
    : base::MonoidDefaults<wendrix_decoy_test::Grouping> {
  static wendrix_decoy_test::Grouping mempty() { return {"e"}; }
};

namespace wendrix_decoy_test {

namespace HM = Data::HashMap::Internal;

// The caller's own functions with the names and parameter lists of the indexed walks'
// helpers, declared only: the libraries never call them. A helper called by an unqualified
// name with a Clash in its arguments' types finds these as well, and the call is ambiguous.
template <class M, class K, class V, class F>
M ifoldMapNode(const base::Shared<F>& f, const HM::NodeRef<K, V>& keep, HM::Child<K, V> t);
template <bool backward, class K, class V, class B, class Step>
void walkEntries(HM::Child<K, V> t, B& acc, Step& step);

namespace {

// The keys, values, hashes and trie order that the hash map decoy tests share.
using decoymodels::idsFrom;
using decoymodels::keyOf;
using decoymodels::trieBefore;
using decoymodels::valueOf;

// The map of the model's entries, inserted in increasing key order.
template <class K, class V>
HM::HashMap<K, V> mapOf(const std::map<K, V>& model) {
  HM::HashMap<K, V> m;
  for (const auto& [k, v] : model) m = HM::insert<K, V>(k, base::Lazy<V>(v), std::move(m));
  return m;
}
// The model's entries in the order of a walk of mapOf(model): by the trie order of the
// hashes, keys of one hash (a collision) in the order they were inserted. The ids are sorted,
// not the entries, so that no swap of a key is involved.
template <class K, class V>
std::vector<std::pair<K, V>> walkOrderOf(const std::map<K, V>& model) {
  std::vector<std::int64_t> ids;
  for (const auto& [k, v] : model) ids.push_back(k.id);
  std::stable_sort(ids.begin(), ids.end(), [](std::int64_t x, std::int64_t y) {
    return trieBefore(decoymodels::hashOf(keyOf<K>(x)), decoymodels::hashOf(keyOf<K>(y)));
  });
  std::vector<std::pair<K, V>> out;
  for (const std::int64_t id : ids) out.emplace_back(keyOf<K>(id), model.at(keyOf<K>(id)));
  return out;
}

// The model of a map: ids with the values 5 id - 3.
template <class K, class V>
std::map<K, V> modelOf(const std::vector<std::int64_t>& ids) {
  std::map<K, V> out;
  for (const std::int64_t id : ids) out.insert_or_assign(keyOf<K>(id), valueOf<V>(5 * id - 3));
  return out;
}

// Every indexed walk of the map of the model against the model's walk order; the problems
// found, "" when none.
template <class K, class V>
std::string walkProblems(const std::map<K, V>& model) {
  using E = std::pair<K, V>;
  using Es = std::vector<E>;
  const HM::HashMap<K, V> m = mapOf(model);
  const Es order = walkOrderOf(model);
  Es reversed(order.rbegin(), order.rend());
  std::string out;
  const auto note = [&out](const char* what, bool ok) {
    if (!ok) out += std::string(what) + "; ";
  };
  note("valid", HM::Debug::valid(m).isValid());
  Es walked;
  for (const auto& e : m) walked.emplace_back(e.key, e.value.force());
  note("iteration", walked == order);

  // imap: the key with the value, at the value's key; the map keeps its shape.
  const auto mapped = base::imap([](const K& k, const V& v) { return E(k, v); }, m);
  Es seen;
  bool atTheirKeys = true;
  for (const auto& e : mapped) {
    seen.push_back(e.value.force());
    atTheirKeys = atTheirKeys && e.value.force().first == e.key;
  }
  note("imap", seen == order && atTheirKeys && HM::Debug::valid(mapped).isValid());

  // The folds, each collecting the entries it is handed.
  note("ifoldr", base::ifoldr(
                     [](const K& k, const V& v, const base::Lazy<Es>& rest) {
                       Es r{E(k, v)};
                       const Es& more = rest.force();
                       r.insert(r.end(), more.begin(), more.end());
                       return r;
                     },
                     Es{}, m) == order);
  Es calls;
  note("ifoldr_", base::ifoldr_(
                      [&calls](const K& k, const V& v, Es acc) {
                        calls.emplace_back(k, v);
                        acc.insert(acc.begin(), E(k, v));
                        return acc;
                      },
                      Es{}, m) == order &&
                      calls == reversed);
  note("ifoldl", base::ifoldl(
                     [](const K& k, const base::Lazy<Es>& acc, const V& v) {
                       Es r = acc.force();
                       r.emplace_back(k, v);
                       return r;
                     },
                     Es{}, m) == order);
  calls.clear();
  note("ifoldl_", base::ifoldl_(
                      [&calls](const K& k, Es acc, const V& v) {
                        calls.emplace_back(k, v);
                        acc.emplace_back(k, v);
                        return acc;
                      },
                      Es{}, m) == order &&
                      calls == order);
  calls.clear();
  note("ifoldMap", base::ifoldMap(
                       [&calls](const K& k, const V& v) {
                         calls.emplace_back(k, v);
                         return Es{E(k, v)};
                       },
                       m) == order &&
                       calls == order);
  calls.clear();
  note("ifoldMap_", base::ifoldMap_(
                        [&calls](const K& k, const V& v) {
                          calls.emplace_back(k, v);
                          return Es{E(k, v)};
                        },
                        m) == order &&
                        calls == order);

  // The lazy folds stop where the caller's function does not read the rest: ifoldr at each
  // third entry of the order makes calls up to it only; ifoldl makes only the last call.
  bool stops = true;
  for (std::size_t stop = 0; stop < order.size(); stop += 3) {
    std::size_t made = 0;
    const K at = order[stop].first;
    const std::int64_t found = base::ifoldr(
        [&made, at](const K& k, const V&, const base::Lazy<std::int64_t>& rest) {
          ++made;
          return k == at ? k.id : rest.force();
        },
        std::int64_t{-1}, m);
    stops = stops && found == at.id && made == stop + 1;
  }
  note("ifoldr stops", stops);
  std::size_t made = 0;
  const std::int64_t last = base::ifoldl(
      [&made](const K& k, const base::Lazy<std::int64_t>&, const V&) {
        ++made;
        return k.id;
      },
      std::int64_t{-1}, m);
  note("ifoldl defers",
       order.empty() ? last == -1 && made == 0 : last == order.back().first.id && made == 1);

  // itraverse with optional results: the effects in walk order, the keyed results in place;
  // a missing result at any key gives none.
  calls.clear();
  const auto traversed = base::itraverse(
      [&calls](const K& k, const V& v) {
        calls.emplace_back(k, v);
        return std::optional<E>(E(k, v));
      },
      m);
  note("itraverse", traversed.has_value() && calls == order &&
                        HM::Debug::valid(*traversed).isValid() && *traversed == mapped);
  if (!order.empty()) {
    const K missing = order[order.size() / 2].first;
    calls.clear();
    const auto none = base::itraverse(
        [&calls, missing](const K& k, const V& v) {
          calls.emplace_back(k, v);
          return k == missing ? std::optional<V>() : std::optional<V>(v);
        },
        m);
    note("itraverse, a missing result", !none.has_value() && calls.size() <= order.size());
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<std::int64_t> ids;
};
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"empty", {}},
      {"one key", {7}},
      {"two keys", {7, 40}},
      {"a few keys", {1, 2, 3, 5, 8, 13, 21, 34}},
      {"three hundred keys", idsFrom(0, 300, 1)},
      {"every third of nine hundred", idsFrom(0, 900, 3)},
  };
  return all;
}

TEST(WendrixDecoyKeys, WalksOfItemKeyedMapsFollowTheModel) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((walkProblems(modelOf<decoy::Item, int>(c.ids))), "");
    EXPECT_EQ((walkProblems(modelOf<decoy::Item, decoy::Item>(c.ids))), "");
  }
  // Hundreds of keys: a Full root.
  EXPECT_EQ(HM::kindOf(mapOf(modelOf<decoy::Item, int>(idsFrom(0, 300, 1))).root()),
            HM::Kind::Full);
}

TEST(WendrixDecoyKeys, WalksOfCollidingKeysFollowTheModel) {
  std::vector<Case> all = cases();
  all.push_back({"one whole group", {8, 9, 10, 11}});
  all.push_back({"groups of two", idsFrom(0, 400, 2)});
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((walkProblems(modelOf<Clash, int>(c.ids))), "");
    EXPECT_EQ((walkProblems(modelOf<Clash, Clash>(c.ids))), "");
  }
  EXPECT_EQ(HM::kindOf(mapOf(modelOf<Clash, int>({8, 9, 10, 11})).root()), HM::Kind::Collision);
}

// ifoldMap combines the parts of each inner node and collision to the right, closing them
// with mempty; a lone entry is its own part. Three keys of one hash and a fourth key in another
// fragment: a BitmapIndexed root of a Collision and a Leaf, in fragment order.
TEST(WendrixDecoyKeys, IfoldMapGroupsByNode) {
  std::map<Clash, int> model;
  for (const std::int64_t id : {8, 9, 10}) model.emplace(clash(id), 0);
  std::int64_t other = 0;
  while ((decoymodels::hashOf(clash(other)) & 31) == (decoymodels::hashOf(clash(8)) & 31))
    other += 4;
  model.emplace(clash(other), 0);
  const auto m = mapOf(model);
  ASSERT_EQ(HM::kindOf(m.root()), HM::Kind::BitmapIndexed);
  const auto part = [](const Clash& k, int) { return Grouping{std::to_string(k.id)}; };
  const std::string collision = "(8 (9 (10 e)))", leaf = std::to_string(other);
  const bool collisionFirst =
      (decoymodels::hashOf(clash(8)) & 31) < (decoymodels::hashOf(clash(other)) & 31);
  EXPECT_EQ(base::ifoldMap(part, m).s, collisionFirst ? "(" + collision + " (" + leaf + " e))"
                                                      : "(" + leaf + " (" + collision + " e))");
  EXPECT_EQ(base::ifoldMap_(part, m).s,
            collisionFirst ? "((((e 8) 9) 10) " + leaf + ")" : "((((e " + leaf + ") 8) 9) 10)");
}

// Drawn key sets (n mod 700 of each drawn number n), against the model.
QX_PROPERTY(WendrixDecoyKeys, WalksFollowTheModelOnDrawnKeys) {
  std::vector<std::int64_t> ids;
  for (const int n : testsupport::anyIntVector())
    ids.push_back((static_cast<std::int64_t>(n) % 700 + 700) % 700);
  RC_ASSERT((walkProblems(modelOf<decoy::Item, int>(ids)).empty()));
  RC_ASSERT((walkProblems(modelOf<Clash, Clash>(ids)).empty()));
}

// Maps of drawn key sets, for the shared laws.
template <class K, class V>
rc::Gen<HM::HashMap<K, V>> anyMap() {
  return rc::gen::map(rc::gen::arbitrary<std::vector<int>>(), [](const std::vector<int>& ns) {
    std::vector<std::int64_t> ids;
    for (const int n : ns) ids.push_back((static_cast<std::int64_t>(n) % 700 + 700) % 700);
    return mapOf(modelOf<K, V>(ids));
  });
}

TEST(WendrixDecoyKeys, Laws) {
  testsupport::checkIndexedLaws(anyMap<decoy::Item, int>(), [](int v) { return v ^ 0x5a5a; });
  testsupport::checkIndexedLaws(anyMap<Clash, Clash>(),
                                [](const Clash& v) { return clash(v.id * 3 + 1); });
}

// Vectors of Items: base::Vector (a slice too, counted from its first element) and
// std::vector, against their positions.
template <class X>
std::vector<X> plainOf(const std::vector<X>& xs) {
  return xs;
}
template <class X>
std::vector<X> plainOf(const base::Vector<X>& xs) {
  return xs.toVector();
}
template <class S>
std::string vectorProblems(const S& s, const std::vector<decoy::Item>& want) {
  using I = std::size_t;
  using E = std::pair<I, decoy::Item>;
  using Es = std::vector<E>;
  Es order;
  for (I i = 0; i < want.size(); ++i) order.emplace_back(i, want[i]);
  const auto pairOf = [](I i, const decoy::Item& x) { return E(i, x); };
  std::string out;
  const auto note = [&out](const char* what, bool ok) {
    if (!ok) out += std::string(what) + "; ";
  };
  const auto mapped = base::imap(pairOf, s);
  note("imap", plainOf(mapped) == order);
  note("ifoldr", base::ifoldr(
                     [](I i, const decoy::Item& x, const base::Lazy<Es>& rest) {
                       Es r{E(i, x)};
                       const Es& more = rest.force();
                       r.insert(r.end(), more.begin(), more.end());
                       return r;
                     },
                     Es{}, s) == order);
  note("ifoldr_", base::ifoldr_(
                      [](I i, const decoy::Item& x, Es acc) {
                        acc.insert(acc.begin(), E(i, x));
                        return acc;
                      },
                      Es{}, s) == order);
  note("ifoldl", base::ifoldl(
                     [](I i, const base::Lazy<Es>& acc, const decoy::Item& x) {
                       Es r = acc.force();
                       r.emplace_back(i, x);
                       return r;
                     },
                     Es{}, s) == order);
  note("ifoldl_", base::ifoldl_(
                      [](I i, Es acc, const decoy::Item& x) {
                        acc.emplace_back(i, x);
                        return acc;
                      },
                      Es{}, s) == order);
  note("ifoldMap",
       base::ifoldMap([](I i, const decoy::Item& x) { return Es{E(i, x)}; }, s) == order);
  note("ifoldMap_",
       base::ifoldMap_([](I i, const decoy::Item& x) { return Es{E(i, x)}; }, s) == order);
  Es calls;
  const auto traversed = base::itraverse(
      [&calls](I i, const decoy::Item& x) {
        calls.emplace_back(i, x);
        return std::optional<E>(E(i, x));
      },
      s);
  note("itraverse", traversed.has_value() && calls == order && plainOf(*traversed) == order);
  return out;
}

TEST(WendrixDecoyKeys, VectorsOfItemsFollowTheirPositions) {
  for (const std::int64_t n : {0, 1, 3, 200}) {
    SCOPED_TRACE(std::to_string(n) + " elements");
    const std::vector<decoy::Item> xs = decoy::items(n);
    EXPECT_EQ(vectorProblems(xs, xs), "");
    const auto v = base::Vector<decoy::Item>::fromRange(xs);
    EXPECT_EQ(vectorProblems(v, xs), "");
    if (n >= 3) {
      EXPECT_EQ(vectorProblems(v.slice(1, static_cast<std::size_t>(n - 2)),
                               std::vector<decoy::Item>(xs.begin() + 1, xs.end() - 1)),
                "");
    }
  }
}

}  // namespace
}  // namespace wendrix_decoy_test
