// Times of day, local times and fixed-offset zones (the local zone is never read).
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/LocalTime.hpp"

namespace Data::Time::LocalTime::Almanar {

using base::hoursToTimeZone;
using base::LocalTime;
using base::localTimeToUT1;
using base::localTimeToUTC;
using base::localToUTCTimeOfDay;
using base::makeTimeOfDayValid;
using base::midday;
using base::midnight;
using base::minutesToTimeZone;
using base::TimeOfDay;
using base::timeOfDayToTime;
using base::timeToTimeOfDay;
using base::TimeZone;
using base::timeZoneOffsetString;
using base::ut1ToLocalTime;
using base::utc;
using base::utcToLocalTime;
using base::utcToLocalTimeOfDay;

}  // namespace Data::Time::LocalTime::Almanar
