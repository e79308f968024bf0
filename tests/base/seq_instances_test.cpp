// base::Seq's tables (mapping, folding, traversal, indexed forms, combining, hashing, deep
// evaluation, text forms), the laziness of its mapping operations, and the operations the
// alignment of sequences is made of (length, splitAt, zipWith, zip, append, map,
// mapWithIndex, unzipWith).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Identical.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/ShowReadList.hpp"
#include "support/IndexedLaws.hpp"
#include "support/Laws.hpp"
#include "support/TestTypes.hpp"

using base::Lazy;
using base::List;
using base::Seq;

namespace {

// Iterators must be multi-pass, so a range algorithm may walk one sequence more than once; an
// input-only iterator would fail here at compile time.
static_assert(std::ranges::forward_range<Seq<int>>);
static_assert(std::forward_iterator<Seq<int>::iterator>);
static_assert(base::FunctorType<Seq<int>> && base::FoldableType<Seq<int>> &&
              base::TraversableType<Seq<int>>);
static_assert(base::FunctorWithIndexType<Seq<int>> && base::FoldableWithIndexType<Seq<int>> &&
              base::TraversableWithIndexType<Seq<int>>);
// Positions are signed 64-bit, which is why indexed callbacks in these tests take std::int64_t and
// cast before adding to an int.
static_assert(std::is_same_v<base::IndexOf<Seq<int>>, std::int64_t>);
static_assert(base::MonoidType<Seq<int>> && base::HashableType<Seq<int>> &&
              base::ShowType<Seq<int>> && base::ReadType<Seq<int>> && base::NFDataType<Seq<int>>);
// An element type with no text form and no hash. The negative assertions check that Seq passes its
// element's limits on, rather than claiming an operation whose body would then fail to compile.
struct Opaque {};
static_assert(!base::ShowType<Seq<Opaque>> && !base::HashableType<Seq<Opaque>>);

Seq<int> seqOf(std::vector<int> v) { return Seq<int>::fromVector(v); }

// The upper bound is exclusive, so values run from -3 to 3. The narrow range makes equal elements
// and equal sequences turn up often, which the laws about equality need.
rc::Gen<int> smallInt() { return rc::gen::inRange(-3, 4); }
// Sequences of up to 30 elements, built by snoc or by appending two halves built by cons, so
// that several tree shapes are drawn.
rc::Gen<Seq<int>> smallSeq() {
  return rc::gen::map(
      rc::gen::pair(rc::gen::resize(30, rc::gen::container<std::vector<int>>(smallInt())),
                    rc::gen::arbitrary<bool>()),
      [](const std::pair<std::vector<int>, bool>& p) {
        if (!p.second) return seqOf(p.first);
        // With five elements h is 2: a receives indices 1 and 0, b receives 4, 3 and 2, and the
        // append restores the original order. Cons adds at the front, so both loops count down.
        const std::size_t h = p.first.size() / 2;
        Seq<int> a, b;
        // The test compares before it decrements, so an unsigned index stops at 0 without wrapping
        // into the body, and an empty half runs no iteration.
        for (std::size_t i = h; i-- > 0;) a = a.cons(p.first[i]);
        for (std::size_t i = p.first.size(); i-- > h;) b = b.cons(p.first[i]);
        return a.append(b);
      });
}

// These two do not commute, so a law that composes them in the wrong order is noticed: for 1,
// halve after shift gives 1, while shift after halve gives -1.
const auto shift = [](int x) { return x * 3 - 1; };
const auto halve = [](int x) { return x / 2; };

TEST(SeqTables, Laws) {
  using namespace testsupport;
  checkShowRead(smallSeq());
  // The second generator yields pairs that hold the same elements but are built differently, one
  // from a vector and one by repeated cons. Equality and hash must depend on the elements, not on
  // how the sequence was put together.
  checkHashAgreesWithEq(smallSeq(), rc::gen::map(rc::gen::container<std::vector<int>>(smallInt()),
                                                 [](const std::vector<int>& v) {
                                                   Seq<int> byCons;
                                                   for (std::size_t i = v.size(); i-- > 0;)
                                                     byCons = byCons.cons(v[i]);
                                                   return std::pair(seqOf(v), byCons);
                                                 }));
  checkOrdAgreesWithEq(smallSeq());
  checkSemigroupAssoc(smallSeq());
  checkFunctorLaws(smallSeq(), halve, shift);
  checkFoldableLaws(smallSeq());
  checkTraversableLaws(smallSeq(), shift);
  checkIndexedLaws(smallSeq(), shift);
  // The supplied part lands at index 3 of five elements, away from both ends, so an evaluation
  // that looked just at the first or last element would miss it.
  checkRnfForcesFailure([](const Lazy<int>& part) { return seqOf({1, 2, 3}).snoc(part).snoc(4); });
}

TEST(SeqTables, ComparisonIsLexicographic) {
  struct Case {
    std::vector<int> a, b;
    int sign;
  };
  // The first differing element decides before length does: {2} is greater than {1, 5}, and {1, 3}
  // is greater than {1, 2, 9, 9}. Length counts when one side is a prefix of the other, as with
  // {1, 2} and {1, 2, 3}.
  const Case cases[] = {
      {{}, {}, 0},
      {{}, {0}, -1},
      {{1, 2}, {1, 2, 3}, -1},
      {{2}, {1, 5}, 1},
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 3}, {1, 2, 9, 9}, 1},
  };
  for (const Case& c : cases) {
    const auto o = seqOf(c.a) <=> seqOf(c.b);
    // The comparison result can be tested only against literal zero, so it is folded to -1, 0 or 1
    // to match the table.
    EXPECT_EQ((o < 0) ? -1 : (o > 0) ? 1 : 0, c.sign);
    EXPECT_EQ(seqOf(c.a) == seqOf(c.b), c.sign == 0);
  }
}

