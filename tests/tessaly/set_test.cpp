// The hash set: random operation sequences against std::unordered_set with the invariant
// checker after every step, the identity of a no-op insert, the edge cases of each
// operation, and the set's interface tables (texts, equality, ordering, hashing,
// reflection, folding, combining).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Data/HashMap/Internal/Debug.hpp"
#include "Data/HashSet.hpp"
#include "Data/HashSet/Internal.hpp"
#include "support/HashMapFixtures.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"

namespace {

using namespace tessaly_test;
namespace S = Data::HashSet::Internal;
namespace D = Data::HashMap::Internal::Debug;

using KSet = S::HashSet<Key>;
using ISet = S::HashSet<int>;
using SetModel = std::unordered_set<std::int64_t>;

// Elements come out in the trie's own order, which follows the hashes and, inside a collision
// node, the order of its entries. Tests that compare two such vectors therefore check layout as
// well as content.
std::vector<std::int64_t> ids(const KSet& s) {
  std::vector<std::int64_t> out;
  for (const Key& k : s) out.push_back(k.id);
  return out;
}
// Forgets order and would also swallow an element stored twice, so a caller that must notice
// duplicates has to check the size as well.
SetModel modelOf(const KSet& s) {
  const auto v = ids(s);
  return SetModel(v.begin(), v.end());
}
// Iteration follows the hashes, so expectations written as literals go through this to be
// independent of trie order.
std::vector<int> sorted(const ISet& s) {
  std::vector<int> v(s.begin(), s.end());
  std::sort(v.begin(), v.end());
  return v;
}

// With the all-ones mask the merge test can also rely on which equal element a union keeps; the
// narrow masks are there to make different ids share a hash.
rc::Gen<std::uint64_t> masks() {
  return rc::gen::element<std::uint64_t>(0x3, 0xff, ~std::uint64_t{0});
}

// Runs the map checker on the map under the set. RC_ASSERT reports to RapidCheck, so this belongs
// inside a property, not in a plain TEST.
void expectValid(const KSet& s) { RC_ASSERT(D::valid(s.asMap).isValid()); }

// ---------------------------------------------------------------------------------------
// Model tests.

QX_PROPERTY(SetModel, InsertDeleteMemberAgreeWithUnorderedSet) {
  // One mask is drawn per run, so every key of a sequence gets its hash under the same rule.
  const Keys keys{*masks()};
  // The upper bounds are exclusive: op is 0, 1 or 2 and id runs from 0 to 39. So few ids make a
  // sequence come back to the same ones, which gives repeated inserts and deletes of elements that
  // are present.
  const auto ops = *rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(0, 3), rc::gen::inRange(0, 40)));
  KSet s;
  SetModel model;
  std::vector<std::pair<KSet, SetModel>> versions;
  for (const auto& [op, id] : ops) {
    // Clearing here limits the count to this step. Making the key falls inside the window too, so
    // it must not hash; the count is read before expectValid, so nothing the checker hashes is
    // included.
    keyLog().clear();
    const Key k = keys(id);
    if (op == 0) {
      s = S::insert(k, s);
      model.insert(id);
    } else if (op == 1) {
      // Odd ids pass the set as an lvalue, even ids as a temporary copy, so both ways of calling
      // delete_ are compared with the model. The copy shares its nodes with s, which still holds
      // them during the call.
      s = id % 2 ? S::delete_(k, s) : S::delete_(k, KSet(s));
      model.erase(id);
    } else {
      // A lookup leaves both set and model alone, yet the step still goes through the checks
      // below.
      RC_ASSERT(S::member(k, s) == (model.count(id) == 1));
    }
    RC_ASSERT(keyLog().hashes == 1);  // one hash per operation
    expectValid(s);
    // Needed beside the comparison of contents, because modelOf collapses duplicates: a set
    // holding an id twice would pass that one and fail here.
    RC_ASSERT(S::size(s) == static_cast<std::int64_t>(model.size()));
    RC_ASSERT(modelOf(s) == model);
    // Storing the set keeps its nodes shared during the next operation, so an update that wrongly
    // wrote into a shared node would change a recorded version and show in the final loop.
    versions.emplace_back(s, model);
  }
  // Older versions are untouched by later operations.
  for (const auto& [v, m] : versions) RC_ASSERT(modelOf(v) == m);
}

