// Collision arrays and the small-array module.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/HashMap/Internal.hpp"
#include "Data/HashMap/Internal/Array.hpp"
#include "support/HashMapFixtures.hpp"
#include "qxbase/Lift.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"

namespace {

using namespace tessaly_test;
using base::Lazy;
using E = HM::L<Key, Obj>;
namespace A = Data::HashMap::Internal::Array;

// Every node gets hash 5, the same number the collision tests pass as the second argument of their
// keys, so entries and node agree.
HM::NodeRef<Key, Obj> collisionOf(std::vector<E> es) { return HM::newCollision<Key, Obj>(5, es); }
// Returns a reference into the node, so the NodeRef passed in has to outlive every use of the
// result. The kind check is non-fatal and runs before the cast.
const HM::CollisionNode<Key, Obj>& col(const HM::NodeRef<Key, Obj>& n) {
  EXPECT_EQ(n->kind(), HM::Kind::Collision);
  return *HM::asCollision(n.get());
}
// Packs each key as id * 10 + tag, so one number shows both which key is present and which copy of
// it was kept: key(1, 5, 4) becomes 14. Readable only while tags stay below 10.
std::vector<int> tagsOf(const HM::NodeRef<Key, Obj>& n) {
  std::vector<int> out;
  for (const auto& e : col(n).entries()) out.push_back(static_cast<int>(e.key.id * 10 + e.key.tag));
  return out;
}

// ---------------------------------------------------------------------------------------
// Collision arrays.

TEST(CollisionArrays, IndexOfFindsTheFirstMatchSearchedKeyLeft) {
  // The last two keys are equal although their tags differ, because equality ignores the tag. An
  // answer of 1 rather than 2 therefore proves that the search stops at the first match.
  const std::vector<E> es{{key(1, 5), obj(1)}, {key(2, 5), obj(2)}, {key(2, 5, 1), obj(3)}};
  keyLog().clear();
  EXPECT_EQ((HM::indexOf<Key, Obj>(key(2, 5, 9), es)), 1);
  // One failed comparison with key 1 and one match with key 2; the third entry is not compared.
  // Fatal, because the next line indexes the log.
  ASSERT_EQ(keyLog().equalities.size(), 2u);
  // Tag 9 exists only on the searched key, so finding it in the first member of the pair shows
  // that key was the left operand.
  EXPECT_EQ(keyLog().equalities[1].first.tag, 9);
  EXPECT_FALSE((HM::indexOf<Key, Obj>(key(3, 5), es)));
  keyLog().clear();
  // With no entries there is nothing to compare, so the log has to stay empty as well.
  EXPECT_FALSE((HM::indexOf<Key, Obj>(key(3, 5), std::span<const E>())));
  EXPECT_TRUE(keyLog().equalities.empty());
}

TEST(CollisionArrays, UpdateOrSnocAppendsAnAbsentKey) {
  const auto a = collisionOf({{key(1, 5), obj(1)}, {key(2, 5), obj(2)}});
  const auto r =
      HM::updateOrSnocWithKey([](const Key&, const Lazy<Obj>& v, const Lazy<Obj>&) { return v; },
                              key(3, 5), obj(3), col(a));
  EXPECT_EQ(tagsOf(r), (std::vector<int>{10, 20, 30}));
  // The input still has two entries after the append, so the result is a separate node.
  EXPECT_EQ(col(a).length(), 2u);
  EXPECT_EQ(col(r).hash, 5u);
}

TEST(CollisionArrays, UpdateOrSnocCombinesOnceWithGivenKeyNewValueThenStored) {
  // Named objects, so that the checks below can compare identity and not just equal contents.
  const Obj o0 = obj(0), o1 = obj(1), o2 = obj(2), fresh = obj(9), result = obj(99);
  const auto a = collisionOf({{key(0, 5), o0}, {key(1, 5), o1}, {key(2, 5), o2}});
  int calls = 0;
  const auto r = HM::updateOrSnocWithKey(
      [&](const Key& k, const Lazy<Obj>& v, const Lazy<Obj>& old) {
        ++calls;
        // Tag 4 belongs to the key given by the caller; the stored key 1 has tag 0.
        EXPECT_EQ(k.tag, 4);
        EXPECT_TRUE(base::identical(v, Lazy<Obj>(fresh)));
        EXPECT_TRUE(base::identical(old, Lazy<Obj>(o1)));
        return Lazy<Obj>(result);
      },
      key(1, 5, 4), fresh, col(a));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tagsOf(r), (std::vector<int>{0, 14, 20}));  // the given key replaces the stored one
  // The neighbours of the changed entry must carry over the very same value objects, neither
  // rebuilt nor evaluated into new ones.
  EXPECT_TRUE(base::identical(col(r).entry(0).value, Lazy<Obj>(o0)));
  EXPECT_TRUE(base::identical(col(r).entry(1).value, Lazy<Obj>(result)));
  EXPECT_TRUE(base::identical(col(r).entry(2).value, Lazy<Obj>(o2)));
}

