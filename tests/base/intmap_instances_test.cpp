// The interface tables of the integer-keyed map: the laws of mapping, folding, traversal and
// their indexed forms, equality, ordering and hashing against the (key, value) list, and the
// text form read back (its other table tests sit with the ordered map's, in
// map_instances_test.cpp).
#include <gtest/gtest.h>

#include "base/MapTablesSupport.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/ShowReadList.hpp"

namespace {

TEST(IntMapTables, Laws) { maptest::checkTables<base::IntMap<int>>(); }

}  // namespace
