// The lazy list and the non-empty list: construction, laziness, folds, ordering, hashing and
// deep evaluation, by example (the model properties and deep chains in list_model_test.cpp).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <compare>
#include <functional>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

#include "qxbase/Error.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NonEmpty.hpp"
#include "support/Failures.hpp"

using base::Lazy;
using base::List;
using base::NonEmpty;

namespace {

using IntList = List<int>;

// A list 0, 1, 2, ... produced one cell per forced step, counting the cells it makes.
IntList countingFrom(int n, std::shared_ptr<int> made) {
  // The inner call returns another deferred list at once, so the recursion advances one cell per
  // force. The counter is shared and captured by value, so it lives as long as a pending step may
  // need it.
  return IntList::defer([n, made] {
    ++*made;
    return IntList::cons(n, countingFrom(n + 1, made));
  });
}

using testsupport::contractText;

TEST(List, ConsUnconsAndAccessors) {
  IntList xs = IntList::cons(1, IntList::cons(2, IntList()));
  ASSERT_FALSE(xs.null());
  EXPECT_EQ(xs.head(), 1);
  EXPECT_EQ(xs.tail().head(), 2);
  EXPECT_TRUE(xs.tail().tail().null());
  // uncons gives the head and the rest together, or an empty optional for an empty list, so it
  // needs no check for null first.
  auto u = xs.uncons();
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->first, 1);
  EXPECT_EQ(u->second, IntList{2});
  EXPECT_FALSE(IntList().uncons().has_value());
  EXPECT_FALSE(IntList::nil().unconsLazy().has_value());
  // Reading the head or tail of an empty list breaks the contract, and the message names the
  // operation.
  EXPECT_EQ(contractText([] { (void)IntList().head(); }), "head: empty list");
  EXPECT_EQ(contractText([] { (void)IntList().tail(); }), "tail: empty list");
}

TEST(List, DeferredHeadAndRestRunOnlyWhenRead) {
  int headRuns = 0, restRuns = 0;
  // The head is a Lazy and the rest a callable, each with its own counter, so it shows which of
  // the two a read sets off.
  IntList xs = IntList::cons(Lazy<int>::defer([&] { return ++headRuns, 10; }), [&] {
    ++restRuns;
    return IntList{20};
  });
  EXPECT_EQ(headRuns, 0);
  EXPECT_EQ(restRuns, 0);
  // Whether the list is empty is known from its first cell, so neither counter may move.
  EXPECT_FALSE(xs.null());
  EXPECT_EQ(xs.length(), 2u);  // the spine is walked, the element is not read
  EXPECT_EQ(headRuns, 0);
  EXPECT_EQ(restRuns, 1);
  EXPECT_EQ(xs.head(), 10);
  // The second read takes the stored value, which is why headRuns stays at 1.
  EXPECT_EQ(xs.head(), 10);
  EXPECT_EQ(headRuns, 1);
  auto u = xs.unconsLazy();
  // The head has been read, so its Lazy may be plain or evaluated, but must not still be waiting
  // to run.
  EXPECT_FALSE(u->first.isDeferred() && !u->first.isEvaluated());
}

TEST(List, DeferredListIsEvaluatedOnce) {
  int runs = 0;
  IntList xs = IntList::defer([&] {
    ++runs;
    return IntList{1, 2};
  });
  EXPECT_FALSE(xs.isEvaluated());
  // A copy shares the deferred step. Reading the copy therefore evaluates xs as well, and the
  // lambda runs once for both.
  IntList copy = xs;
  EXPECT_EQ(copy.length(), 2u);
  EXPECT_EQ(xs.length(), 2u);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(xs.isEvaluated());
}

TEST(List, FailingStepIsKeptAndRethrown) {
  int runs = 0;
  // The return type is spelled out because the body has no return statement to deduce it from.
  IntList xs = IntList::cons(1, [&]() -> IntList {
    ++runs;
    throw std::runtime_error("no rest");
  });
  // The head can be read without touching the failing rest.
  EXPECT_EQ(xs.head(), 1);
  EXPECT_THROW((void)xs.length(), std::runtime_error);
  // null() makes the tail find its first cell, which meets the stored failure. The step is not
  // tried again, as the count of 1 shows.
  EXPECT_THROW((void)xs.tail().null(), std::runtime_error);
  EXPECT_EQ(runs, 1);
  // A prefix that stops before the failing step is fine.
  EXPECT_EQ(xs.take(1).toVector(), std::vector<int>{1});
}