TEST(CollisionArrays, UpdateOrSnocStoresTheResultUnevaluated) {
  const auto a = collisionOf({{key(1, 5), obj(1)}});
  const auto r = HM::updateOrSnocWithKey(
      [](const Key&, const Lazy<Obj>&, const Lazy<Obj>&) {
        // The exception sits inside the deferred value. Were the update to force its result, the
        // throw would escape from the call itself, before the EXPECT_THROW that is meant to catch
        // it.
        return Lazy<Obj>::defer([]() -> Obj { throw std::runtime_error("late"); });
      },
      key(1, 5), obj(2), col(a));
  EXPECT_THROW(col(r).entry(0).value.force(), std::runtime_error);
}

TEST(CollisionArrays, UpdateWithRawKeepsTheNodeWhenNothingChanges) {
  const auto a = collisionOf({{key(1, 5), obj(1)}, {key(2, 5), obj(2)}});
  int calls = 0;
  // The function hands back the value it was given, which counts as no change, so the original
  // node is returned instead of a copy.
  const auto same = HM::updateWithRaw(
      [&](const Lazy<Obj>& v) {
        ++calls;
        return v;
      },
      key(2, 5), col(a));
  EXPECT_EQ(same.get(), a.get());
  EXPECT_EQ(calls, 1);
  const auto absent = HM::updateWithRaw(
      [&](const Lazy<Obj>& v) {
        ++calls;
        return v;
      },
      key(3, 5), col(a));
  EXPECT_EQ(absent.get(), a.get());
  // The count stays at 1 from the earlier update: for an absent key the function is not called.
  EXPECT_EQ(calls, 1);
  const Obj n = obj(7);
  const auto changed =
      HM::updateWithRaw([&](const Lazy<Obj>&) { return Lazy<Obj>(n); }, key(2, 5, 3), col(a));
  EXPECT_NE(changed.get(), a.get());
  // As with updateOrSnocWithKey, a real change also stores the given key, so tag 3 turns the
  // second entry from 20 into 23.
  EXPECT_EQ(tagsOf(changed), (std::vector<int>{10, 23}));
  EXPECT_TRUE(base::identical(col(changed).entry(1).value, Lazy<Obj>(n)));
}

TEST(CollisionArrays, UpdateOrConcatMergesKeepingFirstKeysAndOrder) {
  const Obj xa = obj(1), xb = obj(2), xc = obj(3), xd = obj(4), combined = obj(5);
  const auto a1 = collisionOf({{key(1, 5, 1), xa}, {key(2, 5, 1), xb}});
  // Key 2 is in both arrays with a different tag in each, and comes second here, so the result
  // order reveals which side decides it.
  const auto a2 = collisionOf({{key(3, 5, 2), xc}, {key(2, 5, 2), xd}});
  int calls = 0;
  // Cleared after both nodes are built, so the log holds only the comparisons made by the merge.
  keyLog().clear();
  const auto r = HM::updateOrConcatWithKey(
      [&](const Key& k, const Lazy<Obj>& x1, const Lazy<Obj>& x2) {
        ++calls;
        EXPECT_EQ(k.tag, 1);  // the key as stored in a1
        EXPECT_TRUE(base::identical(x1, Lazy<Obj>(xb)));
        EXPECT_TRUE(base::identical(x2, Lazy<Obj>(xd)));
        return Lazy<Obj>(combined);
      },
      col(a1), col(a2));
  EXPECT_EQ(calls, 1);
  // Entries of a1 come first, in their order and with their own keys (11, 21). Then follow the
  // entries found only in a2, here key 3 with tag 2, giving 32.
  EXPECT_EQ(tagsOf(r), (std::vector<int>{11, 21, 32}));
  EXPECT_TRUE(base::identical(col(r).entry(1).value, Lazy<Obj>(combined)));
  EXPECT_TRUE(base::identical(col(r).entry(2).value, Lazy<Obj>(xc)));
  // Every entry of a2 is looked up in a1 from its start, a2's key on the left.
  for (const auto& [l, rt] : keyLog().equalities) EXPECT_EQ(l.tag, 2);
  // Key 3 is compared with both entries of a1 and misses; key 2 is compared with both and matches
  // the second: 2 + 2 = 4. No comparisons are made among the entries of a2.
  EXPECT_EQ(keyLog().equalities.size(), 4u);
}

