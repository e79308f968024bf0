// Keys from outside the library: a caller's type whose namespace holds functions named like
// the map's own helpers (decoy::Item), a caller's enum and struct that carry a `hash` of their
// own beside their hashing table, and the vocabulary's own types (texts, integers, byte
// strings, days and pairs of them). The lazy map, the value-strict map and the set must hash
// such keys only through base::Hashable, and reach them only through their tables and
// operators: each is checked against a simple model and against the trie's invariants.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Lazy.hpp"
#include "Data/HashMap/Strict.hpp"
#include "Data/HashSet.hpp"
#include "Data/Time/Orphans.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Calendar/Day.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Text.hpp"
#include "support/Decoys.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

// A shop's own key types, each with a helper named `hash` that is not its hashing table.
namespace shop {

// A stock-keeping unit. Its hashing table is base's table of enumerations (its value mixed).
enum class Sku : std::int64_t {};

// The shelf a unit sits on: the low byte of its number. Unrelated to the unit's hash.
inline std::uint32_t hash(Sku s) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(s) & 0xff);
}

// A part, hashed by its serial number (the table below).
struct Part {
  std::int64_t serial = 0;
  friend bool operator==(const Part&, const Part&) = default;
};

// The bucket of the shop's old index, which kept every part in one: the very return type of
// base::hash, and a constant.
inline std::int64_t hash(const Part&) { return 0; }

}  // namespace shop

template <>
struct base::Hashable<shop::Part> {
  static std::int64_t hashWithSalt(std::int64_t s, const shop::Part& p) noexcept {
    return base::hashWithSalt(s, p.serial);
  }
};

