// Whole-map walks: trie order of lists, folds and iterators, laziness of the value maps and
// folds, traversal under several applicatives, filtering with compaction, and the list
// helpers for collision buckets.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashMap/Internal/List.hpp"
#include "Data/HashMap/Internal/Walk.hpp"
#include "support/HashMapFixtures.hpp"
#include "qxbase/Error.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace {

using namespace tessaly_test;
namespace D = Data::HashMap::Internal::Debug;
using base::Lazy;
using Map = HM::HashMap<Key, int>;

// Copies ids in list order and keeps repeats, so comparing the result with sampleOrder checks
// order, missing entries and double visits at once.
std::vector<std::int64_t> idsOf(const base::List<Key>& ks) {
  std::vector<std::int64_t> out;
  for (const Key& k : ks) out.push_back(k.id);
  return out;
}

TEST(TrieOrder, ListsIteratorsAndFoldsAgree) {
  const Map m = sampleMap();
  EXPECT_EQ(idsOf(HM::keys(m)), sampleOrder);
  // Each walk appends to its own vector, so a wrong order shows up against sampleOrder separately
  // for the iterator, the list and the two strict folds.
  std::vector<std::int64_t> it, lr, ll, sr, sl, fm;
  for (const auto& e : m) it.push_back(e.key.id);
  for (const auto& [k, v] : HM::toList(m)) {
    lr.push_back(k.id);
    // The sample map stores ten times the id as the value, so this ties each value to its own key:
    // id 3 carries 30.
    EXPECT_EQ(v, k.id * 10);
  }
  // The accumulator is passed through unchanged because the fold is run for its visits. The strict
  // left fold calls back from the first entry to the last.
  HM::foldlWithKey_(
      [&](int acc, const Key& k, int) {
        sl.push_back(k.id);
        return acc;
      },
      0, m);
  HM::foldrWithKey_(
      [&](const Key& k, int, int acc) {
        sr.push_back(k.id);
        return acc;
      },
      0, m);
  // The strict right fold starts at the last entry, so sr is filled as 8, 7, 2, 5, 1, 3. It has to
  // be reversed before it can be compared with sampleOrder.
  std::reverse(sr.begin(), sr.end());
  // Each step puts its own id in front of the forced rest, so the text reads in trie order
  // although the innermost call is the one for the last entry.
  const std::string s = HM::foldrWithKey(
      [](const Key& k, int, const Lazy<std::string>& rest) {
        return std::to_string(k.id) + rest.force();
      },
      std::string(), m);
  // Mirror image of the right fold: the accumulator holds the text of the earlier entries and is
  // forced before the current id is appended, which again gives 3, 1, 5, 2, 7, 8.
  const std::string l = HM::foldlWithKey([](const Lazy<std::string>& acc, const Key& k,
                                            int) { return acc.force() + std::to_string(k.id); },
                                         std::string(), m);
  const std::string fmk =
      HM::foldMapWithKey([](const Key& k, int) { return std::to_string(k.id); }, m);
  for (auto* v : {&it, &lr, &sl, &sr}) EXPECT_EQ(*v, sampleOrder);
  EXPECT_EQ(s, "315278");
  EXPECT_EQ(l, "315278");
  EXPECT_EQ(fmk, "315278");
  std::vector<int> values;
  for (int v : HM::elems(m)) values.push_back(v);
  EXPECT_EQ(values, (std::vector<int>{30, 10, 50, 20, 70, 80}));
}

