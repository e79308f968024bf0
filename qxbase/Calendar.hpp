// The calendar and clock layer: Gregorian days, months and quarters over unbounded years;
// lengths of time, UTC, universal, POSIX, system and TAI times; times of day, local times and
// fixed-offset zones; locales; and reading times by a format. Pure values and conversions:
// nothing here reads the clock, the local zone or a zone database.
#pragma once

#include "qxbase/Calendar/Clock.hpp"
#include "qxbase/Calendar/Day.hpp"
#include "qxbase/Calendar/LocalTime.hpp"
#include "qxbase/Calendar/Locale.hpp"
#include "qxbase/Calendar/Parse.hpp"
#include "qxbase/Calendar/Julian.hpp"
