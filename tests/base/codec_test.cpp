// The UTF-8 encoder and decoder objects: known sequences, and random and mutated input
// against a model, cut into chunks anywhere and with the output buffer full at every point.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "qxbase/Utf8Codec.hpp"
#include "support/Property.hpp"

using base::utf8::CodingPolicy;
using base::utf8::CodingProgress;
using base::utf8::CodingResult;
using base::utf8::Decoder;
using base::utf8::Encoder;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Chars = std::vector<char32_t>;

constexpr char32_t fffd = 0xFFFD;
constexpr std::uint8_t canary = 0xA5;

bool isScalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// ---- The model -------------------------------------------------------------------------
// UTF-8 as the set of byte strings that encode a scalar value, and of their proper
// prefixes; decoding takes, at each position, the longest run of bytes that is one of them.

Bytes modelEncode(char32_t c) {
  if (!isScalar(c)) c = fffd;
  if (c < 0x80) return {static_cast<std::uint8_t>(c)};
  const int n = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  Bytes b(n);
  for (int i = n - 1; i > 0; --i, c >>= 6) b[i] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  b[0] =
      static_cast<std::uint8_t>(((0xFF00 >> n) & 0xFF) | c);  // n leading one bits, then the rest
  return b;
}

std::uint64_t key(const std::uint8_t* p, std::size_t n) {
  std::uint64_t k = n;
  for (std::size_t i = 0; i < n; ++i) k = k << 8 | p[i];
  return k;
}

// Every encoding (to its character) and every proper prefix of one (to 0xFFFFFFFF).
const std::unordered_map<std::uint64_t, char32_t>& sequences() {
  static const auto table = [] {
    std::unordered_map<std::uint64_t, char32_t> t;
    t.reserve(1200000);
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
      if (!isScalar(c)) continue;
      const Bytes b = modelEncode(c);
      t[key(b.data(), b.size())] = c;
      for (std::size_t k = 1; k < b.size(); ++k) t[key(b.data(), k)] = 0xFFFFFFFF;
    }
    return t;
  }();
  return table;
}

struct Flaw {
  std::size_t at, len;  // an ill-formed subsequence in the input
  bool operator==(const Flaw&) const = default;
};

struct Decoding {
  Chars chars;  // U+FFFD for each flaw
  std::vector<Flaw> flaws;
};

Decoding modelDecode(const Bytes& in) {
  Decoding d;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t best = 0;
    char32_t c = 0;
    for (std::size_t k = 1; k <= 4 && i + k <= in.size(); ++k) {
      const auto it = sequences().find(key(in.data() + i, k));
      if (it == sequences().end()) break;
      best = k;
      c = it->second;
    }
    if (best != 0 && c != 0xFFFFFFFF) {
      d.chars.push_back(c);
      i += best;
    } else {
      const std::size_t len = std::max<std::size_t>(best, 1);
      d.chars.push_back(fffd);
      d.flaws.push_back({i, len});
      i += len;
    }
  }
  return d;
}

// ---- Drivers ---------------------------------------------------------------------------
// Run a codec over the input cut at the given input lengths and with the given output room
// per call (both used in turn, round and round), checking every call's report. Under Reject
// each rejected sequence is recorded and stands as U+FFFD in the output, so both policies
// give the model's characters.

struct Run {
  Chars chars;
  Bytes bytes;
  std::vector<Flaw> flaws;
};

// One call's output room: a buffer of exactly `room` elements followed by guard elements
// that must stay untouched.
template <class T>
struct Room {
  std::vector<T> buf;
  std::size_t room;
  explicit Room(std::size_t n) : buf(n + 8, T(canary)), room(n) {}
  std::span<T> span() { return {buf.data(), room}; }
  bool guardsIntact() const {
    return std::all_of(buf.begin() + room, buf.end(), [](T x) { return x == T(canary); });
  }
};

