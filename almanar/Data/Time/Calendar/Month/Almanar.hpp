// Months as (year, month of year) and days as (month, day of month), under fixed names.
// fromYearMonth and fromMonthDay pass their arguments to base's constructors unchanged (which
// clip a month of year to 1..12 and a day to the month's length); toYearMonth and toMonthDay
// compute the views here. Both results are plain values: working them out cannot fail, so
// deferring them would show nowhere.
#pragma once

#include <utility>

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Day.hpp"

namespace Data::Time::Calendar::Month::Almanar {

using base::DayOfMonth;
using base::MonthOfYear;
using base::Year;

// The month that base::yearMonth builds from the same arguments.
base::Month fromYearMonth(const Year& y, MonthOfYear m);
// (count floor-divided by 12, remainder + 1): the count -1 is (-1, 12).
std::pair<Year, MonthOfYear> toYearMonth(const base::Month& m);
// The day that base::monthDay builds from the same arguments.
base::Day fromMonthDay(const base::Month& m, DayOfMonth d);
// The month holding the day, and the day's distance from that month's first day plus one.
std::pair<base::Month, DayOfMonth> toMonthDay(const base::Day& d);

}  // namespace Data::Time::Calendar::Month::Almanar
