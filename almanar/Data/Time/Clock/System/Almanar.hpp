// System time as seconds and nanoseconds (no clock is read).
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Clock.hpp"

namespace Data::Time::Clock::System::Almanar {

using base::SystemTime;
using base::systemToUTCTime;
using base::utcToSystemTime;

}  // namespace Data::Time::Clock::System::Almanar
