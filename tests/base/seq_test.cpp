// base::Seq against a std::deque model: random operation sequences with the invariant checker
// after every step and every earlier version checked unchanged at the end; splitting and
// appending at every position of trees of many shapes; indexing; large values built and
// dropped on a small stack; lengths up to INT64_MAX (shared halves), and the refusal of
// anything longer.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <numeric>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/List.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Seq.hpp"
#include "support/Failures.hpp"
#include "support/SmallStack.hpp"
#include "support/Property.hpp"

using base::Seq;

namespace {

using Model = std::deque<int>;

std::vector<int> items(const Seq<int>& s) { return s.toVector(); }
std::vector<int> items(const Model& m) { return {m.begin(), m.end()}; }

// Sound structure, the model's elements in order, and the model's length.
::testing::AssertionResult agrees(const Seq<int>& s, const Model& m) {
  if (auto broken = base::brokenInvariant(s))
    return ::testing::AssertionFailure() << "broken invariant: " << *broken;
  if (s.length() != static_cast<std::int64_t>(m.size()))
    return ::testing::AssertionFailure() << "length " << s.length() << ", model " << m.size();
  if (items(s) != items(m)) return ::testing::AssertionFailure() << "elements differ";
  for (std::size_t i = 0; i < m.size(); i += 1 + m.size() / 7)
    if (s.index(static_cast<std::int64_t>(i)) != m[i])
      return ::testing::AssertionFailure() << "index " << i << " differs";
  return ::testing::AssertionSuccess();
}

Seq<int> built(int from, int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), from);
  return Seq<int>::fromVector(v);
}
Model modelOf(int from, int n) {
  Model m(static_cast<std::size_t>(n));
  std::iota(m.begin(), m.end(), from);
  return m;
}

// Every version made by a random run of operations, beside its model.
struct Versions {
  std::vector<std::pair<Seq<int>, Model>> all{{Seq<int>(), Model()}};
  void add(Seq<int> s, Model m) {
    RC_ASSERT(agrees(s, m));
    all.emplace_back(std::move(s), std::move(m));
  }
};

