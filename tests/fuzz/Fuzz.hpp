// The shared part of the fuzz programs: the table of targets a program holds, the dispatch
// that hands an input to one target, and the checks the targets make.
//
// One program per deliverable holds several targets (a reader, a decoder, a parser). The
// first byte of an input picks the target (its index modulo the number of targets) and the
// rest is the target's input; with QX_FUZZ_TARGET=<name> in the environment the whole input
// goes to the named target instead. Seed files in tests/fuzz/corpus/<deliverable>/ begin with
// their target's index, so new targets are added at the end of a table, never in between.
//
// A failed check prints what broke and aborts, which the fuzzer reports as a crash with the
// input that caused it. An exception escaping a target is a failure too: the targets catch
// the failures their entry points document and nothing else.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/ByteString.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Serialize.hpp"
#include "qxbase/Show.hpp"

namespace qxfuzz {

using Bytes = std::span<const std::uint8_t>;

struct Target {
  const char* name;
  void (*run)(Bytes);
};

// Longer inputs are skipped: they add nothing a short one cannot show, and they keep a
// bounded run from spending its time on a few huge inputs.
inline constexpr std::size_t maxInput = 4096;

// Texts with more opening parentheses are not read. Reading is linear in the nesting, and the
// 4 KiB input cap bounds it anyway; the limit only keeps one input's time small under the
// sanitizers.
inline constexpr std::size_t maxOpenParens = 4096;

inline std::string_view asText(Bytes in) {
  return {reinterpret_cast<const char*>(in.data()), in.size()};
}

// Prints what broke (and a printable excerpt of the text involved) and aborts.
[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::string shown;
  for (char c : detail.substr(0, 300)) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
      shown += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      shown += buf;
    }
  }
  std::fprintf(stderr, "qx fuzz check failed: %.*s\n  %s\n", static_cast<int>(what.size()),
               what.data(), shown.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void check(bool ok, std::string_view what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

// Runs body(); an exception escaping it is a failure.
template <class F>
void noThrow(std::string_view what, std::string_view detail, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    fail(std::string(what) + " threw: " + e.what(), detail);
  } catch (...) {
    fail(std::string(what) + " threw a non-standard exception", detail);
  }
}

// ---------------------------------------------------------------------------------------
// Readers

// Reads text as a T and checks:
// - every parse reads(text) reports leaves a rest that is a suffix of the text, and
//   readMaybe succeeds exactly when one parse leaves only white space;
// - a value read renders to a text that reads back to a value rendering the same (and equal
//   to it, when compareValues; types holding NaN cannot promise that);
// - the rendering at precedence 11 reads back at precedence 11.
// Returns the value readMaybe gave (nothing for a text over maxOpenParens).
template <class T, bool compareValues = std::equality_comparable<T>>
std::optional<T> readBack(std::string_view text) {
  std::optional<T> x;
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '(')) > maxOpenParens) return x;
  noThrow("reading", text, [&] {
    const base::ReadS<T> all = base::reads<T>(text);
    int complete = 0;
    for (const auto& parse : all) {
      const std::string_view rest = parse.second;
      check(rest.size() <= text.size() && rest.data() + rest.size() == text.data() + text.size(),
            "a parse's rest is not a suffix of the input", text);
      if (base::read::atEnd(text, text.size() - rest.size())) ++complete;
    }
    x = base::readMaybe<T>(text);
    check(x.has_value() == (complete == 1), "readMaybe disagrees with the parses of reads", text);
  });
  if (!x) return x;
  noThrow("rendering and reading back", text, [&] {
    const std::string shown = base::show(*x);
    const std::optional<T> y = base::readMaybe<T>(shown);
    check(y.has_value(), "the rendering of a value read does not read back", shown);
    check(base::show(*y) == shown, "reading back a rendering renders differently", shown);
    if constexpr (compareValues)
      check(*y == *x, "reading back a rendering gives another value", shown);
    std::string at11;
    base::showsPrec(11, *x, at11);
    bool found = false;
    for (const auto& [v, rest] : base::readsPrec<T>(11, at11))
      if (base::read::atEnd(at11, at11.size() - rest.size()) && base::show(v) == shown)
        found = true;
    check(found, "the rendering at precedence 11 does not read back at 11", at11);
  });
  return x;
}

