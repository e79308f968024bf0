// What the map's insertion, deletion and building paths leave behind when a key's copy or
// move throws, or a node allocation fails, at every point where either can happen.
// Persistent operations must leave their inputs exactly as they were; in-place operations
// (on a map held alone) must leave a valid map that lost none of its entries. Each fault is
// injected at the first, second, third... opportunity until the operation runs through.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/Strict.hpp"
#include "Data/HashSet/Internal.hpp"
#include "qxbase/Hash.hpp"
#include "support/Property.hpp"
#include "tessaly/Faults.hpp"

namespace {

namespace HM = Data::HashMap::Internal;
namespace HS = Data::HashSet::Internal;

using tessaly_faults::arm;
using tessaly_faults::disarm;
using tessaly_faults::Fault;
using tessaly_faults::forEachFault;
using tessaly_faults::InlineProbe;
using tessaly_faults::KeyCopyFailed;
using tessaly_faults::name;
using tessaly_faults::tickCopy;

// ---------------------------------------------------------------------------------------
// A key whose copies and moves throw on a countdown (the fault KeyCopy). Its hash is chosen
// by the test. A destroyed key reads as id -1, so an entry whose key was destroyed while the
// map still links it shows as a wrong entry even where the memory is not returned to the
// system.

struct FragileKey {
  std::int64_t id = 0;
  std::uint64_t h = 0;

  FragileKey(std::int64_t i, std::uint64_t hv) : id(i), h(hv) {}
  FragileKey(const FragileKey& o) : id(o.id), h(o.h) { tickCopy(); }
  FragileKey(FragileKey&& o) : id(o.id), h(o.h) { tickCopy(); }
  FragileKey& operator=(const FragileKey& o) {
    tickCopy();
    id = o.id;
    h = o.h;
    return *this;
  }
  FragileKey& operator=(FragileKey&& o) {
    tickCopy();
    id = o.id;
    h = o.h;
    return *this;
  }
  ~FragileKey() { id = -1; }

  friend bool operator==(const FragileKey& a, const FragileKey& b) { return a.id == b.id; }
};

// A key that copies as plain bytes (so a map holds its entries inline in their parents), its
// hash chosen by the test; and a value whose copies and moves throw on the same countdown as
// the fragile key's. An entry held inline is copied with every node that holds it, so its
// value's copy is where a path copy of such a map can fail, besides the allocations.
struct PlainKey {
  std::int64_t id = 0;
  std::uint64_t h = 0;
  friend bool operator==(const PlainKey& a, const PlainKey& b) { return a.id == b.id; }
};
static_assert(HM::storesInline<PlainKey, int>);

struct FragileValue {
  int v = 0;

  FragileValue(int x) : v(x) {}  // NOLINT: converts as the int values of the other maps do
  FragileValue(const FragileValue& o) : v(o.v) { tickCopy(); }
  FragileValue(FragileValue&& o) : v(o.v) { tickCopy(); }
  FragileValue& operator=(const FragileValue& o) {
    tickCopy();
    v = o.v;
    return *this;
  }
  FragileValue& operator=(FragileValue&& o) {
    tickCopy();
    v = o.v;
    return *this;
  }
  ~FragileValue() { v = -1; }
};

}  // namespace

template <>
struct base::Hashable<PlainKey> {
  static std::int64_t hashWithSalt(std::int64_t s, const PlainKey& k) {
    return base::mixWord(s, k.h);
  }
  static std::int64_t hash(const PlainKey& k) { return static_cast<std::int64_t>(k.h); }
};

template <>
struct base::Hashable<FragileKey> {
  static std::int64_t hashWithSalt(std::int64_t s, const FragileKey& k) {
    return base::mixWord(s, k.h);
  }
  static std::int64_t hash(const FragileKey& k) { return static_cast<std::int64_t>(k.h); }
};

