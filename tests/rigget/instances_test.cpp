// The container tables of the strict list: combining, mapping, folding, traversal,
// applicative combination, choice and sequencing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Rigget.hpp"
#include "qxbase/Monoids.hpp"
#include "rigget/Support.hpp"
#include "support/Failures.hpp"

using namespace Rigget;
using rigget_test::cellAt;
using rigget_test::vec;
using testsupport::contractText;
using L = List<int>;
using V = std::vector<int>;

namespace {

// Compile-time checks: if List<int> stops meeting one of these concepts, the build fails here,
// before any test can run.
static_assert(base::SemigroupType<L> && base::MonoidType<L>);
static_assert(base::FunctorType<L> && base::FoldableType<L> && base::TraversableType<L>);
static_assert(base::ApplicativeType<L> && base::MonadType<L> && base::AlternativeType<L>);
static_assert(base::ApplyType<L> && base::BindType<L> && base::AltType<L> && base::PlusType<L>);

TEST(RiggetInstances, Combining) {
  const L a{1, 2};
  // Compares cell addresses, not contents: appending an empty list hands back the left list's own
  // first cell instead of a copy.
  EXPECT_EQ(base::sappend(a, L()).cell(), a.cell());
  const L b{3};
  const L ab = base::sappend(a, b);
  EXPECT_EQ(vec(ab), (V{1, 2, 3}));
  // Index 2 is the length of a, so this is where b begins. The right list is shared, not copied.
  EXPECT_EQ(cellAt(ab, 2), b.cell());
  // The left cells have to be copied. If ab began with a's own cell, linking b behind it would
  // make a itself read 1, 2, 3.
  EXPECT_NE(ab.cell(), a.cell());
  EXPECT_EQ(base::sappend(L(), b).cell(), b.cell());
  EXPECT_EQ(base::mempty<L>().cell(), nullptr);
  EXPECT_EQ(vec(mplus(a, b)), (V{1, 2, 3}));
  EXPECT_TRUE(mzero<int>().isNil());

  EXPECT_EQ(vec(base::stimes(3, a)), (V{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(base::stimes(1, a), a);
  // Zero and negative multipliers are both refused with the same message, even though the list has
  // an empty value that could stand for zero repeats.
  for (int n : {0, -2})
    EXPECT_EQ(contractText([&] { base::stimes(n, a); }), "stimes: positive multiplier expected");

  EXPECT_EQ(vec(base::mconcat(base::List<L>{L{1}, L(), L{2, 3}})), (V{1, 2, 3}));
  EXPECT_TRUE(base::mconcat(base::List<L>{}).isNil());
  // Kept under a name so that its cell address can be compared after the combining.
  const L last{4};
  const L s = base::sconcat(base::NonEmpty<L>(L{1}, base::List<L>{L{2, 3}, last}));
  EXPECT_EQ(vec(s), (V{1, 2, 3, 4}));
  EXPECT_EQ(cellAt(s, 3), last.cell());  // nested to the right: the last list is shared
}

TEST(RiggetInstances, Mapping) {
  EXPECT_EQ(vec(base::fmap([](int x) { return x * 2; }, L{1, 2, 3})), (V{2, 4, 6}));
  EXPECT_EQ(vec(base::as(std::string("x"), L{1, 2})), (std::vector<std::string>{"x", "x"}));
  EXPECT_TRUE(base::as(7, L()).isNil());
}

TEST(RiggetInstances, Folding) {
  const L l{1, 2, 3};
  // The combiner gets the fold of the rest as a Lazy value. Forcing it goes down to the end first,
  // so the vectors come back as {}, {3}, {2, 3} and {1, 2, 3}.
  EXPECT_EQ(base::foldr(
                [](int x, const base::Lazy<V>& r) {
                  V v{x};
                  for (int y : r.force()) v.push_back(y);
                  return v;
                },
                V{}, l),
            (V{1, 2, 3}));
  // This combiner ignores its lazy argument, so the fold must stop after the first element. The
  // count of 1 shows that foldr doesn't walk the rest unasked.
  int visited = 0;
  const int first = base::foldr(
      [&](int x, const base::Lazy<int>&) {
        ++visited;
        return x;
      },
      0, l);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(visited, 1);
  // The parentheses record the nesting, so a fold that grouped from the right would give a
  // different string.
  const auto show = [](std::string acc, int x) {
    return "(" + acc + "+" + std::to_string(x) + ")";
  };
  EXPECT_EQ(base::foldl_(show, std::string("z"), l), "(((z+1)+2)+3)");
  // Here the accumulator is a plain string and is built from the back: "z", "3z", "23z", "123z".
  EXPECT_EQ(base::foldr_([](int x, std::string acc) { return std::to_string(x) + acc; },
                         std::string("z"), l),
            "123z");
  // The accumulator goes 0, 1, 12, 123, so both the direction and the start value show in the
  // result.
  EXPECT_EQ(
      base::foldl([](const base::Lazy<int>& acc, int x) { return acc.force() * 10 + x; }, 0, l),
      123);
  // Subtraction tells the groupings apart: from the right 1 - (2 - 3) = 2, and on the next line
  // from the left (1 - 2) - 3 = -4.
  EXPECT_EQ(base::foldr1([](int x, const base::Lazy<int>& r) { return x - r.force(); }, l), 2);
  EXPECT_EQ(base::foldl1([](const base::Lazy<int>& a, int x) { return a.force() - x; }, l), -4);
  // Without a start value there is nothing to return for an empty list, so these four folds fail
  // with a message that names the function.
  EXPECT_EQ(
      contractText([] { base::foldr1([](int x, const base::Lazy<int>&) { return x; }, L()); }),
      "foldr1: empty structure");
  EXPECT_EQ(
      contractText([] { base::foldl1([](const base::Lazy<int>&, int x) { return x; }, L()); }),
      "foldl1: empty structure");
  EXPECT_EQ(contractText([] { base::maximum(L()); }), "maximum: empty structure");
  EXPECT_EQ(contractText([] { base::minimum(L()); }), "minimum: empty structure");

  EXPECT_EQ(base::fold(List<std::string>{"a", "b", "c"}), "abc");
  EXPECT_EQ(base::foldMap([](int x) { return std::to_string(x); }, l), "123");
  EXPECT_EQ(base::foldMap_([](int x) { return std::to_string(x); }, l), "123");
  EXPECT_TRUE(base::foldMap([](int x) { return base::Any{x == 2}; }, l).getAny());
  EXPECT_EQ(base::toList(l).toVector(), (V{1, 2, 3}));
  EXPECT_TRUE(base::null(L()));
  EXPECT_FALSE(base::null(l));
  EXPECT_EQ(base::length(l), 3u);
  EXPECT_EQ(base::sum(l), 6);
  EXPECT_EQ(base::product(L{2, 3, 4}), 24);
  // On an empty list the sum and the product fall back to their neutral values, 0 and 1, instead
  // of failing as the extremes do.
  EXPECT_EQ(base::sum(L()), 0);
  EXPECT_EQ(base::product(L()), 1);
  EXPECT_EQ(base::maximum(L{3, 9, 2}), 9);
  EXPECT_EQ(base::minimum(L{3, 9, 2}), 2);
}

// Elements that compare equal but are told apart by their tag.
struct Tagged {
  int key;
  char tag;
  // A <=> written by hand brings no == with it, so finding the extremes of a Tagged list has to
  // work from the ordering alone.
  friend auto operator<=>(const Tagged& a, const Tagged& b) { return a.key <=> b.key; }
};

// Counts the calls of its ==.
struct Counted {
  int v;
  // One counter is shared by all Counted values and is never reset by itself, so set it to 0 right
  // before each measured call.
  static inline int calls = 0;
  friend bool operator==(const Counted& a, const Counted& b) {
    ++calls;
    return a.v == b.v;
  }
};

TEST(RiggetInstances, ExtremesAndElem) {
  const List<Tagged> ts{{1, 'a'}, {5, 'b'}, {5, 'c'}, {1, 'd'}};
  // Among equal keys the first element wins for both extremes: 'b' comes before 'c' at key 5, and
  // 'a' before 'd' at key 1.
  EXPECT_EQ(base::maximum(ts).tag, 'b');
  EXPECT_EQ(base::minimum(ts).tag, 'a');

  const List<Counted> cs{{1}, {2}, {3}};
  Counted::calls = 0;
  EXPECT_TRUE(base::elem(Counted{2}, cs));
  // The search stops at the match: 2 is found on the second comparison, while the absent 4 below
  // costs all three.
  EXPECT_EQ(Counted::calls, 2);
  Counted::calls = 0;
  EXPECT_FALSE(base::elem(Counted{4}, cs));
  EXPECT_EQ(Counted::calls, 3);
}

TEST(RiggetInstances, Traversal) {
  const auto noTwo = [](int x) -> std::optional<int> {
    if (x == 2) return std::nullopt;
    return x * 10;
  };
  // A single nullopt makes the whole result nullopt; the values made for 1 and 3 are not returned
  // as a partial list.
  EXPECT_EQ(base::traverse(noTwo, L{1, 2, 3}), std::nullopt);
  const auto got = base::traverse(noTwo, L{1, 3});
  ASSERT_TRUE(got);
  EXPECT_EQ(vec(*got), (V{10, 30}));
  // With no elements nothing can fail, so the result is a present optional that holds an empty
  // list, not nullopt.
  const auto empty = base::traverse(noTwo, L());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isNil());

  // Effects run in list order: with vectors, the first element's choices are outermost.
  const auto both = base::traverse([](int x) { return std::vector<int>{x, -x}; }, L{1, 2});
  // Two choices for each of two elements give 2 * 2 = 4 lists. The assertion ends the test on
  // another size, before the indexing below could run past the end.
  ASSERT_EQ(both.size(), 4u);
  EXPECT_EQ(vec(both[0]), (V{1, 2}));
  EXPECT_EQ(vec(both[1]), (V{1, -2}));
  EXPECT_EQ(vec(both[2]), (V{-1, 2}));
  EXPECT_EQ(vec(both[3]), (V{-1, -2}));
  const auto seq = base::sequenceA(List<std::optional<int>>{1, 2});
  ASSERT_TRUE(seq);
  EXPECT_EQ(vec(*seq), (V{1, 2}));
  EXPECT_EQ(base::mapM(noTwo, L{2}), std::nullopt);
}

using Fn = std::function<int(int)>;

TEST(RiggetInstances, Applicative) {
  // Each lambda has a type of its own, so both are wrapped in Fn to fit into one list.
  const List<Fn> fs{Fn([](int x) { return x + 10; }), Fn([](int x) { return x * 100; })};
  // The first function goes over all the arguments before the second starts: 1 + 10, 2 + 10, then
  // 1 * 100, 2 * 100.
  EXPECT_EQ(vec(base::ap(fs, L{1, 2})), (V{11, 12, 100, 200}));
  EXPECT_TRUE(base::ap(fs, L()).isNil());
  EXPECT_TRUE(base::ap(List<Fn>(), L{1}).isNil());
  // List<base::Hole> names only the container; the element type follows from the argument, here
  // int.
  EXPECT_EQ(vec(base::pure<List<base::Hole>>(5)), (V{5}));
  EXPECT_EQ(vec(base::liftA2([](int a, int b) { return a * 10 + b; }, L{1, 2}, L{3, 4})),
            (V{13, 14, 23, 24}));
  using S = std::vector<std::string>;
  const List<std::string> ab{"a", "b"};
  EXPECT_EQ(vec(base::apRight(L{1, 2}, ab)), (S{"a", "b", "a", "b"}));
  // Each left element appears once per right element, so 2 and 3 elements give 6 results. The
  // right values are dropped but their number counts, which is why an empty right list empties the
  // result below.
  EXPECT_EQ(vec(base::apLeft(L{1, 2}, List<std::string>{"a", "b", "c"})), (V{1, 1, 1, 2, 2, 2}));
  EXPECT_TRUE(base::apLeft(L{1, 2}, List<std::string>()).isNil());
  EXPECT_TRUE(base::then(L(), ab).isNil());
  EXPECT_EQ(vec(base::then(L{1, 2}, ab)), (S{"a", "b", "a", "b"}));

  // The unit-free table computes the same.
  EXPECT_EQ(vec(base::apply(fs, L{1, 2})), (V{11, 12, 100, 200}));
  EXPECT_EQ(vec(base::applyRight(L{1, 2}, ab)), (S{"a", "b", "a", "b"}));
  EXPECT_EQ(vec(base::applyLeft(L{1, 2}, ab)), (V{1, 1, 2, 2}));
  EXPECT_EQ(vec(base::liftF2([](int a, int b) { return a - b; }, L{10}, L{1, 2})), (V{9, 8}));

  // The results are computed from the last pair to the first.
  std::vector<std::pair<int, int>> calls;
  base::liftA2(
      [&](int a, int b) {
        calls.emplace_back(a, b);
        return 0;
      },
      L{1, 2}, L{3, 4});
  // Both lists are walked backwards, the second one fastest. The order of the results is still
  // front to back, so only a function with side effects can notice this.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 4}, {2, 3}, {1, 4}, {1, 3}}));
}

TEST(RiggetInstances, Sequencing) {
  const auto k = [](int x) { return L{x, 10 * x}; };
  EXPECT_EQ(vec(base::bind(L{1, 2}, k)), (V{1, 10, 2, 20}));
  EXPECT_EQ(vec(base::chain(L{1, 2}, k)), (V{1, 10, 2, 20}));
  EXPECT_EQ(vec(base::join(List<L>{L{1, 2}, L{3}})), (V{1, 2, 3}));
  EXPECT_EQ(vec(base::return_<List<base::Hole>>(4)), (V{4}));
}

TEST(RiggetInstances, Choice) {
  // Choice on lists keeps the elements of both sides, as appending does; it doesn't pick the first
  // non-empty one.
  EXPECT_EQ(vec(base::alt(L{1}, L{2})), (V{1, 2}));
  EXPECT_TRUE(base::empty<L>().isNil());
  EXPECT_TRUE(base::zero<L>().isNil());
  EXPECT_TRUE(base::some(L()).isNil());
  // For an empty argument the answer is one empty list, not no list at all: the length is 1 and
  // that single head is empty. The length is asserted first because the next line reads through
  // the first cell.
  const auto many = base::many(L());
  ASSERT_EQ(base::length(many), 1u);
  EXPECT_TRUE(many.cell()->head.null());
  // A non-empty argument would make some and many repeat without end, so both report a failure
  // instead of running on.
  EXPECT_EQ(contractText([] { base::some(L{1}); }),
            "some: no finite result for a non-empty argument");
  EXPECT_EQ(contractText([] { base::many(L{1}); }),
            "many: no finite result for a non-empty argument");
}

}  // namespace
