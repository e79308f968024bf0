/*
 * Supplies the built-in English locale and the record-style text of a TimeLocale. The locale is
 * one shared constant, whose tables the time parser searches by position. The text form wraps each
 * zone in a small view type, so that zones inside the record print field by field.
 */
#include "qxbase/Calendar/Locale.hpp"
#include "qxbase/NoDestroy.hpp"

namespace base {

const TimeLocale& defaultTimeLocale() {
  // Built on the first call and shared by later ones. The initialisers go by position, and the
  // four layouts are all plain strings, so a swapped pair would still compile. The order of the
  // names matters as well: the parser takes index 0 as Sunday and turns a month's index plus 1
  // into its number. "UTC" is not in the zone list; the parser accepts that name by itself.
  static const base::NoDestroy<TimeLocale> locale(
      TimeLocale{{{"Sunday", "Sun"},
                  {"Monday", "Mon"},
                  {"Tuesday", "Tue"},
                  {"Wednesday", "Wed"},
                  {"Thursday", "Thu"},
                  {"Friday", "Fri"},
                  {"Saturday", "Sat"}},
                 {{"January", "Jan"},
                  {"February", "Feb"},
                  {"March", "Mar"},
                  {"April", "Apr"},
                  {"May", "May"},
                  {"June", "Jun"},
                  {"July", "Jul"},
                  {"August", "Aug"},
                  {"September", "Sep"},
                  {"October", "Oct"},
                  {"November", "Nov"},
                  {"December", "Dec"}},
                 {"AM", "PM"},
                 "%a %b %e %H:%M:%S %Z %Y",
                 "%m/%d/%y",
                 "%H:%M:%S",
                 "%I:%M:%S %p",
                 {TimeZone{0, false, "UT"}, TimeZone{0, false, "GMT"},
                  TimeZone{-5 * 60, false, "EST"}, TimeZone{-4 * 60, true, "EDT"},
                  TimeZone{-6 * 60, false, "CST"}, TimeZone{-5 * 60, true, "CDT"},
                  TimeZone{-7 * 60, false, "MST"}, TimeZone{-6 * 60, true, "MDT"},
                  TimeZone{-8 * 60, false, "PST"}, TimeZone{-7 * 60, true, "PDT"}}});
  return *locale;
}

namespace {
// Holds a reference, so the zone must outlive the record.
struct ZoneRecord {
  const TimeZone& z;
};
}  // namespace

// Declared ahead of the TimeLocale text below, which needs it to show its vector of records.
template <>
struct Show<ZoneRecord> : ShowDefaults<ZoneRecord> {
  static void showsPrec(int d, const ZoneRecord& x, std::string& out) {
    showRecord(d, out, "TimeZone", showField("timeZoneMinutes", x.z.timeZoneMinutes),
               showField("timeZoneSummerOnly", x.z.timeZoneSummerOnly),
               showField("timeZoneName", x.z.timeZoneName));
  }
};

void Show<TimeLocale>::showsPrec(int d, const TimeLocale& x, std::string& out) {
  // Zones inside the record keep their fields visible, unlike a lone zone's short form.
  std::vector<ZoneRecord> zones;
  zones.reserve(x.knownTimeZones.size());
  // The records point into x.knownTimeZones, which stays unchanged until showRecord has finished.
  for (const TimeZone& z : x.knownTimeZones) zones.push_back(ZoneRecord{z});
  showRecord(d, out, "TimeLocale", showField("wDays", x.wDays), showField("months", x.months),
             showField("amPm", x.amPm), showField("dateTimeFmt", x.dateTimeFmt),
             showField("dateFmt", x.dateFmt), showField("timeFmt", x.timeFmt),
             showField("time12Fmt", x.time12Fmt), showField("knownTimeZones", zones));
}

}  // namespace base
