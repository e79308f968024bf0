/*
 * Turns day counts into calendar dates and back, along with ordinal dates, ISO week dates, months,
 * quarters and their text. Conversions that build a day from a year, month and day end in
 * fromValid, which does no checking, so callers first clip or refuse their arguments. Week dates
 * and ordinal dates are built on top of the Gregorian ones, by stepping whole days from a known
 * date. Two routes give the same answers: 64-bit arithmetic inside a limited range, and Integer
 * arithmetic beyond it. No state is shared apart from constant tables.
 */
#include "qxbase/Calendar/Day.hpp"

#include <algorithm>
#include <array>

namespace base {

namespace {

using detail::dayOfEra;
using detail::floorDivMod;
using detail::InEra;
using detail::kDaysPerEra;
using detail::kFastLimit;
using detail::kFastYearLimit;
using detail::kMjdShift;
using detail::splitDayOfEra;

// February has its common-year length here; each user of the table handles the leap case itself.
constexpr std::array<DayOfMonth, 12> kMonthLengths = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};

constexpr std::int64_t clipTo(std::int64_t lo, std::int64_t hi, std::int64_t x) noexcept {
  return x < lo ? lo : x > hi ? hi : x;
}

// The day of a valid (year, month, day).
Day fromValid(const Year& y, std::int64_t m, std::int64_t d) {
  if (y.fitsInt64()) {
    std::int64_t yi = y.toWrapped<std::int64_t>();
    if (yi > -kFastYearLimit && yi < kFastYearLimit) {
      // Years run from March here, so January and February belong to the year before: 2024-02-29
      // counts in March-based year 2023. The leap day then comes last and shifts no later month.
      yi -= m <= 2 ? 1 : 0;
      const auto [era, yoe] = floorDivMod<400, kFastYearLimit>(yi);
      const std::uint32_t doe =
          dayOfEra(yoe, static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(d));
      return Day(Integer(era * kDaysPerEra + static_cast<std::int64_t>(doe) - kMjdShift));
    }
  }
  // The same steps on Integers, for years outside the fast range. The remainder lies in 0..399, so
  // only the cycle number needs unbounded arithmetic.
  const Integer ym = m <= 2 ? y - Integer(1) : y;
  auto [era, yoe] = ym.divMod(Integer(400));
  const std::uint32_t doe = dayOfEra(yoe.toWrapped<std::uint32_t>(), static_cast<std::uint32_t>(m),
                                     static_cast<std::uint32_t>(d));
  return Day(era * Integer(kDaysPerEra) + Integer(static_cast<std::int64_t>(doe) - kMjdShift));
}

std::int64_t yearLength(const Year& y) { return isLeapYear(y) ? 366 : 365; }

}  // namespace

bool isLeapYear(const Year& y) {
  if (y.fitsInt64()) return detail::isLeapInt(y.toWrapped<std::int64_t>());
  // Leap years repeat every 400 years, so the remainder decides for a year of any size.
  return detail::isLeapInt(y.mod(Integer(400)).toWrapped<std::int64_t>());
}

DayOfMonth gregorianMonthLength(const Year& y, MonthOfYear m) {
  m = clipTo(1, 12, m);
  if (m == 2 && isLeapYear(y)) return 29;
  return kMonthLengths[static_cast<std::size_t>(m - 1)];
}

YearMonthDay detail::toGregorianSlow(const Day& d) {
  const Integer& mjd = d.modifiedJulianDay();
  if (mjd.fitsInt64()) {
    const std::int64_t z0 = mjd.toWrapped<std::int64_t>();
    if (z0 > -kFastLimit && z0 < kFastLimit) {
      const auto [era, doe] = floorDivMod<kDaysPerEra, kFastLimit + kMjdShift>(z0 + kMjdShift);
      const InEra in = splitDayOfEra(doe);
      // For January and February the year within the cycle has already moved on by one and can
      // reach 400. 2000-02-29 is the last day of cycle 4, and 4 * 400 + 400 gives 2000.
      return {Integer(era * 400 + in.yoe), in.month, in.day};
    }
  }
  // The remainder is at most 146096, which fits the 32-bit arithmetic of splitDayOfEra.
  auto [era, doe] = (mjd + Integer(kMjdShift)).divMod(Integer(kDaysPerEra));
  const InEra in = splitDayOfEra(doe.toWrapped<std::uint32_t>());
  return {era * Integer(400) + Integer(in.yoe), in.month, in.day};
}

Day detail::fromGregorianSlow(const Year& y, MonthOfYear m, DayOfMonth d) {
  // The month is clipped first because the day's upper limit depends on it: month 14, day 40
  // becomes December 31.
  m = clipTo(1, 12, m);
  d = clipTo(1, gregorianMonthLength(y, m), d);
  return fromValid(y, m, d);
}