QX_PROPERTY(SeqModel, RandomOperationsAgreeWithDeque) {
  Versions v;
  const int steps = *rc::gen::inRange(1, 60);
  for (int step = 0; step < steps; ++step) {
    const auto& [s, m] = v.all[*rc::gen::inRange<std::size_t>(0, v.all.size())];
    const Seq<int> s0 = s;
    const Model m0 = m;
    const auto n = static_cast<std::int64_t>(m0.size());
    const int x = *rc::gen::inRange(-1000, 1000);
    const std::int64_t i = *rc::gen::inRange<std::int64_t>(-2, n + 3);
    switch (*rc::gen::inRange(0, 15)) {
      case 0: {
        Model m1 = m0;
        m1.push_front(x);
        v.add(s0.cons(x), m1);
        break;
      }
      case 1: {
        Model m1 = m0;
        m1.push_back(x);
        v.add(s0.snoc(x), m1);
        break;
      }
      case 2: {
        const auto& [t, mt] = v.all[*rc::gen::inRange<std::size_t>(0, v.all.size())];
        if (m0.size() + mt.size() > 4000) break;
        Model m1 = m0;
        m1.insert(m1.end(), mt.begin(), mt.end());
        const Seq<int> t0 = t;
        v.add(s0.append(t0), m1);
        break;
      }
      case 3: {
        const auto [l, r] = s0.splitAt(i);
        const auto k = static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, n));
        v.add(l, Model(m0.begin(), m0.begin() + k));
        v.add(r, Model(m0.begin() + k, m0.end()));
        break;
      }
      case 4: {
        const auto k = static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, n));
        v.add(s0.take(i), Model(m0.begin(), m0.begin() + k));
        v.add(s0.drop(i), Model(m0.begin() + k, m0.end()));
        break;
      }
      case 5: {
        auto u = s0.uncons();
        RC_ASSERT(u.has_value() == !m0.empty());
        if (!u) break;
        RC_ASSERT(u->first.force() == m0.front());
        v.add(u->second, Model(m0.begin() + 1, m0.end()));
        break;
      }
      case 6: {
        auto u = s0.unsnoc();
        RC_ASSERT(u.has_value() == !m0.empty());
        if (!u) break;
        RC_ASSERT(u->second.force() == m0.back());
        v.add(u->first, Model(m0.begin(), m0.end() - 1));
        break;
      }
      case 7: {
        Model m1 = m0;
        if (i >= 0 && i < n) m1[static_cast<std::size_t>(i)] = x;
        v.add(s0.update(i, x), m1);
        break;
      }
      case 8: {
        Model m1 = m0;
        if (i >= 0 && i < n) m1[static_cast<std::size_t>(i)] *= 3;
        v.add(s0.adjust([](int y) { return y * 3; }, i), m1);
        break;
      }
      case 9:
        v.add(s0.reverse(), Model(m0.rbegin(), m0.rend()));
        break;
      case 10: {
        const int k = *rc::gen::inRange(0, 200);
        v.add(built(x, k), modelOf(x, k));
        break;
      }
      case 11: {
        const int k = *rc::gen::inRange(-1, 40);
        v.add(Seq<int>::replicate(k, x), Model(static_cast<std::size_t>(std::max(k, 0)), x));
        break;
      }
      case 12: {
        const auto& [t, mt] = v.all[*rc::gen::inRange<std::size_t>(0, v.all.size())];
        Model m1;
        for (std::size_t k = 0; k < std::min(m0.size(), mt.size()); ++k)
          m1.push_back(m0[k] - 2 * mt[k]);
        v.add(s0.zipWith([](int a, int b) { return a - 2 * b; }, t), m1);
        break;
      }
      case 13: {
        Model m1 = m0;
        for (std::size_t k = 0; k < m1.size(); ++k) m1[k] = m1[k] * 10 + static_cast<int>(k);
        v.add(s0.mapWithIndex([](std::int64_t k, int y) { return y * 10 + static_cast<int>(k); }),
              m1);
        break;
      }
      default: {
        Model m1 = m0;
        for (int k = 0; k < 50; ++k) m1.push_front(x + k);
        Seq<int> s1 = s0;
        for (int k = 0; k < 50; ++k) s1 = std::move(s1).cons(x + k);
        v.add(s1, m1);
        break;
      }
    }
  }
  // Old versions are unchanged by everything made from them since.
  for (const auto& [s, m] : v.all) RC_ASSERT(agrees(s, m));
}

// splitAt at every position of sequences of every length up to 80, built by snoc, by cons
// and by appends of pieces: both halves sound, the halves in order, and appending them back
// gives the original.
TEST(SeqSplit, EveryPositionOfEveryShape) {
  for (int n = 0; n <= 80; ++n) {
    std::vector<Seq<int>> shapes{built(0, n)};
    Seq<int> byCons;
    for (int k = n; k-- > 0;) byCons = byCons.cons(k);
    shapes.push_back(byCons);
    Seq<int> byPieces;
    for (int k = 0; k < n; k += 3) byPieces = byPieces.append(built(k, std::min(3, n - k)));
    shapes.push_back(byPieces);
    const Model m = modelOf(0, n);
    for (const Seq<int>& s : shapes) {
      ASSERT_TRUE(agrees(s, m)) << n;
      for (int i = -1; i <= n + 1; ++i) {
        const auto [l, r] = s.splitAt(i);
        const int k = std::clamp(i, 0, n);
        ASSERT_TRUE(agrees(l, modelOf(0, k))) << n << " at " << i;
        ASSERT_TRUE(agrees(r, modelOf(k, n - k))) << n << " at " << i;
        ASSERT_TRUE(agrees(l.append(r), m)) << n << " at " << i;
      }
    }
  }
}

// Appends of every pair of lengths up to 60 (trees of all shallow shapes on both sides).
TEST(SeqAppend, EveryPairOfLengths) {
  for (int a = 0; a <= 60; ++a) {
    for (int b = 0; b <= 60; ++b) {
      const Seq<int> s = built(0, a).append(built(a, b));
      ASSERT_TRUE(agrees(s, modelOf(0, a + b))) << a << " + " << b;
    }
  }
}

