// expect: a HashMap or HashSet key type needs a base::Hashable specialisation
// A key of a std type holding a type without a hashing table (an optional Point) has no
// hashing table itself: the map refuses it at its key check, as any key without one, rather
// than failing inside the hashing of optional values.
#include <optional>

#include "Data/HashMap/Lazy.hpp"

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

bool value() {
  namespace M = Data::HashMap::Lazy;
  const auto m =
      M::insert(std::optional<Point>(Point{1, 2}), 3, M::HashMap<std::optional<Point>, int>());
  return M::member(std::optional<Point>(), m);
}