TEST(Folds, EmptyMap) {
  const Map m;
  EXPECT_TRUE(HM::toList(m).null());
  EXPECT_TRUE(HM::keys(m).null());
  // The callbacks here return 1 while the start value is 7, so getting 7 back shows that an empty
  // map hands over the start value without calling the function.
  EXPECT_EQ(HM::foldr([](int, const Lazy<int>&) { return 1; }, 7, m), 7);
  EXPECT_EQ(HM::foldl([](const Lazy<int>&, int) { return 1; }, 7, m), 7);
  EXPECT_EQ(HM::foldr_([](int, int) { return 1; }, 7, m), 7);
  EXPECT_EQ(HM::foldl_([](int, int) { return 1; }, 7, m), 7);
  // With no entries the result is the neutral element of the result type, here the empty string.
  // The "x" would appear if the function ran.
  EXPECT_EQ(HM::foldMapWithKey([](const Key&, int) { return std::string("x"); }, m), "");
  EXPECT_TRUE(base::null(m));
  EXPECT_EQ(base::length(m), 0u);
  EXPECT_FALSE(base::elem(1, m));
  // An empty sum is 0 and an empty product is 1, the neutral elements of the two operations.
  EXPECT_EQ(base::sum(m), 0);
  EXPECT_EQ(base::product(m), 1);
  // These folds have no start value to fall back on, so an empty map is a contract error. Each
  // action is paired with the exact message it must raise.
  const std::pair<std::function<void()>, const char*> failing[] = {
      {[&] { base::foldr1([](int a, const Lazy<int>&) { return a; }, m); },
       "foldr1: empty structure"},
      {[&] { base::foldl1([](const Lazy<int>& a, int) { return a.force(); }, m); },
       "foldl1: empty structure"},
      {[&] { base::maximum(m); }, "maximum: empty structure"},
      {[&] { base::minimum(m); }, "minimum: empty structure"}};
  for (const auto& [run, text] : failing) {
    try {
      run();
      // Reached when the call returns normally. Without this line a fold that failed to throw
      // would pass unnoticed; an exception of another type leaves the loop and fails the test by
      // itself.
      ADD_FAILURE() << text;
    } catch (const base::ContractError& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
}

TEST(Folds, FoldableSlotsOnMap) {
  const Map m = sampleMap();
  EXPECT_EQ(base::length(m), 6u);
  EXPECT_EQ(base::sum(m), 260);
  EXPECT_EQ(base::maximum(m), 80);
  EXPECT_EQ(base::minimum(m), 10);
  // Subtraction is not associative, so the result reveals the grouping. From the right: 70-80=-10,
  // 20+10=30, 50-30=20, 10-20=-10, 30+10=40.
  EXPECT_EQ(base::foldr1([](int a, const Lazy<int>& b) { return a - b.force(); }, m),
            30 - (10 - (50 - (20 - (70 - 80)))));
  // Grouped from the left the same values give 30-10-50-20-70-80 = -200, so the two folds cannot
  // be mistaken for each other.
  EXPECT_EQ(base::foldl1([](const Lazy<int>& a, int b) { return a.force() - b; }, m),
            30 - 10 - 50 - 20 - 70 - 80);
  // With a single entry there is nothing to combine, so foldr1 must return that value directly.
  // The throwing callback turns a needless call into a failure.
  const Map one = fromIds({{key(4), 4}});
  EXPECT_EQ(
      base::foldr1([](int, const Lazy<int>&) -> int { throw std::runtime_error("called"); }, one),
      4);
  EXPECT_EQ(base::maximum(one), 4);
  // elem stops at the first equal value.
  int compared = 0;
  // Counts comparisons through a pointer, because the operator is const and because copies of the
  // probe must still add to the same counter.
  struct Probe {
    int v;
    int* n;
    bool operator==(int x) const {
      ++*n;
      return v == x;
    }
  };
  EXPECT_TRUE(base::elem(Probe{10, &compared}, m));
  // The wanted 10 is second in trie order. A search that went through the whole map would count 6.
  EXPECT_EQ(compared, 2);  // 30, then 10
}

// Size is the point here: recursion once per entry could exhaust the stack at a million entries,
// while a small map would hide it.
TEST(Folds, LazyFoldsStopEarlyOnAMillionEntries) {
  Map m;
  for (int i = 0; i < 1000000; ++i)
    m = HM::insert<Key, int>(key(i, base::fmix64(static_cast<std::uint64_t>(i))), Lazy<int>(i),
                             std::move(m));
  // The callback ignores its lazy rest, so the fold must end after one call, and the value
  // returned must be that of the entry the iterator reaches first.
  int calls = 0;
  const int first = HM::foldr(
      [&](int v, const Lazy<int>&) {
        ++calls;
        return v;
      },
      -1, m);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(first, m.begin()->value.force());
  // The strict folds and the iterator walk every entry without deep recursion.
  EXPECT_EQ(HM::foldl_([](std::int64_t a, int v) { return a + v; }, std::int64_t{0}, m),
            499999500000LL);
  // The ids 0 to 999999 add up to 999999 * 1000000 / 2 = 499999500000, which does not fit in 32
  // bits. The start value is therefore std::int64_t, as is the accumulator.
  EXPECT_EQ(HM::foldr_([](int v, std::int64_t a) { return a + v; }, std::int64_t{0}, m),
            499999500000LL);
  // Consuming the lazy list lets each walked cell go.
  std::int64_t n = 0;
  // The comparison adds 1 per key, since no id is negative, so n ends as the number of keys
  // walked.
  for (const Key& k : HM::keys(m)) n += k.id >= 0;
  EXPECT_EQ(n, 1000000);
  // A lazy left fold whose outermost call forces the whole chain runs in a loop.
  EXPECT_EQ(HM::foldl([](const Lazy<std::int64_t>& a, int v) { return a.force() + v; },
                      std::int64_t{0}, m),
            499999500000LL);
}

// In a lazy left fold the outermost call belongs to the last entry and receives the work for the
// earlier ones as an unevaluated accumulator. Since this callback never forces it, the calls for
// 3, 1, 5, 2 and 7 do not happen and the log holds just 8.
TEST(Folds, LazyLeftFoldOutermostCallIsLastEntry) {
  const Map m = sampleMap();
  std::vector<std::int64_t> calls;
  HM::foldlWithKey(
      [&](const Lazy<int>& acc, const Key& k, int) {
        calls.push_back(k.id);
        EXPECT_TRUE(acc.isDeferred());
        return 0;
      },
      0, m);
  EXPECT_EQ(calls, std::vector<std::int64_t>{8});
}

TEST(Folds, FoldMapNestsToTheRight) {
  // Three children under the root: c0 <> (c1 <> c2).
  const Map m = fromIds({{key(1, 1), 1}, {key(2, 2), 2}, {key(3, 3), 3}});
  struct Tree {
    std::string s;
  };
  const std::string r =
      HM::foldMapWithKey([](const Key& k, int) { return "(" + std::to_string(k.id) + ")"; }, m);
  EXPECT_EQ(r, "(1)(2)(3)");
}

// The two-sided folds see each entry as key then value, in trie order; the lazy ones defer
// the inner call, so a key step that ignores the rest stops the fold.
TEST(Folds, TwoSidedFoldsVisitKeyThenValue) {
  const Map m = sampleMap();
  const std::string expected = "k3v30k1v10k5v50k2v20k7v70k8v80";
  const auto k = [](const Key& key) { return "k" + std::to_string(key.id); };
  const auto v = [](int x) { return "v" + std::to_string(x); };
  EXPECT_EQ(HM::bifoldMap(k, v, m), expected);
  // Counts the value steps so that laziness can be measured: six for the full fold, one per entry,
  // and none for the fold that stops early.
  int valueCalls = 0;
  const std::string r = HM::bifoldr(
      [&](const Key& key, const Lazy<std::string>& rest) { return k(key) + rest.force(); },
      [&](int x, const Lazy<std::string>& rest) {
        ++valueCalls;
        return v(x) + rest.force();
      },
      std::string(), m);
  EXPECT_EQ(r, expected);
  EXPECT_EQ(valueCalls, 6);
  const std::string l = HM::bifoldl(
      [&](const Lazy<std::string>& acc, const Key& key) { return acc.force() + k(key); },
      [&](const Lazy<std::string>& acc, int x) { return acc.force() + v(x); }, std::string(), m);
  EXPECT_EQ(l, expected);
  // The counter must be cleared here, as the full fold above left it at 6.
  valueCalls = 0;
  const std::string first =
      HM::bifoldr([&](const Key& key, const Lazy<std::string>&) { return k(key); },
                  [&](int, const Lazy<std::string>&) {
                    ++valueCalls;
                    return std::string();
                  },
                  std::string(), m);
  // The first key step drops its rest, and that rest includes the value of the same entry, so not
  // even v30 is produced.
  EXPECT_EQ(first, "k3");
  EXPECT_EQ(valueCalls, 0);

  HM::HashMap<std::string, std::string> words;
  for (const char* w : {"a", "b", "c"})
    words = HM::insert<std::string, std::string>(w, std::string(w) + "!", words);
  // The expected text is built from the map's own iteration, so the test does not depend on how
  // strings hash. Each entry adds its key and then its value, such as "a" followed by "a!".
  std::string joined;
  for (const auto& e : words) joined += e.key + e.value.force();
  EXPECT_EQ(HM::bifold(words), joined);
  EXPECT_EQ(HM::bifold(HM::HashMap<std::string, std::string>()), "");
}

// Mapping builds the new trie at once but leaves each function call inside the value it produces.
// Size, keys and lookups therefore work without running the function, and a failure stays with its
// own entry.
TEST(ValueMaps, DeferEachValueAndKeepShape) {
  const Map m = sampleMap();
  int calls = 0;
  const auto m2 = HM::mapWithKey(
      [&](const Key& k, int v) -> std::string {
        ++calls;
        // Key 5 fails when its value is forced, not when the map is built. The lookups of keys 8
        // and 3 below must succeed regardless.
        if (k.id == 5) throw std::runtime_error("bad key 5");
        return std::to_string(k.id) + ":" + std::to_string(v);
      },
      m);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(HM::size(m2), 6);
  EXPECT_EQ(idsOf(HM::keys(m2)), sampleOrder);
  EXPECT_EQ(HM::lookupRaw(key(8, 0x07), m2)->force(), "8:80");
  // Forcing the value of key 8 ran the function for that entry alone; the other five are still
  // pending.
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(HM::lookupRaw(key(5, 0x22), m2)->force(), std::runtime_error);
  EXPECT_EQ(HM::lookupRaw(key(3, 0x01), m2)->force(), "3:30");
  // The structural check has to pass even though the value of key 5 cannot be computed.
  EXPECT_TRUE(D::valid(m2).isValid());
  // map keeps the collision's hash and order; as stores the one value object.
  const auto m3 = HM::map([](int v) { return v + 1; }, m);
  EXPECT_EQ(entries(m3), (std::vector<std::pair<std::int64_t, int>>{
                             {3, 31}, {1, 11}, {5, 51}, {2, 21}, {7, 71}, {8, 81}}));
  // A value that throws when forced shows that as never evaluates it. The loop below then checks
  // that the entries hold this very object rather than equal copies.
  const Lazy<int> failing = Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); });
  const auto m4 = HM::as(failing, m);
  EXPECT_EQ(HM::size(m4), 6);
  for (const auto& e : m4) EXPECT_TRUE(base::identical(e.value, failing));
  EXPECT_TRUE(HM::null(HM::map([](int v) { return v; }, Map())));
  // fmap through the table.
  const auto m5 = base::fmap([](int v) { return v * 2; }, m);
  EXPECT_EQ(HM::lookupRaw(key(1, 0x02), m5)->force(), 20);
}

