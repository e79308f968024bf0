// The month, quarter and time-parse adaptors, and the modules that only re-export names.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "Data/Time/Almanar.hpp"
#include "Data/Time/Calendar/Almanar.hpp"
#include "Data/Time/Calendar/Easter/Almanar.hpp"
#include "Data/Time/Calendar/Julian/Almanar.hpp"
#include "Data/Time/Calendar/Month/Almanar.hpp"
#include "Data/Time/Calendar/MonthDay/Almanar.hpp"
#include "Data/Time/Calendar/OrdinalDate/Almanar.hpp"
#include "Data/Time/Calendar/Quarter/Almanar.hpp"
#include "Data/Time/Calendar/Types.hpp"
#include "Data/Time/Calendar/WeekDate/Almanar.hpp"
#include "Data/Time/Clock/Almanar.hpp"
#include "Data/Time/Clock/POSIX/Almanar.hpp"
#include "Data/Time/Clock/System/Almanar.hpp"
#include "Data/Time/Clock/TAI/Almanar.hpp"
#include "Data/Time/Format/Almanar.hpp"
#include "Data/Time/Format/ISO8601/Almanar.hpp"
#include "Data/Time/LocalTime/Almanar.hpp"
#include "support/Failures.hpp"
#include "support/LateUse.hpp"
#include "support/Property.hpp"

