// The proleptic Julian calendar and the dates of Easter, over unbounded years.
//
// Julian dates use the same clip rule as the Gregorian constructors (month to 1..12, day to
// the month's length; every fourth year is a leap year). gregorianEaster follows the
// Gregorian computus; orthodoxEaster the Julian one, given as a Day (so as a Gregorian date
// when shown).
#pragma once

#include <optional>

#include "qxbase/Calendar/Day.hpp"

namespace base {

bool isJulianLeapYear(const Year& y);
DayOfMonth julianMonthLength(const Year& y, MonthOfYear m);
YearMonthDay toJulian(const Day& d);
Day fromJulian(const Year& y, MonthOfYear m, DayOfMonth d);
std::optional<Day> fromJulianValid(const Year& y, MonthOfYear m, DayOfMonth d);

// The first Sunday after the day (a Sunday gives the next one).
Day sundayAfter(const Day& d);
Day gregorianEaster(const Year& y);
Day orthodoxEaster(const Year& y);

}  // namespace base
