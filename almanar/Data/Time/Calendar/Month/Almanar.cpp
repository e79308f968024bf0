/*
 * Splits months and days into calendar fields by arithmetic, and leaves building them from fields
 * to base.
 */
#include "Data/Time/Calendar/Month/Almanar.hpp"

namespace Data::Time::Calendar::Month::Almanar {

base::Month fromYearMonth(const Year& y, MonthOfYear m) { return base::yearMonth(y, m); }

std::pair<Year, MonthOfYear> toYearMonth(const base::Month& m) {
  // The floored remainder stays in 0 to 11 for negative counts too; 24299 splits into 2024 and 11,
  // giving (2024, 12).
  auto [y, r] = m.count().divMod(base::Integer(base::monthsPerYear));
  return {std::move(y), r.toWrapped<MonthOfYear>() + 1};
}

base::Day fromMonthDay(const base::Month& m, DayOfMonth d) { return base::monthDay(m, d); }

std::pair<base::Month, DayOfMonth> toMonthDay(const base::Day& d) {
  base::Month m = base::dayMonth(d);
  const base::Integer offset = base::diffDays(d, base::monthFirstDay(m));
  return {std::move(m), offset.toWrapped<DayOfMonth>() + 1};
}

}  // namespace Data::Time::Calendar::Month::Almanar