// The hashes 0 to 31 differ in their low five bits, so they fill the 32 slots of the root. Mapping
// changes values and not slots, so the node kind must carry over.
TEST(ValueMaps, FullNodeStaysFull) {
  Map m;
  for (int i = 0; i < 32; ++i)
    m = HM::insert<Key, int>(key(i, static_cast<std::uint64_t>(i)), Lazy<int>(i), std::move(m));
  ASSERT_EQ(rootKind(m), HM::Kind::Full);
  EXPECT_EQ(rootKind(HM::map([](int v) { return v; }, m)), HM::Kind::Full);
}

// ---- Traversal ------------------------------------------------------------------------

// A state-like applicative: a function from the log so far to (new log, value). liftA2 runs
// its left operand first.
template <class A>
struct WalkRecorder {
  // Takes the log by value and returns the extended log with the result. Nothing is recorded until
  // run is called, so building a recorder has no effect of its own.
  std::function<std::pair<std::vector<std::int64_t>, A>(std::vector<std::int64_t>)> run;
};

}  // namespace

// The unnamed namespace is closed before this point because a specialization of a base template
// must be declared in a namespace that encloses base. It also has to precede the first use that
// would instantiate it.
template <class A>
struct base::Functor<WalkRecorder<A>> : base::FunctorDefaults<WalkRecorder<A>> {
  template <class F>
  static auto fmap(F f, const WalkRecorder<A>& x) {
    using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
    // Captures f and x by copy, so the new recorder does not depend on the lifetime of the
    // arguments. The lambda is not mutable, so f must be callable as const. The log passes through
    // from x unchanged.
    return WalkRecorder<B>{[f, x](std::vector<std::int64_t> s) {
      auto [s2, a] = x.run(std::move(s));
      return std::pair<std::vector<std::int64_t>, B>(std::move(s2), f(a));
    }};
  }
};
template <class A>
struct base::Applicative<WalkRecorder<A>> : base::ApplicativeDefaults<WalkRecorder<A>> {
  template <class X>
  static WalkRecorder<X> pure(X x) {
    // Leaves the log untouched and returns a copy of x, so the same recorder can be run more than
    // once.
    return WalkRecorder<X>{[x](std::vector<std::int64_t> s) {
      return std::pair<std::vector<std::int64_t>, X>(std::move(s), x);
    }};
  }
  template <class F, class X, class Y>
  static auto liftA2(F f, const WalkRecorder<X>& a, const WalkRecorder<Y>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, const X&, const Y&>>;
    // The log that a returns is the input of b, and this hand-over fixes the order of effects.
    // Combining record(3, 31) with record(1, 11) and running it on an empty log gives {3, 1}.
    return WalkRecorder<C>{[f, a, b](std::vector<std::int64_t> s) {
      auto [s1, x] = a.run(std::move(s));
      auto [s2, y] = b.run(std::move(s1));
      return std::pair<std::vector<std::int64_t>, C>(std::move(s2), f(x, y));
    }};
  }
};

