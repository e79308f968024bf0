// The C UTF-8 helpers: their documented results on tables of edge cases, then each helper
// against the plain reference decoder on random and mutated UTF-8 and on random bytes, and
// every build of the validator (the one this processor picks and the others) against the
// byte-by-byte validator.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "brevetta/Paths.hpp"
#include "brevetta/Reference.hpp"
#include "cbits/brevetta_utf8.h"
#include "support/Property.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Helpers get their buffers in blocks of exactly their size.
template <class F>
auto onExact(const Bytes& b, F f) {
  const auto p = brevetta_ref::exactCopy(b);
  return f(p.get(), b.size());
}

Bytes ascii(std::size_t n, std::uint8_t first = 'a') {
  Bytes b;
  for (std::size_t i = 0; i < n; ++i) b.push_back(std::uint8_t(first + i % 26));
  return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Helpers, LengthCountsLeadBytes) {
  const struct {
    Bytes in;
    std::size_t n;
  } cases[] = {{{}, 0},
               {{0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, 2},
               {{0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, 4},
               {{0x80, 0x80, 0xBF}, 0},
               {ascii(1000), 1000}};
  for (const auto& c : cases)
    EXPECT_EQ(onExact(c.in, [](auto* p, auto n) { return qx_brevetta_length(p, n); }), c.n);
}

TEST(Helpers, IndexOffsets) {
  const Bytes abc = {0x61, 0x62, 0x63}, aeb = {0x61, 0xC3, 0xA9, 0x62}, ae = {0x61, 0xC3, 0xA9};
  const struct {
    Bytes in;
    std::size_t i, fwd, rev;
  } cases[] = {
      {abc, 0, 0, 2}, {abc, 1, 1, 1}, {abc, 2, 2, 0},        {abc, 3, 3, 3}, {abc, 4, 3, 3},
      {aeb, 2, 3, 0}, {aeb, 3, 4, 4}, {ae, 0, 0, 1},         {ae, 1, 1, 0},  {ae, 2, 3, 3},
      {{}, 0, 0, 0},  {{}, 5, 0, 0},  {abc, SIZE_MAX, 3, 3},
  };
  for (const auto& c : cases) {
    const std::size_t i = c.i;
    EXPECT_EQ(onExact(c.in, [i](auto* p, auto n) { return qx_brevetta_index_ofs(p, n, i); }), c.fwd)
        << "i = " << i;
    EXPECT_EQ(onExact(c.in, [i](auto* p, auto n) { return qx_brevetta_index_ofs_rev(p, n, i); }),
              c.rev)
        << "i = " << i;
  }
}

TEST(Helpers, IndexCodePoints) {
  const Bytes abc = {0x61, 0x62, 0x63}, ae = {0x61, 0xC3, 0xA9};
  EXPECT_EQ(onExact(abc, [](auto* p, auto n) { return qx_brevetta_index_cp(p, n, 3); }), -1);
  EXPECT_EQ(onExact(abc, [](auto* p, auto n) { return qx_brevetta_index_cp(p, n, 1); }), 0x62);
  EXPECT_EQ(onExact(ae, [](auto* p, auto n) { return qx_brevetta_index_cp_rev(p, n, 0); }), 0xE9);
  EXPECT_EQ(onExact(ae, [](auto* p, auto n) { return qx_brevetta_index_cp_rev(p, n, 2); }), -1);
  EXPECT_EQ(onExact({}, [](auto* p, auto n) { return qx_brevetta_index_cp(p, n, 0); }), -1);
}

TEST(Helpers, DecodeAtOffsets) {
  const Bytes t = {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80};
  const struct {
    std::size_t start, end;
    std::uint32_t cp;
  } cases[] = {{0, 1, 0x61}, {1, 3, 0xE9}, {3, 6, 0x20AC}, {6, 10, 0x1F600}};
  for (const auto& c : cases) {
    EXPECT_EQ(qx_brevetta_ofs_cp(t.data(), c.start), c.cp);
    EXPECT_EQ(qx_brevetta_ofs_cp_rev(t.data(), c.end), c.cp);
  }
}

TEST(Helpers, Validation) {
  const struct {
    Bytes in;
    int result;
  } cases[] = {
      {{}, 0},
      {{0xC2}, -1},
      {{0xE2}, -2},
      {{0xE2, 0x82}, -1},
      {{0xF0}, -3},
      {{0xF0, 0x9F, 0x98}, -1},
      {{0xE2, 0x41}, -1},  // the bytes after a cut-short lead are not examined
      {{0xC0}, 1},
      {{0xC1, 0x80}, 1},
      {{0xE0, 0x9F, 0xBF}, 1},
      {{0xED, 0xA0, 0x80}, 1},
      {{0xED, 0x9F, 0xBF}, 0},
      {{0xF0, 0x8F, 0xBF, 0xBF}, 1},
      {{0xF0, 0x90, 0x80, 0x80}, 0},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 0},
      {{0xF4, 0x90, 0x80, 0x80}, 1},
      {{0xF5, 0x80, 0x80, 0x80}, 1},
      {{0x80}, 1},
      {{0x61, 0xFF}, 1},
      {{0xC3, 0x28}, 1},
      {{0xEF, 0xBF, 0xBD}, 0},
      // Long inputs take the block path: a problem past the first blocks, a sequence split
      // across a block boundary, and a cut-short sequence at the very end.
      {ascii(200) + Bytes{0xFF} + ascii(10), 1},
      {ascii(63) + Bytes{0xE2, 0x82, 0xAC} + ascii(100), 0},
      {ascii(63) + Bytes{0xED, 0xA0, 0x80} + ascii(100), 1},
      {ascii(130) + Bytes{0xF0, 0x9F}, -2},
      {ascii(127) + Bytes{0xC3}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(onExact(c.in, [](auto* p, auto n) { return qx_brevetta_is_valid_utf8(p, n); }),
              c.result)
        << "case of " << c.in.size() << " bytes";
}

TEST(Helpers, AsciiTestAndPrefix) {
  const Bytes e = {0xC3, 0xA9};
  const struct {
    Bytes in;
    int ascii;
    std::size_t prefix;
  } cases[] = {
      {ascii(7), 1, 7},         {ascii(8), 1, 8},
      {ascii(9), 1, 9},         {ascii(16), 1, 16},
      {ascii(8) + e, 0, 8},     {e + ascii(8), 0, 0},
      {ascii(1), 1, 1},         {{}, 1, 0},
      {{0xC3}, 0, 0},  // one byte is tested too
      {ascii(100) + e, 0, 100}, {ascii(33) + e + ascii(40), 0, 33},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(onExact(c.in, [](auto* p, auto n) { return qx_brevetta_is_ascii(p, n); }), c.ascii);
    EXPECT_EQ(onExact(c.in, [](auto* p, auto n) { return qx_brevetta_ascii_length(p, n); }),
              c.prefix);
  }
}

TEST(Helpers, ModifiedUtf8) {
  const struct {
    Bytes in;  // without the terminating NUL
    std::int64_t len;
    Bytes out;
  } cases[] = {
      {{0x61, 0x62, 0x63}, 3, {0x61, 0x62, 0x63}},
      {{0x61, 0xC0, 0x80, 0x62}, -3, {0x61, 0x00, 0x62}},
      {{0xED, 0xA0, 0x80}, -3, {0xEF, 0xBF, 0xBD}},
      {{0xED, 0x9F, 0xBF}, 3, {0xED, 0x9F, 0xBF}},
      {{0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80}, -6, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}},
      {{}, 0, {}},
      // A sequence its terminator cuts short ends the string there.
      {{0x61, 0xE2}, 2, {0x61, 0xE2}},
      {{0xC0, 0x80, 0xF0, 0x9F}, -3, {0x00, 0xF0, 0x9F}},
  };
  for (const auto& c : cases) {
    const auto src = brevetta_ref::exactCopy(c.in + Bytes{0});
    EXPECT_EQ(qx_brevetta_mutf8_strlen(src.get()), c.len);
    Bytes out(c.out.size() + 1, 0xAA);
    qx_brevetta_mutf8_trans(src.get(), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.end() - 1), c.out);
    EXPECT_EQ(out.back(), 0xAA) << "wrote past the transcoded length";
  }
}

// ---- Against the reference ------------------------------------------------------------------

// Code points from every encoded length, ASCII most often.
rc::Gen<std::uint32_t> genCodePoint() {
  return rc::gen::weightedOneOf<std::uint32_t>({
      {6, rc::gen::inRange<std::uint32_t>(0, 0x80)},
      {2, rc::gen::inRange<std::uint32_t>(0x80, 0x800)},
      {2, rc::gen::suchThat(rc::gen::inRange<std::uint32_t>(0x800, 0x10000),
                            [](std::uint32_t c) { return c < 0xD800 || c > 0xDFFF; })},
      {2, rc::gen::inRange<std::uint32_t>(0x10000, 0x110000)},
  });
}

Bytes encodeAll(const std::vector<std::uint32_t>& cps) {
  Bytes b;
  for (std::uint32_t c : cps) b = b + brevetta_ref::encode(c);
  return b;
}

QX_PROPERTY(HelpersModel, AgreeOnWellFormedText) {
  const auto cps = *rc::gen::container<std::vector<std::uint32_t>>(genCodePoint());
  const Bytes b = encodeAll(cps);
  RC_ASSERT(brevetta_ref::checkHelpers(b) == std::string());
  RC_ASSERT(brevetta_paths::checkValidators(b) == std::string());
  RC_ASSERT(qx_brevetta_length(b.data(), b.size()) == cps.size());
}

QX_PROPERTY(HelpersModel, AgreeOnMutatedText) {
  const auto cps =
      *rc::gen::nonEmpty(rc::gen::container<std::vector<std::uint32_t>>(genCodePoint()));
  Bytes b = encodeAll(cps);
  const auto edits = *rc::gen::inRange(1, 4);
  for (int k = 0; k < edits; ++k) {
    if (b.empty()) break;
    const std::size_t at = *rc::gen::inRange<std::size_t>(0, b.size());
    switch (*rc::gen::inRange(0, 4)) {
      case 0:
        b[at] = *rc::gen::arbitrary<std::uint8_t>();
        break;
      case 1:
        b.erase(b.begin() + std::ptrdiff_t(at));
        break;
      case 2:
        b.insert(b.begin() + std::ptrdiff_t(at), *rc::gen::inRange<std::uint8_t>(0x80, 0xFF));
        break;
      default:
        b.resize(at);  // cut short
        break;
    }
  }
  RC_ASSERT(brevetta_ref::checkHelpers(b) == std::string());
  RC_ASSERT(brevetta_paths::checkValidators(b) == std::string());
}

// Long inputs exercise the block paths: text of several kilobytes with one damaged byte.
QX_PROPERTY(HelpersModel, AgreeOnLongTextWithOneFault) {
  const auto cps = *rc::gen::container<std::vector<std::uint32_t>>(
      *rc::gen::inRange<std::size_t>(100, 3000), genCodePoint());
  Bytes b = encodeAll(cps);
  if (*rc::gen::arbitrary<bool>()) b[*rc::gen::inRange<std::size_t>(0, b.size())] ^= 0xC0;
  RC_ASSERT(brevetta_ref::checkHelpers(b) == std::string());
  RC_ASSERT(brevetta_paths::checkValidators(b) == std::string());
}

// The harness of the fuzz program, run on a bounded number of random byte strings (random
// bytes, and bytes drawn mostly from the lead and continuation ranges).
TEST(HelpersFuzz, RandomBytes) {
  std::mt19937_64 rng(20261214);
  for (int round = 0; round < 4000; ++round) {
    const std::size_t n = rng() % (round % 10 == 0 ? 600 : 40);
    Bytes b(n);
    const bool utf8ish = round % 2 == 0;
    for (auto& x : b) {
      const std::uint64_t r = rng();
      x = utf8ish ? std::uint8_t(r % 4 == 0 ? 0x41 : 0x80 + (r >> 8) % 0x78) : std::uint8_t(r);
    }
    ASSERT_EQ(brevetta_ref::checkHelpers(b), "") << "round " << round;
    ASSERT_EQ(brevetta_paths::checkValidators(b, false), "") << "round " << round;
  }
}

// ---- Every build of the validator -------------------------------------------------------------

// Well-formed text of exactly n bytes: ASCII; ASCII and two-byte sequences, or ASCII, two- and
// three-byte sequences (texts the AVX2 validator checks the cheaper ways); or two- to four-byte
// sequences (with ASCII where the next one does not fit).
enum Fill { Ascii, TwoByte, ThreeByte, Multibyte };

Bytes filler(std::size_t n, Fill fill) {
  static const Bytes pieces[] = {{0xC3, 0xA9}, {0xE2, 0x82, 0xAC}, {0xF0, 0x9F, 0x98, 0x80}};
  static const Bytes twoBytes[] = {{0xCE, 0xB1}, {0xD0, 0xB0}, {0xDF, 0xBF}};
  static const Bytes threeBytes[] = {{0xE4, 0xB8, 0xAD}, {0xCE, 0xB1}, {0xEF, 0xBC, 0x8C}};
  Bytes b;
  for (std::size_t k = 0; b.size() < n; ++k) {
    const Bytes& p = fill == TwoByte     ? twoBytes[k / 2 % 3]
                     : fill == ThreeByte ? threeBytes[k / 2 % 3]
                                         : pieces[k % 3];
    const bool ascii = fill == Ascii || (fill != Multibyte && k % 2 == 1);
    if (!ascii && b.size() + p.size() <= n)
      b = b + p;
    else
      b.push_back('a');
  }
  return b;
}

// Every three bytes of the kinds the validator tells apart, alone and followed by a
// continuation byte, placed where the vector passes change hands: the first vector of the
// buffer, across two vectors, across two blocks (the next one ASCII or not), across the end of
// the vector pass, and at the very end of buffers of every length the end of the pass falls
// near.
TEST(HelpersPaths, EveryWindowOfThreeBytesAtBlockEdges) {
  const std::uint8_t kinds[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                0xC2, 0xE0, 0xE1, 0xED, 0xF0, 0xF1, 0xF4, 0xF5};
  struct Place {
    std::size_t before;
    Fill fillBefore;
    std::size_t after;
    Fill fillAfter;
  };
  std::vector<Place> places = {
      {0, Ascii, 100, Ascii},          {1, Ascii, 100, Multibyte},
      {2, Multibyte, 100, Ascii},      {29, Multibyte, 100, Multibyte},
      {30, Ascii, 100, Ascii},         {31, TwoByte, 100, Ascii},
      {61, Multibyte, 100, Ascii},     {62, Ascii, 100, Multibyte},
      {63, Multibyte, 100, Ascii},     {64, Multibyte, 100, Multibyte},
      {125, Multibyte, 66, Ascii},     {126, Ascii, 65, Multibyte},
      {127, Multibyte, 64, Multibyte}, {61, TwoByte, 160, TwoByte},
      {126, TwoByte, 100, TwoByte},    {160, TwoByte, 100, Ascii},
      {318, TwoByte, 100, TwoByte},    {319, TwoByte, 100, Ascii},
      {350, TwoByte, 100, Ascii},      {126, ThreeByte, 100, ThreeByte},
      {318, ThreeByte, 100, Ascii},    {319, ThreeByte, 100, ThreeByte},
      {350, ThreeByte, 100, Ascii},
  };
  for (std::size_t n = 128; n < 136; ++n)
    for (std::size_t after : {0, 1, 3})
      places.push_back({n - 4 - after, n % 2 == 0 ? Multibyte : TwoByte, after, Multibyte});
  for (const Place& place : places) {
    const Bytes before = filler(place.before, place.fillBefore);
    const Bytes after = filler(place.after, place.fillAfter);
    for (std::uint8_t x : kinds)
      for (std::uint8_t y : kinds)
        for (std::uint8_t z : kinds)
          for (const Bytes& w : {Bytes{x, y, z}, Bytes{x, y, z, 0x80}}) {
            const Bytes b = before + w + after;
            ASSERT_EQ(brevetta_paths::checkValidators(b, false), "")
                << std::hex << int(x) << " " << int(y) << " " << int(z) << " after " << std::dec
                << place.before << " bytes";
          }
  }
}

// Buffers of every length around the end of the vector passes, at every offset from a 64-byte
// boundary (where the blocks after the first fall differs), ending well-formed, cut short, or
// with a byte no sequence holds.
TEST(HelpersPaths, EveryLengthAtEveryOffset) {
  for (std::size_t n = 60; n < 200; ++n)
    for (Fill fill : {TwoByte, ThreeByte, Multibyte})
      for (const Bytes& end : {Bytes{}, Bytes{0xE2, 0x82}, Bytes{0xC0}}) {
        const Bytes b = filler(n - end.size(), fill) + end;
        ASSERT_EQ(brevetta_paths::checkValidators(b), "") << n << " bytes";
      }
}

// Code points of one and two bytes (ASCII with the weight given against 1), and with `three`
// also of three bytes, those with the lead bytes E0 and ED (whose second bytes are limited)
// seldom.
rc::Gen<std::uint32_t> genShortCodePoint(int asciiWeight, bool three) {
  const int threeWeight = three ? 4 : 0, limitedWeight = three ? 1 : 0;
  return rc::gen::weightedOneOf<std::uint32_t>({
      {std::size_t(asciiWeight), rc::gen::inRange<std::uint32_t>(0, 0x80)},
      {1, rc::gen::inRange<std::uint32_t>(0x80, 0x800)},
      {std::size_t(threeWeight), rc::gen::inRange<std::uint32_t>(0x1000, 0xD000)},
      {std::size_t(threeWeight), rc::gen::inRange<std::uint32_t>(0xE000, 0x10000)},
      {std::size_t(limitedWeight), rc::gen::inRange<std::uint32_t>(0x800, 0x1000)},
      {std::size_t(limitedWeight), rc::gen::inRange<std::uint32_t>(0xD000, 0xD800)},
  });
}

// Near-valid UTF-8: well-formed sequences with, now and then, a sequence cut short, an
// encoded surrogate, an overlong form, a value above U+10FFFF, a stray continuation byte or any
// byte. `valid` weighs the well-formed sequences against each kind of fault.
rc::Gen<Bytes> genNearValidPiece(int valid, rc::Gen<std::uint32_t> codePoint) {
  const auto cont = rc::gen::inRange<int>(0x80, 0xC0);
  const auto byte = [](rc::Gen<int> g) {
    return rc::gen::map(g, [](int v) { return std::uint8_t(v); });
  };
  return rc::gen::weightedOneOf<Bytes>({
      {valid, rc::gen::map(codePoint, brevetta_ref::encode)},
      {1, rc::gen::exec([] {  // cut short
         const std::uint32_t from = *rc::gen::element(0x80, 0x800, 0x10000);
         const Bytes e = brevetta_ref::encode(*rc::gen::inRange<std::uint32_t>(from, from * 16));
         return Bytes(e.begin(),
                      e.end() - *rc::gen::inRange<std::ptrdiff_t>(1, std::ptrdiff_t(e.size())));
       })},
      {1, rc::gen::exec([=] {
         return Bytes{0xED, *byte(rc::gen::inRange(0xA0, 0xC0)), *byte(cont)};
       })},
      {1, rc::gen::exec([=] {  // overlong
         switch (*rc::gen::inRange(0, 3)) {
           case 0:
             return Bytes{*byte(rc::gen::inRange(0xC0, 0xC2)), *byte(cont)};
           case 1:
             return Bytes{0xE0, *byte(rc::gen::inRange(0x80, 0xA0)), *byte(cont)};
           default:
             return Bytes{0xF0, *byte(rc::gen::inRange(0x80, 0x90)), *byte(cont), *byte(cont)};
         }
       })},
      {1, rc::gen::exec([=] {  // above U+10FFFF
         if (*rc::gen::arbitrary<bool>())
           return Bytes{0xF4, *byte(rc::gen::inRange(0x90, 0xC0)), *byte(cont), *byte(cont)};
         return Bytes{*byte(rc::gen::inRange(0xF5, 0x100)), *byte(cont), *byte(cont), *byte(cont)};
       })},
      {1, rc::gen::map(byte(cont), [](std::uint8_t c) { return Bytes{c}; })},
      {1,
       rc::gen::map(rc::gen::arbitrary<std::uint8_t>(), [](std::uint8_t c) { return Bytes{c}; })},
  });
}

// Near-valid text after any number of well-formed bytes (so its faults fall at every place in
// a block), every build of the validator at every offset from a 64-byte boundary, and on every
// prefix near the end (sequences cut short by the end, the vector pass ending elsewhere). The
// well-formed sequences are of every length, or of one and two bytes only.
QX_PROPERTY(HelpersPaths, AgreeOnNearValidText) {
  const int valid = *rc::gen::element(4, 40, 400);
  const Fill fill = *rc::gen::element(Ascii, TwoByte, ThreeByte, Multibyte);
  Bytes b = filler(*rc::gen::inRange<std::size_t>(0, 130), fill);
  const auto codePoint = fill == TwoByte     ? rc::gen::inRange<std::uint32_t>(0, 0x800)
                         : fill == ThreeByte ? genShortCodePoint(10, true)
                                             : genCodePoint();
  const auto count = *rc::gen::inRange<std::size_t>(0, 300);
  const auto pieces =
      *rc::gen::container<std::vector<Bytes>>(count, genNearValidPiece(valid, codePoint));
  for (const Bytes& p : pieces) b = b + p;
  RC_ASSERT(brevetta_paths::checkValidators(b) == std::string());
  const std::size_t from = b.size() < 140 ? 0 : b.size() - 140;
  for (std::size_t k = from; k < b.size(); ++k)
    RC_ASSERT(brevetta_paths::checkValidators(std::span(b).first(k), false) == std::string());
}

// Long text of ASCII and two-byte sequences, or of ASCII, two- and three-byte sequences (many
// blocks checked the cheaper ways, in several runs) with a fault or two anywhere, and every
// validator at every offset.
QX_PROPERTY(HelpersPaths, AgreeOnLongTextOfShortSequences) {
  const auto codePoint =
      genShortCodePoint(*rc::gen::element(1, 10, 60), *rc::gen::arbitrary<bool>());
  const auto cps = *rc::gen::container<std::vector<std::uint32_t>>(
      *rc::gen::inRange<std::size_t>(1000, 6000), codePoint);
  Bytes b = encodeAll(cps);
  const auto faults = *rc::gen::inRange(0, 3);
  for (int k = 0; k < faults; ++k) {
    const Bytes f = *genNearValidPiece(0, codePoint);
    const auto at = std::ptrdiff_t(*rc::gen::inRange<std::size_t>(0, b.size()));
    b.insert(b.begin() + at, f.begin(), f.end());
  }
  RC_ASSERT(brevetta_paths::checkValidators(b) == std::string());
}

}  // namespace
