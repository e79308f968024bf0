// Quarters as (year, quarter of year), under fixed names: both directions pass straight to
// base's year-and-quarter constructor and view.
#pragma once

#include <utility>

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Day.hpp"

namespace Data::Time::Calendar::Quarter::Almanar {

using base::QuarterOfYear;
using base::Year;

// The quarter that base::yearQuarter builds from the same arguments.
inline base::Quarter fromYearQuarter(const Year& y, QuarterOfYear q) {
  return base::yearQuarter(y, q);
}
// base::yearQuarterOf: (count floor-divided by 4, the remainder's quarter).
inline std::pair<Year, QuarterOfYear> toYearQuarter(const base::Quarter& q) {
  return base::yearQuarterOf(q);
}

}  // namespace Data::Time::Calendar::Quarter::Almanar