TEST(List, EndlessRepeatIsTakenInPart) {
  IntList sevens = IntList::repeat(7);
  EXPECT_EQ(sevens.take(4).toVector(), (std::vector<int>{7, 7, 7, 7}));
  // Dropping from an endless list leaves an endless list, so a take is still needed before the
  // conversion can end.
  EXPECT_EQ(sevens.drop(1000).take(2).toVector(), (std::vector<int>{7, 7}));
  // Every cell shares the one deferred element, evaluated once.
  int runs = 0;
  auto once = IntList::repeat(Lazy<int>::defer([&] { return ++runs; }));
  // The shared element evaluates to 1, so a hundred of them add up to 100. Evaluating it afresh
  // for each cell would give 1 + 2 + ... + 100 = 5050.
  EXPECT_EQ(once.take(100).foldl_([](int acc, int x) { return acc + x; }, 0), 100);
  EXPECT_EQ(runs, 1);
}

TEST(List, LazyOperationsOnAnEndlessListMakeOnlyWhatIsRead) {
  auto made = std::make_shared<int>(0);
  IntList nats = countingFrom(0, made);
  IntList evensSquared =
      nats.filter([](int x) { return x % 2 == 0; }).map([](int x) { return x * x; });
  // Building the filter and the map on top must not make a single cell.
  EXPECT_EQ(*made, 0);
  EXPECT_EQ(evensSquared.take(3).toVector(), (std::vector<int>{0, 4, 16}));
  EXPECT_EQ(*made, 5);  // 0..4 were needed to find three even numbers
  // Zips the list with itself shifted by one, so each result is n - (n + 1) = -1.
  IntList zipped = nats.zipWith([](int a, int b) { return a - b; }, nats.drop(1));
  EXPECT_EQ(zipped.take(3).toVector(), (std::vector<int>{-1, -1, -1}));
  auto pairs = nats.zip(List<std::string>{"a", "b"});
  // The two-element side ends the zip, so length() finishes although nats is endless.
  EXPECT_EQ(pairs.length(), 2u);
  EXPECT_EQ(pairs.toVector()[1], (std::pair<int, std::string>(1, "b")));
  // The finite list has to be on the left: elements appended after an endless one would not be
  // reached.
  IntList joined = IntList{-2, -1}.append(nats);
  EXPECT_EQ(joined.take(4).toVector(), (std::vector<int>{-2, -1, 0, 1}));
  auto grown = nats.concatMap([](int x) { return IntList{x, x}; });
  // Five elements end in the middle of the pair made from 2, so a take may cut through one piece.
  EXPECT_EQ(grown.take(5).toVector(), (std::vector<int>{0, 0, 1, 1, 2}));
}

TEST(List, MapCallsTheFunctionPerElementReadAtMostOnce) {
  int calls = 0;
  IntList xs{1, 2, 3};
  IntList ys = xs.map([&](int x) { return ++calls, x + 100; });
  // Counting the cells leaves the mapped elements alone, so the function has not been called yet.
  EXPECT_EQ(ys.length(), 3u);
  EXPECT_EQ(calls, 0);
  // Stepping over the first element does not compute it; the one call comes from reading the
  // second.
  auto it = ys.begin();
  ++it;
  EXPECT_EQ(*it, 102);
  EXPECT_EQ(calls, 1);
  // Reads the two elements still missing and reuses 102. The repeat below adds no calls, so the
  // total is 3.
  EXPECT_EQ(ys.toVector(), (std::vector<int>{101, 102, 103}));
  EXPECT_EQ(ys.toVector(), (std::vector<int>{101, 102, 103}));
  EXPECT_EQ(calls, 3);
}

