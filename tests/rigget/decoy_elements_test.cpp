// The strict list with decoy::Item elements (tests/support/Decoys.hpp): a caller's type whose
// namespace also holds functions named like the library's own (fromList, toList, filter,
// append, ...), all answering wrongly. Every operation's result is read through the list's
// own accessors, the interface tables, its text form, hash and ordering, each compared with
// a std::vector model, so an operation that reaches one of its helpers by lookup through
// the element type fails to build or gives a wrong result.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Rigget.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Apply.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "support/DecoyModels.hpp"
#include "support/Decoys.hpp"

// The caller's own helpers for its lists of items, exact in their types: a library template
// that called its helper of the same name unqualified would get these (a non-template function
// wins over a template), and a Wrong where it wanted a list.
namespace decoy {
inline Wrong reverse(const Rigget::List<Item>&) { return {}; }
inline Wrong toList(const Rigget::List<Item>&) { return {}; }
inline Wrong fromList(const std::vector<Item>&) { return {}; }
inline Wrong prependReversed(const Rigget::List<Item>&, const Rigget::List<Item>&) { return {}; }
}  // namespace decoy

namespace rigget_decoy_elements {

using decoy::Item;
using decoy::item;

// The models and the check of the tables that the decoy tests share.
using decoymodels::afterN;
using decoymodels::backwards;
using decoymodels::bump;
using decoymodels::eachOf;
using decoymodels::evenId;
using decoymodels::everyPair;
using decoymodels::expectTables;
using decoymodels::firstN;
using decoymodels::Items;
using decoymodels::joined;
using decoymodels::keptBy;
using decoymodels::others;
using decoymodels::pairUp;
using decoymodels::scattered;

using L = Rigget::List<Item>;

// ---- Models --------------------------------------------------------------------------------

// The length of the longest prefix on which p holds.
template <class P>
std::size_t prefixRun(const Items& v, P p) {
  std::size_t k = 0;
  while (k < v.size() && p(v[k])) ++k;
  return k;
}
// The start of the longest suffix on which p holds.
template <class P>
std::size_t suffixRun(const Items& v, P p) {
  std::size_t k = v.size();
  while (k > 0 && p(v[k - 1])) --k;
  return k;
}
bool nonNegative(const Item& x) { return x.id >= 0; }

// A function held in a list: scales an id.
struct Scale {
  std::int64_t k;
  Item operator()(const Item& x) const { return item(x.id * k); }
};

// "Cons (Item 1) (Cons (Item (-2)) Nil)": elements and tails at precedence 11.
std::string itemText11(const Item& x) {
  return x.id < 0 ? "(Item (" + std::to_string(x.id) + "))" : "(Item " + std::to_string(x.id) + ")";
}
std::string consText(const Items& v, std::size_t from, bool parens) {
  if (from == v.size()) return "Nil";
  const std::string s = "Cons " + itemText11(v[from]) + " " + consText(v, from + 1, true);
  return parens ? "(" + s + ")" : s;
}
// Each cell mixes 0 and hashes its element; the end mixes 1, then 0.
std::int64_t consHash(const Items& v) {
  std::int64_t s = base::defaultSalt;
  for (const Item& x : v) s = base::hashWithSalt(base::mixWord(s, 0), x.id);
  return base::mixWord(base::mixWord(s, 1), 0);
}
// Element by element; where one list is a prefix of the other, the longer is the lesser.
std::strong_ordering consOrder(const Items& a, const Items& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (const auto c = a[i] <=> b[i]; c != 0) return c;
  return b.size() <=> a.size();
}

L consed(const Items& v) {
  L out = Rigget::Nil;
  for (auto it = v.rbegin(); it != v.rend(); ++it) out = Rigget::Cons(*it, out);
  return out;
}
Items elementsOf(const L& l) { return Items(l.begin(), l.end()); }

TEST(RiggetDecoyElements, OperationsTablesAndValueForms) {
  for (int n : {0, 1, 2, 5, 40}) {
    const Items v = scattered(n);
    const L l = consed(v);
    const L ys = consed(others);
    const std::size_t mid = v.size() / 2;
    const auto k = static_cast<std::int64_t>(mid);
    // The longest prefix and the longest suffix of non-negative ids.
    const std::size_t run = prefixRun(v, nonNegative);
    const std::size_t tailRun = suffixRun(v, nonNegative);
    const auto negative = [](const Item& x) { return !nonNegative(x); };
    const auto evenBumped = [](const Item& x) {
      return evenId(x) ? std::optional<Item>(bump(x)) : std::nullopt;
    };
    base::List<std::optional<Item>> maybes;
    for (auto it = v.rbegin(); it != v.rend(); ++it)
      maybes = base::List<std::optional<Item>>::cons(evenBumped(*it), maybes);
    const Rigget::List<std::optional<Item>> rmaybes = Rigget::fromList(maybes);
    const std::vector<Scale> scaleModel{Scale{2}, Scale{-1}};
    const Rigget::List<Scale> scales{Scale{2}, Scale{-1}};
    const Items initial = v.empty() ? Items() : firstN(v, v.size() - 1);
    // apZipping pairs the lists from their ends (the results in order); apZippingReversed
    // from their fronts (the results reversed).
    const std::size_t zipped = std::min(scaleModel.size(), v.size());
    Items fromEnds, fromFronts;
    for (std::size_t i = 0; i < zipped; ++i) {
      fromEnds.push_back(scaleModel[scaleModel.size() - zipped + i](v[v.size() - zipped + i]));
      fromFronts.push_back(scaleModel[i](v[i]));
    }
    const std::vector<std::pair<std::string, std::pair<L, Items>>> cases{
        {"Cons", {l, v}},
        {"literal", {L{item(1), item(-2)}, {item(1), item(-2)}}},
        {"Nil", {L(Rigget::Nil), {}}},
        {"fromList", {Rigget::fromList(base::List<Item>::fromVector(v)), v}},
        {"fromListN", {Rigget::fromListN(n, base::List<Item>::fromVector(v)), v}},
        {"fromListReversed",
         {Rigget::fromListReversed(base::List<Item>::fromVector(v)), backwards(v)}},
        {"reverse", {Rigget::reverse(l), backwards(v)}},
        {"prependReversed", {Rigget::prependReversed(l, ys), joined(backwards(v), others)}},
        {"tail", {Rigget::tail(l), afterN(v, 1)}},
        {"init", {Rigget::init(l), initial}},
        {"initReversed", {Rigget::initReversed(l), backwards(initial)}},
        {"take", {Rigget::take(k, l), firstN(v, mid)}},
        {"takeReversed", {Rigget::takeReversed(k, l), backwards(firstN(v, mid))}},
        {"drop", {Rigget::drop(k, l), afterN(v, mid)}},
        {"takeWhile", {Rigget::takeWhile(nonNegative, l), firstN(v, run)}},
        {"takeWhileReversed",
         {Rigget::takeWhileReversed(nonNegative, l), backwards(firstN(v, run))}},
        {"dropWhile", {Rigget::dropWhile(nonNegative, l), afterN(v, run)}},
        {"span first", {Rigget::span(nonNegative, l).first, firstN(v, run)}},
        {"span second", {Rigget::span(nonNegative, l).second, afterN(v, run)}},
        {"spanReversed first",
         {Rigget::spanReversed(nonNegative, l).first, backwards(firstN(v, run))}},
        {"spanReversed second", {Rigget::spanReversed(nonNegative, l).second, afterN(v, run)}},
        {"break_ first", {Rigget::break_(negative, l).first, firstN(v, run)}},
        {"break_ second", {Rigget::break_(negative, l).second, afterN(v, run)}},
        {"breakReversed first",
         {Rigget::breakReversed(negative, l).first, backwards(firstN(v, run))}},
        {"takeWhileFromEnding",
         {Rigget::takeWhileFromEnding(nonNegative, l), backwards(afterN(v, tailRun))}},
        {"dropWhileFromEnding",
         {Rigget::dropWhileFromEnding(nonNegative, l), backwards(firstN(v, tailRun))}},
        {"spanFromEnding first",
         {Rigget::spanFromEnding(nonNegative, l).first, backwards(afterN(v, tailRun))}},
        {"spanFromEnding second",
         {Rigget::spanFromEnding(nonNegative, l).second, backwards(firstN(v, tailRun))}},
        {"filter", {Rigget::filter(evenId, l), keptBy(v, evenId)}},
        {"filterReversed", {Rigget::filterReversed(evenId, l), backwards(keptBy(v, evenId))}},
        {"mapReversed", {Rigget::mapReversed(bump, l), backwards(eachOf(v, bump))}},
        {"mapMaybeReversed",
         {Rigget::mapMaybeReversed(evenBumped, l), backwards(eachOf(keptBy(v, evenId), bump))}},
        {"catMaybesReversed",
         {Rigget::catMaybesReversed(rmaybes), backwards(eachOf(keptBy(v, evenId), bump))}},
        {"apZipping", {Rigget::apZipping(scales, l), fromEnds}},
        {"apZippingReversed", {Rigget::apZippingReversed(scales, l), backwards(fromFronts)}},
        {"apReversed",
         {Rigget::apReversed(scales, l),
          backwards(joined(eachOf(v, Scale{2}), eachOf(v, Scale{-1})))}},
        {"joinReversed",
         {Rigget::joinReversed(Rigget::List<L>{l, ys}), backwards(joined(v, others))}},
        {"explodeReversed",
         {Rigget::explodeReversed(
              [](const Item& x) {
                return L{x, bump(x)};
              },
              l),
          backwards(
              everyPair(v, {item(0), item(1)},
                        [](const Item& x, const Item& c) { return c.id == 0 ? x : bump(x); }))}},
        {"mplus", {Rigget::mplus(l, ys), joined(v, others)}},
        {"mzero", {Rigget::mzero<Item>(), {}}},
        {"base::sappend", {base::sappend(ys, l), joined(others, v)}},
        {"base::mempty", {base::mempty<L>(), {}}},
        {"base::mconcat", {base::mconcat(base::List<L>{l, ys, l}), joined(joined(v, others), v)}},
        {"base::stimes", {base::stimes(2, ys), joined(others, others)}},
        {"base::fmap", {base::fmap(bump, l), eachOf(v, bump)}},
        {"base::pure", {base::pure<Rigget::List<base::Hole>>(item(5)), {item(5)}}},
        {"base::liftA2", {base::liftA2(pairUp, l, ys), everyPair(v, others, pairUp)}},
        {"base::ap", {base::ap(scales, l), joined(eachOf(v, Scale{2}), eachOf(v, Scale{-1}))}},
        {"base::apRight", {base::apRight(ys, l), joined(joined(v, v), v)}},
        {"base::apLeft",
         {base::apLeft(l, ys), everyPair(v, others, [](const Item& x, const Item&) { return x; })}},
        {"base::bind",
         {base::bind(l,
                     [](const Item& x) {
                       return L{x, bump(x)};
                     }),
          everyPair(v, {item(0), item(1)},
                    [](const Item& x, const Item& c) { return c.id == 0 ? x : bump(x); })}},
        {"base::join", {base::join(Rigget::List<L>{ys, l}), joined(others, v)}},
        {"base::alt", {base::alt(l, ys), joined(v, others)}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& [name, c] = cases[i];
      const auto& [got, want] = c;
      SCOPED_TRACE(name + ", built from " + std::to_string(n) + " elements");
      EXPECT_EQ(elementsOf(got), want);
      EXPECT_EQ(got.isNil(), want.empty());
      EXPECT_EQ(Rigget::toList(got).toVector(), want);
      EXPECT_EQ(Rigget::toListReversed(got).toVector(), backwards(want));
      EXPECT_EQ(Rigget::head(got), want.empty() ? std::nullopt : std::optional<Item>(want.front()));
      EXPECT_EQ(Rigget::last(got), want.empty() ? std::nullopt : std::optional<Item>(want.back()));
      const auto u = Rigget::uncons(got);
      ASSERT_EQ(u.has_value(), !want.empty());
      if (u) {
        EXPECT_EQ(u->first, want.front());
        EXPECT_EQ(elementsOf(u->second), afterN(want, 1));
      }
      EXPECT_EQ(Rigget::match(
                    std::size_t{0},
                    [](const Item&, const L& rest) { return 1 + base::length(rest); }, got),
                want.size());
      // The tables, reading the lists they return through their own iteration; then the deep
      // evaluation, of the elements and of the list.
      expectTables(got, want, elementsOf);
      base::liftRnf([](const Item&) {}, got);
      base::rnf(got);

      const std::string text = consText(want, 0, false);
      EXPECT_EQ(base::show(got), text);
      std::string out = "<";
      base::showsPrec(11, got, out);
      EXPECT_EQ(out, "<" + consText(want, 0, true));
      std::ostringstream os;
      os << got;
      EXPECT_EQ(os.str(), text);
      EXPECT_EQ(base::hash(got), consHash(want));

      // Against the next case and against the same elements built afresh.
      const auto compared = [&got, &want](const L& b, const Items& bWant) {
        const std::strong_ordering order = consOrder(want, bWant);
        EXPECT_EQ(got == b, order == 0);
        EXPECT_EQ(got <=> b, order);
        EXPECT_EQ(b <=> got, 0 <=> order);
        // max a b is a only when b < a; min a b is b only then.
        EXPECT_EQ(&Rigget::max(got, b), order > 0 ? &got : &b);
        EXPECT_EQ(&Rigget::min(got, b), order > 0 ? &b : &got);
      };
      const auto& next = cases[(i + 1) % cases.size()].second;
      compared(next.first, next.second);
      compared(consed(want), want);
    }
  }
}

}  // namespace rigget_decoy_elements
