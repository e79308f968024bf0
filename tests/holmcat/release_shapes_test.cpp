// Random deep values whose nodes are sequences (built by appends of random shape, by cons
// and snoc, and from lists), mixed with a few base kinds: dropped on a small marked stack,
// every element is freed once, where its value was dropped or later, with constant stack
// (support/ReleaseShapes.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "Data/Holmcat.hpp"
#include "qxbase/List.hpp"
#include "support/Property.hpp"
#include "support/ReleaseShapes.hpp"

// A namespace of its own: the test files of a binary are compiled four to an object.
namespace holmcat_release_shapes {

namespace shapes = testsupport::shapes;
namespace DL = Data::Holmcat;
using shapes::Item;
using H = DL::Holmcat<Item>;

// The elements [from, to) as a sequence: a run of snocs or of conses, a list, or the append
// of two parts split near the middle (so that the building recurses only logarithmically
// deep: it runs on the small stack whose use is measured).
H sequenceOf(std::vector<Item>& es, std::size_t from, std::size_t to, shapes::Rng& rng) {
  const std::size_t n = to - from;
  if (n == 0) return DL::empty<Item>();
  if (n == 1) return DL::singleton(std::move(es[from]));
  switch (rng() % 4) {
    case 0: {
      H h = DL::empty<Item>();
      for (std::size_t i = from; i < to; ++i) h = DL::snoc(std::move(h), std::move(es[i]));
      return h;
    }
    case 1: {
      H h = DL::empty<Item>();
      for (std::size_t i = to; i > from; --i) h = DL::cons(std::move(es[i - 1]), h);
      return h;
    }
    case 2: {
      base::List<Item> l;
      for (std::size_t i = to; i > from; --i)
        l = base::List<Item>::cons(std::move(es[i - 1]), std::move(l));
      return DL::fromList(std::move(l));
    }
    default: {
      const std::size_t mid = from + n / 4 + rng() % (n / 2 + 1);
      H a = sequenceOf(es, from, std::max(mid, from + 1), rng);
      return DL::append(std::move(a), sequenceOf(es, std::max(mid, from + 1), to, rng));
    }
  }
}

std::vector<shapes::Kind> kinds() {
  return {
      {"Holmcat", [](std::vector<Item>& es,
                     shapes::Rng& rng) { return shapes::hold(sequenceOf(es, 0, es.size(), rng)); }},
      shapes::listKind(),
      shapes::deferredKind(),
      shapes::recordKind(),
  };
}

}  // namespace holmcat_release_shapes

QX_PROPERTY(ReleaseShapes, SequencesAreFreedOnceInPlaceWithBoundedStack) {
  testsupport::shapes::dropsInPlaceWithBoundedStack(holmcat_release_shapes::kinds());
}