// Two sets are built from random ids, and each merge is checked against the same operation done on
// plain id sets. The tag takes no part in that comparison; it tells which side an element of the
// union came from.
QX_PROPERTY(SetModel, MergesAgreeWithUnorderedSet) {
  const Keys keys{*masks()};
  // Ids lie between 0 and 59 and may repeat, and either list may be empty, so overlapping,
  // disjoint and empty operands can all come up.
  const auto xs = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 60));
  const auto ys = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 60));
  // The left set's elements carry tag 1, the right set's tag 2.
  KSet a, b;
  for (int x : xs) a = S::insert(keys(x, 1), a);
  for (int y : ys) b = S::insert(keys(y, 2), b);
  const SetModel ma = modelOf(a), mb = modelOf(b);

  const KSet u = S::union_(a, b);
  expectValid(u);
  SetModel mu = ma;
  mu.insert(mb.begin(), mb.end());
  RC_ASSERT(modelOf(u) == mu);
  // s1's element stays, except where a left collision node meets a right leaf: there the
  // map's union stores the right key (the content is the same).
  if (keys.mask == ~std::uint64_t{0})
    for (const Key& k : u) RC_ASSERT(k.tag == (ma.count(k.id) ? 1 : 2));

  const KSet i = S::intersection(a, b);
  expectValid(i);
  SetModel mi, md;
  // One pass splits the left ids into those also on the right and the remainder. With ma = {1,2,3}
  // and mb = {2}, mi becomes {2} and md {1,3}, the expected intersection and difference.
  for (auto x : ma) (mb.count(x) ? mi : md).insert(x);
  RC_ASSERT(modelOf(i) == mi);
  // (Which equal object an intersection keeps follows the map's node pairing: the right
  // one where the right subtree is a single Leaf and the left one is not.)

  const KSet d = S::difference(a, b);
  expectValid(d);
  RC_ASSERT(modelOf(d) == md);

  // all_of is true for an empty range, which matches the empty set being a subset of every set.
  const bool subset = std::all_of(ma.begin(), ma.end(), [&](auto x) { return mb.count(x) == 1; });
  RC_ASSERT(S::isSubsetOf(a, b) == subset);
  // Random operands are seldom subsets of one another, so these two relations, which hold by
  // construction, make sure the true answer is exercised in each run.
  RC_ASSERT(S::isSubsetOf(i, a));
  RC_ASSERT(S::isSubsetOf(a, u));

  // Filtering the union rather than one operand runs the filter over a trie that a merge has
  // built.
  const KSet f = S::filter([](const Key& k) { return k.id % 3 == 0; }, u);
  expectValid(f);
  SetModel mf;
  for (auto x : mu)
    if (x % 3 == 0) mf.insert(x);
  RC_ASSERT(modelOf(f) == mf);

  // Equal contents built in another order are equal, compare equal and hash alike.
  KSet r;
  // Inserting from the back gives the same ids in another order, which can arrange colliding keys
  // differently. The three checks below must not depend on that.
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) r = S::insert(keys(*it, 1), r);
  RC_ASSERT(r == a);
  // The comparison function looks at ids alone, so the result rests on content and not on tags.
  RC_ASSERT(S::liftCompare([](const Key& x, const Key& y) { return x.id <=> y.id; }, r, a) ==
            std::strong_ordering::equal);
  RC_ASSERT(base::hash(r) == base::hash(a));
}

// ---------------------------------------------------------------------------------------
// Insertion identity.

TEST(SetInsert, PresentElementAloneInItsLeafGivesTheVerySameSet) {
  // The second argument is the key's hash, so the three elements have the distinct hashes 1, 2 and
  // 35 and none of them lands in a collision node.
  const KSet s = S::fromList<Key>(std::vector<Key>{key(1, 1), key(2, 2), key(3, 35)});
  for (std::int64_t id : {1, 2, 3}) {
    // The offered key has the same id and hash as a stored one but tag 9, so a replacement would
    // be visible in the tags. Key 3 needs its hash 35 spelled out, since for the other two the
    // hash equals the id.
    const KSet t = S::insert(key(id, static_cast<std::uint64_t>(id == 3 ? 35 : id), 9), s);
    EXPECT_EQ(t.asMap.root(), s.asMap.root()) << id;
    EXPECT_EQ(ids(t), ids(s));
    for (const Key& k : t) EXPECT_EQ(k.tag, 0);  // the stored element stays
  }
  // Also through the in-place path of a set nobody else holds.
  KSet u = s;
  const auto* root = u.asMap.root();
  u = S::insert(key(2, 2, 9), std::move(u));
  EXPECT_EQ(u.asMap.root(), root);
}

