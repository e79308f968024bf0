// The strict list's own operations: the documented cases of each, sharing of cells where
// the result is a suffix of an input, call order of caller functions, and failures passing
// through unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Rigget.hpp"
#include "rigget/Support.hpp"

using namespace Rigget;
using rigget_test::cellAt;
using rigget_test::vec;
using L = List<int>;
using V = std::vector<int>;

namespace {

// Runs the strict list's operations on small literal lists and checks two things: the elements of
// a result, copied out to a vector, and, where a result is a suffix of an input, the address of
// its first cell. Equal addresses prove that the suffix is shared and not rebuilt. Functions that
// record their arguments or throw show which elements are visited and what happens on failure.
// Operations that build their result in reverse are tested next to their forward counterparts, and
// some accumulator loops are called directly with a non-empty start.
static_assert(std::ranges::forward_range<L>);
static_assert(std::is_same_v<std::ranges::range_value_t<L>, int>);

// The value 3 satisfies neither predicate, so it ends a run under both.
const auto gt3 = [](int x) { return x > 3; };
const auto lt3 = [](int x) { return x < 3; };

TEST(RiggetCore, ConstructionAndAccess) {
  const L l = Cons(1, Cons(2, Cons(3, Nil)));
  EXPECT_EQ(vec(l), (V{1, 2, 3}));
  EXPECT_EQ(vec(L{1, 2, 3}), (V{1, 2, 3}));
  EXPECT_TRUE(L().isNil());
  // The empty list is represented by a null cell pointer.
  EXPECT_EQ(L(Nil).cell(), nullptr);

  EXPECT_EQ(head(l), 1);
  EXPECT_EQ(last(l), 3);
  EXPECT_EQ(head(L()), std::nullopt);
  EXPECT_EQ(last(L()), std::nullopt);
  EXPECT_EQ(uncons(L()), std::nullopt);
  auto u = uncons(l);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->first, 1);
  EXPECT_EQ(u->second.cell(), cellAt(l, 1));

  // The first argument is the result for an empty list, and the function receives head and tail
  // otherwise: 1 plus a tail of length 2 gives 3.
  EXPECT_EQ(match(
                0, [](int x, const L& t) { return x + static_cast<int>(vec(t).size()); }, l),
            3);
  EXPECT_EQ(match(
                -1, [](int x, const L&) { return x; }, L()),
            -1);
}

TEST(RiggetCore, TailInitAndReversal) {
  const L l{1, 2, 3};
  EXPECT_EQ(tail(l).cell(), cellAt(l, 1));
  EXPECT_TRUE(tail(L()).isNil());
  EXPECT_TRUE(init(L()).isNil());
  EXPECT_TRUE(init(L{7}).isNil());
  EXPECT_EQ(vec(init(l)), (V{1, 2}));
  EXPECT_EQ(vec(initReversed(l)), (V{2, 1}));
  // When the third list is empty the first argument is returned as it is. Otherwise the first is
  // dropped and all but the last element of the third are reversed onto the second: 1 and 2 onto
  // {8} give {2, 1, 8}.
  EXPECT_EQ(vec(init_loop(L{9}, L{8}, L())), (V{9}));
  EXPECT_EQ(vec(init_loop(L{9}, L{8}, l)), (V{2, 1, 8}));

  EXPECT_EQ(vec(reverse(l)), (V{3, 2, 1}));
  const L b{3};
  const L pr = prependReversed(L{1, 2}, b);
  EXPECT_EQ(vec(pr), (V{2, 1, 3}));
  // Only the reversed prefix gets new cells; the third cell of the result is the second argument's
  // own first cell.
  EXPECT_EQ(cellAt(pr, 2), b.cell());
  EXPECT_EQ(prependReversed(L(), b).cell(), b.cell());

  EXPECT_EQ(vec(fromListReversed(base::List<int>{1, 2, 3})), (V{3, 2, 1}));
  EXPECT_EQ(toListReversed(l).toVector(), (V{3, 2, 1}));
  EXPECT_EQ(toListReversed_go(base::List<int>{9}, l).toVector(), (V{3, 2, 1, 9}));
  EXPECT_EQ(vec(fromList(base::List<int>{1, 2, 3})), (V{1, 2, 3}));
  // The count does not limit or pad the result: 99 and -1 both yield exactly the two elements
  // given.
  EXPECT_EQ(vec(fromListN(99, base::List<int>{1, 2})), (V{1, 2}));
  EXPECT_EQ(vec(base::fromListN<List<int>>(-1, base::List<int>{1, 2})), (V{1, 2}));
  EXPECT_EQ(base::itemList(base::fromList<List<int>>(base::List<int>{3, 4})),
            (base::List<int>{3, 4}));
  EXPECT_EQ(toList(l).toVector(), (V{1, 2, 3}));
}

