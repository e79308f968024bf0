// The trees of ints the Tree tests build: leaves and nodes written out, and random small trees.
#pragma once

#include <rapidcheck.h>

#include <initializer_list>

#include "qxbase/List.hpp"
#include "qxbase/Tree.hpp"

namespace treesamples {

using T = base::Tree<int>;

inline T leaf(int x) { return T(x); }
inline T node(int x, std::initializer_list<T> kids) { return T(x, base::List<T>(kids)); }

// Random small trees: node i (i > 0) hangs under a node drawn from 0 .. i-1. Compiled once, in
// TreeSamples.cpp.
rc::Gen<T> genTree();

}  // namespace treesamples
