// Hashing of the calendar and clock values: fixed vectors, and every type's steps checked
// against a model written out with base::mixWord and base's Integer hash.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <functional>

#include "Data/Time/Orphans.hpp"
#include "support/Property.hpp"

namespace {

using base::DiffTime;
using base::Integer;
using base::mixWord;
using base::TimeLocale;
using base::TimeZone;

constexpr std::int64_t kSalt = base::defaultSalt;
constexpr std::int64_t kPs = base::picosecondsPerSecond;

std::int64_t ih(std::int64_t s, const Integer& x) { return base::hashWithSalt(s, x); }
std::int64_t w(std::int64_t s, std::int64_t x) { return mixWord(s, static_cast<std::uint64_t>(x)); }
// The string hash by hand: code points, then their count.
std::int64_t str(std::int64_t s, std::u32string_view cps) {
  for (char32_t c : cps) s = w(s, c);
  return w(s, static_cast<std::int64_t>(cps.size()));
}

TEST(CalendarHash, FixedVectors) {
  EXPECT_EQ(static_cast<std::uint64_t>(base::hash(base::DayOfWeek::Monday)), 0xd4497e6a56ebbba9ULL);
  EXPECT_EQ(static_cast<std::uint64_t>(base::hash(base::QuarterOfYear::Q1)), 0xd4497e6a56ebbba9ULL);
  EXPECT_EQ(base::hash(base::DayOfWeek::Sunday), w(kSalt, 7));
  EXPECT_EQ(base::hash(base::QuarterOfYear::Q4), w(kSalt, 4));
}

// hash is hashWithSalt with the default salt, for all thirteen types.
TEST(CalendarHash, HashIsDefaultSalt) {
  const base::Day day(Integer(60000));
  const base::TimeOfDay tod{1, 2, base::Pico(Integer(3 * kPs))};
  const std::vector<std::function<bool()>> checks = {
      [&] { return base::hash(day) == base::hashWithSalt(kSalt, day); },
      [&] {
        const base::Month m(Integer(-5));
        return base::hash(m) == base::hashWithSalt(kSalt, m);
      },
      [&] {
        const base::Quarter q(Integer(9));
        return base::hash(q) == base::hashWithSalt(kSalt, q);
      },
      [&] {
        const base::UniversalTime u(base::Rational(Integer(7), Integer(3)));
        return base::hash(u) == base::hashWithSalt(kSalt, u);
      },
      [&] {
        const DiffTime d = DiffTime::fromSeconds(Integer(4));
        return base::hash(d) == base::hashWithSalt(kSalt, d);
      },
      [&] {
        const auto d = base::NominalDiffTime::fromSeconds(Integer(4));
        return base::hash(d) == base::hashWithSalt(kSalt, d);
      },
      [&] {
        const base::UTCTime t{day, DiffTime::fromSeconds(Integer(5))};
        return base::hash(t) == base::hashWithSalt(kSalt, t);
      },
      [&] { return base::hash(base::utc()) == base::hashWithSalt(kSalt, base::utc()); },
      [&] { return base::hash(tod) == base::hashWithSalt(kSalt, tod); },
      [&] {
        const base::LocalTime l{day, tod};
        return base::hash(l) == base::hashWithSalt(kSalt, l);
      },
      [&] {
        const TimeLocale& l = base::defaultTimeLocale();
        return base::hash(l) == base::hashWithSalt(kSalt, l);
      },
      [&] {
        return base::hash(base::DayOfWeek::Friday) ==
               base::hashWithSalt(kSalt, base::DayOfWeek::Friday);
      },
      [&] {
        return base::hash(base::QuarterOfYear::Q3) ==
               base::hashWithSalt(kSalt, base::QuarterOfYear::Q3);
      },
  };
  for (std::size_t i = 0; i < checks.size(); ++i) EXPECT_TRUE(checks[i]()) << "type " << i;
}

TEST(CalendarHash, StepsOfEachType) {
  const std::int64_t s = 12345;
  const Integer big = Integer(10).pow(30);
  EXPECT_EQ(base::hashWithSalt(s, base::Day(big)), ih(s, big));
  EXPECT_EQ(base::hashWithSalt(s, base::Month(Integer(-1))), ih(s, Integer(-1)));
  EXPECT_EQ(base::hashWithSalt(s, base::Quarter(big)), ih(s, big));
  // 1.5 s hashes through 3 and 2; 2 s through 2 and 1; the raw count never appears.
  const DiffTime oneHalf = DiffTime::fromPicoseconds(Integer(kPs + kPs / 2));
  EXPECT_EQ(base::hashWithSalt(s, oneHalf), ih(ih(s, Integer(3)), Integer(2)));
  EXPECT_EQ(base::hashWithSalt(s, base::NominalDiffTime::fromPicoseconds(Integer(kPs + kPs / 2))),
            ih(ih(s, Integer(3)), Integer(2)));
  EXPECT_EQ(base::hashWithSalt(s, DiffTime::fromSeconds(Integer(2))),
            ih(ih(s, Integer(2)), Integer(1)));
  EXPECT_EQ(base::hashWithSalt(s, -DiffTime::fromPicoseconds(Integer(1))),
            ih(ih(s, Integer(-1)), Integer(kPs)));
  EXPECT_EQ(base::hashWithSalt(s, DiffTime()), ih(ih(s, Integer(0)), Integer(1)));
  EXPECT_EQ(base::hashWithSalt(s, DiffTime::fromPicoseconds(Integer(INT64_MIN))),
            ih(ih(s, Integer(INT64_MIN) / Integer(4096)), Integer(kPs / 4096)));
  // Beyond 64 bits the reduced fraction is the same.
  EXPECT_EQ(base::hashWithSalt(s, DiffTime::fromPicoseconds(big * Integer(kPs / 8))),
            ih(ih(s, big / Integer(8)), Integer(1)));
  EXPECT_EQ(base::hashWithSalt(s, DiffTime::fromPicoseconds(Integer(3) * big + Integer(1))),
            ih(ih(s, Integer(3) * big + Integer(1)), Integer(kPs)));
  // The time of day hashes its raw picosecond count.
  const base::TimeOfDay tod{13, 45, base::Pico(Integer(kPs + kPs / 2))};
  EXPECT_EQ(base::hashWithSalt(s, tod), ih(w(w(s, 13), 45), Integer(1500000000000)));
  EXPECT_EQ(base::hashWithSalt(s, base::LocalTime{base::Day(Integer(-7)), tod}),
            ih(w(w(ih(s, Integer(-7)), 13), 45), Integer(1500000000000)));
  EXPECT_EQ(base::hashWithSalt(s, base::UTCTime{base::Day(Integer(9)), oneHalf}),
            ih(ih(ih(s, Integer(9)), Integer(3)), Integer(2)));
  EXPECT_EQ(base::hashWithSalt(s, base::UniversalTime(base::Rational(Integer(-10), Integer(4)))),
            ih(ih(s, Integer(-5)), Integer(2)));
  EXPECT_EQ(base::hashWithSalt(s, TimeZone{-300, true, "EST"}), str(w(w(s, -300), 1), U"EST"));
  // Names are code points: "é" is one of them, and a stray byte counts as U+FFFD.
  EXPECT_EQ(base::hashWithSalt(s, TimeZone{0, false, "\xc3\xa9"}), str(w(w(s, 0), 0), U"\u00e9"));
  EXPECT_EQ(base::hashWithSalt(s, TimeZone{0, false, "a\xff"}), str(w(w(s, 0), 0), U"a\ufffd"));
  // An empty name still mixes its count of zero.
  EXPECT_EQ(base::hashWithSalt(s, TimeZone{0, false, ""}), w(w(w(s, 0), 0), 0));
}

std::int64_t localeModel(std::int64_t s, const TimeLocale& l) {
  auto pairs = [](std::int64_t h, const std::vector<std::pair<std::string, std::string>>& xs) {
    for (const auto& [a, b] : xs)
      h = Data::Time::Orphans::hashNameWithSalt(Data::Time::Orphans::hashNameWithSalt(h, a), b);
    return w(h, static_cast<std::int64_t>(xs.size()));
  };
  auto name = Data::Time::Orphans::hashNameWithSalt;
  s = pairs(s, l.wDays);
  s = pairs(s, l.months);
  s = name(name(s, l.amPm.first), l.amPm.second);
  s = name(name(name(name(s, l.dateTimeFmt), l.dateFmt), l.timeFmt), l.time12Fmt);
  for (const TimeZone& z : l.knownTimeZones)
    s = name(w(w(s, z.timeZoneMinutes), z.timeZoneSummerOnly ? 1 : 0), z.timeZoneName);
  return w(s, static_cast<std::int64_t>(l.knownTimeZones.size()));
}

TEST(CalendarHash, Locales) {
  const TimeLocale& en = base::defaultTimeLocale();
  EXPECT_EQ(base::hashWithSalt(7, en), localeModel(7, en));
  // Empty sequences and names each still mix a count of zero.
  const TimeLocale empty{};
  std::int64_t h = w(w(7, 0), 0);           // week days, months
  for (int i = 0; i < 6; ++i) h = w(h, 0);  // two markers, four layouts
  h = w(h, 0);                              // zones
  EXPECT_EQ(base::hashWithSalt(7, empty), h);
  // Moving a character from the end of one name to the start of the next keeps the code
  // points in the same order, yet the counts mixed after each name tell them apart.
  TimeLocale moved = en;
  moved.wDays[0] = {"Sunda", "ySun"};
  EXPECT_NE(base::hash(moved), base::hash(en));
  EXPECT_EQ(base::hash(moved), localeModel(kSalt, moved));
}

QX_PROPERTY(CalendarHash, ZonesMatchTheModel) {
  std::int64_t minutes = *rc::gen::arbitrary<std::int64_t>();
  bool summer = *rc::gen::arbitrary<bool>();
  const auto name = *rc::gen::container<std::u32string>(rc::gen::inRange<char32_t>(1, 0xD7FF));
  std::string utf8;
  for (char32_t c : name) {
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  const TimeZone z{minutes, summer, utf8};
  RC_ASSERT(base::hash(z) == str(w(w(kSalt, minutes), summer ? 1 : 0), name));
}

}  // namespace

namespace {

// Lengths of time against the reduced fraction that base's Rational makes.
QX_PROPERTY(CalendarHash, LengthsHashTheirReducedFraction) {
  std::int64_t ps = *rc::gen::arbitrary<std::int64_t>();
  std::int64_t s = *rc::gen::arbitrary<std::int64_t>();
  const auto scale = *rc::gen::elementOf(std::vector<std::int64_t>{1, 10, 1000, 4096, 390625});
  const Integer count = Integer(ps) * Integer(scale);
  const base::Rational r(count, Integer(kPs));
  const std::int64_t want = ih(ih(s, r.numerator()), r.denominator());
  RC_ASSERT(base::hashWithSalt(s, DiffTime::fromPicoseconds(count)) == want);
  RC_ASSERT(base::hashWithSalt(s, base::NominalDiffTime::fromPicoseconds(count)) == want);
}

}  // namespace