std::optional<Day> fromGregorianValid(const Year& y, MonthOfYear m, DayOfMonth d) {
  // The month needs its own test, since gregorianMonthLength clips it and would accept month 13 as
  // December.
  if (m < 1 || m > 12 || d < 1 || d > gregorianMonthLength(y, m)) return std::nullopt;
  return fromValid(y, m, d);
}

DayOfYear monthAndDayToDayOfYear(bool isLeap, MonthOfYear m, DayOfMonth d) noexcept {
  m = clipTo(1, 12, m);
  const DayOfMonth len = (m == 2 && isLeap) ? 29 : kMonthLengths[static_cast<std::size_t>(m - 1)];
  d = clipTo(1, len, d);
  // The division below counts the days before month m as if February had 30 days; k takes back the
  // one or two extra days from March on. For 1 March that is 61 - 1 + 1 = 61 in a leap year and 61
  // - 2 + 1 = 60 otherwise.
  const std::int64_t k = m <= 2 ? 0 : isLeap ? -1 : -2;
  return (367 * m - 362) / 12 + k + d;
}

std::optional<DayOfYear> monthAndDayToDayOfYearValid(bool isLeap, MonthOfYear m,
                                                     DayOfMonth d) noexcept {
  if (m < 1 || m > 12) return std::nullopt;
  const DayOfMonth len = (m == 2 && isLeap) ? 29 : kMonthLengths[static_cast<std::size_t>(m - 1)];
  if (d < 1 || d > len) return std::nullopt;
  return monthAndDayToDayOfYear(isLeap, m, d);
}

std::pair<MonthOfYear, DayOfMonth> dayOfYearToMonthAndDay(bool isLeap, DayOfYear n) noexcept {
  n = clipTo(1, isLeap ? 366 : 365, n);
  MonthOfYear m = 1;
  // Takes off whole months until n falls inside one. Day 60 leaves 29 after January, which is 29
  // February in a leap year and 1 March otherwise. Stopping at 12 is enough because the clipped n
  // leaves at most 31 for December.
  for (; m < 12; ++m) {
    const DayOfMonth len = (m == 2 && isLeap) ? 29 : kMonthLengths[static_cast<std::size_t>(m - 1)];
    if (n <= len) break;
    n -= len;
  }
  return {m, n};
}

std::pair<Year, DayOfYear> toOrdinalDate(const Day& d) {
  YearMonthDay g = toGregorian(d);
  const DayOfYear n = monthAndDayToDayOfYear(isLeapYear(g.year), g.month, g.day);
  return {std::move(g.year), n};
}

Day fromOrdinalDate(const Year& y, DayOfYear n) {
  n = clipTo(1, yearLength(y), n);
  return addDays(Integer(n - 1), fromValid(y, 1, 1));
}

std::optional<Day> fromOrdinalDateValid(const Year& y, DayOfYear n) {
  if (n < 1 || n > yearLength(y)) return std::nullopt;
  return addDays(Integer(n - 1), fromValid(y, 1, 1));
}

// ---- Week days ---------------------------------------------------------------------------
DayOfWeek toDayOfWeek(std::int64_t n) noexcept {
  // The remainder takes the sign of n, so it lies in -6..6; adding 7 to zero and below gives 1..7.
  // Thus 0 becomes Sunday (7) and -1 Saturday (6).
  std::int64_t r = n % 7;
  if (r <= 0) r += 7;
  return static_cast<DayOfWeek>(r);
}

DayOfWeek dayOfWeek(const Day& d) {
  // Day 0 was a Wednesday (3).
  const Integer& mjd = d.modifiedJulianDay();
  std::int64_t r;
  if (mjd.fitsInt64())
    r = mjd.toWrapped<std::int64_t>() % 7;
  else
    r = mjd.mod(Integer(7)).toWrapped<std::int64_t>();
  if (r < 0) r += 7;
  // Reducing before adding 3 keeps the sum small even for a day count at the edge of 64 bits.
  return toDayOfWeek(r + 3);
}

WeekDate toWeekDate(const Day& d) {
  const auto wd = static_cast<std::int64_t>(dayOfWeek(d));
  // The week belongs to the year of its Thursday.
  const Day thursday = addDays(Integer(4 - wd), d);
  auto [y, n] = toOrdinalDate(thursday);
  return {std::move(y), (n - 1) / 7 + 1, static_cast<DayOfWeek>(wd)};
}

std::optional<Day> fromWeekDateValid(const Year& y, std::int64_t week, DayOfWeek wd) {
  const auto wn = static_cast<std::int64_t>(wd);
  if (week < 1 || week > 53 || wn < 1 || wn > 7) return std::nullopt;
  // 4 January is always in week 1, so the offset goes back to that week's Monday and then forward
  // by weeks and days.
  const Day jan4 = fromValid(y, 1, 4);
  const auto j = static_cast<std::int64_t>(dayOfWeek(jan4));
  const Day day = addDays(Integer((week - 1) * 7 + (wn - 1) - (j - 1)), jan4);
  // Catches week 53 of a year that has only 52: Monday of week 53 of 2021 would be 2022-01-03,
  // which belongs to 2022.
  if (toWeekDate(day).year != y) return std::nullopt;
  return day;
}

