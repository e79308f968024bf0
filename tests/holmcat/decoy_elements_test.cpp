// The difference list and its non-empty form with decoy::Item elements (tests/support/
// Decoys.hpp): a caller's type whose namespace also holds functions named like the library's
// own (cons, singleton, fromList, toList, append, concat, ...), all answering wrongly. Every
// builder's result is read through the conversions and the interface tables and compared
// with a std::vector model, with its text form and ordering, so an operation that reaches
// one of its helpers by lookup through the element type fails to build or gives a wrong
// result.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "support/DecoyModels.hpp"
#include "support/Decoys.hpp"

namespace holmcat_decoy_elements {

namespace H = Data::Holmcat;
namespace NE = Data::Holmcat::HolmcatNonEmpty;
using decoy::Item;
using decoy::item;

// The models and the check of the tables that the decoy tests share.
using decoymodels::afterN;
using decoymodels::bump;
using decoymodels::eachOf;
using decoymodels::everyPair;
using decoymodels::expectFunctorAndFoldable;
using decoymodels::expectTables;
using decoymodels::Items;
using decoymodels::itemText;
using decoymodels::joined;
using decoymodels::listText;
using decoymodels::others;
using decoymodels::pairUp;
using decoymodels::scattered;

using D = H::Holmcat<Item>;
using N = NE::HolmcatNonEmpty<Item>;

// ---- Models --------------------------------------------------------------------------------

base::List<Item> listOf(const Items& v) { return base::List<Item>::fromVector(v); }
// A value made by a single fromList. The order checks compare each case with one, so equality has
// to rest on the elements and not on how a value was put together.
D built(const Items& v) { return H::fromList(listOf(v)); }

// ---- Shared checks -------------------------------------------------------------------------

// The text form at precedence 0 and 11, the output operator, deep evaluation.
template <class C>
void expectText(const C& c, const std::string& text) {
  EXPECT_EQ(base::show(c), text);
  // showsPrec adds to the string it is given, so the text starts with a character that must still
  // be there afterwards. At precedence 11 the form, a function applied to an argument, needs
  // parentheses.
  std::string out = "<";
  base::showsPrec(11, c, out);
  EXPECT_EQ(out, "<(" + text + ")");
  std::ostringstream os;
  os << c;
  EXPECT_EQ(os.str(), text);
  // Evaluates every element; an exception from a deferred one would end the test here.
  base::rnf(c);
}

// ==, <=>, max and min of a and b, whose elements compare as want says. Of equal values max
// gives the second and min the first.
template <class C>
void expectOrder(const C& a, const C& b, std::strong_ordering want) {
  EXPECT_EQ(a == b, want == 0);
  EXPECT_EQ(a <=> b, want);
  // Comparing 0 with an ordering reverses it: less becomes greater and equal stays equal, which is
  // what swapping the operands must give.
  EXPECT_EQ(b <=> a, 0 <=> want);
  if constexpr (std::is_same_v<C, D>) {
    // Addresses are compared because equal contents could not tell which argument came back. This
    // relies on max and min returning references to their arguments.
    EXPECT_EQ(&H::Internal::max(a, b), want > 0 ? &a : &b);
    EXPECT_EQ(&H::Internal::min(a, b), want > 0 ? &b : &a);
  } else {
    EXPECT_EQ(&NE::max(a, b), want > 0 ? &a : &b);
    EXPECT_EQ(&NE::min(a, b), want > 0 ? &b : &a);
  }
}

// ---- The difference list -------------------------------------------------------------------

TEST(HolmcatDecoyElements, BuildersConversionsAndTables) {
  // Size 0 makes many cases empty and thus equal to each other. Runs hold 8 elements, then 16,
  // then 32, so 40 single snocs reach into the third run.
  for (int n : {0, 1, 2, 5, 40}) {
    const Items v = scattered(n);
    const D d = built(v);
    const D ys = built(others);
    // The same elements are added in four ways: by snoc on a kept value, by snoc of a deferred
    // element, by snoc on a value handed over, and by cons. The default-constructed values start
    // out empty.
    D bySnoc = H::empty<Item>(), byLazySnoc, byMovedSnoc, byCons;
    for (const Item& x : v) {
      bySnoc = H::snoc(bySnoc, x);
      // The function owns a copy of x, as it runs only when the element is read, after this loop
      // step is over.
      byLazySnoc = H::snoc(byLazySnoc, base::Lazy<Item>::defer([x] { return x; }));
      byMovedSnoc = H::snoc(std::move(byMovedSnoc), x);
    }
    // Goes backwards because cons adds at the front: for elements a, b it puts on b, then a, and
    // the result reads a, b.
    for (auto it = v.rbegin(); it != v.rend(); ++it) byCons = H::cons(*it, byCons);
    // Yields item(k) and the next state k - 1 until k is 0, so n = 2 gives item(2), item(1) and n
    // = 0 gives nothing. The vector down is filled in the same order.
    const auto countdown = [](std::int64_t k) {
      return k > 0 ? std::optional<std::pair<Item, std::int64_t>>({item(k), k - 1}) : std::nullopt;
    };
    Items down;
    for (std::int64_t k = n; k > 0; --k) down.push_back(item(k));
    const std::int64_t three = 3;
    // Each case is a name, a built value and the vector it must equal. Entries named base:: go
    // through the interface tables. The model of apRight, which repeats d once for each element of
    // ys, is three copies of v and so rests on others having three elements; intercalate puts ys
    // between two copies of d, giving v, others, v.
    const std::vector<std::pair<std::string, std::pair<D, Items>>> cases{
        {"fromList", {d, v}},
        {"fromList literal", {H::fromList<Item>({item(1), item(2)}), {item(1), item(2)}}},
        {"empty", {H::empty<Item>(), {}}},
        {"singleton", {H::singleton(item(4)), {item(4)}}},
        {"singleton deferred",
         {H::singleton(base::Lazy<Item>::defer([] { return item(4); })), {item(4)}}},
        {"snoc", {bySnoc, v}},
        {"snoc deferred", {byLazySnoc, v}},
        {"snoc moved", {byMovedSnoc, v}},
        {"cons", {byCons, v}},
        {"cons deferred", {H::cons(base::Lazy<Item>(item(9)), d), joined({item(9)}, v)}},
        {"append", {H::append(d, ys), joined(v, others)}},
        {"append moved", {H::append(D(bySnoc), ys), joined(v, others)}},
        {"concat", {H::concat(base::List<D>{d, D(), ys, d}), joined(joined(v, others), v)}},
        {"replicate", {H::replicate(three, item(6)), Items(3, item(6))}},
        {"deferred", {H::deferred(base::Lazy<D>::defer([d] { return d; })), v}},
        {"unfoldr", {H::unfoldr<Item>(countdown, std::int64_t{n}), down}},
        {"map", {H::map(bump, d), eachOf(v, bump)}},
        {"intercalate", {H::intercalate(ys, base::List<D>{d, d}), joined(joined(v, others), v)}},
        {"mplus", {H::mplus(ys, d), joined(others, v)}},
        {"mzero", {H::mzero<Item>(), {}}},
        {"stimes", {H::stimes(three, ys), joined(joined(others, others), others)}},
        {"base::pure", {base::pure<H::Holmcat<base::Hole>>(item(5)), {item(5)}}},
        {"base::liftA2", {base::liftA2(pairUp, d, ys), everyPair(v, others, pairUp)}},
        {"base::apRight", {base::apRight(ys, d), joined(joined(v, v), v)}},
        {"base::apLeft",
         {base::apLeft(d, ys), everyPair(v, others, [](const Item& x, const Item&) { return x; })}},
        {"base::bind",
         {base::bind(d,
                     [](const Item& x) {
                       // Each x becomes x, bump(x). The model gets that order by pairing x with
                       // the selectors item(0) and item(1), where id 0 picks x and any other id
                       // picks bump(x).
                       return H::fromList<Item>({x, bump(x)});
                     }),
          everyPair(v, {item(0), item(1)},
                    [](const Item& x, const Item& k) { return k.id == 0 ? x : bump(x); })}},
        {"base::alt", {base::alt(d, ys), joined(v, others)}},
        {"base::sappend", {base::sappend(ys, d), joined(others, v)}},
        {"base::mempty", {base::mempty<D>(), {}}},
        {"base::mconcat", {base::mconcat(base::List<D>{d, ys}), joined(v, others)}},
        {"base::stimes", {base::stimes(2, d), joined(v, v)}},
        {"base::fmap", {base::fmap(bump, d), eachOf(v, bump)}},
    };
    // Runs by index because each case is also compared with the one after it.
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& [name, c] = cases[i];
      const auto& [got, want] = c;
      SCOPED_TRACE(name + ", built from " + std::to_string(n) + " elements");
      EXPECT_EQ(H::toList(got).toVector(), want);
      EXPECT_EQ(H::toVector(got), want);
      // A tail that is not empty shows that the elements go in front of it and that the tail is
      // kept whole.
      EXPECT_EQ(H::apply(got, listOf(others)).toVector(), joined(want, others));
      Items each;
      H::forEach(got, [&each](const Item& x) { each.push_back(x); });
      EXPECT_EQ(each, want);
      // The rest of the fold arrives as a deferred value; forcing it and placing x before it
      // rebuilds the elements in their order.
      EXPECT_EQ(
          H::foldr([](const Item& x, const base::Lazy<Items>& r) { return joined({x}, r.force()); },
                   Items(), got),
          want);
      EXPECT_EQ(H::Nil(got), want.empty());
      // head and tail of an empty value raise a contract error, and Cons has no pair to look into,
      // so these run only when there are elements.
      if (!want.empty()) {
        EXPECT_EQ(H::head(got), want.front());
        EXPECT_EQ(H::tail(got).toVector(), afterN(want, 1));
        EXPECT_EQ(H::Cons(got)->first, want.front());
      }
      expectTables(got, want);
      // The text is that of fromList for every case, whichever builder made the value.
      expectText(got, "fromList " + listText(want));
      // The index wraps round, so the last case is compared with the first. The expected order is
      // the lexicographic one of the two vectors.
      const auto& next = cases[(i + 1) % cases.size()].second;
      expectOrder(got, next.first, want <=> next.second);
      // Equal contents must compare equal however they were built, which also exercises the choice
      // max and min make between equal values.
      expectOrder(got, built(want), std::strong_ordering::equal);
    }
  }
}

