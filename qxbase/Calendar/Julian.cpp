/*
 * Converts between Julian dates and Day, and computes Easter for both calendars. Years are counted
 * from 1 March, which puts the leap day last, so month offsets need no leap-year case. The public
 * constructors clip or refuse month and day before the shared unchecked conversion; orthodoxEaster
 * takes that route too, while gregorianEaster uses the Gregorian constructor.
 */
#include "qxbase/Calendar/Julian.hpp"

namespace base {

namespace {

constexpr DayOfMonth kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::int64_t clipTo(std::int64_t lo, std::int64_t hi, std::int64_t x) {
  return x < lo ? lo : x > hi ? hi : x;
}

// Julian 0000-03-01 as a Modified Julian Day: Gregorian 0000-02-28, two days before the
// Gregorian 0000-03-01 (day -678881).
constexpr std::int64_t kJulianMarch1Year0 = -678883;

// Day of a valid Julian date: 4-year cycles of 1461 days that start on 1 March.
Day fromJulianChecked(const Year& y, std::int64_t m, std::int64_t d) {
  // January and February count as months 10 and 11 of the March-based year before.
  const Integer ym = m <= 2 ? y - Integer(1) : y;
  auto [cycle, yoc] = ym.divMod(Integer(4));
  const std::int64_t mp = m > 2 ? m - 3 : m + 9;
  const std::int64_t yo = yoc.toWrapped<std::int64_t>();
  // (153 * mp + 2) / 5 is the number of days before month mp: 0, 31 and 61 for March, April and
  // May. Julian 2000-03-01 has cycle 500 and doc 0, so its day is 500 * 1461 - 678883 = 51617.
  const std::int64_t doc = yo * 365 + (153 * mp + 2) / 5 + d - 1;
  return Day(cycle * Integer(1461) + Integer(doc + kJulianMarch1Year0));
}

Integer imod(const Integer& a, std::int64_t b) { return a.mod(Integer(b)); }
Integer idiv(const Integer& a, std::int64_t b) { return a.div(Integer(b)); }

}  // namespace

bool isJulianLeapYear(const Year& y) { return imod(y, 4) == 0; }

DayOfMonth julianMonthLength(const Year& y, MonthOfYear m) {
  m = clipTo(1, 12, m);
  if (m == 2 && isJulianLeapYear(y)) return 29;
  return kLengths[m - 1];
}

YearMonthDay toJulian(const Day& day) {
  auto [cycle, doc] = (day.modifiedJulianDay() - Integer(kJulianMarch1Year0)).divMod(Integer(1461));
  std::int64_t n = doc.toWrapped<std::int64_t>();  // 0..1460
  std::int64_t yo = n / 365;
  if (yo == 4) yo = 3;  // the cycle's last day, 29 February
  const std::int64_t doy = n - yo * 365;
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {cycle * Integer(4) + Integer(yo + (m <= 2 ? 1 : 0)), m, d};
}

Day fromJulian(const Year& y, MonthOfYear m, DayOfMonth d) {
  // The month is clipped first because the day's limit depends on it: 2023-02-30 becomes 28
  // February.
  m = clipTo(1, 12, m);
  return fromJulianChecked(y, m, clipTo(1, julianMonthLength(y, m), d));
}

std::optional<Day> fromJulianValid(const Year& y, MonthOfYear m, DayOfMonth d) {
  if (m < 1 || m > 12 || d < 1 || d > julianMonthLength(y, m)) return std::nullopt;
  return fromJulianChecked(y, m, d);
}

Day sundayAfter(const Day& d) {
  const auto wd = static_cast<std::int64_t>(dayOfWeek(d));  // Monday 1 .. Sunday 7
  // Sunday adds 7 and Saturday 1, so the result is never the day itself.
  return addDays(Integer(7 - wd % 7), d);
}

Day gregorianEaster(const Year& y) {
  const Integer a = imod(y, 19);
  const Integer b = idiv(y, 100), c = imod(y, 100);
  const Integer d = idiv(b, 4), e = imod(b, 4);
  const Integer f = idiv(b + Integer(8), 25);
  const Integer g = idiv(b - f + Integer(1), 3);
  const Integer h = imod(Integer(19) * a + b - d - g + Integer(15), 30);
  const Integer i = idiv(c, 4), k = imod(c, 4);
  const Integer l = imod(Integer(32) + Integer(2) * e + Integer(2) * i - h - k, 7);
  const Integer m = idiv(a + Integer(11) * h + Integer(22) * l, 451);
  // t is 31 * month + day - 1. For 2024, h = 4, l = 5 and m = 0 give 123: month 3, day 30 + 1.
  const Integer t = h + l - Integer(7) * m + Integer(114);
  return fromGregorian(y, idiv(t, 31).toWrapped<std::int64_t>(),
                       imod(t, 31).toWrapped<std::int64_t>() + 1);
}

Day orthodoxEaster(const Year& y) {
  const Integer a = imod(y, 4), b = imod(y, 7), c = imod(y, 19);
  const Integer d = imod(Integer(19) * c + Integer(15), 30);
  const Integer e = imod(Integer(2) * a + Integer(4) * b - d + Integer(34), 7);
  // For 2024, d = 25 and e = 6 give 145: Julian 22 April, which is Gregorian 5 May.
  const Integer t = d + e + Integer(114);
  return fromJulian(y, idiv(t, 31).toWrapped<std::int64_t>(),
                    imod(t, 31).toWrapped<std::int64_t>() + 1);
}

}  // namespace base