TEST(List, AppendKeepsTheOtherSideWhenOneIsKnownEmpty) {
  IntList xs{1, 2};
  // identical asks for the same cells, not equal contents. With one side known to be empty, append
  // hands back the other without copying.
  EXPECT_TRUE(base::identical(xs.append(IntList()), xs));
  EXPECT_TRUE(base::identical(IntList().append(xs), xs));
  // Equal contents built separately do not count as identical, so the checks above cannot pass by
  // value alone.
  EXPECT_FALSE(base::identical(xs, IntList{1, 2}));
  IntList copy = xs;
  EXPECT_TRUE(base::identical(copy, xs));
  // Appending to a deferred side defers the work and still shares the right side's cells.
  IntList later = IntList::defer([] { return IntList{0}; }).append(xs);
  EXPECT_EQ(later.toVector(), (std::vector<int>{0, 1, 2}));
  // Past the one element of the left side, the result continues in the very cells of xs, as the
  // equal addresses show.
  EXPECT_EQ(later.tail().node().get(), xs.node().get());
}

TEST(List, RunsOfEmptyPiecesDoNotDeepenTheStack) {
  // A million empty lists before the first element: concat and concatMap skip them in a loop.
  List<IntList> pieces =
      List<IntList>::fromRange(std::vector<IntList>(1'000'000)).append(List<IntList>{{5}});
  // The only element sits in the last piece, so the search for the first cell must pass all the
  // empty ones within a single read.
  EXPECT_EQ(IntList::concat(pieces).toVector(), std::vector<int>{5});
  auto nats = countingFrom(0, std::make_shared<int>(0));
  auto sparse =
      nats.concatMap([](int x) { return x % 500'000 == 499'999 ? IntList{x} : IntList(); });
  // 499'999 and 999'999 both leave 499'999 when divided by 500'000. Each is preceded by a run of
  // 499'999 empty pieces.
  EXPECT_EQ(sparse.take(2).toVector(), (std::vector<int>{499'999, 999'999}));
  // The same for filter: it rejects 0 to 999'999 within one read before it finds a match.
  auto rare = nats.filter([](int x) { return x == 1'000'000; });
  EXPECT_EQ(rare.head(), 1'000'000);
}

TEST(List, LazyRightFoldStopsEarly) {
  auto made = std::make_shared<int>(0);
  IntList nats = countingFrom(1, made);
  // The first element above 3, on an endless list.
  int found = nats.foldr([](int x, const Lazy<int>& rest) { return x > 3 ? x : rest.force(); }, -1);
  // The steps for 1, 2 and 3 force the rest and the step for 4 returns, so exactly four cells are
  // made and the seed -1 is not used.
  EXPECT_EQ(found, 4);
  EXPECT_EQ(*made, 4);
  // A function that never forces the rest sees only the first element.
  int seen = 0;
  // The comma operator counts the call and returns the element. As rest is not forced, 8 and 7 are
  // not visited.
  EXPECT_EQ(IntList({9, 8, 7}).foldr([&](int x, const Lazy<int>&) { return ++seen, x; }, 0), 9);
  EXPECT_EQ(seen, 1);
  // With no elements the function is not called and the seed is the result.
  EXPECT_EQ(IntList().foldr([](int, const Lazy<int>&) { return 1; }, 42), 42);
  // Building a list through the right fold keeps it lazy.
  auto copy = nats.foldr(
      [](int x, const Lazy<IntList>& rest) {
        // Forcing rest inside the lambda, not in the fold step, is what lets this finish on an
        // endless list. It is captured by value because the lambda runs after the step has
        // returned.
        return IntList::cons(x, [rest] { return rest.force(); });
      },
      IntList());
  EXPECT_EQ(copy.take(3).toVector(), (std::vector<int>{1, 2, 3}));
}

TEST(List, Foldr1AndFoldl1) {
  auto minus = [](int a, const Lazy<int>& b) { return a - b.force(); };
  // Groups from the right: 4 - 3 = 1, then 10 - 1 = 9. Grouping from the left would give 3.
  EXPECT_EQ(IntList({10, 4, 3}).foldr1(minus), 10 - (4 - 3));
  // The left fold takes the deferred value first and the element second, the reverse of minus.
  auto minusL = [](const Lazy<int>& a, int b) { return a.force() - b; };
  EXPECT_EQ(IntList({10, 4, 3}).foldl1(minusL), (10 - 4) - 3);
  int calls = 0;
  auto counting = [&](int a, const Lazy<int>&) { return ++calls, a; };
  // A single element is returned as it is, so the function is not called.
  EXPECT_EQ(IntList{5}.foldr1(counting), 5);
  EXPECT_EQ(calls, 0);
  // These folds have no seed, so an empty list has no result to give and breaks the contract.
  EXPECT_EQ(contractText([&] { (void)IntList().foldr1(minus); }), "foldr1: empty structure");
  EXPECT_EQ(contractText([&] { (void)IntList().foldl1(minusL); }), "foldl1: empty structure");
}

