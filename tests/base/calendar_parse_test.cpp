// Reading times by a format: the directive set as a table, the three entry points, agreement
// with the date library's parse on random English dates, times and zones, and random formats
// and inputs that must never crash it.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdio>

#include "qxbase/Calendar/Parse.hpp"
#include "support/Draws.hpp"
#include "support/Failures.hpp"
#include "support/Property.hpp"

#if __has_include(<date/date.h>)
#include <date/date.h>

#include <sstream>
// Without the date library's header this stays undefined, and the name arrays and the comparison
// property further down drop out together.
#define QX_HAVE_DATE 1
#endif

namespace {

using base::Day;
using base::LocalTime;
using base::TimeOfDay;
using base::TimeZone;
using base::UTCTime;

// One shared English locale, so that the tests differ in format and input alone; a test that needs
// other names copies it and changes the copy.
const base::TimeLocale& en() { return base::defaultTimeLocale(); }

template <class T>
std::string parsed(std::string_view fmt, std::string_view input, bool ws = false) {
  auto r = base::parseTimeM<T>(ws, en(), fmt, input);
  return r ? base::show(*r) : "<none>";
}

TEST(CalendarParse, Days) {
  struct Case {
    const char* fmt;
    const char* input;
    const char* want;
  };
  // Parts that a format leaves out fall back to 1970-01-01: "%j" on "32" is the 32nd day of 1970,
  // 1 February, and an empty format gives the default day itself. Two-digit years split at 69, so
  // 68 is 2068 and 69 is 1969, unless %C supplies the century. "%C" on "-3" alone gives -3 * 100 +
  // 0, the year -300.
  const Case cases[] = {
      {"%Y-%m-%d", "2024-03-07", "2024-03-07"},
      {"%F", "2024-3-7", "2024-03-07"},
      {"%d %b %Y", "7 mar 2024", "2024-03-07"},
      {"%d %B %Y", "07 SEPTEMBER 2024", "2024-09-07"},
      {"%d %h %Y", "07 Sep 2024", "2024-09-07"},
      {"%A, %B %e, %Y", "Thursday, March  7, 2024", "2024-03-07"},
      {"%a %d.%m.%Y", "thu 07.03.2024", "2024-03-07"},
      {"%A, %B %e, %Y", "Friday, March  7, 2024", "<none>"},  // week day disagrees
      {"%u %F", "4 2024-03-07", "2024-03-07"},
      {"%w %F", "4 2024-03-07", "2024-03-07"},
      {"%w %F", "0 2024-03-10", "2024-03-10"},
      {"%u %F", "0 2024-03-10", "<none>"},
      {"%j %Y", "366 2024", "2024-12-31"},
      {"%j %Y", "366 2023", "<none>"},
      {"%j", "32", "1970-02-01"},
      {"%y", "68", "2068-01-01"},
      {"%y", "69", "1969-01-01"},
      {"%C%y", "1905", "1905-01-01"},
      {"%C", "-3", "-0300-01-01"},
      {"%D", "03/07/24", "2024-03-07"},
      {"%x", "03/07/24", "2024-03-07"},
      {"%Y-%m-%d", "-0044-03-15", "-0044-03-15"},
      {"%Y-%m-%d", "+2024-03-07", "2024-03-07"},
      {"%Y-%m-%d", "123456789012345678901234567890-01-01", "123456789012345678901234567890-01-01"},
      {"%4Y%m%d", "20240307", "2024-03-07"},
      {"%Y%m%d", "20240307", "<none>"},  // the year takes every digit
      {"%Y-%m-%d", "2024-13-01", "<none>"},
      {"%Y-%m-%d", "2023-02-29", "<none>"},  // no clipping when reading
      {"%Y-%m-%d", "2024-02-29", "2024-02-29"},
      {"%Y-%m-%d", "2024-03-07x", "<none>"},
      {"%Y-%m-%d", "2024-03-", "<none>"},
      {"%Y-%m-%d", "-", "<none>"},
      {"%Y", "", "<none>"},
      {"", "", "1970-01-01"},
      {"%%%Y", "%2024", "2024-01-01"},
      {"%Y%", "2024", "<none>"},      // "%" at the end
      {"%Y %q", "2024 1", "<none>"},  // unknown directive
      {"%Y%t%m", "2024 \t 03", "2024-03-01"},
      {"%Y %m", "202403", "<none>"},  // greedy year, nothing left for the month
      {"%Y  %m", "2024-03", "<none>"},
      {"%Y %m", "2024     03", "2024-03-01"},
      {"%Y %m", "2024 3", "2024-03-01"},
      {"%-d/%_m/%EY", "7/ 3/2024", "2024-03-07"},
      {"%s", "86400", "1970-01-02"},
  };
  // EXPECT rather than ASSERT lets the loop run on after a mismatch, and the streamed format and
  // input tell which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(parsed<Day>(c.fmt, c.input), c.want) << c.fmt << " on \"" << c.input << "\"";
}

TEST(CalendarParse, TimesOfDayAndLocalTimes) {
  EXPECT_EQ(parsed<TimeOfDay>("%H:%M:%S", "09:05:03"), "09:05:03");
  EXPECT_EQ(parsed<TimeOfDay>("%T", "9:5:3"), "09:05:03");
  EXPECT_EQ(parsed<TimeOfDay>("%R", "23:59"), "23:59:00");
  // Seconds keep twelve decimals, so the last three of these fifteen digits are gone from the
  // result.
  EXPECT_EQ(parsed<TimeOfDay>("%H:%M:%S%Q", "09:05:03.123456789012345"), "09:05:03.123456789012");
  EXPECT_EQ(parsed<TimeOfDay>("%H:%M:%S%Q", "09:05:03"), "09:05:03");
  // %Q accepts no fraction at all, as in the line before, and also a dot with no digits after it;
  // both leave whole seconds.
  EXPECT_EQ(parsed<TimeOfDay>("%H:%M:%S%Q", "09:05:03."), "09:05:03");
  EXPECT_EQ(parsed<TimeOfDay>("%S%Q", "60.5"), "00:00:60.5");  // a leap second
  EXPECT_EQ(parsed<TimeOfDay>("%S", "61"), "<none>");
  EXPECT_EQ(parsed<TimeOfDay>("%H", "24"), "<none>");
  EXPECT_EQ(parsed<TimeOfDay>("%M", "60"), "<none>");
  // Twelve counts as zero within its half day: 12:30 AM is 0:30 and 12:30 pm is 0:30 plus twelve
  // hours.
  EXPECT_EQ(parsed<TimeOfDay>("%I:%M %p", "12:30 AM"), "00:30:00");
  EXPECT_EQ(parsed<TimeOfDay>("%I:%M %p", "12:30 pm"), "12:30:00");
  EXPECT_EQ(parsed<TimeOfDay>("%l:%M %P", " 1:00 PM"), "13:00:00");
  // With no AM or PM marker, a twelve-hour value stays in the morning.
  EXPECT_EQ(parsed<TimeOfDay>("%I:%M", "11:00"), "11:00:00");
  EXPECT_EQ(parsed<TimeOfDay>("%I", "13"), "<none>");
  EXPECT_EQ(parsed<TimeOfDay>("%I", "0"), "<none>");
  EXPECT_EQ(parsed<TimeOfDay>("%r", "01:02:03 PM"), "13:02:03");
  EXPECT_EQ(parsed<TimeOfDay>("%k", " 7"), "07:00:00");
  EXPECT_EQ(parsed<LocalTime>("%F %T", "2024-03-07 09:05:03"), "2024-03-07 09:05:03");
  // The zone name is read but does not move a local time: the clock reading stays 09:05:03
  // although EST is behind UTC.
  EXPECT_EQ(parsed<LocalTime>("%c", "Thu Mar  7 09:05:03 EST 2024"), "2024-03-07 09:05:03");
  // Here the zone does count, because %s names an instant: second 0 is midnight UTC, which a clock
  // at +0100 shows as 01:00.
  EXPECT_EQ(parsed<LocalTime>("%s %z", "0 +0100"), "1970-01-01 01:00:00");
  EXPECT_EQ(parsed<LocalTime>("%H", "5"), "1970-01-01 05:00:00");
}

TEST(CalendarParse, UtcTimesAndZones) {
  // UTC is the written time minus the offset: 09:05 - 1:30 = 07:35. The next two cases carry the
  // day backwards (00:05 - 1:30) and forwards (23:05 + 2:00).
  EXPECT_EQ(parsed<UTCTime>("%F %H:%M %z", "2024-03-07 09:05 +0130"), "2024-03-07 07:35:00 UTC");
  EXPECT_EQ(parsed<UTCTime>("%F %H:%M %z", "2024-03-07 00:05 +01:30"), "2024-03-06 22:35:00 UTC");
  EXPECT_EQ(parsed<UTCTime>("%F %H:%M %z", "2024-03-07 23:05 -02"), "2024-03-08 01:05:00 UTC");
  // Offset minutes must stay below 60, and the case after this shows that the sign is required.
  EXPECT_EQ(parsed<UTCTime>("%F %H:%M %z", "2024-03-07 23:05 -0260"), "<none>");
  EXPECT_EQ(parsed<UTCTime>("%F %H:%M %z", "2024-03-07 23:05 0100"), "<none>");
  // EDT comes from the locale's zone list with -240 minutes, so four hours are added to reach UTC.
  EXPECT_EQ(parsed<UTCTime>("%F %T %Z", "2024-03-07 09:05:00 EDT"), "2024-03-07 13:05:00 UTC");
  // The leap second is kept as second 60 of its own day and not carried into 2017.
  EXPECT_EQ(parsed<UTCTime>("%F %T", "2016-12-31 23:59:60"), "2016-12-31 23:59:60 UTC");
  EXPECT_EQ(parsed<UTCTime>("%s", "-1"), "1969-12-31 23:59:59 UTC");
  // The fraction from %Q is added to the count from %s.
  EXPECT_EQ(parsed<UTCTime>("%s%Q", "1.5"), "1970-01-01 00:00:01.5 UTC");
  EXPECT_EQ(parsed<UTCTime>("%c", "Thu Mar  7 09:05:03 EST 2024"), "2024-03-07 14:05:03 UTC");

  // Returns the optional itself rather than text, because show prints just the name of a named
  // zone; comparing whole values also checks the minutes and the summer flag.
  auto zone = [](std::string_view fmt, std::string_view in) {
    return base::parseTimeM<TimeZone>(false, en(), fmt, in);
  };
  EXPECT_EQ(zone("%Z", "EDT"), (TimeZone{-240, true, "EDT"}));
  EXPECT_EQ(zone("%Z", "UTC"), base::utc());
  EXPECT_EQ(zone("%Z", "Z"), base::utc());
  EXPECT_EQ(zone("%Z", "+05:30"), base::minutesToTimeZone(330));
  EXPECT_EQ(zone("%z", "-0800"), base::minutesToTimeZone(-480));
  EXPECT_EQ(zone("%Y", "2024"), base::utc());
  // Zone names must match the locale's list exactly: CET is not in the default one, lower case is
  // refused, and an extra letter after a known name fails.
  EXPECT_FALSE(zone("%Z", "CET").has_value());
  EXPECT_FALSE(zone("%Z", "edt").has_value());
  EXPECT_FALSE(zone("%Z", "ESTX").has_value());
  // A locale of one's own: its names and zones.
  base::TimeLocale fr = en();
  // Months are indexed from zero, so 2 is March, and each pair holds the full name and then the
  // short one. "Mars" in the input below still matches, since month names ignore case.
  fr.months[2] = {"mars", "mars"};
  fr.knownTimeZones = {TimeZone{60, false, "CET"}};
  EXPECT_EQ(base::parseTimeM<TimeZone>(false, fr, "%Z", "CET"), (TimeZone{60, false, "CET"}));
  EXPECT_EQ(base::show(*base::parseTimeM<Day>(false, fr, "%d %B %Y", "7 Mars 2024")), "2024-03-07");
}

TEST(CalendarParse, EntryPointsAndWhiteSpace) {
  // With the flag set, white space around the input is skipped; without it, a space on either side
  // makes the parse fail, as the next two checks show.
  EXPECT_EQ(parsed<Day>("%F", "  2024-03-07 \n", true), "2024-03-07");
  EXPECT_EQ(parsed<Day>("%F", "  2024-03-07", false), "<none>");
  EXPECT_EQ(parsed<Day>("%F", "2024-03-07 ", false), "<none>");

  EXPECT_EQ(base::parseTimeOrError<Day>(false, en(), "%F", "2024-03-07"),
            base::fromGregorian(base::Integer(2024), 3, 7));
  // The failure message quotes the input in shown form, so the quote inside x"y comes out with a
  // backslash before it. contractText hands back that message for the comparison.
  EXPECT_EQ(testsupport::contractText(
                [] { (void)base::parseTimeOrError<Day>(true, en(), "%F", "x\"y"); }),
            "parseTimeOrError: no parse of \"x\\\"y\"");

  // readSTime does not need to use up the input: it gives a list holding the value and the unread
  // rest, or an empty list on failure. With the flag set, the two spaces after the date are
  // skipped too, leaving "rest".
  const auto r = base::readSTime<Day>(true, en(), "%F", " 2024-03-07  rest");
  // ASSERT stops the test here if the list is empty, before r[0] is touched.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(base::show(r[0].first), "2024-03-07");
  EXPECT_EQ(r[0].second, "rest");
  EXPECT_TRUE(base::readSTime<Day>(true, en(), "%F", "2024-02-30 rest").empty());
  EXPECT_TRUE(base::readSTime<Day>(false, en(), "%F", " 2024-03-07").empty());
  // With the flag off, the rest is returned just as it stood, separator included.
  const auto r2 = base::readSTime<TimeOfDay>(false, en(), "%H:%M", "10:15:30");
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(r2[0].second, ":30");
}

// A width with more digits than any int holds is clamped, not overflowed.
TEST(CalendarParse, HugeWidthIsClamped) {
  // A width is an upper limit on digits, so the clamped one still lets the year end at the "-"
  // after four.
  EXPECT_EQ(parsed<Day>("%89012345678901234567Y-%m-%d", "2024-03-07", false), "2024-03-07");
  EXPECT_EQ(parsed<Day>("%Y-%99999999999999999999m-%d", "2024-03-07", false), "2024-03-07");
}

// Locale layouts may not expand locale layouts again, so a self-referring one just fails.
TEST(CalendarParse, SelfReferringLocaleLayoutFails) {
  base::TimeLocale l = en();
  // %x expands to this layout, which holds %x again; the inner one is refused, so the parse ends
  // instead of recursing without end.
  l.dateFmt = "%x";
  l.dateTimeFmt = "%c%c";
  EXPECT_FALSE(base::parseTimeM<Day>(false, l, "%x", "").has_value());
  EXPECT_FALSE(base::parseTimeM<Day>(false, l, "%c", "").has_value());
}

#ifdef QX_HAVE_DATE
// Sunday comes first to match wd, which counts from Sunday as 0.
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

// Random English dates, times and zones written in several layouts: our reading and the date
// library's agree on the UTC second.
QX_PROPERTY(CalendarParse, AgreesWithDateLibrary) {
  // inRange leaves out its upper bound, so years run from 0 to 9999 and fit the four digits
  // printed below.
  const auto y = *rc::gen::inRange(0, 10000);
  const auto m = *rc::gen::inRange(1, 13);
  // The month's own length bounds the day, so 29 February turns up in leap years alone and the
  // date is valid.
  const auto d = *rc::gen::inRange<int>(
      1, static_cast<int>(base::gregorianMonthLength(base::Integer(y), m)) + 1);
  const auto h = *rc::gen::inRange(0, 24);
  const auto mi = *rc::gen::inRange(0, 60);
  // Seconds stop at 59: sys_seconds has no place for a leap second, so the two sides could not
  // agree on one.
  const auto s = *rc::gen::inRange(0, 60);
  // From -23:59 to +23:59 in minutes.
  const auto off = *rc::gen::inRange(-23 * 60 - 59, 23 * 60 + 60);
  const auto layout = *rc::gen::inRange(0, 4);
  const Day day = base::fromGregorian(base::Integer(y), m, d);
  // The remainder gives Sunday index 0 even where it is numbered 7.
  const int wd = static_cast<int>(base::dayOfWeek(day)) % 7;
  // The sign is printed on its own, so the hours and minutes are taken from the absolute value:
  // -90 gives "-" and 90, hence "-0130".
  const int ao = off < 0 ? -off : off;
  char buf[160];
  const char* fmt = nullptr;
  switch (layout) {
    case 0:
      fmt = "%Y-%m-%d %H:%M:%S %z";
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d", y, m, d, h, mi, s,
                    off < 0 ? '-' : '+', ao / 60, ao % 60);
      break;
    case 1:
      // This layout and the next write no zone, so off goes unused and both parsers take the time
      // as UTC. Seconds are missing here too, and s plays no part.
      fmt = "%d %b %Y %H:%M";
      std::snprintf(buf, sizeof buf, "%02d %.3s %04d %02d:%02d", d, kMonths[m - 1], y, h, mi);
      break;
    case 2:
      // (The peer's %p reading ignores the marker with the standard library's classic
      // locale, so twelve-hour times are covered by the table above instead.)
      fmt = "%A, %d %B %Y %H:%M:%S";
      std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d", kDays[wd], d,
                    kMonths[m - 1], y, h, mi, s);
      break;
    default:
      fmt = "%a %m/%d/%Y %T%z";
      std::snprintf(buf, sizeof buf, "%.3s %02d/%02d/%04d %02d:%02d:%02d%c%02d%02d", kDays[wd], m,
                    d, y, h, mi, s, off < 0 ? '-' : '+', ao / 60, ao % 60);
      break;
  }
  // The assertion after this guards the dereference of ours further down.
  const auto ours = base::parseTimeM<UTCTime>(false, en(), fmt, buf);
  RC_ASSERT(ours.has_value());

  std::istringstream in(buf);
  date::sys_seconds theirs;
  in >> date::parse(fmt, theirs);
  RC_ASSERT(!in.fail());
  // Puts our result on the peer's scale, time since 1970. The comparison is exact, so a stray
  // fraction of a second would fail as well.
  const base::POSIXTime p = base::utcTimeToPOSIXSeconds(*ours);
  RC_ASSERT(p == base::POSIXTime::fromSeconds(base::Integer(theirs.time_since_epoch().count())));
}
#endif

