/*
 * Feeds the fields of calendar and clock values into a running 64-bit salt, so that each step
 * depends on all the steps before it. Day, month and quarter counts go straight to the Integer
 * hash, while lengths of time are first reduced to a fraction of seconds. Names are hashed by code
 * point, and the zone and locale hashes build on that. The order of the steps is part of the
 * result: swapping two of them changes the hash values.
 */
#include "Data/Time/Orphans.hpp"

#include <algorithm>
#include <bit>

#include "qxbase/Utf8Codec.hpp"

namespace Data::Time::Orphans {

std::int64_t hashNameWithSalt(std::int64_t s, std::string_view utf8) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const std::size_t n = utf8.size();
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < n;) {
    // The index moves on by the scanned length, so an invalid sequence adds one U+FFFD for each
    // scan, not for the whole name.
    const base::utf8::Scanned sc = base::utf8::scan(p + i, n - i);
    const char32_t c = sc.kind == base::utf8::Sequence::Valid ? sc.c : char32_t{0xFFFD};
    s = base::mixWord(s, c);
    ++count;
    i += sc.len;
  }
  // The count marks where a name ends: "ab" then "c" feeds a different sequence from "a" then
  // "bc".
  return base::mixWord(s, count);
}

}  // namespace Data::Time::Orphans

namespace base {

namespace {

using Data::Time::Orphans::hashNameWithSalt;

// Seconds from a picosecond count as a reduced fraction: numerator, then denominator.
std::int64_t hashSeconds(std::int64_t s, const Integer& ps) {
  if (ps.fitsInt64()) {
    // The common case without GMP: reduce by the greatest common divisor in 64 bits.
    const auto p = ps.toWrapped<std::int64_t>();
    // Negating in unsigned arithmetic also covers the least 64-bit value, whose magnitude 2^63 has
    // no signed form.
    const std::uint64_t magnitude =
        p < 0 ? 0 - static_cast<std::uint64_t>(p) : static_cast<std::uint64_t>(p);
    // 10^12 is 2^12 * 5^12: the divisor is the powers of 2 and 5 that the count shares.
    std::int64_t g = 1;
    // Zero shares every factor of 10^12, so it hashes as 0, then 1.
    if (magnitude == 0) {
      g = picosecondsPerSecond;
    } else {
      // The cap of 12 keeps g a divisor of 10^12. For 1.5 s the count is 3 * 2^11 * 5^12, so g is
      // 5 * 10^11 and the fraction 3/2.
      const int twos = std::min(std::countr_zero(magnitude), 12);
      g <<= twos;
      std::uint64_t rest = magnitude >> twos;
      for (int k = 0; k < 12 && rest % 5 == 0; ++k) {
        rest /= 5;
        g *= 5;
      }
    }
    return base::hashWithSalt(base::hashWithSalt(s, Integer(p / g)),
                              Integer(picosecondsPerSecond / g));
  }
  // Counts outside 64 bits, from about 106 days up, take this path; it must feed the same reduced
  // pair as the one above.
  const Rational r(ps, Integer(picosecondsPerSecond));
  return base::hashWithSalt(base::hashWithSalt(s, r.numerator()), r.denominator());
}

std::int64_t hashNamePairs(std::int64_t s,
                           const std::vector<std::pair<std::string, std::string>>& xs) {
  for (const auto& [full, short_] : xs) s = hashNameWithSalt(hashNameWithSalt(s, full), short_);
  return mixWord(s, xs.size());
}

// Unlike hashSeconds, this hashes the seconds as a plain picosecond count: 1.5 s goes in as
// 1500000000000, not as 3, then 2.
std::int64_t hashClock(std::int64_t s, const TimeOfDay& t) {
  s = base::hashWithSalt(s, t.todHour);
  s = base::hashWithSalt(s, t.todMin);
  return base::hashWithSalt(s, t.todSec.count());
}

}  // namespace

std::int64_t Hashable<Day>::hashWithSalt(std::int64_t s, const Day& x) {
  return base::hashWithSalt(s, x.modifiedJulianDay());
}
std::int64_t Hashable<Month>::hashWithSalt(std::int64_t s, const Month& x) {
  return base::hashWithSalt(s, x.count());
}
std::int64_t Hashable<Quarter>::hashWithSalt(std::int64_t s, const Quarter& x) {
  return base::hashWithSalt(s, x.count());
}
std::int64_t Hashable<UniversalTime>::hashWithSalt(std::int64_t s, const UniversalTime& x) {
  const Rational& r = x.modJulianDate();
  return base::hashWithSalt(base::hashWithSalt(s, r.numerator()), r.denominator());
}
std::int64_t Hashable<DiffTime>::hashWithSalt(std::int64_t s, const DiffTime& x) {
  return hashSeconds(s, x.picoseconds());
}
std::int64_t Hashable<NominalDiffTime>::hashWithSalt(std::int64_t s, const NominalDiffTime& x) {
  return hashSeconds(s, x.picoseconds());
}
std::int64_t Hashable<UTCTime>::hashWithSalt(std::int64_t s, const UTCTime& x) {
  return hashSeconds(base::hashWithSalt(s, x.utctDay.modifiedJulianDay()),
                     x.utctDayTime.picoseconds());
}
std::int64_t Hashable<TimeZone>::hashWithSalt(std::int64_t s, const TimeZone& x) {
  s = base::hashWithSalt(s, x.timeZoneMinutes);
  s = mixWord(s, x.timeZoneSummerOnly ? 1 : 0);
  return hashNameWithSalt(s, x.timeZoneName);
}
std::int64_t Hashable<TimeOfDay>::hashWithSalt(std::int64_t s, const TimeOfDay& x) {
  return hashClock(s, x);
}
std::int64_t Hashable<LocalTime>::hashWithSalt(std::int64_t s, const LocalTime& x) {
  return hashClock(base::hashWithSalt(s, x.localDay.modifiedJulianDay()), x.localTimeOfDay);
}
std::int64_t Hashable<TimeLocale>::hashWithSalt(std::int64_t s, const TimeLocale& x) {
  s = hashNamePairs(s, x.wDays);
  s = hashNamePairs(s, x.months);
  s = hashNameWithSalt(s, x.amPm.first);
  s = hashNameWithSalt(s, x.amPm.second);
  s = hashNameWithSalt(s, x.dateTimeFmt);
  s = hashNameWithSalt(s, x.dateFmt);
  s = hashNameWithSalt(s, x.timeFmt);
  s = hashNameWithSalt(s, x.time12Fmt);
  for (const TimeZone& z : x.knownTimeZones) s = Hashable<TimeZone>::hashWithSalt(s, z);
  return mixWord(s, x.knownTimeZones.size());
}

}  // namespace base
