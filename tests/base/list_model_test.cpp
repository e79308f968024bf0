// The lazy list against a std::vector model (conversions, transformations, folds, comparison),
// and deep stacks of pending transformations read with constant stack.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

namespace {

using base::Lazy;
using IntList = base::List<int>;

// ---- Properties against std::vector ---------------------------------------------------------

QX_PROPERTY(ListModel, ConversionsRoundTrip) {
  const auto v = testsupport::anyIntVector();
  IntList xs = IntList::fromVector(v);
  RC_ASSERT(xs.toVector() == v);
  RC_ASSERT(xs.length() == v.size());
  RC_ASSERT(xs.null() == v.empty());
  // The list and the vector must hash alike, so a change to either hash has to be made in both.
  RC_ASSERT(base::hash(xs) == base::hash(v));
}

QX_PROPERTY(ListModel, TransformationsMatchTheVectorModel) {
  const auto v = testsupport::anyIntVector();
  const auto w = testsupport::anyIntVector();
  IntList xs = IntList::fromVector(v), ys = IntList::fromVector(w);
  // The bound is exclusive, so n runs from 0 to size + 1 and can lie one past the end.
  const auto n = *rc::gen::inRange<std::size_t>(0, v.size() + 2);
  // The model clamps n, because an iterator beyond end() would be undefined. With three elements
  // and n = 4, take must return the three.
  std::vector<int> taken(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
  RC_ASSERT(xs.take(n).toVector() == taken);
  // The same clamp gives the complement of take: for n beyond the end, nothing is left.
  std::vector<int> dropped(v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end());
  RC_ASSERT(xs.drop(n).toVector() == dropped);
  // Works on a copy, since v is still needed unchanged for the checks below.
  std::vector<int> both = v;
  both.insert(both.end(), w.begin(), w.end());
  RC_ASSERT(xs.append(ys).toVector() == both);
  std::vector<int> mapped;
  // Dividing first keeps the result in range for every int, where a plain x - 1 would overflow at
  // the smallest one.
  for (int x : v) mapped.push_back(x / 3 - 1);
  RC_ASSERT(xs.map([](int x) { return x / 3 - 1; }).toVector() == mapped);
  std::vector<int> kept;
  std::copy_if(v.begin(), v.end(), std::back_inserter(kept), [](int x) { return x % 3 == 0; });
  RC_ASSERT(xs.filter([](int x) { return x % 3 == 0; }).toVector() == kept);
  std::vector<int> sums;
  // Stops at the shorter input, which is the rule zipWith has to follow. Halving both operands
  // keeps their difference within int even for the extreme values.
  for (std::size_t i = 0; i < std::min(v.size(), w.size()); ++i)
    sums.push_back(v[i] / 2 - w[i] / 2);
  RC_ASSERT(xs.zipWith([](int a, int b) { return a / 2 - b / 2; }, ys).toVector() == sums);
  std::vector<int> rev(v.rbegin(), v.rend());
  RC_ASSERT(xs.reverse().toVector() == rev);
}

QX_PROPERTY(ListModel, FoldsMatchTheVectorModel) {
  const auto v = testsupport::anyIntVector();
  IntList xs = IntList::fromVector(v);
  // A non-commutative step shows the order of combination.
  auto step = [](std::uint64_t acc, int x) { return acc * 31 + static_cast<std::uint64_t>(x); };
  // The seed 7 and unsigned wrap-around keep the model well defined. For 1, 2 the left fold gives
  // (7 * 31 + 1) * 31 + 2 = 6760, while the reverse order gives 6790.
  std::uint64_t left = 7;
  for (int x : v) left = step(left, x);
  RC_ASSERT(xs.foldl_(step, std::uint64_t{7}) == left);
  // foldl hands over the accumulator unevaluated, so the function must force it before using it.
  RC_ASSERT(xs.foldl([&](const Lazy<std::uint64_t>& a, int x) { return step(a.force(), x); },
                     std::uint64_t{7}) == left);
  // A right fold combines the last element with the seed first, so the model walks the vector
  // backwards.
  std::uint64_t right = 7;
  for (auto it = v.rbegin(); it != v.rend(); ++it) right = step(right, *it);
  // The right folds pass the element first and the accumulator second, hence the swapped arguments
  // to step.
  RC_ASSERT(xs.foldr_([&](int x, std::uint64_t a) { return step(a, x); }, std::uint64_t{7}) ==
            right);
  RC_ASSERT(xs.foldr([&](int x, const Lazy<std::uint64_t>& a) { return step(a.force(), x); },
                     std::uint64_t{7}) == right);
}

QX_PROPERTY(ListModel, ComparisonMatchesTheVectorModel) {
  const auto v = testsupport::anyIntVector();
  const auto w = testsupport::anyIntVector();
  IntList xs = IntList::fromVector(v), ys = IntList::fromVector(w);
  // Comparing the two answers checks both outcomes: the lists must be equal exactly when the
  // vectors are.
  RC_ASSERT((xs == ys) == (v == w));
  RC_ASSERT((xs <=> ys) == (v <=> w));
  // Two separate draws may seldom be equal, so comparing xs with itself makes sure the equal case
  // is reached.
  RC_ASSERT((xs <=> xs) == std::strong_ordering::equal);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Deep stacks of pending transformations are read with constant stack, and repeated
// appends cost linear time overall.

namespace {

// Also enters the expected values, since a layer that adds 1 raises the head by this amount. A
// reader that recursed once per layer would need 200'000 nested frames.
constexpr int deepLayers = 200'000;

// One row of the table below: a kind of layer and what must remain after stacking it deepLayers
// times on [1, 2, 3].
struct LayerCase {
  const char* name;
  // Applies one layer to xs.
  std::function<base::List<long>(const base::List<long>&)> layer;
  long head;  // the head of the result after deepLayers layers over [1, 2, 3]
  std::size_t length;
};

}  // namespace

TEST(ListDepth, DeepPendingLayersAreReadWithConstantStack) {
  using L = base::List<long>;
  // Endless, so the other operand sets the length of a zip, and adding its elements raises that
  // operand by 1 per layer.
  const L ones = L::repeat(1L);
  // The first filter layer drops the 2 and the first take layer drops the 3; later layers change
  // nothing, which leaves two elements. The empty lists are deferred because append returns the
  // other side at once when it knows one is empty, and no layers would build up.
  const std::vector<LayerCase> cases = {
      {"map", [](const L& xs) { return xs.map([](long x) { return x + 1; }); }, 1 + deepLayers, 3},
      {"filter", [](const L& xs) { return xs.filter([](long x) { return x != 2; }); }, 1, 2},
      {"take", [](const L& xs) { return xs.take(2); }, 1, 2},
      {"append a deferred empty list",
       [](const L& xs) { return xs.append(L::defer([] { return L(); })); }, 1, 3},
      {"append to a deferred empty list",
       [](const L& xs) { return L::defer([] { return L(); }).append(xs); }, 1, 3},
      {"zipWith, list on the left",
       [ones](const L& xs) { return xs.zipWith([](long a, long b) { return a + b; }, ones); },
       1 + deepLayers, 3},
      {"zipWith, list on the right",
       [ones](const L& xs) { return ones.zipWith([](long a, long b) { return a + b; }, xs); },
       1 + deepLayers, 3},
      {"concatMap",
       [](const L& xs) { return xs.concatMap([](long x) { return L::singleton(x); }); }, 1, 3},
  };
  for (const LayerCase& c : cases) {
    L xs{1, 2, 3};
    // Nothing is read in this loop, so the layers pile up and the first read has to get through
    // them together.
    for (int i = 0; i < deepLayers; ++i) xs = c.layer(xs);
    // Reading the head goes down through the layers for one element; length then walks the spine.
    // xs goes out of scope after each case, so releasing the stack must cope with the same depth.
    EXPECT_EQ(xs.head(), c.head) << c.name;
    EXPECT_EQ(xs.length(), c.length) << c.name;
  }
}

TEST(ListDepth, LayersOfDifferentKindsInterleaved) {
  using L = base::List<long>;
  L xs = L::fromVector({1, 2, 3, 4});
  // Four layers a round, so a quarter of the rounds gives the same total depth: 50'000 * 4 =
  // 200'000.
  for (int i = 0; i < deepLayers / 4; ++i) {
    // Only the map changes values. The filter keeps everything, the appended list is empty, and
    // take(10) is beyond the four elements.
    xs = xs.map([](long x) { return x + 1; })
             .filter([](long) { return true; })
             .append(L::defer([] { return L(); }))
             .take(10);
  }
  // 50'000 rounds add 1 each, so the first element ends at 50'001.
  EXPECT_EQ(xs.toVector(), (std::vector<long>{1 + deepLayers / 4, 2 + deepLayers / 4,
                                              3 + deepLayers / 4, 4 + deepLayers / 4}));
}

TEST(ListDepth, RepeatedAppendIsLinearAndKeepsOrder) {
  using L = base::List<int>;
  constexpr int n = 100'000;
  L xs;
  // The appends nest to the left. Walking the earlier elements again for each one would take about
  // n * n / 2 steps, five billion here; that would show as running time, not as a failed check.
  for (int i = 0; i < n; ++i) xs = xs.append(L::singleton(i));
  std::vector<int> got = xs.toVector();
  // The size must be right before the loop indexes got. Assertions that stop the test also avoid
  // up to 100'000 failure messages.
  ASSERT_EQ(got.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], i);
  // The same with deferred pieces and appends on both sides.
  L ys;
  // Odd steps append a deferred piece; even steps put a deferred empty list in front and a known
  // piece behind. Both add i at the end, so the order stays 0, 1, 2. The lambda copies i because
  // it may run after the loop has moved on.
  for (int i = 0; i < n; ++i)
    ys = i % 2 ? ys.append(L::defer([i] { return L::singleton(i); }))
               : L::defer([] { return L(); }).append(ys).append(L::singleton(i));
  got = ys.toVector();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], i);
}