namespace {

namespace M = Data::Time::Calendar::Month::Almanar;
namespace Q = Data::Time::Calendar::Quarter::Almanar;
namespace F = Data::Time::Format::Almanar;
using base::Integer;

// A month is one count with zero at January of year 0, so count = 12 * year + (month - 1). Going
// back to year and month needs division that rounds down, not towards zero.
TEST(CalendarAdaptors, ToYearMonth) {
  struct Case {
    std::int64_t count, y, m;
  };
  // The negative counts pin the rounding: -1 is year -1 with remainder 11, hence December, and -25
  // is year -3 with remainder 11. Truncating division would put -1 in year 0 with a negative
  // remainder. -24 and 24 sit exactly on a year boundary.
  for (const auto& c : {Case{-1, -1, 12}, Case{0, 0, 1}, Case{23, 1, 12}, Case{24, 2, 1},
                        Case{-24, -2, 1}, Case{-25, -3, 12}}) {
    EXPECT_EQ(M::toYearMonth(base::Month(Integer(c.count))), std::make_pair(Integer(c.y), c.m))
        << c.count;
  }
  // fromYearMonth hands its arguments to base's constructor, which clips the month.
  EXPECT_EQ(M::fromYearMonth(Integer(2024), 13), base::yearMonth(Integer(2024), 12));
  EXPECT_EQ(M::fromYearMonth(Integer(2024), 0), base::yearMonth(Integer(2024), 1));
  // -1 * 12 + 11 = -1, the inverse of the first case above.
  EXPECT_EQ(M::fromYearMonth(Integer(-1), 12), base::Month(Integer(-1)));
}

TEST(CalendarAdaptors, MonthDays) {
  const base::Month jan = base::yearMonth(Integer(2024), 1);
  EXPECT_EQ(M::toMonthDay(base::fromGregorian(Integer(2024), 1, 1)),
            std::make_pair(jan, std::int64_t{1}));
  EXPECT_EQ(M::toMonthDay(base::fromGregorian(Integer(2024), 1, 31)),
            std::make_pair(jan, std::int64_t{31}));
  // Days are clipped to the month's length: 2023 is not a leap year, so 31 becomes 28.
  EXPECT_EQ(M::fromMonthDay(base::yearMonth(Integer(2023), 2), 31),
            base::fromGregorian(Integer(2023), 2, 28));
  // The lower end clips as well, so -4 gives the first day rather than counting back into
  // December.
  EXPECT_EQ(M::fromMonthDay(jan, -4), base::fromGregorian(Integer(2024), 1, 1));
}

// The same random count is read as a month, a day and a quarter. The power of ten reaches 10^39,
// so counts go far beyond 64 bits on both sides of zero, while small exponents keep ordinary
// values in play.
QX_PROPERTY(CalendarAdaptors, MonthViewsInvertTheConstructors) {
  const Integer big = Integer(10).pow(*rc::gen::inRange(0, 40));
  const Integer count = big * Integer(*rc::gen::inRange<std::int64_t>(-1000, 1000)) +
                        Integer(*rc::gen::arbitrary<std::int32_t>());
  const base::Month m(count);
  const auto [y, moy] = M::toYearMonth(m);
  // The range needs its own check because fromYearMonth clips: a wrong 13 for December would
  // become 12 again and still pass the round trip.
  RC_ASSERT(moy >= 1 && moy <= 12);
  RC_ASSERT(M::fromYearMonth(y, moy) == m);
  RC_ASSERT(base::yearMonthOf(m) == std::make_pair(y, moy));
  const base::Day d(count);
  const auto [dm, dom] = M::toMonthDay(d);
  // Same reason as for the month: fromMonthDay would clip a day past the end back to the last day
  // and hide the error.
  RC_ASSERT(dom >= 1 && dom <= base::monthLength(dm));
  RC_ASSERT(M::fromMonthDay(dm, dom) == d);
  const base::Quarter q(count);
  const auto [qy, qoy] = Q::toYearQuarter(q);
  RC_ASSERT(Q::fromYearQuarter(qy, qoy) == q);
}

// Quarters count from the first quarter of year 0 and round down too: -1 is year -1 with remainder
// 3, so Q4, and year 1 with Q2 is 1 * 4 + 1 = 5.
TEST(CalendarAdaptors, Quarters) {
  EXPECT_EQ(Q::toYearQuarter(base::Quarter(Integer(-1))),
            std::make_pair(Integer(-1), base::QuarterOfYear::Q4));
  EXPECT_EQ(Q::fromYearQuarter(Integer(1), base::QuarterOfYear::Q2), base::Quarter(Integer(5)));
}

TEST(CalendarAdaptors, TimeParsing) {
  const base::TimeLocale& en = base::defaultTimeLocale();
  // Blanks around the text are accepted, and the seconds that the pattern does not mention come
  // out as zero.
  const auto t = F::parseTime<base::UTCTime>(en, "%Y-%m-%d %H:%M", "  2024-03-07 09:05 ");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(base::show(*t), "2024-03-07 09:05:00 UTC");
  // A literal that does not match gives an empty result, where readTime below raises instead.
  EXPECT_FALSE(F::parseTime<base::UTCTime>(en, "%Y-%m-%d %H:%M", "2024-03-07 09h05").has_value());
  // The day and month may have a single digit although the pattern has no padding modifier.
  EXPECT_EQ(F::readTime<base::Day>(en, "%d/%m/%Y", " 7/3/2024\t"),
            base::fromGregorian(Integer(2024), 3, 7));
  EXPECT_EQ(testsupport::contractText([&] { (void)F::readTime<base::Day>(en, "%F", "soon"); }),
            "parseTimeOrError: no parse of \"soon\"");
  // This form reads a prefix and returns pairs of value and rest. Blanks before and after the time
  // are consumed, so the rest starts at "and", and a failed read is an empty list.
  const auto reader = F::readsTime<base::TimeOfDay>(en, "%H:%M");
  const auto readings = reader(" 10:15 and more");
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(base::show(readings[0].first), "10:15:00");
  EXPECT_EQ(readings[0].second, "and more");
  EXPECT_TRUE(reader("ten past").empty());
}

// The re-exporting modules give base's values under their own names.
TEST(CalendarAdaptors, ReExports) {
  namespace C = Data::Time::Calendar::Almanar;
  // 31 March 2024 is Easter Sunday and serves as the sample for most checks below.
  const C::Day d = C::fromGregorian(Integer(2024), 3, 31);
  EXPECT_EQ(Data::Time::Calendar::Easter::Almanar::gregorianEaster(Integer(2024)), d);
  // The Julian calendar is 13 days behind here, so the day is 18 March.
  EXPECT_EQ(Data::Time::Calendar::Julian::Almanar::toJulian(d).day, 18);
  // In a leap year 31 + 29 + 31 = 91; the next check goes back from 91 with the leap flag set.
  EXPECT_EQ(Data::Time::Calendar::OrdinalDate::Almanar::toOrdinalDate(d).second, 91);
  EXPECT_EQ(Data::Time::Calendar::MonthDay::Almanar::dayOfYearToMonthAndDay(true, 91),
            std::make_pair(std::int64_t{3}, std::int64_t{31}));
  // 2024 starts on a Monday, so week 1 starts on 1 January and day 91 = 13 * 7 is the Sunday that
  // closes week 13.
  EXPECT_EQ(Data::Time::Calendar::WeekDate::Almanar::toWeekDate(d).week, 13);
  Data::Time::Calendar::Types::MonthOfYear moy = 3;
  EXPECT_EQ(moy, 3);
  const Data::Time::Clock::Almanar::UTCTime t{d, base::DiffTime()};
  // 19813 days after 1970-01-01, times 86400 seconds.
  EXPECT_EQ(Data::Time::Clock::POSIX::Almanar::utcTimeToPOSIXSeconds(t),
            base::NominalDiffTime::fromSeconds(Integer(1711843200)));
  EXPECT_EQ(Data::Time::Clock::System::Almanar::utcToSystemTime(t).systemSeconds, 1711843200);
  EXPECT_EQ(Data::Time::Clock::TAI::Almanar::taiEpoch(), base::AbsoluteTime());
  EXPECT_EQ(Data::Time::LocalTime::Almanar::utcToLocalTime(base::utc(), t).localDay, d);
  EXPECT_EQ(Data::Time::Almanar::dayOfWeek(d), base::DayOfWeek::Sunday);
  EXPECT_TRUE((Data::Time::Format::ISO8601::Almanar::parseTimeM<base::Day>(
                   false, base::defaultTimeLocale(), "%Y-%m-%d", "2024-03-31"))
                  .has_value());
}

// Dates with month, day and zone names in a static object's destructor: the default locale
// (made on first use) is never destroyed.
bool parsesAndFormatsNames() {
  const base::TimeLocale& en = base::defaultTimeLocale();
  const base::Day march3 = base::fromGregorian(Integer(2021), 3, 3);
  // Second 60 must survive as a leap second; rolling it over would show midnight of 4 March.
  const auto t =
      F::parseTime<base::UTCTime>(en, "%a %d %B %Y %H:%M:%S", "Wed 3 March 2021 23:59:60");
  // An empty optional compares unequal to a value, so a failed parse makes the result false
  // without raising. "Mrz" is no month name of this locale and must be refused.
  return F::parseTime<base::Day>(en, "%d %b %Y", "3 Mar 2021") == march3 &&
         F::parseTime<base::Day>(en, "%A %e %B %Y", "Wednesday 3 March 2021") == march3 &&
         !F::parseTime<base::Day>(en, "%d %b %Y", "3 Mrz 2021") &&
         F::parseTime<base::TimeZone>(en, "%Z", "PDT") == base::TimeZone{-7 * 60, true, "PDT"} &&
         t && base::show(*t) == "2021-03-03 23:59:60 UTC";
}

// Static objects are destroyed in reverse order of construction, so a locale first built after the
// outer object would be gone before that object's destructor ran, if it were destroyed at exit.
TEST(CalendarAdaptors, DatesWithNamesInAStaticObjectsDestructor) {
  testsupport::expectRightInStaticDestructor("dates", parsesAndFormatsNames);
}

}  // namespace
