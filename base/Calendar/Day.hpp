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

#include "base/Integer.hpp"
#include "base/Show.hpp"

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
// The number of days of month m of year y, m clipped to 1..12.
DayOfMonth gregorianMonthLength(const Year& y, MonthOfYear m);

YearMonthDay toGregorian(const Day& d);
// Clips the month and the day (see above).
Day fromGregorian(const Year& y, MonthOfYear m, DayOfMonth d);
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

// ---- Months ------------------------------------------------------------------------------
class Month {
 public:
  // January of year 0.
  Month() = default;
  explicit Month(Integer count) : count_(std::move(count)) {}
  const Integer& count() const noexcept { return count_; }

  friend bool operator==(const Month&, const Month&) noexcept = default;
  friend std::strong_ordering operator<=>(const Month& a, const Month& b) noexcept {
    return a.count_ <=> b.count_;
  }

 private:
  Integer count_;
};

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

class Quarter {
 public:
  Quarter() = default;
  explicit Quarter(Integer count) : count_(std::move(count)) {}
  const Integer& count() const noexcept { return count_; }

  friend bool operator==(const Quarter&, const Quarter&) noexcept = default;
  friend std::strong_ordering operator<=>(const Quarter& a, const Quarter& b) noexcept {
    return a.count_ <=> b.count_;
  }

 private:
  Integer count_;
};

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

}  // namespace base