namespace {

using FragileMap = HM::HashMap<FragileKey, int>;
using IntMap = HM::HashMap<std::int64_t, int>;
using SortedModel = std::map<std::int64_t, int>;

// Well spread hashes, so that a map of a few hundred keys has Full and sparse inner nodes.
std::uint64_t spread(std::int64_t id) {
  std::uint64_t z = static_cast<std::uint64_t>(id) * 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  return z ^ (z >> 31);
}
FragileKey fk(std::int64_t id) { return FragileKey(id, spread(id)); }

// ---------------------------------------------------------------------------------------
// Checks.

template <class K, class V>
void expectValid(const HM::HashMap<K, V>& m) {
  EXPECT_TRUE(HM::Debug::valid(m).isValid());
}

std::int64_t idOf(const FragileKey& k) { return k.id; }
std::int64_t idOf(const PlainKey& k) { return k.id; }
std::int64_t idOf(const InlineProbe& k) { return k.id; }
std::int64_t idOf(std::int64_t k) { return k; }
int plainValue(int v) { return v; }
int plainValue(const FragileValue& v) { return v.v; }

template <class K, class V>
SortedModel contents(const HM::HashMap<K, V>& m) {
  SortedModel out;
  for (const auto& e : m) {
    const bool fresh = out.emplace(idOf(e.key), plainValue(e.value.force())).second;
    EXPECT_TRUE(fresh) << "key " << idOf(e.key) << " held twice";
  }
  return out;
}

template <class K, class V>
void expectHolds(const HM::HashMap<K, V>& m, const SortedModel& model) {
  expectValid(m);
  EXPECT_EQ(contents(m), model);
}

// After a failed in-place change: valid, and either the old contents or the new ones.
template <class K, class V>
void expectOldOrNew(const HM::HashMap<K, V>& m, const SortedModel& before,
                    const SortedModel& after) {
  expectValid(m);
  const SortedModel now = contents(m);
  EXPECT_TRUE(now == before || now == after) << "entries lost or changed by a failed change";
}

// ---------------------------------------------------------------------------------------
// The fixture: 300 keys with well spread hashes, and keys 5, 1000, 1001, 1002 sharing one
// full hash (a collision node of four entries) and keys 6 and 1100 another (two entries).

SortedModel baseModel() {
  SortedModel m;
  for (std::int64_t i = 0; i < 300; ++i) m[i] = static_cast<int>(i);
  for (std::int64_t i : {1000, 1001, 1002, 1100}) m[i] = static_cast<int>(i);
  return m;
}
FragileKey fixtureKey(std::int64_t id) {
  if (id >= 1000 && id < 1100) return FragileKey(id, spread(5));
  if (id == 1100) return FragileKey(id, spread(6));
  return fk(id);
}
FragileMap baseMap() {
  FragileMap m;
  for (const auto& [id, v] : baseModel()) m = HM::insert(fixtureKey(id), v, std::move(m));
  return m;
}

// The places an insertion can reach, each with its own way of building new nodes.
struct InsertCase {
  const char* what;
  FragileKey key;
};
std::vector<InsertCase> insertCases() {
  return {
      {"into an empty slot of a sparse node", fk(5000)},
      {"beside a leaf sharing eight fragments", FragileKey(5001, spread(7) ^ (1ULL << 40))},
      {"beside a leaf sharing every fragment but the last",
       FragileKey(5002, spread(8) ^ (1ULL << 63))},
      {"onto a leaf of the same full hash", FragileKey(5003, spread(9))},
      {"into a collision node", FragileKey(5004, spread(5))},
      {"beside a collision node of another hash", FragileKey(5005, spread(5) ^ (1ULL << 61))},
      {"over the key of a leaf", fk(11)},
      {"over an entry of a collision node", FragileKey(1001, spread(5))},
  };
}

struct DeleteCase {
  const char* what;
  std::int64_t id;
};
std::vector<DeleteCase> deleteCases() {
  return {{"a leaf", 12},
          {"an entry of a collision node of four", 1001},
          {"an entry of a collision node of two", 1100},
          {"the other entry of a collision node of two", 6}};
}

const Fault faults[] = {Fault::KeyCopy, Fault::NodeAllocation};

// A persistent operation act() through every fault: after each failure unchanged() checks
// the inputs; the run that goes through must give a map holding `expected`, inputs intact.
template <class Act, class Unchanged>
int persistentUnderFaults(Fault f, Act act, Unchanged unchanged, const SortedModel& expected) {
  return forEachFault(
      f, [] { return 0; }, [&](int) { return act(); }, [&](int) { unchanged(); },
      [&](int, const auto& r) {
        expectHolds(r, expected);
        unchanged();
      });
}

// An in-place change (m = change(std::move(m))) of a map that build() makes and nobody else
// holds, through every fault: a failed change leaves a valid map with the old or the new
// entries, and the same change then runs through on it.
template <class M, class Build, class Change>
int inPlaceUnderFaults(Fault f, Build build, Change change, const SortedModel& before,
                       const SortedModel& after) {
  return forEachFault(
      f, [&] { return std::make_shared<M>(build()); },
      [&](const std::shared_ptr<M>& m) {
        *m = change(std::move(*m));
        return 0;
      },
      [&](const std::shared_ptr<M>& m) {
        expectOldOrNew(*m, before, after);
        *m = change(std::move(*m));
        expectHolds(*m, after);
      },
      [&](const std::shared_ptr<M>& m, int) { expectHolds(*m, after); });
}

// ---------------------------------------------------------------------------------------
// Single insertions and deletions.

TEST(FailureSafety, InsertLeavesItsInputUnchangedOrLosesNothingInPlace) {
  const FragileMap shared = baseMap();
  const SortedModel before = baseModel();
  for (const Fault f : faults) {
    for (const auto& c : insertCases()) {
      SCOPED_TRACE(c.what);
      SortedModel after = before;
      after[c.key.id] = -7;
      EXPECT_GT(persistentUnderFaults(
                    f, [&] { return HM::insert(c.key, -7, shared); },
                    [&] { expectHolds(shared, before); }, after),
                0);
      // Held alone, the map is written in place; a failed insertion leaves it to the caller.
      EXPECT_GT(inPlaceUnderFaults<FragileMap>(
                    f, baseMap, [&](FragileMap&& m) { return HM::insert(c.key, -7, std::move(m)); },
                    before, after),
                0);
    }
  }
}

TEST(FailureSafety, DeleteLeavesItsInputUnchangedOrLosesNothingInPlace) {
  const FragileMap shared = baseMap();
  const SortedModel before = baseModel();
  for (const Fault f : faults) {
    for (const auto& c : deleteCases()) {
      SCOPED_TRACE(c.what);
      SortedModel after = before;
      after.erase(c.id);
      const FragileKey k = fixtureKey(c.id);
      persistentUnderFaults(
          f, [&] { return HM::delete_(k, shared); }, [&] { expectHolds(shared, before); }, after);
      inPlaceUnderFaults<FragileMap>(
          f, baseMap, [&](FragileMap&& m) { return HM::delete_(k, std::move(m)); }, before, after);
    }
  }
}

// With keys whose moves cannot throw, the in-place insertion assigns and appends within
// the nodes it holds; allocation failures must still leave every entry in place.
TEST(FailureSafety, InPlaceInsertOfPlainKeysLosesNothingWhenAllocationFails) {
  SortedModel before;
  for (std::int64_t i = 0; i < 400; ++i) before[i * 7919] = static_cast<int>(i);
  auto build = [&] {
    IntMap m;
    for (const auto& [k, v] : before) m = HM::insert(k, v, std::move(m));
    return m;
  };
  // New keys beside entries (new nodes), into sparse nodes with or without room, and keys
  // already present (assigned in place). Entries held inline need no node of their own, so
  // fewer of these insertions allocate than the keys tried.
  int injected = 0;
  for (std::int64_t i = 0; i < 80; ++i) {
    const std::int64_t k = i * 7919 + (i % 2);
    SortedModel after = before;
    after[k] = -1;
    injected += inPlaceUnderFaults<IntMap>(
        Fault::NodeAllocation, build, [&](IntMap&& m) { return HM::insert(k, -1, std::move(m)); },
        before, after);
  }
  EXPECT_GT(injected, 20);
}

// ---------------------------------------------------------------------------------------
// Entries held inline: keys that copy as plain bytes, values whose copies and moves throw.
// Every path copy copies the entries of the nodes it copies, so a value copy can fail at
// each of them; with values whose moves may throw, the in-place walks copy as well.

using InlineMap = HM::HashMap<PlainKey, FragileValue>;
using PlainInlineMap = HM::HashMap<PlainKey, int>;

PlainKey plainKey(std::int64_t id) {
  if (id >= 1000 && id < 1100) return PlainKey{id, spread(5)};
  if (id == 1100) return PlainKey{id, spread(6)};
  return PlainKey{id, spread(id)};
}
template <class M>
M inlineBase() {
  M m;
  using V = typename M::mapped_type;
  for (const auto& [id, v] : baseModel()) m = HM::insert(plainKey(id), V(v), std::move(m));
  return m;
}

// Where an inline entry meets an insertion: a free fragment, an entry of the same key, an
// entry of another key (it becomes a child: a chain, or a collision node), a collision node.
std::vector<std::pair<const char*, PlainKey>> inlineInsertCases() {
  return {
      {"into an empty slot of a sparse node", PlainKey{5000, spread(5000)}},
      {"beside an entry sharing eight fragments", PlainKey{5001, spread(7) ^ (1ULL << 40)}},
      {"beside an entry sharing every fragment but the last",
       PlainKey{5002, spread(8) ^ (1ULL << 63)}},
      {"onto an entry of the same full hash", PlainKey{5003, spread(9)}},
      {"into a collision node", PlainKey{5004, spread(5)}},
      {"over the key of an entry", plainKey(11)},
      {"over an entry of a collision node", plainKey(1001)},
  };
}

TEST(FailureSafety, InlineEntriesSurviveThrowingValueCopiesAndFailedAllocations) {
  const InlineMap shared = inlineBase<InlineMap>();
  const SortedModel before = baseModel();
  for (const Fault f : faults) {
    for (const auto& [what, k] : inlineInsertCases()) {
      SCOPED_TRACE(what);
      SortedModel after = before;
      after[k.id] = -7;
      EXPECT_GT(persistentUnderFaults(
                    f, [&, k = k] { return HM::insert(k, FragileValue(-7), shared); },
                    [&] { expectHolds(shared, before); }, after),
                0);
      inPlaceUnderFaults<InlineMap>(
          f, inlineBase<InlineMap>,
          [k = k](InlineMap&& m) { return HM::insert(k, FragileValue(-7), std::move(m)); }, before,
          after);
    }
    for (const auto& c : deleteCases()) {
      SCOPED_TRACE(c.what);
      SortedModel after = before;
      after.erase(c.id);
      const PlainKey k = plainKey(c.id);
      EXPECT_GT(persistentUnderFaults(
                    f, [&] { return HM::delete_(k, shared); }, [&] { expectHolds(shared, before); },
                    after),
                0);
      inPlaceUnderFaults<InlineMap>(
          f, inlineBase<InlineMap>, [&](InlineMap&& m) { return HM::delete_(k, std::move(m)); },
          before, after);
    }
  }
}

// An entry that became a chain of nodes beside another and is deleted again: the chain
// comes down to the other entry, inline in the parent, at every point of failure.
TEST(FailureSafety, AChainCollapsingToAnInlineEntryLosesNothing) {
  const PlainKey deep{5001, spread(7) ^ (1ULL << 40)};
  SortedModel before = baseModel();
  before[deep.id] = 1;
  auto build = [&] { return HM::insert(deep, FragileValue(1), inlineBase<InlineMap>()); };
  const InlineMap shared = build();
  const SortedModel after = baseModel();
  for (const Fault f : faults) {
    SCOPED_TRACE(name(f));
    EXPECT_GT(persistentUnderFaults(
                  f, [&] { return HM::delete_(deep, shared); },
                  [&] { expectHolds(shared, before); }, after),
              0);
    inPlaceUnderFaults<InlineMap>(
        f, build, [&](InlineMap&& m) { return HM::delete_(deep, std::move(m)); }, before, after);
  }
}

// With values that move without throwing, the in-place deletion closes slots within the
// nodes it holds; allocation failures must leave every entry in place.
TEST(FailureSafety, InPlaceDeleteOfInlineEntriesLosesNothingWhenAllocationFails) {
  const SortedModel before = baseModel();
  for (const auto& c : deleteCases()) {
    SCOPED_TRACE(c.what);
    SortedModel after = before;
    after.erase(c.id);
    const PlainKey k = plainKey(c.id);
    inPlaceUnderFaults<PlainInlineMap>(
        Fault::NodeAllocation, inlineBase<PlainInlineMap>,
        [&](PlainInlineMap&& m) { return HM::delete_(k, std::move(m)); }, before, after);
  }
}

// ---------------------------------------------------------------------------------------
// Building and merging: the inputs are untouched whatever fails, and nothing is freed
// twice or left behind (the sanitizer build checks the memory).

std::vector<std::pair<FragileKey, int>> pairsOf(const SortedModel& model) {
  std::vector<std::pair<FragileKey, int>> ps;
  for (const auto& [id, v] : model) ps.emplace_back(fixtureKey(id), v);
  return ps;
}

// Each of these builds a map from the fixture's pairs (later pairs repeat some keys).
struct BuildCase {
  const char* what;
  FragileMap (*build)(const std::vector<std::pair<FragileKey, int>>&);
};

SortedModel buildModel() {
  SortedModel m = baseModel();
  for (std::int64_t id : {3, 1002}) m[id] = 2 * m[id] + 1;
  return m;
}
std::vector<std::pair<FragileKey, int>> buildPairs() {
  auto ps = pairsOf(baseModel());
  // Repeated keys: with "later wins" they get 2v + 1, with (+) they get v + (v + 1).
  for (std::int64_t id : {3, 1002}) ps.emplace_back(fixtureKey(id), 2 * static_cast<int>(id) + 1);
  return ps;
}
SortedModel buildWithModel() {
  SortedModel m = baseModel();
  for (std::int64_t id : {3, 1002}) m[id] = 3 * m[id] + 1;
  return m;
}

TEST(FailureSafety, BuildingFromPairsThrowsCleanlyAndThenBuildsTheMap) {
  const auto pairs = buildPairs();
  const std::vector<
      std::pair<std::string, std::pair<FragileMap (*)(decltype(pairs)&), SortedModel>>>
      cases = {
          {"fromList",
           {[](decltype(pairs)& ps) { return HM::fromList<FragileKey, int>(ps); }, buildModel()}},
          {"fromListWith",
           {[](decltype(pairs)& ps) {
              return HM::fromListWith<FragileKey, int>([](int a, int b) { return a + b; }, ps);
            },
            buildWithModel()}},
          {"strict fromList",
           {[](decltype(pairs)& ps) { return HM::Strict::fromList<FragileKey, int>(ps); },
            buildModel()}},
          {"strict fromListWith",
           {[](decltype(pairs)& ps) {
              return HM::Strict::fromListWith<FragileKey, int>([](int a, int b) { return a + b; },
                                                               ps);
            },
            buildWithModel()}},
      };
  for (const Fault f : faults) {
    for (const auto& [what, c] : cases) {
      SCOPED_TRACE(what);
      const auto& [build, expected] = c;
      const int n = persistentUnderFaults(
          f, [&] { return build(pairs); }, [] {}, expected);
      EXPECT_GT(n, 0);
    }
  }
}

TEST(FailureSafety, SetFromListThrowsCleanlyAndThenBuildsTheSet) {
  std::vector<FragileKey> xs;
  for (const auto& [id, v] : baseModel()) xs.push_back(fixtureKey(id));
  xs.push_back(fixtureKey(1001));
  for (const Fault f : faults) {
    const int n = forEachFault(
        f, [] { return 0; }, [&](int) { return HS::fromList<FragileKey>(xs); }, [](int) {},
        [&](int, const HS::HashSet<FragileKey>& s) {
          expectValid(s.asMap);
          EXPECT_EQ(HM::size(s.asMap), static_cast<std::int64_t>(xs.size()) - 1);
          for (const FragileKey& x : xs) EXPECT_TRUE(HS::member(x, s)) << x.id;
        });
    EXPECT_GT(n, 0);
  }
}

// fromList of keys held inline sorts its pairs into the trie at once, a batch at a time,
// each batch merged into the map the batches before it built: a failing node allocation or
// key hash or equality at any point of any merge throws, frees what was built (the
// sanitizer build checks), and leaves the pairs as they were.
TEST(FailureSafety, FromListInBatchesThrowsCleanlyAndThenBuildsTheMap) {
  static_assert(HM::storesInline<InlineProbe, int>);
  std::vector<std::pair<InlineProbe, int>> pairs;
  for (const auto& [k, v] : buildPairs()) pairs.emplace_back(InlineProbe{k.id, k.h}, v);
  const auto original = pairs;
  const auto unchanged = [&] {
    ASSERT_EQ(pairs.size(), original.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].first.id, original[i].first.id);
      EXPECT_EQ(pairs[i].second, original[i].second);
    }
  };
  for (const std::size_t batch : {std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
    for (const Fault f : {Fault::KeyProbe, Fault::NodeAllocation}) {
      SCOPED_TRACE("batches of " + std::to_string(batch));
      const int n = persistentUnderFaults(
          f, [&] { return HM::detail::fromListAtOnce<InlineProbe, int>(pairs, batch); }, unchanged,
          buildModel());
      EXPECT_GT(n, 0);
    }
  }
  const auto m = HM::fromList<InlineProbe, int>(pairs);
  expectHolds(m, buildModel());
}

