// Lengths of time, UTC, system, universal and TAI times, times of day, zones and locales.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "qxbase/Calendar/Locale.hpp"
#include "support/Property.hpp"

namespace {

using base::DiffTime;
using base::Integer;
using base::LocalTime;
using base::NominalDiffTime;
using base::Pico;
using base::TimeOfDay;
using base::TimeZone;
using base::UTCTime;

constexpr std::int64_t kPs = base::picosecondsPerSecond;

// The sum is formed in 64 bits before it becomes an Integer, so whole must stay below about nine
// million; the tests go no higher than 61.
Pico secs(std::int64_t whole, std::int64_t ps = 0) { return Pico(Integer(whole * kPs + ps)); }
base::Day ymd(std::int64_t y, std::int64_t m, std::int64_t d) {
  return base::fromGregorian(Integer(y), m, d);
}
// s counts from midnight and is stored as given: 86400 is the leap second at the end of that day,
// not the start of the next.
UTCTime at(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t s) {
  return UTCTime{ymd(y, m, d), DiffTime::fromSeconds(Integer(s))};
}

TEST(CalendarTime, DurationsAndTheirTextForms) {
  const DiffTime t = DiffTime::fromRational(base::Rational(Integer(3), Integer(2)));
  EXPECT_EQ(t.picoseconds(), Integer(1500000000000));
  EXPECT_EQ(t.toRational(), base::Rational(Integer(3), Integer(2)));
  EXPECT_EQ(base::show(t), "1.5s");
  EXPECT_EQ(base::show(DiffTime::fromSeconds(Integer(2))), "2s");
  // The smallest step needs all twelve decimals, while "1.5s" and "2s" above drop trailing zeros.
  EXPECT_EQ(base::show(-NominalDiffTime::fromPicoseconds(Integer(1))), "-0.000000000001s");
  std::string out;
  // Precedence 7 asks for a form that can stand as an operand, so the negative value gets
  // parentheses. The text is appended to out.
  base::showsPrec(7, -DiffTime::fromSeconds(Integer(2)), out);
  EXPECT_EQ(out, "(-2s)");
  // Below a picosecond rounds down.
  EXPECT_EQ(DiffTime::fromRational(base::Rational(Integer(-1), Integer(3) * Integer(kPs))),
            DiffTime::fromPicoseconds(Integer(-1)));
}

TEST(CalendarTime, PosixAndNominalArithmetic) {
  EXPECT_EQ(base::posixSecondsToUTCTime(NominalDiffTime()), at(1970, 1, 1, 0));
  // Negative counts round towards the earlier day: one second before 1970 is second 86399 of 31
  // December, not second -1 of 1 January.
  EXPECT_EQ(base::posixSecondsToUTCTime(NominalDiffTime::fromSeconds(Integer(-1))),
            at(1969, 12, 31, 86399));
  // From 1970 to 2000 there are 30 * 365 + 7 = 10957 days, and 10957 * 86400 = 946684800; leap
  // seconds are not counted.
  EXPECT_EQ(base::utcTimeToPOSIXSeconds(at(2000, 1, 1, 0)),
            NominalDiffTime::fromSeconds(Integer(946684800)));
  // 84000 + 3600 = 87600, which is 1200 seconds past the end of a day of 86400, so the day and the
  // year move on.
  EXPECT_EQ(base::addUTCTime(NominalDiffTime::fromSeconds(Integer(3600)), at(2024, 12, 31, 84000)),
            at(2025, 1, 1, 1200));
  // Two days, because 2024 has a 29 February in between.
  EXPECT_EQ(base::diffUTCTime(at(2024, 3, 1, 0), at(2024, 2, 28, 0)),
            NominalDiffTime::fromSeconds(Integer(2 * 86400)));
  // A leap second's time of day carries into the next day under nominal arithmetic.
  EXPECT_EQ(base::addUTCTime(NominalDiffTime(), at(2016, 12, 31, 86400)), at(2017, 1, 1, 0));
  // Order goes by day first and then by time within the day, which places the leap second between
  // its neighbours even though nominal arithmetic merges it with the following midnight.
  EXPECT_LT(at(2016, 12, 31, 86399), at(2016, 12, 31, 86400));
  EXPECT_LT(at(2016, 12, 31, 86400), at(2017, 1, 1, 0));
  EXPECT_EQ(base::show(at(2016, 12, 31, 86400)), "2016-12-31 23:59:60 UTC");
  EXPECT_EQ(base::show(UTCTime{ymd(2024, 3, 7), DiffTime::fromPicoseconds(Integer(
                                                    (9 * 3600 + 5 * 60 + 3) * kPs + kPs / 4))}),
            "2024-03-07 09:05:03.25 UTC");
}

QX_PROPERTY(CalendarTime, SystemTimeRoundTrips) {
  // Seconds reach 2^50 either side of 1970, so negative times are covered too.
  const auto s = *rc::gen::inRange<std::int64_t>(-(std::int64_t{1} << 50), std::int64_t{1} << 50);
  // Nanoseconds stay below one second here; larger values stand for a leap second and have their
  // own test.
  const auto ns = *rc::gen::inRange<std::uint32_t>(0, 1000000000);
  const base::SystemTime t{s, ns};
  const UTCTime u = base::systemToUTCTime(t);
  RC_ASSERT(base::utcToSystemTime(u) == t);
  // The product is taken in Integer, since 2^50 seconds in picoseconds is far beyond 64 bits. A
  // nanosecond is 1000 picoseconds.
  RC_ASSERT(
      base::utcTimeToPOSIXSeconds(u) ==
      NominalDiffTime::fromPicoseconds(Integer(s) * Integer(kPs) + Integer(ns) * Integer(1000)));
}

TEST(CalendarTime, SystemTimeKeepsLeapSeconds) {
  // Half a second into the leap second, 86400.5 seconds after midnight.
  const UTCTime leap{ymd(2016, 12, 31), DiffTime::fromPicoseconds(Integer(86400 * kPs + kPs / 2))};
  const base::SystemTime s = base::utcToSystemTime(leap);
  // The seconds stay at 23:59:59, one less than the count for 2017-01-01, and the surplus goes
  // into the nanoseconds: 1 s + 0.5 s = 1500000000. A nanosecond part of a full second or more is
  // what lets the way back find the leap second.
  EXPECT_EQ(s.systemSeconds, 1483228799);
  EXPECT_EQ(s.systemNanoseconds, 1500000000u);
  EXPECT_EQ(base::systemToUTCTime(s), leap);
}

TEST(CalendarTime, TimesOfDay) {
  EXPECT_EQ(base::timeToTimeOfDay(DiffTime::fromSeconds(Integer(3723))),
            (TimeOfDay{1, 2, secs(3)}));
  // A full 86400 seconds becomes 23:59:60 rather than hour 24, so a leap second has a valid time
  // of day.
  EXPECT_EQ(base::timeToTimeOfDay(DiffTime::fromSeconds(Integer(86400))),
            (TimeOfDay{23, 59, secs(60)}));
  // The way back: 23 * 3600 + 59 * 60 + 60 = 86400 seconds, plus the 5 picoseconds.
  EXPECT_EQ(base::timeOfDayToTime(TimeOfDay{23, 59, secs(60, 5)}),
            DiffTime::fromPicoseconds(Integer(86400 * kPs + 5)));
  struct Case {
    std::int64_t h, m;
    Pico s;
    bool ok;
  };
  // Seconds are valid from 0 up to but not including 61: one picosecond short of 61 passes, while
  // 61 itself and a single negative picosecond fail.
  const Case cases[] = {{0, 0, secs(0), true},
                        {23, 59, secs(60, kPs - 1), true},
                        {24, 0, secs(0), false},
                        {-1, 0, secs(0), false},
                        {12, 60, secs(0), false},
                        {12, 0, secs(61), false},
                        {12, 0, Pico(Integer(-1)), false}};
  for (const auto& c : cases)
    EXPECT_EQ(base::makeTimeOfDayValid(c.h, c.m, c.s).has_value(), c.ok) << c.h << ":" << c.m;
  EXPECT_EQ(base::show(TimeOfDay{9, 5, secs(3, kPs / 2)}), "09:05:03.5");
  EXPECT_EQ(base::show(base::midday()), "12:00:00");
  EXPECT_LT(base::midnight(), base::midday());
}

TEST(CalendarTime, ZonesShiftLocalTimes) {
  EXPECT_EQ(base::timeZoneOffsetString(base::minutesToTimeZone(0)), "+0000");
  EXPECT_EQ(base::timeZoneOffsetString(base::minutesToTimeZone(-330)), "-0530");
  EXPECT_EQ(base::timeZoneOffsetString(base::hoursToTimeZone(14)), "+1400");
  // The lowest 64-bit value has no positive counterpart in 64 bits, so plain negation would
  // overflow. Its size, 9223372036854775808 minutes, is 153722867280912930 hours and 8 minutes;
  // the hours simply grow past two digits.
  EXPECT_EQ(base::timeZoneOffsetString(base::minutesToTimeZone(INT64_MIN)),
            "-153722867280912930"
            "08");
  // A zone built from minutes has no name and shows its offset; a named one, as in the next check,
  // shows its name.
  EXPECT_EQ(base::show(base::minutesToTimeZone(90)), "+0130");
  EXPECT_EQ(base::show(base::utc()), "UTC");

  const TimeZone plus2 = base::hoursToTimeZone(2);
  // 23:30 plus two hours is 01:30, which moves the local date into the new year.
  const UTCTime t = at(2024, 12, 31, 23 * 3600 + 30 * 60);
  const LocalTime local = base::utcToLocalTime(plus2, t);
  EXPECT_EQ(local, (LocalTime{ymd(2025, 1, 1), TimeOfDay{1, 30, secs(0)}}));
  EXPECT_EQ(base::localTimeToUTC(plus2, local), t);
  EXPECT_EQ(base::show(local), "2025-01-01 01:30:00");
  // Huge offsets move the day by whole days, without overflow.
  const TimeZone far = base::minutesToTimeZone(INT64_MIN);
  EXPECT_EQ(base::localTimeToUTC(far, base::utcToLocalTime(far, t)), t);
}

QX_PROPERTY(CalendarTime, LocalTimeRoundTrips) {
  // Up to 100000 minutes is more than 69 days, so the shift must carry several days and not just
  // one.
  const auto minutes = *rc::gen::inRange<std::int64_t>(-100000, 100000);
  const auto day = *rc::gen::inRange<std::int64_t>(-1000000, 1000000);
  // Stays below 86400 seconds, so no leap second is drawn.
  const auto ps = *rc::gen::inRange<std::int64_t>(0, 86400 * kPs);
  const TimeZone z = base::minutesToTimeZone(minutes);
  const UTCTime t{base::Day(Integer(day)), DiffTime::fromPicoseconds(Integer(ps))};
  const LocalTime l = base::utcToLocalTime(z, t);
  // The round trip alone would still pass if an hour of 25 came out and was undone again, so the
  // local time of day is checked to be in range.
  RC_ASSERT(base::makeTimeOfDayValid(l.localTimeOfDay.todHour, l.localTimeOfDay.todMin,
                                     l.localTimeOfDay.todSec)
                .has_value());
  RC_ASSERT(base::localTimeToUTC(z, l) == t);
}

TEST(CalendarTime, UniversalTime) {
  // A count of days from 1858-11-17 as a fraction: 51544 is 2000-01-01, and the extra 3/4 of a day
  // is 18:00.
  const base::UniversalTime ut(base::Rational(Integer(4 * 51544 + 3), Integer(4)));
  EXPECT_EQ(base::show(ut), "2000-01-01 18:00:00");
  // The first argument is a longitude in degrees. 90 of 360 degrees is a quarter of a day, so
  // 18:00 moves on six hours to the next midnight.
  const LocalTime east = base::ut1ToLocalTime(base::Rational(Integer(90)), ut);
  EXPECT_EQ(east, (LocalTime{ymd(2000, 1, 2), TimeOfDay{0, 0, secs(0)}}));
  EXPECT_EQ(base::localTimeToUT1(base::Rational(Integer(90)), east), ut);
}

TEST(CalendarTime, TaiThroughACallerTable) {
  // TAI - UTC was 36 s before 2017-01-01 and 37 s from then on.
  const base::Day change = ymd(2017, 1, 1);
  // The table is asked by day and may have no answer; the conversion then gives no value, as the
  // check for the year 2000 shows.
  const base::LeapSecondMap table = [&](const base::Day& d) -> std::optional<std::int64_t> {
    if (d < ymd(2015, 7, 1)) return std::nullopt;
    return d < change ? 36 : 37;
  };
  // The last ordinary second and the leap second after it. Both use the offset of 31 December, 36
  // s, and the way back must tell second 86400 from the following midnight, whose TAI is one
  // second later.
  for (std::int64_t s : {std::int64_t{86399}, std::int64_t{86400}}) {
    const UTCTime t = at(2016, 12, 31, s);
    const auto tai = base::utcToTAITime(table, t);
    ASSERT_TRUE(tai.has_value());
    EXPECT_EQ(base::taiToUTCTime(table, *tai), t);
  }
  const auto a = base::utcToTAITime(table, at(2016, 12, 31, 86399));
  const auto b = base::utcToTAITime(table, at(2017, 1, 1, 0));
  // Two seconds, not one, because the leap second lies between these instants.
  EXPECT_EQ(base::diffAbsoluteTime(*b, *a), DiffTime::fromSeconds(Integer(2)));
  EXPECT_EQ(base::show(*b), "2017-01-01 00:00:37 TAI");
  EXPECT_FALSE(base::utcToTAITime(table, at(2000, 1, 1, 0)).has_value());
  EXPECT_EQ(base::show(base::taiEpoch()), "1858-11-17 00:00:00 TAI");
}

TEST(CalendarTime, DefaultLocale) {
  const base::TimeLocale& l = base::defaultTimeLocale();
  // The sizes are asserted first, since the checks below index into the lists.
  ASSERT_EQ(l.wDays.size(), 7u);
  ASSERT_EQ(l.months.size(), 12u);
  EXPECT_EQ(l.wDays[0].first, "Sunday");
  EXPECT_EQ(l.months[8].second, "Sep");
  EXPECT_EQ(l.knownTimeZones.size(), 10u);
  EXPECT_EQ(l.knownTimeZones[3], (TimeZone{-240, true, "EDT"}));
  const std::string text = base::show(l);
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // test; the check after it accepts its text at any position.
  EXPECT_EQ(text.rfind("TimeLocale {wDays = [(\"Sunday\",\"Sun\"),", 0), 0u) << text;
  EXPECT_NE(text.find("knownTimeZones = [TimeZone {timeZoneMinutes = 0, timeZoneSummerOnly = "
                      "False, timeZoneName = \"UT\"},"),
            std::string::npos)
      << text;
}

}  // namespace
