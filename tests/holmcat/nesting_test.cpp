// A combination applied to its own result a hundred thousand times over, then read to the
// end: every layer waits on the one below it on the heap, never one C++ call per layer (the
// default 8 MiB stack gave out at 3 * 10^4 nested maps). Both forms; one row for each way a
// layer can hold the one below: as mapped elements, as the second argument of a pairing
// (ap), as the first (liftA2), as the argument of bind, as the inner list of then, and as a
// deferred tail (as, non-empty).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Data/Holmcat.hpp"
#include "Data/Holmcat/HolmcatNonEmpty.hpp"
#include "qxbase/Fn.hpp"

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
      {"bind", [one](const D& d) { return base::bind(d, [one](int x) { return one(x + 1); }); },
       addOne},
      {"then", [one](const D& d) { return base::then(one(0), d); }, same},
  };
}

template <class D>
void checkDeepLayers(const std::vector<Layer<D>>& rows, const D& start) {
  const auto contents = [](const D& d) {
    V out;
    for (int x : base::toList(d)) out.push_back(x);
    return out;
  };
  for (const auto& row : rows) {
    D d = start;
    V model = contents(start);
    for (int i = 0; i < layers; ++i) d = row.step(d);
    for (int i = 0; i < layers; ++i) model = row.model(std::move(model));
    EXPECT_EQ(contents(d), model) << row.name;
  }
}

TEST(HolmcatNesting, DeepLayersReadEveryElementWithConstantStack) {
  checkDeepLayers(layersOf<H>(), DL::fromList({1, 2, 3}));
}

TEST(HolmcatNesting, DeepNonEmptyLayersReadEveryElementWithConstantStack) {
  auto rows = layersOf<N>();
  rows.push_back({"as", [](const N& n) { return base::as(7, n); }, sevens});
  checkDeepLayers(rows, NE::fromList(base::List<int>{1, 2, 3}));
}

}  // namespace