// Each binary operation of `cases` on (left, right) through every fault of fs: after each
// failure the inputs hold what their models say, and the run that goes through gives the
// case's model, the inputs still intact.
template <class M>
using BinaryCases =
    std::vector<std::pair<std::string, std::pair<M (*)(const M&, const M&), SortedModel>>>;
template <class M>
void expectBinaryOpsUnderFaults(std::span<const Fault> fs, const BinaryCases<M>& cases,
                                const M& left, const SortedModel& leftModel, const M& right,
                                const SortedModel& rightModel) {
  for (const Fault f : fs) {
    for (const auto& [what, c] : cases) {
      SCOPED_TRACE(what);
      const auto& [op, expected] = c;
      const int n = persistentUnderFaults(
          f, [&] { return op(left, right); },
          [&] {
            expectHolds(left, leftModel);
            expectHolds(right, rightModel);
          },
          expected);
      EXPECT_GT(n, 0);
    }
  }
}

TEST(FailureSafety, UnionAndDifferenceLeaveTheirInputsUnchanged) {
  // The left map: the fixture. The right map: every third key of it with other values, plus
  // keys of its own, some of them joining the fixture's collision nodes.
  const FragileMap left = baseMap();
  const SortedModel leftModel = baseModel();
  SortedModel rightModel;
  for (const auto& [id, v] : leftModel)
    if (id % 3 == 0) rightModel[id] = -v;
  for (std::int64_t id = 300; id < 360; ++id) rightModel[id] = static_cast<int>(id);
  rightModel[1050] = 1050;  // joins the collision of key 5
  FragileMap right;
  for (const auto& [id, v] : rightModel) right = HM::insert(fixtureKey(id), v, std::move(right));

  SortedModel unionModel = rightModel;
  for (const auto& [id, v] : leftModel) unionModel[id] = v;
  SortedModel differenceModel;
  for (const auto& [id, v] : leftModel)
    if (!rightModel.count(id)) differenceModel[id] = v;

  const std::vector<std::pair<
      std::string, std::pair<FragileMap (*)(const FragileMap&, const FragileMap&), SortedModel>>>
      cases = {
          {"union",
           {[](const FragileMap& a, const FragileMap& b) { return HM::union_(a, b); }, unionModel}},
          {"difference",
           {[](const FragileMap& a, const FragileMap& b) { return HM::difference(a, b); },
            differenceModel}},
      };
  expectBinaryOpsUnderFaults(faults, cases, left, leftModel, right, rightModel);
}

