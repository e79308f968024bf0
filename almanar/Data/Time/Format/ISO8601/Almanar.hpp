// Reading times by format and locale, with the default English locale; ISO 8601 text reads with
// formats such as "%Y-%m-%d", "%H:%M:%S%Q" and "%Y-%m-%dT%H:%M:%S%Q%z".
// Holds no code: the names of base's calendar layer under this module.
#pragma once

#include "Data/Time/Orphans.hpp"
#include "qxbase/Calendar/Locale.hpp"
#include "qxbase/Calendar/Parse.hpp"

namespace Data::Time::Format::ISO8601::Almanar {

using base::defaultTimeLocale;
using base::ParseTime;
using base::parseTimeM;
using base::parseTimeOrError;
using base::readSTime;
using base::TimeLocale;

}  // namespace Data::Time::Format::ISO8601::Almanar