TEST(CollisionArrays, UpdateOrConcatWithAnEmptySide) {
  const auto a = collisionOf({{key(1, 5), obj(1)}, {key(2, 5), obj(2)}});
  const auto none = collisionOf({});
  const auto f = [](const Key&, const Lazy<Obj>& x, const Lazy<Obj>&) { return x; };
  const auto left = HM::updateOrConcatWithKey(f, col(a), col(none));
  // Even with nothing to add, the merge builds a new node instead of returning the left one.
  EXPECT_NE(left.get(), a.get());
  EXPECT_EQ(tagsOf(left), (std::vector<int>{10, 20}));
  EXPECT_EQ(tagsOf(HM::updateOrConcatWithKey(f, col(none), col(a))), (std::vector<int>{10, 20}));
}

TEST(CollisionArrays, Update32ReplacesOneChild) {
  HM::HashMap<Key, int> m;
  // Keys 0 to 31 fill every child slot of the root, which gives the 32-child node that the
  // update32 functions work on.
  for (int f = 0; f < 32; ++f) m = HM::insert(key(f), f, m);
  // This reference points into the root owned by m, so m must not be reassigned while it is in
  // use.
  const auto& full = *HM::asArray(m.root());
  auto leaf = HM::newLeaf<Key, int>(3, key(3), 33);
  const HM::NodeRef<Key, int> kept = leaf;  // the leaf may be taken apart into an entry
  // The address is taken through the second reference, which keeps the leaf alive after the other
  // one is moved into update32, so the later comparison has a valid pointer.
  const auto* leafp = kept.get();
  const auto r = HM::update32(full, 3, std::move(leaf));
  EXPECT_EQ(r->kind(), HM::Kind::Full);
  EXPECT_TRUE(sameChild(leafp, HM::asArray(r.get())->child(3)));
  EXPECT_TRUE(sameChild(HM::asArray(r.get())->child(4), full.child(4)));
  // The source node still holds its old value 3 in the replaced slot; only the result sees 33.
  EXPECT_EQ(HM::asLeaf(full.child(3))->entry.value.force(), 3);
  // The function receives the current child, so the new value can be derived from the old one:
  // slot 7 goes from 7 to 70.
  const auto r2 = HM::update32With_(full, 7, [](const HM::Node<Key, int>* c) {
    return HM::newLeaf<Key, int>(7, key(7), HM::asLeaf(c)->entry.value.force() * 10);
  });
  EXPECT_EQ(HM::asLeaf(HM::asArray(r2.get())->child(7))->entry.value.force(), 70);
  EXPECT_TRUE(sameChild(
      HM::asArray(HM::update32M(full, 0, HM::newLeaf<Key, int>(0, key(0), 1)).get())->child(1),
      full.child(1)));
}

// ---------------------------------------------------------------------------------------
// Small arrays.

std::vector<int> values(const A::Array<int>& a) {
  // Reading through index evaluates each element, so a slot still holding the placeholder throws
  // here instead of yielding a number.
  std::vector<int> out;
  for (std::int64_t i = 0; i < A::length(a); ++i) out.push_back(A::index(a, i));
  return out;
}

