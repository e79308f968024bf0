// The string and vector instantiations that DrawnTypes.hpp declares, compiled once for all test
// files.
#include "support/DrawnTypes.hpp"

QX_DRAWN_SEQUENCES(QX_DRAWN_DEFINE_TYPE)
QX_DRAWN_CONTAINERS(QX_DRAWN_DEFINE_CONTAINER)
