// The scalar instantiations that DrawnTypes.hpp declares, compiled once for all test files.
#include "support/DrawnTypes.hpp"

QX_DRAWN_SCALARS(QX_DRAWN_DEFINE_TYPE)
QX_DRAWN_RANGES(QX_DRAWN_DEFINE_RANGE)
QX_DRAWN_RECORDING()
