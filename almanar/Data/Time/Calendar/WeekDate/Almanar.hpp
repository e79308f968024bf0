// ISO 8601 week dates and week days.
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Day.hpp"

namespace Data::Time::Calendar::WeekDate::Almanar {

using base::DayOfWeek;
using base::dayOfWeek;
using base::fromWeekDateValid;
using base::toWeekDate;
using base::WeekDate;

}  // namespace Data::Time::Calendar::WeekDate::Almanar
