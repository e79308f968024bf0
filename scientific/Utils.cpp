#include "Utils.hpp"

#include "base/Error.hpp"

namespace Utils {

// Element i is element i/2 squared for even i and element i - 1 times ten for odd i, so each
// costs one multiplication. The whole table costs a few microseconds and is built at once on
// first use rather than element by element: only the time of that first call differs.
const std::array<base::Integer, maxExpt>& expts10() {
  static const std::array<base::Integer, maxExpt> table = [] {
    std::array<base::Integer, maxExpt> t;
    t[0] = 1;
    t[1] = 10;
    for (std::size_t i = 2; i < t.size(); i += 2) {
      t[i] = t[i / 2] * t[i / 2];
      t[i + 1] = t[i] * base::Integer(10);
    }
    return t;
  }();
  return table;
}

namespace detail {
void negativeMagnitude() { base::raise("Utils.magnitude: negative exponent"); }
}  // namespace detail

}  // namespace Utils
