// Fix: construction, equality and ordering through the layer's lifted tables, text form and
// reading, hashing, deep evaluation, reflection, and depth: a million layers built, folded
// and dropped without recursion, a tree of layers a million deep dropped with constant stack,
// text nested far too deep refused without a crash.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "qxbase/Generic.hpp"
#include "qxbase/GenericInstances.hpp"
#include "qxbase/Interop.hpp"
#include "support/Draws.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"
#include "support/SmallStack.hpp"
#include "tarnel/Layers.hpp"

using namespace tarnel_test;
using Tarnel::Fix;

namespace {

TEST(Fix, WrapAndUnwrap) {
  const IntList xs = Tarnel::wrapFix(Cons(1, nil()));
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(xs)>, IntList>);
  EXPECT_EQ(Tarnel::unwrapFix(xs).cell->first, 1);
  EXPECT_TRUE(Tarnel::unwrapFix(Tarnel::unwrapFix(xs).cell->second).isNil());
  EXPECT_EQ(toVector(fromVector({1, 2, 3})), (std::vector<int>{1, 2, 3}));
}

TEST(Fix, EqualityAndOrderingDecideAtTheFirstDifference) {
  struct Case {
    std::vector<int> a, b;
    std::strong_ordering order;
  };
  const Case cases[] = {
      {{}, {}, std::strong_ordering::equal},
      {{}, {1}, std::strong_ordering::less},
      {{1, 2}, {1, 2}, std::strong_ordering::equal},
      {{1, 2}, {1, 3}, std::strong_ordering::less},
      {{2}, {1, 5, 6}, std::strong_ordering::greater},
      {{1, 2, 3}, {1, 2}, std::strong_ordering::greater},
  };
  for (const auto& c : cases) {
    const IntList a = fromVector(c.a), b = fromVector(c.b);
    EXPECT_EQ(a == b, c.order == 0);
    EXPECT_EQ(a != b, c.order != 0);
    EXPECT_EQ(a <=> b, c.order);
    EXPECT_EQ(a < b, c.order < 0);
    EXPECT_EQ(a >= b, c.order >= 0);
  }
  // An unbounded list against a finite one: decided where they differ.
  const IntList ones = Tarnel::unfoldFix([](int s) { return Cons(1, s); }, 0);
  EXPECT_NE(ones, fromVector({1, 1, 1}));
  EXPECT_EQ(fromVector({1, 1, 2}) <=> ones, std::strong_ordering::greater);
}

TEST(Fix, MaxTakesTheSecondAndMinTheFirstOnATie) {
  const IntList a = fromVector({1, 2}), b = fromVector({1, 2}), c = fromVector({3});
  EXPECT_EQ(&Tarnel::max(a, b), &b);
  EXPECT_EQ(&Tarnel::min(a, b), &a);
  EXPECT_EQ(&Tarnel::max(a, c), &c);
  EXPECT_EQ(&Tarnel::max(c, a), &c);
  EXPECT_EQ(&Tarnel::min(c, a), &a);
}

QX_PROPERTY(Fix, OrderingIsTheListOrdering) {
  const std::vector<int> a = testsupport::anyIntVector();
  const std::vector<int> b = testsupport::anyIntVector();
  RC_ASSERT((fromVector(a) <=> fromVector(b)) == (a <=> b));
  RC_ASSERT((fromVector(a) == fromVector(b)) == (a == b));
}

TEST(Fix, TextForms) {
  const std::pair<Nat, std::string> nats[] = {
      {nat(0), "Fix Nothing"},
      {nat(1), "Fix (Just (Fix Nothing))"},
      {nat(2), "Fix (Just (Fix (Just (Fix Nothing))))"},
  };
  for (const auto& [v, text] : nats) {
    EXPECT_EQ(base::show(v), text);
    EXPECT_EQ(base::readMaybe<Nat>(text), v);
  }
  EXPECT_EQ(base::show(nil()), "Fix Nil");
  EXPECT_EQ(base::show(fromVector({1, -2})), "Fix (Cons 1 (Fix (Cons (-2) (Fix Nil))))");
  std::string at11;
  base::showsPrec(11, nil(), at11);
  EXPECT_EQ(at11, "(Fix Nil)");
  EXPECT_EQ(base::show(std::vector<IntList>{nil(), nil()}), "[Fix Nil,Fix Nil]");
  EXPECT_EQ(base::show(node(1, {node(2, {})})), "Fix (Compose (1,[Fix (Compose (2,[]))]))");
}