namespace tessaly_key_types {
namespace {

namespace HM = Data::HashMap::Internal;
namespace LM = Data::HashMap::Lazy;
namespace SM = Data::HashMap::Strict;
namespace HS = Data::HashSet;
using decoy::Item;

// The operations whose handling of values differs between the lazy and the value-strict
// map, under one name each, so that one test body runs over both.
#define KEY_TYPES_FORWARD(space, name)                                       \
  template <class... A>                                                      \
  static auto name(A&&... a)->decltype(space::name(std::forward<A>(a)...)) { \
    return space::name(std::forward<A>(a)...);                               \
  }
#define KEY_TYPES_FACE(space)                   \
  KEY_TYPES_FORWARD(space, insert)              \
  KEY_TYPES_FORWARD(space, insertWith)          \
  KEY_TYPES_FORWARD(space, adjust)              \
  KEY_TYPES_FORWARD(space, alter)               \
  KEY_TYPES_FORWARD(space, update)              \
  KEY_TYPES_FORWARD(space, fromList)            \
  KEY_TYPES_FORWARD(space, fromListWith)        \
  KEY_TYPES_FORWARD(space, unionWith)           \
  KEY_TYPES_FORWARD(space, unionWithKey)        \
  KEY_TYPES_FORWARD(space, intersectionWith)    \
  KEY_TYPES_FORWARD(space, intersectionWithKey) \
  KEY_TYPES_FORWARD(space, differenceWith)      \
  KEY_TYPES_FORWARD(space, map)                 \
  KEY_TYPES_FORWARD(space, mapWithKey)          \
  KEY_TYPES_FORWARD(space, mapMaybe)            \
  KEY_TYPES_FORWARD(space, traverseWithKey)

struct LazyFace {
  static constexpr bool evaluatesValues = false;
  KEY_TYPES_FACE(LM)
};
struct StrictFace {
  static constexpr bool evaluatesValues = true;
  KEY_TYPES_FACE(SM)
};
#undef KEY_TYPES_FACE
#undef KEY_TYPES_FORWARD

// A value as an update function receives it: evaluated (the value-strict map) or the stored
// deferred value (the lazy map).
const Item& itemOf(const Item& x) { return x; }
const Item& itemOf(const base::Lazy<Item>& x) { return x.force(); }
int intOf(int x) { return x; }
int intOf(const base::Lazy<int>& x) { return x.force(); }

// ---------------------------------------------------------------------------------------
// decoy::Item as key and value.

using ItemMap = HM::HashMap<Item, Item>;
using ItemSet = HS::HashSet<Item>;
using IdModel = std::unordered_map<std::int64_t, std::int64_t>;
using IdSet = std::set<std::int64_t>;

// Ids are drawn below idRange; the probes run a few past it, so some keys are always absent.
constexpr std::int64_t idRange = 48;
constexpr std::int64_t probeRange = idRange + 4;

struct Step {
  unsigned kind;
  std::int64_t id;
  std::int64_t value;
  bool keep;  // keep this version, to be checked at the end
};
Step stepOf(int drawn, unsigned kinds) {
  const auto u = static_cast<std::uint32_t>(drawn);
  return Step{u % kinds, static_cast<std::int64_t>((u >> 4) % idRange),
              static_cast<std::int64_t>((u >> 10) % 100), (u >> 20) % 8 == 0};
}

// m holds exactly the model: valid, of its size, every probe found or missed through every
// lookup, each entry once. The value-strict map stores evaluated values only.
void expectItemMap(const ItemMap& m, const IdModel& model, bool evaluated) {
  RC_ASSERT(HM::Debug::valid(m).isValid());
  RC_ASSERT(LM::size(m) == static_cast<std::int64_t>(model.size()));
  RC_ASSERT(LM::null(m) == model.empty());
  for (std::int64_t id = 0; id < probeRange; ++id) {
    const Item k = decoy::item(id);
    const auto it = model.find(id);
    const bool present = it != model.end();
    RC_ASSERT(LM::member(k, m) == present);
    const auto got = LM::lookup(k, m);
    const auto found = LM::find(m, k);
    RC_ASSERT(got.has_value() == present);
    RC_ASSERT(found.has_value() == present);
    RC_ASSERT(LM::findWithDefault(decoy::item(-1), k, m).id == (present ? it->second : -1));
    if (present) {
      RC_ASSERT(got->force().id == it->second);
      RC_ASSERT(found->force().id == it->second);
      RC_ASSERT(LM::at(m, k).id == it->second);
    }
  }
  IdModel seen;
  for (const auto& e : m) {
    if (evaluated) RC_ASSERT(e.value.isEvaluated());
    RC_ASSERT(seen.emplace(e.key.id, e.value.force().id).second);
  }
  RC_ASSERT(seen == model);
}

// The ids of m's keys, in the map's own order.
template <class V>
std::vector<std::int64_t> keyOrder(const HM::HashMap<Item, V>& m) {
  std::vector<std::int64_t> ids;
  for (const auto& e : m) ids.push_back(e.key.id);
  return ids;
}

// What the maps' ordering compares, entry by entry in the map's order: the key's hash as its
// table gives it, the key, the value (0 for the set's unit values).
using OrderKey = std::vector<std::tuple<std::uint64_t, std::int64_t, std::int64_t>>;
template <class V>
OrderKey orderKeyOf(const HM::HashMap<Item, V>& m) {
  OrderKey out;
  for (const auto& e : m) {
    std::int64_t v = 0;
    if constexpr (std::is_same_v<V, Item>) v = e.value.force().id;
    out.emplace_back(static_cast<std::uint64_t>(base::hash(e.key)), e.key.id, v);
  }
  return out;
}

// Random single-key steps, each checked against the model, then the whole-map operations on
// the result and a second map, and the interface tables.
template <class Face>
void itemMapAgreesWithModel() {
  constexpr bool evaluated = Face::evaluatesValues;
  const auto next = [](const Item& a, const Item& b) {
    return decoy::item((a.id + 3 * b.id) % 1000003);
  };
  ItemMap m;
  IdModel model;
  std::vector<std::pair<ItemMap, IdModel>> kept;
  for (const int drawn : testsupport::anyIntVector()) {
    const Step s = stepOf(drawn, 8);
    const Item k = decoy::item(s.id), x = decoy::item(s.value);
    const auto at = model.find(s.id);
    const bool present = at != model.end();
    switch (s.kind) {
      case 0:
        m = Face::insert(k, x, m);
        model[s.id] = s.value;
        break;
      case 1:
        m = Face::insert(k, x, std::move(m));
        model[s.id] = s.value;
        break;
      case 2:
        m = Face::insertWith(next, k, x, m);
        model[s.id] = present ? next(x, decoy::item(at->second)).id : s.value;
        break;
      case 3:
        m = LM::delete_(k, m);
        model.erase(s.id);
        break;
      case 4:
        m = Face::adjust([](const Item& a) { return decoy::item(a.id + 7); }, k, m);
        if (present) at->second += 7;
        break;
      case 5: {
        // value % 3: 0 deletes, 1 keeps what is there, 2 sets a value from the old one.
        const auto choice = s.value % 3;
        m = Face::alter(
            [&](const std::optional<base::Lazy<Item>>& o) -> std::optional<base::Lazy<Item>> {
              if (choice == 0) return std::nullopt;
              if (choice == 1) return o;
              return base::Lazy<Item>(decoy::item(o ? o->force().id + s.value : s.value));
            },
            k, m);
        if (choice == 0)
          model.erase(s.id);
        else if (choice == 2)
          model[s.id] = present ? at->second + s.value : s.value;
        break;
      }
      case 6:
        // Odd values go, even ones grow by one.
        m = Face::update(
            [](const auto& a) -> std::optional<base::Lazy<Item>> {
              const Item& v = itemOf(a);
              if (v.id % 2 != 0) return std::nullopt;
              return base::Lazy<Item>(decoy::item(v.id + 1));
            },
            k, m);
        if (present && at->second % 2 != 0)
          model.erase(at);
        else if (present)
          ++at->second;
        break;
      default:
        m = LM::union_(LM::singleton(k, x), m);
        model[s.id] = s.value;
        break;
    }
    expectItemMap(m, model, evaluated);
    if (s.keep) kept.emplace_back(m, model);
  }
  // No later step changed a version kept earlier.
  for (const auto& [version, versionModel] : kept) expectItemMap(version, versionModel, evaluated);

  // A second map from pairs (a later pair wins), and a third combining repeated keys.
  std::vector<std::pair<Item, Item>> pairs;
  IdModel model2, combined;
  for (const int drawn : testsupport::anyIntVector()) {
    const Step s = stepOf(drawn, 1);
    pairs.emplace_back(decoy::item(s.id), decoy::item(s.value));
    model2[s.id] = s.value;
    const auto old = combined.find(s.id);
    combined[s.id] =
        old == combined.end() ? s.value : next(decoy::item(s.value), decoy::item(old->second)).id;
  }
  const ItemMap m2 = Face::fromList(pairs);
  const ItemMap m3 = Face::fromListWith(next, pairs);
  expectItemMap(m2, model2, evaluated);
  expectItemMap(m3, combined, evaluated);

  // Merges and filters against the model.
  const auto pairUp = [](const Item& a, const Item& b) { return decoy::item(1000 * a.id + b.id); };
  const auto pairUpWithKey = [](const Item& k, const Item& a, const Item& b) {
    return decoy::item(1000000 * k.id + 1000 * a.id + b.id);
  };
  const auto keepEven = [](const Item& a, const Item& b) -> std::optional<Item> {
    if ((a.id + b.id) % 2 != 0) return std::nullopt;
    return decoy::item(2 * a.id + b.id);
  };
  IdModel un = model2, unWith = model2, unWithKey = model2, unionsOf = combined, in, inWith,
          inWithKey, diff, diffWith, kept3, keptEvenKey, halved, mapped, mappedWithKey;
  for (const auto& [id, v] : model2) unionsOf[id] = v;
  for (const auto& [id, v] : model) {
    un[id] = v;
    unionsOf[id] = v;
    if (v % 3 != 0) kept3[id] = v;
    if ((id + v) % 2 == 0) keptEvenKey[id] = v;
    if (v % 4 != 1) halved[id] = v / 2;
    mapped[id] = 2 * v + 1;
    mappedWithKey[id] = 1000 * id + v;
    const auto other = model2.find(id);
    if (other == model2.end()) {
      unWith[id] = unWithKey[id] = v;
      diff[id] = diffWith[id] = v;
      continue;
    }
    const std::int64_t w = other->second;
    unWith[id] = inWith[id] = 1000 * v + w;
    unWithKey[id] = inWithKey[id] = 1000000 * id + 1000 * v + w;
    in[id] = v;
    if ((v + w) % 2 == 0) diffWith[id] = 2 * v + w;
  }
  const struct {
    ItemMap got;
    const IdModel& expected;
  } merges[] = {
      {LM::union_(m, m2), un},
      {Face::unionWith(pairUp, m, m2), unWith},
      {Face::unionWithKey(pairUpWithKey, m, m2), unWithKey},
      {LM::unions(std::vector<ItemMap>{m, m2, m3}), unionsOf},
      {LM::intersection(m, m2), in},
      {Face::intersectionWith(pairUp, m, m2), inWith},
      {Face::intersectionWithKey(pairUpWithKey, m, m2), inWithKey},
      {LM::difference(m, m2), diff},
      {Face::differenceWith(keepEven, m, m2), diffWith},
      {LM::filter([](const Item& v) { return v.id % 3 != 0; }, m), kept3},
      {LM::filterWithKey([](const Item& k, const Item& v) { return (k.id + v.id) % 2 == 0; }, m),
       keptEvenKey},
      {Face::mapMaybe(
           [](const Item& v) -> std::optional<Item> {
             if (v.id % 4 == 1) return std::nullopt;
             return decoy::item(v.id / 2);
           },
           m),
       halved},
      {Face::map([](const Item& v) { return decoy::item(2 * v.id + 1); }, m), mapped},
      {Face::mapWithKey(
           [](const Item& k, const Item& v) { return decoy::item(1000 * k.id + v.id); }, m),
       mappedWithKey},
  };
  for (const auto& c : merges) expectItemMap(c.got, c.expected, evaluated);
  RC_ASSERT(LM::isSubmapOf(LM::intersection(m, m2), m));
  RC_ASSERT(LM::isSubmapOf(m, LM::union_(m, m2)));

  // Traversal with an effect that may fail: every value, or nothing once a key fails.
  const auto all = Face::traverseWithKey(
      [](const Item& k, const Item& v) { return std::optional<Item>(decoy::item(k.id + v.id)); },
      m);
  RC_ASSERT(all.has_value());
  IdModel summed;
  for (const auto& [id, v] : model) summed[id] = id + v;
  expectItemMap(*all, summed, evaluated);
  const std::int64_t failing = stepOf(testsupport::anyInt(), 1).id;
  const auto cut = Face::traverseWithKey(
      [&](const Item& k, const Item& v) {
        return k.id == failing ? std::optional<Item>() : std::optional<Item>(v);
      },
      m);
  RC_ASSERT(cut.has_value() == (model.count(failing) == 0));

  // Walks: every fold, list and table visits the entries in the map's own order.
  using Ids = std::vector<std::int64_t>;
  const Ids order = keyOrder(m);
  Ids values;
  for (const auto& e : m) values.push_back(e.value.force().id);
  const Ids byFoldr = LM::foldrWithKey(
      [](const Item& k, const Item&, const base::Lazy<Ids>& rest) {
        Ids r = rest.force();
        r.insert(r.begin(), k.id);
        return r;
      },
      Ids{}, m);
  const Ids byFoldl = LM::foldlWithKey(
      [](const base::Lazy<Ids>& acc, const Item& k, const Item&) {
        Ids r = acc.force();
        r.push_back(k.id);
        return r;
      },
      Ids{}, m);
  const Ids byFoldMap = LM::foldMapWithKey([](const Item& k, const Item&) { return Ids{k.id}; }, m);
  const Ids valuesByFoldr = LM::foldr(
      [](const Item& v, const base::Lazy<Ids>& rest) {
        Ids r = rest.force();
        r.insert(r.begin(), v.id);
        return r;
      },
      Ids{}, m);
  const Ids valuesByFoldl_ = LM::foldl_(
      [](Ids acc, const Item& v) {
        acc.push_back(v.id);
        return acc;
      },
      Ids{}, m);
  Ids listedKeys, listedValues, pairKeys, pairValues;
  for (const Item& k : LM::keys(m)) listedKeys.push_back(k.id);
  for (const Item& v : LM::elems(m)) listedValues.push_back(v.id);
  for (const auto& [k, v] : LM::toList(m)) {
    pairKeys.push_back(k.id);
    pairValues.push_back(v.id);
  }
  for (const Ids* keysSeen :
       std::initializer_list<const Ids*>{&byFoldr, &byFoldl, &byFoldMap, &listedKeys, &pairKeys})
    RC_ASSERT(*keysSeen == order);
  for (const Ids* valuesSeen : std::initializer_list<const Ids*>{&valuesByFoldr, &valuesByFoldl_,
                                                                 &listedValues, &pairValues})
    RC_ASSERT(*valuesSeen == values);
  Ids keysOfSet;
  for (const Item& k : LM::keysSet(m)) keysOfSet.push_back(k.id);
  std::sort(keysOfSet.begin(), keysOfSet.end());
  Ids sortedOrder = order;
  std::sort(sortedOrder.begin(), sortedOrder.end());
  RC_ASSERT(keysOfSet == sortedOrder);

  // The Functor, Foldable and Traversable tables.
  const auto doubled = base::fmap([](const Item& v) { return 2 * v.id; }, m);
  RC_ASSERT(LM::size(doubled) == LM::size(m));
  for (const auto& [id, v] : model)
    RC_ASSERT(LM::lookup(decoy::item(id), doubled)->force() == 2 * v);
  RC_ASSERT(base::length(m) == model.size());
  RC_ASSERT(base::null(m) == model.empty());
  RC_ASSERT(!base::elem(decoy::item(-1), m));
  for (const auto& [id, v] : model) RC_ASSERT(base::elem(decoy::item(v), m));
  Ids tableValues;
  for (const Item& v : base::toList(m)) tableValues.push_back(v.id);
  RC_ASSERT(tableValues == values);
  RC_ASSERT(base::foldMap([](const Item& v) { return Ids{v.id}; }, m) == values);
  // A right fold that weighs each value by its place.
  std::int64_t weighed = 0;
  for (auto v = values.rbegin(); v != values.rend(); ++v)
    weighed = *v + 1000 * weighed % 1000000007;
  RC_ASSERT(base::foldr(
                [](const Item& v, const base::Lazy<std::int64_t>& rest) {
                  return v.id + 1000 * rest.force() % 1000000007;
                },
                std::int64_t{0}, m) == weighed);
  const auto traversed =
      base::traverse([](const Item& v) { return std::optional<std::int64_t>(v.id); }, m);
  RC_ASSERT(traversed.has_value());
  RC_ASSERT(keyOrder(*traversed) == order);

  // Equality, ordering and hashing: equal contents however built are equal, equivalent and
  // hash alike; the ordering compares (hash, key, value) entry by entry in the map's order.
  std::vector<std::pair<Item, Item>> backwards;
  for (const auto& e : m) backwards.emplace_back(e.key, e.value.force());
  std::reverse(backwards.begin(), backwards.end());
  const ItemMap rebuilt = Face::fromList(backwards);
  RC_ASSERT(rebuilt == m);
  RC_ASSERT(std::is_eq(rebuilt <=> m));
  RC_ASSERT(base::hash(rebuilt) == base::hash(m));
  RC_ASSERT((m == m2) == (model == model2));
  RC_ASSERT((m <=> m2) == (orderKeyOf(m) <=> orderKeyOf(m2)));
  RC_ASSERT((m2 <=> m) == (orderKeyOf(m2) <=> orderKeyOf(m)));
  RC_ASSERT((base::hash(m) == base::hash(m2)) == (model == model2));
  if (!model.empty()) {
    // Another value under a key, or the same value under another key (one never drawn),
    // hashes otherwise.
    const auto [id, v] = *model.begin();
    RC_ASSERT(base::hash(Face::insert(decoy::item(id), decoy::item(v + 1), m)) != base::hash(m));
    const ItemMap moved =
        Face::insert(decoy::item(id + idRange), decoy::item(v), LM::delete_(decoy::item(id), m));
    RC_ASSERT(base::hash(moved) != base::hash(m));
  }

  // The text form lists the entries in the map's order.
  std::string text = "fromList [";
  for (const auto& e : m) {
    if (text.back() != '[') text += ',';
    text +=
        "(Item " + std::to_string(e.key.id) + ",Item " + std::to_string(e.value.force().id) + ")";
  }
  text += "]";
  RC_ASSERT(base::show(m) == text);
  std::string nested;
  base::showsPrec(11, m, nested);
  RC_ASSERT(nested == "(" + text + ")");
}

QX_PROPERTY(DecoyKeys, LazyMapAgreesWithAModel) { itemMapAgreesWithModel<LazyFace>(); }
QX_PROPERTY(DecoyKeys, StrictMapAgreesWithAModel) { itemMapAgreesWithModel<StrictFace>(); }

void expectItemSet(const ItemSet& s, const IdSet& model) {
  RC_ASSERT(HM::Debug::valid(HS::toMap(s)).isValid());
  RC_ASSERT(HS::size(s) == static_cast<std::int64_t>(model.size()));
  RC_ASSERT(HS::null(s) == model.empty());
  for (std::int64_t id = 0; id < probeRange; ++id)
    RC_ASSERT(HS::member(decoy::item(id), s) == (model.count(id) == 1));
  IdSet seen;
  for (const Item& x : s) RC_ASSERT(seen.insert(x.id).second);
  RC_ASSERT(seen == model);
}

// Random insertions and deletions against std::set, then the whole-set operations.
QX_PROPERTY(DecoyKeys, SetAgreesWithAModel) {
  ItemSet s;
  IdSet model;
  for (const int drawn : testsupport::anyIntVector()) {
    const Step st = stepOf(drawn, 4);
    const Item x = decoy::item(st.id);
    switch (st.kind) {
      case 0:
        s = HS::insert(x, s);
        model.insert(st.id);
        break;
      case 1:
        s = HS::insert(x, std::move(s));
        model.insert(st.id);
        break;
      case 2:
        s = HS::delete_(x, s);
        model.erase(st.id);
        break;
      default:
        s = HS::union_(s, HS::singleton(x));
        model.insert(st.id);
        break;
    }
    expectItemSet(s, model);
  }
  std::vector<Item> xs;
  IdSet model2;
  for (const int drawn : testsupport::anyIntVector()) {
    const std::int64_t id = stepOf(drawn, 1).id;
    xs.push_back(decoy::item(id));
    model2.insert(id);
  }
  const ItemSet s2 = HS::fromList<Item>(xs);
  expectItemSet(s2, model2);

  IdSet un, in, diff, kept, halved;
  std::set_union(model.begin(), model.end(), model2.begin(), model2.end(),
                 std::inserter(un, un.end()));
  std::set_intersection(model.begin(), model.end(), model2.begin(), model2.end(),
                        std::inserter(in, in.end()));
  std::set_difference(model.begin(), model.end(), model2.begin(), model2.end(),
                      std::inserter(diff, diff.end()));
  for (const std::int64_t id : model) {
    if (id % 3 != 0) kept.insert(id);
    halved.insert(id / 2);
  }
  const struct {
    ItemSet got;
    const IdSet& expected;
  } cases[] = {
      {HS::union_(s, s2), un},
      {HS::unions(std::vector<ItemSet>{s2, s, s2}), un},
      {HS::intersection(s, s2), in},
      {HS::difference(s, s2), diff},
      {HS::filter([](const Item& x) { return x.id % 3 != 0; }, s), kept},
      {HS::map([](const Item& x) { return decoy::item(x.id / 2); }, s), halved},
      {HS::fromMap(HS::toMap(s)), model},
      {HS::keysSet(LM::map([](const base::Unit&) { return 1; }, HS::toMap(s))), model},
  };
  for (const auto& c : cases) expectItemSet(c.got, c.expected);
  const auto ids = HS::map([](const Item& x) { return x.id; }, s);
  RC_ASSERT(IdSet(ids.begin(), ids.end()) == model);
  RC_ASSERT(HS::isSubsetOf(HS::intersection(s, s2), s));
  RC_ASSERT(HS::isSubsetOf(s, s2) ==
            std::includes(model2.begin(), model2.end(), model.begin(), model.end()));

  // Folds and the Foldable table walk the elements in the set's own order.
  using Ids = std::vector<std::int64_t>;
  Ids order;
  for (const Item& x : s) order.push_back(x.id);
  const Ids byFoldr = HS::foldr(
      [](const Item& x, const base::Lazy<Ids>& rest) {
        Ids r = rest.force();
        r.insert(r.begin(), x.id);
        return r;
      },
      Ids{}, s);
  const Ids byFoldl_ = HS::foldl_(
      [](Ids acc, const Item& x) {
        acc.push_back(x.id);
        return acc;
      },
      Ids{}, s);
  Ids listed, tableListed;
  for (const Item& x : HS::toList(s)) listed.push_back(x.id);
  for (const Item& x : base::toList(s)) tableListed.push_back(x.id);
  for (const Ids* seen :
       std::initializer_list<const Ids*>{&byFoldr, &byFoldl_, &listed, &tableListed})
    RC_ASSERT(*seen == order);
  RC_ASSERT(base::length(s) == model.size());
  RC_ASSERT(base::null(s) == model.empty());
  RC_ASSERT(!base::elem(decoy::item(-1), s));
  for (const std::int64_t id : model) RC_ASSERT(base::elem(decoy::item(id), s));

  // Equality, ordering, hashing and the text form.
  std::vector<Item> backwards(s.begin(), s.end());
  std::reverse(backwards.begin(), backwards.end());
  const ItemSet rebuilt = HS::fromList<Item>(backwards);
  RC_ASSERT(rebuilt == s);
  RC_ASSERT(std::is_eq(rebuilt <=> s));
  RC_ASSERT(base::hash(rebuilt) == base::hash(s));
  RC_ASSERT((s == s2) == (model == model2));
  RC_ASSERT((s <=> s2) == (orderKeyOf(HS::toMap(s)) <=> orderKeyOf(HS::toMap(s2))));
  RC_ASSERT((base::hash(s) == base::hash(s2)) == (model == model2));
  if (!model.empty()) {
    const std::int64_t id = *model.begin();
    RC_ASSERT(base::hash(HS::insert(decoy::item(id + idRange), HS::delete_(decoy::item(id), s))) !=
              base::hash(s));
  }
  std::string text = "fromList [";
  for (const Item& x : s) {
    if (text.back() != '[') text += ',';
    text += "Item " + std::to_string(x.id);
  }
  text += "]";
  RC_ASSERT(base::show(s) == text);
}

// ---------------------------------------------------------------------------------------
// A caller's enum and struct keys beside their own `hash` helpers.

// m as the keys' hashing table lays it out: valid, one Leaf per key and no collision node
// (the keys' full hashes all differ), each stored hash the key's base::hash.
template <class K, class V>
void expectPlacedByTheirTable(const HM::HashMap<K, V>& m, std::int64_t n, const char* what) {
  std::int64_t leaves = 0, collisions = 0, wrongHashes = 0;
  HM::forEachLeafOrCollision(m.root(), [&](HM::Child<K, V> c) {
    if (c.kind() == HM::Kind::Collision) {
      ++collisions;
      return;
    }
    ++leaves;
    const auto l = HM::asLeaf(c);
    if (l->hash() != static_cast<std::uint64_t>(base::hash(l->entry.key))) ++wrongHashes;
  });
  EXPECT_TRUE(HM::Debug::valid(m).isValid()) << what;
  // Hundreds of keys spread over every fragment of the root.
  EXPECT_TRUE(n < 300 || HM::kindOf(m.root()) == HM::Kind::Full) << what;
  EXPECT_EQ(collisions, 0) << what;
  EXPECT_EQ(leaves, n) << what;
  EXPECT_EQ(wrongHashes, 0) << what;
}

// A thousand keys in each container, built one by one (persistently and in place) and all at
// once: every key found with its value, none of the absent ones, the trie as the keys'
// hashing table lays it out; and so again after deleting every other key.
template <class K, class Make>
void expectThousandKeysKeptApart(Make make) {
  constexpr std::int64_t n = 1000;
  using Map = HM::HashMap<K, std::int64_t>;
  using Set = HS::HashSet<K>;
  std::vector<std::pair<K, std::int64_t>> pairs;
  std::vector<K> keys;
  Map lazy, strict;
  Set set;
  for (std::int64_t i = 0; i < n; ++i) {
    pairs.emplace_back(make(i), i);
    keys.push_back(make(i));
    lazy = i % 2 ? LM::insert(make(i), i, lazy) : LM::insert(make(i), i, std::move(lazy));
    strict = i % 2 ? SM::insert(make(i), i, std::move(strict)) : SM::insert(make(i), i, strict);
    set = i % 2 ? HS::insert(make(i), set) : HS::insert(make(i), std::move(set));
  }
  Map halved = lazy;
  for (std::int64_t i = 0; i < n; i += 2) halved = LM::delete_(make(i), std::move(halved));
  // A set's trie, seen as a map of the same shape whose values are all -1.
  const auto ofSet = [](const Set& s) {
    return LM::map([](base::Unit) { return std::int64_t{-1}; }, HS::toMap(s));
  };
  const struct {
    const char* what;
    Map m;
    std::int64_t from, step;  // the keys held: from, from + step, ... below n
    bool valued;              // key i holds i (else -1)
  } maps[] = {
      {"lazy map, one by one", lazy, 0, 1, true},
      {"lazy map, fromList", LM::fromList<K, std::int64_t>(pairs), 0, 1, true},
      {"strict map, one by one", strict, 0, 1, true},
      {"strict map, fromList", SM::fromList<K, std::int64_t>(pairs), 0, 1, true},
      {"set, one by one", ofSet(set), 0, 1, false},
      {"set, fromList", ofSet(HS::fromList<K>(keys)), 0, 1, false},
      {"lazy map, every other key deleted", halved, 1, 2, true},
  };
  for (const auto& c : maps) {
    const std::int64_t held = (n - c.from + c.step - 1) / c.step;
    EXPECT_EQ(LM::size(c.m), held) << c.what;
    std::int64_t found = 0, wrongValues = 0, foundAbsent = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      const bool expected = i >= c.from && (i - c.from) % c.step == 0;
      const auto v = LM::lookup(make(i), c.m);
      if (!expected) {
        foundAbsent += v.has_value();
        continue;
      }
      found += LM::member(make(i), c.m);
      if (!v || v->force() != (c.valued ? i : -1)) ++wrongValues;
    }
    for (std::int64_t i = n; i < n + 200; ++i) foundAbsent += LM::member(make(i), c.m);
    EXPECT_EQ(found, held) << c.what;
    EXPECT_EQ(wrongValues, 0) << c.what;
    EXPECT_EQ(foundAbsent, 0) << c.what;
    expectPlacedByTheirTable(c.m, held, c.what);
  }
  std::int64_t inSet = 0;
  for (std::int64_t i = 0; i < n + 200; ++i) inSet += HS::member(make(i), set);
  EXPECT_EQ(inSet, n);
}

TEST(CallerHashHelpers, EnumKeysHashThroughTheirTable) {
  const auto sku = [](std::int64_t i) { return static_cast<shop::Sku>(i * 1000003); };
  // The shop's helper gives another number than the key's hash: it must play no part.
  EXPECT_NE(static_cast<std::int64_t>(shop::hash(sku(300))), base::hash(sku(300)));
  expectThousandKeysKeptApart<shop::Sku>(sku);
}

TEST(CallerHashHelpers, StructKeysHashThroughTheirTable) {
  const auto part = [](std::int64_t i) { return shop::Part{7 * i + 1}; };
  EXPECT_NE(shop::hash(part(300)), base::hash(part(300)));
  expectThousandKeysKeptApart<shop::Part>(part);
}

// ---------------------------------------------------------------------------------------
// The vocabulary's own types as keys.

// vocabularyKey<K>(i): distinct keys for distinct i.
template <class K>
K vocabularyKey(std::int64_t i);
template <>
base::Text vocabularyKey<base::Text>(std::int64_t i) {
  return base::Text((i % 5 == 0 ? std::string("ключ ") : std::string("key ")) + std::to_string(i));
}
template <>
base::Integer vocabularyKey<base::Integer>(std::int64_t i) {
  // Small ones, negative ones and ones beyond 64 bits.
  if (i % 3 == 0) return base::Integer(i);
  if (i % 3 == 1) return -base::Integer(i);
  return base::Integer(i).shiftL(70);
}
template <>
base::ByteString vocabularyKey<base::ByteString>(std::int64_t i) {
  std::string bytes = "b";
  bytes.push_back('\0');
  bytes += std::to_string(i);
  return base::ByteString(std::string_view(bytes));
}
template <>
base::Day vocabularyKey<base::Day>(std::int64_t i) {
  return base::Day(base::Integer(37 * i - 5000));
}
template <>
std::pair<base::Text, int> vocabularyKey<std::pair<base::Text, int>>(std::int64_t i) {
  return {base::Text(std::to_string(i / 4)), static_cast<int>(i % 4)};
}
template <>
std::pair<base::Integer, base::ByteString>
vocabularyKey<std::pair<base::Integer, base::ByteString>>(std::int64_t i) {
  return {vocabularyKey<base::Integer>(i / 3), base::ByteString(std::to_string(i % 3))};
}
template <>
std::pair<base::Day, base::Text> vocabularyKey<std::pair<base::Day, base::Text>>(std::int64_t i) {
  return {vocabularyKey<base::Day>(i / 2), base::Text(i % 2 ? "am" : "pm")};
}

// Keys 0 .. drawnKeys - 1 go in at first; the steps reach up to stepKeys; the probes up to
// probedKeys, so the last ones are always absent.
constexpr std::int64_t drawnKeys = 200, stepKeys = 240, probedKeys = 260;

// A fixed pseudo-random sequence (a 64-bit linear congruential generator).
struct Steps {
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  std::int64_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::int64_t>(state >> 33);
  }
};