// Union, intersection and difference of maps whose entries are held inline, and filtering the
// left one: pairs of one key (the left entry copied, or combined), entries of one side, an entry
// beside a subtree of the other side, two entries that become a subtree of both (under shared
// fragments), entries joining a collision node, subtrees that come down to one entry handed up to
// the parent. With values whose copies throw, and with plain values (entries copied as bytes, where
// only allocations fail).
PlainKey unionRightKey(std::int64_t id) {
  if (id == 5001) return PlainKey{id, spread(7) ^ (1ULL << 40)};  // shares 8 fragments with 7
  if (id == 5002) return PlainKey{id, spread(8) ^ (1ULL << 63)};  // all but the last with 8
  return plainKey(id);
}
template <class M>
void expectInlineMergesLeaveInputsUnchanged(std::span<const Fault> faultsToTry) {
  using V = typename M::mapped_type;
  const M left = inlineBase<M>();
  const SortedModel leftModel = baseModel();
  SortedModel rightModel;
  for (const auto& [id, v] : leftModel)
    if (id % 3 == 0) rightModel[id] = -v;
  for (std::int64_t id = 300; id < 360; ++id) rightModel[id] = static_cast<int>(id);
  for (std::int64_t id : {1050, 5001, 5002}) rightModel[id] = static_cast<int>(id);
  M right;
  for (const auto& [id, v] : rightModel)
    right = HM::insert(unionRightKey(id), V(v), std::move(right));

  SortedModel unionModel = rightModel;
  for (const auto& [id, v] : leftModel) unionModel[id] = v;
  SortedModel unionWithModel = unionModel;
  for (const auto& [id, v] : leftModel)
    if (rightModel.count(id)) unionWithModel[id] = 10 * v + rightModel.at(id);
  SortedModel filterModel, mapMaybeModel;
  for (const auto& [id, v] : leftModel) {
    if (v % 5 != 0) filterModel[id] = v;
    if (v % 7 != 0) mapMaybeModel[id] = 3 * v;
  }
  SortedModel intersectionModel, intersectionWithModel, differenceModel, differenceWithModel;
  for (const auto& [id, v] : leftModel) {
    if (!rightModel.count(id)) {
      differenceModel[id] = differenceWithModel[id] = v;
      continue;
    }
    const int w = rightModel.at(id);
    intersectionModel[id] = v;
    intersectionWithModel[id] = 10 * v + w;
    if ((v + w) % 4 != 0) differenceWithModel[id] = 10 * v + w;
  }

  const BinaryCases<M> cases = {
      {"union", {[](const M& a, const M& b) { return HM::union_(a, b); }, unionModel}},
      {"unionWith",
       {[](const M& a, const M& b) {
          return HM::unionWith(
              [](const V& x, const V& y) { return V(10 * plainValue(x) + plainValue(y)); }, a, b);
        },
        unionWithModel}},
      {"intersection",
       {[](const M& a, const M& b) { return HM::intersection(a, b); }, intersectionModel}},
      {"intersectionWith",
       {[](const M& a, const M& b) {
          return HM::intersectionWith(
              [](const V& x, const V& y) { return V(10 * plainValue(x) + plainValue(y)); }, a, b);
        },
        intersectionWithModel}},
      {"difference",
       {[](const M& a, const M& b) { return HM::difference(a, b); }, differenceModel}},
      {"differenceWith",
       {[](const M& a, const M& b) {
          return HM::differenceWith(
              [](const V& x, const V& y) -> std::optional<V> {
                const int sum = plainValue(x) + plainValue(y);
                if (sum % 4 == 0) return std::nullopt;
                return V(10 * plainValue(x) + plainValue(y));
              },
              a, b);
        },
        differenceWithModel}},
      {"filter",
       {[](const M& a, const M&) {
          return HM::filter([](const V& x) { return plainValue(x) % 5 != 0; }, a);
        },
        filterModel}},
      {"mapMaybe",
       {[](const M& a, const M&) {
          return HM::mapMaybe(
              [](const V& x) -> std::optional<V> {
                if (plainValue(x) % 7 == 0) return std::nullopt;
                return V(3 * plainValue(x));
              },
              a);
        },
        mapMaybeModel}},
  };
  expectBinaryOpsUnderFaults(faultsToTry, cases, left, leftModel, right, rightModel);
}