TEST(SeqTables, Hash) {
  // Elements in order, then the length: as the list of the same elements.
  const std::vector<int> v{3, 1, 4, 1, 5};
  EXPECT_EQ(base::hash(seqOf(v)), base::hash(List<int>::fromRange(v)));
  EXPECT_NE(base::hash(seqOf({1, 2})), base::hash(seqOf({2, 1})));
  // A single zero must still change the hash, so the empty sequence and {0} are told apart.
  EXPECT_NE(base::hash(Seq<int>()), base::hash(seqOf({0})));
}

TEST(SeqText, ShowTable) {
  struct Case {
    int prec;
    Seq<int> s;
    const char* text;
  };
  // Parentheses appear from precedence 11 on, even around an empty sequence, because function
  // application binds at 10. A negative element needs none inside the brackets.
  const Case cases[] = {
      {0, Seq<int>(), "fromList []"},     {0, seqOf({1, 2, 3}), "fromList [1,2,3]"},
      {0, seqOf({-1}), "fromList [-1]"},  {10, seqOf({1}), "fromList [1]"},
      {11, seqOf({1}), "(fromList [1])"}, {11, Seq<int>(), "(fromList [])"},
  };
  for (const Case& c : cases) {
    std::string out;
    base::showsPrec(c.prec, c.s, out);
    EXPECT_EQ(out, c.text);
  }
  // Elements between brackets are shown without parentheses, while the argument of Just is shown
  // in a tighter position and gets them.
  const Seq<Seq<int>> nested{seqOf({1}), Seq<int>()};
  EXPECT_EQ(base::show(nested), "fromList [fromList [1],fromList []]");
  EXPECT_EQ(base::show(std::optional<Seq<int>>(seqOf({2}))), "Just (fromList [2])");
}

TEST(SeqText, ReadTable) {
  struct Case {
    const char* text;
    std::optional<std::vector<int>> want;
  };
  // An empty optional means no parse. Extra spaces and redundant parentheses are accepted, but the
  // word fromList, a bracketed list and the end of the input are all required; "fromListx" is one
  // longer word, so it does not match.
  const Case cases[] = {
      {"fromList []", std::vector<int>{}},
      {" fromList [ 1 , -2,3 ] ", std::vector<int>{1, -2, 3}},
      {"((fromList [7]))", std::vector<int>{7}},
      {"fromList [(-1)]", std::vector<int>{-1}},
      {"fromList", std::nullopt},
      {"fromList [1,", std::nullopt},
      {"fromList [1]]", std::nullopt},
      {"[1,2]", std::nullopt},
      {"fromListx [1]", std::nullopt},
      {"(fromList [1]", std::nullopt},
      {"fromList (1)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = base::readMaybe<Seq<int>>(c.text);
    // This has to be an ASSERT: it leaves the test on a mismatch, so c.want is known to hold a
    // value when it is dereferenced below.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->toVector(), *c.want) << c.text;
    }
  }
  // An argument position needs the parentheses.
  EXPECT_EQ(base::readMaybe<std::optional<Seq<int>>>("Just (fromList [2])"),
            std::optional<Seq<int>>(seqOf({2})));
  EXPECT_EQ(base::readMaybe<std::optional<Seq<int>>>("Just fromList [2]"), std::nullopt);
}