// The checker's verdict, with its text form where the key type has one (byte strings have
// none).
template <class K>
std::string verdictOf(const HM::Debug::Validity<K>& v) {
  if constexpr (base::ShowType<K>)
    return base::show(v);
  else
    return v.isValid() ? "Valid" : "Invalid";
}

template <class K>
void expectVocabularyMap(const HM::HashMap<K, int>& m, const std::map<K, int>& model) {
  const auto v = HM::Debug::valid(m);
  ASSERT_TRUE(v.isValid()) << verdictOf(v);
  ASSERT_EQ(LM::size(m), static_cast<std::int64_t>(model.size()));
  for (std::int64_t i = 0; i < probedKeys; ++i) {
    const K k = vocabularyKey<K>(i);
    const auto it = model.find(k);
    const bool present = it != model.end();
    EXPECT_EQ(LM::member(k, m), present) << "key " << i;
    const auto got = LM::lookup(k, m);
    ASSERT_EQ(got.has_value(), present) << "key " << i;
    if (present) {
      EXPECT_EQ(got->force(), it->second) << "key " << i;
    }
    EXPECT_EQ(LM::findWithDefault(-1, k, m), present ? it->second : -1) << "key " << i;
  }
  std::map<K, int> seen;
  for (const auto& e : m) EXPECT_TRUE(seen.emplace(e.key, e.value.force()).second);
  EXPECT_TRUE(seen == model);
}