TEST(FailureSafety, MergesOfInlineEntriesLeaveTheirInputsUnchanged) {
  {
    SCOPED_TRACE("values whose copies throw");
    expectInlineMergesLeaveInputsUnchanged<InlineMap>(faults);
  }
  {
    SCOPED_TRACE("plain values");
    const Fault allocations[] = {Fault::NodeAllocation};
    expectInlineMergesLeaveInputsUnchanged<PlainInlineMap>(allocations);
  }
}

// ---------------------------------------------------------------------------------------
// Random sequences of in-place insertions and deletions, each with a fault at a random
// opportunity (or none), against a model that follows only the changes that ran through.

QX_PROPERTY(FailureSafety, InPlaceChangesUnderFaultsKeepEveryEntry) {
  struct Step {
    bool insert;
    int id;
    bool keyFault;
    int at;  // fault opportunity; negative: no fault
  };
  const auto steps = *rc::gen::container<std::vector<Step>>(rc::gen::construct<Step>(
      rc::gen::weightedOneOf<bool>({{3, rc::gen::just(true)}, {1, rc::gen::just(false)}}),
      rc::gen::inRange(0, 120), rc::gen::arbitrary<bool>(), rc::gen::inRange(-4, 6)));
  // Ids share hash fragments and full hashes often: hash = id / 3 spread over few bits.
  auto keyOf = [](int id) {
    const auto g = static_cast<std::uint64_t>(id / 3);
    return FragileKey(id, (g & 7) | ((g >> 3) << 35));
  };
  FragileMap m;
  SortedModel model;
  for (const Step& s : steps) {
    const Fault f = s.keyFault ? Fault::KeyCopy : Fault::NodeAllocation;
    SortedModel after = model;
    if (s.insert)
      after[s.id] = s.id;
    else
      after.erase(s.id);
    if (s.at >= 0) arm(f, s.at);
    bool threw = false;
    try {
      if (s.insert)
        m = HM::insert(keyOf(s.id), s.id, std::move(m));
      else
        m = HM::delete_(keyOf(s.id), std::move(m));
    } catch (const KeyCopyFailed&) {
      threw = true;
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    disarm(f);
    RC_ASSERT(HM::Debug::valid(m).isValid());
    SortedModel now;
    for (const auto& e : m) now[e.key.id] = e.value.force();
    if (threw)
      RC_ASSERT(now == model || now == after);
    else
      RC_ASSERT(now == after);
    model = now;
  }
}

}  // namespace
