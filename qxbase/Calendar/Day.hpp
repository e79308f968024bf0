// Days, months and quarters of the proleptic Gregorian calendar, over unbounded years.
//
// A Day is a Modified Julian Day number (day 0 is 1858-11-17), a Month counts months from
// January of year 0 (12 * year + month - 1) and a Quarter counts quarters the same way
// (4 * year + quarter - 1); all three hold an Integer, so any year is representable. Year 0
// exists (it is 1 BC) and years before it are negative.
//
// Conversions to and from (year, month, day) and (year, day of year) work through 400-year
// cycles: one flooring division of the day count by 146097 and fixed-size arithmetic within
// the cycle, with a pure 64-bit path while every intermediate fits.
//
// Clip rule of the constructors fromGregorian, fromOrdinalDate, yearMonth, monthDay and
// yearQuarter: a month of year below 1 becomes 1 and above 12 becomes 12, a day of month below
// 1 becomes 1 and above the month's length becomes that length, a day of year likewise within
// 1 to the year's length, and a quarter of year within 1 to 4. The ...Valid forms refuse such
// arguments with an empty optional instead.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "qxbase/Integer.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Show.hpp"

namespace base {

using Year = Integer;
using MonthOfYear = std::int64_t;
using DayOfMonth = std::int64_t;
using DayOfYear = std::int64_t;

inline constexpr std::int64_t monthsPerYear = 12;

class Day {
 public:
  // Day 0, 1858-11-17.
  Day() = default;
  explicit Day(Integer modifiedJulianDay) : mjd_(std::move(modifiedJulianDay)) {}
  const Integer& modifiedJulianDay() const noexcept { return mjd_; }

  friend bool operator==(const Day&, const Day&) noexcept = default;
  friend std::strong_ordering operator<=>(const Day& a, const Day& b) noexcept {
    return a.mjd_ <=> b.mjd_;
  }

