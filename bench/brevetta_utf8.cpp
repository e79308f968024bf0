// The UTF-8 helpers against utfcpp and a plain scalar loop, on 1 MB of ASCII, 1 MB of mixed
// two- to four-byte text, and 1 MB of mixed text with an encoded surrogate near its end (so
// validation reads nearly all of it): validation, code-point counting and the offset of the
// last code point. Throughput is reported in bytes per second.
#include <benchmark/benchmark.h>
#include <utf8.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cbits/brevetta_utf8.h"
#include "cbits/brevetta_utf8_scalar.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t megabyte = 1 << 20;

enum Input { Ascii, Mixed, Invalid };

void put(Bytes& b, std::uint32_t c) {
  if (c < 0x80) {
    b.push_back(std::uint8_t(c));
  } else if (c < 0x800) {
    b.insert(b.end(), {std::uint8_t(0xC0 | (c >> 6)), std::uint8_t(0x80 | (c & 0x3F))});
  } else if (c < 0x10000) {
    b.insert(b.end(), {std::uint8_t(0xE0 | (c >> 12)), std::uint8_t(0x80 | ((c >> 6) & 0x3F)),
                       std::uint8_t(0x80 | (c & 0x3F))});
  } else {
    b.insert(b.end(), {std::uint8_t(0xF0 | (c >> 18)), std::uint8_t(0x80 | ((c >> 12) & 0x3F)),
                       std::uint8_t(0x80 | ((c >> 6) & 0x3F)), std::uint8_t(0x80 | (c & 0x3F))});
  }
}

Bytes make(Input kind) {
  std::mt19937 g(11);
  Bytes b;
  while (b.size() < megabyte - 4) {
    if (kind == Ascii) {
      put(b, 0x20 + g() % 0x5F);
      continue;
    }
    switch (g() % 3) {  // two, three and four bytes in random order
      case 0:
        put(b, 0x80 + g() % 0x780);
        break;
      case 1:
        put(b, 0xE000 + g() % 0x2000);
        break;
      default:
        put(b, 0x10000 + g() % 0x10000);
        break;
    }
  }
  while (b.size() < megabyte) b.push_back('.');
  if (kind == Invalid) {  // an encoded surrogate, 16 bytes before the end
    b[megabyte - 16] = 0xED;
    b[megabyte - 15] = 0xA0;
    b[megabyte - 14] = 0x80;
  }
  return b;
}

const Bytes& input(Input kind) {
  static const Bytes inputs[] = {make(Ascii), make(Mixed), make(Invalid)};
  return inputs[kind];
}

void done(benchmark::State& st, const Bytes& b) {
  st.SetBytesProcessed(std::int64_t(st.iterations() * b.size()));
}

// ---- Validation

void Validate_Brevetta(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(qx_brevetta_is_valid_utf8(b.data(), b.size()));
  done(st, b);
}
void Validate_ScalarLoop(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(qx_brevetta::validateFrom(b.data(), b.size(), 0));
  done(st, b);
}
void Validate_Utfcpp(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(utf8::is_valid(b.begin(), b.end()));
  done(st, b);
}

// ---- Counting code points

void Count_Brevetta(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(qx_brevetta_length(b.data(), b.size()));
  done(st, b);
}
void Count_ScalarLoop(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  for (auto _ : st) {
    std::size_t n = 0;
    for (std::uint8_t c : b) n += (c & 0xC0) != 0x80;
    benchmark::DoNotOptimize(n);
  }
  done(st, b);
}
void Count_Utfcpp(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(utf8::unchecked::distance(b.begin(), b.end()));
  done(st, b);
}

// ---- The offset of the last code point

std::size_t lastIndex(const Bytes& b) { return qx_brevetta_length(b.data(), b.size()) - 1; }

void Offset_Brevetta(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  const std::size_t i = lastIndex(b);
  for (auto _ : st) benchmark::DoNotOptimize(qx_brevetta_index_ofs(b.data(), b.size(), i));
  done(st, b);
}
void Offset_ScalarLoop(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  const std::size_t i = lastIndex(b);
  for (auto _ : st) {
    // Step over i sequences by the length their lead bytes announce.
    std::size_t ofs = 0;
    for (std::size_t k = i; k > 0 && ofs < b.size(); --k) {
      const std::uint8_t c = b[ofs];
      ofs += c < 0x80 ? 1 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF0) == 0xF0 ? 4 : 2;
    }
    benchmark::DoNotOptimize(ofs);
  }
  done(st, b);
}
void Offset_Utfcpp(benchmark::State& st) {
  const Bytes& b = input(Input(st.range(0)));
  const std::size_t i = lastIndex(b);
  for (auto _ : st) {
    auto it = b.begin();
    utf8::unchecked::advance(it, i);
    benchmark::DoNotOptimize(it);
  }
  done(st, b);
}

#define QX_INPUTS ArgNames({"input"})->Arg(Ascii)->Arg(Mixed)->Arg(Invalid)
BENCHMARK(Validate_Brevetta)->QX_INPUTS;
BENCHMARK(Validate_ScalarLoop)->QX_INPUTS;
BENCHMARK(Validate_Utfcpp)->QX_INPUTS;
BENCHMARK(Count_Brevetta)->QX_INPUTS;
BENCHMARK(Count_ScalarLoop)->QX_INPUTS;
BENCHMARK(Count_Utfcpp)->QX_INPUTS;
BENCHMARK(Offset_Brevetta)->QX_INPUTS;
BENCHMARK(Offset_ScalarLoop)->QX_INPUTS;
BENCHMARK(Offset_Utfcpp)->QX_INPUTS;

}  // namespace

BENCHMARK_MAIN();
