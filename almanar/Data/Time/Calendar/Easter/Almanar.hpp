// The dates of Easter by the Gregorian and the Julian computus.
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Julian.hpp"

namespace Data::Time::Calendar::Easter::Almanar {

using base::gregorianEaster;
using base::orthodoxEaster;
using base::sundayAfter;

}  // namespace Data::Time::Calendar::Easter::Almanar
