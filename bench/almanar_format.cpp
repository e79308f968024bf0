// Format descriptions side by side with fmt and the date library: rendering and parsing the
// layout YYYY-MM-DD of 10^5 dates (one benchmark iteration is the whole batch), and the
// two- and four-digit padded numbers against fmt's "{:02}" / "{:04}".
#include <benchmark/benchmark.h>
#include <date/date.h>
#include <fmt/format.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Data/Format.hpp"
#include "Data/Time/Calendar/Private.hpp"

namespace {

using I64 = std::int64_t;
namespace F = Data::Format;
namespace P = Data::Time::Calendar::Private;

// Length of both input lists, so every benchmark here counts its items as iterations times this
// value.
constexpr std::size_t batch = 100000;

struct Ymd {
  I64 y, m, d;
};

// Built on the first call and kept for the life of the program. The fixed seed gives the same
// dates in each run, so the rows being compared work on equal input.
const std::vector<Ymd>& dates() {
  static const std::vector<Ymd> ds = [] {
    std::mt19937_64 rng(7);
    std::vector<Ymd> v;
    v.reserve(batch);
    // The ranges keep each entry a real date that fits the layout: years 1 to 9999 need at most
    // four digits, and stopping at day 28 suits every month, February included. Braced
    // initialisation evaluates left to right, so the three draws go to year, month and day in that
    // order.
    for (std::size_t i = 0; i < batch; ++i)
      v.push_back(Ymd{static_cast<I64>(1 + rng() % 9999), static_cast<I64>(1 + rng() % 12),
                      static_cast<I64>(1 + rng() % 28)});
    return v;
  }();
  return ds;
}

// Derived from dates(), so parsing reads the same dates that rendering writes. Padding makes each
// text ten characters long: {7, 3, 5} becomes "0007-03-05".
const std::vector<std::string>& texts() {
  static const std::vector<std::string> ts = [] {
    std::vector<std::string> v;
    v.reserve(batch);
    for (const Ymd& d : dates()) v.push_back(fmt::format("{:04}-{:02}-{:02}", d.y, d.m, d.d));
    return v;
  }();
  return ts;
}

const F::Format<Ymd>& layout() {
  // The two dashes are matched and written but add nothing to the value, so the body carries only
  // the numbers, as nested pairs: "2024-03-05" corresponds to (2024, (3, 5)).
  static const F::Format<Ymd> f = [] {
    const auto dash = F::literalFormat("-");
    const auto body =
        F::pPair(F::integerFormat<I64>(F::NoSign, 4),
                 F::pRight(dash, F::pPair(F::integerFormat<I64>(F::NoSign, 2),
                                          F::pRight(dash, F::integerFormat<I64>(F::NoSign, 2)))));
    using Tuple = std::pair<I64, std::pair<I64, I64>>;
    // Both directions are needed: parsing turns the nested pairs into a Ymd with the first
    // function, and rendering takes a Ymd apart with the second. They must stay inverses, or a
    // date would not survive a round trip.
    return F::isoMap<Ymd>(
        [](const Tuple& t) {
          return Ymd{t.first, t.second.first, t.second.second};
        },
        [](const Ymd& d) {
          return Tuple(d.y, {d.m, d.d});
        },
        body);
  }();
  return f;
}

void BM_Render_Almanar_formatShow(benchmark::State& st) {
  // Fetched before the loop, so building the format is not part of the timed work.
  const F::Format<Ymd>& f = layout();
  for (auto _ : st)
    for (const Ymd& d : dates()) benchmark::DoNotOptimize(F::formatShow(f, d));
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Render_Almanar_formatShow)->Unit(benchmark::kMillisecond);

void BM_Render_Fmt_format(benchmark::State& st) {
  for (auto _ : st)
    for (const Ymd& d : dates())
      benchmark::DoNotOptimize(fmt::format("{:04}-{:02}-{:02}", d.y, d.m, d.d));
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Render_Fmt_format)->Unit(benchmark::kMillisecond);

void BM_Parse_Almanar_formatParseM(benchmark::State& st) {
  const F::Format<Ymd>& f = layout();
  for (auto _ : st)
    for (const std::string& s : texts()) {
      base::Result<Ymd> r = F::formatParseM(f, s);
      // Marks the run as an error, so that rejecting a text cannot pass for a fast parse.
      if (!r) st.SkipWithError("no parse");
      benchmark::DoNotOptimize(r);
    }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Parse_Almanar_formatParseM)->Unit(benchmark::kMillisecond);

void BM_Parse_Date_parseF(benchmark::State& st) {
  for (auto _ : st)
    for (const std::string& s : texts()) {
      // A new stream for each text, so its construction and destruction count towards the measured
      // time.
      std::istringstream in(s);
      date::year_month_day ymd{};
      in >> date::parse("%F", ymd);
      if (in.fail()) st.SkipWithError("no parse");
      benchmark::DoNotOptimize(ymd);
    }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Parse_Date_parseF)->Unit(benchmark::kMillisecond);

void BM_Show2_Almanar(benchmark::State& st) {
  // Months run from 1 to 12, so nine of the twelve possible values need a leading zero.
  for (auto _ : st)
    for (const Ymd& d : dates()) benchmark::DoNotOptimize(P::show2(d.m));
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Show2_Almanar)->Unit(benchmark::kMillisecond);

void BM_Show2_Fmt(benchmark::State& st) {
  for (auto _ : st)
    for (const Ymd& d : dates()) benchmark::DoNotOptimize(fmt::format("{:02}", d.m));
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Show2_Fmt)->Unit(benchmark::kMillisecond);

void BM_Show4_Almanar(benchmark::State& st) {
  // Only years below 1000 need padding, about one in ten of those drawn.
  for (auto _ : st)
    for (const Ymd& d : dates()) benchmark::DoNotOptimize(P::show4(d.y));
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Show4_Almanar)->Unit(benchmark::kMillisecond);

void BM_Show4_Fmt(benchmark::State& st) {
  for (auto _ : st)
    for (const Ymd& d : dates()) benchmark::DoNotOptimize(fmt::format("{:04}", d.y));
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * batch));
}
BENCHMARK(BM_Show4_Fmt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
