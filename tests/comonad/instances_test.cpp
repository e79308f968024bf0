// The instances on fixed values: suffixes, trees, the order of monoid arguments and of
// semigroup combination, coApply orders, coproduct, and laziness on endless lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/Comonad.hpp"
#include "comonad/Observe.hpp"

namespace C = Control::Comonad;
using base::Hole;
using comonadtest::Observe;

namespace {

// Takes the vector by value so that erasing the head works on a private copy. The vector must hold
// at least one element: front() and the erase are undefined on an empty one.
base::NonEmpty<int> ne(std::vector<int> xs) {
  int h = xs.front();
  xs.erase(xs.begin());
  return base::NonEmpty<int>(h, base::List<int>::fromVector(xs));
}

}  // namespace

TEST(ComonadNonEmpty, DuplicateGivesSuffixesLongestFirst) {
  struct Case {
    std::vector<int> in;
    std::vector<std::vector<int>> out;
  };
  // A single element has just one suffix, itself. Three elements give three suffixes, with the
  // whole list first and the last element alone at the end.
  for (const Case& c : std::vector<Case>{{{7}, {{7}}}, {{1, 2, 3}, {{1, 2, 3}, {2, 3}, {3}}}}) {
    auto d = C::duplicate(ne(c.in));
    // Two observations are needed because the result is a list of lists: the fmap turns each
    // suffix into a vector, then the outer call turns the list of those into a vector comparable
    // with c.out.
    EXPECT_EQ(Observe{}(base::fmap(Observe{}, d)), c.out);
  }
  EXPECT_EQ(C::extract(ne({4, 5})), 4);
}

TEST(ComonadNonEmpty, ExtendWithLength) {
  // The function sees the suffix that starts at each position, not the element there, so over 9,
  // 8, 7 the lengths are 3, 2 and 1.
  auto r = C::extend([](const base::NonEmpty<int>& w) { return w.length(); }, ne({9, 8, 7}));
  EXPECT_EQ(Observe{}(r), (std::vector<std::size_t>{3, 2, 1}));
}

TEST(ComonadNonEmpty, ExtendOfEndlessListIsOnDemand) {
  int calls = 0;
  // The tail has no end, so anything that walked the whole list before returning would hang the
  // test.
  base::NonEmpty<int> endless(0, base::List<int>::repeat(1));
  auto r = C::extend(
      [&calls](const base::NonEmpty<int>& w) {
        ++calls;
        return w.head() + 10;
      },
      endless);
  // Building the extended list must not run the function at all, not even for the head.
  EXPECT_EQ(calls, 0);
  // take(5) has to come before toVector, which could not finish on the endless result.
  std::vector<int> first = r.toList().take(5).toVector();
  // The head gives 0 + 10 and each repeated 1 gives 1 + 10.
  EXPECT_EQ(first, (std::vector<int>{10, 11, 11, 11, 11}));
  // Five elements were read, so exactly five calls: none ahead of demand and none repeated.
  EXPECT_EQ(calls, 5);
  // Each suffix shares the rest of the given list.
  base::NonEmpty<int> w = ne({1, 2, 3});
  auto d = C::duplicate(w);
  // The second suffix of 1, 2, 3 is 2, 3. The checks below compare identity, not equality, so a
  // rebuilt list with the same numbers would fail.
  base::NonEmpty<int> second = d.tail().head();
  EXPECT_TRUE(base::identical(second.tail(), w.tail().tail()));
  // The element cell is shared as well, so a deferred head would be computed once for the list and
  // its suffixes together.
  EXPECT_TRUE(base::identical(second.headLazy(), w.tail().headLazy()));
}

TEST(ComonadNonEmpty, CoApplyOrders) {
  using F = base::Fn<int(int)>;
  base::NonEmpty<F> fs(F([](int x) { return x * 10; }),
                       base::List<F>::singleton(F([](int x) { return x + 100; })));
  // The first function runs over all the values before the second starts: 1 * 10, 2 * 10, then 1 +
  // 100, 2 + 100.
  EXPECT_EQ(Observe{}(C::coApply(fs, ne({1, 2}))), (std::vector<int>{10, 20, 101, 102}));
  // The values of the first list are dropped but its length still counts: two elements repeat 5, 6
  // twice.
  EXPECT_EQ(Observe{}(C::coApplyRight(ne({0, 0}), ne({5, 6}))), (std::vector<int>{5, 6, 5, 6}));
  // Here the second list gives only its length, so each element of the first appears three times
  // in a row.
  EXPECT_EQ(Observe{}(C::coApplyLeft(ne({3, 4}), ne({0, 0, 0}))),
            (std::vector<int>{3, 3, 3, 4, 4, 4}));
}

