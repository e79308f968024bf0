// Calendar days, clock times and local times: everything of the calendar and clock modules
// under one name. Holds no code.
#pragma once

#include "Data/Time/Calendar/Almanar.hpp"
#include "Data/Time/Clock/Almanar.hpp"
#include "Data/Time/LocalTime/Almanar.hpp"

namespace Data::Time::Almanar {

using base::addDays;
using base::addMonths;
using base::addUTCTime;
using base::Day;
using base::dayMonth;
using base::DayOfMonth;
using base::DayOfWeek;
using base::dayOfWeek;
using base::DayOfYear;
using base::dayQuarter;
using base::diffDays;
using base::DiffTime;
using base::diffUTCTime;
using base::fromGregorian;
using base::fromGregorianValid;
using base::gregorianMonthLength;
using base::hoursToTimeZone;
using base::isLeapYear;
using base::LocalTime;
using base::localTimeToUT1;
using base::localTimeToUTC;
using base::localToUTCTimeOfDay;
using base::makeTimeOfDayValid;
using base::midday;
using base::midnight;
using base::minutesToTimeZone;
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
using base::nominalDay;
using base::NominalDiffTime;
using base::picosecondsPerSecond;
using base::picosecondsToDiffTime;
using base::Quarter;
using base::QuarterOfYear;
using base::secondsToDiffTime;
using base::secondsToNominalDiffTime;
using base::TimeOfDay;
using base::timeOfDayToTime;
using base::timeToTimeOfDay;
using base::TimeZone;
using base::timeZoneOffsetString;
using base::toDayOfWeek;
using base::toGregorian;
using base::UniversalTime;
using base::ut1ToLocalTime;
using base::utc;
using base::UTCTime;
using base::utcToLocalTime;
using base::utcToLocalTimeOfDay;
using base::Year;
using base::yearMonth;
using base::YearMonthDay;
using base::yearMonthOf;
using base::yearQuarter;
using base::yearQuarterOf;

}  // namespace Data::Time::Almanar