TEST(Fix, Reading) {
  const std::pair<std::string, std::optional<IntList>> cases[] = {
      {"Fix Nil", nil()},
      {" ( (Fix  Nil) ) ", nil()},
      {"Fix (Cons 1 (Fix (Cons (-2) (Fix Nil))))", fromVector({1, -2})},
      {"Fix (Cons 1 (( Fix Nil )))", fromVector({1})},
      {"Fox Nil", std::nullopt},
      {"Fix", std::nullopt},
      {"Fix Nil Nil", std::nullopt},
      {"Fix (Cons 1 Fix Nil)", std::nullopt},
      {"Fix (Cons 1 (Fix Nil)", std::nullopt},
      {"FixNil", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(base::readMaybe<IntList>(text), want) << text;
  // Above precedence 10 only parenthesised text reads.
  EXPECT_TRUE(base::readsPrec<IntList>(11, "Fix Nil").empty());
  EXPECT_EQ(base::readsPrec<IntList>(11, "(Fix Nil)").size(), 1u);
  EXPECT_EQ(base::readMaybe<std::vector<IntList>>("[Fix Nil, Fix (Cons 3 (Fix Nil))]"),
            (std::vector<IntList>{nil(), fromVector({3})}));
  const Tree t = node(1, {node(2, {}), node(3, {node(4, {})})});
  EXPECT_EQ(base::readMaybe<Tree>(base::show(t)), t);
  // A layer of a list of slots: the element readers read the list form.
  using Rose = Fix<std::vector<base::Hole>>;
  const Rose leaf{std::vector<Rose>{}};
  const Rose rose{std::vector<Rose>{leaf, Rose{std::vector<Rose>{leaf}}}};
  EXPECT_EQ(base::show(rose), "Fix [Fix [],Fix [Fix []]]");
  EXPECT_EQ(base::readMaybe<Rose>("Fix [Fix [], (Fix [Fix []])]"), rose);
}

TEST(Fix, HashingGoesThroughTheLayer) {
  const IntList a = fromVector({1, 2, 3});
  EXPECT_EQ(base::hash(a), base::hash(fromVector({1, 2, 3})));
  EXPECT_NE(base::hash(a), base::hash(fromVector({1, 2})));
  EXPECT_NE(base::hashWithSalt(1, a), base::hashWithSalt(2, a));
  // Nil mixes 0; Cons mixes 1, then the value, then the tail.
  const std::int64_t s = 77;
  EXPECT_EQ(base::hashWithSalt(s, nil()), base::mixWord(s, 0));
  EXPECT_EQ(base::hashWithSalt(s, fromVector({5})),
            base::mixWord(base::hashWithSalt(base::mixWord(s, 1), 5), 0));
  EXPECT_EQ(base::hash(nil()), base::mixWord(base::defaultSalt, 0));
  EXPECT_EQ(std::hash<IntList>{}(a), static_cast<std::size_t>(base::hash(a)));
}

TEST(Fix, DeepEvaluationForcesEveryLayer) {
  int made = 0;
  const IntList xs = Tarnel::unfoldFix(
      [&made](int n) {
        ++made;
        return n == 0 ? Nil<int, int>() : Cons(n, n - 1);
      },
      5);
  EXPECT_EQ(made, 0);
  base::rnf(xs);
  EXPECT_EQ(made, 6);
  EXPECT_TRUE(xs.isEvaluated());
}

TEST(Fix, DeepEvaluationVisitsSharedLayersOnce) {
  // Each layer holds its child twice: 2^60 paths, 61 cells.
  Tree t = node(0, {});
  for (int i = 0; i < 60; ++i) t = node(i, {t, t});
  base::rnf(t);
  SUCCEED();
}

TEST(Fix, Reflection) {
  const Nat v = nat(1);
  const base::DataType dt = base::Generic<Nat>::dataTypeOf();
  EXPECT_EQ(dt.name(), "Tarnel.Fix");
  const base::Constructor c = base::Generic<Nat>::toConstr(v);
  EXPECT_EQ(c.name(), "Fix");
  EXPECT_EQ(c.fields(), std::vector<std::string>{"unFix"});
  EXPECT_EQ(base::Generic<Nat>::typeRep().tyCon().name, "Fix");
  EXPECT_EQ(base::Generic<Nat>::typeRep().tyCon().package, "tarnel");
  const auto fields = base::Generic<Nat>::fieldValues(v);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].toConstr().name(), "Just");
}

