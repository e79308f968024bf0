// Mu and Nu: folds and unfoldings without Fix layers, wrapping and unwrapping, hoisting, and
// equality, ordering, text forms and reading through the conversion to Fix.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarnel/Layers.hpp"

using namespace tarnel_test;
using Tarnel::Mu;
using Tarnel::Nu;
using MuList = Mu<ListK>;
using NuList = Nu<ListK>;

namespace {

// No Nil ever comes back, so an unfolding from this has no end. Only a reader that stops by itself
// may consume it: one unwrap at a time, a comparison that meets a difference, or an algebra that
// leaves the tail unforced.
ListF<int, int> upFrom(int n) { return Cons(n, n + 1); }

MuList muOf(const std::vector<int>& xs) { return Tarnel::muFromFix(fromVector(xs)); }
NuList nuOf(const std::vector<int>& xs) { return Tarnel::nuFromFix(fromVector(xs)); }

TEST(Mu, FoldsRerunTheUnfolding) {
  int calls = 0;
  const MuList m = Tarnel::unfoldMu(
      [&calls](int n) {
        ++calls;
        return countdown(n);
      },
      4);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tarnel::foldMu(sumAlg, m), 10);
  // From seed 4 the coalgebra runs at 4, 3, 2, 1 and 0, the last call giving Nil, so one fold
  // costs five calls. A Mu keeps no layers between folds, so the second fold below brings the
  // count to 10.
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(Tarnel::foldMu(sumAlg, m), 10);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(Tarnel::foldMu(sumAlg, m), Tarnel::refold(sumAlg, countdown, 4));
  EXPECT_EQ(Tarnel::toFix(m), fromVector({4, 3, 2, 1}));
}

TEST(Mu, WrapAndUnwrap) {
  const MuList tail = muOf({2, 3});
  const MuList m = Tarnel::wrapMu(Cons(1, tail));
  EXPECT_EQ(Tarnel::foldMu(sumAlg, m), 1 + Tarnel::foldMu(sumAlg, tail));
  EXPECT_EQ(Tarnel::toFix(m), fromVector({1, 2, 3}));
  const auto top = Tarnel::unwrapMu(m);
  ASSERT_TRUE(top.cell.has_value());
  EXPECT_EQ(top.cell->first, 1);
  // Unwrapping rebuilds the tail as a Mu of its own. The check is for equal layers, 2 then 3, and
  // not for the same object.
  EXPECT_EQ(top.cell->second, tail);
  EXPECT_TRUE(Tarnel::unwrapMu(muOf({})).isNil());
}

// Over a layer kind whose mapping is lazy (a list of children) the elements of a wrapped
// layer are folded when they are read, after the fold that made the layer has returned.
TEST(Mu, WrapOverALayerKindWithALazyMapping) {
  using K = base::List<base::Hole>;
  using Rose = Tarnel::Fix<K>;
  const Mu<K> leaf = Tarnel::wrapMu(base::List<Mu<K>>());
  const Mu<K> m = Tarnel::wrapMu(base::List<Mu<K>>::fromVector({leaf, leaf, leaf}));
  const Rose rleaf{base::List<Rose>()};
  EXPECT_EQ(Tarnel::toFix(m), Rose(base::List<Rose>::fromVector({rleaf, rleaf, rleaf})));
}

// Only the number of layers survives this conversion: 7, 8, 9 becomes the natural 3 and 7, 8
// becomes 2, whatever the elements were.
TEST(Mu, HoistConvertsEveryLayer) {
  const auto n = Tarnel::hoistMu(ToNat{}, muOf({7, 8, 9}));
  static_assert(std::is_same_v<decltype(n), const Mu<std::optional<base::Hole>>>);
  EXPECT_EQ(Tarnel::toFix(n), nat(3));
  const auto v = Tarnel::hoistNu(ToNat{}, nuOf({7, 8}));
  EXPECT_EQ(Tarnel::toFix(v), nat(2));
}

TEST(Nu, FoldAndUnwrap) {
  const NuList v = Tarnel::unfoldNu(countdown, 4);
  EXPECT_EQ(Tarnel::foldNu(sumAlg, v), 10);
  const auto top = Tarnel::unwrapNu(v);
  ASSERT_TRUE(top.cell.has_value());
  EXPECT_EQ(top.cell->first, 4);
  // The tail of 4, 3, 2, 1 is itself a complete Nu, summing to 3 + 2 + 1 = 6. Wrapping 9 around
  // the whole value below gives 9 + 10 = 19.
  EXPECT_EQ(Tarnel::foldNu(sumAlg, top.cell->second), 6);
  const NuList w = Tarnel::wrapNu(Cons(9, v));
  const auto again = Tarnel::unwrapNu(w);
  EXPECT_EQ(again.cell->first, 9);
  EXPECT_EQ(again.cell->second, v);
  EXPECT_EQ(Tarnel::foldNu(sumAlg, w), 19);
  // An unbounded Nu: its first layers, and a lazy fold that stops.
  const NuList up = Tarnel::unfoldNu(upFrom, 1);
  EXPECT_EQ(Tarnel::unwrapNu(Tarnel::unwrapNu(up).cell->second).cell->first, 2);
  // The tail arrives as a Lazy that this algebra never forces, so the fold ends at the first
  // element, 1. An algebra taking plain int tails would need the whole unbounded list first.
  EXPECT_EQ(Tarnel::foldNu([](const ListF<int, base::Lazy<int>>& l) { return l.cell->first; }, up),
            1);
}

