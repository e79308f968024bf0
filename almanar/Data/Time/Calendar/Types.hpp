// The number types of calendar fields: years, months of year, days of month and of year.
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Day.hpp"

namespace Data::Time::Calendar::Types {

using base::DayOfMonth;
using base::DayOfYear;
using base::MonthOfYear;
using base::Year;

}  // namespace Data::Time::Calendar::Types