TEST(FixDepth, AMillionLayersBuildFoldAndDrop) {
  constexpr int n = 1000000;
  const IntList xs =
      Tarnel::unfoldFix([](int k) { return k == n ? Nil<int, int>() : Cons(k, k + 1); }, 0);
  const long long sum = Tarnel::foldFix(
      [](const ListF<int, long long>& l) { return l.cell ? l.cell->first + l.cell->second : 0LL; },
      xs);
  EXPECT_EQ(sum, static_cast<long long>(n) * (n - 1) / 2);
  base::rnf(xs);
  EXPECT_TRUE(xs.isEvaluated());
}

// A tree of layers a million deep, each layer a vector holding an empty layer and the rest:
// dropping it frees every layer with constant stack whichever of the two holds the rest. (With
// the rest last, every empty layer stays pending while the rest below it is freed.)
TEST(FixDepth, AMillionLayersOfTwoDropWithConstantStack) {
  using Rose = Fix<std::vector<base::Hole>>;
  using Layer = std::vector<Rose>;
  const auto tree = [](bool restLast) {
    return [restLast] {
      Rose t{Layer{}};
      for (int i = 0; i < testsupport::deepOfBuild(1'000'000); ++i)
        t = restLast ? Rose{Layer{Rose{Layer{}}, t}} : Rose{Layer{t, Rose{Layer{}}}};
    };
  };
  testsupport::expectStackBelow(std::size_t(16) << 10, std::size_t(256) << 10,
                                {
                                    {"Fix [Fix [], rest]", tree(true)},
                                    {"Fix [rest, Fix []]", tree(false)},
                                });
}

TEST(FixDepth, TenThousandLayersCompareShowReadAndHash) {
  constexpr int n = 10000;
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i % 7;
  const IntList a = fromVector(v), b = fromVector(v);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a <=> b, std::strong_ordering::equal);
  EXPECT_EQ(base::hash(a), base::hash(b));
  const Nat deep = nat(n);
  const std::string text = base::show(deep);
  EXPECT_EQ(text.size(), static_cast<std::size_t>(n) * std::string("Fix (Just (").size() +
                             std::string("Fix Nothing").size() + 2 * static_cast<std::size_t>(n));
  // Reading stops at the nesting limit: within it the text reads back.
  EXPECT_EQ(base::readMaybe<Nat>(base::show(nat(Tarnel::maxReadDepth - 1))),
            nat(Tarnel::maxReadDepth - 1));
  EXPECT_EQ(base::readMaybe<Nat>(text), std::nullopt);
}

TEST(FixDepth, AMillionNestedLayersOfTextGiveNoParse) {
  constexpr std::size_t n = 1000000;
  std::string text;
  text.reserve(n * 12 + 16);
  for (std::size_t i = 0; i < n; ++i) text += "Fix (Just (";
  text += "Fix Nothing";
  text.append(2 * n, ')');
  EXPECT_EQ(base::readMaybe<Nat>(text), std::nullopt);
  // Parentheses alone do not count as nesting.
  constexpr std::size_t m = 100000;
  EXPECT_EQ(base::readMaybe<Nat>(std::string(m, '(') + "Fix Nothing" + std::string(m, ')')),
            nat(0));
}

// Reading fixed points in a static object's destructor: the parsers (made on the first
// reading) are never destroyed.
bool readsFixedPoints() {
  return base::readMaybe<Nat>("Fix (Just (Fix (Just (Fix Nothing))))") == nat(2) &&
         base::readMaybe<Nat>("Fix Nothing") == nat(0) &&
         !base::readMaybe<Nat>("Fix (Just Nothing)");
}

TEST(Fix, ReadsInAStaticObjectsDestructor) {
  testsupport::expectRightInStaticDestructor("fixed points", readsFixedPoints);
}

}  // namespace