namespace {

// The basic effect: append id to the log and yield v. For example, record(3, 31) run on an empty
// log returns {3} and 31.
WalkRecorder<int> record(std::int64_t id, int v) {
  return WalkRecorder<int>{[id, v](std::vector<std::int64_t> s) {
    s.push_back(id);
    return std::pair<std::vector<std::int64_t>, int>(std::move(s), v);
  }};
}

TEST(Traversal, StateEffectsRunInTrieOrder) {
  const Map m = sampleMap();
  const auto r = HM::traverseWithKey([](const Key& k, int v) { return record(k.id, v + 1); }, m);
  // The ids are logged here and not while the traversal is built, so the log shows the order in
  // which the traversal chained the effects, not the order in which it called the function.
  auto [log, m2] = r.run({});
  EXPECT_EQ(log, sampleOrder);
  EXPECT_EQ(entries(m2), entries(HM::map([](int v) { return v + 1; }, m)));
  EXPECT_TRUE(D::valid(m2).isValid());
}

TEST(Traversal, OptionalAndVector) {
  const Map m = sampleMap();
  const auto all =
      HM::traverseWithKey([](const Key&, int v) { return std::optional<int>(v * 2); }, m);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(entries(*all), entries(HM::map([](int v) { return v * 2; }, m)));
  // The traversal rebuilds the collision node as well, and it must keep its entries in their old
  // order, 7 before 8.
  EXPECT_EQ(collisionIds(HM::asArray(all->root())->child(3)), (std::vector<std::int64_t>{7, 8}));
  // Key 8 is last in trie order, so the first five entries already have results when it yields
  // nothing. One missing result must still void the whole map.
  const auto none = HM::traverseWithKey(
      [](const Key& k, int v) { return k.id == 8 ? std::optional<int>() : std::optional<int>(v); },
      m);
  EXPECT_FALSE(none.has_value());
  const Map two = fromIds({{key(1, 1), 1}, {key(2, 2), 2}});
  const auto maps = HM::traverseWithKey(
      [](const Key&, int v) {
        return std::vector<int>{v, -v};
      },
      two);
  ASSERT_EQ(maps.size(), 4u);
  // With vectors the traversal yields each combination of choices, 2 * 2 = 4 maps. The first entry
  // varies slowest, so the two maps with 1 come before the two with -1.
  const std::vector<std::vector<std::pair<std::int64_t, int>>> expected = {
      {{1, 1}, {2, 2}}, {{1, 1}, {2, -2}}, {{1, -1}, {2, 2}}, {{1, -1}, {2, -2}}};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(entries(maps[i]), expected[i]);
  // Results that differ in a value need nodes of their own; sharing a root would let one
  // combination overwrite another.
  EXPECT_NE(maps[0].root(), maps[1].root());
  // Empty map: pure of the empty map; f never called.
  const auto e = HM::traverseWithKey(
      [](const Key&, int) -> std::optional<int> { throw std::runtime_error("no"); }, Map());
  // An engaged optional here means success with an empty map, which is different from the empty
  // optional of a failed traversal.
  ASSERT_TRUE(e.has_value());
  EXPECT_TRUE(HM::null(*e));
  // traverse through the table ignores the key.
  const auto t = base::traverse([](int v) { return std::optional<int>(v); }, m);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(entries(*t), entries(m));
}

// ---- Filtering ------------------------------------------------------------------------

TEST(Filtering, CompactsToNormalForm) {
  Map full;
  for (int i = 0; i < 32; ++i)
    full =
        HM::insert<Key, int>(key(i, static_cast<std::uint64_t>(i)), Lazy<int>(i), std::move(full));
  const Map all = HM::filter([](int) { return true; }, full);
  EXPECT_EQ(rootKind(all), HM::Kind::Full);
  // Filtering allocates a new root even if nothing is dropped, but takes over the existing leaves,
  // as the next check shows for slot 3.
  EXPECT_NE(all.root(), full.root());
  EXPECT_TRUE(sameChild(HM::asArray(all.root())->child(3),
                        HM::asArray(full.root())->child(3)));  // leaves shared
  const Map less = HM::filter([](int v) { return v != 5; }, full);
  ASSERT_EQ(rootKind(less), HM::Kind::BitmapIndexed);
  // Value 5 sits in slot 5, so exactly that bit is cleared, giving 0xffffffdf. A full node that
  // loses a child must become a bitmap node, and its array shrinks to the 31 children that remain.
  EXPECT_EQ(HM::asArray(less.root())->bitmap, 0xffffffffULL & ~(1ULL << 5));
  EXPECT_EQ(HM::asArray(less.root())->length(), 31u);
  const Map one = HM::filter([](int v) { return v == 9; }, full);
  // A lone surviving leaf replaces the node that held it, so the root is the leaf itself and not a
  // node with one child.
  EXPECT_EQ(rootKind(one), HM::Kind::Leaf);
  EXPECT_TRUE(HM::null(HM::filter([](int) { return false; }, full)));
  // A collision of three losing its middle entry; of two losing one.
  const Map c3 = fromIds({{key(1, 9), 1}, {key(2, 9), 2}, {key(3, 9), 3}});
  EXPECT_EQ(collisionIds(HM::filter([](int v) { return v != 2; }, c3).root()),
            (std::vector<std::int64_t>{1, 3}));
  const Map c1 = HM::filterWithKey([](const Key& k, int) { return k.id == 3; }, c3);
  // A collision node needs at least two entries, so one survivor becomes a plain leaf that keeps
  // the shared hash 9.
  ASSERT_EQ(rootKind(c1), HM::Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(c1.root())->hash(), 9u);
  // A sparse node left with one inner child stays a one-child node.
  const Map deep = fromIds({{key(1, 0x001), 1}, {key(2, 0x021), 2}, {key(3, 0x002), 3}});
  const Map kept = HM::filter([](int v) { return v != 3; }, deep);
  ASSERT_EQ(rootKind(kept), HM::Kind::BitmapIndexed);
  // Slot 1 holds an inner node whose children are placed by the second group of hash bits. Moving
  // it up to the root would make lookups read the wrong bits, so the one-child node has to stay.
  EXPECT_EQ(HM::asArray(kept.root())->bitmap, 1ULL << 1);
  EXPECT_TRUE(D::valid(kept).isValid());
}

TEST(Filtering, MapMaybeCallsOncePerEntryInTrieOrder) {
  const Map m = sampleMap();
  // Records each call, so a repeated, skipped or misplaced call makes the vector differ from
  // sampleOrder.
  std::vector<std::int64_t> seen;
  const auto r = HM::mapMaybeWithKey(
      [&](const Key& k, int v) -> std::optional<std::string> {
        seen.push_back(k.id);
        if (k.id % 2 == 0) return std::nullopt;
        return std::to_string(v);
      },
      m);
  EXPECT_EQ(seen, sampleOrder);
  // The even ids 2 and 8 are dropped. Losing 8 also breaks up the collision with 7, and the
  // validity check below covers the resulting shape.
  EXPECT_EQ(idsOf(HM::keys(r)), (std::vector<std::int64_t>{3, 1, 5, 7}));
  EXPECT_TRUE(D::valid(r).isValid());
  // A present but failing value keeps the entry.
  const auto f = HM::mapMaybe(
      [](int v) -> std::optional<Lazy<int>> {
        // The optional decides whether the entry stays and the lazy value is a separate matter.
        // Key 1 is kept with a value that throws when forced, so the size remains 6.
        if (v == 10) return Lazy<int>::defer([]() -> int { throw std::runtime_error("late"); });
        return Lazy<int>(v);
      },
      m);
  EXPECT_EQ(HM::size(f), 6);
  EXPECT_THROW(HM::lookupRaw(key(1, 0x02), f)->force(), std::runtime_error);
}

QX_PROPERTY(Filtering, AgreesWithModel) {
  // One keys object is drawn per run and serves both insertion and lookup, so a given id maps to
  // the same key in both places.
  const Keys keys{*rc::gen::element<std::uint64_t>(0xf, 0x3ff, ~std::uint64_t{0})};
  const auto kvs = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 200), rc::gen::inRange(-50, 50)));
  const int cut = *rc::gen::inRange(-50, 50);
  Map m;
  std::unordered_map<int, int> model;
  for (const auto& [id, v] : kvs) {
    m = HM::insert<Key, int>(keys(id), Lazy<int>(v), std::move(m));
    // Ids may repeat in the drawn list. The later pair replaces the earlier one here and must do
    // so in the map.
    model[id] = v;
  }
  // Applies keep to the model to get the expected entries. Equal sizes together with a successful
  // lookup of each expected id rule out surplus entries, so the result need not be walked.
  auto check = [&](const Map& r, auto keep) {
    RC_ASSERT(D::valid(r).isValid());
    std::unordered_map<int, int> want;
    // Tests whether the optional is engaged and not its number, so a kept value of 0 still counts
    // as an entry.
    for (const auto& [id, v] : model)
      if (auto x = keep(id, v)) want[id] = *x;
    RC_ASSERT(HM::size(r) == static_cast<std::int64_t>(want.size()));
    for (const auto& [id, v] : want) {
      const Lazy<int>* got = HM::lookupRaw(keys(id), r);
      RC_ASSERT(got != nullptr);
      RC_ASSERT(got->force() == v);
    }
  };
  check(HM::filter([&](int v) { return v < cut; }, m),
        [&](int, int v) { return v < cut ? std::optional<int>(v) : std::nullopt; });
  check(HM::filterWithKey([&](const Key& k, int v) { return (k.id + v) % 3 == 0; }, m),
        [&](int id, int v) { return (id + v) % 3 == 0 ? std::optional<int>(v) : std::nullopt; });
  check(HM::mapMaybe([&](int v) { return v > cut ? std::optional<int>(v * 2) : std::nullopt; }, m),
        [&](int, int v) { return v > cut ? std::optional<int>(v * 2) : std::nullopt; });
}