// The stored unit value takes only the pointer a deferred unit needs (null for the shared
// evaluated one). A set made with fromMap keeps its map's deferred units, so inserting a
// present element there stores the shared unit and gives a new set; that set's unit is
// then the shared one again.
TEST(SetInsert, UnitValueSlotAndUnitsKeptFromAMap) {
  // On a 64-bit platform the key takes eight bytes and the value one pointer, 16 together. The
  // leaf's 24 leave eight for everything else in the node, so one more eight-byte field would
  // break the second assertion.
  static_assert(sizeof(HM::L<std::int64_t, base::Unit>) == 2 * sizeof(void*));
  static_assert(sizeof(HM::LeafNode<std::int64_t, base::Unit>) == 24);  // no stored hash
  int runs = 0;
  // The counter goes up when the unit is forced, which makes an evaluation by any of the set
  // operations below observable.
  auto unitAfterRun = base::Lazy<base::Unit>::defer([&] {
    ++runs;
    return base::unit;
  });
  const auto m =
      HM::insert<Key, base::Unit>(key(1, 1), unitAfterRun, HM::HashMap<Key, base::Unit>());
  // The set keeps the deferred unit of m, so its stored value is not the shared unit that insert
  // writes.
  const KSet s = S::fromMap(m);
  const KSet t = S::insert(key(1, 1, 9), s);
  EXPECT_NE(t.asMap.root(), s.asMap.root());
  // Tag 9 shows that the offered key went in together with the shared unit, unlike in the test
  // above, where the stored key stayed.
  EXPECT_EQ(HM::asLeaf(t.asMap.root())->entry.key.tag, 9);
  EXPECT_FALSE(HM::asLeaf(t.asMap.root())->entry.value.isDeferred());
  // Now that t holds the shared unit, offering tag 7 changes nothing and the root is the same node
  // again.
  EXPECT_EQ(S::insert(key(1, 1, 7), t).asMap.root(), t.asMap.root());
  EXPECT_EQ(runs, 0);  // no set operation forced the kept unit
}

