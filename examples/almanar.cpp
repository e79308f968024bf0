// Format descriptions: one value describes how a time of day is written and read back; the
// padded-number helpers; and dates and times read from text.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "Data/Format.hpp"
#include "Data/Time/Calendar/Private.hpp"
#include "Data/Time/Format/Almanar.hpp"
#include "qxbase/Calendar.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Fixed.hpp"
#include "qxbase/Show.hpp"

int main() {
  namespace F = Data::Format;
  namespace P = Data::Time::Calendar::Private;
  using I64 = std::int64_t;

  // HH:MM, hours 0..23 and minutes 0..59, two digits each.
  const auto colon = F::literalFormat(":");
  const auto hhmm =
      F::pPair(F::clipFormat<I64>({0, 23}, F::integerFormat<I64>(F::NoSign, 2)),
               F::pRight(colon, F::clipFormat<I64>({0, 59}, F::integerFormat<I64>(F::NoSign, 2))));
  std::printf("render (9, 5):   %s\n", F::formatShow(hhmm, std::pair<I64, I64>(9, 5)).c_str());
  for (const char* text : {"23:59", "24:00", "7:30"}) {
    const auto r = F::formatParseM(hhmm, text);
    if (r)
      std::printf("parse %-9s (%lld, %lld)\n", text, static_cast<long long>(r->first),
                  static_cast<long long>(r->second));
    else
      std::printf("parse %-9s %s\n", text, r.error().c_str());
  }

  // Count-free numbers in sequence read in more than one way.
  const auto two = F::pPair(F::integerFormat<I64>(F::NoSign, std::nullopt),
                            F::integerFormat<I64>(F::NoSign, std::nullopt));
  std::printf("two numbers:     %s\n", F::formatParseM(two, "123").error().c_str());

  // Padded numbers and two-digit seconds.
  std::printf("show2(-5):       %s\n", P::show2(I64{-5}).c_str());
  std::printf("show4(7):        %s\n", P::show4(I64{7}).c_str());
  std::printf("show2Fixed(5.5): %s\n", P::show2Fixed(base::Pico(5500000000000)).c_str());
  const auto [q, r] = P::quotRemBy<I64>(I64{7}, I64{-20});
  std::printf("quotRemBy 7 -20: (%lld, %lld)\n", static_cast<long long>(q.force()),
              static_cast<long long>(r.force()));

  // Dates and times from text: the locale, the format (strftime-style directives), the
  // input; white space around the text is allowed.
  namespace T = Data::Time::Format::Almanar;
  const base::TimeLocale& locale = base::defaultTimeLocale();
  for (const char* text : {"2024-02-29", "2023-02-29", " 1999-12-31 "}) {
    const auto day = T::parseTime<base::Day>(locale, "%Y-%m-%d", text);
    std::printf("parse %-14s %s\n", text, day ? base::show(*day).c_str() : "no parse");
  }
  const auto t = T::readTime<base::UTCTime>(locale, "%d %b %Y %H:%M:%S", "3 Mar 2021 14:05:09");
  std::printf("readTime:        %s\n", base::show(t).c_str());
  const auto [y, m, d] = base::toGregorian(T::readTime<base::Day>(locale, "%F", "2021-03-03"));
  std::printf("toGregorian:     %s-%lld-%lld\n", base::show(y).c_str(), static_cast<long long>(m),
              static_cast<long long>(d));
  try {
    T::readTime<base::Day>(locale, "%Y-%m-%d", "tomorrow");
  } catch (const base::ContractError& e) {
    std::printf("%s\n", e.what());
  }
}