TEST(List, LazyLeftFoldDefersEveryStepButTheLast) {
  // Collects the elements in the order their steps run, which is what tells a deferred fold from
  // an eager one.
  std::vector<int> order;
  auto f = [&](const Lazy<int>& acc, int x) {
    order.push_back(x);
    return x == 3 ? 100 : acc.force() + x;  // the step for 3 ignores what came before
  };
  // The step for 3 returns 100 without forcing its accumulator, so the steps for 1 and 2 do not
  // run.
  EXPECT_EQ(IntList({1, 2, 3}).foldl(f, 0), 100);
  EXPECT_EQ(order, std::vector<int>{3});  // the outermost call concerns the last element
  order.clear();
  // The step for 4 starts first and forces the accumulator, which is 100 from the step for 3,
  // giving 104. The steps for 1 and 2 run too, although the step for 3 has no use for them.
  EXPECT_EQ(IntList({1, 2, 3, 4}).foldl(f, 0), 104);
  // Forcing the accumulator evaluates all earlier steps oldest first.
  EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 3}));
  // An earlier failing step that is never needed does not fail the fold.
  auto failOnTwo = [](const Lazy<int>& acc, int x) {
    if (x == 2) throw std::runtime_error("two");
    return x == 3 ? 3 : acc.force() + x;
  };
  // The step for 3 ignores the accumulator, so the failing step for 2 is not run.
  EXPECT_EQ(IntList({1, 2, 3}).foldl(failOnTwo, 0), 3);
  // Here the last step forces the accumulator, so the failure of the step for 2 comes through.
  EXPECT_THROW((void)IntList({1, 2, 4}).foldl(failOnTwo, 0), std::runtime_error);
}

TEST(List, MillionElementFoldsAndComparisonsUseNoRecursion) {
  const int n = 1'000'000;
  std::vector<std::int64_t> v(n);
  std::iota(v.begin(), v.end(), 1);
  List<std::int64_t> xs = List<std::int64_t>::fromVector(v);
  // n is widened before the multiplication, because n * (n + 1) is about 10^12 and does not fit a
  // 32-bit int. The total is 500'000'500'000.
  const std::int64_t total = std::int64_t{n} * (n + 1) / 2;
  EXPECT_EQ(xs.foldl_([](std::int64_t a, std::int64_t x) { return a + x; }, std::int64_t{0}),
            total);
  EXPECT_EQ(xs.foldr_([](std::int64_t x, std::int64_t a) { return a + x; }, std::int64_t{0}),
            total);
  // Each step forces the one before it, a chain a million deep that must be worked off without
  // recursion.
  EXPECT_EQ(xs.foldl([](const Lazy<std::int64_t>& a, std::int64_t x) { return a.force() + x; },
                     std::int64_t{0}),
            total);
  EXPECT_EQ(xs.map([](std::int64_t x) {
                return x * 2;
              }).foldl_([](std::int64_t a, std::int64_t x) { return a + x; }, std::int64_t{0}),
            2 * total);
  EXPECT_EQ(xs.length(), static_cast<std::size_t>(n));
  EXPECT_EQ(xs.reverse().head(), n);
  // Built separately from the same vector, so the two share no cells and comparing them has to go
  // through the elements.
  List<std::int64_t> same = List<std::int64_t>::fromVector(v);
  EXPECT_TRUE(xs == same);
  EXPECT_EQ(xs <=> same, std::strong_ordering::equal);
  EXPECT_EQ(base::hash(xs), base::hash(same));
  // There is no value to check: the test is that forcing a million mapped elements finishes.
  base::rnf(xs.map([](std::int64_t x) { return x + 1; }));
}

