#include "Data/Scientific/Utils.hpp"

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace Utils {

// Element i is element i/2 squared for even i and element i - 1 times ten for odd i, so each
// costs one multiplication. The whole table costs a few microseconds and is built at once on
// first use rather than element by element: only the time of that first call differs.
const std::array<base::Integer, maxExpt>& expts10() {
  static const base::NoDestroy<std::array<base::Integer, maxExpt>> table([] {
    std::array<base::Integer, maxExpt> t;
    t[0] = 1;
    t[1] = 10;
    for (std::size_t i = 2; i < t.size(); i += 2) {
      t[i] = t[i / 2] * t[i / 2];
      t[i + 1] = t[i] * base::Integer(10);
    }
    return t;
  }());
  return *table;
}

namespace detail {
void negativeMagnitude() { base::raise("Utils.magnitude: negative exponent"); }
}  // namespace detail

}  // namespace Utils

namespace Utils {

// The rounding digit is ds[n]; the kept digits take its carry from the right.
std::pair<int, std::vector<int>> roundTo(std::int64_t n, const std::vector<int>& ds) {
  if (n < 0) return {0, ds};
  const auto size = static_cast<std::uint64_t>(ds.size());
  const auto keep = static_cast<std::uint64_t>(n);
  if (keep >= size) {
    std::vector<int> out(ds);
    out.resize(static_cast<std::size_t>(keep), 0);
    return {0, std::move(out)};
  }
  const auto k = static_cast<std::size_t>(keep);
  std::vector<int> out(k);
  const int carry = detail::roundKept(ds.data(), ds.size(), k, out.data(), 0);
  if (carry != 0) out.insert(out.begin(), 1);
  return {carry, std::move(out)};
}

}  // namespace Utils
