// Gregorian days, months, quarters and week days: known dates, the clip rules, and the
// conversions checked against std::chrono's civil calendar and cctz civil days.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <chrono>

#include "qxbase/Calendar/Day.hpp"
#include "support/Draws.hpp"
#include "support/Property.hpp"

#if __has_include(<cctz/civil_time.h>)
#include <cctz/civil_time.h>
// Set only when the header can be found, so the comparison with cctz is left out on machines
// without it and the other tests still build.
#define QX_HAVE_CCTZ 1
#endif

namespace {

using base::Day;
using base::DayOfWeek;
using base::Integer;
using base::Month;
using base::Quarter;
using base::QuarterOfYear;
using base::YearMonthDay;

// Takes a Modified Julian Day number, where day 0 is 17 November 1858.
Day day(std::int64_t mjd) { return Day(Integer(mjd)); }

// Built with Integer because powers from 10^19 upwards do not fit in int64_t.
Integer pow10(int n) { return Integer(10).pow(n); }

TEST(CalendarDay, KnownDates) {
  struct Case {
    std::int64_t mjd, y, m, d;
    DayOfWeek wd;
  };
  // Pairs of neighbouring day numbers pin the difficult steps. 15078 to 15079 goes from 28
  // February to 1 March, as 1900 is no leap year. Year 0 exists and is a leap year: it starts at
  // -678941 and year 1 starts 366 days later, at -678575.
  const Case cases[] = {
      {0, 1858, 11, 17, DayOfWeek::Wednesday},   {40587, 1970, 1, 1, DayOfWeek::Thursday},
      {51544, 2000, 1, 1, DayOfWeek::Saturday},  {51603, 2000, 2, 29, DayOfWeek::Tuesday},
      {51604, 2000, 3, 1, DayOfWeek::Wednesday}, {15078, 1900, 2, 28, DayOfWeek::Wednesday},
      {15079, 1900, 3, 1, DayOfWeek::Thursday},  {-678575, 1, 1, 1, DayOfWeek::Monday},
      {-678576, 0, 12, 31, DayOfWeek::Sunday},   {-678941, 0, 1, 1, DayOfWeek::Saturday},
      {-678882, 0, 2, 29, DayOfWeek::Tuesday},   {-678942, -1, 12, 31, DayOfWeek::Friday},
      {60310, 2024, 1, 1, DayOfWeek::Monday},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mjd);
    EXPECT_EQ(base::toGregorian(day(c.mjd)), (YearMonthDay{Integer(c.y), c.m, c.d}));
    // The reverse conversion is checked against the same row, so two conversions with matching
    // errors cannot pass.
    EXPECT_EQ(base::fromGregorian(Integer(c.y), c.m, c.d), day(c.mjd));
    EXPECT_EQ(base::dayOfWeek(day(c.mjd)), c.wd);
  }
}

TEST(CalendarDay, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(base::isLeapYear(Integer(2000)));
  EXPECT_FALSE(base::isLeapYear(Integer(1900)));
  EXPECT_TRUE(base::isLeapYear(Integer(0)));
  EXPECT_TRUE(base::isLeapYear(Integer(-4)));
  EXPECT_FALSE(base::isLeapYear(Integer(-100)));
  EXPECT_TRUE(base::isLeapYear(Integer(-400)));
  EXPECT_TRUE(base::isLeapYear(pow10(30)));  // divisible by 400
  // The sum leaves remainder 100 when divided by 400, so it is a century year without a leap day.
  // This needs the remainder of the full number, which is far beyond 64 bits.
  EXPECT_FALSE(base::isLeapYear(pow10(30) + Integer(100)));
  EXPECT_TRUE(base::isLeapYear(pow10(30) + Integer(4)));
  EXPECT_EQ(base::gregorianMonthLength(Integer(2023), 2), 28);
  EXPECT_EQ(base::gregorianMonthLength(Integer(2024), 2), 29);
  EXPECT_EQ(base::gregorianMonthLength(Integer(2024), 4), 30);
  EXPECT_EQ(base::gregorianMonthLength(Integer(2024), 0), 31);   // clipped to January
  EXPECT_EQ(base::gregorianMonthLength(Integer(2024), 99), 31);  // clipped to December
}

