// Random deep values whose nodes are lists, mixed with a few base kinds: dropped on a small
// marked stack, every element is freed once, where its value was dropped or later, with
// constant stack (support/ReleaseShapes.hpp).
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "Rigget.hpp"
#include "support/Property.hpp"
#include "support/ReleaseShapes.hpp"

// A namespace of its own: the test files of a binary are compiled four to an object.
namespace rigget_release_shapes {

namespace shapes = testsupport::shapes;
using shapes::Item;

std::vector<shapes::Kind> kinds() {
  return {
      {"Rigget.List",
       [](std::vector<Item>& es, shapes::Rng&) {
         Rigget::List<Item> l;
         for (std::size_t i = es.size(); i > 0; --i)
           l = Rigget::Cons(std::move(es[i - 1]), std::move(l));
         return shapes::hold(std::move(l));
       }},
      shapes::listKind(),
      shapes::deferredKind(),
      shapes::recordKind(),
  };
}

}  // namespace rigget_release_shapes

QX_PROPERTY(ReleaseShapes, ListsAreFreedOnceInPlaceWithBoundedStack) {
  testsupport::shapes::dropsInPlaceWithBoundedStack(rigget_release_shapes::kinds());
}