// Random formats over the directive letters and random inputs: every entry point returns.
QX_PROPERTY(CalendarParse, RandomFormatsAndInputsNeverCrash) {
  // The percent sign is repeated so that directives come up often; flags, widths, modifiers, plain
  // text and the unknown directive q are mixed in.
  const std::string alphabet = "%%%%YCymdejuwaAbBhHkIlpPMSQszZDFRTcxXrtn-_0^#EO12345 :.,+-/Zaq";
  const auto pick = rc::gen::elementOf(alphabet);
  const auto fmt = *rc::gen::container<std::string>(pick);
  // Half of the inputs use characters that dates and zones are made of, to get deeper into the
  // parser; the others are arbitrary strings.
  const auto input = *rc::gen::oneOf(
      rc::gen::container<std::string>(rc::gen::elementOf(std::string("0123456789 -+:.APMTZUESaJ"))),
      rc::gen::arbitrary<std::string>());
  const bool ws = testsupport::anyBool();
  (void)base::parseTimeM<Day>(ws, en(), fmt, input);
  (void)base::parseTimeM<TimeOfDay>(ws, en(), fmt, input);
  (void)base::parseTimeM<LocalTime>(ws, en(), fmt, input);
  (void)base::parseTimeM<UTCTime>(ws, en(), fmt, input);
  (void)base::parseTimeM<TimeZone>(ws, en(), fmt, input);
  // This result is checked as well: at most one reading, and a rest no longer than the input it
  // came from.
  const auto r = base::readSTime<UTCTime>(ws, en(), fmt, input);
  RC_ASSERT(r.size() <= 1u);
  if (!r.empty()) RC_ASSERT(r[0].second.size() <= input.size());
}

}  // namespace
