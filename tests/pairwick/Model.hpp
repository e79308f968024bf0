// The model of positional alignment over std::vector: one element per position of the longer
// input, These where both have one, This or That beyond the shorter one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "qxbase/These.hpp"

namespace pairwick_test {

inline std::vector<base::These<int, int>> modelAlign(const std::vector<int>& xs,
                                                     const std::vector<int>& ys) {
  using T = base::These<int, int>;
  std::vector<T> out;
  for (std::size_t i = 0; i < std::max(xs.size(), ys.size()); ++i) {
    if (i < xs.size() && i < ys.size())
      out.emplace_back(xs[i], ys[i]);
    else if (i < xs.size())
      out.emplace_back(base::This(xs[i]));
    else
      out.emplace_back(base::That(ys[i]));
  }
  return out;
}

}  // namespace pairwick_test