TEST(SmallArrays, EditingMakesNewArraysAndLeavesTheInput) {
  const auto a = A::fromList<int>(3, {1, 2, 3});
  EXPECT_EQ(values(A::insert(a, 0, 9)), (std::vector<int>{9, 1, 2, 3}));
  // An insertion index equal to the length is valid and means append.
  EXPECT_EQ(values(A::insert(a, 3, 9)), values(A::snoc(a, 9)));
  EXPECT_EQ(values(A::insertM(a, 1, 9)), (std::vector<int>{1, 9, 2, 3}));
  EXPECT_EQ(values(A::delete_(a, 1)), (std::vector<int>{1, 3}));
  EXPECT_EQ(values(A::update(a, 2, 7)), (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(values(A::updateWith_(a, 0, [](int x) { return x + 10; })),
            (std::vector<int>{11, 2, 3}));
  // Checked after all the edits above, so a write into the shared input by any of them would show
  // up here.
  EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3}));

  const auto one = A::singleton<int>(5);
  EXPECT_EQ(A::length(A::delete_(one, 0)), 0);
  const auto updated = A::update(one, 0, 6);
  // A one-element array is replaced whole by the update, yet the result must still have storage of
  // its own.
  EXPECT_FALSE(A::unsafeSameArray(updated, one));
  EXPECT_EQ(values(one), std::vector<int>{5});
  EXPECT_EQ(values(A::pair<int>(1, 2)), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(A::singletonM<int>(4)), std::vector<int>{4});
}

TEST(SmallArrays, EmptyArrays) {
  EXPECT_EQ(A::length(A::fromList<int>(0, std::vector<int>{})), 0);
  EXPECT_EQ(A::lengthM(A::new_<int>(0)), 0);
  EXPECT_TRUE(A::toList(A::fromList<int>(0, std::vector<int>{})).null());
  // The predicate rejects everything, so true can only come from there being no element to test.
  EXPECT_TRUE(A::all([](int) { return false; }, A::fromList<int>(0, std::vector<int>{})));
}

// A length whose slots cannot be held in memory at all is refused before anything is
// allocated (the byte count would wrap for most of these); the elements given are unchanged.
TEST(SmallArrays, LengthsBeyondMemoryAreRefused) {
  // Slots hold lazy values, so the limits have to be computed from the size of Lazy<int> and not
  // that of int.
  constexpr std::size_t slot = sizeof(base::Lazy<int>);
  // The least length whose byte count wraps, and one that does not wrap but exceeds
  // PTRDIFF_MAX bytes.
  constexpr auto wraps = static_cast<std::int64_t>(SIZE_MAX / slot + 1);
  // For example, with 16-byte slots the wrapping length is 2^60, whose 2^64 bytes wrap to 0, and
  // this one is 2^59, whose 2^63 bytes fit a size_t but are one more than PTRDIFF_MAX.
  constexpr auto tooLong = static_cast<std::int64_t>(PTRDIFF_MAX / slot + 1);
  const std::vector<int> few{1, 2};
  const auto list = base::List<int>{3, 4};
  // Each call is wrapped in a named function so that one loop can run them all and report a
  // failure by name. The last three also pass real elements, which must not get the length past
  // the check.
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"new_ INT64_MAX", [] { (void)A::new_<int>(INT64_MAX); }},
      {"new_ wrapping", [] { (void)A::new_<int>(wraps); }},
      {"new_ beyond PTRDIFF_MAX bytes", [] { (void)A::new_<int>(tooLong); }},
      {"new_ wrapping, of x", [] { (void)A::new_<int>(wraps, 7); }},
      {"fromList wrapping", [&] { (void)A::fromList<int>(wraps, few); }},
      {"fromList_ INT64_MAX", [&] { (void)A::fromList_<int>(INT64_MAX, list); }},
      {"fromList wrapping, of a list", [&] { (void)A::fromList<int>(wraps, list); }},
  };
  for (const auto& [name, act] : cases) {
    try {
      act();
      // Non-fatal, so the remaining cases still run. An exception of another type, such as
      // bad_alloc, is not caught below and ends the test as a failure.
      ADD_FAILURE() << name << ": no exception";
    } catch (const std::length_error& e) {
      EXPECT_STREQ(e.what(), "Data.HashMap.Internal.Array: array too large") << name;
    }
  }
  EXPECT_EQ(few, (std::vector<int>{1, 2}));
  EXPECT_EQ(list.toVector(), (std::vector<int>{3, 4}));
}