TEST(List, MillionCellListsAreReleasedWithoutStackOverflow) {
  const int n = 1'000'000;
  {
    // The inner scopes matter: each list is destroyed at its closing brace, and freeing the cells
    // by recursion would overflow there.
    IntList forced = IntList::fromRange(std::views::iota(0, n));
    EXPECT_EQ(forced.length(), static_cast<std::size_t>(n));
  }
  {
    // Built by a million deferred steps, all forced, then dropped.
    IntList lazy =
        countingFrom(0, std::make_shared<int>(0)).take(n).map([](int x) { return x + 1; });
    // length() forces the cells but not the mapped elements, so these are released while still
    // pending.
    EXPECT_EQ(lazy.length(), static_cast<std::size_t>(n));
  }
  {
    // A million deferred steps stacked on one another, none forced.
    IntList stacked;
    // Each deferred rest owns the list before it through prev, so dropping the last one frees a
    // chain of a million closures. The capture must be a copy, since stacked is reassigned in the
    // same statement.
    for (int i = 0; i < n; ++i) stacked = IntList::cons(i, [prev = stacked] { return prev; });
  }
  {
    // A long mapped chain whose elements are deferred behind one another: forcing the last
    // element of a thousand nested maps, and dropping it all.
    IntList xs{0};
    // One cell, but its element waits on a thousand maps, each adding 1 to the initial 0.
    for (int i = 0; i < 1000; ++i) xs = xs.map([](int x) { return x + 1; });
    EXPECT_EQ(xs.head(), 1000);
  }
  // The list is kept inside a Lazy, so it is released through its holder when the test ends. n is
  // captured by value.
  Lazy<IntList> holder =
      Lazy<IntList>::defer([n] { return IntList::fromRange(std::views::iota(0, n)); });
  EXPECT_EQ(holder.force().length(), static_cast<std::size_t>(n));
}

TEST(List, RangeForAndConversions) {
  std::vector<std::string> v{"a", "bb", "ccc"};
  List<std::string> xs = List<std::string>::fromVector(v);
  std::vector<std::string> back;
  // Iteration gives references to the stored strings, so the loop itself does not copy them.
  for (const std::string& s : xs) back.push_back(s);
  EXPECT_EQ(back, v);
  EXPECT_EQ(xs.toVector(), v);
  // Checked at compile time. The forward guarantee lets standard algorithms pass over a list more
  // than once.
  static_assert(std::ranges::forward_range<List<int>>);
  static_assert(std::forward_iterator<IntList::iterator>);
  // A list can feed a standard view, and fromRange accepts the resulting view as readily as a
  // container.
  auto lens = List<std::size_t>::fromRange(
      xs | std::views::transform([](const std::string& s) { return s.size(); }));
  EXPECT_EQ(lens, (List<std::size_t>{1, 2, 3}));
  EXPECT_TRUE(IntList().begin() == IntList().end());
  EXPECT_EQ(IntList::singleton(3).toVector(), std::vector<int>{3});
}

TEST(List, OrderingIsLexicographic) {
  struct Case {
    IntList a, b;
    std::strong_ordering expected;
  };
  // The first difference decides before the length does: {1, 3} is greater than {1, 2, 3}, and {2}
  // is greater than {1, 9, 9}. A proper prefix is less.
  const Case cases[] = {
      {{}, {}, std::strong_ordering::equal},
      {{}, {1}, std::strong_ordering::less},
      {{1, 2}, {1, 2, 3}, std::strong_ordering::less},
      {{1, 3}, {1, 2, 3}, std::strong_ordering::greater},
      {{2}, {1, 9, 9}, std::strong_ordering::greater},
      {{1, 2, 3}, {1, 2, 3}, std::strong_ordering::equal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a <=> c.b, c.expected);
    // Equality must agree with the ordering, so it is expected to hold exactly when the ordering
    // is equal.
    EXPECT_EQ(c.a == c.b, c.expected == 0);
  }
  // Comparing with an endless list ends at the first difference or at the finite end.
  EXPECT_LT(IntList({7, 7}), IntList::repeat(7));
  // The first elements differ, so the endless side is not read further.
  EXPECT_GT(IntList({8}), IntList::repeat(7));
  // The two sevens match, and the end of the finite list then settles that the lists differ.
  EXPECT_NE(IntList({7, 7}), IntList::repeat(7));
}

