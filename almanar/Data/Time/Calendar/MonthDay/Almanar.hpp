// Month and day of month against day of year, without building a day.
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Day.hpp"

namespace Data::Time::Calendar::MonthDay::Almanar {

using base::dayOfYearToMonthAndDay;
using base::monthAndDayToDayOfYear;
using base::monthAndDayToDayOfYearValid;

}  // namespace Data::Time::Calendar::MonthDay::Almanar
