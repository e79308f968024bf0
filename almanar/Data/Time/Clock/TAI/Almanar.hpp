// TAI times and their conversion through a caller-supplied leap second table (none is built in).
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Clock.hpp"

namespace Data::Time::Clock::TAI::Almanar {

using base::AbsoluteTime;
using base::addAbsoluteTime;
using base::diffAbsoluteTime;
using base::LeapSecondMap;
using base::taiEpoch;
using base::taiToUTCTime;
using base::utcToTAITime;

}  // namespace Data::Time::Clock::TAI::Almanar
