// Gregorian days: the Day type, conversions to and from year, month and day, week days, months and
// quarters. Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Day.hpp"

namespace Data::Time::Calendar::Almanar {

using base::addDays;
using base::addMonths;
using base::Day;
using base::dayMonth;
using base::DayOfMonth;
using base::DayOfWeek;
using base::dayOfWeek;
using base::DayOfYear;
using base::dayQuarter;
using base::diffDays;
using base::fromGregorian;
using base::fromGregorianValid;
using base::gregorianMonthLength;
using base::isLeapYear;
using base::Month;
using base::monthDay;
using base::monthDayOf;
using base::monthFirstDay;
using base::monthLastDay;
using base::monthLength;
using base::MonthOfYear;
using base::monthOfYearQuarter;
using base::monthQuarter;
using base::monthsPerYear;
using base::Quarter;
using base::QuarterOfYear;
using base::toDayOfWeek;
using base::toGregorian;
using base::Year;
using base::yearMonth;
using base::YearMonthDay;
using base::yearMonthOf;
using base::yearQuarter;
using base::yearQuarterOf;

}  // namespace Data::Time::Calendar::Almanar
