// Reading times from text by a format string and a TimeLocale.
//
// The format is read left to right. A white-space character matches any run of white space
// (also none); "%" starts a directive; any other character matches itself. A directive is
// "%", optional flags ("-", "_", "0", "^", "#": accepted and ignored when reading, except that
// "_" lets a number start after spaces), an optional decimal width (the most digits a number
// may take), an optional "E" or "O" (ignored), and a letter:
//
//   %%        a "%"                          %t %n     any run of white space
//   %Y        year: optional "-" or "+", then digits (all that follow, or at most the width)
//   %C        century: optional sign, 1-2 digits %y  year of the century, 1-2 digits
//             (%C and %y together give 100 * C + y; %y alone 1969-2068: 69-99 are 19xx)
//   %m        month 1-2 digits                %b %B %h  month name, full or short
//   %d %e     day of month, 1-2 digits (%e may start with spaces)
//   %j        day of year, 1-3 digits
//   %a %A     week day name, full or short   %u  week day 1-7, Monday 1  %w  0-6, Sunday 0
//   %H %k     hour 0-23, 1-2 digits          %I %l  hour 1-12, 1-2 digits (%k %l: spaces)
//   %p %P     the locale's AM or PM marker
//   %M        minute, 1-2 digits             %S  second 0-60, 1-2 digits
//   %Q        optional "." and the fraction of the second (digits past the twelfth dropped)
//   %s        seconds since 1970-01-01 00:00:00 UTC: optional sign, digits
//   %z        zone offset "+HHMM", "-HHMM", "+HH:MM" or "+HH"
//   %Z        zone name: a known zone of the locale, "UTC" or "Z", or an offset as for %z
//   %D        %m/%d/%y      %F  %Y-%m-%d      %R  %H:%M     %T  %H:%M:%S
//   %c %x %X %r   the locale's dateTimeFmt, dateFmt, timeFmt and time12Fmt (which may not
//                 use these four again)
//
// Names match without regard to ASCII letter case; of several names that match, the longest
// is taken. Numbers are read greedily: every number directive takes as many digits as it may,
// and nothing backtracks, so there is at most one reading and reading time is linear in the
// input. A layout without separators therefore needs widths: "%4Y%m%d". An unknown directive,
// an incomplete "%" at the end, or a reading that does not fit makes the parse fail.
//
// Building the value: the year defaults to 1970, month and day to 1; when %j is read and no
// month or day is, the day of year decides; a week day that was read must agree with the
// date. Hour, minute and second default to 0. %I gives the hour with %p (12 AM is 0, 12 PM
// is 12) or as read without it. Out-of-range fields fail the reading (no clipping). %s, when
// read, decides the time alone (with %Q's fraction), shown in the zone that was read. The zone
// defaults to UTC. Day, TimeOfDay, LocalTime, UTCTime (the local time shifted by the zone) and
// TimeZone have the ParseTime capability.
//
// With acceptWS, white space before and after the text is allowed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qxbase/Calendar/Clock.hpp"
#include "qxbase/Calendar/Day.hpp"
#include "qxbase/Calendar/LocalTime.hpp"
#include "qxbase/Calendar/Locale.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/Read.hpp"

namespace base {

namespace detail {

// What a format read from the text; absent fields were not read.
struct TimeFields {
  std::optional<Integer> year;
  std::optional<Integer> century;
  std::optional<std::int64_t> yearOfCentury;
  std::optional<std::int64_t> month;
  std::optional<std::int64_t> day;
  std::optional<std::int64_t> dayOfYear;
  std::optional<std::int64_t> weekDay;  // 1..7, Monday 1
  std::optional<std::int64_t> hour;
  std::optional<std::int64_t> hour12;
  std::optional<bool> pm;
  std::optional<std::int64_t> minute;
  std::optional<std::int64_t> second;
  Integer fractionPs;  // picoseconds of the second's fraction
  std::optional<Integer> epochSeconds;
  std::optional<TimeZone> zone;
};

// Reads `input` by `format`; returns the number of bytes read, or nothing when the text does
// not fit the format. White space is skipped at the start, and after the format, when acceptWS.
std::optional<std::size_t> readTimeFields(bool acceptWS, const TimeLocale& locale,
                                          std::string_view format, std::string_view input,
                                          TimeFields& fields);

std::optional<Day> buildDay(const TimeFields& f);
std::optional<TimeOfDay> buildTimeOfDay(const TimeFields& f);
std::optional<LocalTime> buildLocalTime(const TimeFields& f);
std::optional<UTCTime> buildUTCTime(const TimeFields& f);
std::optional<TimeZone> buildTimeZone(const TimeFields& f);

[[noreturn]] void parseTimeFailed(std::string_view input);

}  // namespace detail

// The parse capability: build(fields) makes the value from what a format read.
template <class T>
struct ParseTime;

template <class T>
concept ParseTimeType = requires(const detail::TimeFields& f) {
  { ParseTime<T>::build(f) } -> std::same_as<std::optional<T>>;
};

template <>
struct ParseTime<Day> {
  static std::optional<Day> build(const detail::TimeFields& f) { return detail::buildDay(f); }
};
template <>
struct ParseTime<TimeOfDay> {
  static std::optional<TimeOfDay> build(const detail::TimeFields& f) {
    return detail::buildTimeOfDay(f);
  }
};
template <>
struct ParseTime<LocalTime> {
  static std::optional<LocalTime> build(const detail::TimeFields& f) {
    return detail::buildLocalTime(f);
  }
};
template <>
struct ParseTime<UTCTime> {
  static std::optional<UTCTime> build(const detail::TimeFields& f) {
    return detail::buildUTCTime(f);
  }
};
template <>
struct ParseTime<TimeZone> {
  static std::optional<TimeZone> build(const detail::TimeFields& f) {
    return detail::buildTimeZone(f);
  }
};

// The value when the whole input is read; nothing otherwise.
template <ParseTimeType T>
std::optional<T> parseTimeM(bool acceptWS, const TimeLocale& locale, std::string_view format,
                            std::string_view input) {
  detail::TimeFields f;
  const auto n = detail::readTimeFields(acceptWS, locale, format, input, f);
  if (!n || *n != input.size()) return std::nullopt;
  return ParseTime<T>::build(f);
}

// The value when the whole input is read; otherwise a broken contract with the text
// "parseTimeOrError: no parse of " and the input as a quoted string literal.
template <ParseTimeType T>
T parseTimeOrError(bool acceptWS, const TimeLocale& locale, std::string_view format,
                   std::string_view input) {
  auto r = base::parseTimeM<T>(acceptWS, locale, format, input);
  if (!r) detail::parseTimeFailed(input);
  return std::move(*r);
}

// Every reading of a prefix of the input with the rest after it: at most one, as numbers and
// names are read greedily.
template <ParseTimeType T>
ReadS<T> readSTime(bool acceptWS, const TimeLocale& locale, std::string_view format,
                   std::string_view input) {
  ReadS<T> out;
  detail::TimeFields f;
  const auto n = detail::readTimeFields(acceptWS, locale, format, input, f);
  if (!n) return out;
  if (auto v = ParseTime<T>::build(f)) out.emplace_back(std::move(*v), input.substr(*n));
  return out;
}

}  // namespace base