 private:
  Integer mjd_;
};

// The day n days after d (before it for negative n), and the number of days from b to a.
inline Day addDays(const Integer& n, const Day& d) { return Day(d.modifiedJulianDay() + n); }
inline Integer diffDays(const Day& a, const Day& b) {
  return a.modifiedJulianDay() - b.modifiedJulianDay();
}

struct YearMonthDay {
  Year year;
  MonthOfYear month = 1;
  DayOfMonth day = 1;
  friend bool operator==(const YearMonthDay&, const YearMonthDay&) noexcept = default;
};

bool isLeapYear(const Year& y);

namespace detail {
// Day counts from 0000-03-01 (the start of a 400-year cycle whose leap day ends each year)
// to the Modified Julian Day epoch 1858-11-17.
inline constexpr std::int64_t kMjdShift = 678881;
inline constexpr std::int64_t kDaysPerEra = 146097;
// The 64-bit paths hold while day counts stay below 2^58 and years below 2^50 in magnitude:
// every product and sum below then fits with room to spare (2^50 years are about 2^58.5
// days, so the year limit is the tighter one of the two).
inline constexpr std::int64_t kFastLimit = std::int64_t{1} << 58;
inline constexpr std::int64_t kFastYearLimit = std::int64_t{1} << 50;

// The 32-bit path: days counted from 1 March of year -32800 (82 cycles before year 0), below
// 2^30 so that 4 * days + 3 fits 32 bits; years from -32800 below 2^21 so that 1461 * years
// does. That covers years -32800 to about 2 million.
inline constexpr std::int64_t kShiftYears = 400 * 82;
inline constexpr std::int64_t kShiftDays = 146097 * 82;
inline constexpr std::int64_t kShiftedDayLimit = std::int64_t{1} << 30;
inline constexpr std::int64_t kShiftedYearLimit = std::int64_t{1} << 21;

inline constexpr bool isLeapInt(std::int64_t y) noexcept {
  return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0);
}

inline constexpr std::int64_t monthLengthInt(std::int64_t y, std::int64_t m) noexcept {
  if (m == 2) return isLeapInt(y) ? 29 : 28;
  return m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31;
}

// Days counted from 1 March of a cycle's first year (below 2^30) to (years from that year,
// month, day), and back (years below 2^21). Euclidean affine forms: each division is by a
// constant or a power of two, on unsigned values that are small and non-negative.
struct InEra {
  std::int64_t yoe, month, day;
};
inline constexpr InEra splitDayOfEra(std::uint32_t doe) noexcept {
  const std::uint32_t n1 = 4 * doe + 3;
  const std::uint32_t century = n1 / 146097;
  const std::uint32_t n2 = (n1 % 146097) | 3;  // 4 * (day of the century) + 3
  const std::uint64_t p2 = std::uint64_t{2939745} * n2;
  const auto yearOfCentury = static_cast<std::uint32_t>(p2 >> 32);
  const std::uint32_t dayOfYear = static_cast<std::uint32_t>(p2) / 2939745 / 4;  // from March
  const std::uint32_t n3 = 2141 * dayOfYear + 197913;
  const std::uint32_t month = n3 >> 16;  // 3..14
  const std::uint32_t day = (n3 & 0xFFFF) / 2141 + 1;
  const bool janFeb = dayOfYear >= 306;
  return {static_cast<std::int64_t>(100 * century + yearOfCentury + (janFeb ? 1 : 0)),
          static_cast<std::int64_t>(janFeb ? month - 12 : month), static_cast<std::int64_t>(day)};
}
// The year of the cycle counted from March (0..399), and a valid month and day.
inline constexpr std::uint32_t dayOfEra(std::uint32_t yoe, std::uint32_t m,
                                        std::uint32_t d) noexcept {
  const std::uint32_t mm = m <= 2 ? m + 12 : m;
  const std::uint32_t century = yoe / 100;
  return 1461 * yoe / 4 - century + century / 4 + (979 * mm - 2919) / 32 + d - 1;
}

// Flooring division of a 64-bit path value by a positive constant: shifted up by a whole
// number of divisors so that the division is unsigned.
template <std::int64_t divisor, std::int64_t bound>
inline constexpr std::pair<std::int64_t, std::uint32_t> floorDivMod(std::int64_t a) noexcept {
  constexpr std::int64_t k = bound / divisor + 1;
  const auto u = static_cast<std::uint64_t>(a + k * divisor);
  const auto q = u / static_cast<std::uint64_t>(divisor);
  return {static_cast<std::int64_t>(q) - k,
          static_cast<std::uint32_t>(u - q * static_cast<std::uint64_t>(divisor))};
}

YearMonthDay toGregorianSlow(const Day& d);
Day fromGregorianSlow(const Year& y, MonthOfYear m, DayOfMonth d);
}  // namespace detail
// The number of days of month m of year y, m clipped to 1..12.
DayOfMonth gregorianMonthLength(const Year& y, MonthOfYear m);