TEST(ComonadTree, Duplicate) {
  base::Tree<int> leaf(5);
  auto dl = C::duplicate(leaf);
  // Node addresses are compared instead of labels: the root label of the duplicate must be the
  // given tree itself, not an equal copy.
  EXPECT_EQ(dl.rootLabel().nodeAddress(), leaf.nodeAddress());
  EXPECT_TRUE(dl.subForest().null());

  base::Tree<int> a(2), b(3);
  base::Tree<int> t(1, base::List<base::Tree<int>>::fromVector({a, b}));
  auto d = C::duplicate(t);
  EXPECT_EQ(d.rootLabel().nodeAddress(), t.nodeAddress());
  // Each child of the duplicate is labelled with the matching subtree of t, in the same order, so
  // the shape is kept.
  std::vector<base::Tree<base::Tree<int>>> kids = d.subForest().toVector();
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0].rootLabel().nodeAddress(), a.nodeAddress());
  EXPECT_EQ(kids[1].rootLabel().nodeAddress(), b.nodeAddress());
  EXPECT_TRUE(kids[0].subForest().null());
  EXPECT_EQ(C::extract(t), 1);
}

TEST(ComonadTree, CoApplyIsTheTreeApplicative) {
  using F = base::Fn<int(int)>;
  base::Tree<F> tf(
      F([](int x) { return x + 1; }),
      base::List<base::Tree<F>>::singleton(base::Tree<F>(F([](int x) { return x * 2; }))));
  base::Tree<int> tx(10, base::List<base::Tree<int>>::singleton(base::Tree<int>(20)));
  using P = std::pair<int, std::size_t>;
  // Observe lists the nodes in preorder as label and number of children. The root is 10 + 1; its
  // children are first the root function over the rest of tx (20 + 1), then the function subtree
  // over the whole of tx (10 * 2 with 20 * 2 below it).
  EXPECT_EQ(Observe{}(C::coApply(tf, tx)), (std::vector<P>{{11, 2}, {21, 0}, {20, 1}, {40, 0}}));
  // The shape is the same as above, but each node keeps the label from tx, so 10 and 20 each
  // appear twice.
  EXPECT_EQ(Observe{}(C::coApplyRight(tf, tx)),
            (std::vector<P>{{10, 2}, {20, 0}, {10, 1}, {20, 0}}));
}

TEST(ComonadFunction, ExtractAtMemptyAndDuplicateKeepsArgumentOrder) {
  std::vector<std::string> seen;
  // Records each argument it is called with, so the checks see both what was asked and how many
  // calls were made. It holds seen by reference and must not outlive it.
  base::Fn<int(std::string)> g([&seen](std::string s) {
    seen.push_back(s);
    return static_cast<int>(s.size());
  });
  EXPECT_EQ(C::extract(g), 0);
  EXPECT_EQ(seen, std::vector<std::string>{""});
  seen.clear();
  // The outer argument goes before the inner one: "ab" then "cde" reaches g as "abcde" in a single
  // call. The length alone would be 5 in either order, so the record is what settles the order.
  EXPECT_EQ(C::duplicate(g)("ab")("cde"), 5);
  EXPECT_EQ(seen, std::vector<std::string>{"abcde"});
  seen.clear();
  // At "xy" the function receives g shifted by "xy". Its h("z") therefore reads g at "xyz", which
  // gives 3, doubled to 6.
  auto e = C::extend([](const base::Fn<int(std::string)>& h) { return h("z") * 2; }, g);
  EXPECT_EQ(e("xy"), 6);
  EXPECT_EQ(seen, std::vector<std::string>{"xyz"});
}

TEST(ComonadFunction, CoApply) {
  base::Fn<base::Fn<std::string(std::string)>(std::string)> fs([](std::string m) {
    return base::Fn<std::string(std::string)>([m](std::string x) { return m + "|" + x; });
  });
  base::Fn<std::string(std::string)> xs([](std::string m) { return m + m; });
  // Both sides are read at the same argument: fs at "q" gives a function that puts "q|" in front,
  // and xs at "q" gives "qq".
  EXPECT_EQ(C::coApply(fs, xs)("q"), "q|qq");
  EXPECT_EQ(C::coApplyRight(fs, xs)("q"), "qq");
  EXPECT_EQ(C::coApplyLeft(xs, fs)("q"), "qq");
}

TEST(ComonadPair, CoApplyCombinesFirstComponentsInOrder) {
  using F = base::Fn<int(int)>;
  std::pair<std::string, F> pf("ab", F([](int x) { return x + 1; }));
  std::pair<std::string, int> px("cd", 41);
  // The strings are joined with the function's side first, giving "abcd", while the function takes
  // 41 to 42.
  EXPECT_EQ(C::coApply(pf, px), (std::pair<std::string, int>("abcd", 42)));
  // Dropping a value does not drop its string: "cd" and "x" are still joined in argument order,
  // both here and for coApplyLeft.
  EXPECT_EQ(C::coApplyRight(px, std::pair<std::string, char>("x", 'c')),
            (std::pair<std::string, char>("cdx", 'c')));
  EXPECT_EQ(C::coApplyLeft(px, std::pair<std::string, char>("x", 'c')),
            (std::pair<std::string, int>("cdx", 41)));
  // The string is kept in the outer pair and again inside the pair that becomes the value.
  EXPECT_EQ(C::duplicate(px), (std::pair<std::string, std::pair<std::string, int>>("cd", px)));
}

