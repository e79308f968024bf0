// base::Tree: the text forms (rendering, reading, hostile and deeply nested text) and the
// shared laws (show/read, hashing, ordering, functor, foldable, traversable, forcing).
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>

#include "base/TreeSamples.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Tree.hpp"
#include "support/Laws.hpp"

namespace {

using base::Lazy;
using base::Tree;
using treesamples::genTree;
using treesamples::leaf;
using treesamples::node;
using T = Tree<int>;
using F = base::List<T>;

// Each case is rendered at its precedence and the result read back, so the table checks both
// directions, the parenthesised form included.
TEST(Tree, TextForms) {
  struct Case {
    // Precedence 10 leaves the record bare and 11 wraps it in parentheses, so these two cases pin
    // the boundary.
    int prec;
    T t;
    const char* text;
  };
  const Case cases[] = {
      {0, leaf(1), "Node {rootLabel = 1, subForest = []}"},
      {0, leaf(-1), "Node {rootLabel = -1, subForest = []}"},
      {10, leaf(1), "Node {rootLabel = 1, subForest = []}"},
      {11, leaf(1), "(Node {rootLabel = 1, subForest = []})"},
      {0, node(1, {leaf(2), node(3, {leaf(4)})}),
       "Node {rootLabel = 1, subForest = [Node {rootLabel = 2, subForest = []},Node {rootLabel = "
       "3, subForest = [Node {rootLabel = 4, subForest = []}]}]}"},
  };
  for (const auto& c : cases) {
    std::string out;
    base::showsPrec(c.prec, c.t, out);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(base::readMaybe<T>(out), c.t);
  }
  std::ostringstream os;
  os << leaf(3);
  EXPECT_EQ(os.str(), "Node {rootLabel = 3, subForest = []}");
  // The label is rendered without parentheses inside the braces, even though Just 2 is an
  // application.
  EXPECT_EQ(base::show(Tree<std::optional<int>>(std::optional<int>(2))),
            "Node {rootLabel = Just 2, subForest = []}");
  // Spaces around tokens are optional, and redundant parentheses are accepted around the whole
  // tree and around a list element.
  EXPECT_EQ(base::readMaybe<T>(" ( Node{rootLabel=5,subForest=[ (Node {rootLabel = 6, subForest "
                               "= []}) ]} ) "),
            node(5, {leaf(6)}));
  // Both fields are required, in this order, and the whole text must be consumed: the last entry
  // fails on its one extra brace.
  for (const char* bad :
       {"", "Node", "Node {rootLabel = 1}", "Node {subForest = [], rootLabel = 1}",
        "Node {rootLabel = 1, subForest = [}", "Node {rootLabel = 1, subForest = [1]}",
        "Node {rootLabel = 1, subForest = []", "Node {rootLabel = 1, subForest = []}}"})
    EXPECT_EQ(base::readMaybe<T>(bad), std::nullopt) << bad;
}

// Builds a single path of depth + 1 nodes, since the innermost leaf is added after the loop:
// nested(1) holds two.
std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "Node {rootLabel = 0, subForest = [";
  s += "Node {rootLabel = 0, subForest = []}";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

TEST(Tree, DeeplyNestedOrTruncatedTextFailsCleanly) {
  // nested(ok - 1) has ok nodes, one fewer than the limit, so it must still be read in full.
  const int ok = base::treeReadDepthLimit - 1;
  const auto got = base::readMaybe<T>(nested(ok - 1));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(base::length(*got), static_cast<std::size_t>(ok));
  EXPECT_EQ(base::readMaybe<T>(nested(base::treeReadDepthLimit + 10)), std::nullopt);
  EXPECT_EQ(base::readMaybe<T>(nested(200'000)), std::nullopt);
  const std::string text = nested(50);
  // A cut of 1 leaves "N", 17 stops just after the first equals sign, and the last drops only the
  // final brace.
  for (std::size_t cut : {std::size_t(1), std::size_t(17), text.size() / 2, text.size() - 1})
    EXPECT_EQ(base::readMaybe<T>(text.substr(0, cut)), std::nullopt) << cut;
  // Reading leaves the nesting count where it was, also after a failure.
  EXPECT_EQ(base::detail::treeReadDepth(), 0);
}

TEST(TreeLaws, SharedLaws) {
  using namespace testsupport;
  const auto halve = [](int x) { return x / 2; };
  // The remainder keeps results within -2998 to 2996, so no label can overflow.
  const auto shift = [](int x) { return x % 1000 * 3 - 1; };
  checkShowRead(genTree());
  checkHashAgreesWithEq(genTree());
  checkOrdAgreesWithEq(genTree());
  checkFunctorLaws(genTree(), halve, shift);
  checkFoldableLaws(genTree());
  checkTraversableLaws(genTree(), halve);
  // The lazy label sits in a child, so forcing only the root's label would not reach it.
  checkRnfForcesFailure([](const Lazy<int>& x) { return T(0, F{T(x, F())}); });
}

}  // namespace