// The common case of a day count and a year that fit 64 bits runs inline.
inline YearMonthDay toGregorian(const Day& d) {
  const Integer& mjd = d.modifiedJulianDay();
  if (mjd.fitsInt64()) {
    const auto z0 = mjd.toWrapped<std::int64_t>();
    // Unsigned, so that a day count far out wraps to a large value instead of overflowing.
    const std::uint64_t shifted =
        static_cast<std::uint64_t>(z0) +
        static_cast<std::uint64_t>(detail::kMjdShift + detail::kShiftDays);
    if (shifted < static_cast<std::uint64_t>(detail::kShiftedDayLimit)) {
      const detail::InEra in = detail::splitDayOfEra(static_cast<std::uint32_t>(shifted));
      return {Integer(in.yoe - detail::kShiftYears), in.month, in.day};
    }
    if (z0 > -detail::kFastLimit && z0 < detail::kFastLimit) {
      const auto [era, doe] =
          detail::floorDivMod<detail::kDaysPerEra, detail::kFastLimit + detail::kMjdShift>(
              z0 + detail::kMjdShift);
      const detail::InEra in = detail::splitDayOfEra(doe);
      return {Integer(era * 400 + in.yoe), in.month, in.day};
    }
  }
  return detail::toGregorianSlow(d);
}
// Clips the month and the day (see above).
inline Day fromGregorian(const Year& y, MonthOfYear m, DayOfMonth d) {
  if (y.fitsInt64() && m >= 1 && m <= 12 && d >= 1) {
    const auto yi = y.toWrapped<std::int64_t>();
    const auto mu = static_cast<std::uint32_t>(m);
    const std::uint64_t shifted = static_cast<std::uint64_t>(yi) +
                                  static_cast<std::uint64_t>(detail::kShiftYears) -
                                  (mu <= 2 ? 1u : 0u);
    if (shifted < static_cast<std::uint64_t>(detail::kShiftedYearLimit) &&
        (d <= 28 || d <= detail::monthLengthInt(yi, m)))
      return Day(
          Integer(static_cast<std::int64_t>(detail::dayOfEra(static_cast<std::uint32_t>(shifted),
                                                             mu, static_cast<std::uint32_t>(d))) -
                  detail::kShiftDays - detail::kMjdShift));
    if (yi > -detail::kFastYearLimit && yi < detail::kFastYearLimit &&
        (d <= 28 || d <= detail::monthLengthInt(yi, m))) {
      const auto [era, yoe] = detail::floorDivMod<400, detail::kFastYearLimit>(yi - (m <= 2));
      const std::uint32_t doe = detail::dayOfEra(yoe, mu, static_cast<std::uint32_t>(d));
      return Day(
          Integer(era * detail::kDaysPerEra + static_cast<std::int64_t>(doe) - detail::kMjdShift));
    }
  }
  return detail::fromGregorianSlow(y, m, d);
}
std::optional<Day> fromGregorianValid(const Year& y, MonthOfYear m, DayOfMonth d);

// (year, day of year from 1).
std::pair<Year, DayOfYear> toOrdinalDate(const Day& d);
Day fromOrdinalDate(const Year& y, DayOfYear n);
std::optional<Day> fromOrdinalDateValid(const Year& y, DayOfYear n);

// (year, month, day of month) and back, without building a Day.
DayOfYear monthAndDayToDayOfYear(bool isLeap, MonthOfYear m, DayOfMonth d) noexcept;
std::optional<DayOfYear> monthAndDayToDayOfYearValid(bool isLeap, MonthOfYear m,
                                                     DayOfMonth d) noexcept;
std::pair<MonthOfYear, DayOfMonth> dayOfYearToMonthAndDay(bool isLeap, DayOfYear n) noexcept;

// ---- Week days ---------------------------------------------------------------------------
// ISO 8601 numbering: Monday 1 to Sunday 7.
enum class DayOfWeek : std::int8_t {
  Monday = 1,
  Tuesday,
  Wednesday,
  Thursday,
  Friday,
  Saturday,
  Sunday
};
DayOfWeek dayOfWeek(const Day& d);
// The week day numbered n, counted modulo 7 (0 and 7 are Sunday).
DayOfWeek toDayOfWeek(std::int64_t n) noexcept;
// ISO 8601 week date: (week-numbering year, week 1 to 53, day of week).
struct WeekDate {
  Year year;
  std::int64_t week = 1;
  DayOfWeek day = DayOfWeek::Monday;
  friend bool operator==(const WeekDate&, const WeekDate&) noexcept = default;
};
WeekDate toWeekDate(const Day& d);
std::optional<Day> fromWeekDateValid(const Year& y, std::int64_t week, DayOfWeek wd);

// ---- Months and quarters -----------------------------------------------------------------
// A count of calendar periods from the first period of year 0; Tag tells months and quarters
// apart.
template <class Tag>
class PeriodCount {
 public:
  PeriodCount() = default;
  explicit PeriodCount(Integer count) : count_(std::move(count)) {}
  const Integer& count() const noexcept { return count_; }

