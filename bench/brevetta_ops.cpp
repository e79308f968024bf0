// Compact text operations on 1 MB inputs (ASCII and mixed two- to four-byte text): indexing
// and slicing by code point (the middle code point, from either end), a search for a character
// absent from the text, and conversion from and to std::string. Indexing is compared with
// stepping through the code points with utfcpp. Throughput is reported in bytes per second.
#include <benchmark/benchmark.h>
#include <utf8.h>

#include <cstdint>
#include <random>
#include <string>

#include "Data/Brevetta.hpp"

namespace {

namespace I = Data::Brevetta::Internal;
constexpr std::size_t megabyte = 1 << 20;

// A fixed seed gives every benchmark in a run the same text. Building from code points and letting
// fromString encode them makes the bytes returned by view() well-formed UTF-8.
std::string make(bool ascii) {
  std::mt19937 g(7);
  std::u32string s;
  std::size_t bytes = 0;
  // A code point adds at most four bytes, so the loop ends between megabyte - 4 and megabyte - 1
  // bytes; ASCII, growing by one, ends at exactly 1,048,572.
  while (bytes < megabyte - 4) {
    char32_t c;
    if (ascii) {
      c = 0x20 + g() % 0x5F;
    } else {
      const char32_t starts[] = {0x41, 0xE0, 0x4E00, 0x1F300};
      // The offset runs from 0 to 0x3F, so the ranges give mostly one, then two, three and four
      // bytes. The first reaches 0x41 + 0x3F = 0x80, which already takes two bytes; the size sum
      // below tests the value itself and so counts it correctly.
      c = starts[g() % 4] + g() % 0x40;
    }
    s.push_back(c);
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  const I::Brevetta t = I::fromString(std::u32string_view(s));
  return std::string(t.view());
}

const std::string& input(int kind) {
  // Both texts are built on the first call, whichever kind is asked for; callers fetch theirs
  // before the timed loop, so generation isn't measured.
  static const std::string ascii = make(true), mixed = make(false);
  return kind == 0 ? ascii : mixed;
}

void setBytes(benchmark::State& st, std::size_t n) {
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * n));
  // The label comes from the first argument, so a benchmark that calls this must be registered
  // with an Arg.
  st.SetLabel(st.range(0) == 0 ? "ascii" : "mixed");
}

void BM_IndexMiddle(benchmark::State& st) {
  const I::Brevetta t = I::fromString(std::string_view(input(st.range(0))));
  const std::int64_t mid = I::length(t) / 2;
  for (auto _ : st) benchmark::DoNotOptimize(I::indexMaybe(t, mid));
  // Half the bytes are credited: for ASCII exactly the 524,286 before mid, for mixed text only
  // about that, since code points differ in width.
  setBytes(st, t.size() / 2);
}
BENCHMARK(BM_IndexMiddle)->Arg(0)->Arg(1);

void BM_IndexMiddleFromEnd(benchmark::State& st) {
  const I::Brevetta t = I::fromString(std::string_view(input(st.range(0))));
  const std::int64_t mid = I::length(t) / 2;
  for (auto _ : st) benchmark::DoNotOptimize(I::indexEndMaybe(t, mid));
  setBytes(st, t.size() / 2);
}
BENCHMARK(BM_IndexMiddleFromEnd)->Arg(0)->Arg(1);

void BM_IndexMiddleUtfcpp(benchmark::State& st) {
  const std::string& s = input(st.range(0));
  // The checked distance runs once, outside the timing. The loop uses the unchecked functions,
  // which rely on valid input and on mid lying before the end.
  const std::int64_t mid = static_cast<std::int64_t>(utf8::distance(s.begin(), s.end())) / 2;
  for (auto _ : st) {
    auto it = s.begin();
    utf8::unchecked::advance(it, mid);
    benchmark::DoNotOptimize(utf8::unchecked::peek_next(it));
  }
  setBytes(st, s.size() / 2);
}
BENCHMARK(BM_IndexMiddleUtfcpp)->Arg(0)->Arg(1);

void BM_SplitAtMiddle(benchmark::State& st) {
  const I::Brevetta t = I::fromString(std::string_view(input(st.range(0))));
  const std::int64_t mid = I::length(t) / 2;
  for (auto _ : st) benchmark::DoNotOptimize(I::splitAt(mid, t));
  // The full size is credited here, so a split taking as long as an index lookup reports twice its
  // throughput.
  setBytes(st, t.size());
}
BENCHMARK(BM_SplitAtMiddle)->Arg(0)->Arg(1);

void BM_TakeEndQuarter(benchmark::State& st) {
  const I::Brevetta t = I::fromString(std::string_view(input(st.range(0))));
  const std::int64_t q = I::length(t) / 4;
  for (auto _ : st) benchmark::DoNotOptimize(I::takeEnd(q, t));
  setBytes(st, t.size() / 4);
}
BENCHMARK(BM_TakeEndQuarter)->Arg(0)->Arg(1);

void BM_FindAbsent(benchmark::State& st) {
  const I::Brevetta t = I::fromString(std::string_view(input(st.range(0))));
  // ASCII input starts at 0x20 and mixed input at 0x41, so no newline occurs and the search can't
  // stop early.
  for (auto _ : st) benchmark::DoNotOptimize(I::find([](char32_t c) { return c == U'\n'; }, t));
  setBytes(st, t.size());
}
BENCHMARK(BM_FindAbsent)->Arg(0)->Arg(1);

void BM_FromStdString(benchmark::State& st) {
  const std::string& s = input(st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(I::fromString(std::string_view(s)));
  setBytes(st, s.size());
}
BENCHMARK(BM_FromStdString)->Arg(0)->Arg(1);

void BM_ToStdString(benchmark::State& st) {
  const I::Brevetta t = I::fromString(std::string_view(input(st.range(0))));
  // Each pass allocates, fills and frees a new string, all of it timed.
  for (auto _ : st) benchmark::DoNotOptimize(std::string(t.view()));
  setBytes(st, t.size());
}
BENCHMARK(BM_ToStdString)->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();
