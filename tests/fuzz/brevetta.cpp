// Fuzz targets of libbrevetta: every UTF-8 helper on the input bytes against the plain
// reference decoder (tests/brevetta/Reference.hpp) and every build of the validator against the
// byte-by-byte one (tests/brevetta/Paths.hpp), the checked and trusted constructors with the
// character walk over what they build, and the serialisation decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Data/Brevetta.hpp"
#include "qxbase/Error.hpp"
#include "qxbase/Serialize.hpp"
#include "brevetta/Paths.hpp"
#include "brevetta/Reference.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

namespace I = Data::Brevetta::Internal;
using qxfuzz::Bytes;
using qxfuzz::check;

void helpers(Bytes in) {
  const std::string err = brevetta_ref::checkHelpers(in);
  check(err.empty(), err, qxfuzz::asText(in));
  const std::string paths = brevetta_paths::checkValidators(in, false);
  check(paths.empty(), paths, qxfuzz::asText(in));
}

void constructors(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("building a text", s, [&] {
    const brevetta_ref::Decoding ref = brevetta_ref::decode(in);
    const base::ShortByteString bytes(in.data(), in.size());
    const auto checked = I::fromShortByteString(bytes);
    check(checked.has_value() == !ref.bad, "fromShortByteString disagrees with the reference", s);
    check(I::fromByteString(base::ByteString(in.data(), in.size())).has_value() == !ref.bad,
          "fromByteString disagrees with the reference", s);
    // The walk over a trusted text of any bytes stays inside them and ends; over well-formed
    // bytes it gives the reference's characters.
    const I::Brevetta t = I::fromShortByteStringUnsafe(bytes);
    std::u32string walked;
    for (char32_t c : I::toString(t)) walked.push_back(c);
    check(walked.size() <= in.size(), "the walk gave more characters than bytes", s);
    if (!ref.bad) {
      check(walked.size() == ref.cps.size(), "the walk gave another count", s);
      for (std::size_t k = 0; k < walked.size(); ++k)
        check(walked[k] == ref.cps[k].value, "the walk gave another character", s);
      check(I::length(t) == std::int64_t(ref.cps.size()), "length disagrees", s);
    }
    // Characters in, well-formed UTF-8 out, whatever the input.
    check(I::isValidUtf8(I::fromString(s)), "fromString of a UTF-8 string broke the invariant", s);
    std::u32string chars;
    for (std::size_t i = 0; i + 4 <= in.size(); i += 4)
      chars.push_back(
          char32_t(in[i] | in[i + 1] << 8 | in[i + 2] << 16 | std::uint32_t(in[i + 3]) << 24));
    check(I::isValidUtf8(I::fromString(std::u32string_view(chars))),
          "fromString of characters broke the invariant", s);
    // A modified UTF-8 literal of these bytes (up to the first NUL).
    std::string lit(s.substr(0, s.find('\0')));
    const I::Brevetta m = I::fromLitMUtf8AddrRaw(lit.c_str());
    check(m.size() <= lit.size(), "a transcoded literal grew", s);
  });
}

void decodeBrevetta(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("decoding a text", s, [&] {
    const base::ByteString input(in.data(), in.size());
    const auto a = base::decode<I::Brevetta>(input);
    const auto b = base::decode<I::Brevetta>(qxfuzz::chunked(in));
    const auto raw = base::decode<base::ShortByteString>(input);
    check(a.ok() == b.ok() && a.error() == b.error(), "decoding from chunks differs", s);
    check(a.consumed() == raw.consumed(), "a text consumes other bytes than its byte string", s);
    if (!raw.ok()) {
      check(a.error() == raw.error(), "a short input fails otherwise", s);
      return;
    }
    const bool valid =
        !brevetta_ref::decode(std::span<const std::uint8_t>(raw->data(), raw->size())).bad;
    check(a.ok() == valid, "decoding disagrees with the reference on validity", s);
    if (!a.ok()) {
      check(a.error() == "Binary.get(Brevetta): Invalid UTF-8 stream", "wrong failure text", s);
      return;
    }
    check(a->view() == raw->view() && b->view() == raw->view(), "decoded other bytes", s);
    // Counts have more than one encoding (a negative one reads as zero), so the round trip is
    // checked on the value.
    const auto again = base::decode<I::Brevetta>(base::encode(*a));
    check(again.ok() && again->view() == a->view(), "does not survive encoding", s);
  });
}

// Reading text forms of any bytes: no crash; what is read renders and reads back to itself.
void readBrevetta(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("reading a text", s, [&] {
    const auto r = base::readMaybe<I::Brevetta>(s);
    if (!r) return;
    check(I::isValidUtf8(*r), "a read text is not well-formed UTF-8", s);
    const auto again = base::readMaybe<I::Brevetta>(base::show(*r));
    check(again.has_value() && *again == *r, "read of show is not the identity", s);
  });
}

// Every walk over a trusted text of any bytes stays inside them and ends.
void walks(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("walking a text", s, [&] {
    const I::Brevetta t = I::fromShortByteStringUnsafe(base::ShortByteString(in.data(), in.size()));
    const std::size_t n = in.size();
    const auto sep = [](char32_t c) { return c == U','; };
    for (std::int64_t k = -1; k <= 5; ++k) {
      (void)I::indexMaybe(t, k);
      (void)I::indexEndMaybe(t, k);
      check(I::take(k, t).size() <= n && I::takeEnd(k, t).size() <= n, "a part grew", s);
    }
    (void)I::uncons(t);
    (void)I::unsnoc(t);
    check(I::reverse(t).size() == n, "reverse changed the size", s);
    check(I::filter(sep, t).size() <= n, "filter grew", s);
    // On ill-formed bytes the backward walk can read other characters than the forward one,
    // which dropAround reports as its broken contract; anything else is a fault.
    try {
      check(I::dropAround(sep, t).size() <= n, "dropAround grew", s);
    } catch (const base::ContractError& e) {
      check(e.text() == "dropAround: the impossible happened", "dropAround failed otherwise", s);
      check(!I::isValidUtf8(t), "dropAround failed on well-formed text", s);
    }
    (void)I::spanEnd(sep, t);
    (void)I::intersperse(U'\u00E9', t);
    std::size_t pieces = 0;
    for (const I::Brevetta& x : I::split(sep, t)) pieces += 1 + 0 * x.size();
    check(pieces <= n + 1, "split gave more pieces than bytes", s);
    (void)I::foldl([](std::size_t a, char32_t) { return a + 1; }, std::size_t(0), t);
  });
}

// The table: new targets go at the end (seed files begin with their target's index).
const qxfuzz::Target targets[] = {
    {"helpers", helpers},
    {"constructors", constructors},
    {"get-brevetta", decodeBrevetta},
    {"read-brevetta", readBrevetta},
    {"walks", walks},
};

}  // namespace

QX_FUZZ_TARGETS(targets)
