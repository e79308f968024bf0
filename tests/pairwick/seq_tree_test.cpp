// Alignment of sequences (against a vector model) and of rose trees.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Data/Pairwick.hpp"
#include "pairwick/Model.hpp"
#include "pairwick/Generators.hpp"
#include "support/Property.hpp"

namespace {

namespace P = Data::Pairwick;
using base::List;
using base::Seq;
using base::That;
using base::These;
using base::This;
using base::Tree;
using S = Seq<int>;
using TI = These<int, int>;

// A sequence has a finite length, so it cannot repeat a value endlessly. It has no unalign either:
// splitting This 1, That 2 would leave one element on each side and lose their positions.
static_assert(P::ZipWithIndexType<S> && P::UnzipType<S> && P::AlignType<S>);
static_assert(!P::RepeatType<S> && !P::UnalignType<S>);
static_assert(P::RepeatType<Tree<int>> && P::UnzipType<Tree<int>>);
// A tree always has a root label, so there is no empty tree to act as nil. The tests below still
// call P::align on trees, which needs no empty value.
static_assert(!P::PairwickWithIndexType<Tree<int>> && !P::AlignType<Tree<int>>);

using pairwick_test::modelAlign;

// Elements meet by position, and what remains of the longer sequence follows as This or That.
TEST(PairwickSeq, AlignTable) {
  EXPECT_EQ(P::align(S{1, 2, 3}, S{10}).toVector(),
            (std::vector<TI>{TI(1, 10), TI(This(2)), TI(This(3))}));
  EXPECT_EQ(P::align(S{1}, S{10, 20}).toVector(), (std::vector<TI>{TI(1, 10), TI(That(20))}));
  EXPECT_TRUE(P::align(S{}, S{}).null());
  // The container is named with Hole in place of its element, and the element type is given
  // separately.
  EXPECT_TRUE((P::nil<Seq<base::Hole>, int>().null()));
  EXPECT_EQ(P::zip(S{1, 2, 3}, S{10}).toVector(), (std::vector<std::pair<int, int>>{{1, 10}}));
}

TEST(PairwickSeq, FunctionsRunWhenTheirElementIsRead) {
  int calls = 0;
  auto r = P::alignWith(
      [&calls](const TI& t) {
        ++calls;
        if (t.isThat()) throw std::runtime_error("g");
        return *t.here();
      },
      S{1}, S{2, 3});
  // Position 0 holds the pair (1, 2) and position 1 holds That(3). The length follows from the
  // inputs alone, so it is known while g has not yet run, even though g will throw for the second
  // element.
  EXPECT_EQ(r.length(), 2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r.index(0), 1);
  EXPECT_THROW(r.index(1), std::runtime_error);
  int unzips = 0;
  auto [a, b] = P::unzipWith(
      [&unzips](int v) {
        ++unzips;
        return std::pair(v, std::to_string(v));
      },
      S{1, 2});
  EXPECT_EQ(unzips, 0);
  EXPECT_EQ(a.force().toVector(), (std::vector<int>{1, 2}));
  EXPECT_EQ(b.force().toVector(), (std::vector<std::string>{"1", "2"}));
  // Two elements need two calls although both halves were read in full, because the halves share
  // the pair made for each element.
  EXPECT_EQ(unzips, 2);
}

QX_PROPERTY(PairwickSeqProps, AlignZipAndIndicesMatchTheModel) {
  const std::vector<int> xs = pairwick_test::anyInts();
  const std::vector<int> ys = pairwick_test::anyInts();
  const S sx = S::fromVector(xs);
  const S sy = S::fromVector(ys);
  const auto want = modelAlign(xs, ys);
  RC_ASSERT(P::align(sx, sy).toVector() == want);
  std::vector<std::pair<int, int>> both;
  std::vector<std::int64_t> positions;
  for (const TI& t : want) {
    // The size before the push is the index of the new entry, so positions becomes 0, 1, 2 and so
    // on, one for each aligned element.
    positions.push_back(static_cast<std::int64_t>(positions.size()));
    if (t.isThese()) both.emplace_back(*t.here(), *t.there());
  }
  RC_ASSERT(P::zip(sx, sy).toVector() == both);
  RC_ASSERT(P::ialignWith([](std::int64_t i, const TI&) { return i; }, sx, sy).toVector() ==
            positions);
  // Full pairs come first in an alignment by position, so the indices of the zip are a prefix of
  // those of the align. For lengths 3 and 1, {0, 1, 2} is cut to {0}.
  positions.resize(both.size());
  RC_ASSERT(P::izipWith([](std::int64_t i, int, int) { return i; }, sx, sy).toVector() ==
            positions);
  auto [a, b] = P::unzip(P::zip(sx, sy));
  RC_ASSERT(static_cast<std::size_t>(a.force().length()) == both.size());
  RC_ASSERT(b.force().toVector().size() == both.size());
}

// ---- Trees -----------------------------------------------------------------------------------

using TreeI = Tree<int>;
using Forest = List<TreeI>;

TreeI leaf(int x) { return TreeI(x); }
// Taking the children as a vector lets the tests write nested trees as nested braces.
TreeI node(int x, std::vector<TreeI> kids) { return TreeI(x, Forest::fromVector(kids)); }

// The labels in pre-order with each node's child count, for comparing shapes.
template <class A>
void shape(const Tree<A>& t, std::vector<std::pair<A, std::size_t>>& out) {
  // A parent is recorded before its children, and the counts make the flat list unambiguous: 1
  // with children 2 and 3, where 3 has the child 4, gives (1, 2), (2, 0), (3, 1), (4, 0).
  out.emplace_back(t.rootLabel(), t.subForest().length());
  // The walk visits every node, so it ends only for a finite tree. A repeated tree has to be
  // zipped with a finite one before it comes here.
  for (const Tree<A>& c : t.subForest()) shape(c, out);
}
template <class A>
std::vector<std::pair<A, std::size_t>> shapeOf(const Tree<A>& t) {
  std::vector<std::pair<A, std::size_t>> out;
  shape(t, out);
  return out;
}

TEST(PairwickTree, AlignTable) {
  auto t = P::align(node(1, {leaf(2)}), leaf(10));
  EXPECT_EQ(shapeOf(t),
            (std::vector<std::pair<TI, std::size_t>>{{TI(1, 10), 1}, {TI(This(2)), 0}}));
  // The roots pair up, then the children by position. Node 3 has no partner, so its whole subtree
  // is kept in shape with each label turned into a This.
  auto u = P::align(node(1, {leaf(2), node(3, {leaf(4)})}), node(5, {leaf(6)}));
  EXPECT_EQ(shapeOf(u), (std::vector<std::pair<TI, std::size_t>>{
                            {TI(1, 5), 2}, {TI(2, 6), 0}, {TI(This(3)), 1}, {TI(This(4)), 0}}));
  // The mirrored case: the left has no children, so the subtree at 6 arrives as That labels.
  auto v = P::align(leaf(0), node(5, {node(6, {leaf(7)})}));
  EXPECT_EQ(shapeOf(v), (std::vector<std::pair<TI, std::size_t>>{
                            {TI(0, 5), 1}, {TI(That(6)), 1}, {TI(That(7)), 0}}));
  auto w =
      P::alignWith([](const TI& x) { return x.isThese() ? 1 : 0; }, node(1, {leaf(2)}), leaf(3));
  EXPECT_EQ(shapeOf(w), (std::vector<std::pair<int, std::size_t>>{{1, 1}, {0, 0}}));
}

TEST(PairwickTree, ZipKeepsTheShorterChildrenAndRepeatKeepsTheShape) {
  const TreeI t = node(1, {leaf(2), leaf(3), node(4, {leaf(5)})});
  auto z = P::zip(t, node(10, {leaf(20)}));
  // Only the first child has a partner. Children 3 and 4 are dropped, and 5 goes with its parent
  // 4.
  EXPECT_EQ(shapeOf(z),
            (std::vector<std::pair<std::pair<int, int>, std::size_t>>{{{1, 10}, 1}, {{2, 20}, 0}}));
  // Zipping with the endless repeated tree gives t's exact shape, each label paired with x.
  auto r = P::zip(t, P::repeat<Tree<base::Hole>>(std::string("x")));
  std::vector<std::pair<std::pair<int, std::string>, std::size_t>> want;
  for (const auto& [l, n] : shapeOf(t)) want.push_back({{l, "x"}, n});
  EXPECT_EQ(shapeOf(r), want);
  // Zipped with itself the tree loses no node, so all five labels come out squared under their old
  // child counts.
  auto zw = P::zipWith([](int a, int b) { return a * b; }, t, t);
  EXPECT_EQ(shapeOf(zw),
            (std::vector<std::pair<int, std::size_t>>{{1, 3}, {4, 0}, {9, 0}, {16, 1}, {25, 0}}));
}

TEST(PairwickTree, UnzipKeepsTheShapeAndCallsGOncePerLabel) {
  const TreeI t = node(1, {leaf(2), node(3, {leaf(4)})});
  int calls = 0;
  auto [a, b] = P::unzipWith(
      [&calls](int v) {
        ++calls;
        return std::pair(v, -v);
      },
      t);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(shapeOf(a.force()), shapeOf(t));
  EXPECT_EQ(shapeOf(b.force()),
            (std::vector<std::pair<int, std::size_t>>{{-1, 2}, {-2, 0}, {-3, 1}, {-4, 0}}));
  // Four labels give four calls, though both trees were walked completely.
  EXPECT_EQ(calls, 4);
  auto [x, y] = P::unzip(P::zip(t, t));
  EXPECT_EQ(shapeOf(x.force()), shapeOf(t));
  EXPECT_EQ(shapeOf(y.force()), shapeOf(t));
}

TEST(PairwickTree, LabelFunctionsRunWhenRead) {
  auto t = P::alignWith([](const TI&) -> int { throw std::runtime_error("g"); }, node(1, {leaf(2)}),
                        leaf(3));
  // The child count comes from the structure of the inputs, so it can be read while every label
  // function would throw. Only asking for the label runs the function.
  EXPECT_EQ(t.subForest().length(), 1u);
  EXPECT_THROW(t.rootLabel(), std::runtime_error);
}

}  // namespace
