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

template <class D, class Contents>
void checkDeepLayers(const std::vector<Layer<D>>& rows, const D& start, Contents contents) {
  for (const auto& row : rows) {
    D d = start;
    V model = contents(start);
    for (int i = 0; i < layers; ++i) d = row.step(d);
    for (int i = 0; i < layers; ++i) model = row.model(std::move(model));
    EXPECT_EQ(contents(d), model) << row.name;
  }
}

TEST(HolmcatNesting, DeepLayersReadEveryElementWithConstantStack) {
  const std::vector<Layer<H>> rows = {
      {"map", [](const H& d) { return DL::map(inc, d); }, addOne},
      {"ap", [](const H& d) { return base::ap(DL::singleton(F(inc)), d); }, addOne},
      {"liftA2 first", [](const H& d) { return base::liftA2(plus, d, DL::singleton(1)); }, addOne},
      {"bind", [](const H& d) { return base::bind(d, [](int x) { return DL::singleton(x + 1); }); },
       addOne},
      {"then", [](const H& d) { return base::then(DL::singleton(0), d); }, same},
  };
  checkDeepLayers(rows, DL::fromList({1, 2, 3}), [](const H& d) {
    V out;
    for (int x : DL::toList(d)) out.push_back(x);
    return out;
  });
}

TEST(HolmcatNesting, DeepNonEmptyLayersReadEveryElementWithConstantStack) {
  const std::vector<Layer<N>> rows = {
      {"map", [](const N& n) { return NE::map(inc, n); }, addOne},
      {"ap", [](const N& n) { return base::ap(NE::singleton(F(inc)), n); }, addOne},
      {"liftA2 first", [](const N& n) { return base::liftA2(plus, n, NE::singleton(1)); }, addOne},
      {"bind", [](const N& n) { return base::bind(n, [](int x) { return NE::singleton(x + 1); }); },
       addOne},
      {"then", [](const N& n) { return base::then(NE::singleton(0), n); }, same},
      {"as", [](const N& n) { return base::as(7, n); }, sevens},
  };
  checkDeepLayers(rows, NE::fromList(base::List<int>{1, 2, 3}), [](const N& n) {
    V out;
    for (int x : NE::toList(n)) out.push_back(x);
    return out;
  });
}

}  // namespace