// Random single-key steps, then merges, equality, hashing and the text form, each against
// std::map.
template <class K, class Face>
void expectVocabularyMapAgrees() {
  using Map = HM::HashMap<K, int>;
  using Model = std::map<K, int>;
  std::vector<std::pair<K, int>> pairs;
  Model model;
  for (int i = 0; i < 300; ++i) {
    pairs.emplace_back(vocabularyKey<K>(i % drawnKeys), i);
    model[vocabularyKey<K>(i % drawnKeys)] = i;
  }
  Map m = Face::fromList(pairs);
  expectVocabularyMap(m, model);
  Steps steps;
  for (int step = 0; step < 300; ++step) {
    const std::int64_t r = steps.next();
    const std::int64_t i = r % stepKeys;
    const K k = vocabularyKey<K>(i);
    const int v = static_cast<int>((r >> 8) % 1000);
    const auto at = model.find(k);
    const bool present = at != model.end();
    switch (r % 6) {
      case 0:
        m = Face::insert(k, v, m);
        model[k] = v;
        break;
      case 1:
        m = Face::insertWith([](int a, int b) { return (a + 3 * b) % 10007; }, k, v, std::move(m));
        model[k] = present ? (v + 3 * at->second) % 10007 : v;
        break;
      case 2:
        m = LM::delete_(k, m);
        model.erase(k);
        break;
      case 3:
        m = Face::adjust([](int a) { return a + 7; }, k, m);
        if (present) at->second += 7;
        break;
      case 4:
        // An odd value goes; otherwise v is set.
        m = Face::alter(
            [v](const std::optional<base::Lazy<int>>& o) -> std::optional<base::Lazy<int>> {
              if (o && o->force() % 2 != 0) return std::nullopt;
              return base::Lazy<int>(v);
            },
            k, m);
        if (present && at->second % 2 != 0)
          model.erase(at);
        else
          model[k] = v;
        break;
      default:
        // A multiple of 3 goes; other values shrink by one.
        m = Face::update(
            [](const auto& a) -> std::optional<base::Lazy<int>> {
              const int x = intOf(a);
              if (x % 3 == 0) return std::nullopt;
              return base::Lazy<int>(x - 1);
            },
            k, m);
        if (present && at->second % 3 == 0)
          model.erase(at);
        else if (present)
          --at->second;
        break;
    }
    EXPECT_EQ(LM::member(k, m), model.count(k) == 1) << "step " << step << ", key " << i;
    if (step % 50 == 49) expectVocabularyMap(m, model);
  }
  expectVocabularyMap(m, model);

  // Merges with a map of partly the same keys.
  std::vector<std::pair<K, int>> pairs2;
  Model model2;
  for (int i = 150; i < 260; ++i) {
    pairs2.emplace_back(vocabularyKey<K>(i), -i);
    model2[vocabularyKey<K>(i)] = -i;
  }
  const Map m2 = Face::fromList(pairs2);
  expectVocabularyMap(m2, model2);
  const auto pairUp = [](int a, int b) { return 1000 * a + b; };
  Model un = model2, unWith = model2, in, inWith, diff, even;
  for (const auto& [k, v] : model) {
    un[k] = v;
    if (v % 2 == 0) even[k] = v;
    const auto other = model2.find(k);
    if (other == model2.end()) {
      unWith[k] = diff[k] = v;
    } else {
      unWith[k] = inWith[k] = pairUp(v, other->second);
      in[k] = v;
    }
  }
  expectVocabularyMap(LM::union_(m, m2), un);
  expectVocabularyMap(Face::unionWith(pairUp, m, m2), unWith);
  expectVocabularyMap(LM::intersection(m, m2), in);
  expectVocabularyMap(Face::intersectionWith(pairUp, m, m2), inWith);
  expectVocabularyMap(LM::difference(m, m2), diff);
  expectVocabularyMap(LM::filter([](int x) { return x % 2 == 0; }, m), even);

  // Equal contents however built: equal, equivalent, one hash; one key less hashes otherwise.
  std::vector<std::pair<K, int>> backwards;
  for (const auto& [k, v] : LM::toList(m)) backwards.emplace_back(k, v);
  std::reverse(backwards.begin(), backwards.end());
  const Map rebuilt = Face::fromList(backwards);
  EXPECT_TRUE(rebuilt == m);
  EXPECT_TRUE(std::is_eq(rebuilt <=> m));
  EXPECT_EQ(base::hash(rebuilt), base::hash(m));
  EXPECT_FALSE(m == m2);
  ASSERT_FALSE(model.empty());
  EXPECT_NE(base::hash(LM::delete_(model.begin()->first, m)), base::hash(m));

  // The text form: the entries in the map's order, each key as its own text form.
  if constexpr (base::ShowType<K>) {
    std::string text = "fromList [";
    for (const auto& e : m2) {
      if (text.back() != '[') text += ',';
      text += "(" + base::show(e.key) + "," + std::to_string(e.value.force()) + ")";
    }
    EXPECT_EQ(base::show(m2), text + "]");
  }
}