TEST(CalendarDay, ConstructorsClipAndValidFormsRefuse) {
  struct Case {
    std::int64_t y, m, d, cy, cm, cd;
  };
  // The month is clipped first and the day then against that month's length: month 13, day 40
  // becomes 31 December. The last row uses the extreme int64_t values, which arithmetic done
  // before clipping could overflow.
  const Case cases[] = {
      {2023, 2, 29, 2023, 2, 28},
      {2024, 2, 30, 2024, 2, 29},
      {2024, 0, 5, 2024, 1, 5},
      {2024, -7, 0, 2024, 1, 1},
      {2024, 13, 40, 2024, 12, 31},
      {2024, 4, 31, 2024, 4, 30},
      {2024, INT64_MAX, INT64_MIN, 2024, 12, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(base::toGregorian(base::fromGregorian(Integer(c.y), c.m, c.d)),
              (YearMonthDay{Integer(c.cy), c.cm, c.cd}));
    // Each row has a month or day out of range, so the checked form must return nothing where the
    // other one clips.
    EXPECT_FALSE(base::fromGregorianValid(Integer(c.y), c.m, c.d).has_value());
    // Month and day constructors follow the same rule.
    EXPECT_EQ(base::monthDay(base::yearMonth(Integer(c.y), c.m), c.d),
              base::fromGregorian(Integer(c.cy), c.cm, c.cd));
  }
  EXPECT_TRUE(base::fromGregorianValid(Integer(2024), 2, 29).has_value());
  // Ordinal dates clip the day of year to the year's length.
  EXPECT_EQ(base::fromOrdinalDate(Integer(2023), 400), base::fromGregorian(Integer(2023), 12, 31));
  EXPECT_EQ(base::fromOrdinalDate(Integer(2024), 0), base::fromGregorian(Integer(2024), 1, 1));
  // Day 366 exists in 2024, while the next line expects the checked form to refuse it for 2023.
  EXPECT_EQ(base::fromOrdinalDate(Integer(2024), 366), base::fromGregorian(Integer(2024), 12, 31));
  EXPECT_FALSE(base::fromOrdinalDateValid(Integer(2023), 366).has_value());
  // A number outside the enumerators clips to the nearest quarter: 9 gives Q4 and, below, -3 gives
  // Q1.
  EXPECT_EQ(base::yearQuarter(Integer(7), static_cast<QuarterOfYear>(9)),
            base::yearQuarter(Integer(7), QuarterOfYear::Q4));
  EXPECT_EQ(base::yearQuarter(Integer(7), static_cast<QuarterOfYear>(-3)),
            base::yearQuarter(Integer(7), QuarterOfYear::Q1));
}

TEST(CalendarDay, MonthsAndQuarters) {
  struct Case {
    std::int64_t count, y, m;
  };
  // A month's number is 12 * year + (month - 1), and the way back needs floor division. -13 is -2
  // * 12 + 11, December of year -2; truncating division would give year -1 and a negative
  // remainder.
  const Case cases[] = {{-1, -1, 12}, {0, 0, 1},    {11, 0, 12},  {23, 1, 12},
                        {24, 2, 1},   {-12, -1, 1}, {-13, -2, 12}};
  for (const auto& c : cases) {
    const Month m(Integer(c.count));
    EXPECT_EQ(base::yearMonthOf(m), std::make_pair(Integer(c.y), c.m)) << c.count;
    EXPECT_EQ(base::yearMonth(Integer(c.y), c.m), m);
  }
  const Month feb2024 = base::yearMonth(Integer(2024), 2);
  EXPECT_EQ(base::monthLength(feb2024), 29);
  EXPECT_EQ(base::monthFirstDay(feb2024), base::fromGregorian(Integer(2024), 2, 1));
  EXPECT_EQ(base::monthLastDay(feb2024), base::fromGregorian(Integer(2024), 2, 29));
  EXPECT_EQ(base::dayMonth(base::fromGregorian(Integer(2024), 2, 17)), feb2024);
  EXPECT_EQ(base::monthDayOf(base::fromGregorian(Integer(2024), 2, 17)),
            std::make_pair(feb2024, std::int64_t{17}));
  // Quarters count in the same way with 4 in place of 12: -1 is -1 * 4 + 3, the last quarter of
  // year -1, and 9 is 2 * 4 + 1, the second quarter of year 2.
  EXPECT_EQ(base::yearQuarterOf(Quarter(Integer(-1))),
            std::make_pair(Integer(-1), QuarterOfYear::Q4));
  EXPECT_EQ(base::yearQuarterOf(Quarter(Integer(9))),
            std::make_pair(Integer(2), QuarterOfYear::Q2));
  EXPECT_EQ(base::monthQuarter(feb2024), base::yearQuarter(Integer(2024), QuarterOfYear::Q1));
  EXPECT_EQ(base::dayQuarter(base::fromGregorian(Integer(2024), 10, 1)),
            base::yearQuarter(Integer(2024), QuarterOfYear::Q4));
  // February 2024 is month 24289; adding 13 gives 24302 = 2025 * 12 + 2, which is March 2025.
  EXPECT_EQ(base::addMonths(Integer(13), feb2024), base::yearMonth(Integer(2025), 3));
}

TEST(CalendarDay, WeekDates) {
  struct Case {
    std::int64_t y, m, d, wy, week;
    DayOfWeek wd;
  };
  // A week belongs to the year that contains its Thursday. 1 January 2005 is a Saturday whose
  // Thursday was 30 December 2004, so it falls in week 53 of 2004. 29 December 2008 already
  // belongs to week 1 of 2009.
  const Case cases[] = {
      {2005, 1, 1, 2004, 53, DayOfWeek::Saturday},   {2007, 1, 1, 2007, 1, DayOfWeek::Monday},
      {2008, 12, 29, 2009, 1, DayOfWeek::Monday},    {2010, 1, 3, 2009, 53, DayOfWeek::Sunday},
      {2020, 12, 31, 2020, 53, DayOfWeek::Thursday},
  };
  for (const auto& c : cases) {
    const Day d = base::fromGregorian(Integer(c.y), c.m, c.d);
    EXPECT_EQ(base::toWeekDate(d), (base::WeekDate{Integer(c.wy), c.week, c.wd}));
    EXPECT_EQ(base::fromWeekDateValid(Integer(c.wy), c.week, c.wd), d);
  }
  // 2021 has only 52 weeks, so week 53 is refused and does not run over into 2022.
  EXPECT_FALSE(base::fromWeekDateValid(Integer(2021), 53, DayOfWeek::Monday).has_value());
  EXPECT_EQ(base::toDayOfWeek(0), DayOfWeek::Sunday);
  // Negative numbers wrap upwards: -1 is 6 modulo 7, a Saturday. The built-in remainder would give
  // -1.
  EXPECT_EQ(base::toDayOfWeek(-1), DayOfWeek::Saturday);
  EXPECT_EQ(base::toDayOfWeek(8), DayOfWeek::Monday);
}

TEST(CalendarDay, TextForms) {
  EXPECT_EQ(base::show(base::fromGregorian(Integer(2024), 3, 7)), "2024-03-07");
  EXPECT_EQ(base::show(base::fromGregorian(Integer(33), 12, 1)), "0033-12-01");
  // The sign stands in front of four padded digits and does not use up one of them.
  EXPECT_EQ(base::show(base::fromGregorian(Integer(-5), 1, 1)), "-0005-01-01");
  EXPECT_EQ(base::show(base::fromGregorian(pow10(20), 1, 1)), "100000000000000000000-01-01");
  EXPECT_EQ(base::show(base::yearMonth(Integer(2024), 3)), "2024-03");
  EXPECT_EQ(base::show(base::yearQuarter(Integer(-1), QuarterOfYear::Q4)), "-0001-Q4");
  EXPECT_EQ(base::show(DayOfWeek::Sunday), "Sunday");
  EXPECT_EQ(base::show(QuarterOfYear::Q3), "Q3");
}

// Every day of years -32767 to 32767 that std::chrono can name, sampled.
QX_PROPERTY(CalendarDay, AgreesWithChronoCivilCalendar) {
  namespace chr = std::chrono;
  const auto first = chr::sys_days(chr::year(-32767) / 1 / 1).time_since_epoch().count();
  const auto last = chr::sys_days(chr::year(32767) / 12 / 31).time_since_epoch().count();
  // The upper bound of inRange is exclusive, hence the + 1 that keeps the last day of year 32767
  // in reach.
  const auto n = *rc::gen::inRange<std::int64_t>(first, last + 1);
  const chr::year_month_day ymd{chr::sys_days(chr::days(n))};
  // chrono counts days from 1 January 1970, which is Modified Julian Day 40587.
  const Day d = day(n + 40587);
  const YearMonthDay g = base::toGregorian(d);
  RC_ASSERT(g.year == Integer(static_cast<int>(ymd.year())));
  RC_ASSERT(g.month == static_cast<std::int64_t>(static_cast<unsigned>(ymd.month())));
  RC_ASSERT(g.day == static_cast<std::int64_t>(static_cast<unsigned>(ymd.day())));
  RC_ASSERT(base::fromGregorian(g.year, g.month, g.day) == d);
  const chr::weekday wd{chr::sys_days(chr::days(n))};
  // Relies on the enumerators having the ISO values, Monday 1 to Sunday 7.
  RC_ASSERT(static_cast<unsigned>(base::dayOfWeek(d)) == wd.iso_encoding());
  RC_ASSERT(base::gregorianMonthLength(g.year, g.month) ==
            static_cast<std::int64_t>(static_cast<unsigned>(
                chr::year_month_day_last(ymd.year(), chr::month_day_last(ymd.month())).day())));
}

#ifdef QX_HAVE_CCTZ
// Years far beyond the 16-bit range: cctz civil days count with 64-bit years (kept where day
// differences still fit 64 bits).
QX_PROPERTY(CalendarDay, AgreesWithCctzCivilDays) {
  // 2^52 years are about 2^60.5 days, so the difference from the epoch still fits in 64 bits.
  const std::int64_t limit = std::int64_t{1} << 52;
  const auto y = *rc::gen::inRange<std::int64_t>(-limit, limit);
  const auto m = *rc::gen::inRange<int>(1, 13);
  const auto d = *rc::gen::inRange<int>(1, 32);
  const cctz::civil_day cd(y, m, d);  // normalises day 31 of a short month forward
  const cctz::civil_day epoch(1858, 11, 17);
  const std::int64_t mjd = cd - epoch;
  const Day ours = day(mjd);
  // The expected fields are read back from cd and not from the drawn values, because a drawn 31
  // February 2023 has become 3 March.
  const YearMonthDay g = base::toGregorian(ours);
  RC_ASSERT(g.year == Integer(cd.year()));
  RC_ASSERT(g.month == cd.month());
  RC_ASSERT(g.day == cd.day());
  RC_ASSERT(base::fromGregorian(Integer(cd.year()), cd.month(), cd.day()) == ours);
  const int isoWd = static_cast<int>(cctz::get_weekday(cd)) + 1;  // cctz counts Monday 0
  RC_ASSERT(static_cast<int>(base::dayOfWeek(ours)) == isoWd);
  RC_ASSERT(base::toOrdinalDate(ours).second == cctz::get_yearday(cd));
}
#endif

// Around 10^30 nothing fits 64 bits: round trips and the step from one day to the next.
QX_PROPERTY(CalendarDay, RoundTripsAtHugeYears) {
  const auto offset = *rc::gen::inRange<std::int64_t>(-1000000, 1000000);
  const bool negative = testsupport::anyBool();
  const Integer y = (negative ? -pow10(30) : pow10(30)) + Integer(offset);
  const auto m = *rc::gen::inRange<std::int64_t>(1, 13);
  // The bound depends on the year and month drawn above, so the day is always a real one. A
  // clipped day would break the round trip below.
  const auto d = *rc::gen::inRange<std::int64_t>(1, base::gregorianMonthLength(y, m) + 1);
  const Day day = base::fromGregorian(y, m, d);
  // Makes sure the test does reach the big-number path: 10^30 years are more than 10^32 days.
  RC_ASSERT(!day.modifiedJulianDay().fitsInt64());
  RC_ASSERT(base::toGregorian(day) == (YearMonthDay{y, m, d}));
  const YearMonthDay next = base::toGregorian(base::addDays(Integer(1), day));
  // The expected successor is worked out separately for a day inside a month, the end of a month
  // and the end of a year.
  if (d < base::gregorianMonthLength(y, m))
    RC_ASSERT(next == (YearMonthDay{y, m, d + 1}));
  else if (m < 12)
    RC_ASSERT(next == (YearMonthDay{y, m + 1, 1}));
  else
    RC_ASSERT(next == (YearMonthDay{y + Integer(1), 1, 1}));
  const auto [oy, on] = base::toOrdinalDate(day);
  RC_ASSERT(base::fromOrdinalDate(oy, on) == day);
  const auto [mo, dom] = base::monthDayOf(day);
  RC_ASSERT(base::monthDay(mo, dom) == day);
  RC_ASSERT(base::yearMonthOf(mo) == std::make_pair(y, m));
  // 400 years are 146097 days and 20871 whole weeks.
  const Day later = base::fromGregorian(y + Integer(400), m, d);
  // The later date is not clipped even for 29 February, because a shift of 400 years does not
  // change whether a year is a leap year.
  RC_ASSERT(base::diffDays(later, day) == Integer(146097));
  RC_ASSERT(base::dayOfWeek(later) == base::dayOfWeek(day));
}

// The fixed-size paths end near 2^58 days and 2^50 years (and the 32-bit one sooner); both sides of
// those borders agree with the Integer path, checked by stepping one day at a time and by the
// 400-year cycle.
TEST(CalendarDay, FastPathBorders) {
  std::vector<Day> days;
  // Each border is used with both signs, once as a year and once as a day number, since the two
  // conversions take different inputs.
  for (const Integer& border : {Integer(std::int64_t{1} << 58), Integer(std::int64_t{1} << 50)})
    for (const Integer& b : {border, -border})
      days.push_back(base::fromGregorian(b, 1, 1)), days.push_back(Day(b));
  // The 32-bit path: years -32800 to 2^21 - 32800, days from 1 March -32800 up to 2^30.
  days.push_back(base::fromGregorian(Integer(-32800), 3, 1));
  days.push_back(base::fromGregorian(Integer((1 << 21) - 32800), 1, 1));
  // Day -678881 is 1 March of year 0, and 82 cycles of 146097 days reach back another 32800 years.
  // Counted from 1 March -32800, this start is therefore day 2^30 exactly.
  days.push_back(Day(Integer((std::int64_t{1} << 30) - 678881 - 146097 * 82)));
  for (const Day& start : days) {
    // 801 consecutive days cross the border itself and contain at least two changes of year, so
    // month ends and year ends on both sides are covered.
    for (std::int64_t k = -400; k <= 400; ++k) {
      const Day d = base::addDays(Integer(k), start);
      const YearMonthDay g = base::toGregorian(d);
      ASSERT_EQ(base::fromGregorian(g.year, g.month, g.day), d) << base::show(d);
      // A round trip alone would pass if both directions were wrong in the same way. Moving by a
      // whole cycle must change the year by 400 and leave the month and day alone.
      const YearMonthDay g400 = base::toGregorian(base::addDays(Integer(146097), d));
      ASSERT_EQ(g400, (YearMonthDay{g.year + Integer(400), g.month, g.day}));
    }
  }
}

// Years between 2^50 and 2^63: their day counts leave 64 bits while the year still fits.
QX_PROPERTY(CalendarDay, RoundTripsAtLargeInt64Years) {
  // The range starts at 2^49, where day counts still fit in 64 bits, and runs to just under 2^62,
  // where they need about 71 bits.
  const auto y = *rc::gen::inRange<std::int64_t>(std::int64_t{1} << 49, INT64_MAX / 2);
  const Integer year = testsupport::anyBool() ? Integer(y) : -Integer(y);
  const auto m = *rc::gen::inRange<std::int64_t>(1, 13);
  const auto d = *rc::gen::inRange<std::int64_t>(1, base::gregorianMonthLength(year, m) + 1);
  const Day day = base::fromGregorian(year, m, d);
  RC_ASSERT(base::toGregorian(day) == (YearMonthDay{year, m, d}));
  const auto [mo, dom] = base::monthDayOf(day);
  RC_ASSERT(dom == d);
  // Measures the day from the start of its month, so the subtraction is done on two huge day
  // counts with a small, known result.
  RC_ASSERT(base::diffDays(day, base::monthFirstDay(mo)) == Integer(d - 1));
}

}  // namespace

