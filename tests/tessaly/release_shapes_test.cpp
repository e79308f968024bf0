// Random deep values whose nodes are hash maps (keys spread over the trie, and keys whose
// hashes clash, so that collision nodes hold the elements) and hash sets of keys carrying an
// element, mixed with a few base kinds: dropped on a small marked stack, every element is
// freed once, where its value was dropped or later, with constant stack
// (support/ReleaseShapes.hpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Data/HashMap/Lazy.hpp"
#include "Data/HashSet.hpp"
#include "qxbase/Hash.hpp"
#include "support/Property.hpp"
#include "support/ReleaseShapes.hpp"

// A namespace of its own: the test files of a binary are compiled four to an object.
namespace tessaly_release_shapes {

namespace shapes = testsupport::shapes;
using shapes::Item;

// A key whose hash is its number modulo 3: a node's keys clash in at most three hashes.
struct Clashing {
  std::int64_t k;
  friend bool operator==(const Clashing&, const Clashing&) = default;
};

// A set element: a key that carries an element, hashed and compared by the key alone.
struct Carrying {
  std::int64_t k;
  Item item;
  friend bool operator==(const Carrying& a, const Carrying& b) { return a.k == b.k; }
};

}  // namespace tessaly_release_shapes

template <>
struct base::Hashable<tessaly_release_shapes::Clashing> {
  static std::int64_t hashWithSalt(std::int64_t s, const tessaly_release_shapes::Clashing& c) {
    return base::hashWithSalt(s, c.k % 3);
  }
  static std::int64_t hash(const tessaly_release_shapes::Clashing& c) {
    return hashWithSalt(base::defaultSalt, c);
  }
};
template <>
struct base::Hashable<tessaly_release_shapes::Carrying> {
  static std::int64_t hashWithSalt(std::int64_t s, const tessaly_release_shapes::Carrying& c) {
    return base::hashWithSalt(s, c.k);
  }
  static std::int64_t hash(const tessaly_release_shapes::Carrying& c) {
    return hashWithSalt(base::defaultSalt, c);
  }
};

namespace tessaly_release_shapes {

template <class K>
shapes::Value hashMapOf(std::vector<Item>& es) {
  std::vector<std::pair<K, Item>> pairs;
  pairs.reserve(es.size());
  for (std::size_t i = 0; i < es.size(); ++i)
    pairs.emplace_back(K{static_cast<std::int64_t>(i)}, std::move(es[i]));
  return shapes::hold(Data::HashMap::Lazy::fromList<K, Item>(std::move(pairs)));
}

std::vector<shapes::Kind> kinds() {
  return {
      {"HashMap", [](std::vector<Item>& es, shapes::Rng&) { return hashMapOf<std::int64_t>(es); }},
      {"HashMap of clashing keys",
       [](std::vector<Item>& es, shapes::Rng&) { return hashMapOf<Clashing>(es); }},
      {"HashSet",
       [](std::vector<Item>& es, shapes::Rng&) {
         std::vector<Carrying> xs;
         xs.reserve(es.size());
         for (std::size_t i = 0; i < es.size(); ++i)
           xs.push_back(Carrying{static_cast<std::int64_t>(i), std::move(es[i])});
         return shapes::hold(Data::HashSet::fromList(std::move(xs)));
       }},
      shapes::listKind(),
      shapes::deferredKind(),
      shapes::recordKind(),
  };
}

}  // namespace tessaly_release_shapes

QX_PROPERTY(ReleaseShapes, HashMapsAndSetsAreFreedOnceInPlaceWithBoundedStack) {
  testsupport::shapes::dropsInPlaceWithBoundedStack(tessaly_release_shapes::kinds());
}