// Deeply nested and truncated text fails cleanly (no parse), in time linear in the input.
TEST(SeqText, DeepAndTruncatedTextHasNoParse) {
  const std::string open(100000, '(');
  const std::string close(100000, ')');
  EXPECT_EQ(base::readMaybe<Seq<int>>(open + "fromList [1]" + close)->toVector(),
            std::vector<int>{1});
  EXPECT_EQ(base::readMaybe<Seq<int>>(open + "fromList [1]"), std::nullopt);
  // The loop leaves 61 levels of fromList, but the type read has three. At the third level an int
  // is expected and another fromList is found, so there is no parse.
  std::string nested = "fromList []";
  for (int i = 0; i < 60; ++i) nested = "fromList [" + nested + "]";
  EXPECT_TRUE(base::readMaybe<Seq<Seq<Seq<int>>>>(nested) == std::nullopt);
  const std::string full = base::show(Seq<Seq<int>>{seqOf({1, 2}), seqOf({3})});
  // The last character of the full text closes the outer list, so every shorter prefix, including
  // the empty one, is incomplete.
  for (std::size_t k = 0; k < full.size(); ++k)
    EXPECT_EQ(base::readMaybe<Seq<Seq<int>>>(full.substr(0, k)), std::nullopt) << k;
  EXPECT_TRUE(base::readMaybe<Seq<Seq<int>>>(full).has_value());
}

// ---- Laziness ------------------------------------------------------------------------------

// A function that counts its calls.
struct CountedCalls {
  // The counter is held by pointer so that copies of the function object, captured in lambdas or
  // passed to mapping operations, add to one total. It also lets the const call operator count.
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  int operator()(int x) const {
    ++*calls;
    return x + 100;
  }
};

TEST(SeqLazy, MappingRunsTheFunctionOnlyForElementsRead) {
  const Seq<int> s = seqOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  CountedCalls f;
  const Seq<int> m = s.map(f);
  const Seq<int> mi = s.mapWithIndex([f](std::int64_t i, int x) { return f(x) + int(i); });
  // Dropping five leaves {5, 6, 7, 8, 9}, so the result has five elements, and index 1 is f(1) + 6
  // = 107.
  const Seq<int> z = s.zipWith([f](int a, int b) { return f(a) + b; }, s.drop(5));
  const Seq<int> a = s.adjust(f, 4);
  const Seq<int> fm = base::fmap(f, s);
  const Seq<int> im = base::imap([f](std::int64_t, int x) { return f(x); }, s);
  EXPECT_EQ(*f.calls, 0);
  EXPECT_EQ(m.length(), 10);
  EXPECT_EQ(z.length(), 5);
  EXPECT_EQ(*f.calls, 0) << "length reads no element";
  EXPECT_EQ(m.index(3), 103);
  EXPECT_EQ(mi.index(3), 106);
  EXPECT_EQ(z.index(1), 107);
  EXPECT_EQ(a.index(4), 104);
  // Adjust changed index 4 alone; reading its neighbour gives the original 5 and adds no call, so
  // the six counted below come from the other six reads.
  EXPECT_EQ(a.index(5), 5);
  EXPECT_EQ(fm.index(0), 100);
  EXPECT_EQ(im.at(9), 109);
  EXPECT_EQ(*f.calls, 6);
  EXPECT_EQ(m.index(3), 103);
  EXPECT_EQ(*f.calls, 6) << "an element is computed once";
  // Index 3 lies in the left part and keeps its position after the append, so it reaches the
  // element already computed through m.
  const auto [l, r] = m.splitAt(5);
  EXPECT_EQ(l.append(r).index(3), 103);
  EXPECT_EQ(*f.calls, 6) << "splitting and appending share the computed elements";
}