#include "qxbase/Calendar/Julian.hpp"

namespace {

TEST(CalendarJulian, ConversionsAndEaster) {
  using base::Integer;
  // The Gregorian reform: Julian 4 October 1582 was followed by Gregorian 15 October.
  EXPECT_EQ(base::fromJulian(Integer(1582), 10, 4),
            base::addDays(Integer(-1), base::fromGregorian(Integer(1582), 10, 15)));
  // 1900 is a leap year in the Julian calendar but not in the Gregorian one, so this date has no
  // Gregorian namesake.
  EXPECT_EQ(base::fromJulian(Integer(1900), 2, 29), base::fromGregorian(Integer(1900), 3, 13));
  // In year 1 the Julian date is two days ahead; by 2024, below, it is 13 days behind. The offset
  // between the calendars changes sign and cannot be a constant.
  EXPECT_EQ(base::fromJulian(Integer(1), 1, 3), base::fromGregorian(Integer(1), 1, 1));
  EXPECT_EQ(base::toJulian(base::fromGregorian(Integer(2024), 3, 31)),
            (base::YearMonthDay{Integer(2024), 3, 18}));
  EXPECT_EQ(base::fromJulian(Integer(1900), 2, 30), base::fromJulian(Integer(1900), 2, 29));
  EXPECT_FALSE(base::fromJulianValid(Integer(1901), 2, 29).has_value());
  EXPECT_TRUE(base::isJulianLeapYear(Integer(-4)));
  struct Case {
    std::int64_t y, gm, gd, om, od;
  };
  // The Orthodox dates are given in the Gregorian calendar. The rows include years where both
  // feasts coincide (2025) and where they are five weeks apart (2024), and the earliest and latest
  // Gregorian dates, 22 March 1818 and 25 April 2038.
  const Case easter[] = {{2000, 4, 23, 4, 30}, {2023, 4, 9, 4, 16},  {2024, 3, 31, 5, 5},
                         {2025, 4, 20, 4, 20}, {1818, 3, 22, 4, 26}, {2038, 4, 25, 4, 25}};
  for (const auto& c : easter) {
    EXPECT_EQ(base::gregorianEaster(Integer(c.y)), base::fromGregorian(Integer(c.y), c.gm, c.gd))
        << c.y;
    EXPECT_EQ(base::orthodoxEaster(Integer(c.y)), base::fromGregorian(Integer(c.y), c.om, c.od))
        << c.y;
  }
  // The result lies strictly after the given day: a Sunday yields the next Sunday, a week later,
  // while the Saturday below yields the following day.
  EXPECT_EQ(base::sundayAfter(base::fromGregorian(Integer(2024), 3, 31)),
            base::fromGregorian(Integer(2024), 4, 7));
  EXPECT_EQ(base::sundayAfter(base::fromGregorian(Integer(2024), 3, 30)),
            base::fromGregorian(Integer(2024), 3, 31));
}

QX_PROPERTY(CalendarJulian, RoundTripsAndEasterIsASunday) {
  using base::Integer;
  // A number below 10^5 in size times a power of ten up to 10^24 mixes ordinary years with years
  // far beyond 64 bits.
  const Integer y = Integer(*rc::gen::inRange<std::int64_t>(-100000, 100000)) *
                    Integer(10).pow(*rc::gen::inRange(0, 25));
  const auto m = *rc::gen::inRange<std::int64_t>(1, 13);
  const auto d = *rc::gen::inRange<std::int64_t>(1, base::julianMonthLength(y, m) + 1);
  const base::Day day = base::fromJulian(y, m, d);
  RC_ASSERT(base::toJulian(day) == (base::YearMonthDay{y, m, d}));
  const base::Day e = base::gregorianEaster(y);
  RC_ASSERT(base::dayOfWeek(e) == base::DayOfWeek::Sunday);
  const auto g = base::toGregorian(e);
  RC_ASSERT(g.year == y);
  // Gregorian Easter stays between 22 March and 25 April in any year.
  RC_ASSERT((g.month == 3 && g.day >= 22) || (g.month == 4 && g.day <= 25));
  // Only the weekday is checked here. The Julian calendar drifts by three days in 400 years, so
  // for huge years the Gregorian date can fall in any month and even in another year.
  RC_ASSERT(base::dayOfWeek(base::orthodoxEaster(y)) == base::DayOfWeek::Sunday);
}

}  // namespace
