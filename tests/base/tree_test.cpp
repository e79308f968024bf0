// base::Tree: parts, pre-order folds, deferred mapping, the applicative against a simple
// eager model, endless trees, deep trees, comparison and hashing. The text forms and the
// shared laws are in tree_text_laws_test.cpp.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/TreeSamples.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Tree.hpp"
#include "support/Laws.hpp"
#include "support/Property.hpp"

namespace {

using base::Lazy;
using base::List;
using base::Tree;
using T = Tree<int>;
using F = List<T>;

using treesamples::genTree;
using treesamples::leaf;
using treesamples::node;

// 1 [2 [4, 5], 3 [6]]
const T& sample() {
  static const T t = node(1, {node(2, {leaf(4), leaf(5)}), node(3, {leaf(6)})});
  return t;
}

// An eager model: a label and a vector of children.
struct Model {
  int label;
  std::vector<Model> kids;
  bool operator==(const Model&) const = default;
};
Model toModel(const T& t) {
  Model m{t.rootLabel(), {}};
  for (const T& c : t.subForest()) m.kids.push_back(toModel(c));
  return m;
}
template <class Fn>
Model mapModel(const Model& m, Fn f) {
  Model out{f(m.label), {}};
  for (const Model& c : m.kids) out.kids.push_back(mapModel(c, f));
  return out;
}
template <class Fn>
Model liftModel(Fn f, const Model& a, const Model& b) {
  Model out{f(a.label, b.label), {}};
  for (const Model& c : b.kids)
    out.kids.push_back(mapModel(c, [&](int y) { return f(a.label, y); }));
  for (const Model& c : a.kids) out.kids.push_back(liftModel(f, c, b));
  return out;
}

TEST(Tree, PartsAndPreOrderFolds) {
  const T& t = sample();
  EXPECT_EQ(t.rootLabel(), 1);
  EXPECT_EQ(t.subForest().length(), 2u);
  EXPECT_EQ(t.subForest().head().rootLabel(), 2);
  EXPECT_EQ(t.flatten(), (List<int>{1, 2, 4, 5, 3, 6}));
  EXPECT_EQ(base::toList(t), (List<int>{1, 2, 4, 5, 3, 6}));
  EXPECT_EQ(base::length(t), 6u);
  EXPECT_FALSE(base::null(leaf(0)));
  EXPECT_EQ(base::sum(t), 21);
  EXPECT_EQ(base::foldl_([](std::string acc, int x) { return acc + std::to_string(x); },
                         std::string(), t),
            "124536");
  EXPECT_EQ(base::foldr([](int x, const Lazy<std::string>& r) { return std::to_string(x) + *r; },
                        std::string(), t),
            "124536");
  EXPECT_EQ(base::brokenInvariant(t), std::nullopt);
}

TEST(Tree, MappingDefersEachLabel) {
  std::vector<int> calls;
  const auto m = base::fmap(
      [&](int x) {
        calls.push_back(x);
        return x * 10;
      },
      sample());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(m.subForest().head().subForest().tail().head().rootLabel(), 50);
  EXPECT_EQ(calls, std::vector<int>{5});
  EXPECT_EQ(m.flatten(), (List<int>{10, 20, 40, 50, 30, 60}));
  EXPECT_EQ(calls.size(), 6u);
}

TEST(Tree, ApplicativeFixture) {
  // pure is a leaf; the root function is applied to the argument's root and children first,
  // then each function subtree to the whole argument.
  EXPECT_EQ(base::pure<Tree<base::Hole>>(3), leaf(3));
  const Tree<std::string> fs(std::string("f"), {Tree<std::string>(std::string("g"))});
  const Tree<std::string> xs(std::string("x"), {Tree<std::string>(std::string("y"))});
  const auto r =
      base::liftA2([](const std::string& f, const std::string& x) { return f + x; }, fs, xs);
  const Tree<std::string> want(
      std::string("fx"),
      {Tree<std::string>(std::string("fy")),
       Tree<std::string>(std::string("gx"), {Tree<std::string>(std::string("gy"))})});
  EXPECT_EQ(r, want);
  const auto plusOne = Tree<std::function<int(int)>>([](int x) { return x + 1; });
  EXPECT_EQ(base::ap(plusOne, sample()), base::fmap([](int x) { return x + 1; }, sample()));
  EXPECT_EQ(base::apRight(leaf(0), sample()), sample());
  EXPECT_EQ(base::apLeft(leaf(7), node(0, {leaf(1), leaf(2)})), node(7, {leaf(7), leaf(7)}));
}

QX_PROPERTY(TreeModel, LiftA2AgreesWithTheEagerModel) {
  const T a = *genTree();
  const T b = *genTree();
  const auto f = [](int x, int y) { return x * 7 + y; };
  const T r = base::liftA2(f, a, b);
  RC_ASSERT((toModel(r) == liftModel(f, toModel(a), toModel(b))));
  RC_ASSERT((base::length(r) == base::length(a) * base::length(b)));
}

TEST(Tree, LiftA2ReadsNothingUntilAsked) {
  int calls = 0;
  const auto r = base::liftA2([&](int x, int y) { return ++calls, x + y; }, sample(), sample());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r.rootLabel(), 2);
  EXPECT_EQ(calls, 1);
}