// Both keys have hash 7 and so share one collision node. Inserting an equal key there swaps the
// stored object but keeps its position: the ids still read 1, 2 while entry 0 now has tag 5.
TEST(SetInsert, InsideACollisionTheNewElementTakesThePlace) {
  const KSet s = S::fromList<Key>(std::vector<Key>{key(1, 7), key(2, 7)});
  ASSERT_EQ(rootKind(s.asMap), HM::Kind::Collision);
  const KSet t = S::insert(key(1, 7, 5), s);
  EXPECT_EQ(S::size(t), 2);
  EXPECT_EQ(collisionIds(t.asMap.root()), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(HM::asCollision(t.asMap.root())->entry(0).key.tag, 5);
}

// The log is cleared after the set is built, so it covers just the three calls. Each hashes its
// key once; the insert adds no equality, because hash 3 matches neither stored hash.
TEST(SetInsert, HashesOnceAndComparesOnlyWithinTheHash) {
  const KSet s = S::fromList<Key>(std::vector<Key>{key(1, 1), key(2, 2)});
  keyLog().clear();
  (void)S::insert(key(3, 3), s);
  (void)S::member(key(1, 1), s);
  (void)S::delete_(key(2, 2), s);
  EXPECT_EQ(keyLog().hashes, 3);
  EXPECT_EQ(keyLog().equalities.size(), 2u);  // member and delete meet their equal element only
}

// ---------------------------------------------------------------------------------------
// Edge cases.

TEST(SetEdges, EmptyAndSingleton) {
  // The empty set is a null root, not an empty node, so code that walks a set's nodes has to test
  // the root first.
  const ISet e = S::empty<int>();
  EXPECT_TRUE(S::null(e));
  EXPECT_EQ(S::size(e), 0);
  EXPECT_TRUE(S::toList(e).null());
  EXPECT_FALSE(S::member(0, e));
  EXPECT_EQ(e.asMap.root(), nullptr);

  // A set of one element has the Leaf itself as its root, with no branching node above it.
  const KSet one = S::singleton(key(5, 0xabc));
  ASSERT_EQ(rootKind(one.asMap), HM::Kind::Leaf);
  EXPECT_EQ(HM::asLeaf(one.asMap.root())->hash(), 0xabcu);
  EXPECT_EQ(S::size(one), 1);
}

// Deleting an absent element must hand back the very same root, not just an equal set. Removing
// the elements one by one must end in the null root, the one form an empty set has.
TEST(SetEdges, DeleteAbsentAndLast) {
  const ISet s = S::fromList<int>({1, 2, 3});
  EXPECT_EQ(S::delete_(7, s), s);
  EXPECT_EQ(S::delete_(7, s).asMap.root(), s.asMap.root());
  const ISet e = S::delete_(1, S::delete_(2, S::delete_(3, s)));
  EXPECT_TRUE(S::null(e));
  EXPECT_EQ(e.asMap.root(), nullptr);
}

TEST(SetEdges, UnionsMconcatSconcatStimes) {
  const ISet a = S::fromList<int>({1, 2}), b = S::fromList<int>({2, 3});
  EXPECT_TRUE(S::null(S::unions(std::vector<ISet>{})));
  EXPECT_TRUE(S::null(base::mconcat(std::vector<ISet>{})));
  EXPECT_EQ(S::unions(std::vector<ISet>{a}), a);
  EXPECT_EQ(base::mconcat(std::vector<ISet>{a}), a);
  // Element 2 is in both sets and a is given twice, yet each element appears once in the result.
  EXPECT_EQ(sorted(S::unions(std::vector<ISet>{a, b, a})), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(sorted(base::sconcat(base::NonEmpty<ISet>(a, {b}))), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(base::sappend(a, b), S::union_(a, b));
  // Zero repetitions give the empty set. For a positive count, union with itself changes nothing,
  // so three repetitions return the same root without building a node.
  EXPECT_TRUE(S::null(base::stimes(0, a)));
  EXPECT_EQ(base::stimes(3, a).asMap.root(), a.asMap.root());
  EXPECT_TRUE(S::null(base::mempty<ISet>()));
  try {
    (void)base::stimes(-1, a);
    // Reached when the negative count did not throw, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "stimesIdempotentMonoid: negative multiplier");
  }
}

// The three keys are equal and differ in their tags 1, 2 and 3, so the surviving tag names the set
// it came from. All three ways of combining several sets must agree on the first.
TEST(SetEdges, EarliestSetWinsAmongEqualElements) {
  const KSet a = S::singleton(key(1, 1, 1)), b = S::singleton(key(1, 1, 2)),
             c = S::singleton(key(1, 1, 3));
  for (const KSet& r :
       {S::unions(std::vector<KSet>{a, b, c}), base::mconcat(std::vector<KSet>{a, b, c}),
        base::sconcat(base::NonEmpty<KSet>(a, {b, c}))})
    EXPECT_EQ(r.begin()->tag, 1);
}

// The default-constructed e is the empty set: it is a subset of everything, itself included, while
// nothing but the empty set is a subset of it.
TEST(SetEdges, IsSubsetOfWithEmpty) {
  const ISet e, s = S::fromList<int>({1});
  EXPECT_TRUE(S::isSubsetOf(e, s));
  EXPECT_TRUE(S::isSubsetOf(e, e));
  EXPECT_FALSE(S::isSubsetOf(s, e));
}

// Filtering must leave the trie as if it had been built from the remaining elements: branches left
// with a single element shrink to its Leaf, and a set left with none becomes the empty set.
TEST(SetEdges, FilterKeepsNormalForm) {
  std::vector<int> xs(200);
  for (int i = 0; i < 200; ++i) xs[i] = i;
  const ISet s = S::fromList<int>(xs);
  EXPECT_EQ(S::filter([](int) { return true; }, s), s);
  EXPECT_TRUE(S::null(S::filter([](int) { return false; }, s)));
  std::vector<int> seen;
  // The predicate records each element it is asked about, so the same call also shows how often
  // and in which order filter visits them.
  const ISet one = S::filter(
      [&](int x) {
        seen.push_back(x);
        return x == 137;
      },
      s);
  EXPECT_EQ(rootKind(one.asMap), HM::Kind::Leaf);         // however deep 137 sat
  EXPECT_EQ(seen, std::vector<int>(s.begin(), s.end()));  // once each, in trie order
  EXPECT_TRUE(D::valid(one.asMap).isValid());
}

// Five inputs hold three distinct values. Mapping can make different elements equal, so the result
// has to be built as a set again: a constant function leaves one element.
TEST(SetEdges, MapAndFromListCollapseEqualElements) {
  const ISet s = S::fromList<int>({4, 1, 4, 2, 1});
  EXPECT_EQ(S::size(s), 3);
  EXPECT_EQ(S::size(S::map([](int) { return 7; }, s)), 1);
  EXPECT_EQ(sorted(S::map([](int x) { return x * 10; }, s)), (std::vector<int>{10, 20, 40}));
  EXPECT_TRUE(S::null(S::map([](int x) { return x; }, ISet())));
  // The earlier of equal elements stays in a Leaf.
  const KSet k = S::fromList<Key>(std::vector<Key>{key(1, 1, 1), key(1, 1, 2)});
  EXPECT_EQ(k.begin()->tag, 1);
}

// Keys 1 and 2 collide at hash 7 and key 3 stands apart at 40, so the map has both a collision and
// a branch. Zero hashes in the log proves that keysSet takes over the structure instead of
// inserting the keys anew.
TEST(SetEdges, KeysSetKeepsTheShape) {
  const auto m = HM::fromList<Key, int>({{key(1, 7), 1}, {key(2, 7), 2}, {key(3, 40), 3}});
  keyLog().clear();
  const KSet s = S::keysSet(m);
  EXPECT_EQ(keyLog().hashes, 0);
  EXPECT_EQ(ids(s), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(S::toMap(s).root()->kind(), m.root()->kind());
  EXPECT_EQ(S::fromMap(S::toMap(s)), s);
}

// Each fold builds a vector whose order reveals how it was nested. Right folds reproduce the
// iteration order; left folds, which put each new element in front of what came before, give it
// reversed: a, b, c becomes c, b, a.
TEST(SetFolds, OrderAndLaziness) {
  const ISet s = S::fromList<int>({3, 1, 4, 15, 9, 26});
  const std::vector<int> order(s.begin(), s.end());
  using V = std::vector<int>;
  // The function receives the remainder of the fold unevaluated and has to force it to go on; the
  // strict foldr_ below gets the finished accumulator instead.
  const V r = S::foldr(
      [](int x, const base::Lazy<V>& rest) {
        V v{x};
        const V& t = rest.force();
        v.insert(v.end(), t.begin(), t.end());
        return v;
      },
      V{}, s);
  EXPECT_EQ(r, order);
  const V r2 = S::foldr_(
      [](int x, V acc) {
        acc.insert(acc.begin(), x);
        return acc;
      },
      V{}, s);
  EXPECT_EQ(r2, order);
  // Here the deferred argument stands for the elements before x, so forcing it runs the fold
  // towards the front of the set.
  const V l = S::foldl(
      [](const base::Lazy<V>& acc, int x) {
        V v{x};
        const V& t = acc.force();
        v.insert(v.end(), t.begin(), t.end());
        return v;
      },
      V{}, s);
  EXPECT_EQ(l, V(order.rbegin(), order.rend()));
  const V l2 = S::foldl_(
      [](V acc, int x) {
        acc.insert(acc.begin(), x);
        return acc;
      },
      V{}, s);
  EXPECT_EQ(l2, V(order.rbegin(), order.rend()));
  EXPECT_EQ(std::vector<int>(S::toList(s).begin(), S::toList(s).end()), order);
  // A lazy right fold that stops at the first element calls f once.
  int calls = 0;
  // The function never forces its second argument, so the fold must stop at the first element; an
  // eager one would raise the count to the size of the set.
  EXPECT_EQ(S::foldr(
                [&](int x, const base::Lazy<int>&) {
                  ++calls;
                  return x;
                },
                -1, s),
            order[0]);
  EXPECT_EQ(calls, 1);
  // With no elements the start value 5 comes back untouched. The functions return 0, so a single
  // call would show in the result.
  for (int z : {S::foldr([](int, const base::Lazy<int>&) { return 0; }, 5, ISet()),
                S::foldl([](const base::Lazy<int>&, int) { return 0; }, 5, ISet()),
                S::foldr_([](int, int) { return 0; }, 5, ISet()),
                S::foldl_([](int, int) { return 0; }, 5, ISet())})
    EXPECT_EQ(z, 5);
}

// ---------------------------------------------------------------------------------------
// Interface tables.

TEST(SetShow, Texts) {
  // The order of the two characters depends on their hashes, so either text is accepted. Character
  // sets print their elements as a string literal, not as a bracketed list.
  const S::HashSet<char32_t> ab = S::fromList<char32_t>({U'a', U'b'});
  const std::string t = base::show(ab);
  EXPECT_TRUE(t == "fromList \"ab\"" || t == "fromList \"ba\"") << t;
  struct Case {
    ISet s;
    int d;
    const char* text;
  };
  // Parentheses appear once the surrounding precedence exceeds 10, that of function application:
  // 10 prints without them and 11 with them. The negative element needs none, because it stands
  // inside list brackets.
  for (const Case& c : std::vector<Case>{{ISet(), 0, "fromList []"},
                                         {ISet(), 11, "(fromList [])"},
                                         {S::singleton(-3), 10, "fromList [-3]"},
                                         {S::singleton(-3), 11, "(fromList [-3])"}}) {
    std::string out;
    base::showsPrec(c.d, c.s, out);
    EXPECT_EQ(out, c.text);
  }
  std::string list;
  base::showList(std::vector<ISet>{ISet(), S::singleton(1)}, list);
  EXPECT_EQ(list, "[fromList [],fromList [1]]");
  // The lifted form writes the list with the list renderer alone.
  std::string lifted;
  // The element renderer would write "never", so its absence shows it was not called. The list
  // renderer gets both elements at once and writes their number; precedence 11 adds the
  // parentheses.
  base::liftShowsPrec([](int, int, std::string& o) { o += "never"; },
                      [](const auto& xs, std::string& o) {
                        o += "<" + std::to_string(std::ranges::distance(xs)) + ">";
                      },
                      11, S::fromList<int>({1, 2}), lifted);
  EXPECT_EQ(lifted, "(fromList <2>)");
}

TEST(SetRead, Forms) {
  struct Case {
    const char* text;
    int d;
    std::optional<std::vector<int>> elems;
  };
  // Unparenthesised text is refused at precedence 11, while extra parentheses and blanks are
  // accepted. The name is case-sensitive and needs its list argument; repeated elements collapse,
  // so [1,2,1] reads as two elements.
  for (const Case& c : std::vector<Case>{{"fromList [1,2,1]", 0, std::vector<int>{1, 2}},
                                         {"fromList [1,2,1]", 11, std::nullopt},
                                         {"(fromList [1,2,1])", 11, std::vector<int>{1, 2}},
                                         {" ( (fromList  [ 3 ] ) ) ", 11, std::vector<int>{3}},
                                         {"fromList []", 0, std::vector<int>{}},
                                         {"fromlist [1]", 0, std::nullopt},
                                         {"fromList", 0, std::nullopt}}) {
    const auto rs = base::read::toReadS(base::readPrec<ISet>(), c.d, c.text);
    std::optional<std::vector<int>> got;
    // A reader returns pairs of a value and the unread text. Just those followed by nothing but
    // blanks count as a full parse; got stays empty when there is none.
    for (const auto& [s, rest] : rs)
      if (rest.find_first_not_of(' ') == std::string::npos) got = sorted(s);
    EXPECT_EQ(got, c.elems) << c.text << " at " << c.d;
  }
  // A string literal is accepted as the list of characters, and the second a collapses, which
  // leaves three elements.
  const auto chars = base::readMaybe<S::HashSet<char32_t>>("fromList \"abca\"");
  ASSERT_TRUE(chars.has_value());
  EXPECT_EQ(S::size(*chars), 3);
  const ISet s = S::fromList<int>({5, 6, 7});
  EXPECT_EQ(base::readMaybe<ISet>(base::show(s)), s);
}

// Keys 1, 2 and 3 share hash 7 and are inserted in different orders, so their collision nodes list
// them differently. The ASSERT_NE makes sure of that difference, without which the checks below
// would prove nothing.
TEST(SetEquality, CollisionOrderDoesNotMatter) {
  const KSet a = S::fromList<Key>(std::vector<Key>{key(1, 7), key(2, 7), key(3, 7), key(4, 9)});
  const KSet b = S::fromList<Key>(std::vector<Key>{key(4, 9), key(3, 7), key(1, 7), key(2, 7)});
  ASSERT_NE(ids(a), ids(b));
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_EQ(S::liftCompare([](const Key& x, const Key& y) { return x.id <=> y.id; }, a, b),
            std::strong_ordering::equal);
  EXPECT_EQ(base::hash(a), base::hash(b));
  EXPECT_EQ(base::hashWithSalt(42, a), base::hashWithSalt(42, b));
  // Same hashes with one colliding key fewer must not count as equal.
  EXPECT_FALSE(a == S::delete_(key(3, 7), a));
  EXPECT_TRUE(S::liftEq([](const Key& x, const Key& y) { return x.id == y.id; }, a, b));
}

TEST(SetOrdering, EmptyIsLeastAndOperatorsFollowCompare) {
  // Only e is default-constructed here; the other two have their own initialisers.
  const ISet e, one = S::singleton(1), two = S::fromList<int>({1, 2});
  EXPECT_TRUE((e <=> one) < 0);
  EXPECT_TRUE(e < one);
  EXPECT_TRUE(one > e);
  EXPECT_TRUE(one <= one);
  EXPECT_TRUE(one >= one);
  EXPECT_EQ(one <=> S::fromList<int>({1}), std::strong_ordering::equal);
  EXPECT_NE(one <=> two, std::strong_ordering::equal);
}

// The sets a and b are equal but have separate roots, so identity of the underlying maps, not
// equality, tells which argument max or min returned.
TEST(SetOrdering, MaxGivesTheSecondAndMinTheFirstOfEqualSets) {
  const ISet a = S::fromList<int>({1, 2});
  const ISet b = S::fromList<int>({2, 1});  // equal, separately built
  const ISet c = S::fromList<int>({1, 2, 3});
  ASSERT_EQ(a <=> b, std::strong_ordering::equal);
  ASSERT_EQ(a <=> c, std::strong_ordering::less);
  struct Case {
    const ISet *x, *y;
    const ISet *max, *min;
  };
  // Each row lists x, y, the expected max and the expected min. For the equal pair (a, b) max is b
  // and min is a, and swapping the arguments swaps both; for (c, a) the order decides and the
  // positions do not matter.
  for (const auto& t :
       std::vector<Case>{{&a, &b, &b, &a}, {&b, &a, &a, &b}, {&a, &c, &c, &a}, {&c, &a, &c, &a}}) {
    EXPECT_TRUE(base::identical(S::max(*t.x, *t.y).asMap, t.max->asMap));
    EXPECT_TRUE(base::identical(S::min(*t.x, *t.y).asMap, t.min->asMap));
  }
}

TEST(SetHash, AgreesWithTheMapOfUnits) {
  const ISet s = S::fromList<int>({1, 2, 3});
  EXPECT_EQ(base::hashWithSalt(7, s), base::hashWithSalt(7, s.asMap));
  // Hashing without a salt must equal hashing with this fixed one. The literal exceeds the largest
  // signed 64-bit value, hence the unsigned suffix and the cast, which keeps its bits.
  EXPECT_EQ(base::hash(s), base::hashWithSalt(static_cast<std::int64_t>(0xcbf29ce484222325ULL), s));
  // The lifted form hashes each element with the given function (not the stored hash).
  auto h = [](std::int64_t t, int x) { return base::hashWithSalt(t, x); };
  // The same elements inserted in another order must give the same hash, and leaving one out must
  // change it.
  EXPECT_EQ(S::liftHashWithSalt(h, 7, s), S::liftHashWithSalt(h, 7, S::fromList<int>({3, 2, 1})));
  EXPECT_NE(S::liftHashWithSalt(h, 7, s), S::liftHashWithSalt(h, 7, S::fromList<int>({3, 2})));
  std::vector<int> seen;
  base::rnf(s);
  // The lifted form hands each element to the given function once, in iteration order.
  S::liftRnf([&](int x) { seen.push_back(x); }, s);
  EXPECT_EQ(seen, std::vector<int>(s.begin(), s.end()));
}

TEST(SetReflection, ConstructorDataTypeAndGunfold) {
  const ISet s = S::fromList<int>({1, 2});
  EXPECT_EQ(base::toConstr(s).name(), "fromList");
  // The empty set reports the same constructor as a filled one, since a set is presented as
  // fromList applied to a list.
  EXPECT_EQ(base::toConstr(ISet()), S::fromListConstr());
  EXPECT_EQ(base::dataTypeOf(s).name(), "Data.HashSet.Internal.HashSet");
  EXPECT_EQ(base::typeRep<ISet>().tyCon().name, "HashSet");
  EXPECT_EQ(base::typeRep<ISet>().tyCon().module, "Data.HashSet.Internal");
  // The callback supplies the constructor's one argument, a list, and gunfold builds the set from
  // it, so the repeated 4 collapses.
  const ISet rebuilt = base::gunfold<ISet>(
      [](const base::DataInfo&) {
        return base::AnyData(std::vector<int>{4, 4, 5});
      },
      S::fromListConstr());
  EXPECT_EQ(sorted(rebuilt), (std::vector<int>{4, 5}));
  // A constructor from an unrelated type must be refused before any set is built from the
  // callback's list. The error also has to carry exactly one call site with the given position.
  const base::DataType other = base::DataType::algebraic("Other", {{"A"}, {"B"}});
  try {
    (void)base::gunfold<ISet>(
        [](const base::DataInfo&) { return base::AnyData(std::vector<int>{}); },
        other.indexConstr(2));
    ADD_FAILURE();
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "gunfold");
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "tessaly", "Data.HashSet.Internal",
                                            "./Data/HashSet/Internal", 234, 14, 234, 19}));
  }
  // HashSet takes one type parameter, so the cast meant for types with two must find nothing.
  EXPECT_FALSE(base::dataCast2<ISet>(
      base::TypeRep(base::TyCon{"tessaly", "Data.HashSet.Internal", "HashSet"})));
  std::string lifted;
  base::Lift<ISet>::lift(S::singleton(1), lifted);
  // Searching backwards from position 0 can match at the start alone, so this tests the prefix and
  // leaves the remaining text open.
  EXPECT_EQ(
      lifted.rfind("Data::HashSet::Internal::HashSet<int>(Data::HashMap::Internal::Nodes::Leaf", 0),
      0u)
      << lifted;
}

