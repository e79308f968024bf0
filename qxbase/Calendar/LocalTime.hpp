// Local time: times of day, local dates and times, and fixed-offset time zones, with the pure
// conversions between them and UTC. No zone database is linked and the local zone is never
// read: a TimeZone is a value the caller supplies.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "qxbase/Calendar/Clock.hpp"
#include "qxbase/Calendar/Day.hpp"
#include "qxbase/Fixed.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Show.hpp"

namespace base {

// Hour 0..23, minute 0..59, seconds 0 up to below 61 (60.x inside a leap second). The
// constructor does not check; makeTimeOfDayValid does.
struct TimeOfDay {
  std::int64_t todHour = 0;
  std::int64_t todMin = 0;
  Pico todSec;

  friend bool operator==(const TimeOfDay&, const TimeOfDay&) noexcept = default;
  friend std::strong_ordering operator<=>(const TimeOfDay& a, const TimeOfDay& b) noexcept {
    if (auto c = a.todHour <=> b.todHour; c != 0) return c;
    if (auto c = a.todMin <=> b.todMin; c != 0) return c;
    return a.todSec <=> b.todSec;
  }
};

inline TimeOfDay midnight() { return TimeOfDay{}; }
inline TimeOfDay midday() { return TimeOfDay{12, 0, Pico()}; }
std::optional<TimeOfDay> makeTimeOfDayValid(std::int64_t h, std::int64_t m, const Pico& s);
// The time of day of a length of time since midnight; 86400 s and beyond (a leap second)
// give hour 23, minute 59 and seconds from 60.
TimeOfDay timeToTimeOfDay(const DiffTime& t);
DiffTime timeOfDayToTime(const TimeOfDay& t);

struct LocalTime {
  Day localDay;
  TimeOfDay localTimeOfDay;

  friend bool operator==(const LocalTime&, const LocalTime&) noexcept = default;
  friend std::strong_ordering operator<=>(const LocalTime& a, const LocalTime& b) noexcept {
    if (auto c = a.localDay <=> b.localDay; c != 0) return c;
    return a.localTimeOfDay <=> b.localTimeOfDay;
  }
};

// An offset from UTC in minutes, whether it applies in summer only, and a name (may be empty).
struct TimeZone {
  std::int64_t timeZoneMinutes = 0;
  bool timeZoneSummerOnly = false;
  std::string timeZoneName;

  friend bool operator==(const TimeZone&, const TimeZone&) = default;
  friend std::strong_ordering operator<=>(const TimeZone& a, const TimeZone& b) {
    if (auto c = a.timeZoneMinutes <=> b.timeZoneMinutes; c != 0) return c;
    if (auto c = a.timeZoneSummerOnly <=> b.timeZoneSummerOnly; c != 0) return c;
    return a.timeZoneName.compare(b.timeZoneName) <=> 0;
  }
};

// Offset 0, named "UTC".
TimeZone utc();
TimeZone minutesToTimeZone(std::int64_t m);
TimeZone hoursToTimeZone(std::int64_t h);
// "+HHMM" or "-HHMM" (the hours wider when they need to be).
std::string timeZoneOffsetString(const TimeZone& z);

// A time of day shifted by a zone's offset, with the number of days it moved (-1, 0 or 1 for
// offsets under a day).
std::pair<std::int64_t, TimeOfDay> utcToLocalTimeOfDay(const TimeZone& z, const TimeOfDay& t);
std::pair<std::int64_t, TimeOfDay> localToUTCTimeOfDay(const TimeZone& z, const TimeOfDay& t);
LocalTime utcToLocalTime(const TimeZone& z, const UTCTime& t);
UTCTime localTimeToUTC(const TimeZone& z, const LocalTime& t);
// Universal time as local mean time at a longitude in degrees east, and back.
LocalTime ut1ToLocalTime(const Rational& longitude, const UniversalTime& t);
UniversalTime localTimeToUT1(const Rational& longitude, const LocalTime& t);

// Text forms: TimeOfDay "09:05:03.5", LocalTime "2024-03-07 09:05:03.5", TimeZone its name,
// or its offset string when the name is empty.
template <>
struct Show<TimeOfDay> : ShowDefaults<TimeOfDay> {
  static void showsPrec(int d, const TimeOfDay& x, std::string& out);
};
template <>
struct Show<LocalTime> : ShowDefaults<LocalTime> {
  static void showsPrec(int d, const LocalTime& x, std::string& out);
};
template <>
struct Show<TimeZone> : ShowDefaults<TimeZone> {
  static void showsPrec(int d, const TimeZone& x, std::string& out);
};

// The C++ spellings of their tables (qxbase/Interop.hpp): operator<< and fmt of the text forms;
// std::hash where almanar's hashing tables are included (Data/Time/Orphans.hpp).
template <>
inline constexpr bool enableInterop<TimeOfDay> = true;
template <>
inline constexpr bool enableInterop<LocalTime> = true;
template <>
inline constexpr bool enableInterop<TimeZone> = true;

}  // namespace base
