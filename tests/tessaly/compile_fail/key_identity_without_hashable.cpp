// expect: a HashMap or HashSet key type needs a base::Hashable specialisation
// A key of a wrapper holding a type without a hashing table (an Identity of a Point) has no
// hashing table itself: the map refuses it at its key check, as any key without one, rather
// than failing inside the hashing of the wrapper.
#include "Data/HashMap/Lazy.hpp"
#include "qxbase/Identity.hpp"

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

bool value() {
  namespace M = Data::HashMap::Lazy;
  using Key = base::Identity<Point>;
  const auto m = M::insert(Key{Point{1, 2}}, 3, M::HashMap<Key, int>());
  return M::member(Key{Point{3, 4}}, m);
}
