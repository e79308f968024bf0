// The UTF-8 codec objects against a plain scalar loop, on 1 MB of ASCII and 1 MB of mixed
// text (Latin with accents, Greek, Cyrillic, CJK, emoji, ASCII spaces and punctuation). The
// codec runs once with output room for everything and once through a 4 KB output buffer, as a
// stream would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "qxbase/Utf8Codec.hpp"

namespace {

namespace utf8 = base::utf8;
using Bytes = std::vector<std::uint8_t>;
using Chars = std::vector<char32_t>;

constexpr std::size_t megabyte = 1 << 20;
// Counted in elements of the output buffer: 4096 characters of four bytes each when decoding, 4096
// bytes when encoding.
constexpr std::size_t streamRoom = 4096;

// Words of a few letters from one script, separated by spaces and punctuation.
Chars makeChars(bool ascii) {
  // The order matters: the ASCII choice below picks entries 0 and 6 by position, so the lower-case
  // and upper-case ranges must stay first and last.
  static const std::vector<std::pair<char32_t, char32_t>> scripts = {
      {U'a', U'z'},     {0xE0, 0xFF},       {0x3B1, 0x3C9}, {0x430, 0x44F},
      {0x4E00, 0x4FFF}, {0x1F600, 0x1F64F}, {U'A', U'Z'}};
  std::mt19937 g(7);
  Chars cs;
  std::size_t bytes = 0;
  while (bytes < megabyte) {
    // For ASCII, g() % 2 * 6 is either 0 or 6. Otherwise all seven ranges are equally likely.
    const auto [lo, hi] = scripts[ascii ? g() % 2 * 6 : g() % scripts.size()];
    // Two to nine letters, cut short once the size is reached.
    for (int n = 2 + g() % 8; n > 0 && bytes < megabyte; --n) {
      const char32_t c = lo + g() % (hi - lo + 1);
      cs.push_back(c);
      // Adds the UTF-8 length of c, so the target is measured in encoded bytes rather than
      // characters: 0xE0 counts 2, 0x4E00 counts 3 and 0x1F600 counts 4. With the separator, the
      // text ends at most four bytes over the megabyte.
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    cs.push_back(g() % 8 == 0 ? U',' : U' ');
    ++bytes;
  }
  return cs;
}

Bytes encodeAll(const Chars& cs) {
  // UTF-8 takes at most four bytes per character, so this is always enough; the unused tail is cut
  // off once the real length is known.
  Bytes b(4 * cs.size());
  std::size_t n = 0;
  for (char32_t c : cs) n += utf8::encode(c, b.data() + n);
  b.resize(n);
  return b;
}

const Chars& chars(bool ascii) {
  // Both texts are made on the first call, whichever one is asked for.
  static const Chars a = makeChars(true), m = makeChars(false);
  return ascii ? a : m;
}
const Bytes& bytes(bool ascii) {
  // Encoded from chars(), so the decoding rows read exactly the text that the encoding rows write.
  static const Bytes a = encodeAll(chars(true)), m = encodeAll(chars(false));
  return ascii ? a : m;
}

// The plain loop: one character at a time, each ill-formed subpart to U+FFFD, into a buffer
// with room for every byte.
std::size_t loopDecode(const Bytes& in, char32_t* out) {
  // Each step writes one character and takes at least one byte, so out needs no more elements than
  // in has bytes.
  const std::uint8_t* p = in.data();
  const std::uint8_t* const end = p + in.size();
  char32_t* o = out;
  while (p < end) {
    if (*p < 0x80) {
      *o++ = *p++;
      continue;
    }
    // Passing the number of bytes left tells the scan where the input ends. The loop relies on
    // s.len being at least 1 to make progress.
    const utf8::Scanned s = utf8::scan(p, std::size_t(end - p));
    *o++ = s.kind == utf8::Sequence::Valid ? s.c : utf8::replacement;
    p += s.len;
  }
  return std::size_t(o - out);
}

// Does no bounds check, so the caller must provide four bytes for each character.
std::size_t loopEncode(const Chars& in, std::uint8_t* out) {
  std::uint8_t* o = out;
  for (char32_t c : in) o += utf8::encode(c, o);
  return std::size_t(o - out);
}

void BM_DecodeLoop(benchmark::State& state) {
  const Bytes& in = bytes(state.range(0));
  Chars out(in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(loopDecode(in, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}

void BM_DecodeCodec(benchmark::State& state) {
  const Bytes& in = bytes(state.range(0));
  Chars out(in.size());
  for (auto _ : state) {
    // A new decoder for each pass, so no state carries over from the one before.
    utf8::Decoder d(utf8::CodingPolicy::Replace);
    auto r = d.decode(in, out);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}

void BM_DecodeCodecStream(benchmark::State& state) {
  const Bytes& in = bytes(state.range(0));
  Chars out(streamRoom);
  for (auto _ : state) {
    utf8::Decoder d(utf8::CodingPolicy::Replace);
    std::span<const std::uint8_t> rest(in);
    // Each call fills the small buffer again and reports how much input it took, and the next call
    // starts there. The ASCII text needs at least 256 calls, since 1048576 / 4096 = 256. The loop
    // ends only if every call consumes something.
    while (!rest.empty()) {
      const auto r = d.decode(rest, out);
      rest = rest.subspan(r.consumed);
      // Exposes the buffer's address so that the clobber after it forces the writes to happen,
      // although the next call overwrites them.
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * in.size()));
}

void BM_EncodeLoop(benchmark::State& state) {
  const Chars& in = chars(state.range(0));
  Bytes out(4 * in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(loopEncode(in, out.data()));
    benchmark::ClobberMemory();
  }
  // Reports UTF-8 bytes produced, not the size of the char32_t input, so encoding and decoding
  // rates can be compared directly.
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes(state.range(0)).size()));
}

void BM_EncodeCodec(benchmark::State& state) {
  const Chars& in = chars(state.range(0));
  Bytes out(4 * in.size());
  // Made once outside the loop and shared by all passes, unlike the decoder.
  const utf8::Encoder e(utf8::CodingPolicy::Replace);
  for (auto _ : state) {
    auto r = e.encode(in, out);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes(state.range(0)).size()));
}

void BM_EncodeCodecStream(benchmark::State& state) {
  const Chars& in = chars(state.range(0));
  Bytes out(streamRoom);
  const utf8::Encoder e(utf8::CodingPolicy::Replace);
  for (auto _ : state) {
    std::span<const char32_t> rest(in);
    // Here r.consumed counts characters, not bytes. A full buffer holds 4096 ASCII characters but
    // only 1024 emoji, so the number of calls depends on the text.
    while (!rest.empty()) {
      const auto r = e.encode(rest, out);
      rest = rest.subspan(r.consumed);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes(state.range(0)).size()));
}

// Argument 1: ASCII; 0: mixed text.
BENCHMARK(BM_DecodeLoop)->ArgName("ascii")->Arg(1)->Arg(0);
BENCHMARK(BM_DecodeCodec)->ArgName("ascii")->Arg(1)->Arg(0);
BENCHMARK(BM_DecodeCodecStream)->ArgName("ascii")->Arg(1)->Arg(0);
BENCHMARK(BM_EncodeLoop)->ArgName("ascii")->Arg(1)->Arg(0);
BENCHMARK(BM_EncodeCodec)->ArgName("ascii")->Arg(1)->Arg(0);
BENCHMARK(BM_EncodeCodecStream)->ArgName("ascii")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
