// The names and layouts that time parsing and rendering take from a locale, and the default
// English locale. A TimeLocale is a plain value: nothing reads the process's locale.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qxbase/Calendar/LocalTime.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Show.hpp"

namespace base {

struct TimeLocale {
  // Full and short week day names, Sunday first.
  std::vector<std::pair<std::string, std::string>> wDays;
  // Full and short month names, January first.
  std::vector<std::pair<std::string, std::string>> months;
  // The before-noon and after-noon markers.
  std::pair<std::string, std::string> amPm;
  // Layouts of a date and time, a date, a time and a twelve-hour time (the %c, %x, %X and %r
  // directives).
  std::string dateTimeFmt;
  std::string dateFmt;
  std::string timeFmt;
  std::string time12Fmt;
  // The zones %Z knows by name.
  std::vector<TimeZone> knownTimeZones;

  friend bool operator==(const TimeLocale&, const TimeLocale&) = default;
};

// English names; "AM" and "PM"; the layouts "%a %b %e %H:%M:%S %Z %Y", "%m/%d/%y", "%H:%M:%S"
// and "%I:%M:%S %p"; and the zones UT and GMT (+0000), EST (-0500), EDT (-0400, summer),
// CST (-0600), CDT (-0500, summer), MST (-0700), MDT (-0600, summer), PST (-0800) and
// PDT (-0700, summer).
const TimeLocale& defaultTimeLocale();

template <>
struct Show<TimeLocale> : ShowDefaults<TimeLocale> {
  static void showsPrec(int d, const TimeLocale& x, std::string& out);
};

// The C++ spellings of its tables (qxbase/Interop.hpp): operator<< and fmt of the text form;
// std::hash where almanar's hashing tables are included (Data/Time/Orphans.hpp).
template <>
inline constexpr bool enableInterop<TimeLocale> = true;

}  // namespace base