TEST(ComonadWrappers, IdentityTaggedArgIdentityT) {
  base::Identity<int> i{3};
  EXPECT_EQ(C::extract(C::duplicate(i)).value, 3);
  using F = base::Fn<int(int)>;
  EXPECT_EQ(C::coApply(base::Identity<F>{F([](int x) { return -x; })}, i).value, -3);
  EXPECT_EQ(C::coApplyLeft(i, base::Identity<char>{'x'}).value, 3);
  // T is declared right here and has no definition; it serves only as a type, and the lambda below
  // names the same one.
  base::Tagged<struct T, int> t{8};
  EXPECT_EQ(C::extend([](const base::Tagged<T, int>& w) { return w.value * 2; }, t).value, 16);
  base::Arg<char, int> a{'k', 1};
  auto da = C::duplicate(a);
  // The tag stays outside while the whole Arg becomes the payload, hence the double payload in the
  // next check.
  EXPECT_EQ(da.tag, 'k');
  EXPECT_EQ(da.payload.payload, 1);

  using IT = base::IdentityT<base::NonEmpty<Hole>, int>;
  IT w{ne({1, 2, 3})};
  // The function gets the wrapper around each suffix, so the sums are 1 + 2 + 3, 2 + 3 and 3.
  auto sums = C::extend(
      [](const IT& x) {
        int s = 0;
        for (int v : x.value) s += v;
        return s;
      },
      w);
  EXPECT_EQ(Observe{}(sums), (std::vector<int>{6, 5, 3}));
  using ITF = base::IdentityT<base::NonEmpty<Hole>, F>;
  ITF fs{base::NonEmpty<F>(F([](int x) { return x; }),
                           base::List<F>::singleton(F([](int x) { return -x; })))};
  // The wrapper follows the order of the list it holds: identity over 1, 2 first, then negation
  // over 1, 2.
  EXPECT_EQ(Observe{}(C::coApply(fs, IT{ne({1, 2})})), (std::vector<int>{1, 2, -1, -2}));
  EXPECT_EQ(Observe{}(C::coApplyRight(IT{ne({0, 0})}, IT{ne({5, 6})})),
            (std::vector<int>{5, 6, 5, 6}));
  EXPECT_EQ(Observe{}(C::coApplyLeft(IT{ne({3, 4})}, IT{ne({0, 0, 0})})),
            (std::vector<int>{3, 3, 3, 4, 4, 4}));
}

TEST(ComonadSum, CoproductAppliesExactlyOneSide) {
  using S = base::Sum<base::Identity<Hole>, base::NonEmpty<Hole>, int>;
  for (bool left : {true, false}) {
    S s = left ? S(base::InL(base::Identity<int>{1})) : S(base::InR(ne({2, 3})));
    int l = 0, r = 0;
    // The comma operator counts the call before returning the value, so l and r show which
    // function ran and how often.
    int got = C::coproduct([&l](const base::Identity<int>& x) { return ++l, x.value; },
                           [&r](const base::NonEmpty<int>& y) { return ++r, y.head(); }, s);
    EXPECT_EQ(got, left ? 1 : 2);
    EXPECT_EQ(l, left ? 1 : 0);
    EXPECT_EQ(r, left ? 0 : 1);
    // Extraction follows the side that is held: the Identity's 1, or the head 2 of the list.
    EXPECT_EQ(C::extract(s), left ? 1 : 2);
    auto e = C::extend([](const S& w) { return C::extract(w) * 3; }, s);
    // Extending changes the values but must leave the sum on the side it started on.
    EXPECT_EQ(e.isInL(), left);
  }
}

static_assert(C::ComonadType<base::NonEmpty<int>> && C::ComonadApplyType<base::NonEmpty<int>>);
// Arg can be extracted and duplicated, but offers no way to combine two tags, so the apply concept
// must reject it.
static_assert(C::ComonadType<base::Arg<int, int>> && !C::ComonadApplyType<base::Arg<int, int>>);
static_assert(!C::ComonadApplyType<std::pair<int, int>>);  // no Semigroup int
// Strings have a Semigroup, which is all that separates this pair from the rejected one above.
static_assert(C::ComonadApplyType<std::pair<std::string, int>>);
static_assert(!C::ComonadType<base::Fn<int(int)>>);  // int is no Monoid
static_assert(!C::ComonadType<std::vector<int>>);
