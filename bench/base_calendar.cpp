// The calendar layer against its peers: Day to (year, month, day) and back against
// std::chrono's year_month_day conversions on 10^6 random days; reading
// "%Y-%m-%d %H:%M:%S" into a UTCTime against the date library's parse into sys_seconds; and
// hashing of Day and UTCTime values.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qxbase/Calendar.hpp"

#if __has_include(<date/date.h>)
#include <date/date.h>
// Guards the date library's parsing row, so the program still builds where that header is absent.
#define QX_HAVE_DATE 1
#endif
#if __has_include("Data/Time/Orphans.hpp")
#include "Data/Time/Orphans.hpp"
// Guards the hashing rows in the same way.
#define QX_HAVE_ORPHANS 1
#endif

namespace {

constexpr std::size_t kDays = 1000000;
constexpr std::size_t kTexts = 100000;

// Days since 1970 spread over years 1 to 9999.
const std::vector<std::int64_t>& randomDays() {
  // One list for the conversion and hashing rows, filled once from a fixed seed.
  static const std::vector<std::int64_t> v = [] {
    std::mt19937_64 g(42);
    // Both bounds are included: -719162 is 0001-01-01 and 2932896 is 9999-12-31, counted from
    // 1970-01-01.
    std::uniform_int_distribution<std::int64_t> dist(-719162, 2932896);
    std::vector<std::int64_t> out(kDays);
    for (auto& x : out) x = dist(g);
    return out;
  }();
  return v;
}

const std::vector<std::string>& randomTexts() {
  static const std::vector<std::string> v = [] {
    std::mt19937_64 g(7);
    std::vector<std::string> out;
    out.reserve(kTexts);
    // Ample room: a four-digit year gives 19 characters and the terminating zero.
    char buf[64];
    for (std::size_t i = 0; i < kTexts; ++i) {
      // The cast to a signed type comes before the subtraction, so days before the Modified Julian
      // Day epoch come out negative. The lowest value, -678575, is 0001-01-01. Going through
      // toGregorian means that only dates which exist are written.
      const auto d = base::toGregorian(base::Day(base::Integer(
          static_cast<std::int64_t>(g() % 2932896) - 678575)));  // years 1..8000 or so
      std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02d:%02d:%02d",
                    static_cast<long long>(d.year.toWrapped<std::int64_t>()),
                    static_cast<long long>(d.month), static_cast<long long>(d.day),
                    static_cast<int>(g() % 24), static_cast<int>(g() % 60),
                    static_cast<int>(g() % 60));
      out.emplace_back(buf);
    }
    return out;
  }();
  return v;
}

void BM_DayToGregorianAndBack_Ours(benchmark::State& state) {
  std::vector<base::Day> days;
  days.reserve(kDays);
  // Shifts days since 1970 to Modified Julian Days, in which 1970-01-01 is 40587. Thus x = 0
  // becomes day 40587, and both conversion rows cover the same dates. The list is filled before
  // the timed loop.
  for (auto x : randomDays()) days.emplace_back(base::Integer(x + 40587));
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& d : days) {
      const base::YearMonthDay g = base::toGregorian(d);
      const base::Day back = base::fromGregorian(g.year, g.month, g.day);
      // Summing the returned days makes the result depend on every round trip, so the compiler
      // cannot drop any. A million values of at most about three million each stay far inside 64
      // bits.
      sum += back.modifiedJulianDay().toWrapped<std::int64_t>();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kDays));
}
BENCHMARK(BM_DayToGregorianAndBack_Ours)->Unit(benchmark::kMillisecond);

void BM_DayToGregorianAndBack_Chrono(benchmark::State& state) {
  namespace chr = std::chrono;
  std::vector<chr::sys_days> days;
  days.reserve(kDays);
  // No shift here, since sys_days already counts from 1970-01-01.
  for (auto x : randomDays()) days.emplace_back(chr::days(x));
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& d : days) {
      const chr::year_month_day g{d};
      const chr::sys_days back{g};
      sum += back.time_since_epoch().count();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kDays));
}
BENCHMARK(BM_DayToGregorianAndBack_Chrono)->Unit(benchmark::kMillisecond);

void BM_ParseTime_Ours(benchmark::State& state) {
  const auto& texts = randomTexts();
  const base::TimeLocale& en = base::defaultTimeLocale();
  for (auto _ : state) {
    // Counts the texts that parsed, which gives the loop a result to keep. A failure only lowers
    // the count and does not stop the run.
    std::size_t ok = 0;
    for (const auto& t : texts)
      ok += base::parseTimeM<base::UTCTime>(false, en, "%Y-%m-%d %H:%M:%S", t).has_value();
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTexts));
}
BENCHMARK(BM_ParseTime_Ours)->Unit(benchmark::kMillisecond);

#ifdef QX_HAVE_DATE
void BM_ParseTime_DateLibrary(benchmark::State& state) {
  const auto& texts = randomTexts();
  // One stream serves all texts, which keeps stream construction out of the measured time.
  std::istringstream in;
  for (auto _ : state) {
    std::size_t ok = 0;
    for (const auto& t : texts) {
      // Needed before each text: reading up to the end of the previous one can leave the
      // end-of-file flag set, and str() replaces the contents without resetting flags. With the
      // flag still set, the next parse would fail at once.
      in.clear();
      in.str(t);
      date::sys_seconds tp;
      in >> date::parse("%Y-%m-%d %H:%M:%S", tp);
      ok += !in.fail();
    }
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTexts));
}
BENCHMARK(BM_ParseTime_DateLibrary)->Unit(benchmark::kMillisecond);
#endif

#ifdef QX_HAVE_ORPHANS
template <class T>
void hashEach(benchmark::State& state, const std::vector<T>& values) {
  for (auto _ : state) {
    std::int64_t h = 0;
    // XOR folds all hashes into one value at little cost, so that none of the calls can be
    // removed. The value itself is not used.
    for (const auto& v : values) h ^= base::hash(v);
    benchmark::DoNotOptimize(h);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void BM_HashDay(benchmark::State& state) {
  std::vector<base::Day> days;
  days.reserve(kDays);
  for (auto x : randomDays()) days.emplace_back(base::Integer(x + 40587));
  hashEach(state, days);
}
BENCHMARK(BM_HashDay)->Unit(benchmark::kMillisecond);

void BM_HashUTCTime(benchmark::State& state) {
  std::vector<base::UTCTime> times;
  times.reserve(kDays);
  // A separate generator for the time of day; the dates are the same ones that BM_HashDay uses.
  std::mt19937_64 g(3);
  // Each time is a whole second from 0 to 86399, given in picoseconds. The largest, about 8.6 *
  // 10^16, still fits in 64 bits.
  for (auto x : randomDays())
    times.push_back(base::UTCTime{
        base::Day(base::Integer(x + 40587)),
        base::DiffTime::fromPicoseconds(
            base::Integer(static_cast<std::int64_t>(g() % 86400) * base::picosecondsPerSecond))});
  hashEach(state, times);
}
BENCHMARK(BM_HashUTCTime)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