Run runDecoder(CodingPolicy policy, const Bytes& in, const std::vector<std::size_t>& cuts,
               const std::vector<std::size_t>& rooms) {
  Decoder d(policy);
  Run run;
  std::size_t pos = 0, call = 0, stalls = 0;
  bool finished = false;
  while (!finished) {
    const std::size_t take = std::min(cuts[call % cuts.size()], in.size() - pos);
    Room<char32_t> out(rooms[call % rooms.size()]);
    ++call;
    const bool last = pos == in.size();
    const CodingResult r =
        last ? d.finish(out.span()) : d.decode(std::span(in.data() + pos, take), out.span());
    RC_ASSERT(out.guardsIntact());
    RC_ASSERT(r.consumed <= (last ? 0 : take));
    RC_ASSERT(r.produced <= out.room);
    RC_ASSERT(d.pending() <= 3u);
    run.chars.insert(run.chars.end(), out.buf.begin(), out.buf.begin() + r.produced);
    pos += r.consumed;
    switch (r.progress) {
      case CodingProgress::InputUnderflow:
        RC_ASSERT(r.consumed == (last ? 0 : take));
        RC_ASSERT(r.invalid == 0u);
        finished = last && d.pending() == 0;
        break;
      case CodingProgress::OutputUnderflow:
        // Stopped for want of room: the room given was all used.
        RC_ASSERT(r.produced == out.room);
        break;
      case CodingProgress::InvalidSequence:
        RC_ASSERT(policy == CodingPolicy::Reject);
        RC_ASSERT(r.invalid >= 1u && r.invalid <= 3u);
        RC_ASSERT(r.invalid <= pos);
        RC_ASSERT(d.pending() == 0u);
        run.flaws.push_back({pos - r.invalid, r.invalid});
        run.chars.push_back(fffd);
        finished = last;
        break;
    }
    stalls = r.consumed == 0 && r.produced == 0 && r.progress != CodingProgress::InvalidSequence
                 ? stalls + 1
                 : 0;
    RC_ASSERT(stalls <= cuts.size() * rooms.size());  // a large chunk and room come round
  }
  RC_ASSERT(pos == in.size());
  return run;
}

Run runEncoder(CodingPolicy policy, const Chars& in, const std::vector<std::size_t>& cuts,
               const std::vector<std::size_t>& rooms) {
  const Encoder e(policy);
  Run run;
  std::size_t pos = 0, call = 0, stalls = 0;
  while (pos < in.size()) {
    const std::size_t take = std::min(cuts[call % cuts.size()], in.size() - pos);
    Room<std::uint8_t> out(rooms[call % rooms.size()]);
    ++call;
    const CodingResult r = e.encode(std::span(in.data() + pos, take), out.span());
    RC_ASSERT(out.guardsIntact());
    RC_ASSERT(r.consumed <= take);
    RC_ASSERT(r.produced <= out.room);
    run.bytes.insert(run.bytes.end(), out.buf.begin(), out.buf.begin() + r.produced);
    pos += r.consumed;
    switch (r.progress) {
      case CodingProgress::InputUnderflow:
        RC_ASSERT(r.consumed == take);
        break;
      case CodingProgress::OutputUnderflow:
        // The next character's bytes did not fit into what was left.
        RC_ASSERT(pos < in.size());
        RC_ASSERT(modelEncode(in[pos]).size() > out.room - r.produced);
        break;
      case CodingProgress::InvalidSequence:
        RC_ASSERT(policy == CodingPolicy::Reject);
        RC_ASSERT(r.invalid == 1u);
        RC_ASSERT(!isScalar(in[pos - 1]));
        run.flaws.push_back({pos - 1, 1});
        run.bytes.insert(run.bytes.end(), {0xEF, 0xBF, 0xBD});
        break;
    }
    stalls = r.consumed == 0 && r.produced == 0 ? stalls + 1 : 0;
    RC_ASSERT(stalls <= cuts.size() * rooms.size());
  }
  return run;
}

Run decodeAll(CodingPolicy policy, const Bytes& in) {
  return runDecoder(policy, in, {in.size() + 1}, {in.size() + 1});
}

// ---- Generators ------------------------------------------------------------------------

