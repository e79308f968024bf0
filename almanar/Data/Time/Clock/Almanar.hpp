// Lengths of time, UTC times and universal time (pure values; no clock is read).
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Clock.hpp"

namespace Data::Time::Clock::Almanar {

using base::addUTCTime;
using base::DiffTime;
using base::diffUTCTime;
using base::nominalDay;
using base::NominalDiffTime;
using base::picosecondsPerSecond;
using base::picosecondsToDiffTime;
using base::secondsToDiffTime;
using base::secondsToNominalDiffTime;
using base::UniversalTime;
using base::UTCTime;

}  // namespace Data::Time::Clock::Almanar