TEST(RiggetCore, MappingAndFiltering) {
  const L l{1, 2, 3, 4};
  EXPECT_EQ(vec(mapReversed([](int x) { return x * 10; }, l)), (V{40, 30, 20, 10}));
  EXPECT_EQ(vec(mapReversed([](int x) { return std::to_string(x); }, L{1, 2})),
            (std::vector<std::string>{"2", "1"}));
  const auto even = [](int x) { return x % 2 == 0; };
  EXPECT_EQ(vec(filter(even, l)), (V{2, 4}));
  EXPECT_EQ(vec(filterReversed(even, l)), (V{4, 2}));
  const List<std::optional<int>> opts{1, std::nullopt, 3};
  EXPECT_EQ(vec(catMaybesReversed(opts)), (V{3, 1}));
  EXPECT_EQ(vec(catMaybesReversed_go(L{9}, opts)), (V{3, 1, 9}));
  // Odd numbers are dropped and even ones halved, so 1 to 4 yield 1 and 2, collected in reverse.
  const auto half = [](int x) -> std::optional<int> {
    if (x % 2) return std::nullopt;
    return x / 2;
  };
  EXPECT_EQ(vec(mapMaybeReversed(half, l)), (V{2, 1}));
}

TEST(RiggetCore, PrefixesAndSuffixes) {
  const L l{1, 2, 3};
  // Counts below zero act like 0 and counts past the end act like the full length. In between,
  // take and drop split the list: n = 1 gives {1} and {2, 3}.
  const struct {
    std::int64_t n;
    V take, takeRev, drop;
  } cases[] = {
      {-5, {}, {}, {1, 2, 3}},       {0, {}, {}, {1, 2, 3}},         {1, {1}, {1}, {2, 3}},
      {3, {1, 2, 3}, {3, 2, 1}, {}}, {10, {1, 2, 3}, {3, 2, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(vec(take(c.n, l)), c.take);
    EXPECT_EQ(vec(takeReversed(c.n, l)), c.takeRev);
    EXPECT_EQ(vec(drop(c.n, l)), c.drop);
  }
  EXPECT_EQ(drop(0, l).cell(), l.cell());
  EXPECT_EQ(drop(-5, l).cell(), l.cell());
  EXPECT_EQ(drop(2, l).cell(), cellAt(l, 2));
  const L whole = take(10, l);
  // Even when the count covers the whole list, take copies it; only drop shares cells.
  EXPECT_NE(whole.cell(), l.cell());  // new cells
  EXPECT_EQ(vec(take_loop(L{9}, 2, l)), (V{2, 1, 9}));
  EXPECT_EQ(vec(take_loop(L{9}, 0, l)), (V{9}));

  // The final 1 also satisfies the predicate but comes after the failing 3, so prefix operations
  // must leave it in the rest.
  const L m{1, 2, 3, 1};
  EXPECT_EQ(vec(takeWhile(lt3, m)), (V{1, 2}));
  EXPECT_EQ(vec(takeWhileReversed(lt3, m)), (V{2, 1}));
  EXPECT_EQ(dropWhile(lt3, m).cell(), cellAt(m, 2));
  EXPECT_TRUE(dropWhile([](int) { return true; }, m).isNil());
  auto [p, rest] = span(lt3, m);
  EXPECT_EQ(vec(p), (V{1, 2}));
  EXPECT_EQ(rest.cell(), cellAt(m, 2));
  auto [pr, rest2] = spanReversed(lt3, m);
  EXPECT_EQ(vec(pr), (V{2, 1}));
  EXPECT_EQ(rest2.cell(), cellAt(m, 2));
  auto [b, rest3] = break_([](int x) { return x == 3; }, m);
  EXPECT_EQ(vec(b), (V{1, 2}));
  EXPECT_EQ(rest3.cell(), cellAt(m, 2));
  auto [br, rest4] = breakReversed([](int x) { return x == 3; }, m);
  EXPECT_EQ(vec(br), (V{2, 1}));
  EXPECT_EQ(rest4.cell(), cellAt(m, 2));
  auto [all, none] = span([](int) { return true; }, m);
  EXPECT_EQ(vec(all), (V{1, 2, 3, 1}));
  EXPECT_TRUE(none.isNil());
}

TEST(RiggetCore, FromTheEnding) {
  // The run is the longest suffix whose elements all exceed 3, and both parts come back reversed.
  // In {5, 1, 5, 6} the run is 5, 6, while the leading 5 stays in the other part because 1
  // separates them.
  const struct {
    V in, run, before;
  } cases[] = {
      {{1, 2, 3, 4, 5}, {5, 4}, {3, 2, 1}}, {{4, 5, 6}, {6, 5, 4}, {}},
      {{4, 5, 1}, {}, {1, 5, 4}},           {{}, {}, {}},
      {{5, 1, 5, 6}, {6, 5}, {1, 5}},
  };
  for (const auto& c : cases) {
    const L l = rigget_test::fromVec(c.in);
    EXPECT_EQ(vec(takeWhileFromEnding(gt3, l)), c.run);
    EXPECT_EQ(vec(dropWhileFromEnding(gt3, l)), c.before);
    auto [t, k] = spanFromEnding(gt3, l);
    EXPECT_EQ(vec(t), c.run);
    EXPECT_EQ(vec(k), c.before);
  }
  // p is applied to every element, in order.
  V seen;
  spanFromEnding(
      [&](int x) {
        seen.push_back(x);
        return x > 3;
      },
      L{5, 1, 6});
  EXPECT_EQ(seen, (V{5, 1, 6}));
}

TEST(RiggetCore, Combining) {
  using Fn = std::function<std::string(int)>;
  const auto tag = [](std::string name) {
    return Fn([name](int x) { return name + std::to_string(x); });
  };
  const List<Fn> fs{tag("f1 "), tag("f2 "), tag("f3 ")};
  const L xs{1, 2};
  using S = std::vector<std::string>;
  // The forward form pairs from the ends: f3 with 2, f2 with 1, and f1 is left over. The reversed
  // form below pairs from the starts, so f3 is left over instead.
  EXPECT_EQ(vec(apZipping(fs, xs)), (S{"f2 1", "f3 2"}));
  EXPECT_EQ(vec(apZippingReversed(fs, xs)), (S{"f2 2", "f1 1"}));
  EXPECT_EQ(vec(apZipping_loop(List<std::string>{"z"}, fs, xs)), (S{"f2 2", "f1 1", "z"}));
  EXPECT_EQ(vec(apZipping(List<Fn>{tag("f ")}, xs)), (S{"f 2"}));
  EXPECT_TRUE(apZipping(List<Fn>(), xs).isNil());
  // Each function is applied to each element, functions varying slowest, and the whole sequence f
  // 1, f 2, g 1, g 2 is then reversed.
  EXPECT_EQ(vec(apReversed(List<Fn>{tag("f "), tag("g ")}, xs)), (S{"g 2", "g 1", "f 2", "f 1"}));
  EXPECT_EQ(vec(joinReversed(List<L>{L{1, 2}, L{3}})), (V{3, 2, 1}));
  EXPECT_EQ(vec(explodeReversed([](int x) { return L{x, 10 * x}; }, xs)), (V{20, 2, 10, 1}));
}

// Caller functions run once per visited element, in list order; a failure passes through.
TEST(RiggetCore, CallOrderAndFailures) {
  V seen;
  auto note = [&](int x) {
    seen.push_back(x);
    return x < 3;
  };
  const L l{1, 2, 3, 4};
  takeWhile(note, l);
  // The failing element 3 is tested once and ends the walk, so 4 is never passed to the predicate.
  // The log is cleared between calls because the closure keeps appending to the same vector.
  EXPECT_EQ(seen, (V{1, 2, 3}));
  seen.clear();
  filterReversed(note, l);
  EXPECT_EQ(seen, (V{1, 2, 3, 4}));
  seen.clear();
  dropWhile(note, l);
  EXPECT_EQ(seen, (V{1, 2, 3}));

  // Throws on the third element, after two have already been mapped, so the failure arrives with a
  // partial result under construction.
  auto boom = [](int x) {
    if (x == 3) throw std::runtime_error("boom");
    return x;
  };
  EXPECT_THROW(mapReversed(boom, l), std::runtime_error);
  EXPECT_THROW(base::fmap(boom, l), std::runtime_error);
  EXPECT_EQ(vec(l), (V{1, 2, 3, 4}));  // the input is unchanged
}

}  // namespace