TEST(SmallArrays, ThePlaceholderFailsWithItsTextAndSite) {
  // Without a fill value, new_ puts the placeholder in each slot. Freezing such an array is
  // allowed; the error appears only when an element is evaluated.
  const auto a = A::unsafeFreeze(A::new_<int>(2));
  try {
    (void)A::index(a, 1);
    FAIL() << "no failure";
  } catch (const base::ContractError& e) {
    EXPECT_EQ(e.text(), "Data.HashMap.Internal.Array: Undefined element");
    // Fatal, because the next check reads the first site.
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "tessaly", "Data.HashMap.Internal.Array",
                                            "./Data/HashMap/Internal/Array", 432, 17, 432, 22}));
  }
  // Reading the slot as stored does not evaluate it.
  EXPECT_TRUE(base::identical(A::indexRaw(a, 0), A::undefinedElem<int>()));
  // indexM hands out the slot unevaluated, unlike index, so it does not throw on a placeholder.
  EXPECT_TRUE(base::identical(A::indexM(a, 1), A::undefinedElem<int>()));
}

TEST(SmallArrays, MutablePhaseOperations) {
  // After the two writes the array is [0, 11, 22, 0].
  auto m = A::new_<int>(4, 0);
  A::write(m, 1, 11);
  A::write(m, 2, 22);
  EXPECT_EQ(A::read(m, 1).force(), 11);
  // Takes two slots from offset 1, [11, 22], into separate storage; the final check on the clone
  // shows that the later changes to m do not reach it.
  auto clone = A::cloneM(m, 1, 2);
  EXPECT_EQ(A::lengthM(clone), 2);
  // Source and target overlap with the target one slot further on. A plain front-to-back copy
  // would overwrite 11 before reading it and spread the leading 0 over the rest.
  A::copyM(m, 0, m, 1, 3);  // overlapping, towards the end: [0, 0, 11, 22]
  // Copies a single slot, the 7, to the front: [7, 0, 11, 22]. Shrinking to 3 then drops the 22.
  A::copy(A::fromList<int>(2, {7, 8}), 0, m, 0, 1);
  A::shrink(m, 3);
  const auto a = A::unsafeFreeze(std::move(m));
  EXPECT_EQ(values(a), (std::vector<int>{7, 0, 11}));
  EXPECT_EQ(values(A::unsafeFreeze(clone)), (std::vector<int>{11, 22}));
  EXPECT_EQ(values(A::unsafeFreeze(A::thaw(a, 1, 2))), (std::vector<int>{0, 11}));
  // run takes a function that builds a mutable array and returns the finished array frozen.
  EXPECT_EQ(values(A::run([] {
              auto r = A::new_<int>(2, 1);
              A::write(r, 1, 2);
              return r;
            })),
            (std::vector<int>{1, 2}));
}

