// The UTF-8 helpers against utfcpp and a plain scalar loop, on 1 MB each of: ASCII (input 0),
// mixed two- to four-byte text (1), the mixed text with an encoded surrogate near its end, so
// that validation reads nearly all of it (2), CJK text, three-byte characters with some
// punctuation and numbers (3), and Western prose with 3% accented letters (4): validation,
// code-point counting and the offset of the last code point. Throughput is reported in bytes
// per second.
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

enum Input { Ascii, Mixed, Invalid, Cjk, Accented };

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

// Sentences of 10 to 30 ideographs, each closed by an ideographic comma or full stop; one in
// eight holds a number of two to four ASCII digits.
void cjk(Bytes& b, std::mt19937& g) {
  const std::size_t length = 10 + g() % 21, number = g() % 8 == 0 ? g() % length : length;
  for (std::size_t k = 0; k < length; ++k) {
    if (k == number)
      for (std::size_t d = 2 + g() % 3; d > 0; --d) put(b, '0' + g() % 10);
    put(b, 0x4E00 + g() % 0x5200);
  }
  put(b, g() % 3 == 0 ? 0x3002 : 0xFF0C);
}

// Sentences of 5 to 15 words of 1 to 10 letters, 3% of the letters accented (two bytes).
void prose(Bytes& b, std::mt19937& g) {
  static const std::uint32_t accented[] = {0xE9, 0xE8, 0xEA, 0xE0, 0xE2, 0xE7, 0xF4, 0xFB,
                                           0xFC, 0xF6, 0xE4, 0xF1, 0xED, 0xF3, 0xE1, 0xFA};
  for (std::size_t w = 5 + g() % 11; w > 0; --w) {
    for (std::size_t k = 1 + g() % 10; k > 0; --k)
      put(b, g() % 100 < 3 ? accented[g() % 16] : 'a' + g() % 26);
    put(b, w == 1 ? '.' : g() % 8 == 0 ? ',' : ' ');
    if (w == 1) put(b, ' ');
  }
}

Bytes make(Input kind) {
  std::mt19937 g(11);
  Bytes b;
  const bool sentences = kind == Cjk || kind == Accented;
  for (Bytes s; sentences; s.clear()) {  // whole sentences while they fit
    (kind == Cjk ? cjk : prose)(s, g);
    if (b.size() + s.size() > megabyte - 4) break;
    b.insert(b.end(), s.begin(), s.end());
  }
  while (!sentences && b.size() < megabyte - 4) {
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
  static const Bytes inputs[] = {make(Ascii), make(Mixed), make(Invalid), make(Cjk),
                                 make(Accented)};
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

#define QX_INPUTS ArgNames({"input"})->Arg(Ascii)->Arg(Mixed)->Arg(Invalid)->Arg(Cjk)->Arg(Accented)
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