TEST(SeqLazy, UnzipWithComputesEachPairOnceForBothHalves) {
  auto calls = std::make_shared<int>(0);
  const Seq<int> s = seqOf({1, 2, 3});
  const auto [as, bs] = s.unzipWith([calls](int x) {
    ++*calls;
    return std::pair<int, std::string>(x * 2, std::to_string(x));
  });
  EXPECT_EQ(*calls, 0);
  EXPECT_EQ(as.length(), 3);
  EXPECT_EQ(bs.length(), 3);
  // Reading one half runs the function for that position and keeps the pair, so the other half's
  // element 2 costs nothing more. The full read of as then adds two calls for positions 0 and 1,
  // giving three.
  EXPECT_EQ(bs.index(2), "3");
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(as.index(2), 6);
  EXPECT_EQ(*calls, 1) << "both halves share one result";
  EXPECT_EQ(as.toVector(), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(*calls, 3);
  const auto [xs, ys] = Seq<std::pair<int, char>>{{1, 'a'}, {2, 'b'}}.unzip();
  EXPECT_EQ(xs, seqOf({1, 2}));
  EXPECT_EQ(ys, (Seq<char>{'a', 'b'}));
}

TEST(SeqLazy, ElementsStayDeferredThroughStructuralOperations) {
  // The sequence is 1, 2, a failing element, 4, 5, with the failure at index 2.
  Seq<int> s = seqOf({1, 2}).snoc(testsupport::failing<int>()).append(seqOf({4, 5}));
  // Nothing here reads the failing element.
  const auto [l, r] = s.splitAt(2);
  EXPECT_EQ(l.length() + r.length(), 5);
  EXPECT_EQ(s.reverse().index(0), 5);
  EXPECT_EQ(s.take(2).toVector(), (std::vector<int>{1, 2}));
  EXPECT_EQ(s.toList().length(), 5u);
  EXPECT_EQ(Seq<int>::fromList(s.toList()).length(), 5);
  // Replacing the failing element discards it unread, so the updated sequence can be read in full.
  EXPECT_EQ(s.update(2, 3).toVector(), (std::vector<int>{1, 2, 3, 4, 5}));
  // This must come before the reads below, which force the element and throw.
  EXPECT_TRUE(s.indexLazy(2).isDeferred());
  EXPECT_THROW((void)s.index(2), testsupport::Boom);
  EXPECT_THROW((void)s.toVector(), testsupport::Boom);
}

// ---- Folds ---------------------------------------------------------------------------------

TEST(SeqFolds, OrderAndLaziness) {
  const Seq<int> s = seqOf({1, 2, 3, 4});
  const auto sub = [](int acc, int x) { return acc * 10 + x; };
  // Multiplying by ten records the visiting order as digits: from the left 1, 12, 123, 1234, and
  // from the right 4, 43, 432, 4321.
  EXPECT_EQ(s.foldl_(sub, 0), 1234);
  EXPECT_EQ(s.foldr_([](int x, int acc) { return acc * 10 + x; }, 0), 4321);
  EXPECT_EQ(s.foldl([](const Lazy<int>& acc, int x) { return acc.force() * 10 + x; }, 0), 1234);
  EXPECT_EQ(base::ifoldr_(
                [](std::int64_t i, int x, std::string acc) {
                  return std::to_string(i) + ":" + std::to_string(x) + " " + acc;
                },
                std::string(), s),
            "0:1 1:2 2:3 3:4 ");
  EXPECT_EQ(base::ifoldl_([](std::int64_t i, std::int64_t acc, int x) { return acc + i * x; },
                          std::int64_t{0}, s),
            0 * 1 + 1 * 2 + 2 * 3 + 3 * 4);
  // The lazy right fold stops where the function does not read the rest: the failing
  // element after the first even one is never read.
  const Seq<int> t = seqOf({1, 3, 4}).snoc(testsupport::failing<int>());
  // The function forces the rest for 1 and 3, then returns 4 without touching it, so neither the
  // failing element nor the seed -1 is reached.
  EXPECT_EQ(t.foldr([](int x, const Lazy<int>& rest) { return x % 2 == 0 ? x : rest.force(); }, -1),
            4);
  EXPECT_EQ(base::length(t), 4u);
  EXPECT_FALSE(base::null(t));
  EXPECT_TRUE(base::null(Seq<int>()));
}

TEST(SeqFolds, MonoidAndTraversal) {
  EXPECT_EQ(base::mconcat(List<Seq<int>>{seqOf({1}), Seq<int>(), seqOf({2, 3})}), seqOf({1, 2, 3}));
  EXPECT_EQ(base::mempty<Seq<int>>(), Seq<int>());
  EXPECT_EQ(base::sappend(seqOf({1}), seqOf({2})), seqOf({1, 2}));
  const auto half = [](int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; };
  EXPECT_EQ(base::traverse(half, seqOf({2, 4, 6})), std::optional<Seq<int>>(seqOf({1, 2, 3})));
  // One odd element makes the whole result empty, even though 2 was halved successfully.
  EXPECT_EQ(base::traverse(half, seqOf({2, 3})), std::nullopt);
  // Records the order in which the effects run, which the resulting values alone would not show.
  std::vector<std::int64_t> seen;
  const auto r = base::itraverse(
      [&seen](std::int64_t i, int x) {
        seen.push_back(i);
        return std::optional<int>(x + static_cast<int>(i));
      },
      seqOf({10, 20, 30}));
  EXPECT_EQ(r, std::optional<Seq<int>>(seqOf({10, 21, 32})));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
}

// ---- The operations sequence alignment is made of ------------------------------------------

TEST(SeqAlignmentParts, ZipTakesTheShorterLength) {
  struct Case {
    std::vector<int> a, b;
    std::vector<std::pair<int, int>> zipped;
  };
  const Case cases[] = {
      {{1, 2, 3}, {10}, {{1, 10}}},
      {{1}, {10, 20, 30}, {{1, 10}}},
      {{}, {1, 2}, {}},
      {{1, 2}, {}, {}},
      {{1, 2}, {3, 4}, {{1, 3}, {2, 4}}},
  };
  for (const Case& c : cases) {
    const auto z = seqOf(c.a).zip(seqOf(c.b));
    EXPECT_EQ(z.toVector(), c.zipped);
    // Matching elements would not reveal a badly formed result, so its structure is checked
    // separately.
    EXPECT_FALSE(base::brokenInvariant(z));
  }
}

// The length comparison and split behind the alignment of sequences: the longer side's
// front zipped with the shorter side, then its back mapped.
TEST(SeqAlignmentParts, AlignByLengthComparison) {
  const auto align = [](const Seq<int>& xs, const Seq<int>& ys) {
    const std::int64_t n = ys.length(), m = xs.length();
    const auto both = [](int x, int y) {
      return "These " + std::to_string(x) + " " + std::to_string(y);
    };
    // Zipping drops the longer side's surplus, so only equal lengths can be handled by zipWith
    // alone; two empty sequences also take this path.
    if (m == n) return xs.zipWith(both, ys);
    if (m > n) {
      // For lengths 3 and 1 the split gives {0} and {1, 2}: the front pairs up with ys, and the
      // back becomes the "This" entries appended after it.
      const auto [front, back] = xs.splitAt(n);
      return front.zipWith(both, ys).append(
          back.map([](int x) { return "This " + std::to_string(x); }));
    }
    // Here ys is the longer side and is the one split, but xs stays the first argument of zipWith
    // so that the pairs keep their left and right order.
    const auto [front, back] = ys.splitAt(m);
    return xs.zipWith(both, front).append(back.map([](int y) {
      return "That " + std::to_string(y);
    }));
  };
  EXPECT_EQ(align(seqOf({0, 1, 2}), seqOf({9})).toVector(),
            (std::vector<std::string>{"These 0 9", "This 1", "This 2"}));
  EXPECT_EQ(align(seqOf({5}), seqOf({7, 8})).toVector(),
            (std::vector<std::string>{"These 5 7", "That 8"}));
  EXPECT_TRUE(align(Seq<int>(), Seq<int>()).null());
}

TEST(SeqBasics, SmallOperations) {
  EXPECT_TRUE(Seq<int>::empty().null());
  EXPECT_EQ(Seq<int>::singleton(4).toVector(), std::vector<int>{4});
  EXPECT_EQ(Seq<int>::replicate(3, 7), seqOf({7, 7, 7}));
  // A negative count gives an empty sequence rather than an error.
  EXPECT_TRUE(Seq<int>::replicate(-2, 7).null());
  EXPECT_EQ(Seq<int>::fromList(List<int>{1, 2, 3}), seqOf({1, 2, 3}));
  EXPECT_EQ(seqOf({1, 2, 3}).toList(), (List<int>{1, 2, 3}));
  EXPECT_EQ(seqOf({1, 2, 3}).reverse(), seqOf({3, 2, 1}));
  EXPECT_EQ(seqOf({1, 2}).cons(0).snoc(3), seqOf({0, 1, 2, 3}));
  EXPECT_EQ(Seq<int>().uncons(), std::nullopt);
  std::vector<int> walked;
  for (int x : seqOf({5, 6, 7})) walked.push_back(x);
  EXPECT_EQ(walked, (std::vector<int>{5, 6, 7}));
  const Seq<int> s = seqOf({1, 2});
  const Seq<int> copy = s;
  // Identity is narrower than equality: a copy is identical to its source, a separately built
  // sequence with the same elements is not, and two empty sequences are.
  EXPECT_TRUE(base::identical(s, copy));
  EXPECT_FALSE(base::identical(s, seqOf({1, 2})));
  EXPECT_TRUE(base::identical(Seq<int>(), Seq<int>()));
}

}  // namespace