// Appends nested to the left stay persistent: forcing the outer one leaves the inner ones
// to give their own elements.
TEST(ListDepth, ReassociatedAppendsKeepEveryVersion) {
  using L = base::List<int>;
  // versions[i] holds the numbers 0 to i - 1, starting with the empty list, so the loop leaves 51
  // entries.
  std::vector<L> versions{L()};
  for (int i = 0; i < 50; ++i) versions.push_back(versions.back().append(L::singleton(i)));
  // The outermost version is read first, so the inner ones are checked after any regrouping that
  // this caused.
  std::vector<int> all = versions.back().toVector();
  for (int i = 0; i <= 50; ++i) {
    std::vector<int> want(all.begin(), all.begin() + i);
    EXPECT_EQ(versions[i].toVector(), want) << i;
  }
}

// A failure deep in a chain reaches the reader, and stays with every layer.
TEST(ListDepth, FailureDeepInAChainIsKeptByEveryLayer) {
  using L = base::List<int>;
  // The return type must be written out, because a body that only throws would be deduced as void.
  // From here on the local name hides the namespace base.
  L base = L::defer([]() -> L { throw std::runtime_error("no rest"); });
  L xs = base;
  // Mapping must not read the list: a throw here would escape the test instead of reaching the
  // checks below.
  for (int i = 0; i < 100'000; ++i) xs = xs.map([](int x) { return x; });
  // Asked twice, because the second read must give the stored failure again and not an empty list
  // or a half-finished state.
  EXPECT_THROW(xs.null(), std::runtime_error);
  EXPECT_THROW(xs.null(), std::runtime_error);
  EXPECT_THROW(base.null(), std::runtime_error);
}
