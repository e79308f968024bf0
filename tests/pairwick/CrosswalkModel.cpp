/*
 * Converts rows of ints between plain vectors and base::List, and transposes plain rows without
 * using the list type.
 */
#include "pairwick/CrosswalkModel.hpp"

#include <cstddef>

namespace pairwick_test {

using LI = base::List<int>;

base::List<LI> rows(const std::vector<std::vector<int>>& rs) {
  std::vector<LI> out;
  for (const auto& r : rs) out.push_back(LI::fromVector(r));
  return base::List<LI>::fromVector(out);
}

std::vector<std::vector<int>> plain(const base::List<LI>& xs) {
  std::vector<std::vector<int>> out;
  for (const auto& x : xs) out.push_back(x.toVector());
  return out;
}

std::vector<std::vector<int>> transposeModel(const std::vector<std::vector<int>>& rs) {
  std::vector<std::vector<int>> out;
  for (const auto& r : rs)
    for (std::size_t i = 0; i < r.size(); ++i) {
      // A row reaching further opens the column; {{1}, {2, 3}} gives {{1, 2}, {3}}, with no gap
      // for the short row.
      if (out.size() <= i) out.resize(i + 1);
      out[i].push_back(r[i]);
    }
  return out;
}

}  // namespace pairwick_test
