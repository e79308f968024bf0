// The interface tables of Holmcat: combination, folding, combining, text forms, comparison.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "Data/Holmcat/Unsafe.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"
#include "holmcat/Support.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"

using namespace Data::Holmcat;
using holmcat_test::contents;
using holmcat_test::contractFailure;
using V = std::vector<int>;
using H = Holmcat<int>;

namespace {

// The expected orders fix one rule: the first argument's elements vary slowest, and the whole
// second argument is gone through for each of them.
TEST(HolmcatInstances, MappingAndCombination) {
  EXPECT_TRUE(contents(base::fmap([](int x) { return x + 1; }, empty<int>())).empty());
  EXPECT_EQ(contents(base::as(0, fromList({7, 8, 9}))), (V{0, 0, 0}));
  using F = base::Fn<int(int)>;
  Holmcat<F> fs = fromList<F>({F([](int x) { return x + 1; }), F([](int x) { return x * 2; })});
  // Each function in turn runs over the whole list: x + 1 gives 11 and 21, then x * 2 gives 20 and
  // 40.
  EXPECT_EQ(contents(base::ap(fs, fromList({10, 20}))), (V{11, 21, 20, 40}));
  EXPECT_EQ(contents(base::apRight(fromList({1, 2, 3}), fromList<char32_t>({U'a', U'b'}))),
            (std::vector<char32_t>{U'a', U'b', U'a', U'b', U'a', U'b'}));
  // The first argument's elements are kept, each repeated once per letter, so three letters give 1
  // three times before the first 2.
  EXPECT_EQ(contents(base::apLeft(fromList({1, 2}), fromList<char32_t>({U'a', U'b', U'c'}))),
            (V{1, 1, 1, 2, 2, 2}));
  // The lengths multiply even where one side's elements are dropped, so an empty side on either
  // hand leaves nothing.
  EXPECT_TRUE(contents(base::apLeft(empty<int>(), fromList({1}))).empty());
  EXPECT_TRUE(contents(base::apRight(fromList({1}), empty<int>())).empty());
  EXPECT_EQ(contents(base::bind(fromList({1, 2}),
                                [](int x) {
                                  return fromList({x, 10 * x});
                                })),
            (V{1, 10, 2, 20}));
  EXPECT_TRUE(contents(base::fail<H>("no")).empty());
  EXPECT_EQ(contents(base::alt(singleton(1), singleton(2))), (V{1, 2}));
  EXPECT_TRUE(contents(base::Alternative<H>::some(empty<int>())).empty());
  // With nothing to repeat, only the choice of zero repetitions is left: one result, which is
  // itself an empty list.
  auto m = contents(base::Alternative<H>::many(empty<int>()));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(m[0].null());
}

// A value whose conversion fails as soon as it is entered.
template <class X>
Holmcat<X> failsWhenEntered() {
  // The throw sits inside the deferred computation, so calling this function succeeds and the
  // error appears only when the value is forced.
  return deferred(
      base::Lazy<Holmcat<X>>::defer([]() -> Holmcat<X> { throw std::runtime_error("entered"); }));
}

// The combinations enter neither argument when they are built: an argument that fails when
// entered fails only the reading of the result.
TEST(HolmcatInstances, CombinationsEnterNoArgumentWhenBuilt) {
  using F = base::Fn<int(int)>;
  // Not commutative, so swapped operands show: 1 and 2 give 12, but 2 and 1 give 21.
  const auto plus = [](int x, int y) { return 10 * x + y; };
  const H good = fromList({1, 2}), bad = failsWhenEntered<int>();
  const Holmcat<F> goodF = fromList<F>({F([](int x) { return x + 1; })}),
                   badF = failsWhenEntered<F>();
  auto pick = [&](bool fails) { return fails ? bad : good; };
  const struct {
    const char* name;
    std::function<H(bool, bool)> build;  // whether the first, the second argument fails
    V want;
  } rows[] = {
      {"ap", [&](bool a, bool b) { return base::ap(a ? badF : goodF, pick(b)); }, {2, 3}},
      {"liftA2",
       [&](bool a, bool b) { return base::liftA2(plus, pick(a), pick(b)); },
       {11, 12, 21, 22}},
      {"liftA2 of one argument, then the other",
       [&](bool a, bool b) { return base::Applicative<H>::liftA2(plus, pick(a))(pick(b)); },
       {11, 12, 21, 22}},
      {"apRight", [&](bool a, bool b) { return base::apRight(pick(a), pick(b)); }, {1, 2, 1, 2}},
      {"apLeft", [&](bool a, bool b) { return base::apLeft(pick(a), pick(b)); }, {1, 1, 2, 2}},
      {"then", [&](bool a, bool b) { return base::then(pick(a), pick(b)); }, {1, 2, 1, 2}},
      {"bind",
       [&](bool a, bool b) {
         // The second argument of bind is a function, so its failing form is one that throws when
         // called. The lambda copies b and good because it runs when the result is read, after
         // build has returned and its parameter b is gone.
         return base::bind(pick(a), [b, good](int x) -> H {
           if (b) throw std::runtime_error("called");
           return base::fmap([x](int y) { return 10 * x + y; }, good);
         });
       },
       {11, 12, 21, 22}},
  };
  for (const auto& r : rows) {
    // Both arguments good comes first: it shows that the row builds the right value, so a throw in
    // the loop below can be put down to the failing argument.
    EXPECT_EQ(contents(r.build(false, false)), r.want) << r.name;
    for (auto [a, b] : {std::pair(true, false), std::pair(false, true), std::pair(true, true)}) {
      // Stays empty if the build itself throws, in which case the reading below is skipped instead
      // of dereferencing nothing.
      std::optional<H> built;
      EXPECT_NO_THROW(built = r.build(a, b)) << r.name << " " << a << b;
      if (built) {
        EXPECT_THROW(contents(*built), std::runtime_error) << r.name << " " << a << b;
      }
    }
  }
}

// bind calls k only as the result is read that far, once per element however often the
// result is read; the pairing function likewise, once per pair.
TEST(HolmcatInstances, CombinationsCallTheirFunctionsOnlyWhenRead) {
  // The count is on the heap and shared, so copies of the function all add to the same number.
  auto calls = std::make_shared<int>(0);
  H r = base::bind(fromList({1, 2, 3, 4, 5, 1000}), [calls](int x) {
    ++*calls;
    return fromList({x, -x});
  });
  EXPECT_EQ(*calls, 0);
  // Three elements need k(1) for 1 and -1, and k(2) for the 2. The later elements have not been
  // asked for, hence two calls.
  EXPECT_EQ(toList(r).take(3).toVector(), (V{1, -1, 2}));
  EXPECT_EQ(*calls, 2);
  const V all{1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 1000, -1000};
  EXPECT_EQ(contents(r), all);
  V twice = all;
  twice.insert(twice.end(), all.begin(), all.end());
  EXPECT_EQ(contents(append(r, r)), twice);
  // One call for each of the six elements, though r has by now been read in part once and in full
  // three times: alone, then twice inside the append.
  EXPECT_EQ(*calls, 6);

  auto pairs = std::make_shared<int>(0);
  H p = base::liftA2(
      [pairs](int x, int y) {
        ++*pairs;
        return x * y;
      },
      fromList({1, 2}), fromList({3, 4}));
  EXPECT_EQ(*pairs, 0);
  EXPECT_EQ(contents(p), (V{3, 4, 6, 8}));
  EXPECT_EQ(contents(p), (V{3, 4, 6, 8}));
  // Two by two elements make four pairs. The second reading adds none, so the products are kept
  // after the first.
  EXPECT_EQ(*pairs, 4);
}

// Choice with sequencing: mzero is the empty value and mplus appends, reading nothing when
// built.
TEST(HolmcatInstances, ChoiceWithSequencing) {
  EXPECT_TRUE(contents(mzero<int>()).empty());
  EXPECT_TRUE(base::null(mzero<int>()));
  EXPECT_EQ(contents(mplus(fromList({1, 2}), singleton(3))), (V{1, 2, 3}));
  EXPECT_EQ(contents(mplus(mzero<int>(), fromList({4}))), (V{4}));
  EXPECT_EQ(contents(mplus(fromList({4}), mzero<int>())), (V{4}));
  EXPECT_TRUE(contents(base::bind(mzero<int>(), [](int x) { return singleton(x); })).empty());
  std::optional<H> built;
  EXPECT_NO_THROW(built = mplus(failsWhenEntered<int>(), singleton(1)));
  ASSERT_TRUE(built);
  EXPECT_THROW(contents(*built), std::runtime_error);
  // Taking the head needs only the first operand, so the failing second one is never entered.
  EXPECT_EQ(head(mplus(singleton(1), failsWhenEntered<int>())), 1);
}

// mplus against concatenation of vectors, and bind distributing over it.
QX_PROPERTY(HolmcatInstances, MplusConcatenatesAndBindDistributes) {
  const V a = *rc::gen::arbitrary<V>();
  const V b = *rc::gen::arbitrary<V>();
  const H da = fromList(base::List<int>::fromVector(a)),
          db = fromList(base::List<int>::fromVector(b));
  V ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  RC_ASSERT(contents(mplus(da, db)) == ab);
  // Two results per element, both depending on x, make order and grouping visible: 3 and 6 give 3,
  // 1, 6, 2 on both sides.
  const auto k = [](int x) { return fromList({x, x / 3}); };
  RC_ASSERT(contents(base::bind(mplus(da, db), k)) ==
            contents(mplus(base::bind(da, k), base::bind(db, k))));
}

// liftA2 applied to its function and one argument: converting a once for every b.
TEST(HolmcatInstances, LiftA2WithOneArgumentAwaitsTheOther) {
  auto conversions = std::make_shared<int>(0);
  // Built from a raw function that puts 1 and 2 in front of the tail t it is given. Counting its
  // calls counts how often a is turned into a list.
  H a = Data::Holmcat::Unsafe::UnsafeHolmcat<int>([conversions](base::List<int> t) {
    ++*conversions;
    return base::List<int>::cons(1, base::List<int>::cons(2, t));
  });
  auto op = base::Applicative<H>::liftA2([](int x, int y) { return 10 * x + y; }, a);
  EXPECT_EQ(*conversions, 0);  // nothing is read before b is given
  const struct {
    H b;
    V want;
  } cases[] = {
      {fromList({3, 4}), {13, 14, 23, 24}},
      {singleton(5), {15, 25}},
      {empty<int>(), {}},
  };
  for (const auto& c : cases) {
    // Each row applies op twice, six times in all, yet this adds only one conversion over the
    // whole loop: op keeps the elements of a after the first reading.
    EXPECT_EQ(contents(op(c.b)), c.want);
    EXPECT_EQ(contents(op(c.b)),
              contents(base::liftA2([](int x, int y) { return 10 * x + y; }, a, c.b)));
  }
  EXPECT_EQ(*conversions, 1 + 3);  // op's one, and one per full application above
  // The other argument may have another element type.
  auto pairs = base::Applicative<H>::liftA2(
      [](int x, char32_t c) { return std::u32string(std::size_t(x), c); }, fromList({1, 2}));
  EXPECT_EQ(contents(pairs(fromList<char32_t>({U'a'}))),
            (std::vector<std::u32string>{U"a", U"aa"}));
  EXPECT_TRUE(contents(base::Applicative<H>::liftA2([](int x, int y) { return x + y; },
                                                    empty<int>())(fromList({1})))
                  .empty());
}

TEST(HolmcatInstances, Folding) {
  EXPECT_TRUE(base::null(empty<int>()));
  EXPECT_FALSE(base::null(singleton(0)));
  EXPECT_EQ(base::length(replicate(5, 1)), 5u);
  EXPECT_EQ(base::sum(empty<int>()), 0);
  EXPECT_EQ(base::product(empty<int>()), 1);
  EXPECT_EQ(base::sum(fromList({1, 2, 3})), 6);
  // Folds from the right, with the rest arriving deferred and forced by the function: 10 - (4 - (1
  // - 0)) = 7.
  EXPECT_EQ(
      base::foldr([](int x, base::Lazy<int> r) { return x - r.force(); }, 0, fromList({10, 4, 1})),
      7);
  // Folds from the left: 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. A snoc that put its element in
  // front would give 21.
  EXPECT_EQ(base::foldl_([](int acc, int x) { return acc * 10 + x; }, 0, snoc(singleton(1), 2)),
            12);
  // Equal elements told apart by the second component: the first of them wins.
  struct P {
    int key, tag;
    bool operator==(const P& o) const { return key == o.key; }
    auto operator<=>(const P& o) const { return key <=> o.key; }
  };
  // Both the largest key, 3, and the smallest, 1, occur twice, so the tag shows which of the two
  // equal elements came back.
  auto ps = fromList<P>({{1, 0}, {3, 1}, {3, 2}, {1, 3}});
  EXPECT_EQ(base::maximum(ps).tag, 1);
  EXPECT_EQ(base::minimum(ps).tag, 0);
  EXPECT_EQ(contractFailure([] { base::maximum(empty<int>()); }).text(),
            "maximum: empty structure");
  EXPECT_EQ(contractFailure([] { base::minimum(empty<int>()); }).text(),
            "minimum: empty structure");
  EXPECT_TRUE(base::elem(3, fromList({1, 3})));
}

TEST(HolmcatInstances, TraversalKeepsElementOrder) {
  // An odd number has no half here, and a single nullopt makes the whole traversal empty: 2 and 3
  // give no list, not the list of 1.
  auto half = [](int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; };
  auto r = base::traverse(half, snoc(fromList({2, 4}), 6));
  ASSERT_TRUE(r);
  EXPECT_EQ(contents(*r), (V{1, 2, 3}));
  EXPECT_FALSE(base::traverse(half, fromList({2, 3})));
}

TEST(HolmcatInstances, CombiningAndRepetition) {
  EXPECT_TRUE(contents(base::stimes(0, fromList({1, 2}))).empty());
  EXPECT_EQ(contents(base::stimes(3, fromList({1, 2}))), (V{1, 2, 1, 2, 1, 2}));
  base::ContractError e = contractFailure([] { base::stimes(-1, fromList({1})); });
  EXPECT_EQ(e.text(), "Data.Holmcat.stimes: negative multiplier");
  ASSERT_EQ(e.sites().size(), 1u);
  // The recorded position is spelled out in full, so this row must change together with the one
  // the library reports.
  EXPECT_EQ(e.sites()[0], (base::CallSite{"error", "holmcat", "Data.Holmcat.Internal",
                                          "./Data/Holmcat/Internal", 674, 11, 674, 16}));
  EXPECT_EQ(contents(base::mconcat(base::List<H>{singleton(1), empty<int>(), singleton(2)})),
            (V{1, 2}));
  EXPECT_TRUE(contents(base::mempty<H>()).empty());
}

TEST(HolmcatInstances, TextForms) {
  const struct {
    // Parentheses start at precedence 11, the level of a function's argument; 10 still prints the
    // bare form.
    int prec;
    const char* want;
  } shows[] = {{0, "fromList [1,2,3]"}, {10, "fromList [1,2,3]"}, {11, "(fromList [1,2,3])"}};
  for (const auto& c : shows) {
    std::string out;
    base::showsPrec(c.prec, snoc(fromList({1, 2}), 3), out);
    EXPECT_EQ(out, c.want);
  }
  EXPECT_EQ(base::show(fromList<char32_t>({U'a', U'b'})), "fromList \"ab\"");
  EXPECT_EQ(base::show(empty<int>()), "fromList []");
  // Outer spaces and repeated parentheses are accepted. A missing list, an unclosed one and text
  // left over after a complete value each give no result.
  const struct {
    const char* text;
    std::optional<V> want;
  } reads[] = {
      {"fromList [1,2,3]", V{1, 2, 3}}, {" ( fromList [1,2,3] ) ", V{1, 2, 3}},
      {"((fromList []))", V{}},         {"fromList", std::nullopt},
      {"fromList [1,", std::nullopt},   {"fromList [1] x", std::nullopt},
  };
  for (const auto& c : reads) {
    auto r = base::readMaybe<H>(c.text);
    // This has to stop the test on a mismatch, because *c.want below is dereferenced after
    // checking r alone.
    ASSERT_EQ(r.has_value(), c.want.has_value()) << c.text;
    if (r) {
      EXPECT_EQ(contents(*r), *c.want) << c.text;
    }
  }
  // Above application precedence the form needs parentheses.
  EXPECT_TRUE(base::read::toReadS(base::readPrec<H>(), 11, "fromList [1]").empty());
  EXPECT_FALSE(base::read::toReadS(base::readPrec<H>(), 11, "(fromList [1])").empty());
  // Built from cons and snoc, yet shown as a plain fromList of 1, 2, 3: the text carries the
  // contents and not the way they were put together.
  H d = snoc(cons(1, singleton(2)), 3);
  EXPECT_EQ(contents(*base::readMaybe<H>(base::show(d))), contents(d));
}

TEST(HolmcatInstances, ComparisonThroughTheContents) {
  EXPECT_EQ(fromList({1, 2}), append(singleton(1), singleton(2)));
  EXPECT_NE(fromList({1, 2}), singleton(1));
  // A proper prefix orders before the longer list.
  EXPECT_LT(fromList({1, 2}), fromList({1, 2, 3}));
  H a = fromList({1, 2}), b = append(singleton(1), singleton(2));
  // a and b are equal but built separately, so identity tells which one was returned. On a tie max
  // gives its second argument and min its first, whereas std::max would give the first.
  EXPECT_TRUE(base::identical(max(a, b), b));
  EXPECT_TRUE(base::identical(min(a, b), a));
  // There is no result to compare: the line passes if the full evaluation returns without
  // throwing.
  base::rnf(a);
}

// Reading difference lists in a static object's destructor: the parser (made on the first
// reading) is never destroyed.
bool readsDifferenceLists() {
  const auto h = base::readMaybe<H>("fromList [1,2,3]");
  const auto n = base::readMaybe<Data::Holmcat::HolmcatNonEmpty::HolmcatNonEmpty<int>>(
      "fromNonEmpty (1 :| [2,3])");
  // h is tested before it is dereferenced. The last condition wants a refusal: a bare list without
  // the leading fromList must not read as a value.
  return h && contents(*h) == V{1, 2, 3} && n && !base::readMaybe<H>("[1,2,3]");
}

// The function is handed over uncalled, so that its readings can run later and not while this test
// sets things up.
TEST(HolmcatInstances, ReadsInAStaticObjectsDestructor) {
  testsupport::expectRightInStaticDestructor("difference lists", readsDifferenceLists);
}

}  // namespace
