// What the byte and text builders and the byte string values leave behind when an allocation
// fails, at each allocation in turn (the shared fixture, support/Faults.hpp). A builder is
// written in place: a failed step leaves it holding all it held, followed by no more than a
// first part of what the step was adding, and it goes on working. Producing results from a
// builder, copying one and making values from caller data leave their inputs as they were.
// (The bytes themselves live in blocks from malloc, which the fixture does not fail; the
// allocations seen here are those of the chunk lists, the nodes and the repaired text.)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qxbase/Builder.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Text.hpp"
#include "support/Faults.hpp"

namespace {

std::string bfContent(const base::Builder& b) { return b.toByteString().toString(); }

std::string bfPattern(std::size_t n, char first) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + static_cast<char>(i % 23));
  return s;
}

// A builder of each shape: empty, a few bytes in its first buffer, byte strings long enough to
// be kept as chunks of their own (four of them, as many as the chunk list has room for, then
// more), bytes written after them.
struct BfShape {
  const char* what;
  std::function<void(base::Builder&)> fill;
};
std::vector<BfShape> bfShapes() {
  const auto chunks = [](int n) {
    return [n](base::Builder& b) {
      for (int i = 0; i < n; ++i)
        b.bytes(base::ByteString(bfPattern(1500 + static_cast<std::size_t>(i), 'a')));
    };
  };
  return {
      {"empty", [](base::Builder&) {}},
      {"a few bytes", [](base::Builder& b) { b.string("hello"); }},
      {"four long byte strings", chunks(4)},
      {"four long byte strings and a few bytes",
       [chunks](base::Builder& b) {
         chunks(4)(b);
         b.string("tail");
       }},
      {"a few bytes and seven long byte strings",
       [chunks](base::Builder& b) {
         b.word32BE(0x41424344);
         chunks(7)(b);
       }},
  };
}

struct BfStep {
  const char* what;
  std::function<void(base::Builder&)> write;
};
std::vector<BfStep> bfSteps() {
  base::Builder other;
  for (int i = 0; i < 5; ++i) other.bytes(base::ByteString(bfPattern(1100, 'A')));
  other.string("and the rest");
  const std::string longText = bfPattern(40000, 'k');
  const base::ByteString longBytes(bfPattern(2000, 'q'));
  const base::ByteString shortBytes("short");
  const base::LazyByteString lazy = base::LazyByteString::fromChunks(
      {base::ByteString(bfPattern(1200, 'x')), base::ByteString("y"),
       base::ByteString(bfPattern(3000, 'z'))});
  return {
      {"word8", [](base::Builder& b) { b.word8(0x7f); }},
      {"word64BE", [](base::Builder& b) { b.word64BE(0x0102030405060708ULL); }},
      {"a few bytes", [](base::Builder& b) { b.string("abc"); }},
      {"a long string, copied", [longText](base::Builder& b) { b.string(longText); }},
      {"a long byte string, kept as a chunk",
       [longBytes](base::Builder& b) { b.bytes(longBytes); }},
      {"a short byte string", [shortBytes](base::Builder& b) { b.bytes(shortBytes); }},
      {"a lazy byte string of three chunks", [lazy](base::Builder& b) { b.bytes(lazy); }},
      {"a character", [](base::Builder& b) { b.character(U'\u00e9'); }},
      {"a replicated character", [](base::Builder& b) { b.replicate(3000, U'\u20ac'); }},
      {"a number", [](base::Builder& b) { b.int64Dec(-1234567890123); }},
      {"another builder", [other](base::Builder& b) { b.append(other); }},
      {"itself", [](base::Builder& b) { b.append(b); }},
  };
}

struct BfHeld {
  base::Builder b;
  std::string content;  // what b held before the step
};

// Each step on a builder of each shape, an allocation failing at each point: afterwards the
// builder holds what it held, then at most a first part of what the step adds; it takes
// further writes and gives them back. The run that goes through adds all of it.
TEST(BuildersFailure, AFailedWriteKeepsWhatTheBuilderHeld) {
  for (const BfShape& shape : bfShapes()) {
    for (const BfStep& step : bfSteps()) {
      SCOPED_TRACE(std::string(step.what) + " onto " + shape.what);
      const auto prepare = [&] {
        BfHeld s;
        shape.fill(s.b);
        s.content = bfContent(s.b);
        return s;
      };
      std::string full;
      {
        BfHeld s = prepare();
        step.write(s.b);
        full = bfContent(s.b);
      }
      faults::forEachFailure(
          faults::Point::Allocation, prepare, [&](BfHeld& s) { step.write(s.b); },
          [&](BfHeld& s) {
            const std::string now = bfContent(s.b);
            EXPECT_EQ(s.b.size(), now.size());
            EXPECT_EQ(now.compare(0, s.content.size(), s.content), 0)
                << "bytes the builder held were lost or changed";
            EXPECT_EQ(full.compare(0, now.size(), now), 0)
                << "bytes added that the step does not add";
            s.b.string("!!");
            EXPECT_EQ(bfContent(s.b), now + "!!");
            EXPECT_EQ(s.b.toLazyByteString().toString(), now + "!!");
          },
          [&](BfHeld& s) {
            EXPECT_EQ(bfContent(s.b), full);
            EXPECT_EQ(s.b.toLazyByteString().toString(), full);
          });
      if (HasFailure()) return;
    }
  }
}