// ---------------------------------------------------------------------------------------
// Decoders

// The bytes as a lazy string cut into chunks of 1 to 7 bytes (the size chosen by the length,
// so every size gets exercised), to drive reads across chunk boundaries.
inline base::LazyByteString chunked(Bytes in) {
  const std::size_t step = 1 + in.size() % 7;
  std::vector<base::ByteString> chunks;
  for (std::size_t i = 0; i < in.size(); i += step)
    chunks.emplace_back(in.data() + i, std::min(step, in.size() - i));
  return base::LazyByteString::fromChunks(std::move(chunks));
}

// Decodes a T from the front of the bytes, from one buffer and from chunks, and checks:
// - both agree (the value or the message, and the bytes consumed), nothing but the decoder's
//   own failure escapes, and no more bytes are consumed than given;
// - a value decoded encodes to bytes that decode to an equal value, consuming them all;
// - where the layout is canonical (one encoding per value), to the very bytes consumed.
// Returns the value decoded.
template <base::BinaryType T>
std::optional<T> decodeBack(Bytes in, bool canonical) {
  const std::string_view detail = asText(in);
  std::optional<T> got;
  noThrow("decoding", detail, [&] {
    const base::Decoded<T> a = base::decode<T>(base::ByteString(in.data(), in.size()));
    const base::Decoded<T> b = base::decode<T>(chunked(in));
    check(a.consumed() <= in.size(), "decoding consumed more bytes than given", detail);
    check(a.consumed() == b.consumed(), "decoding from chunks consumed a different count", detail);
    check(a.ok() == b.ok() && a.error() == b.error(), "decoding from chunks gave another outcome",
          detail);
    if (!a.ok()) {
      check(!a.error().empty(), "a failed decoding has no message", detail);
      return;
    }
    check(*a == *b, "decoding from chunks gave another value", detail);
    got = *a;
    const base::ByteString again = base::encode(*a);
    const base::Decoded<T> c = base::decode<T>(again);
    check(c.ok() && *c == *a, "a decoded value does not survive encoding", detail);
    check(c.consumed() == again.size(), "decoding an encoding leaves bytes over", detail);
    if (canonical) {
      check(again.size() == a.consumed() &&
                std::equal(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(a.consumed()),
                           again.data()),
            "a decoded value encodes to other bytes", detail);
    } else {
      check(again.size() <= a.consumed(), "a decoded value encodes to more bytes", detail);
    }
  });
  return got;
}

// ---------------------------------------------------------------------------------------
// Dispatch

inline const Target* chosenTarget(std::span<const Target> targets) {
  const char* name = std::getenv("QX_FUZZ_TARGET");
  if (!name || !*name) return nullptr;
  for (const auto& t : targets)
    if (std::string_view(t.name) == name) return &t;
  std::fprintf(stderr, "QX_FUZZ_TARGET=%s names no target; the targets are:\n", name);
  for (const auto& t : targets) std::fprintf(stderr, "  %s\n", t.name);
  std::exit(2);
}

// Runs one input; -1 (skip) for an input over maxInput bytes.
inline int dispatch(std::span<const Target> targets, const std::uint8_t* data, std::size_t size) {
  static const Target* const chosen = chosenTarget(targets);
  if (size > maxInput) return -1;
  if (chosen) {
    chosen->run(Bytes(data, size));
    return 0;
  }
  if (size == 0) return 0;
  targets[data[0] % targets.size()].run(Bytes(data + 1, size - 1));
  return 0;
}

}  // namespace qxfuzz

// Defines the fuzzer entry point of a program whose targets are the array `table`.
#define QX_FUZZ_TARGETS(table)                                                        \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return ::qxfuzz::dispatch(table, data, size);                                     \
  }