TEST(SmallArrays, InPlaceWritesNeverReachOtherHolders) {
  auto a = A::fromList<int>(3, {1, 2, 3});
  // Copying the handle shares the storage, so the write below has to give a its own copy first or
  // it would change other too.
  const auto other = a;
  A::unsafeUpdateM(a, 0, 10);
  EXPECT_EQ(values(a), (std::vector<int>{10, 2, 3}));
  EXPECT_EQ(values(other), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(A::unsafeSameArray(a, other));
  // Alone now: written in place.
  const auto* storage = a.unArray.get();
  A::unsafeUpdateM(a, 1, 20);
  EXPECT_EQ(a.unArray.get(), storage);
  EXPECT_EQ(values(a), (std::vector<int>{10, 20, 3}));

  auto thawed = A::unsafeThaw(other);  // other still holds it: a copy
  A::write(thawed, 2, 30);
  EXPECT_EQ(values(other), (std::vector<int>{1, 2, 3}));
  auto alone = A::fromList<int>(2, {1, 2});
  const auto* s2 = alone.unArray.get();
  // Moving the handle in is what keeps the storage at one holder. Passing a copy would leave alone
  // as a second holder and force a new allocation.
  auto inPlace = A::unsafeThaw(std::move(alone));
  EXPECT_EQ(inPlace.unMArray.get(), s2);
}

TEST(SmallArrays, BuildingEvaluatesOnlyInThePrimedForm) {
  int runs = 0;
  const std::vector<Lazy<int>> xs{Lazy<int>::defer([&] { return ++runs; }), Lazy<int>(5)};
  const auto lazy = A::fromList<int>(2, xs);
  EXPECT_EQ(runs, 0);
  // The slot holds the caller's own deferred value, not a new one wrapped around it.
  EXPECT_TRUE(base::identical(A::indexRaw(lazy, 0), xs[0]));
  const auto strict = A::fromList_<int>(2, base::List<int>{3, 4});
  EXPECT_TRUE(A::indexRaw(strict, 0).isEvaluated());
  const std::vector<Lazy<int>> ys{Lazy<int>::defer([&] { return runs += 10; })};
  (void)A::fromList_<int>(1, ys);
  // Exactly 10 shows two things: fromList_ ran its element during the call, and the deferred
  // element given to fromList still has not run, since its increment would have changed the total.
  EXPECT_EQ(runs, 10);
  // A list longer than the count is read only up to the count; a shorter one leaves
  // placeholders.
  EXPECT_EQ(values(A::fromList<int>(2, {1, 2, 3})), (std::vector<int>{1, 2}));
  EXPECT_THROW((void)A::index(A::fromList<int>(2, {1}), 1), base::ContractError);
}

TEST(SmallArrays, MapDefersAndMapPrimedApplies) {
  const auto a = A::fromList<int>(2, {1, 0});
  int calls = 0;
  const auto f = [&](int x) {
    ++calls;
    if (x == 0) throw std::domain_error("zero");
    return 10 / x;
  };
  const auto lazy = A::map(f, a);
  EXPECT_EQ(calls, 0);
  // 10 / 1 = 10. Only this slot is computed; the failing one beside it stays deferred until it is
  // read on the next line.
  EXPECT_EQ(A::index(lazy, 0), 10);
  EXPECT_THROW((void)A::index(lazy, 1), std::domain_error);
  // The primed form applies the function to the elements during the call, so the failure comes
  // from map_ itself and no array is returned.
  EXPECT_THROW((void)A::map_(f, a), std::domain_error);
  EXPECT_EQ(values(A::map_([](int x) { return x + 1; }, a)), (std::vector<int>{2, 1}));
}

TEST(SmallArrays, FoldsVisitInTheirOrder) {
  const auto a = A::fromList<int>(3, {1, 2, 3});
  std::vector<int> seen;
  const auto note = [&](int x) {
    seen.push_back(x);
    return x;
  };
  // The accumulator grows from the right end: "3z", "23z", "123z". The elements are therefore
  // visited from last to first although the text reads forwards.
  EXPECT_EQ(A::foldr_([&](int x, std::string acc) { return std::to_string(note(x)) + acc; },
                      std::string("z"), a),
            "123z");
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
  seen.clear();
  EXPECT_EQ(A::foldl_([&](std::string acc, int x) { return acc + std::to_string(note(x)); },
                      std::string("z"), a),
            "z123");
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // The lazy right fold can stop early: the rest after the first element is never forced.
  seen.clear();
  EXPECT_EQ(A::foldr([&](int x, const Lazy<int>&) { return note(x); }, 0, a), 1);
  EXPECT_EQ(seen, std::vector<int>{1});
  // Forcing the rest at every step walks the whole array: 1 + (2 + (3 + 100)) = 106.
  EXPECT_EQ(A::foldr([](int x, const Lazy<int>& rest) { return x + rest.force(); }, 100, a), 106);
  // The lazy left fold makes the outermost call first; earlier steps run when forced.
  seen.clear();
  EXPECT_EQ(A::foldl([&](const Lazy<int>&, int x) { return note(x); }, 0, a), 3);
  EXPECT_EQ(seen, std::vector<int>{3});
  // Each step forces the one before it: ((0 * 10 + 1) * 10 + 2) * 10 + 3 = 123.
  EXPECT_EQ(A::foldl([](const Lazy<int>& acc, int x) { return acc.force() * 10 + x; }, 0, a), 123);
}

TEST(SmallArrays, LongLeftFoldsForceWithoutRecursion) {
  // Every step forces the accumulator before it, so the last value waits on a chain of 200000
  // links. Nested evaluation would need stack in proportion to that length.
  std::vector<int> ones(200000, 1);
  const auto a = A::fromList<int>(static_cast<std::int64_t>(ones.size()), ones);
  EXPECT_EQ(A::foldl([](const Lazy<long>& acc, int x) { return acc.force() + x; }, 0L, a), 200000);
}

TEST(SmallArrays, AllStopsAtTheFirstFalse) {
  const auto a = A::fromList<int>(4, {2, 4, 5, 6});
  std::vector<int> seen;
  EXPECT_FALSE(A::all(
      [&](int x) {
        seen.push_back(x);
        return x % 2 == 0;
      },
      a));
  // 5 is the first odd element and is itself tested; the 6 after it is not.
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 5}));
  EXPECT_TRUE(A::all([](int x) { return x > 0; }, a));
}

