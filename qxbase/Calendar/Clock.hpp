// Clock values: lengths of time, UTC times, universal (earth-rotation) time, POSIX and system
// time forms, and TAI times. Pure values and conversions only: nothing here reads a clock.
//
// DiffTime (a length of time in SI seconds) and NominalDiffTime (a length of UTC time that
// counts every day as 86400 seconds) both hold an exact Integer count of picoseconds. UTCTime is
// a Day and the DiffTime since its midnight (86400 s or more only inside a leap second).
// UniversalTime is a Modified Julian Date held as a Rational. AbsoluteTime is TAI, a DiffTime
// since 1858-11-17 00:00:00 TAI.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "qxbase/Calendar/Day.hpp"
#include "qxbase/Fixed.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Show.hpp"

namespace base {

inline constexpr std::int64_t picosecondsPerSecond = 1000000000000;

// A length of time held as a picosecond count; Tag tells DiffTime and NominalDiffTime apart.
template <class Tag>
class PicoDuration {
 public:
  PicoDuration() = default;
  static PicoDuration fromPicoseconds(Integer ps) { return PicoDuration(std::move(ps)); }
  static PicoDuration fromSeconds(const Integer& s) {
    return PicoDuration(s * Integer(picosecondsPerSecond));
  }
  // The exact value rounded down to a whole picosecond.
  static PicoDuration fromRational(const Rational& seconds) {
    return PicoDuration(Pico::fromRational(seconds).count());
  }
  static PicoDuration fromPico(const Pico& seconds) { return PicoDuration(seconds.count()); }

  const Integer& picoseconds() const noexcept { return ps_; }
  Pico toPico() const { return Pico(ps_); }
  // Seconds as an exact fraction in lowest terms.
  Rational toRational() const { return Rational(ps_, Integer(picosecondsPerSecond)); }

  friend PicoDuration operator+(const PicoDuration& a, const PicoDuration& b) {
    return PicoDuration(a.ps_ + b.ps_);
  }
  friend PicoDuration operator-(const PicoDuration& a, const PicoDuration& b) {
    return PicoDuration(a.ps_ - b.ps_);
  }
  PicoDuration operator-() const { return PicoDuration(-ps_); }
  friend bool operator==(const PicoDuration&, const PicoDuration&) noexcept = default;
  friend std::strong_ordering operator<=>(const PicoDuration& a, const PicoDuration& b) noexcept {
    return a.ps_ <=> b.ps_;
  }

 private:
  explicit PicoDuration(Integer ps) : ps_(std::move(ps)) {}
  Integer ps_;
};

struct DiffTimeTag {};
struct NominalDiffTimeTag {};
using DiffTime = PicoDuration<DiffTimeTag>;
using NominalDiffTime = PicoDuration<NominalDiffTimeTag>;
// Seconds since 1970-01-01 00:00:00 UTC, leap seconds not counted.
using POSIXTime = NominalDiffTime;

inline DiffTime secondsToDiffTime(const Integer& s) { return DiffTime::fromSeconds(s); }
inline DiffTime picosecondsToDiffTime(const Integer& ps) { return DiffTime::fromPicoseconds(ps); }
inline NominalDiffTime secondsToNominalDiffTime(const Pico& s) {
  return NominalDiffTime::fromPico(s);
}
inline const NominalDiffTime& nominalDay() {
  static const base::NoDestroy<NominalDiffTime> day(NominalDiffTime::fromSeconds(Integer(86400)));
  return *day;
}
inline const NominalDiffTime& posixDayLength() { return nominalDay(); }

// ---- UTC ---------------------------------------------------------------------------------
struct UTCTime {
  Day utctDay;
  DiffTime utctDayTime;

  friend bool operator==(const UTCTime&, const UTCTime&) noexcept = default;
  friend std::strong_ordering operator<=>(const UTCTime& a, const UTCTime& b) noexcept {
    if (auto c = a.utctDay <=> b.utctDay; c != 0) return c;
    return a.utctDayTime <=> b.utctDayTime;
  }
};

// Nominal arithmetic: a day is 86400 s, so a leap second's time of day carries into the next
// day. addUTCTime gives a time of day below 86400 s.
UTCTime addUTCTime(const NominalDiffTime& d, const UTCTime& t);
NominalDiffTime diffUTCTime(const UTCTime& a, const UTCTime& b);
UTCTime posixSecondsToUTCTime(const POSIXTime& t);
POSIXTime utcTimeToPOSIXSeconds(const UTCTime& t);

// Seconds and nanoseconds since 1970-01-01 00:00:00 UTC; nanoseconds of 10^9 or more mark a
// leap second. utcToSystemTime rounds down to a whole nanosecond.
struct SystemTime {
  std::int64_t systemSeconds = 0;
  std::uint32_t systemNanoseconds = 0;
  friend bool operator==(const SystemTime&, const SystemTime&) noexcept = default;
  friend auto operator<=>(const SystemTime&, const SystemTime&) noexcept = default;
};
// Seconds beyond the 64-bit range wrap; a Day that far out has no system time.
SystemTime utcToSystemTime(const UTCTime& t);
UTCTime systemToUTCTime(const SystemTime& t);

// ---- Universal time ----------------------------------------------------------------------
class UniversalTime {
 public:
  UniversalTime() = default;
  explicit UniversalTime(Rational modJulianDate) : mjd_(std::move(modJulianDate)) {}
  const Rational& modJulianDate() const noexcept { return mjd_; }

