// Ordinal dates: year and day of year.
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Day.hpp"

namespace Data::Time::Calendar::OrdinalDate::Almanar {

using base::fromOrdinalDate;
using base::fromOrdinalDateValid;
using base::isLeapYear;
using base::toOrdinalDate;

}  // namespace Data::Time::Calendar::OrdinalDate::Almanar
