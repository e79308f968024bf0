/*
 * Moves times between UTC, fixed-offset zones and mean time at a longitude. Zone conversions split
 * a time into hour, minute and second, shift only the minutes, and add the days carried to the
 * date. Longitude conversions work on exact fractions of a day instead. The Show functions at the
 * end build the text forms from the same fields.
 */
#include "qxbase/Calendar/LocalTime.hpp"
#include "qxbase/NoDestroy.hpp"

namespace base {

namespace {

constexpr std::int64_t kMinutesPerDay = 1440;

const Integer& psPerMinute() {
  static const base::NoDestroy<Integer> v(Integer(60) * Integer(picosecondsPerSecond));
  return *v;
}

// A time of day moved by a number of minutes: (days moved, the new time of day). The
// minutes may be any 64-bit value; the arithmetic runs on Integers so nothing overflows.
std::pair<std::int64_t, TimeOfDay> shiftMinutes(const TimeOfDay& t, const Integer& delta) {
  // The seconds take no part in the sum, so a leap second survives the shift: 23:59:60.5 moved by
  // 60 minutes totals 1499, which is one day and 59 minutes, giving 00:59:60.5.
  const Integer total = Integer(t.todHour) * Integer(60) + Integer(t.todMin) + delta;
  auto [days, mins] = total.divMod(Integer(kMinutesPerDay));
  const std::int64_t m = mins.toWrapped<std::int64_t>();
  return {days.toWrapped<std::int64_t>(), TimeOfDay{m / 60, m % 60, t.todSec}};
}

}  // namespace

std::optional<TimeOfDay> makeTimeOfDayValid(std::int64_t h, std::int64_t m, const Pico& s) {
  if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  // Seconds from 60 up to below 61 pass in whatever minute they fall, not just in 23:59.
  if (s.count().signum() < 0 || s.count() >= Integer(61) * Integer(picosecondsPerSecond))
    return std::nullopt;
  return TimeOfDay{h, m, s};
}

TimeOfDay timeToTimeOfDay(const DiffTime& t) {
  std::int64_t h, m;
  Integer s;
  detail::splitDayTime(t.picoseconds(), h, m, s);
  return TimeOfDay{h, m, Pico(std::move(s))};
}

DiffTime timeOfDayToTime(const TimeOfDay& t) {
  // 23:59:60 gives 86400 s, which timeToTimeOfDay turns back into 23:59:60. In other minutes
  // second 60 merges with the next minute: 12:30:60 and 12:31:00 both give 45060 s.
  const Integer minutes = Integer(t.todHour) * Integer(60) + Integer(t.todMin);
  return DiffTime::fromPicoseconds(minutes * psPerMinute() + t.todSec.count());
}

TimeZone utc() { return TimeZone{0, false, "UTC"}; }
TimeZone minutesToTimeZone(std::int64_t m) { return TimeZone{m, false, ""}; }
TimeZone hoursToTimeZone(std::int64_t h) {
  // Multiplying as unsigned makes a huge hour count wrap; signed overflow would be undefined.
  return minutesToTimeZone(static_cast<std::int64_t>(static_cast<std::uint64_t>(h) * 60u));
}

std::string timeZoneOffsetString(const TimeZone& z) {
  const std::int64_t t = z.timeZoneMinutes;
  // Negating as unsigned keeps the smallest 64-bit value defined. An offset of -90 gives a = 90
  // and the text "-0130".
  const std::uint64_t a = t < 0 ? 0 - static_cast<std::uint64_t>(t) : static_cast<std::uint64_t>(t);
  std::string out(1, t < 0 ? '-' : '+');
  const std::uint64_t h = a / 60, m = a % 60;
  if (h < 10) out.push_back('0');
  out += std::to_string(h);
  if (m < 10) out.push_back('0');
  out += std::to_string(m);
  return out;
}

std::pair<std::int64_t, TimeOfDay> utcToLocalTimeOfDay(const TimeZone& z, const TimeOfDay& t) {
  return shiftMinutes(t, Integer(z.timeZoneMinutes));
}

std::pair<std::int64_t, TimeOfDay> localToUTCTimeOfDay(const TimeZone& z, const TimeOfDay& t) {
  return shiftMinutes(t, -Integer(z.timeZoneMinutes));
}

LocalTime utcToLocalTime(const TimeZone& z, const UTCTime& t) {
  auto [days, tod] = utcToLocalTimeOfDay(z, timeToTimeOfDay(t.utctDayTime));
  return LocalTime{addDays(Integer(days), t.utctDay), tod};
}

UTCTime localTimeToUTC(const TimeZone& z, const LocalTime& t) {
  // The carry may be negative: 00:30 at +60 minutes totals -30, which is 23:30 with -1 day.
  auto [days, tod] = localToUTCTimeOfDay(z, t.localTimeOfDay);
  return UTCTime{addDays(Integer(days), t.localDay), timeOfDayToTime(tod)};
}

LocalTime ut1ToLocalTime(const Rational& longitude, const UniversalTime& t) {
  // Local mean time runs ahead of universal time by longitude / 360 of a day.
  const Rational local = t.modJulianDate() + longitude / Rational(360);
  // floor, not truncation, keeps the fraction in [0, 1) for days before the epoch too.
  const Integer day = local.floor();
  const Rational frac = local - Rational(day);
  // Anything finer than a picosecond is dropped. The value stays below 86400 s, so no leap second
  // comes out of this conversion.
  const Integer ps = (frac * Rational(Integer(kMinutesPerDay) * psPerMinute())).floor();
  return LocalTime{Day(day), timeToTimeOfDay(DiffTime::fromPicoseconds(ps))};
}

UniversalTime localTimeToUT1(const Rational& longitude, const LocalTime& t) {
  // The day counts as 86400 s, so a local 23:59:60 gives fraction 1, the next midnight.
  const Rational dayFraction = timeOfDayToTime(t.localTimeOfDay).toRational() / Rational(86400);
  return UniversalTime(Rational(t.localDay.modifiedJulianDay()) + dayFraction -
                       longitude / Rational(360));
}

void Show<TimeOfDay>::showsPrec(int, const TimeOfDay& x, std::string& out) {
  detail::showClock(x.todHour, x.todMin, x.todSec.count(), out);
}

void Show<LocalTime>::showsPrec(int, const LocalTime& x, std::string& out) {
  detail::showDay(x.localDay, out);
  out.push_back(' ');
  Show<TimeOfDay>::showsPrec(0, x.localTimeOfDay, out);
}

void Show<TimeZone>::showsPrec(int, const TimeZone& x, std::string& out) {
  if (x.timeZoneName.empty())
    out += timeZoneOffsetString(x);
  else
    out += x.timeZoneName;
}

}  // namespace base