// A monoid that records how it was combined.
struct Expr {
  // Spells out the combination as text, so that both the grouping and a stray identity element can
  // be seen in the result.
  std::string s;
};

}  // namespace

// Specialisations of base templates cannot be written inside the unnamed namespace, so it is
// closed here and reopened afterwards. They have to come before the first foldMap that uses Expr.
template <>
struct base::Semigroup<Expr> : base::SemigroupDefaults<Expr> {
  static Expr sappend(const Expr& a, const Expr& b) { return Expr{"(" + a.s + "<>" + b.s + ")"}; }
};
template <>
struct base::Monoid<Expr> : base::MonoidDefaults<Expr> {
  // Visible on purpose: a fold that added the identity to a non-empty set would print something
  // like (1<>e) instead of 1.
  static Expr mempty() { return Expr{"e"}; }
};

namespace {

TEST(SetFoldable, Table) {
  auto f = [](const Key& k) { return Expr{std::to_string(k.id)}; };
  EXPECT_EQ(base::foldMap(f, KSet()).s, "e");
  EXPECT_EQ(base::foldMap(f, S::singleton(key(1, 1))).s, "1");
  // Key 2 is inserted first but key 1 comes first in the trie, since its hash is lower.
  EXPECT_EQ(base::foldMap(f, S::fromList<Key>(std::vector<Key>{key(2, 2), key(1, 1)})).s, "(1<>2)");
  // Three keys in one collision node are combined from the right, and no identity element shows
  // up.
  EXPECT_EQ(base::foldMap(f, S::fromList<Key>(std::vector<Key>{key(1, 7), key(2, 7), key(3, 7)})).s,
            "(1<>(2<>3))");

  const ISet s = S::fromList<int>({3, 8, 5});
  EXPECT_FALSE(base::elem(1, ISet()));
  EXPECT_TRUE(base::elem(8, s));
  EXPECT_EQ(base::length(s), static_cast<std::size_t>(S::size(s)));
  EXPECT_TRUE(base::null(ISet()));
  EXPECT_EQ(base::sum(s), 16);
  EXPECT_EQ(base::product(s), 120);
  EXPECT_EQ(base::maximum(s), 8);
  EXPECT_EQ(base::minimum(s), 3);
  struct Case {
    std::function<void()> run;
    const char* text;
  };
  // Folds without a start value have no answer for an empty set, so each must throw with its own
  // name in the text. Unlike the gunfold error above, these carry no call site.
  for (const Case& c : std::vector<Case>{
           {[] { (void)base::foldr1([](int a, const base::Lazy<int>&) { return a; }, ISet()); },
            "foldr1: empty structure"},
           {[] {
              (void)base::foldl1([](const base::Lazy<int>& a, int) { return a.force(); }, ISet());
            },
            "foldl1: empty structure"},
           {[] { (void)base::maximum(ISet()); }, "maximum: empty structure"},
           {[] { (void)base::minimum(ISet()); }, "minimum: empty structure"}}) {
    try {
      c.run();
      ADD_FAILURE() << c.text;
    } catch (const base::ContractError& e) {
      EXPECT_EQ(e.text(), c.text);
      EXPECT_TRUE(e.sites().empty());
    }
  }
}

// Uses the public namespace alone, to show that its type and functions work together without
// naming the internal one.
TEST(SetPublicModule, ReExportsTheSameOperations) {
  namespace P = Data::HashSet;
  const P::HashSet<int> s = P::insert(2, P::fromList<int>({1}));
  EXPECT_EQ(P::size(s), 2);
  EXPECT_TRUE(P::member(1, P::union_(s, P::singleton(9))));
}

// Reading sets and maps in a static object's destructor: their parsers (made on the first
// reading) are never destroyed.
bool readsSetsAndMaps() {
  using IMap = Data::HashMap::Internal::HashMap<int, int>;
  // Comparing an optional with a plain value is false when the optional is empty, so a failed
  // parse makes the function return false instead of throwing. The text [1,2] lacks the
  // constructor name and must be rejected.
  return base::readMaybe<ISet>("fromList [3,1,2]") == S::fromList<int>({1, 2, 3}) &&
         base::readMaybe<ISet>(" (fromList []) ") == ISet() && !base::readMaybe<ISet>("[1,2]") &&
         base::readMaybe<IMap>("fromList [(1,10),(2,20)]") ==
             Data::HashMap::Internal::fromList<int, int>({{2, 20}, {1, 10}});
}

TEST(SetText, ReadsInAStaticObjectsDestructor) {
  testsupport::expectRightInStaticDestructor("sets", readsSetsAndMaps);
}

}  // namespace