template <class K>
void expectVocabularySet(const HS::HashSet<K>& s, const std::set<K>& model) {
  const auto v = HM::Debug::valid(HS::toMap(s));
  ASSERT_TRUE(v.isValid()) << verdictOf(v);
  ASSERT_EQ(HS::size(s), static_cast<std::int64_t>(model.size()));
  for (std::int64_t i = 0; i < probedKeys; ++i) {
    const K k = vocabularyKey<K>(i);
    EXPECT_EQ(HS::member(k, s), model.count(k) == 1) << "key " << i;
  }
  EXPECT_TRUE(std::set<K>(s.begin(), s.end()) == model);
}

template <class K>
void expectVocabularySetAgrees() {
  using Set = HS::HashSet<K>;
  std::vector<K> xs;
  std::set<K> model;
  for (int i = 0; i < 300; ++i) {
    xs.push_back(vocabularyKey<K>(i % drawnKeys));
    model.insert(xs.back());
  }
  Set s = HS::fromList<K>(xs);
  expectVocabularySet(s, model);
  Steps steps;
  for (int step = 0; step < 300; ++step) {
    const std::int64_t r = steps.next();
    const std::int64_t i = r % stepKeys;
    const K k = vocabularyKey<K>(i);
    if (r % 3 == 0) {
      s = HS::delete_(k, s);
      model.erase(k);
    } else {
      s = r % 3 == 1 ? HS::insert(k, s) : HS::insert(k, std::move(s));
      model.insert(k);
    }
    EXPECT_EQ(HS::member(k, s), model.count(k) == 1) << "step " << step << ", key " << i;
  }
  expectVocabularySet(s, model);

  std::vector<K> ys;
  for (int i = 150; i < 260; ++i) ys.push_back(vocabularyKey<K>(i));
  const std::set<K> model2(ys.begin(), ys.end());
  const Set s2 = HS::fromList<K>(ys);
  expectVocabularySet(s2, model2);
  std::set<K> un, in, diff;
  std::set_union(model.begin(), model.end(), model2.begin(), model2.end(),
                 std::inserter(un, un.end()));
  std::set_intersection(model.begin(), model.end(), model2.begin(), model2.end(),
                        std::inserter(in, in.end()));
  std::set_difference(model.begin(), model.end(), model2.begin(), model2.end(),
                      std::inserter(diff, diff.end()));
  expectVocabularySet(HS::union_(s, s2), un);
  expectVocabularySet(HS::intersection(s, s2), in);
  expectVocabularySet(HS::difference(s, s2), diff);
  // Mapped to their hashes: one per key.
  std::set<std::int64_t> hashes;
  for (const K& k : model) hashes.insert(base::hash(k));
  const auto hashed = HS::map([](const K& k) { return base::hash(k); }, s);
  EXPECT_EQ(HS::size(hashed), static_cast<std::int64_t>(hashes.size()));
  EXPECT_TRUE(std::set<std::int64_t>(hashed.begin(), hashed.end()) == hashes);

  std::vector<K> backwards(s.begin(), s.end());
  std::reverse(backwards.begin(), backwards.end());
  const Set rebuilt = HS::fromList<K>(backwards);
  EXPECT_TRUE(rebuilt == s);
  EXPECT_TRUE(std::is_eq(rebuilt <=> s));
  EXPECT_EQ(base::hash(rebuilt), base::hash(s));
  EXPECT_NE(base::hash(HS::delete_(*model.begin(), s)), base::hash(s));
  if constexpr (base::ShowType<K>) {
    std::string text = "fromList [";
    for (const K& k : s2) {
      if (text.back() != '[') text += ',';
      text += base::show(k);
    }
    EXPECT_EQ(base::show(s2), text + "]");
  }
}

