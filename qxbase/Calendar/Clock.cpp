/*
 * Converts between UTC, POSIX, system and TAI times and prints them, counting in integer
 * picoseconds. A UTC time is a day number plus the time since its midnight, which may reach 86400
 * s or more to express a leap second. POSIX time has no room for that second, system time keeps it
 * in the nanoseconds, and TAI needs a table of offsets by day. The printers of UTC, universal and
 * TAI times each reduce their value to a day and picoseconds and share one clock format.
 */
#include "qxbase/Calendar/Clock.hpp"
#include "qxbase/NoDestroy.hpp"

namespace base {

namespace {

constexpr std::int64_t kPosixEpochMjd = 40587;  // 1970-01-01
constexpr std::int64_t kSecondsPerDay = 86400;

const Integer& psPerDay() {
  static const base::NoDestroy<Integer> v(Integer(kSecondsPerDay) * Integer(picosecondsPerSecond));
  return *v;
}
const Integer& psPerSecond() {
  static const base::NoDestroy<Integer> v(picosecondsPerSecond);
  return *v;
}

void pad2(std::int64_t v, std::string& out) {
  if (v >= 0 && v < 10) out.push_back('0');
  out += std::to_string(v);
}

}  // namespace

namespace detail {

void showDuration(int d, const Integer& ps, std::string& out) {
  const bool paren = d > 6 && ps.signum() < 0;
  if (paren) out.push_back('(');
  showFixedCount(true, ps, picosecondsPerSecond, 12, out);
  out.push_back('s');
  if (paren) out.push_back(')');
}

void showClock(std::int64_t hour, std::int64_t minute, const Integer& ps, std::string& out) {
  pad2(hour, out);
  out.push_back(':');
  pad2(minute, out);
  out.push_back(':');
  // The zero goes in by hand because the seconds are printed with their fraction: 5.25 s becomes
  // 05.25, while 60.5 s needs none.
  if (ps.signum() >= 0 && ps < Integer(10) * psPerSecond()) out.push_back('0');
  showFixedCount(true, ps, picosecondsPerSecond, 12, out);
}

// Splits picoseconds since midnight into hour, minute and picoseconds of the minute; from
// 86400 s on, the time stays at 23:59 and the seconds run on from 60.
void splitDayTime(const Integer& ps, std::int64_t& hour, std::int64_t& minute, Integer& sec) {
  static const base::NoDestroy<Integer> psPerMinute(Integer(60) * psPerSecond());
  static const base::NoDestroy<Integer> lastMinute(Integer(kSecondsPerDay - 60) * psPerSecond());
  // lastMinute is 86340 s, so 86400.5 s gives 23:59 and 60.5 s. The ordinary division below would
  // give 24:00 and 0.5 s instead.
  if (ps >= psPerDay()) {
    hour = 23;
    minute = 59;
    sec = ps - *lastMinute;
    return;
  }
  // For example, 3725 s is 62 minutes and 5 s, and 62 minutes are 1 hour and 2 minutes.
  auto [minutes, s] = ps.divMod(*psPerMinute);
  auto [h, m] = minutes.divMod(Integer(60));
  hour = h.toWrapped<std::int64_t>();
  minute = m.toWrapped<std::int64_t>();
  sec = std::move(s);
}

}  // namespace detail

// Every day counts as 86400 s, so a time inside a leap second lands on the same value as the start
// of the next day: 86400.5 s of one day equals 0.5 s of the following one.
POSIXTime utcTimeToPOSIXSeconds(const UTCTime& t) {
  const Integer days = t.utctDay.modifiedJulianDay() - Integer(kPosixEpochMjd);
  return POSIXTime::fromPicoseconds(days * psPerDay() + t.utctDayTime.picoseconds());
}

UTCTime posixSecondsToUTCTime(const POSIXTime& t) {
  auto [days, ps] = t.picoseconds().divMod(psPerDay());
  return UTCTime{Day(days + Integer(kPosixEpochMjd)), DiffTime::fromPicoseconds(std::move(ps))};
}

// The trip through POSIX time leaves leap seconds out of the sum. Even adding zero moves a time of
// 86400.5 s to 0.5 s of the next day.
UTCTime addUTCTime(const NominalDiffTime& d, const UTCTime& t) {
  return posixSecondsToUTCTime(utcTimeToPOSIXSeconds(t) + d);
}

NominalDiffTime diffUTCTime(const UTCTime& a, const UTCTime& b) {
  return utcTimeToPOSIXSeconds(a) - utcTimeToPOSIXSeconds(b);
}

SystemTime utcToSystemTime(const UTCTime& t) {
  const Integer days = t.utctDay.modifiedJulianDay() - Integer(kPosixEpochMjd);
  Integer dayPs = t.utctDayTime.picoseconds();
  Integer extraSeconds(0);
  // A leap second counts as the last second of the day with nanoseconds from 10^9.
  static const base::NoDestroy<Integer> lastSecond(Integer(kSecondsPerDay - 1) * psPerSecond());
  // At 86400.5 s the seconds stop at 86399 and 1.5 s remains, stored as 1500000000 nanoseconds.
  if (dayPs >= psPerDay()) {
    extraSeconds = Integer(kSecondsPerDay - 1);
    dayPs = dayPs - *lastSecond;
  } else {
    auto [s, r] = dayPs.divMod(psPerSecond());
    extraSeconds = std::move(s);
    dayPs = std::move(r);
  }
  const Integer secs = days * Integer(kSecondsPerDay) + extraSeconds;
  // Digits finer than a nanosecond are dropped here, so a round trip through system time may lose
  // up to 999 ps.
  const Integer nanos = dayPs.div(Integer(1000));
  return SystemTime{secs.toWrapped<std::int64_t>(), nanos.toWrapped<std::uint32_t>()};
}

UTCTime systemToUTCTime(const SystemTime& t) {
  auto [days, sod] = Integer(t.systemSeconds).divMod(Integer(kSecondsPerDay));
  // Nanoseconds from 10^9 are added without a carry into the day: second 86399 with 1500000000 ns
  // gives 86400.5 s, the leap second again. The cast comes first so that the product is formed in
  // 64 bits.
  const Integer ps =
      sod * psPerSecond() + Integer(static_cast<std::int64_t>(t.systemNanoseconds) * 1000);
  return UTCTime{Day(days + Integer(kPosixEpochMjd)), DiffTime::fromPicoseconds(ps)};
}

std::optional<AbsoluteTime> utcToTAITime(const LeapSecondMap& lsmap, const UTCTime& t) {
  const std::optional<std::int64_t> offset = lsmap(t.utctDay);
  if (!offset) return std::nullopt;
  // The offset is TAI minus UTC in whole seconds for that day. The time of day is added as it is,
  // so a leap second needs no case of its own.
  const Integer secs = t.utctDay.modifiedJulianDay() * Integer(kSecondsPerDay) + Integer(*offset);
  return AbsoluteTime(
      DiffTime::fromPicoseconds(secs * psPerSecond() + t.utctDayTime.picoseconds()));
}

std::optional<UTCTime> taiToUTCTime(const LeapSecondMap& lsmap, const AbsoluteTime& t) {
  const Integer& ps = t.sinceTaiEpoch().picoseconds();
  const Integer guess = ps.div(psPerDay());
  // TAI - UTC is far below a day, so the UTC day is the TAI day or one of its neighbours.
  for (std::int64_t k = -1; k <= 1; ++k) {
    const Day day(guess + Integer(k));
    const auto o = lsmap(day);
    const auto o2 = lsmap(addDays(Integer(1), day));
    // The day's length depends on the next day's offset as well, so a gap in the table at either
    // one ends the search without a result.
    if (!o || !o2) return std::nullopt;
    const Integer start =
        (day.modifiedJulianDay() * Integer(kSecondsPerDay) + Integer(*o)) * psPerSecond();
    // When the offset grows from 36 to 37 the day lasts 86401 s, so its extra second still falls
    // inside this day and not the next.
    const Integer length = Integer(kSecondsPerDay + *o2 - *o) * psPerSecond();
    if (start <= ps && ps < start + length)
      return UTCTime{day, DiffTime::fromPicoseconds(ps - start)};
  }
  return std::nullopt;
}

namespace {
// "YYYY-MM-DD HH:MM:SS[.fraction]" of a day and the picoseconds since its midnight.
void showDayAndTime(const Day& day, const Integer& ps, std::string& out) {
  detail::showDay(day, out);
  out.push_back(' ');
  std::int64_t h, m;
  Integer s;
  detail::splitDayTime(ps, h, m, s);
  detail::showClock(h, m, s, out);
}
}  // namespace

void Show<UTCTime>::showsPrec(int, const UTCTime& x, std::string& out) {
  showDayAndTime(x.utctDay, x.utctDayTime.picoseconds(), out);
  out += " UTC";
}

void Show<UniversalTime>::showsPrec(int, const UniversalTime& x, std::string& out) {
  // Taking the floor keeps the fraction in [0, 1) for dates before day 0 too. A date of 51604.5
  // gives day 51604 and 43200 s, shown as 12:00:00.
  const Integer day = x.modJulianDate().floor();
  const Rational frac = x.modJulianDate() - Rational(day);
  const Integer ps = (frac * Rational(psPerDay())).floor();
  showDayAndTime(Day(day), ps, out);
}

void Show<AbsoluteTime>::showsPrec(int, const AbsoluteTime& x, std::string& out) {
  // Days here have a fixed 86400 s, so the seconds shown for a TAI time never reach 60.
  auto [day, ps] = x.sinceTaiEpoch().picoseconds().divMod(psPerDay());
  showDayAndTime(Day(day), ps, out);
  out += " TAI";
}

void Show<SystemTime>::showsPrec(int d, const SystemTime& x, std::string& out) {
  showRecord(d, out, "MkSystemTime", showField("systemSeconds", x.systemSeconds),
             showField("systemNanoseconds", x.systemNanoseconds));
}

}  // namespace base
