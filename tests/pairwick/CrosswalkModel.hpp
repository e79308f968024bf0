// Rows of ints as a list of lists and back, and the transpose model that crosswalk into lists
// follows. Compiled once, in CrosswalkModel.cpp.
#pragma once

#include <vector>

#include "qxbase/List.hpp"

namespace pairwick_test {

base::List<base::List<int>> rows(const std::vector<std::vector<int>>& rs);
std::vector<std::vector<int>> plain(const base::List<base::List<int>>& xs);

// Column i holds, in row order, the i-th element of every row that reaches i.
std::vector<std::vector<int>> transposeModel(const std::vector<std::vector<int>>& rs);

}  // namespace pairwick_test