  friend bool operator==(const UniversalTime&, const UniversalTime&) noexcept = default;
  friend std::strong_ordering operator<=>(const UniversalTime& a, const UniversalTime& b) noexcept {
    return a.mjd_ <=> b.mjd_;
  }

 private:
  Rational mjd_;
};

// ---- TAI ---------------------------------------------------------------------------------
class AbsoluteTime {
 public:
  AbsoluteTime() = default;
  explicit AbsoluteTime(DiffTime sinceEpoch) : t_(std::move(sinceEpoch)) {}
  const DiffTime& sinceTaiEpoch() const noexcept { return t_; }
  friend bool operator==(const AbsoluteTime&, const AbsoluteTime&) noexcept = default;
  friend std::strong_ordering operator<=>(const AbsoluteTime& a, const AbsoluteTime& b) noexcept {
    return a.t_ <=> b.t_;
  }

 private:
  DiffTime t_;
};
inline AbsoluteTime taiEpoch() { return AbsoluteTime(); }
inline AbsoluteTime addAbsoluteTime(const DiffTime& d, const AbsoluteTime& t) {
  return AbsoluteTime(t.sinceTaiEpoch() + d);
}
inline DiffTime diffAbsoluteTime(const AbsoluteTime& a, const AbsoluteTime& b) {
  return a.sinceTaiEpoch() - b.sinceTaiEpoch();
}
// TAI - UTC in whole seconds at the start of a day, as the caller's table gives it (no table is
// built in); nothing when the table does not cover the day.
using LeapSecondMap = std::function<std::optional<std::int64_t>(const Day&)>;
std::optional<AbsoluteTime> utcToTAITime(const LeapSecondMap& lsmap, const UTCTime& t);
std::optional<UTCTime> taiToUTCTime(const LeapSecondMap& lsmap, const AbsoluteTime& t);

// ---- Text forms --------------------------------------------------------------------------
// DiffTime and NominalDiffTime "1.5s" (negative "-1.5s", parenthesised above precedence 6);
// UTCTime "2024-03-07 12:00:01.25 UTC"; UniversalTime as the day and time of day of its
// Modified Julian Date, the fraction rounded down to a picosecond; AbsoluteTime as its TAI
// day and time "1858-11-17 00:00:00 TAI"; SystemTime "MkSystemTime {...}".
namespace detail {
void showDuration(int d, const Integer& ps, std::string& out);
// "HH:MM:SS" and the fraction without trailing zeros, for the given hour, minute and
// picoseconds of the minute (each field at least two digits wide).
void showClock(std::int64_t hour, std::int64_t minute, const Integer& ps, std::string& out);
// Picoseconds since midnight as hour, minute and picoseconds of the minute; from 86400 s on
// (a leap second) the time stays at 23:59 and the seconds run on from 60.
void splitDayTime(const Integer& ps, std::int64_t& hour, std::int64_t& minute, Integer& sec);
}  // namespace detail

template <class Tag>
struct Show<PicoDuration<Tag>> : ShowDefaults<PicoDuration<Tag>> {
  static void showsPrec(int d, const PicoDuration<Tag>& x, std::string& out) {
    detail::showDuration(d, x.picoseconds(), out);
  }
};
template <>
struct Show<UTCTime> : ShowDefaults<UTCTime> {
  static void showsPrec(int d, const UTCTime& x, std::string& out);
};
template <>
struct Show<UniversalTime> : ShowDefaults<UniversalTime> {
  static void showsPrec(int d, const UniversalTime& x, std::string& out);
};
template <>
struct Show<AbsoluteTime> : ShowDefaults<AbsoluteTime> {
  static void showsPrec(int d, const AbsoluteTime& x, std::string& out);
};
template <>
struct Show<SystemTime> : ShowDefaults<SystemTime> {
  static void showsPrec(int d, const SystemTime& x, std::string& out);
};

// The C++ spellings of their tables (qxbase/Interop.hpp): operator<< and fmt of the text forms;
// std::hash of DiffTime, NominalDiffTime, UTCTime and UniversalTime where almanar's hashing
// tables are included (Data/Time/Orphans.hpp).
template <class Tag>
inline constexpr bool enableInterop<PicoDuration<Tag>> = true;
template <>
inline constexpr bool enableInterop<UTCTime> = true;
template <>
inline constexpr bool enableInterop<UniversalTime> = true;
template <>
inline constexpr bool enableInterop<AbsoluteTime> = true;
template <>
inline constexpr bool enableInterop<SystemTime> = true;

}  // namespace base
