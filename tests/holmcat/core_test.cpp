// Building and converting difference lists: the builders against a vector model, deep
// nesting, laziness, the reading operations and their failures.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/Unsafe.hpp"
#include "holmcat/Support.hpp"
#include "support/Property.hpp"

using namespace Data::Holmcat;
using holmcat_test::contents;
using holmcat_test::contractFailure;
using V = std::vector<int>;
using H = Holmcat<int>;

namespace {

TEST(HolmcatCore, BuildersConvertToTheirContents) {
  // Each row pairs a built value with the vector it must convert to. Replicate counts of 0 and -3
  // both give nothing, and intercalate puts its separator only between pieces, so no piece and one
  // piece show no 0 while two give 1, 0, 2. The raw rows wrap a plain function on lists, which
  // puts 9 in front of whatever tail it is handed.
  const struct {
    const char* name;
    H d;
    V want;
  } cases[] = {
      {"empty", empty<int>(), {}},
      {"singleton", singleton(1), {1}},
      {"fromList", fromList({1, 2}), {1, 2}},
      {"cons snoc", snoc(cons(1, singleton(2)), 3), {1, 2, 3}},
      {"append", append(fromList({1, 2}), fromList({3, 4})), {1, 2, 3, 4}},
      {"append empty", append(empty<int>(), append(singleton(5), empty<int>())), {5}},
      {"concat", concat(base::List<H>{singleton(1), empty<int>(), fromList({2, 3})}), {1, 2, 3}},
      {"concat none", concat(base::List<H>{}), {}},
      {"replicate 3", replicate(3, 7), {7, 7, 7}},
      {"replicate 0", replicate(0, 7), {}},
      {"replicate -3", replicate(-3, 7), {}},
      {"map", map([](int x) { return x * 10; }, fromList({1, 2})), {10, 20}},
      {"map empty", map([](int x) { return x; }, empty<int>()), {}},
      {"intercalate none", intercalate(singleton(0), base::List<H>{}), {}},
      {"intercalate one", intercalate(singleton(0), base::List<H>{fromList({1, 2})}), {1, 2}},
      {"intercalate two",
       intercalate(singleton(0), base::List<H>{singleton(1), singleton(2)}),
       {1, 0, 2}},
      {"raw",
       Unsafe::UnsafeHolmcat<int>([](base::List<int> t) { return base::List<int>::cons(9, t); }),
       {9}},
      {"raw inside",
       snoc(cons(1, Unsafe::UnsafeHolmcat<int>(
                        [](base::List<int> t) { return base::List<int>::cons(9, t); })),
            2),
       {1, 9, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contents(c.d), c.want) << c.name;
    // Converted a second time because reading must not use a value up; toVector then has to agree
    // with both readings.
    EXPECT_EQ(contents(c.d), c.want) << c.name << " (second conversion)";
    EXPECT_EQ(toVector(c.d), c.want) << c.name << " (toVector)";
  }
}

TEST(HolmcatCore, ApplyPrependsToTheTail) {
  EXPECT_EQ(apply(fromList({1, 2}), base::List<int>{3}).toVector(), (V{1, 2, 3}));
  // Held in a variable because the checks below ask for this very list at the end of a result, not
  // for one with equal contents.
  const base::List<int> t{4, 5};
  // An empty value gives the very tail back.
  EXPECT_TRUE(base::identical(apply(empty<int>(), t), t));
  // unsafeApplyHolmcat hands back the function from tail to list, so it is called with t here
  // where apply takes both at once.
  EXPECT_EQ(Unsafe::unsafeApplyHolmcat(snoc(singleton(1), 2))(t).toVector(), (V{1, 2, 4, 5}));
  // Runs of snocs and appended single elements end in the very tail as well, and converting
  // them leaves their elements unevaluated.
  const auto never = base::Lazy<int>::defer([]() -> int { throw std::runtime_error("read"); });
  // Each value holds the throwing element once, at the front or in the middle, so a conversion
  // that evaluated its elements would throw out of the test.
  for (const H& d :
       {snoc(snoc(empty<int>(), never), 2), append(snoc(singleton(never), 2), singleton(3)),
        snoc(append(fromList({1}), singleton(never)), 3),
        append(fromList({1}), snoc(cons(never, empty<int>()), 2))}) {
    base::List<int> l = apply(d, t);
    std::size_t cells = 0;
    // Counts the cells in front of t. The walk stops on meeting t by identity, or at the end of
    // the list if t was copied instead of shared.
    for (; l.node() && !base::identical(l, t); ++cells) {
      // The tail is copied out before l is reassigned, since it is stored in the cell that l
      // itself refers to.
      const base::List<int> next = l.node()->tail;
      l = next;
    }
    // t has two elements, so the first value, with two of its own, must give 2 + 2 = 4. Taking the
    // length counts cells and leaves the throwing element alone.
    EXPECT_EQ(cells + 2, apply(d, t).length());
    EXPECT_TRUE(base::identical(l, t));
  }
}

TEST(HolmcatCore, HeadTailAndViews) {
  EXPECT_EQ(head(snoc(singleton(1), 2)), 1);
  EXPECT_TRUE(tail(singleton(7)).null());
  EXPECT_EQ(tail(fromList({1, 2, 3})).toVector(), (V{2, 3}));
  auto m = Cons(fromList({1, 2, 3}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first, 1);
  EXPECT_EQ(m->second.toVector(), (V{2, 3}));
  EXPECT_TRUE(Nil(empty<int>()));
  EXPECT_TRUE(Nil(fromList<int>({})));
  // Emptiness has to be seen through nested pieces that hold nothing, not just on the plain empty
  // value.
  EXPECT_TRUE(Nil(append(replicate(0, 1), empty<int>())));
  EXPECT_FALSE(Nil(singleton(0)));
  EXPECT_FALSE(Cons(empty<int>()));
}

TEST(HolmcatCore, HeadAndTailOfEmptyAreBrokenContracts) {
  const struct {
    std::function<void()> f;
    const char* text;
    int line, start, end;
  } cases[] = {
      {[] { head(fromList<int>({})); }, "Data.Holmcat.head: empty Holmcat", 385, 9, 14},
      {[] { tail(fromList<int>({})); }, "Data.Holmcat.tail: empty Holmcat", 408, 9, 14},
  };
  for (const auto& c : cases) {
    // contractFailure returns an error with an empty text when nothing is raised, so a call that
    // succeeds fails the text comparison.
    base::ContractError e = contractFailure(c.f);
    EXPECT_EQ(e.text(), c.text);
    // Fatal on a mismatch, because the next check reads the first call site.
    ASSERT_EQ(e.sites().size(), 1u);
    EXPECT_EQ(e.sites()[0],
              (base::CallSite{"error", "holmcat", "Data.Holmcat.Internal",
                              "./Data/Holmcat/Internal", c.line, c.start, c.line, c.end}));
  }
}

TEST(HolmcatCore, EndlessPiecesAndUnfoldsGiveTheirFirstElements) {
  // concat over the endless list of singletons 0, 1, 2, ...
  std::function<base::List<H>(int)> from = [&from](int i) {
    // from(i + 1) sits inside the deferred function and runs only when that cell is read; called
    // directly, the recursion would never end. The function from is captured by reference, so the
    // lists must be read while it is still in scope.
    return base::List<H>::defer(
        [i, &from] { return base::List<H>::cons(singleton(i), from(i + 1)); });
  };
  EXPECT_EQ(toList(concat(from(0))).take(5).toVector(), (V{0, 1, 2, 3, 4}));
  auto nat = unfoldr<int>([](int s) { return std::optional<std::pair<int, int>>({s, s + 1}); }, 0);
  EXPECT_EQ(toList(nat).take(4).toVector(), (V{0, 1, 2, 3}));
  // The state never yields nullopt, so the unfold has no end; element k is k, and skipping 100000
  // elements must leave 100000 in front.
  EXPECT_EQ(toList(nat).drop(100000).head(), 100000);
  auto three = unfoldr<int>(
      [](int s) {
        return s < 3 ? std::optional<std::pair<int, int>>({s, s + 1}) : std::nullopt;
      },
      0);
  EXPECT_EQ(contents(three), (V{0, 1, 2}));
  // A replicate of nearly the largest count is read only as far as needed.
  EXPECT_EQ(toList(replicate(INT64_MAX, 3)).take(2).toVector(), (V{3, 3}));
}

TEST(HolmcatCore, MapRunsItsFunctionOncePerElementAcrossConversions) {
  // Shared through a pointer so that every copy of the mapped function adds to the same counter.
  auto calls = std::make_shared<int>(0);
  H d = map(
      [calls](int x) {
        ++*calls;
        return x + 1;
      },
      snoc(fromList({1, 2}), 3));
  EXPECT_EQ(contents(d), (V{2, 3, 4}));
  // d is read twice more here, six elements in all, yet the count stays at 3 because the results
  // of the first conversion are kept.
  EXPECT_EQ(contents(append(d, d)), (V{2, 3, 4, 2, 3, 4}));
  EXPECT_EQ(*calls, 3);
}

TEST(HolmcatCore, BuildingReadsNothing) {
  auto throwing =
      base::List<int>::defer([]() -> base::List<int> { throw std::runtime_error("read"); });
  // Both the list given to fromList and the list of pieces given to concat throw when read, so
  // merely reaching the next line shows that the builders left them alone.
  H d = append(
      snoc(cons(1, fromList(throwing)), 2),
      concat(base::List<H>::defer([]() -> base::List<H> { throw std::runtime_error("read"); })));
  // The 1 put on by cons lies before the throwing list, so head can answer; the full conversion
  // below has to enter that list and throws.
  EXPECT_EQ(head(d), 1);
  EXPECT_THROW(contents(d), std::runtime_error);
}

// Deeper than a recursion per piece could go on the default stack (which overflowed at
// 2 * 10^5 nested compositions).
TEST(HolmcatCore, DeepLeftNestingConvertsWithConstantStack) {
  constexpr int n = 300000;
  H s, a;
  // Every step wraps the whole value so far as the left operand, the nesting that is deepest to
  // reach the first element of.
  for (int i = 0; i < n; ++i) {
    s = snoc(s, i);
    a = append(a, singleton(i));
  }
  for (const H& d : {s, a}) {
    std::int64_t count = 0, sum = 0;
    for (int x : toList(d)) {
      sum += x;
      ++count;
    }
    EXPECT_EQ(count, n);
    // The sum of 0 to n - 1 is 44999850000 here, beyond 32 bits, so n is widened before the
    // multiplication.
    EXPECT_EQ(sum, std::int64_t(n) * (n - 1) / 2);
    EXPECT_EQ(toVector(d).size(), std::size_t(n));
  }
  // Right nesting too.
  H r;
  for (int i = 0; i < n; ++i) r = cons(i, r);
  EXPECT_EQ(toList(r).length(), std::size_t(n));
}

// A build expression over a vector model.
struct Expr {
  // Both members describe the same elements in the same order; each generator case below must
  // change the two together.
  H d;
  V model;
};

// Builds values by recursion on depth. Leaves are one element, a list, the empty value or a
// replicate; above depth 0, cons, snoc, append, concat and map combine results of sub. With at
// most three pieces per concat, depth 4 gives no more than 3^4 = 81 leaves.
rc::Gen<Expr> genExpr(int depth) {
  using namespace rc;
  auto leaf =
      gen::oneOf(gen::map(gen::arbitrary<int>(),
                          [](int x) {
                            return Expr{singleton(x), V{x}};
                          }),
                 gen::map(gen::container<V>(gen::inRange(-50, 50)),
                          [](V xs) {
                            return Expr{fromList(base::List<int>::fromVector(xs)), xs};
                          }),
                 gen::just(Expr{empty<int>(), V{}}),
                 gen::map(gen::pair(gen::inRange(-2, 5), gen::arbitrary<int>()), [](auto p) {
                   // The count runs from -2 to 4 and the model clamps it at 0: replicate(-2, x) is
                   // empty, whereas a vector size of -2 would turn into a huge unsigned number.
                   return Expr{replicate(p.first, p.second), V(std::max(p.first, 0), p.second)};
                 }));
  if (depth <= 0) return leaf;
  auto sub = genExpr(depth - 1);
  return gen::oneOf(leaf,
                    gen::map(gen::pair(gen::arbitrary<int>(), sub),
                             [](auto p) {
                               V m{p.first};
                               m.insert(m.end(), p.second.model.begin(), p.second.model.end());
                               return Expr{cons(p.first, p.second.d), m};
                             }),
                    gen::map(gen::pair(sub, gen::arbitrary<int>()),
                             [](auto p) {
                               V m = p.first.model;
                               m.push_back(p.second);
                               return Expr{snoc(p.first.d, p.second), m};
                             }),
                    gen::map(gen::pair(sub, sub),
                             [](auto p) {
                               V m = p.first.model;
                               m.insert(m.end(), p.second.model.begin(), p.second.model.end());
                               return Expr{append(p.first.d, p.second.d), m};
                             }),
                    gen::map(gen::mapcat(gen::inRange<std::size_t>(0, 4),
                                         [sub](std::size_t k) {
                                           // k is 0 to 3, so a concat of no pieces at all is
                                           // generated too.
                                           return gen::container<std::vector<Expr>>(k, sub);
                                         }),
                             [](std::vector<Expr> es) {
                               V m;
                               std::vector<H> ds;
                               for (auto& e : es) {
                                 m.insert(m.end(), e.model.begin(), e.model.end());
                                 ds.push_back(e.d);
                               }
                               return Expr{concat(base::List<H>::fromVector(ds)), m};
                             }),
                    gen::map(sub, [](Expr e) {
                      // The model goes through the same function as the value. Halving first keeps
                      // the result in range for any int, which matters as elements come from
                      // arbitrary<int>; -3 gives -1 - 1 = -2.
                      for (int& x : e.model) x = x / 2 - 1;
                      return Expr{map([](int x) { return x / 2 - 1; }, e.d), e.model};
                    }));
}

QX_PROPERTY(HolmcatCore, BuildExpressionsMatchTheVectorModel) {
  const Expr e = *genExpr(4);
  RC_ASSERT(contents(e.d) == e.model);
  RC_ASSERT(contents(e.d) == e.model);
  RC_ASSERT(toVector(e.d) == e.model);
  // Holds for an empty expression as well, where 1000 is the only element.
  RC_ASSERT(apply(e.d, base::List<int>{1000}).toVector().back() == 1000);
}

}  // namespace