TEST(List, HashMixesElementsInOrderThenLength) {
  // Works out the hash by hand: the default salt takes in 3, that result takes in 4, and the
  // length 2 is mixed in last.
  std::int64_t s = base::defaultSalt;
  s = base::hashWithSalt(s, 3);
  s = base::hashWithSalt(s, 4);
  EXPECT_EQ(base::hash(IntList{3, 4}), base::mixWord(s, 2));
  EXPECT_EQ(base::hash(IntList{3, 4}), base::hash(std::vector<int>{3, 4}));
  // With no elements, just the length 0 is mixed into the salt.
  EXPECT_EQ(base::hash(IntList()), base::mixWord(base::defaultSalt, 0));
  EXPECT_NE(base::hash(IntList{3, 4}), base::hash(IntList{4, 3}));
}

TEST(List, DeepEvaluationForcesEveryElement) {
  int runs = 0;
  IntList xs = IntList{1, 2, 3}.map([&](int x) { return ++runs, x; });
  // The mapped elements are still pending, so the count of 3 comes from this call alone.
  base::rnf(xs);
  EXPECT_EQ(runs, 3);
  List<IntList> nested{IntList{1}.map([&](int x) { return ++runs, x; })};
  // The pending element is one level down, so the evaluation must enter the inner list; that takes
  // the count from 3 to 4.
  base::rnf(nested);
  EXPECT_EQ(runs, 4);
}

TEST(NonEmpty, ConstructionAndConversion) {
  NonEmpty<int> ne(1, {2, 3});
  EXPECT_EQ(ne.head(), 1);
  EXPECT_EQ(ne.tail(), (IntList{2, 3}));
  EXPECT_EQ(ne.toList(), (IntList{1, 2, 3}));
  EXPECT_EQ(ne.length(), 3u);
  // An empty list cannot become a NonEmpty, so the conversion gives an empty optional instead of
  // failing.
  EXPECT_FALSE(NonEmpty<int>::fromList(IntList()).has_value());
  IntList xs{4, 5};
  auto back = NonEmpty<int>::fromList(xs);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->head(), 4);
  EXPECT_EQ(back->toList().node().get(), xs.node().get());  // the cells are shared
  // Made from a head alone, it has an empty tail.
  NonEmpty<int> single(9);
  EXPECT_TRUE(single.tail().null());
  // Iteration starts at the head and goes on into the tail, as for the list from toList().
  std::vector<int> seen(ne.begin(), ne.end());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(NonEmpty, DeferredHeadAndMapAreLazy) {
  int runs = 0;
  NonEmpty<int> ne(Lazy<int>::defer([&] { return ++runs, 5; }), IntList{6});
  // Shares the counter with the deferred head, so runs counts both the evaluation of the 5 and the
  // calls to this function.
  auto doubled = ne.map([&](int x) { return ++runs, x * 2; });
  EXPECT_EQ(runs, 0);
  // The length is found without reading the head or calling the function, so the count stays at 0.
  EXPECT_EQ(doubled.length(), 2u);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(doubled.head(), 10);
  // One run produced the 5 and one doubled it. The 6 has not been mapped yet.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(doubled.toList().toVector(), (std::vector<int>{10, 12}));
}

TEST(NonEmpty, ComparisonHashAndIdentity) {
  NonEmpty<int> a(1, {2}), b(1, {2}), c(1, {3});
  EXPECT_EQ(a, b);
  EXPECT_LT(a, c);
  // A lone head is a prefix of the longer value and so comes before it, as with lists.
  EXPECT_LT(NonEmpty<int>(1), a);
  // The head is hashed as the first element, so splitting it from the rest does not change the
  // hash.
  EXPECT_EQ(base::hash(a), base::hash(IntList{1, 2}));
  // a and b are equal but built separately, whereas a copy shares its cells and counts as
  // identical.
  EXPECT_FALSE(base::identical(a, b));
  NonEmpty<int> a2 = a;
  EXPECT_TRUE(base::identical(a, a2));
}

}  // namespace
