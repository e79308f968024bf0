// A combination applied to its own result a hundred thousand times over, then read to the
// end: every layer waits on the one below it on the heap, never one C++ call per layer (the
// default 8 MiB stack gave out at 3 * 10^4 nested maps). Both forms; one row for each way a
// layer can hold the one below: as mapped elements, as the second argument of a pairing
// (ap), as the first (liftA2), as the argument of bind, as the inner list of then, and as a
// deferred tail (as, non-empty). And a tree of sequences nested a million deep, each level a
// sequence of one or two elements, is dropped without one C++ call per level, and with
// constant stack whichever element holds the rest.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "qxbase/Applicative.hpp"
#include "qxbase/Fn.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/Text.hpp"
#include "support/SmallStack.hpp"

namespace DL = Data::Holmcat;
namespace NE = Data::Holmcat::HolmcatNonEmpty;
using V = std::vector<int>;
using H = DL::Holmcat<int>;
using N = NE::HolmcatNonEmpty<int>;
using F = base::Fn<int(int)>;

namespace {

constexpr int layers = 100000;

const auto plus = [](int x, int y) { return x + y; };
const auto inc = [](int x) { return x + 1; };

// One layer of a combination, and what it does to the contents.
template <class D>
struct Layer {
  const char* name;
  std::function<D(const D&)> step;
  std::function<V(V)> model;
};

V addOne(V v) {
  for (int& x : v) ++x;
  return v;
}
V same(V v) { return v; }
V sevens(V v) { return V(v.size(), 7); }

// The layers both forms have, through their interface tables: D is Holmcat<int> or
// HolmcatNonEmpty<int>, whose fmap is map.
template <class D>
std::vector<Layer<D>> layersOf() {
  const auto one = [](auto x) { return base::Applicative<D>::pure(x); };
  return {
      {"map", [](const D& d) { return base::fmap(inc, d); }, addOne},
      {"ap", [one](const D& d) { return base::ap(one(F(inc)), d); }, addOne},
      {"liftA2 first", [one](const D& d) { return base::liftA2(plus, d, one(1)); }, addOne},
      // Both operands deferred: the element waits on both.
      {"liftA2 second after a deferred first",
       [one](const D& d) { return base::liftA2(plus, base::fmap(inc, one(0)), d); }, addOne},
      {"bind", [one](const D& d) { return base::bind(d, [one](int x) { return one(x + 1); }); },
       addOne},
      {"then", [one](const D& d) { return base::then(one(0), d); }, same},
  };
}

// Every layer over [1, 2, 3], then every element read against the model.
template <class D>
void checkDeepLayer(const Layer<D>& row, const D& start) {
  const auto contents = [](const D& d) {
    V out;
    for (int x : base::toList(d)) out.push_back(x);
    return out;
  };
  D d = start;
  V model = contents(start);
  for (int i = 0; i < layers; ++i) d = row.step(d);
  for (int i = 0; i < layers; ++i) model = row.model(std::move(model));
  EXPECT_EQ(contents(d), model) << row.name;
}

std::vector<Layer<N>> nonEmptyLayers() {
  auto rows = layersOf<N>();
  rows.push_back({"as", [](const N& n) { return base::as(7, n); }, sevens});
  return rows;
}

// One case per row (so that the rows run in separate test shards).
template <class D>
std::string rowName(const std::vector<Layer<D>>& rows, std::size_t i) {
  std::string name = rows[i].name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

class DeepLayers : public ::testing::TestWithParam<std::size_t> {};
TEST_P(DeepLayers, ReadEveryElementWithConstantStack) {
  checkDeepLayer(layersOf<H>()[GetParam()], DL::fromList({1, 2, 3}));
}
INSTANTIATE_TEST_SUITE_P(Holmcat, DeepLayers,
                         ::testing::Range<std::size_t>(0, layersOf<H>().size()),
                         [](const auto& info) { return rowName(layersOf<H>(), info.param); });

class DeepNonEmptyLayers : public ::testing::TestWithParam<std::size_t> {};
TEST_P(DeepNonEmptyLayers, ReadEveryElementWithConstantStack) {
  checkDeepLayer(nonEmptyLayers()[GetParam()], NE::fromList(base::List<int>{1, 2, 3}));
}
INSTANTIATE_TEST_SUITE_P(HolmcatNonEmpty, DeepNonEmptyLayers,
                         ::testing::Range<std::size_t>(0, nonEmptyLayers().size()),
                         [](const auto& info) { return rowName(nonEmptyLayers(), info.param); });

}  // namespace

// ---- A tree of sequences nested a million deep, dropped ----------------------------------------

namespace {

// A value that holds sequences of its own kind: built with singleton, a million levels deep.
struct Nested {
  std::vector<DL::Holmcat<Nested>> kids;
};

}  // namespace

// Dropped on a thread with a 1 MiB stack (4 MiB under the address sanitizer): every level is
// freed, with no stack frame per level, whether a level holds one element, a pair or more.
TEST(DeepTrees, ATreeOfSequencesAMillionLevelsDeepDropsWithConstantStack) {
  constexpr long levels = 1'000'000;
  for (int width : {1, 2}) {
    SCOPED_TRACE(width);
    testsupport::onSmallStackOfBuild(std::size_t(1) << 20, [width] {
      DL::Holmcat<Nested> top = DL::singleton(Nested{});
      for (long i = 0; i < levels; ++i) {
        Nested n;
        n.kids.push_back(std::move(top));
        top = width == 1 ? DL::singleton(std::move(n))
                         : DL::append(DL::singleton(Nested{}), DL::singleton(std::move(n)));
      }
      EXPECT_EQ(DL::toList(top).length(), static_cast<std::size_t>(width));
    });
  }
}

// snoc(snoc(empty, leaf), rest) nested a million deep, a leaf being a sequence of one empty
// element: the leaf stays pending while the rest below it is freed. And the rest snoc'd
// first. Then a hundred thousand deferred elements snoc'd one by one, each holding a text of
// its own, dropped unread.
TEST(DeepTrees, SequencesOfALeafAndTheRestDropWithConstantStack) {
  const auto nested = [](bool restLast) {
    return [restLast] {
      DL::Holmcat<Nested> rest = DL::singleton(Nested{});
      for (long i = 0; i < testsupport::deepOfBuild(1'000'000); ++i) {
        Nested leaf, deeper;
        leaf.kids.push_back(DL::singleton(Nested{}));
        deeper.kids.push_back(std::move(rest));
        rest = restLast ? DL::snoc(DL::snoc(DL::empty<Nested>(), leaf), deeper)
                        : DL::snoc(DL::snoc(DL::empty<Nested>(), deeper), leaf);
      }
    };
  };
  testsupport::expectStackBelow(
      std::size_t(16) << 10, std::size_t(256) << 10,
      {
          {"snoc(snoc(empty, leaf), rest)", nested(true)},
          {"snoc(snoc(empty, rest), leaf)", nested(false)},
          {"deferred elements snoc'd one by one",
           [] {
             DL::Holmcat<std::size_t> d = DL::empty<std::size_t>();
             for (long i = 0; i < 100'000; ++i)
               d = DL::snoc(std::move(d), base::Lazy<std::size_t>::defer(
                                              [line = base::Text("line " + std::to_string(i))] {
                                                return line.size();
                                              }));
           }},
      });
}
