// The non-empty difference list: building, reading, its tables and its text form.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "holmcat/Support.hpp"

namespace NE = Data::Holmcat::HolmcatNonEmpty;
using holmcat_test::contractFailure;
using V = std::vector<int>;
using N = NE::HolmcatNonEmpty<int>;

namespace {

V elementsOf(const N& n) { return NE::toList(n).toVector(); }

TEST(HolmcatNonEmpty, BuildersAndReading) {
  const struct {
    const char* name;
    N n;
    V want;
  } cases[] = {
      {"fromList", NE::fromList(base::List<int>{1}), {1}},
      {"cons", NE::cons(0, NE::singleton(1)), {0, 1}},
      {"snoc", NE::snoc(NE::singleton(1), 2), {1, 2}},
      {"append", NE::append(NE::fromList(base::List<int>{1, 2}), NE::singleton(3)), {1, 2, 3}},
      {"fromNonEmpty", NE::fromNonEmpty(base::NonEmpty<int>(1, base::List<int>{2, 3})), {1, 2, 3}},
      {"unfoldr one",
       NE::unfoldr<int>([](int s) { return std::pair<int, std::optional<int>>(s, std::nullopt); },
                        5),
       {5}},
      {"unfoldr",
       NE::unfoldr<int>(
           [](int s) {
             return std::pair<int, std::optional<int>>(
                 s, s < 3 ? std::optional<int>(s + 1) : std::nullopt);
           },
           0),
       {0, 1, 2, 3}},
      {"map", NE::map([](int x) { return x * 2; }, NE::snoc(NE::singleton(1), 2)), {2, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(elementsOf(c.n), c.want) << c.name;
    EXPECT_EQ(Data::Holmcat::toList(NE::toHolmcat(c.n)).toVector(), c.want) << c.name;
  }
  N n = NE::cons(0, NE::singleton(1));
  EXPECT_EQ(NE::head(n), 0);
  EXPECT_EQ(Data::Holmcat::toList(NE::tail(n)).toVector(), (V{1}));
  EXPECT_TRUE(Data::Holmcat::Nil(NE::tail(NE::fromList(base::List<int>{1}))));
  base::NonEmpty<int> ne(1, base::List<int>{2, 3});
  EXPECT_EQ(NE::toNonEmpty(NE::fromNonEmpty(ne)), ne);
}

TEST(HolmcatNonEmpty, FromEmptyListIsABrokenContract) {
  for (auto f : {+[] { NE::fromList(base::List<int>()); }, +[] { NE::fromString(U""); }}) {
    base::ContractError e = contractFailure(f);
    EXPECT_EQ(e.text(), "Data.Holmcat.HolmcatNonEmpty.fromList: empty list");
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0],
              (base::CallSite{"error", "holmcat", "Data.Holmcat.HolmcatNonEmpty.Internal",
                              "./Data/Holmcat/HolmcatNonEmpty/Internal", 208, 15, 208, 20}));
  }
}

TEST(HolmcatNonEmpty, Tables) {
  using F = base::Fn<int(int)>;
  auto fs = NE::snoc(NE::singleton(F([](int x) { return x + 1; })), F([](int x) { return x * 2; }));
  EXPECT_EQ(elementsOf(base::ap(fs, NE::snoc(NE::singleton(10), 20))), (V{11, 21, 20, 40}));
  EXPECT_EQ(elementsOf(base::bind(NE::snoc(NE::singleton(1), 2),
                                  [](int x) { return NE::snoc(NE::singleton(x), 10 * x); })),
            (V{1, 10, 2, 20}));
  // The head of 0 <$ n is 0 even when the tail of n is never read.
  N throwing(base::Lazy<int>::defer([]() -> int { throw std::runtime_error("read"); }),
             Data::Holmcat::deferred(base::Lazy<Data::Holmcat::Holmcat<int>>::defer(
                 []() -> Data::Holmcat::Holmcat<int> { throw std::runtime_error("read"); })));
  auto zeros = base::as(0, throwing);
  EXPECT_EQ(NE::head(zeros), 0);
  EXPECT_FALSE(base::null(throwing));
  EXPECT_EQ(elementsOf(base::as(0, NE::fromList(base::List<int>{4, 5, 6}))), (V{0, 0, 0}));
  EXPECT_EQ(base::length(NE::singleton(7)), 1u);
  EXPECT_EQ(base::maximum(NE::singleton(7)), 7);
  EXPECT_EQ(elementsOf(base::stimes(2, NE::singleton(1))), (V{1, 1}));
  EXPECT_EQ(contractFailure([] { base::stimes(0, NE::singleton(1)); }).text(),
            "stimes: positive multiplier expected");
  EXPECT_GT(NE::fromList(base::List<int>{1, 3}), NE::fromList(base::List<int>{1, 2, 9}));
  EXPECT_EQ(NE::fromList(base::List<int>{1, 2}), NE::cons(1, NE::singleton(2)));
}

// max gives the first argument only when it compares greater, min the second only then: of
// two equal values max gives the second and min the first. The elements compare by key only,
// so the tags and the addresses tell equal values apart.
TEST(HolmcatNonEmpty, MaxAndMinOfEqualValues) {
  struct P {
    int key, tag;
    bool operator==(const P& o) const { return key == o.key; }
    auto operator<=>(const P& o) const { return key <=> o.key; }
  };
  using NP = NE::HolmcatNonEmpty<P>;
  auto of = [](std::initializer_list<P> ps) { return NE::fromList(base::List<P>(ps)); };
  const struct {
    const char* name;
    NP a, b;
    bool maxIsA, minIsA;
  } cases[] = {
      {"equal", of({{1, 0}, {2, 0}}), of({{1, 1}, {2, 1}}), false, true},
      {"equal singletons", NE::singleton(P{5, 0}), NE::singleton(P{5, 1}), false, true},
      {"first greater by head", of({{2, 0}}), of({{1, 1}, {9, 1}}), true, false},
      {"first less by head", of({{1, 0}, {9, 0}}), of({{2, 1}}), false, true},
      {"first greater by tail", of({{1, 0}, {3, 0}}), of({{1, 1}, {2, 1}, {9, 1}}), true, false},
      {"first a prefix", of({{1, 0}}), of({{1, 1}, {0, 1}}), false, true},
  };
  for (const auto& c : cases) {
    const NP& mx = max(c.a, c.b);
    const NP& mn = min(c.a, c.b);
    EXPECT_EQ(&mx, c.maxIsA ? &c.a : &c.b) << c.name;
    EXPECT_EQ(&mn, c.minIsA ? &c.a : &c.b) << c.name;
    EXPECT_EQ(NE::head(mx).tag, c.maxIsA ? 0 : 1) << c.name;
    EXPECT_EQ(NE::head(mn).tag, c.minIsA ? 0 : 1) << c.name;
  }
  // Through the public names as well.
  const N one = NE::singleton(1), other = NE::singleton(1);
  EXPECT_EQ(&NE::max(one, other), &other);
  EXPECT_EQ(&NE::min(one, other), &one);
}

// bind calls k only when the result is read: the head needs k of the head of the argument
// alone, the rest one call per further element, each once however often it is read.
TEST(HolmcatNonEmpty, BindCallsNothingUntilRead) {
  auto calls = std::make_shared<int>(0);
  auto k = [calls](int x) {
    ++*calls;
    return NE::snoc(NE::singleton(x), -x);
  };
  N r = base::bind(NE::fromList(base::List<int>{1, 2, 3}), k);
  EXPECT_EQ(*calls, 0);
  EXPECT_EQ(NE::head(r), 1);
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(NE::toList(r).take(3).toVector(), (V{1, -1, 2}));
  EXPECT_EQ(*calls, 2);
  EXPECT_EQ(elementsOf(r), (V{1, -1, 2, -2, 3, -3}));
  EXPECT_EQ(elementsOf(r), (V{1, -1, 2, -2, 3, -3}));
  EXPECT_EQ(*calls, 3);
  // An argument whose head and tail fail when read, and a k that fails: the build succeeds,
  // the reading fails.
  N failing(base::Lazy<int>::defer([]() -> int { throw std::runtime_error("read"); }),
            Data::Holmcat::deferred(base::Lazy<Data::Holmcat::Holmcat<int>>::defer(
                []() -> Data::Holmcat::Holmcat<int> { throw std::runtime_error("read"); })));
  std::optional<N> built;
  EXPECT_NO_THROW(built = base::bind(failing, k));
  ASSERT_TRUE(built);
  EXPECT_THROW(NE::head(*built), std::runtime_error);
  EXPECT_THROW(Data::Holmcat::toList(NE::tail(*built)).toVector(), std::runtime_error);
  EXPECT_NO_THROW(built = base::then(failing, NE::singleton(0)));
  EXPECT_THROW(elementsOf(*built), std::runtime_error);
  EXPECT_NO_THROW(
      built = base::bind(NE::singleton(1), [](int) -> N { throw std::runtime_error("called"); }));
  EXPECT_THROW(NE::head(*built), std::runtime_error);
  EXPECT_EQ(*calls, 3);
}

TEST(HolmcatNonEmpty, LiftA2WithOneArgumentAwaitsTheOther) {
  auto calls = std::make_shared<int>(0);
  // The elements after the head are images of a map, counted as they are made.
  N a = NE::map(
      [calls](int x) {
        ++*calls;
        return x;
      },
      NE::snoc(NE::snoc(NE::singleton(1), 2), 3));
  auto op = base::Applicative<N>::liftA2([](int x, int y) { return 10 * x + y; }, a);
  EXPECT_EQ(elementsOf(op(NE::singleton(4))), (V{14, 24, 34}));
  EXPECT_EQ(elementsOf(op(NE::snoc(NE::singleton(5), 6))), (V{15, 16, 25, 26, 35, 36}));
  EXPECT_EQ(*calls, 3);
}

// sconcat keeps the first value's head and tail and reads later values only when the result
// is read that far.
TEST(HolmcatNonEmpty, SconcatReadsLaterValuesAsNeeded) {
  auto reads = std::make_shared<int>(0);
  auto later = [reads](int x) {
    return base::Lazy<N>::defer([reads, x] {
      ++*reads;
      return NE::snoc(NE::singleton(x), x + 1);
    });
  };
  const base::NonEmpty<N> xs(NE::snoc(NE::singleton(1), 2),
                             base::List<N>::cons(later(3), base::List<N>::cons(later(5), {})));
  N all = base::sconcat(xs);
  EXPECT_EQ(*reads, 0);
  EXPECT_EQ(NE::head(all), 1);
  EXPECT_EQ(NE::toList(all).take(2).toVector(), (V{1, 2}));
  EXPECT_EQ(*reads, 0);
  EXPECT_EQ(NE::toList(all).take(3).toVector(), (V{1, 2, 3}));
  EXPECT_EQ(*reads, 1);
  EXPECT_EQ(elementsOf(all), (V{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(*reads, 2);
  // A value that throws is reached only by reading that far.
  const base::NonEmpty<N> failing(
      NE::singleton(7),
      base::List<N>::cons(base::Lazy<N>::defer([]() -> N { throw std::runtime_error("read"); }),
                          {}));
  N f = base::sconcat(failing);
  EXPECT_EQ(NE::head(f), 7);
  EXPECT_THROW(elementsOf(f), std::runtime_error);
  // A lone value, and values whose tails are empty.
  EXPECT_EQ(elementsOf(base::sconcat(base::NonEmpty<N>(NE::singleton(9)))), (V{9}));
  EXPECT_EQ(elementsOf(base::sconcat(base::NonEmpty<N>(
                NE::singleton(1), base::List<N>{NE::singleton(2), NE::singleton(3)}))),
            (V{1, 2, 3}));
}

TEST(HolmcatNonEmpty, TextForm) {
  N n = NE::fromList(base::List<int>{1, 2, 3});
  EXPECT_EQ(base::show(n), "fromNonEmpty 1 :| [2,3]");
  std::string out;
  base::showsPrec(11, n, out);
  EXPECT_EQ(out, "(fromNonEmpty 1 :| [2,3])");
  // Reading wants the non-empty list in parentheses: the rendered text does not read back.
  auto r = base::readMaybe<N>("fromNonEmpty (1 :| [2,3])");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, n);
  EXPECT_FALSE(base::readMaybe<N>(base::show(n)));
  EXPECT_TRUE(base::readMaybe<N>(" ( fromNonEmpty (1 :| []) )"));
  EXPECT_FALSE(base::readMaybe<N>("fromNonEmpty"));
}

// List literals through base's table, for both difference lists; the hint changes nothing.
TEST(HolmcatListLiteral, ThroughTheTable) {
  using D = Data::Holmcat::Internal::Holmcat<int>;
  const base::List<int> xs{1, 2, 3};
  EXPECT_EQ(base::itemList(base::fromListN<D>(-4, xs)), xs);
  EXPECT_EQ(base::itemList(base::fromList<N>(xs)), xs);
  EXPECT_EQ(elementsOf(base::fromListN<N>(100, xs)), (V{1, 2, 3}));
  const base::ContractError e = contractFailure([] { base::fromList<N>(base::List<int>()); });
  EXPECT_EQ(e.text(), "Data.Holmcat.HolmcatNonEmpty.fromList: empty list");
}

}  // namespace
