// Hashing with salt for the calendar and clock types of qxbase/Calendar, so that days, months,
// quarters, clock times, lengths of time, zones and locales can be keys of hash maps and sets,
// std::unordered_map included (std::hash comes with the tables, qxbase/Interop.hpp). Every
// almanar header that brings a calendar or clock type includes this one.
//
// Each step below takes the hash of the step before it as its salt:
//   Day, Month, Quarter     the Integer hash of the count
//   UniversalTime           Integer hashes of the Modified Julian Date's numerator, then
//                           denominator
//   DiffTime, NominalDiffTime  the length in seconds as a reduced fraction: Integer hashes of
//                           its numerator, then denominator (1.5 s hashes 3, then 2)
//   UTCTime                 the day count, then numerator and denominator of the time since
//                           midnight, as for DiffTime
//   TimeZone                mix the minutes, mix the flag (0 or 1), then the name's string hash
//   TimeOfDay               mix the hour, mix the minute, then the Integer hash of the
//                           seconds' picosecond count
//   LocalTime               the day count, then hour, minute and picosecond count as above
//   TimeLocale              the sequence hashes of the week day pairs and month pairs, the
//                           string hashes of the two markers and four layouts, then the
//                           sequence hash of the known zones
// A string hash mixes each code point of the UTF-8 name in order, then the number of code
// points (a byte that is not UTF-8 counts as U+FFFD); a pair hashes its first component, then
// its second; a sequence hashes each element, then mixes the number of elements.
// DayOfWeek (Monday 1 to Sunday 7) and QuarterOfYear (1 to 4) are enumerations whose number
// base's enumeration hashing already mixes; they need nothing here.
#pragma once

#include <cstdint>

#include "qxbase/Calendar/Clock.hpp"
#include "qxbase/Calendar/Day.hpp"
#include "qxbase/Calendar/LocalTime.hpp"
#include "qxbase/Calendar/Locale.hpp"
#include "qxbase/Hash.hpp"

namespace base {

#define QX_ALMANAR_HASHABLE(T)                                    \
  template <>                                                     \
  struct Hashable<T> {                                            \
    static std::int64_t hashWithSalt(std::int64_t s, const T& x); \
  }

QX_ALMANAR_HASHABLE(Day);
QX_ALMANAR_HASHABLE(Month);
QX_ALMANAR_HASHABLE(Quarter);
QX_ALMANAR_HASHABLE(UniversalTime);
QX_ALMANAR_HASHABLE(DiffTime);
QX_ALMANAR_HASHABLE(NominalDiffTime);
QX_ALMANAR_HASHABLE(UTCTime);
QX_ALMANAR_HASHABLE(TimeZone);
QX_ALMANAR_HASHABLE(TimeOfDay);
QX_ALMANAR_HASHABLE(LocalTime);
QX_ALMANAR_HASHABLE(TimeLocale);

#undef QX_ALMANAR_HASHABLE

}  // namespace base

namespace Data::Time::Orphans {

// The string hash of a UTF-8 name: each code point, then the count.
std::int64_t hashNameWithSalt(std::int64_t salt, std::string_view utf8);

}  // namespace Data::Time::Orphans
