// expect: a HashMap or HashSet key type needs a base::Hashable specialisation
// A key type with only std::hash: the map hashes through base::Hashable, and the first error
// names what is missing.
#include <cstddef>
#include <functional>

#include "Data/HashSet.hpp"

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

template <>
struct std::hash<Point> {
  std::size_t operator()(const Point& p) const noexcept {
    return static_cast<std::size_t>(p.x) * 31 + static_cast<std::size_t>(p.y);
  }
};

bool value() {
  const auto s = Data::HashSet::fromList<Point>({{1, 2}, {3, 4}});
  return Data::HashSet::member(Point{1, 2}, s);
}
