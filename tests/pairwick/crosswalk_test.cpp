// Crosswalk and Bicrosswalk: traversals that align their results.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/Crosswalk.hpp"
#include "Data/Pairwick.hpp"
#include "pairwick/CrosswalkModel.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"

namespace {

namespace C = Data::Crosswalk;
using base::List;
using base::That;
using base::These;
using base::This;
using LI = List<int>;
using LLI = List<LI>;
using Opt = std::optional<int>;
using pairwick_test::plain;
using pairwick_test::rows;
using pairwick_test::transposeModel;

// Checked at compile time: each listed container can be crosswalked over its int. These and pair
// keep their char side fixed and offer only the second component.
static_assert(C::CrosswalkType<LI> && C::CrosswalkType<base::Seq<int>> &&
              C::CrosswalkType<base::Vector<int>> && C::CrosswalkType<Opt> &&
              C::CrosswalkType<base::Identity<int>> && C::CrosswalkType<These<char, int>> &&
              C::CrosswalkType<std::pair<char, int>>);
static_assert(C::BicrosswalkType<base::Either<int, char>> && C::BicrosswalkType<These<int, char>>);
// A plain int is no container at all, and a pair, accepted above over its second component, is
// rejected as a two-sided container.
static_assert(!C::CrosswalkType<int> && !C::BicrosswalkType<std::pair<int, int>>);

TEST(Crosswalk, SequenceLTransposesRaggedRows) {
  // The shapes cover uneven rows, empty rows between full ones, rows of one element, no rows, and
  // only empty rows. An empty row adds nothing to a column: the second case gives {1, 3, 4}, {2,
  // 5}, {6}.
  const std::vector<std::vector<std::vector<int>>> cases = {
      {{1, 2, 3}, {4}}, {{}, {1, 2}, {}, {3}, {4, 5, 6}}, {{1}, {2}, {3}}, {}, {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(plain(C::sequenceL(rows(c))), transposeModel(c));
  // The expected columns are written out here, so this check does not rest on the model function.
  EXPECT_EQ(plain(C::sequenceL(rows({{1, 2, 3}, {4}}))),
            (std::vector<std::vector<int>>{{1, 4}, {2}, {3}}));
}

QX_PROPERTY(CrosswalkProps, SequenceLMatchesTheTransposeModel) {
  const std::vector<std::vector<int>> rs = pairwick_test::anyIntRows();
  RC_ASSERT(plain(C::sequenceL(rows(rs))) == transposeModel(rs));
  // The Seq and Vector instances follow the same rule.
  std::vector<LI> rowVector;
  for (const auto& r : rs) rowVector.push_back(LI::fromVector(r));
  // The container of the rows becomes the container of each column, so these columns are vectors,
  // and sequences on the next line. They are turned into plain vectors below to be compared with
  // one model.
  const auto v = C::sequenceL(base::Vector<LI>::fromRange(rowVector));
  const auto s = C::sequenceL(base::Seq<LI>::fromVector(rowVector));
  std::vector<std::vector<int>> fromV, fromS;
  for (const auto& x : v) fromV.push_back(x.toVector());
  for (const auto& x : s) fromS.push_back(x.toVector());
  RC_ASSERT(fromV == transposeModel(rs));
  RC_ASSERT(fromS == transposeModel(rs));
}

QX_PROPERTY(CrosswalkProps, SequencesAsTheTargetTransposeToo) {
  const std::vector<std::vector<int>> rs = pairwick_test::anyIntRows();
  using SI = base::Seq<int>;
  std::vector<SI> seqRows;
  for (const auto& r : rs) seqRows.push_back(SI::fromVector(r));
  std::vector<std::vector<int>> fromList, fromSeq;
  // With Seq rows the outer layer of the result is a Seq, while the columns keep the container
  // that held the rows: lists here, sequences in the next loop.
  for (const auto& col : C::sequenceL(List<SI>::fromVector(seqRows)))
    fromList.push_back(col.toVector());
  for (const auto& col : C::sequenceL(base::Seq<SI>::fromVector(seqRows)))
    fromSeq.push_back(col.toVector());
  RC_ASSERT(fromList == transposeModel(rs));
  RC_ASSERT(fromSeq == transposeModel(rs));
}

TEST(Crosswalk, ManyRowsAndEndlessRows) {
  // Many short rows: reading the result descends no row by row.
  const int n = 50000;
  std::vector<LI> many;
  std::vector<base::Seq<int>> manySeq;
  for (int i = 0; i < n; ++i) {
    // Row i is {i, i}, so both columns run from 0 to n - 1 and the last element of a column must
    // come from the last row.
    many.push_back(LI{i, i});
    manySeq.push_back(base::Seq<int>::fromVector({i, i}));
  }
  const auto cols = C::sequenceL(LLI::fromVector(many));
  ASSERT_EQ(cols.length(), 2u);
  EXPECT_EQ(cols.head().length(), static_cast<std::size_t>(n));
  EXPECT_EQ(cols.tail().head().toVector().back(), n - 1);
  const auto seqCols = C::sequenceL(List<base::Seq<int>>::fromVector(manySeq));
  ASSERT_EQ(seqCols.length(), 2);
  EXPECT_EQ(seqCols.index(1).length(), static_cast<std::size_t>(n));
  // Endless rows give endless columns, read as far as asked.
  const auto endless = C::sequenceL(LLI{LI::repeat(1), LI{5}, LI::repeat(2)});
  // The take must come before plain, since converting all the columns would never end. The row {5}
  // reaches only the first column, so the later ones hold just 1 and 2.
  EXPECT_EQ(plain(endless.take(3)), (std::vector<std::vector<int>>{{1, 5, 2}, {1, 2}, {1, 2}}));
}

TEST(Crosswalk, ElementsStayUnread) {
  // A failing element fails only where its column is read.
  const LI bad =
      LI::cons(base::Lazy<int>::defer([]() -> int { throw std::runtime_error("x"); }), LI{7});
  const auto cols = C::sequenceL(LLI{LI{1, 2}, bad});
  // Counting the columns forces no element, so the failing head of the second row does not throw
  // here.
  ASSERT_EQ(cols.length(), 2u);
  EXPECT_EQ(cols.tail().head().toVector(), (std::vector<int>{2, 7}));
  // The first column holds 1 and the failing element, and toVector forces both.
  EXPECT_THROW((void)cols.head().toVector(), std::runtime_error);
}

TEST(Crosswalk, ListFunctionResultsAndOptionalTarget) {
  const auto twice = [](int x) { return LI{x, 10 * x}; };
  // The rows are {1, 10} and {2, 20}, so the columns pair the first results and then the second
  // ones.
  EXPECT_EQ(plain(C::crosswalk(twice, LI{1, 2})),
            (std::vector<std::vector<int>>{{1, 2}, {10, 20}}));
  // Into optional values: the present ones in order, or absent when none is present.
  struct Case {
    std::vector<Opt> xs;
    std::optional<std::vector<int>> want;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{std::nullopt, std::nullopt}, std::nullopt},
      {{1, std::nullopt, 3}, std::vector<int>{1, 3}},
      {{std::nullopt, 7}, std::vector<int>{7}},
  };
  for (const auto& c : cases) {
    const std::optional<LI> r = C::sequenceL(List<Opt>::fromVector(c.xs));
    // An ASSERT, so that a mismatch ends the test before the expected value is dereferenced below.
    ASSERT_EQ(r.has_value(), c.want.has_value());
    if (r) {
      EXPECT_EQ(r->toVector(), *c.want);
    }
  }
}

TEST(Crosswalk, EmptyContainersGiveNilWithoutCallingF) {
  // The lambda captures the counter by reference, so calls made through copies of it are counted
  // too.
  int calls = 0;
  const auto f = [&calls](int x) {
    ++calls;
    return LI{x};
  };
  EXPECT_TRUE(C::crosswalk(f, LI()).null());
  EXPECT_TRUE(C::crosswalk(f, base::Seq<int>()).null());
  EXPECT_TRUE(C::crosswalk(f, base::Vector<int>()).null());
  EXPECT_TRUE(C::crosswalk(f, Opt()).null());
  EXPECT_TRUE(C::crosswalk(f, These<char, int>(This('a'))).null());
  // Read after the null checks above, which have by then examined each result.
  EXPECT_EQ(calls, 0);
  // On a list, f runs once per element.
  (void)C::crosswalk(f, LI{1, 2, 3});
  // The result is dropped unread, yet the calls are counted: f runs while the crosswalk is made,
  // not when a column is read.
  EXPECT_EQ(calls, 3);
}

TEST(Crosswalk, OneValueContainersMapTheResult) {
  const auto f = [](int x) { return LI{x, x + 1}; };
  // With one value inside, each element of f's result {5, 6} is wrapped again in the same
  // container.
  EXPECT_EQ(C::crosswalk(f, base::Identity<int>{5}), (List<base::Identity<int>>{{5}, {6}}));
  EXPECT_EQ(C::crosswalk(f, Opt(5)), (List<Opt>{5, 6}));
  using T = These<char, int>;
  EXPECT_EQ(C::crosswalk(f, T(That(5))), (List<T>{That(5), That(6)}));
  // The first component never reaches f and is repeated in each result.
  EXPECT_EQ(C::crosswalk(f, T('k', 5)), (List<T>{T('k', 5), T('k', 6)}));
  using P = std::pair<char, int>;
  EXPECT_EQ(C::crosswalk(f, P('q', 1)), (List<P>{{'q', 1}, {'q', 2}}));
  EXPECT_EQ(C::sequenceL(std::pair<char, Opt>('q', Opt(4))), std::optional<P>(P('q', 4)));
  // An absent inner value makes the whole result absent, even though the pair still has its 'q'.
  EXPECT_EQ(C::sequenceL(std::pair<char, Opt>('q', Opt())), std::optional<P>());
}

TEST(Crosswalk, VectorsTransposeIntoVectors) {
  using VI = base::Vector<int>;
  const auto r =
      C::crosswalk([](int x) { return LI::fromVector(std::vector<int>(x, x)); }, VI{3, 1, 2});
  // The parentheses above make x copies of x, so the rows are {3, 3, 3}, {1} and {2, 2}, and the
  // columns shrink as the shorter rows run out.
  std::vector<std::vector<int>> got;
  for (const VI& v : r) got.push_back(std::vector<int>(v.begin(), v.end()));
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{3, 1, 2}, {3, 2}, {3}}));
}