TEST(Tree, EndlessTreesAreMadeOnDemand) {
  const T r = T::repeat(7);
  // A path twenty thousand levels down the first children, then along a row.
  T at = r;
  for (int i = 0; i < 20'000; ++i) at = at.subForest().head();
  EXPECT_EQ(at.rootLabel(), 7);
  EXPECT_EQ(at.subForest().take(5).length(), 5u);
  EXPECT_EQ(r.flatten().take(4), (List<int>{7, 7, 7, 7}));
  // The infinite binary tree of positions: children 2n and 2n+1.
  const auto positions = T::unfoldTree(
      [](const int& n) {
        return std::pair(n, List<int>{2 * n, 2 * n + 1});
      },
      1);
  const T& right = positions.subForest().tail().head();
  EXPECT_EQ(right.rootLabel(), 3);
  EXPECT_EQ(right.subForest().tail().head().rootLabel(), 7);
  EXPECT_EQ(positions.flatten().take(4), (List<int>{1, 2, 4, 8}));
  // A finite unfold from a vector of seeds.
  const auto countdown = T::unfoldTree(
      [](const int& n) {
        return std::pair(n, n > 0 ? std::vector<int>{n - 1} : std::vector<int>{});
      },
      3);
  EXPECT_EQ(countdown.flatten(), (List<int>{3, 2, 1, 0}));
}

TEST(Tree, ComparisonTable) {
  struct Case {
    T a, b;
    int want;  // sign of a <=> b
  };
  const Case cases[] = {
      {leaf(1), leaf(1), 0},
      {leaf(1), leaf(2), -1},
      {node(1, {leaf(9)}), node(2, {}), -1},  // the label decides first
      {node(1, {}), node(1, {leaf(0)}), -1},  // a proper prefix of children is smaller
      {node(1, {leaf(2), leaf(0)}), node(1, {leaf(2)}), 1},
      {node(1, {node(2, {leaf(3)})}), node(1, {leaf(2), leaf(3)}), 1},
      {sample(), sample(), 0},
  };
  for (const auto& c : cases) {
    const auto o = c.a <=> c.b;
    EXPECT_EQ((o < 0) ? -1 : (o > 0 ? 1 : 0), c.want)
        << base::show(c.a) << " vs " << base::show(c.b);
    EXPECT_EQ(c.a == c.b, c.want == 0);
  }
  // The same labels in pre-order but another shape: not equal, and hashed apart.
  const T x = node(1, {node(2, {leaf(3)})});
  const T y = node(1, {leaf(2), leaf(3)});
  EXPECT_NE(x, y);
  EXPECT_NE(base::hash(x), base::hash(y));
}

T pathOf(int depth) {
  T path = leaf(0);
  for (int i = 1; i < depth; ++i) path = T(i, F::singleton(path));
  return path;
}

TEST(Tree, DeepPathsCostNoStack) {
  // A path 200000 levels deep (far beyond what a recursion per level survives) is walked,
  // compared, hashed and dropped in loops.
  T path = pathOf(200'000);
  T path2 = pathOf(200'000);
  EXPECT_EQ(base::length(path), 200'000u);
  EXPECT_TRUE(path == path2);
  EXPECT_EQ(path <=> path2, std::strong_ordering::equal);
  EXPECT_EQ(base::hash(path), base::hash(path2));
  base::rnf(path);
  EXPECT_EQ(base::foldl_([](std::int64_t a, int x) { return a + x; }, std::int64_t{0}, path),
            std::int64_t{199'999} * 200'000 / 2);
  path = leaf(0);
  path2 = leaf(0);
  // Rendering and mapping a deep path; a node with a million children.
  const T deep = pathOf(50'000);
  const std::string text = base::show(deep);
  EXPECT_EQ(text.substr(0, 40), "Node {rootLabel = 49999, subForest = [No");
  EXPECT_EQ(text.substr(text.size() - 4), "]}]}");
  EXPECT_EQ(base::length(base::fmap([](int x) { return x + 1; }, deep)), 50'000u);
  const T wide(0, List<T>::repeat(leaf(1)).take(1'000'000));
  EXPECT_EQ(base::length(wide), 1'000'001u);
}

}  // namespace
