// The shared hashing check on the clock values whose hashes have the most steps: lengths of
// time (equal lengths given in seconds and in picoseconds), zones (UTF-8 names, stray bytes)
// and local times.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <string>
#include <utility>

#include "Data/Time/Orphans.hpp"
#include "support/Laws.hpp"

namespace {

using base::DiffTime;
using base::Integer;

constexpr std::int64_t kPs = base::picosecondsPerSecond;

// Whole seconds, and picosecond counts near them, over a small range so that drawn values
// often coincide.
rc::Gen<DiffTime> lengths() {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::inRange(-3, 4),
                   [](int s) { return DiffTime::fromSeconds(Integer(s)); }),
      rc::gen::map(rc::gen::element<std::int64_t>(0, 1, -1, kPs / 2, kPs, 3 * kPs / 2),
                   [](std::int64_t ps) { return DiffTime::fromPicoseconds(Integer(ps)); }),
      rc::gen::map(rc::gen::arbitrary<std::int64_t>(),
                   [](std::int64_t ps) { return DiffTime::fromPicoseconds(Integer(ps)); }));
}
rc::Gen<std::pair<DiffTime, DiffTime>> sameLengthTwoWays() {
  return rc::gen::map(rc::gen::arbitrary<int>(), [](int s) {
    return std::make_pair(DiffTime::fromSeconds(Integer(s)),
                          DiffTime::fromPicoseconds(Integer(s) * Integer(kPs)));
  });
}
rc::Gen<base::TimeZone> zones() {
  return rc::gen::apply(
      [](int minutes, bool summer, std::string name) {
        return base::TimeZone{minutes, summer, std::move(name)};
      },
      rc::gen::inRange(-2, 3), rc::gen::arbitrary<bool>(),
      rc::gen::element<std::string>("", "UTC", "\xc3\xa9", "a\xff", "\xff"));
}
rc::Gen<base::LocalTime> localTimes() {
  return rc::gen::apply(
      [](int day, int hour, int minute, std::int64_t ps) {
        return base::LocalTime{base::Day(Integer(day)),
                               base::TimeOfDay{hour, minute, base::Pico(Integer(ps))}};
      },
      rc::gen::inRange(-2, 3), rc::gen::inRange(0, 2), rc::gen::inRange(0, 2),
      rc::gen::element<std::int64_t>(0, 1, kPs, 59 * kPs));
}

TEST(CalendarLaws, EqualValuesHashEqual) {
  testsupport::checkHashAgreesWithEq(lengths(), sameLengthTwoWays());
  testsupport::checkHashAgreesWithEq(zones());
  testsupport::checkHashAgreesWithEq(localTimes());
}

}  // namespace