TEST(Crosswalk, ComposeCrosswalksBothLayers) {
  using CO = base::Compose<List<base::Hole>, std::optional<base::Hole>, int>;
  const CO x{List<Opt>{1, std::nullopt, 3}};
  // The present values give the rows {1, -1} and {3, -3}. The columns are therefore {1, 3} and
  // {-1, -3}, with no placeholder for the absent middle value.
  const auto r = C::crosswalk([](int v) { return LI{v, -v}; }, x);
  using CB = base::Compose<List<base::Hole>, std::optional<base::Hole>, int>;
  // Each position keeps the rows that reach it; the absent inner value reaches none.
  EXPECT_EQ(r, (List<CB>{CB{List<Opt>{1, 3}}, CB{List<Opt>{-1, -3}}}));
}

TEST(Bicrosswalk, EitherAndThese) {
  // The two functions give results of different lengths, two and three, so aligning them leaves
  // one index that only the second reaches.
  const auto f = [](int a) { return LI{a, a}; };
  const auto g = [](char c) { return LI{c, c, c}; };
  using E = base::Either<int, int>;
  EXPECT_EQ(C::bicrosswalk(f, g, base::Either<int, char>(base::Left(4))),
            (List<E>{base::Left(4), base::Left(4)}));
  // The chars become ints in the result lists, so 'a' appears as 97 in the expected values.
  EXPECT_EQ(C::bicrosswalk(f, g, base::Either<int, char>(base::Right('a'))),
            (List<E>{base::Right(97), base::Right(97), base::Right(97)}));
  EXPECT_EQ(C::bisequenceL(base::Either<Opt, Opt>(base::Right(Opt(3)))),
            std::optional<E>(base::Right(3)));
  EXPECT_EQ(C::bisequenceL(base::Either<Opt, Opt>(base::Left(Opt()))), std::optional<E>());

  using T = These<int, int>;
  // These a b aligns the two results: These on the shared indices, That beyond.
  EXPECT_EQ(C::bicrosswalk(f, g, These<int, char>(1, 'b')),
            (List<T>{T(1, 98), T(1, 98), T(That(98))}));
  // With one side present only its function contributes, so the length is two here and three for
  // the That below.
  EXPECT_EQ(C::bicrosswalk(f, g, These<int, char>(This(2))), (List<T>{This(2), This(2)}));
  EXPECT_EQ(C::bicrosswalk(f, g, These<int, char>(That('c'))),
            (List<T>{That(99), That(99), That(99)}));
  // An absent side does not make the result absent: aligning 1 with nothing leaves This(1).
  // Compare the pair above, where an absent inner value leaves nothing.
  EXPECT_EQ(C::bisequenceL(These<Opt, Opt>(Opt(1), Opt())), std::optional<T>(This(1)));
}

}  // namespace