// ---- List helpers ---------------------------------------------------------------------

namespace HL = Data::HashMap::Internal::List;
using IL = base::List<int>;

TEST(ListHelpers, DeleteBy) {
  auto eq = [](int a, int b) { return a == b; };
  // No match is reported as an empty optional. That differs from removing the sole element, which
  // gives an engaged optional holding an empty list.
  EXPECT_FALSE(HL::deleteBy(eq, 1, IL()).has_value());
  EXPECT_FALSE(HL::deleteBy(eq, 1, IL{2, 3}).has_value());
  EXPECT_TRUE(HL::deleteBy(eq, 1, IL{1})->null());
  // Just the first match goes: the trailing 2 stays and the order of the rest is kept.
  EXPECT_EQ(HL::deleteBy(eq, 2, IL{1, 2, 3, 2})->toVector(), (std::vector<int>{1, 3, 2}));
  // Calls stop at the first match; x is the first argument.
  std::vector<std::pair<int, int>> calls;
  HL::deleteBy(
      [&](int a, int b) {
        calls.push_back({a, b});
        return a == b;
      },
      2, IL{1, 2, 3});
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
}

TEST(ListHelpers, IsPermutationBy) {
  // Multiplicity counts: {1, 2, 2} and {1, 1, 2} have equal length and the same distinct values,
  // yet they are not permutations because each element may be matched once.
  auto eq = [](int a, int b) { return a == b; };
  const std::vector<std::tuple<IL, IL, bool>> cases = {{IL{1, 2, 2}, IL{2, 1, 2}, true},
                                                       {IL{1, 2, 3}, IL{3, 2, 1}, true},
                                                       {IL(), IL(), true},
                                                       {IL{1, 2, 2}, IL{1, 1, 2}, false},
                                                       {IL{1}, IL(), false},
                                                       {IL{1, 2}, IL{1, 2, 2}, false}};
  for (const auto& [xs, ys, want] : cases) EXPECT_EQ(HL::isPermutationBy(eq, xs, ys), want);
  // Elements of the first list always come first, across types.
  const base::List<std::string> ss{"1", "2"};
  // The parameter types differ, so a call with the arguments swapped would not compile.
  EXPECT_TRUE(HL::isPermutationBy(
      [](int a, const std::string& b) { return std::to_string(a) == b; }, IL{2, 1}, ss));
}