// ---- The non-empty difference list ---------------------------------------------------------

TEST(HolmcatDecoyElements, NonEmptyBuildersAndTables) {
  // Starts at 1, as this form has at least one element and the model's front is read without a
  // check.
  for (int n : {1, 2, 5, 40}) {
    const Items v = scattered(n);
    const N ne = NE::fromList(listOf(v));
    const N ys = NE::fromList(listOf(others));
    // Here a step always gives an element and only the next state is optional. It therefore stops
    // at k = 1, after yielding item(1), where the difference list's step stops at 0 without
    // yielding: n = 2 gives item(2), item(1).
    const auto countdown = [](std::int64_t k) {
      return std::pair<Item, std::optional<std::int64_t>>(
          item(k), k > 1 ? std::optional<std::int64_t>(k - 1) : std::nullopt);
    };
    Items down;
    for (std::int64_t k = n; k > 0; --k) down.push_back(item(k));
    // As above, but each builder must give at least one element, so there are no empty rows.
    // fromNonEmpty receives the first element and the rest separately, and sconcat joins ne, ys
    // and ne from a list that itself has a first value.
    const std::vector<std::pair<std::string, std::pair<N, Items>>> cases{
        {"fromList", {ne, v}},
        {"fromNonEmpty",
         {NE::fromNonEmpty(base::NonEmpty<Item>(v.front(), listOf(afterN(v, 1)))), v}},
        {"singleton", {NE::singleton(item(4)), {item(4)}}},
        {"cons", {NE::cons(item(9), ne), joined({item(9)}, v)}},
        {"snoc", {NE::snoc(ne, item(9)), joined(v, {item(9)})}},
        {"append", {NE::append(ne, ys), joined(v, others)}},
        {"unfoldr", {NE::unfoldr<Item>(countdown, std::int64_t{n}), down}},
        {"map", {NE::map(bump, ne), eachOf(v, bump)}},
        {"base::pure", {base::pure<NE::HolmcatNonEmpty<base::Hole>>(item(5)), {item(5)}}},
        {"base::liftA2", {base::liftA2(pairUp, ne, ys), everyPair(v, others, pairUp)}},
        {"base::bind",
         {base::bind(ne, [](const Item& x) { return NE::snoc(NE::singleton(x), bump(x)); }),
          everyPair(v, {item(0), item(1)},
                    [](const Item& x, const Item& k) { return k.id == 0 ? x : bump(x); })}},
        {"base::sappend", {base::sappend(ys, ne), joined(others, v)}},
        {"base::sconcat",
         {base::sconcat(base::NonEmpty<N>(ne, base::List<N>{ys, ne})),
          joined(joined(v, others), v)}},
        {"base::stimes", {base::stimes(2, ne), joined(v, v)}},
        {"base::fmap", {base::fmap(bump, ne), eachOf(v, bump)}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& [name, c] = cases[i];
      const auto& [got, want] = c;
      SCOPED_TRACE(name + ", built from " + std::to_string(n) + " elements");
      EXPECT_EQ(NE::toList(got).toVector(), want);
      EXPECT_EQ(NE::head(got), want.front());
      // The tail may be empty, so it is a plain difference list and is read with that form's
      // toList.
      EXPECT_EQ(H::toList(NE::tail(got)).toVector(), afterN(want, 1));
      EXPECT_EQ(H::toList(NE::toHolmcat(got)).toVector(), want);
      const base::NonEmpty<Item> asNonEmpty = NE::toNonEmpty(got);
      EXPECT_EQ(asNonEmpty.toList().toVector(), want);
      // The non-empty difference list has no Traversable table.
      static_assert(!base::TraversableType<N>);
      // The narrower check of the tables, since this form lacks the Traversable one.
      expectFunctorAndFoldable(got, want);
      expectText(got,
                 "fromNonEmpty " + itemText(want.front()) + " :| " + listText(afterN(want, 1)));
      const auto& next = cases[(i + 1) % cases.size()].second;
      // The expected order again comes from the vectors, first element included, so the separately
      // held head has to take part in the comparison before the rest.
      expectOrder(got, next.first, want <=> next.second);
      expectOrder(got, NE::fromList(listOf(want)), std::strong_ordering::equal);
    }
  }
}

}  // namespace holmcat_decoy_elements
