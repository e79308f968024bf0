// Reading times from text under fixed names: the locale first, then the format, then the
// input; white space before and after the text is always allowed. The result type is any type
// with base's ParseTime capability (Day, TimeOfDay, LocalTime, UTCTime, TimeZone); the
// directives are those of qxbase/Calendar/Parse.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Parse.hpp"

namespace Data::Time::Format::Almanar {

// The value, or nothing when the input does not fit the format.
template <base::ParseTimeType T>
std::optional<T> parseTime(const base::TimeLocale& locale, std::string_view format,
                           std::string_view input) {
  return base::parseTimeM<T>(true, locale, format, input);
}

// The value; an input that does not fit is base's broken contract
// "parseTimeOrError: no parse of " followed by the quoted input.
template <base::ParseTimeType T>
T readTime(const base::TimeLocale& locale, std::string_view format, std::string_view input) {
  return base::parseTimeOrError<T>(true, locale, format, input);
}

// A reads-style reader: input to every (value, rest of the input) reading.
template <base::ParseTimeType T>
auto readsTime(base::TimeLocale locale, std::string format) {
  return [locale = std::move(locale), format = std::move(format)](std::string_view input) {
    return base::readSTime<T>(true, locale, format, input);
  };
}

}  // namespace Data::Time::Format::Almanar