TEST(MuNu, EqualityAndOrdering) {
  // The two sides are made differently but have the same layers: the seed goes 1, 2, and at 3 the
  // coalgebra answers Nil.
  EXPECT_EQ(muOf({1, 2}),
            Tarnel::unfoldMu([](int n) { return n > 2 ? Nil<int, int>() : Cons(n, n + 1); }, 1));
  EXPECT_NE(muOf({1, 2}), muOf({1, 3}));
  EXPECT_LT(muOf({1, 2}), muOf({1, 3}));
  EXPECT_GT(nuOf({2}), nuOf({1, 9}));
  EXPECT_EQ(nuOf({}), Tarnel::unfoldNu(countdown, 0));
  // An unbounded Nu against one of three layers: decided where they differ.
  const NuList up = Tarnel::unfoldNu(upFrom, 1);
  // The unbounded value agrees on 1, 2, 3 and then has a Cons where the other has Nil, and Nil
  // orders first. In the last of these checks the third elements decide, 2 against 3.
  EXPECT_NE(up, nuOf({1, 2, 3}));
  EXPECT_GT(up, nuOf({1, 2, 3}));
  EXPECT_LT(nuOf({1, 2, 2}), up);
  const MuList a = muOf({5}), b = muOf({5}), c = muOf({6});
  // Equal values cannot show which argument was chosen, so the addresses are compared. That works
  // because max and min return references to their arguments, which are named objects here and
  // outlive the call.
  EXPECT_EQ(&Tarnel::max(a, b), &b);
  EXPECT_EQ(&Tarnel::min(a, b), &a);
  EXPECT_EQ(&Tarnel::max(a, c), &c);
  EXPECT_EQ(&Tarnel::min(c, a), &a);
  const NuList x = nuOf({5}), y = nuOf({5});
  EXPECT_EQ(&Tarnel::max(x, y), &y);
  EXPECT_EQ(&Tarnel::min(x, y), &x);
}

TEST(MuNu, TextForms) {
  EXPECT_EQ(base::show(muOf({})), "unfoldMu unFix (Fix Nil)");
  EXPECT_EQ(base::show(nuOf({})), "unfoldNu unFix (Fix Nil)");
  EXPECT_EQ(base::show(nuOf({3})), "unfoldNu unFix (Fix (Cons 3 (Fix Nil)))");
  std::string at11;
  base::showsPrec(11, muOf({}), at11);
  // At precedence 11, that of a function argument, the whole form gains outer parentheses. List
  // elements are shown without them, as the next check has it.
  EXPECT_EQ(at11, "(unfoldMu unFix (Fix Nil))");
  EXPECT_EQ(base::show(std::vector<NuList>{nuOf({})}), "[unfoldNu unFix (Fix Nil)]");
}

TEST(MuNu, Reading) {
  // Extra spaces and redundant parentheses are accepted. The words must match exactly, including
  // case, the Fix argument needs its own parentheses, and the text of a Mu does not read as a Nu.
  const std::pair<std::string, bool> cases[] = {
      {"unfoldNu unFix (Fix Nil)", true},  {"((unfoldNu  unFix ((Fix Nil))))", true},
      {"unfoldNu unfix (Fix Nil)", false}, {"unfoldNu unFox (Fix Nil)", false},
      {"unfoldNu unFix Fix Nil", false},   {"unfoldMu unFix (Fix Nil)", false},
      {"unfoldNu (Fix Nil)", false},
  };
  for (const auto& [text, ok] : cases)
    EXPECT_EQ(base::readMaybe<NuList>(text).has_value(), ok) << text;
  EXPECT_TRUE(base::readsPrec<MuList>(11, "unfoldMu unFix (Fix Nil)").empty());
  EXPECT_EQ(base::readsPrec<MuList>(11, "(unfoldMu unFix (Fix Nil))").size(), 1u);
  // A Mu read from text folds that Fix value again on every fold.
  const auto m = base::readMaybe<MuList>("unfoldMu unFix (Fix (Cons 4 (Fix (Cons 5 (Fix Nil)))))");
  // The folds below dereference the optional, which is undefined when it is empty, so a failed
  // reading has to end the test here.
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(Tarnel::foldMu(sumAlg, *m), 9);
  EXPECT_EQ(Tarnel::foldMu(sumAlg, *m), 9);
}

}  // namespace
