// POSIX time: seconds since 1970 without leap seconds (no clock is read).
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Clock.hpp"

namespace Data::Time::Clock::POSIX::Almanar {

using base::posixDayLength;
using base::posixSecondsToUTCTime;
using base::POSIXTime;
using base::utcTimeToPOSIXSeconds;

}  // namespace Data::Time::Clock::POSIX::Almanar