TEST(SmallArrays, SameArrayAndIdentity) {
  const auto a = A::fromList<int>(2, {1, 2}), b = A::fromList<int>(2, {1, 2});
  int calls = 0;
  const auto eq = [&](int x, int y) {
    ++calls;
    return x == y;
  };
  EXPECT_FALSE(A::sameArray1(eq, a, A::fromList<int>(1, {1})));
  // Arrays of different length are unequal without a single element comparison.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(A::sameArray1(eq, A::fromList<int>(0, {}), A::fromList<int>(0, {})));
  EXPECT_TRUE(A::sameArray1(eq, a, b));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(A::sameArray1(eq, a, A::fromList<int>(2, {0, 2})));
  // One more call, not two: the first pair, 1 and 0, already differs, so the second is skipped.
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(A::unsafeSameArray(a, a));
  // Equal contents in separate storage do not count as the same array; this test looks at identity
  // only.
  EXPECT_FALSE(A::unsafeSameArray(a, b));
}

TEST(SmallArrays, ToListTraverseAndDeepEvaluation) {
  int runs = 0;
  const auto a =
      A::fromList<int>(2, std::vector<Lazy<int>>{Lazy<int>::defer([&] { return ++runs; }), 7});
  const auto xs = A::toList(a);
  // Converting to a list passes the deferred elements on; they run when toVector reads them.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(xs.toVector(), (std::vector<int>{1, 7}));
  std::vector<int> order;
  const auto t = A::traverseST(
      [&](int x) {
        order.push_back(x);
        return x * 2;
      },
      a);
  // The first element was evaluated by the list read above and is remembered, so it is still 1
  // here and maps to 2 without running again.
  EXPECT_EQ(values(t), (std::vector<int>{2, 14}));
  EXPECT_EQ(order, (std::vector<int>{1, 7}));
  EXPECT_EQ(values(A::traverseIO([](int x) { return -x; }, a)), (std::vector<int>{-1, -7}));

  // The counter restarts so that the values of b record the order in which its slots were
  // evaluated.
  runs = 0;
  const auto b =
      A::fromList<int>(2, std::vector<Lazy<int>>{Lazy<int>::defer([&] { return ++runs; }),
                                                 Lazy<int>::defer([&] { return ++runs; })});
  base::rnf(b);
  EXPECT_EQ(runs, 2);
  std::vector<int> visited;
  A::liftRnfArray([&](int x) { visited.push_back(x); }, b);
  // rnf has already evaluated both slots, so this pass sees the remembered results. 1 before 2
  // shows that rnf went in index order.
  EXPECT_EQ(visited, (std::vector<int>{1, 2}));
}

// A monoid that counts its combinations.
struct Counted {
  // Holds the combined text, whose parentheses record how the combinations were nested.
  std::string s;
};
// Shared by all uses of Counted, because the combining function is static and has no object to
// count in. A test has to reset it before counting.
int combinations = 0;

}  // namespace

// A specialisation cannot be declared inside the unnamed namespace, which does not enclose the
// primary template. The namespace is therefore closed before this point and reopened after the two
// specialisations.
template <>
struct base::Semigroup<Counted> : base::SemigroupDefaults<Counted> {
  static Counted sappend(const Counted& a, const Counted& b) {
    ++combinations;
    return Counted{"(" + a.s + b.s + ")"};
  }
};
template <>
struct base::Monoid<Counted> : base::MonoidDefaults<Counted> {
  // A visible letter rather than empty text, so that an identity folded into a result would show
  // up in it.
  static Counted mempty() { return Counted{"e"}; }
};