  friend bool operator==(const PeriodCount&, const PeriodCount&) noexcept = default;
  friend std::strong_ordering operator<=>(const PeriodCount& a, const PeriodCount& b) noexcept {
    return a.count_ <=> b.count_;
  }

 private:
  Integer count_;
};
struct MonthTag {};
struct QuarterTag {};
// 12 * year + month - 1: count 0 is January of year 0.
using Month = PeriodCount<MonthTag>;
// 4 * year + quarter - 1.
using Quarter = PeriodCount<QuarterTag>;

// Month m of year y, m clipped to 1..12; and its (year, month of year) view.
Month yearMonth(const Year& y, MonthOfYear m);
std::pair<Year, MonthOfYear> yearMonthOf(const Month& m);
// Day d of month m, d clipped to 1..length; and the (month, day of month) view of a day.
Day monthDay(const Month& m, DayOfMonth d);
std::pair<Month, DayOfMonth> monthDayOf(const Day& d);
// The month that contains d, and the first day, last day and length of a month.
Month dayMonth(const Day& d);
Day monthFirstDay(const Month& m);
Day monthLastDay(const Month& m);
DayOfMonth monthLength(const Month& m);
inline Month addMonths(const Integer& n, const Month& m) { return Month(m.count() + n); }

// ---- Quarters ----------------------------------------------------------------------------
enum class QuarterOfYear : std::int8_t { Q1 = 1, Q2, Q3, Q4 };

// Quarter q of year y (q clipped to 1..4 should it lie outside the four values), and its view.
Quarter yearQuarter(const Year& y, QuarterOfYear q);
std::pair<Year, QuarterOfYear> yearQuarterOf(const Quarter& q);
Quarter monthQuarter(const Month& m);
Quarter dayQuarter(const Day& d);
// The quarter that holds month m of year (1..12, clipped).
QuarterOfYear monthOfYearQuarter(MonthOfYear m) noexcept;

// ---- Text forms --------------------------------------------------------------------------
// Day "2024-03-07", Month "2024-03", Quarter "2024-Q1" (the year with at least four digits,
// after a "-" when negative), DayOfWeek "Monday", QuarterOfYear "Q1".
namespace detail {
void showYear(const Year& y, std::string& out);
void showDay(const Day& d, std::string& out);
}  // namespace detail

template <>
struct Show<Day> : ShowDefaults<Day> {
  static void showsPrec(int d, const Day& x, std::string& out);
};
template <>
struct Show<Month> : ShowDefaults<Month> {
  static void showsPrec(int d, const Month& x, std::string& out);
};
template <>
struct Show<Quarter> : ShowDefaults<Quarter> {
  static void showsPrec(int d, const Quarter& x, std::string& out);
};
template <>
struct Show<DayOfWeek> : ShowDefaults<DayOfWeek> {
  static void showsPrec(int d, DayOfWeek x, std::string& out);
};
template <>
struct Show<QuarterOfYear> : ShowDefaults<QuarterOfYear> {
  static void showsPrec(int d, QuarterOfYear x, std::string& out);
};

// The C++ spellings of their tables (qxbase/Interop.hpp): operator<< and fmt of the text forms;
// std::hash of DayOfWeek and QuarterOfYear (enumerations, hashed as their numbers), and of
// Day, Month and Quarter where almanar's hashing tables are included (Data/Time/Orphans.hpp,
// which every almanar calendar header brings).
template <>
inline constexpr bool enableInterop<Day> = true;
template <>
inline constexpr bool enableInterop<Month> = true;
template <>
inline constexpr bool enableInterop<Quarter> = true;
template <>
inline constexpr bool enableInterop<DayOfWeek> = true;
template <>
inline constexpr bool enableInterop<QuarterOfYear> = true;

}  // namespace base