template <class K>
class VocabularyKeys : public ::testing::Test {};
using VocabularyKeyTypes =
    ::testing::Types<base::Text, base::Integer, base::ByteString, base::Day,
                     std::pair<base::Text, int>, std::pair<base::Integer, base::ByteString>,
                     std::pair<base::Day, base::Text>>;
struct VocabularyKeyNames {
  template <class K>
  static std::string GetName(int) {
    if constexpr (std::is_same_v<K, base::Text>) return "Text";
    if constexpr (std::is_same_v<K, base::Integer>) return "Integer";
    if constexpr (std::is_same_v<K, base::ByteString>) return "ByteString";
    if constexpr (std::is_same_v<K, base::Day>) return "Day";
    if constexpr (std::is_same_v<K, std::pair<base::Text, int>>) return "TextIntPair";
    if constexpr (std::is_same_v<K, std::pair<base::Integer, base::ByteString>>)
      return "IntegerByteStringPair";
    return "DayTextPair";
  }
};
TYPED_TEST_SUITE(VocabularyKeys, VocabularyKeyTypes, VocabularyKeyNames);

TYPED_TEST(VocabularyKeys, LazyMapAgreesWithAModel) {
  expectVocabularyMapAgrees<TypeParam, LazyFace>();
}
TYPED_TEST(VocabularyKeys, StrictMapAgreesWithAModel) {
  expectVocabularyMapAgrees<TypeParam, StrictFace>();
}
TYPED_TEST(VocabularyKeys, SetAgreesWithAModel) { expectVocabularySetAgrees<TypeParam>(); }