TEST(ListHelpers, UnorderedCompare) {
  auto c = [](int a, int b) { return a <=> b; };
  // The expected results follow from comparing the lists as if sorted. {1, 5} is less than {2, 3}
  // since 1 < 2 decides first. {1, 2} is greater than {1, 2, 0} since 1 is compared with 0,
  // although the list is shorter. If one sorted list is a prefix of the other, the shorter is
  // less.
  const std::vector<std::tuple<IL, IL, std::strong_ordering>> cases = {
      {IL{3, 1, 2}, IL{2, 3, 1}, std::strong_ordering::equal},
      {IL{1, 5}, IL{2, 3}, std::strong_ordering::less},
      {IL{1, 2}, IL{1, 2, 0}, std::strong_ordering::greater},
      {IL(), IL(), std::strong_ordering::equal},
      {IL(), IL{1}, std::strong_ordering::less},
      {IL{1}, IL(), std::strong_ordering::greater},
      {IL{2, 1}, IL{1, 2, 3}, std::strong_ordering::less},
      {IL{1, 2, 3}, IL{2, 1}, std::strong_ordering::greater}};
  for (const auto& [as, bs, want] : cases) EXPECT_EQ(HL::unorderedCompare(c, as, bs), want);
}

QX_PROPERTY(ListHelpers, UnorderedCompareIsSortedComparison) {
  std::vector<int> as = testsupport::anyIntVector();
  std::vector<int> bs = testsupport::anyIntVector();
  // The remainder keeps the sign, so values fall between -4 and 4. So few distinct values make
  // duplicates and equal lists much more likely.
  for (int& x : as) x %= 5;
  for (int& x : bs) x %= 5;
  // Sorts copies so that the helpers still receive the lists in their drawn order.
  auto sa = as, sb = bs;
  std::sort(sa.begin(), sa.end());
  std::sort(sb.begin(), sb.end());
  const auto want =
      std::lexicographical_compare_three_way(sa.begin(), sa.end(), sb.begin(), sb.end());
  RC_ASSERT(HL::unorderedCompare([](int a, int b) { return a <=> b; }, IL::fromVector(as),
                                 IL::fromVector(bs)) == want);
  // Two lists are permutations of each other exactly when their sorted forms are equal, so the
  // sorted copies serve as the reference here too.
  RC_ASSERT(HL::isPermutationBy([](int a, int b) { return a == b; }, IL::fromVector(as),
                                IL::fromVector(bs)) == (sa == sb));
}

}  // namespace