namespace {

TEST(SmallArrays, FoldMapNestsToTheRightWithoutATrailingIdentity) {
  std::vector<int> order;
  const auto f = [&](int x) {
    order.push_back(x);
    return Counted{std::to_string(x)};
  };
  combinations = 0;
  EXPECT_EQ(A::foldMap(f, A::fromList<int>(0, {})).s, "e");
  EXPECT_EQ(A::foldMap(f, A::fromList<int>(1, {7})).s, "7");
  // Neither the empty nor the one-element array combines anything: the first returns the identity,
  // the second its mapped element alone.
  EXPECT_EQ(combinations, 0);
  EXPECT_EQ(A::foldMap(f, A::fromList<int>(3, {1, 2, 3})).s, "(1(23))");
  // Three elements need two combinations. A third would mean the identity had been combined in at
  // the end.
  EXPECT_EQ(combinations, 2);
  // The order covers all three folds: nothing from the empty array, then 7, then 1, 2, 3.
  EXPECT_EQ(order, (std::vector<int>{7, 1, 2, 3}));
}

TEST(SmallArrays, TraverseCombinesEffectsInIndexOrder) {
  const auto a = A::fromList<int>(3, {1, 2, 3});
  std::vector<int> order;
  const auto some = A::traverse(
      [&](int x) {
        order.push_back(x);
        return std::optional<int>(x * 10);
      },
      a);
  ASSERT_TRUE(some);
  EXPECT_EQ(values(*some), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // One empty result, here for element 2, makes the whole traversal empty.
  EXPECT_FALSE(
      A::traverse([](int x) { return x == 2 ? std::optional<int>() : std::optional<int>(x); }, a));
  // Every result of a many-valued applicative gets its own array.
  const auto all = A::traverse_(
      [](int x) {
        return std::vector<int>{x, -x};
      },
      A::fromList<int>(2, {1, 2}));
  // Two choices for each of two elements give 2 * 2 = 4 arrays, with the last element varying
  // fastest: [1, 2], then [1, -2], and [-1, -2] at the end. Fatal, because the checks below index
  // the result.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(values(all[0]), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(all[1]), (std::vector<int>{1, -2}));
  EXPECT_EQ(values(all[3]), (std::vector<int>{-1, -2}));
  EXPECT_FALSE(A::unsafeSameArray(all[0], all[1]));
  EXPECT_TRUE(A::indexRaw(all[2], 0).isEvaluated());
  // With no elements there is no effect that could fail, so the optional is present and holds an
  // empty array.
  EXPECT_EQ(
      A::length(A::traverse([](int x) { return std::optional<int>(x); }, A::fromList<int>(0, {}))
                    .value()),
      0);
}

TEST(SmallArrays, TextFormAndEmbedding) {
  const auto a = A::fromList<int>(3, {1, -2, 3});
  EXPECT_EQ(base::show(a), "[1,-2,3]");
  std::string out;
  // Even at precedence 11 the text gains no outer parentheses, since the brackets already delimit
  // it, and the negative element is printed bare.
  base::showsPrec(11, a, out);
  EXPECT_EQ(out, "[1,-2,3]");
  EXPECT_EQ(base::show(A::fromList<std::string>(1, {std::string("x")})), "[\"x\"]");
  // lift yields the source text of an expression that rebuilds the array. The expected string is
  // put together from the lifted length and vector, so it does not depend on how those two are
  // spelled.
  EXPECT_EQ(base::lift(A::fromList<int>(0, {})), "Data::HashMap::Internal::Array::fromList_<int>(" +
                                                     base::lift(std::int64_t{0}) + ", " +
                                                     base::lift(std::vector<int>{}) + ")");
  EXPECT_EQ(base::lift(A::fromList<int>(2, {4, 5})),
            "Data::HashMap::Internal::Array::fromList_<int>(" + base::lift(std::int64_t{2}) + ", " +
                base::lift(std::vector<int>{4, 5}) + ")");
}

}  // namespace