// Copying a builder and producing its results: the builder is left as it was and goes on
// working without touching what was produced.
TEST(BuildersFailure, ProducingAndCopyingLeaveTheBuilderAsItWas) {
  struct Produce {
    const char* what;
    std::function<std::string(const base::Builder&)> produce;
  };
  const std::vector<Produce> produces = {
      {"toByteString", [](const base::Builder& b) { return b.toByteString().toString(); }},
      {"toLazyByteString", [](const base::Builder& b) { return b.toLazyByteString().toString(); }},
      {"a copy",
       [](const base::Builder& b) {
         base::Builder c(b);
         c.string("copy");
         return c.toLazyByteString().toString();
       }},
  };
  for (const BfShape& shape : bfShapes()) {
    for (const Produce& p : produces) {
      SCOPED_TRACE(std::string(p.what) + " of " + shape.what);
      const auto prepare = [&] {
        BfHeld s;
        shape.fill(s.b);
        s.content = bfContent(s.b);
        return s;
      };
      const std::string expected = p.produce(prepare().b);
      const auto unchanged = [](BfHeld& s) {
        EXPECT_EQ(bfContent(s.b), s.content);
        s.b.string("more");
        EXPECT_EQ(bfContent(s.b), s.content + "more");
      };
      faults::forEachFailure(
          faults::Point::Allocation, prepare, [&](BfHeld& s) { return p.produce(s.b); }, unchanged,
          [&](BfHeld& s, const std::string& r) {
            EXPECT_EQ(r, expected);
            unchanged(s);
            EXPECT_EQ(r, expected);
          });
      if (HasFailure()) return;
    }
  }
}

// Text builders, text and byte string values made from caller data: the caller's data is
// unchanged whatever fails, and the value made is right.
TEST(BuildersFailure, TextAndByteValuesLeaveTheirInputsAsTheyWere) {
  const std::string malformed = "caf\xc3\xa9 \xff\xfe half \xe2\x82 end " + bfPattern(300, 'a');
  const std::string malformedCopy = malformed;
  const base::Text text("na\xc3\xafve text, " + bfPattern(200, 'A'));
  const std::vector<base::ByteString> pieces = {base::ByteString(bfPattern(1500, 'p')),
                                                base::ByteString(""), base::ByteString("q")};
  const base::LazyByteString lazy = base::LazyByteString::fromChunks(pieces);
  const base::ShortByteString shortA(bfPattern(40, 'a')), shortB(bfPattern(30, 'b'));
  struct Make {
    const char* what;
    std::function<std::string()> make;
  };
  const std::vector<Make> makes = {
      {"Text from malformed UTF-8", [&] { return base::Text(malformed).toString(); }},
      {"a text builder given malformed UTF-8",
       [&] {
         base::TextBuilder tb;
         tb.string("start ");
         for (int i = 0; i < 6; ++i) tb.string(malformed).text(text);
         return tb.toText().toString();
       }},
      {"Text unpacked and packed again",
       [&] { return base::Text::pack(text.unpack()).toString(); }},
      {"Text appended", [&] { return text.append(text).toString(); }},
      {"LazyByteString from chunks",
       [&] { return base::LazyByteString::fromChunks(pieces).toString(); }},
      {"LazyByteString from one strict string",
       [&] { return base::LazyByteString::fromStrict(pieces[0]).toString(); }},
      {"LazyByteString made strict", [&] { return lazy.toStrict().toString(); }},
      {"ByteString from caller bytes",
       [&] { return base::ByteString(malformed.data(), malformed.size()).toString(); }},
      {"ShortByteString concatenated",
       [&] {
         const base::ShortByteString s = base::sappend(shortA, shortB);
         return std::string(s.view());
       }},
  };
  const auto unchanged = [&] {
    EXPECT_EQ(malformed, malformedCopy);
    EXPECT_EQ(text.toString(), "na\xc3\xafve text, " + bfPattern(200, 'A'));
    EXPECT_EQ(lazy.toString(), bfPattern(1500, 'p') + "q");
    EXPECT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].toString(), bfPattern(1500, 'p'));
    EXPECT_EQ(std::string(shortA.view()), bfPattern(40, 'a'));
  };
  for (const Make& m : makes) {
    SCOPED_TRACE(m.what);
    const std::string expected = m.make();
    faults::forEachFailure(
        faults::Point::Allocation, [] { return 0; }, [&](int) { return m.make(); },
        [&](int) { unchanged(); },
        [&](int, const std::string& r) {
          EXPECT_EQ(r, expected);
          unchanged();
        });
    if (HasFailure()) return;
  }
}

}  // namespace