rc::Gen<char32_t> genScalar() {
  return rc::gen::oneOf(
      rc::gen::inRange<char32_t>(0, 0x80), rc::gen::inRange<char32_t>(0x80, 0x800),
      rc::gen::inRange<char32_t>(0x800, 0xD800), rc::gen::inRange<char32_t>(0xE000, 0x10000),
      rc::gen::inRange<char32_t>(0x10000, 0x110000),
      rc::gen::element<char32_t>(0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000,
                                 0x10FFFF));
}

Bytes encodeAll(const Chars& cs) {
  Bytes b;
  for (char32_t c : cs) {
    const Bytes e = modelEncode(c);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// Text as runs of ASCII (long enough to take the wide steps) between other characters.
rc::Gen<Chars> genText() {
  return rc::gen::exec([] {
    Chars cs;
    const int pieces = *rc::gen::inRange(0, 8);
    for (int i = 0; i < pieces; ++i) {
      const Chars piece = *rc::gen::oneOf(
          rc::gen::container<Chars>(*rc::gen::inRange(0, 40), rc::gen::inRange<char32_t>(0, 0x80)),
          rc::gen::container<Chars>(*rc::gen::inRange(0, 5), genScalar()));
      cs.insert(cs.end(), piece.begin(), piece.end());
    }
    return cs;
  });
}

// Well-formed UTF-8, then changed in a few places: bytes overwritten (often with a lead or
// continuation byte), inserted or deleted, and the end cut off.
rc::Gen<Bytes> genMutatedUtf8() {
  return rc::gen::exec([] {
    Bytes b = encodeAll(*genText());
    const auto interesting = rc::gen::oneOf(
        rc::gen::arbitrary<std::uint8_t>(), rc::gen::inRange<std::uint8_t>(0x80, 0xC0),
        rc::gen::element<std::uint8_t>(0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5,
                                       0xFF, 0xA0, 0x9F, 0x8F, 0x90));
    const int edits = *rc::gen::inRange(0, 6);
    for (int i = 0; i < edits; ++i) {
      const std::size_t at = b.empty() ? 0 : *rc::gen::inRange<std::size_t>(0, b.size());
      switch (*rc::gen::inRange(0, 4)) {
        case 0:
          if (!b.empty()) b[at] = *interesting;
          break;
        case 1:
          b.insert(b.begin() + at, *interesting);
          break;
        case 2:
          if (!b.empty()) b.erase(b.begin() + at);
          break;
        default:
          b.resize(at);
          break;
      }
    }
    return b;
  });
}

rc::Gen<Bytes> genAnyBytes() {
  return rc::gen::oneOf(genMutatedUtf8(), rc::gen::arbitrary<Bytes>());
}

// Characters that are mostly scalar values, with surrogates and values beyond U+10FFFF.
rc::Gen<Chars> genAnyChars() {
  return rc::gen::exec([] {
    Chars cs = *genText();
    const auto bad =
        rc::gen::oneOf(rc::gen::inRange<char32_t>(0xD800, 0xE000),
                       rc::gen::element<char32_t>(0x110000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF));
    const int n = *rc::gen::inRange(0, 4);
    for (int i = 0; i < n; ++i)
      cs.insert(cs.begin() + *rc::gen::inRange<std::size_t>(0, cs.size() + 1), *bad);
    return cs;
  });
}

// Chunk lengths or output room for successive calls, small ones and empty ones frequent; the
// last is large enough for everything, so that every run ends.
rc::Gen<std::vector<std::size_t>> genSizes(std::size_t hi) {
  return rc::gen::map(
      rc::gen::container<std::vector<std::size_t>>(rc::gen::oneOf(
          rc::gen::inRange<std::size_t>(0, 5), rc::gen::inRange<std::size_t>(0, hi))),
      [hi](std::vector<std::size_t> v) {
        v.push_back(hi);
        return v;
      });
}

// ---- Known sequences -------------------------------------------------------------------

struct DecodeCase {
  Bytes in;
  Chars out;  // under Replace
};

const std::vector<DecodeCase> decodeCases = {
    {{}, {}},
    {{0x41}, {0x41}},
    {{0x00}, {0x00}},
    {{0xC3, 0xA9}, {0xE9}},
    {{0xC2, 0x80}, {0x80}},
    {{0xDF, 0xBF}, {0x7FF}},
    {{0xE0, 0xA0, 0x80}, {0x800}},
    {{0xE2, 0x82, 0xAC}, {0x20AC}},
    {{0xED, 0x9F, 0xBF}, {0xD7FF}},
    {{0xEE, 0x80, 0x80}, {0xE000}},
    {{0xEF, 0xBF, 0xBE}, {0xFFFE}},  // a noncharacter is still a scalar value
    {{0xF0, 0x90, 0x80, 0x80}, {0x10000}},
    {{0xF0, 0x9F, 0x98, 0x80}, {0x1F600}},
    {{0xF4, 0x8F, 0xBF, 0xBF}, {0x10FFFF}},
    // stray continuation bytes and bytes that never start a sequence
    {{0x80}, {fffd}},
    {{0xBF, 0x80}, {fffd, fffd}},
    {{0xC0, 0x80}, {fffd, fffd}},
    {{0xC1, 0xBF}, {fffd, fffd}},
    {{0xF5, 0x80, 0x80, 0x80}, {fffd, fffd, fffd, fffd}},
    {{0xFE, 0xFF}, {fffd, fffd}},
    // overlong forms, surrogates, beyond U+10FFFF: the lead alone is the ill-formed part
    {{0xE0, 0x80, 0x80}, {fffd, fffd, fffd}},
    {{0xE0, 0x9F, 0xBF}, {fffd, fffd, fffd}},
    {{0xF0, 0x8F, 0xBF, 0xBF}, {fffd, fffd, fffd, fffd}},
    {{0xED, 0xA0, 0x80}, {fffd, fffd, fffd}},
    {{0xED, 0xBF, 0xBF}, {fffd, fffd, fffd}},
    {{0xF4, 0x90, 0x80, 0x80}, {fffd, fffd, fffd, fffd}},
    // truncated sequences: one U+FFFD for what was there, and the breaking byte afresh
    {{0xC3}, {fffd}},
    {{0xE2, 0x82}, {fffd}},
    {{0xF0, 0x9F, 0x98}, {fffd}},
    {{0xE2, 0x82, 0x41}, {fffd, 0x41}},
    {{0xF0, 0x9F, 0x98, 0xC3, 0xA9}, {fffd, 0xE9}},
    {{0xC3, 0xC3, 0xA9}, {fffd, 0xE9}},
    // the example of the Unicode standard for the maximal subpart practice
    {{0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64},
     {0x61, fffd, fffd, fffd, 0x62, fffd, 0x63, fffd, fffd, 0x64}},
};

std::string hexBytes(const Bytes& b) {
  std::string s;
  for (auto x : b) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X ", x);
    s += buf;
  }
  return s;
}

TEST(Utf8Decoder, KnownSequences) {
  for (const auto& [in, out] : decodeCases) {
    SCOPED_TRACE(hexBytes(in));
    EXPECT_EQ(decodeAll(CodingPolicy::Replace, in).chars, out);
    EXPECT_EQ(modelDecode(in).chars, out);  // the model reads the same way
  }
}

TEST(Utf8Decoder, RejectStopsAfterTheIllFormedPartAndResumes) {
  // A, then E2 82 broken off by B, then a stray 80, then C.
  const Bytes in = {0x41, 0xE2, 0x82, 0x42, 0x80, 0x43};
  Decoder d(CodingPolicy::Reject);
  char32_t out[8];
  auto r = d.decode(in, out);
  EXPECT_EQ(r, (CodingResult{CodingProgress::InvalidSequence, 3, 1, 2}));
  EXPECT_EQ(out[0], U'A');
  r = d.decode(std::span(in).subspan(3), out);
  EXPECT_EQ(r, (CodingResult{CodingProgress::InvalidSequence, 2, 1, 1}));
  EXPECT_EQ(out[0], U'B');
  r = d.decode(std::span(in).subspan(5), out);
  EXPECT_EQ(r, (CodingResult{CodingProgress::InputUnderflow, 1, 1}));
  EXPECT_EQ(out[0], U'C');
  EXPECT_EQ(d.finish(out), (CodingResult{CodingProgress::InputUnderflow, 0, 0}));
}

TEST(Utf8Decoder, HoldsASequenceSplitAcrossChunks) {
  const Bytes euro = {0xE2, 0x82, 0xAC};
  Decoder d(CodingPolicy::Reject);
  char32_t out[4] = {};
  EXPECT_EQ(d.decode(std::span(euro).first(1), out),
            (CodingResult{CodingProgress::InputUnderflow, 1, 0}));
  EXPECT_EQ(d.pending(), 1u);
  // An empty chunk, and one with no output room, change nothing but what is held.
  EXPECT_EQ(d.decode({}, out), (CodingResult{CodingProgress::InputUnderflow, 0, 0}));
  EXPECT_EQ(d.decode(std::span(euro).subspan(1, 1), std::span<char32_t>()),
            (CodingResult{CodingProgress::InputUnderflow, 1, 0}));
  EXPECT_EQ(d.pending(), 2u);
  EXPECT_EQ(d.decode(std::span(euro).subspan(2), std::span<char32_t>()),
            (CodingResult{CodingProgress::OutputUnderflow, 0, 0}));
  EXPECT_EQ(d.pending(), 2u);
  EXPECT_EQ(d.decode(std::span(euro).subspan(2), out),
            (CodingResult{CodingProgress::InputUnderflow, 1, 1}));
  EXPECT_EQ(out[0], 0x20ACu);
  EXPECT_EQ(d.pending(), 0u);
}

TEST(Utf8Decoder, FinishTreatsAHeldSequenceAsCutShort) {
  const Bytes start = {0xF0, 0x9F, 0x98};
  char32_t out[2] = {};
  {
    Decoder d(CodingPolicy::Reject);
    EXPECT_EQ(d.decode(start, out), (CodingResult{CodingProgress::InputUnderflow, 3, 0}));
    EXPECT_EQ(d.finish(out), (CodingResult{CodingProgress::InvalidSequence, 0, 0, 3}));
    EXPECT_EQ(d.pending(), 0u);
  }
  {
    Decoder d(CodingPolicy::Replace);
    EXPECT_EQ(d.decode(start, out), (CodingResult{CodingProgress::InputUnderflow, 3, 0}));
    EXPECT_EQ(d.finish({}), (CodingResult{CodingProgress::OutputUnderflow, 0, 0}));
    EXPECT_EQ(d.pending(), 3u);
    EXPECT_EQ(d.finish(out), (CodingResult{CodingProgress::InputUnderflow, 0, 1}));
    EXPECT_EQ(out[0], fffd);
    // The decoder starts afresh.
    const Bytes a = {0x41};
    EXPECT_EQ(d.decode(a, out), (CodingResult{CodingProgress::InputUnderflow, 1, 1}));
    EXPECT_EQ(out[0], U'A');
  }
  {
    Decoder d(CodingPolicy::Replace);
    d.decode(start, out);
    d.reset();
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(d.finish(out), (CodingResult{CodingProgress::InputUnderflow, 0, 0}));
  }
}

TEST(Utf8Decoder, LongAsciiAndMixedRunsCrossTheWideSteps) {
  // Runs around the 16-byte steps, broken by a two-byte character at every offset.
  for (std::size_t len = 0; len < 40; ++len)
    for (std::size_t at = 0; at <= len; ++at) {
      Bytes in(len, 'x');
      in.insert(in.begin() + at, {0xC3, 0xA9});
      Chars want(len, U'x');
      want.insert(want.begin() + at, 0xE9);
      EXPECT_EQ(decodeAll(CodingPolicy::Reject, in).chars, want) << len << " " << at;
    }
}

TEST(Utf8Encoder, LongAsciiAndMixedRunsCrossTheWideSteps) {
  // Runs around the 16-character steps, broken at every offset by a two-byte character, or
  // by a surrogate that Reject stops at.
  for (std::size_t len = 0; len < 40; ++len)
    for (std::size_t at = 0; at <= len; ++at) {
      Chars in(len, U'x');
      in.insert(in.begin() + at, 0xE9);
      Bytes want(len, 'x');
      want.insert(want.begin() + at, {0xC3, 0xA9});
      std::uint8_t out[96];
      const auto r = Encoder(CodingPolicy::Reject).encode(in, out);
      EXPECT_EQ(Bytes(out, out + r.produced), want) << len << " " << at;
      in[at] = 0xDC00;
      EXPECT_EQ(Encoder(CodingPolicy::Reject).encode(in, out),
                (CodingResult{CodingProgress::InvalidSequence, at + 1, at, 1}))
          << len << " " << at;
      EXPECT_EQ(Bytes(out, out + at), Bytes(at, 'x'));
    }
}

struct EncodeCase {
  char32_t c;
  Bytes replace;  // what Replace writes; Reject writes nothing when it differs from modelEncode
};

const std::vector<EncodeCase> encodeCases = {
    {0x00, {0x00}},
    {0x7F, {0x7F}},
    {0x80, {0xC2, 0x80}},
    {0x7FF, {0xDF, 0xBF}},
    {0x800, {0xE0, 0xA0, 0x80}},
    {0xD7FF, {0xED, 0x9F, 0xBF}},
    {0xD800, {0xEF, 0xBF, 0xBD}},
    {0xDBFF, {0xEF, 0xBF, 0xBD}},
    {0xDC00, {0xEF, 0xBF, 0xBD}},
    {0xDFFF, {0xEF, 0xBF, 0xBD}},
    {0xE000, {0xEE, 0x80, 0x80}},
    {0xFFFF, {0xEF, 0xBF, 0xBF}},
    {0x10000, {0xF0, 0x90, 0x80, 0x80}},
    {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
    {0x110000, {0xEF, 0xBF, 0xBD}},
    {0x7FFFFFFF, {0xEF, 0xBF, 0xBD}},
    {0xFFFFFFFF, {0xEF, 0xBF, 0xBD}},
};

TEST(Utf8Encoder, KnownCharacters) {
  for (const auto& [c, replace] : encodeCases) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    const Chars in = {U'a', c, U'b'};
    std::uint8_t out[8];
    auto r = Encoder(CodingPolicy::Replace).encode(in, out);
    EXPECT_EQ(r, (CodingResult{CodingProgress::InputUnderflow, 3, replace.size() + 2}));
    Bytes want = {'a'};
    want.insert(want.end(), replace.begin(), replace.end());
    want.push_back('b');
    EXPECT_EQ(Bytes(out, out + r.produced), want);
    EXPECT_EQ(modelEncode(c), replace);

    r = Encoder(CodingPolicy::Reject).encode(in, out);
    if (isScalar(c)) {
      EXPECT_EQ(Bytes(out, out + r.produced), want);
    } else {
      // Stops after the character, having written only what came before it.
      EXPECT_EQ(r, (CodingResult{CodingProgress::InvalidSequence, 2, 1, 1}));
    }
  }
}

TEST(Utf8Encoder, WritesACharacterWholeOrNotAtAll) {
  const Chars in = {0x1F600, U'a'};
  const Encoder e(CodingPolicy::Reject);
  for (std::size_t room = 0; room < 4; ++room) {
    std::uint8_t out[4];
    EXPECT_EQ(e.encode(in, std::span(out, room)),
              (CodingResult{CodingProgress::OutputUnderflow, 0, 0}));
  }
  std::uint8_t out[4];
  EXPECT_EQ(e.encode(in, out), (CodingResult{CodingProgress::OutputUnderflow, 1, 4}));
  // A rejected character needs no room.
  const Chars bad = {0xD800};
  EXPECT_EQ(e.encode(bad, {}), (CodingResult{CodingProgress::InvalidSequence, 1, 0, 1}));
  EXPECT_EQ(Encoder(CodingPolicy::Replace).encode(bad, std::span(out, 2)),
            (CodingResult{CodingProgress::OutputUnderflow, 0, 0}));
}

// ---- Properties ------------------------------------------------------------------------

QX_PROPERTY(Utf8Decoder, MatchesTheModelWhereverInputAndOutputAreCut) {
  const Bytes in = *genAnyBytes();
  const auto cuts = *genSizes(in.size() + 2);
  const auto rooms = *genSizes(in.size() + 2);
  const Decoding want = modelDecode(in);
  RC_ASSERT(runDecoder(CodingPolicy::Replace, in, cuts, rooms).chars == want.chars);
  const Run rejected = runDecoder(CodingPolicy::Reject, in, cuts, rooms);
  RC_ASSERT(rejected.chars == want.chars);
  RC_ASSERT(rejected.flaws == want.flaws);
}

// Every size of the first output buffer, then the rest in a second call: the first call
// fills its buffer exactly and the two outputs make the model's.
QX_PROPERTY(Utf8Decoder, EveryOutputSplitPoint) {
  const Bytes in = *genAnyBytes();
  const Decoding want = modelDecode(in);
  for (auto policy : {CodingPolicy::Replace, CodingPolicy::Reject})
    for (std::size_t k = 0; k <= want.chars.size(); ++k) {
      const Run run = runDecoder(policy, in, {in.size()}, {k, in.size() + 1});
      RC_ASSERT(run.chars == want.chars);
    }
}

// Every cut of the input into two chunks.
QX_PROPERTY(Utf8Decoder, EveryInputSplitPoint) {
  const Bytes in = *genAnyBytes();
  const Decoding want = modelDecode(in);
  for (std::size_t j = 0; j <= in.size(); ++j) {
    const Run run = runDecoder(CodingPolicy::Reject, in, {j, in.size()}, {in.size() + 1});
    RC_ASSERT(run.chars == want.chars);
    RC_ASSERT(run.flaws == want.flaws);
  }
}

QX_PROPERTY(Utf8Encoder, MatchesTheModelWhereverInputAndOutputAreCut) {
  const Chars in = *genAnyChars();
  const auto cuts = *genSizes(in.size() + 2);
  const auto rooms = *genSizes(4 * in.size() + 4);
  std::vector<Flaw> bad;
  for (std::size_t i = 0; i < in.size(); ++i)
    if (!isScalar(in[i])) bad.push_back({i, 1});
  const Bytes want = encodeAll(in);
  RC_ASSERT(runEncoder(CodingPolicy::Replace, in, cuts, rooms).bytes == want);
  const Run rejected = runEncoder(CodingPolicy::Reject, in, cuts, rooms);
  RC_ASSERT(rejected.bytes == want);
  RC_ASSERT(rejected.flaws == bad);
}

QX_PROPERTY(Utf8Encoder, EveryOutputSplitPoint) {
  const Chars in = *genAnyChars();
  const Bytes want = encodeAll(in);
  for (auto policy : {CodingPolicy::Replace, CodingPolicy::Reject})
    for (std::size_t k = 0; k <= want.size(); ++k)
      RC_ASSERT(runEncoder(policy, in, {in.size()}, {k, want.size() + 1}).bytes == want);
}

// What the encoder writes is well-formed and decodes to the characters, surrogates and
// values beyond U+10FFFF as U+FFFD.
QX_PROPERTY(Utf8Encoder, OutputIsWellFormedAndDecodesBack) {
  const Chars in = *genAnyChars();
  const Run encoded = runEncoder(CodingPolicy::Replace, in, {in.size()}, {4 * in.size()});
  const Run decoded = decodeAll(CodingPolicy::Reject, encoded.bytes);
  RC_ASSERT(decoded.flaws.empty());
  Chars want = in;
  for (auto& c : want)
    if (!isScalar(c)) c = fffd;
  RC_ASSERT(decoded.chars == want);
}

}  // namespace
