// The proleptic Julian calendar.
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Julian.hpp"

namespace Data::Time::Calendar::Julian::Almanar {

using base::fromJulian;
using base::fromJulianValid;
using base::isJulianLeapYear;
using base::julianMonthLength;
using base::toJulian;

}  // namespace Data::Time::Calendar::Julian::Almanar