// ---- Months ------------------------------------------------------------------------------
Month yearMonth(const Year& y, MonthOfYear m) {
  return Month(y * Integer(monthsPerYear) + Integer(clipTo(1, 12, m) - 1));
}

std::pair<Year, MonthOfYear> yearMonthOf(const Month& m) {
  // Flooring keeps the remainder in 0..11 for negative counts too: count -1 is December of year
  // -1.
  auto [y, r] = m.count().divMod(Integer(monthsPerYear));
  return {std::move(y), r.toWrapped<std::int64_t>() + 1};
}

Day monthDay(const Month& m, DayOfMonth d) {
  auto [y, moy] = yearMonthOf(m);
  return fromGregorian(y, moy, d);
}

std::pair<Month, DayOfMonth> monthDayOf(const Day& d) {
  const YearMonthDay g = toGregorian(d);
  return {yearMonth(g.year, g.month), g.day};
}

Month dayMonth(const Day& d) {
  const YearMonthDay g = toGregorian(d);
  return yearMonth(g.year, g.month);
}

Day monthFirstDay(const Month& m) { return monthDay(m, 1); }

DayOfMonth monthLength(const Month& m) {
  auto [y, moy] = yearMonthOf(m);
  return gregorianMonthLength(y, moy);
}

Day monthLastDay(const Month& m) {
  auto [y, moy] = yearMonthOf(m);
  // The month and its length are already valid, so no clipping is needed.
  return fromValid(y, moy, gregorianMonthLength(y, moy));
}

// ---- Quarters ----------------------------------------------------------------------------
QuarterOfYear monthOfYearQuarter(MonthOfYear m) noexcept {
  return static_cast<QuarterOfYear>((clipTo(1, 12, m) - 1) / 3 + 1);
}

Quarter yearQuarter(const Year& y, QuarterOfYear q) {
  const std::int64_t qn = clipTo(1, 4, static_cast<std::int64_t>(q));
  return Quarter(y * Integer(4) + Integer(qn - 1));
}

std::pair<Year, QuarterOfYear> yearQuarterOf(const Quarter& q) {
  auto [y, r] = q.count().divMod(Integer(4));
  return {std::move(y), static_cast<QuarterOfYear>(r.toWrapped<std::int64_t>() + 1)};
}

Quarter monthQuarter(const Month& m) {
  auto [y, moy] = yearMonthOf(m);
  return yearQuarter(y, monthOfYearQuarter(moy));
}

Quarter dayQuarter(const Day& d) {
  const YearMonthDay g = toGregorian(d);
  return yearQuarter(g.year, monthOfYearQuarter(g.month));
}

// ---- Text forms --------------------------------------------------------------------------
namespace detail {

namespace {
void pad2(std::int64_t v, std::string& out) {
  if (v >= 0 && v < 10) out.push_back('0');
  out += std::to_string(v);
}
}  // namespace

void showYear(const Year& y, std::string& out) {
  std::string digits = y.abs().toString();
  // The sign goes before the padding, so year -5 reads "-0005"; years of more than four digits are
  // written in full.
  if (y.signum() < 0) out.push_back('-');
  if (digits.size() < 4) out.append(4 - digits.size(), '0');
  out += digits;
}

void showDay(const Day& d, std::string& out) {
  const YearMonthDay g = toGregorian(d);
  showYear(g.year, out);
  out.push_back('-');
  pad2(g.month, out);
  out.push_back('-');
  pad2(g.day, out);
}

}  // namespace detail

// The precedence is ignored, so a day with a negative year gets no parentheses.
void Show<Day>::showsPrec(int, const Day& x, std::string& out) { detail::showDay(x, out); }

void Show<Month>::showsPrec(int, const Month& x, std::string& out) {
  auto [y, m] = yearMonthOf(x);
  detail::showYear(y, out);
  out.push_back('-');
  if (m < 10) out.push_back('0');
  out += std::to_string(m);
}

void Show<Quarter>::showsPrec(int, const Quarter& x, std::string& out) {
  auto [y, q] = yearQuarterOf(x);
  detail::showYear(y, out);
  out += "-Q";
  out += std::to_string(static_cast<int>(q));
}

void Show<DayOfWeek>::showsPrec(int, DayOfWeek x, std::string& out) {
  static constexpr std::array<const char*, 7> names = {
      "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  const auto n = static_cast<int>(x);
  // The enumeration can hold a number outside 1..7; it is written as "toEnum 9", say, rather than
  // used as an index.
  if (n >= 1 && n <= 7)
    out += names[static_cast<std::size_t>(n - 1)];
  else
    out += "toEnum " + std::to_string(n);
}

void Show<QuarterOfYear>::showsPrec(int, QuarterOfYear x, std::string& out) {
  out.push_back('Q');
  out += std::to_string(static_cast<int>(x));
}

}  // namespace base
