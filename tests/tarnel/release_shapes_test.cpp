// Random deep values whose nodes are fixed points (a chain of one to three layers, each
// holding some of the elements and the next layer, now and then a layer left deferred),
// mixed with a few base kinds: dropped on a small marked stack, every element is freed once,
// where its value was dropped or later, with constant stack (support/ReleaseShapes.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "Tarnel.hpp"
#include "qxbase/Types.hpp"
#include "support/Property.hpp"
#include "support/ReleaseShapes.hpp"

// A namespace of its own: the test files of a binary are compiled four to an object.
namespace tarnel_release_shapes {

namespace shapes = testsupport::shapes;
using shapes::Item;

// A layer: some elements, and the layers below.
template <class R>
struct ItemsF {
  std::vector<Item> items;
  std::vector<R> below;
};
using Layers = Tarnel::Fix<ItemsF<base::Hole>>;
using Layer = ItemsF<Layers>;

std::vector<shapes::Kind> kinds() {
  return {
      {"Fix",
       [](std::vector<Item>& es, shapes::Rng& rng) {
         const std::size_t parts = 1 + rng() % 3;
         std::vector<std::size_t> at{0};
         for (std::size_t i = 1; i < parts; ++i) at.push_back(rng() % (es.size() + 1));
         std::sort(at.begin(), at.end());
         at.push_back(es.size());
         std::vector<Layers> below;
         for (std::size_t k = at.size() - 1; k-- > 0;) {
           Layer layer{std::vector<Item>(
                           std::make_move_iterator(es.begin() + static_cast<long>(at[k])),
                           std::make_move_iterator(es.begin() + static_cast<long>(at[k + 1]))),
                       std::move(below)};
           below.clear();
           if (rng() % 4 == 0)
             below.push_back(Layers::defer([l = std::move(layer)] { return l; }));
           else
             below.emplace_back(std::move(layer));
         }
         return shapes::hold(std::move(below.front()));
       }},
      shapes::listKind(),
      shapes::deferredKind(),
      shapes::recordKind(),
  };
}

}  // namespace tarnel_release_shapes

QX_PROPERTY(ReleaseShapes, FixedPointsAreFreedOnceInPlaceWithBoundedStack) {
  testsupport::shapes::dropsInPlaceWithBoundedStack(tarnel_release_shapes::kinds());
}
