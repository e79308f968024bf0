// The calendar and clock layer: Gregorian days, months and quarters over unbounded years;
// lengths of time, UTC, universal, POSIX, system and TAI times; times of day, local times and
// fixed-offset zones; locales; and reading times by a format. Pure values and conversions:
// nothing here reads the clock, the local zone or a zone database.
#pragma once

#include "base/Calendar/Clock.hpp"
#include "base/Calendar/Day.hpp"
#include "base/Calendar/LocalTime.hpp"
#include "base/Calendar/Locale.hpp"
#include "base/Calendar/Parse.hpp"
#include "base/Calendar/Julian.hpp"