// The smallest case: a map of one text key finds that key, in both faces and in the set.
TEST(VocabularyKeyCases, OneTextKeyIsFound) {
  {
    namespace M = Data::HashMap::Lazy;
    const auto m = M::fromList<base::Text, int>({{base::Text("k"), 1}});
    EXPECT_TRUE(M::member(base::Text("k"), m));
    EXPECT_EQ(M::lookup(base::Text("k"), m)->force(), 1);
    EXPECT_FALSE(M::member(base::Text("j"), m));
    EXPECT_TRUE(M::member(base::Text("k"), M::fromList<base::Text, int>({{base::Text("k"), 1}})));
  }
  {
    namespace M = Data::HashMap::Strict;
    const auto m = M::fromList<base::Text, int>({{base::Text("k"), 1}});
    EXPECT_TRUE(M::member(base::Text("k"), m));
    EXPECT_EQ(M::lookup(base::Text("k"), m)->force(), 1);
    EXPECT_FALSE(M::member(base::Text("j"), m));
    EXPECT_TRUE(M::member(base::Text("k"), M::fromList<base::Text, int>({{base::Text("k"), 1}})));
  }
  const auto s = HS::fromList<base::Text>({base::Text("k")});
  EXPECT_TRUE(HS::member(base::Text("k"), s));
  EXPECT_FALSE(HS::member(base::Text("j"), s));
}

}  // namespace
}  // namespace tessaly_key_types