// Deep trees: repeated rotations (split, then the halves appended the other way round) of a
// large sequence keep every invariant, and indexing agrees with the model everywhere.
TEST(SeqLarge, RotationsOfTenThousand) {
  const int n = 10000;
  Seq<int> s = built(0, n);
  Model m = modelOf(0, n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(s.index(i), i);
  for (int i : {1, 2, 3, 5, 8, 13, 100, 1000, 4096, 5000, 9999}) {
    const auto [l, r] = s.splitAt(i);
    ASSERT_TRUE(agrees(l, Model(m.begin(), m.begin() + i))) << i;
    ASSERT_TRUE(agrees(r, Model(m.begin() + i, m.end()))) << i;
    s = r.append(l);
    std::rotate(m.begin(), m.begin() + i, m.end());
    ASSERT_TRUE(agrees(s, m)) << i;
  }
  for (int i = 0; i < n; ++i) ASSERT_EQ(s.index(i), m[static_cast<std::size_t>(i)]);
}

TEST(SeqIndex, CheckedAndUnchecked) {
  const Seq<int> s = built(10, 100);
  EXPECT_EQ(s.at(0), 10);
  EXPECT_EQ(s.at(99), 109);
  EXPECT_EQ(s.index(57), 67);
  EXPECT_EQ(s.lookup(100), std::nullopt);
  EXPECT_EQ(s.lookup(-1), std::nullopt);
  EXPECT_EQ(s.lookup(3), 13);
  EXPECT_EQ(testsupport::contractText([&] { (void)s.at(100); }),
            "index out of bounds: 100 in a sequence of length 100");
  EXPECT_EQ(testsupport::contractText([&] { (void)s.at(-1); }),
            "index out of bounds: -1 in a sequence of length 100");
  EXPECT_EQ(testsupport::contractText([] { (void)Seq<int>().at(0); }),
            "index out of bounds: 0 in a sequence of length 0");
}

// An rvalue held by nobody else grows in place; a shared one is copied and left as it was.
TEST(SeqBuild, InPlaceOnlyWhenUnique) {
  Seq<int> a = built(0, 20);
  const Seq<int> keep = a;
  Seq<int> b = std::move(a).snoc(20);
  EXPECT_TRUE(agrees(keep, modelOf(0, 20)));
  EXPECT_TRUE(agrees(b, modelOf(0, 21)));
  const auto* root = b.root();
  Seq<int> c = std::move(b).snoc(21);
  EXPECT_EQ(c.root(), root);
  EXPECT_TRUE(agrees(c, modelOf(0, 22)));
}

void onSmallSeqStack(const std::function<void()>& f) { testsupport::onSmallStack(512 * 1024, f); }

TEST(SeqLarge, MillionBuiltMappedSplitAndDroppedOnASmallStack) {
  bool ok = false;
  onSmallSeqStack([&ok] {
    const int n = 1000000;
    Seq<int> s = built(0, n);
    Seq<int> t = s.map([](int x) { return x + 1; }).reverse();
    auto [l, r] = s.splitAt(n / 3);
    Seq<int> u = r.append(l).append(t);
    ok = u.length() == 2 * n && u.index(0) == n / 3 && u.index(n) == n &&
         !base::brokenInvariant(u) &&
         u.foldl_([](std::int64_t acc, int x) { return acc + x; }, std::int64_t{0}) ==
             std::int64_t{n} * (n - 1) / 2 + std::int64_t{n} * (n + 1) / 2;
  });
  EXPECT_TRUE(ok);
}

constexpr std::int64_t maxLength = std::numeric_limits<std::int64_t>::max();

// [1, 0, 0, ..., 0, 2] of INT64_MAX elements: doubling shares the halves, so it takes
// microseconds and little memory. (No walk over its elements, no invariant check: both visit
// every element.)
Seq<int> maximal() {
  const Seq<int> zeros = base::stimes(maxLength - 2, Seq<int>::singleton(0));
  return zeros.cons(1).snoc(2);
}

// A sequence of exactly INT64_MAX elements is held, and reads, takes, drops and updates
// reach its far end.
TEST(SeqLength, MaximalSequenceIsHeldAndRead) {
  const Seq<int> s = maximal();
  ASSERT_EQ(s.length(), maxLength);
  EXPECT_EQ(s.lookup(0), 1);
  EXPECT_EQ(s.lookup(1), 0);
  EXPECT_EQ(s.lookup(maxLength / 2), 0);
  EXPECT_EQ(s.lookup(maxLength - 2), 0);
  EXPECT_EQ(s.lookup(maxLength - 1), 2);
  EXPECT_EQ(s.at(maxLength - 1), 2);
  EXPECT_EQ(s.lookup(maxLength), std::nullopt);
  EXPECT_EQ(s.lookup(-1), std::nullopt);
  EXPECT_EQ(items(s.take(3)), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(items(s.drop(maxLength - 3)), (std::vector<int>{0, 0, 2}));
  const auto [l, r] = s.splitAt(maxLength - 1);
  EXPECT_EQ(l.length(), maxLength - 1);
  EXPECT_EQ(l.lookup(maxLength - 2), 0);
  EXPECT_EQ(items(r), std::vector<int>{2});
  EXPECT_EQ(l.snoc(5).lookup(maxLength - 1), 5);
  const Seq<int> rotated = r.append(l);
  EXPECT_EQ(rotated.length(), maxLength);
  EXPECT_EQ(rotated.lookup(0), 2);
  EXPECT_EQ(rotated.lookup(1), 1);
  EXPECT_EQ(rotated.lookup(maxLength - 1), 0);
  const Seq<int> u = s.update(maxLength - 2, 9);
  EXPECT_EQ(u.lookup(maxLength - 2), 9);
  EXPECT_EQ(u.lookup(maxLength - 1), 2);
  EXPECT_EQ(s.lookup(maxLength - 2), 0);
  const auto [front, last] = *s.unsnoc();
  EXPECT_EQ(front.length(), maxLength - 1);
  EXPECT_EQ(last.force(), 2);
}

// Every way to make a sequence longer than INT64_MAX throws std::length_error and leaves its
// operands as they were (the same root, the same length).
TEST(SeqLength, LongerThanInt64MaxIsRefused) {
  Seq<int> half = Seq<int>::singleton(3);
  for (int i = 0; i < 62; ++i) half = half.append(half);
  ASSERT_EQ(half.length(), std::int64_t{1} << 62);
  const Seq<int> s = maximal();
  const Seq<int> one = Seq<int>::singleton(4);
  const Seq<int> two{5, 6};
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Case> cases{
      {"append to itself a 63rd time", [&] { (void)half.append(half); }},
      {"maximal ++ one", [&] { (void)s.append(one); }},
      {"one ++ maximal", [&] { (void)one.append(s); }},
      {"maximal ++ maximal", [&] { (void)s.append(s); }},
      {"cons onto maximal", [&] { (void)s.cons(8); }},
      {"snoc onto maximal", [&] { (void)s.snoc(8); }},
      {"cons onto a maximal rvalue", [&] { (void)Seq<int>(s).cons(8); }},
      {"snoc onto a maximal rvalue", [&] { (void)Seq<int>(s).snoc(8); }},
      {"stimes INT64_MAX of two", [&] { (void)base::stimes(maxLength, two); }},
      {"stimes 2^63 of one", [&] { (void)base::stimes(std::uint64_t{1} << 63, one); }},
      {"stimesMonoid INT64_MAX of two", [&] { (void)base::stimesMonoid(maxLength, two); }},
      {"mconcat [maximal, one]",
       [&] {
         (void)base::mconcat(base::List<Seq<int>>{s, one});
       }},
      {"sconcat [one, half, half]",
       [&] {
         (void)base::sconcat(base::NonEmpty<Seq<int>>(one, base::List<Seq<int>>{half, half}));
       }},
  };
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const std::length_error& e) {
      EXPECT_STREQ(e.what(), "sequence too large") << c.name;
    }
  }
  // Unchanged: the roots are the same and still hold what they held.
  EXPECT_EQ(half.length(), std::int64_t{1} << 62);
  EXPECT_EQ(half.lookup((std::int64_t{1} << 62) - 1), 3);
  EXPECT_EQ(s.length(), maxLength);
  EXPECT_EQ(s.lookup(maxLength - 1), 2);
  EXPECT_EQ(items(one), std::vector<int>{4});
  EXPECT_EQ(items(two), (std::vector<int>{5, 6}));
  Seq<int> moved = s;
  const auto* root = moved.root();
  EXPECT_THROW((void)std::move(moved).snoc(8), std::length_error);
  EXPECT_EQ(moved.root(), root);
  EXPECT_EQ(moved.length(), maxLength);
}

}  // namespace
