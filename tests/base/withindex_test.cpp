// Indexed mapping, folding and traversal (qxbase/WithIndex.hpp): the index order of each kind
// of container, the argument order of the folds, and the laziness of the list instances.
// The laws per instance are in withindex_laws_test.cpp and withindex_laws_composite_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/IndexedKinds.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/WithIndex.hpp"

namespace {

using base::Hole;
using base::List;
using base::NonEmpty;
using namespace indexedkinds;

// The indices each kind hands out, in fold order, rendered.
template <class T>
std::string indexOrder(const T& t) {
  using I = base::IndexOf<T>;
  // Indices are gathered as a side effect of the strict left fold. The int accumulator is passed
  // through unchanged, so the order of the callback's calls is all that shows in the result.
  std::vector<I> out;
  base::ifoldl_(
      [&](const I& i, int acc, const base::ElementOf<T>&) {
        out.push_back(i);
        return acc;
      },
      0, t);
  return base::show(out);
}

TEST(WithIndex, IndexOrderPerKind) {
  EXPECT_EQ(indexOrder(std::vector<int>{7, 8, 9}), "[0,1,2]");
  EXPECT_EQ(indexOrder(List<int>{7, 8, 9}), "[0,1,2]");
  EXPECT_EQ(indexOrder(NonEmpty<int>(7, List<int>{8})), "[0,1]");
  EXPECT_EQ(indexOrder(std::optional<int>(7)), "[()]");
  EXPECT_EQ(indexOrder(std::optional<int>()), "[]");
  EXPECT_EQ(indexOrder(base::Identity<int>{7}), "[()]");
  // A product tags its first part's indices Left and its second part's Right. The vector {5, 6}
  // gives Left 0 and Left 1, and the optional's single element has the unit index.
  EXPECT_EQ(indexOrder(PVO{{5, 6}, 7}), "[Left 0,Left 1,Right ()]");
  EXPECT_EQ(indexOrder(PVO{{}, std::nullopt}), "[]");
  // The outer position comes first in each pair. The empty middle vector yields no index but still
  // takes up position 1, so the element 3 is at (2,0).
  EXPECT_EQ(indexOrder(CVV{{{1, 2}, {}, {3}}}), "[(0,0),(0,1),(2,0)]");
  using PPV = base::Product<base::Product<Vec, Opt, Hole>, Vec, int>;
  // Products nest to the left here, so an index carries one tag per level: the inner optional's
  // element is Right () inside Left.
  EXPECT_EQ(indexOrder(PPV{PVO{{1}, 2}, {3}}), "[Left (Left 0),Left (Right ()),Right 0]");
  // A Proxy holds no element, so its index type is the uninhabited Void.
  static_assert(std::is_same_v<base::IndexOf<base::Proxy<int>>, base::Void>);
  static_assert(std::is_same_v<base::IndexOf<PVO>, base::Either<std::size_t, base::Unit>>);
  static_assert(std::is_same_v<base::IndexOf<CVV>, std::pair<std::size_t, std::size_t>>);
}

TEST(WithIndex, ArgumentOrderOfTheFolds) {
  const std::vector<std::string> xs{"a", "b", "c"};
  // The right fold passes index, element, then the lazy rest. Forcing the rest nests to the right:
  // (2cz) is built first, then (1b(2cz)).
  const auto r = base::ifoldr(
      [](std::size_t i, const std::string& x, const base::Lazy<std::string>& rest) {
        return "(" + std::to_string(i) + x + rest.force() + ")";
      },
      std::string("z"), xs);
  EXPECT_EQ(r, "(0a(1b(2cz)))");
  // The left fold puts the accumulator between index and element, so the seed z ends up innermost:
  // (z0a), then ((z0a)1b).
  const auto l = base::ifoldl(
      [](std::size_t i, const base::Lazy<std::string>& acc, const std::string& x) {
        return "(" + acc.force() + std::to_string(i) + x + ")";
      },
      std::string("z"), List<std::string>::fromRange(xs));
  EXPECT_EQ(l, "(((z0a)1b)2c)");
  const auto m =
      base::ifoldMap([](std::size_t i, const std::string& x) { return std::to_string(i) + x; }, xs);
  EXPECT_EQ(m, "0a1b2c");
}

TEST(WithIndex, ListImapDefersTheFunction) {
  int calls = 0;
  const auto ys = base::imap(
      [&calls](std::size_t i, int x) {
        ++calls;
        return static_cast<int>(i) * 100 + x;
      },
      List<int>{1, 2, 3});
  EXPECT_EQ(ys.length(), 3u);
  EXPECT_EQ(calls, 0) << "counting the result evaluates no element";
  // Reading the second element runs the function for it alone: 1 * 100 + 2 = 102, with the first
  // element still unevaluated.
  EXPECT_EQ(ys.tail().head(), 102);
  EXPECT_EQ(calls, 1);

  // The counter carries on from the 1 left by the list above, so the next check expects it
  // unchanged.
  const auto ne = base::imap([&calls](std::size_t i, int x) { return ++calls, int(i) + x; },
                             NonEmpty<int>(10, List<int>{20}));
  EXPECT_EQ(calls, 1) << "nor the head of a non-empty list";
  EXPECT_EQ(ne.tail().head(), 21);
  EXPECT_EQ(ne.head(), 10);
}

TEST(WithIndex, EndlessListsStopEarly) {
  const auto ys = base::imap([](std::size_t i, int x) { return static_cast<int>(i) + x; },
                             List<int>::repeat(1));
  EXPECT_EQ(ys.take(4).toVector(), (std::vector<int>{1, 2, 3, 4}));
  // The rest is forced only while the index is at most 5, so the fold ends at index 6. The list
  // has no end, so the seed -1 is never reached.
  const int firstAbove = base::ifoldr(
      [](std::size_t i, int, const base::Lazy<int>& rest) {
        return i > 5 ? static_cast<int>(i) : rest.force();
      },
      -1, List<int>::repeat(0));
  EXPECT_EQ(firstAbove, 6);
}

TEST(WithIndex, LongListsFoldInLoops) {
  // Long enough that a fold recursing once per element could exhaust the stack. The index sum is
  // 19999900000, too large for 32 bits, hence the std::size_t accumulator.
  const std::size_t n = 200000;
  const auto xs = List<int>::repeat(1).take(n);
  const std::size_t sum = base::ifoldl_([](std::size_t i, std::size_t acc, int) { return acc + i; },
                                        std::size_t{0}, xs);
  EXPECT_EQ(sum, n * (n - 1) / 2);
  const auto mapped = base::imap([](std::size_t i, int) { return i; }, xs);
  std::size_t last = 0;
  for (std::size_t v : mapped) last = v;
  EXPECT_EQ(last, n - 1);
}

TEST(WithIndex, ProductLaterPartWaits) {
  // The lazy right fold of a product stops in the first part without walking the second.
  const PVO p{{1, 2}, 3};
  // The callback never forces the rest, so the first call decides the result: index Left 0 with
  // element 1 gives 1, neither the seed 0 nor the -1 of a Right index.
  const int first = base::ifoldr([](const base::Either<std::size_t, base::Unit>& i, int x,
                                    const base::Lazy<int>&) { return i.isLeft() ? x : -1; },
                                 0, p);
  EXPECT_EQ(first, 1);
}

}  // namespace
