#include "Data/Scientific/Utils.hpp"

#include "qxbase/Error.hpp"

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

namespace Utils {

// The rounding digit is ds[n]; the kept digits take its carry from the right. The digits
// after the rounding digit are looked at only for an exact half after an even digit.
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
  std::vector<int> out(ds.begin(), ds.begin() + static_cast<std::ptrdiff_t>(k));
  const int x = ds[k];
  const bool evenPrev = k == 0 || ds[k - 1] % 2 == 0;
  int carry = x >= 5 ? 1 : 0;
  if (x == 5 && evenPrev) {
    bool restZero = true;
    for (std::size_t i = k + 1; i < ds.size() && restZero; ++i) restZero = ds[i] == 0;
    if (restZero) carry = 0;
  }
  for (std::size_t i = k; i-- > 0 && carry != 0;) {
    const int s = out[i] + carry;
    if (s == 10) {
      out[i] = 0;
    } else {
      out[i] = s;
      carry = 0;
    }
  }
  if (carry != 0) out.insert(out.begin(), 1);
  return {carry, std::move(out)};
}

}  // namespace Utils
