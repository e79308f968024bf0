// Fuzz targets of libqxbase: the text reader of each readable type, the decoder of each
// serialisable type, the decimal parser of Integer and the UTF-8 decoder. See Fuzz.hpp for
// how an input reaches a target and what each kind of target checks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "qxbase/Arg.hpp"
#include "qxbase/Calendar/Parse.hpp"
#include "qxbase/ByteString.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/FunctorsInstances.hpp"
#include "qxbase/IdentityT.hpp"
#include "qxbase/Integer.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/Monoids.hpp"
#include "qxbase/NonEmpty.hpp"
#include "qxbase/Rational.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Serialize.hpp"
#include "qxbase/ShowReadIdentity.hpp"
#include "qxbase/ShowReadInteger.hpp"
#include "qxbase/ShowReadList.hpp"
#include "qxbase/Text.hpp"
#include "qxbase/These.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"
#include "qxbase/Utf8Codec.hpp"
#include "qxbase/ZipList.hpp"
#include "fuzz/Fuzz.hpp"

namespace {

using base::Integer;
using base::Rational;
using qxfuzz::Bytes;
using qxfuzz::check;
using Opt = std::optional<base::Hole>;
using Vec = std::vector<base::Hole>;
// An empty type that is used for its identity alone, as the tag argument of base::Tagged in the
// "read-tagged" entry of the table.
struct FuzzTag {};

// A reader target for T; Exact = false for types holding floating values (NaN != NaN).
template <class T, bool Exact = true>
void readTarget(Bytes in) {
  // The flag needs both halves: T must have ==, and the table must not have switched Exact off.
  // double does have ==, so the concept alone would ask for an exact comparison; its entry
  // therefore passes false by hand, as must a new entry whose type holds a double or float at any
  // depth.
  qxfuzz::readBack<T, Exact && std::equality_comparable<T>>(qxfuzz::asText(in));
}

// A decoder target for T; Canonical where each value has exactly one encoding.
template <class T, bool Canonical>
void decodeTarget(Bytes in) {
  // Canonical reaches decodeBack as an ordinary argument, but it is a template parameter here so
  // that each decodeTarget<T, flag> is a function taking Bytes alone, which is what a table entry
  // holds.
  qxfuzz::decodeBack<T>(in, Canonical);
}

// Integer::fromString against its grammar (an optional '-' and one or more digits), and the
// value against the reader and against its own decimal text.
void integerFromString(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  // Only '-' is skipped. For "+12" this stays 0, so the '+' is judged as a digit and the text
  // counts as ill-formed.
  const std::size_t digitsFrom = s.starts_with('-') ? 1 : 0;
  // The size test rejects "" and "-": with no digits left, find_first_not_of would also return
  // npos and pass them. It comes first, so substr runs only when at least one character follows
  // the sign.
  const bool wellFormed =
      s.size() > digitsFrom &&
      s.substr(digitsFrom).find_first_not_of("0123456789") == std::string_view::npos;
  qxfuzz::noThrow("Integer::fromString", s, [&] {
    const std::optional<Integer> x = Integer::fromString(s);
    // Equality checks both directions: a value for a malformed text fails, and so does a refusal
    // of a well-formed one.
    check(x.has_value() == wellFormed, "Integer::fromString disagrees with its grammar", s);
    if (!x) return;
    const std::string text = x->toString();
    // Both sides are optionals, so a decimal text that fromString refuses to read back fails here
    // as well as one that reads to another number.
    check(Integer::fromString(text) == x, "an Integer's decimal text reads back differently", s);
    std::string_view digits = s.substr(digitsFrom);
    // Strips leading zeros but keeps the last digit. "0042" removes min(2, 3) = 2 characters and
    // leaves "42"; for "000" the search gives npos, so min(npos, 2) = 2 leaves "0". The
    // subtraction relies on at least one digit being present, which the grammar above demands.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Zero has no sign in its decimal text, so "-000" must render as "0", while "-007" must render
    // as "-7".
    const bool negative = digitsFrom == 1 && digits != "0";
    check(text == (negative ? "-" : "") + std::string(digits),
          "an Integer's decimal text is not the input without its leading zeros", s);
    // Reached only when fromString gave a value, so a text that the reader alone accepts is not
    // reported here.
    check(base::readMaybe<Integer>(s) == x, "the reader disagrees with fromString", s);
  });
}

// The UTF-8 decoder: decoding steps cover the input exactly, a valid step re-encodes to its
// bytes, validity agrees with the steps, repair keeps valid input and makes valid output,
// and Text::fromUtf8 accepts exactly valid input.
void utf8Decoder(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  qxfuzz::noThrow("UTF-8 decoding", s, [&] {
    bool allValid = true;
    std::size_t invalidSteps = 0;
    // The loop header has no increment: each step moves i by the length the decoder reports, so
    // the checks on d.len below are also what bounds the walk.
    for (std::size_t i = 0; i < in.size();) {
      const base::utf8::Decoded d = base::utf8::decode(in.data() + i, in.size() - i);
      // A length of 0 would never advance i, and one beyond the remaining bytes would carry i past
      // the end. This has to precede the comparison with the input bytes and the advance, which
      // both use the length.
      check(d.len >= 1 && d.len <= 4 && d.len <= in.size() - i, "a decoding step has a bad length",
            s);
      if (d.valid) {
        // Four bytes hold the longest UTF-8 sequence.
        std::uint8_t enc[4];
        const std::size_t n = base::utf8::encode(d.c, enc);
        check(n == d.len && std::equal(enc, enc + n, in.data() + i),
              "a decoded character does not encode to its bytes", s);
      } else {
        // d.valid, not the character, tells the cases apart: the well-formed bytes EF BF BD also
        // decode to U+FFFD, but as a valid step.
        check(d.c == base::utf8::replacement, "an ill-formed step does not give U+FFFD", s);
        allValid = false;
        ++invalidSteps;
      }
      i += d.len;
    }
    check(base::utf8::isValid(in.data(), in.size()) == allValid,
          "isValid disagrees with the decoder", s);
    // From here on the input is taken as a whole: allValid and invalidSteps, gathered by the walk,
    // are the model that repair and Text are held to.
    const std::string repaired = base::utf8::repair(s);
    check(base::utf8::isValid(repaired.data(), repaired.size()), "repair leaves ill-formed bytes",
          s);
    if (allValid) check(repaired == s, "repair changed well-formed bytes", s);
    const base::Text text(s);
    // Compares bytes, not characters: the size comes from bytes(), whereas iterating over the Text
    // below yields code points.
    check(std::string_view(reinterpret_cast<const char*>(text.data()), text.bytes().size()) ==
              repaired,
          "Text differs from the repaired bytes", s);
    std::size_t replacements = 0;
    for (char32_t c : text) replacements += c == base::utf8::replacement;
    // At least, not exactly: a U+FFFD that was already well formed in the input is counted too.
    // The bytes FF EF BF BD have one invalid step but two replacement characters.
    check(replacements >= invalidSteps, "Text lost a replacement character", s);
    const std::optional<base::Text> checked = base::Text::fromUtf8(base::ByteString(s));
    // Unlike the Text constructor above, which repairs, fromUtf8 must give nothing as soon as one
    // step was invalid.
    check(checked.has_value() == allValid, "Text::fromUtf8 disagrees with isValid", s);
    if (checked) check(*checked == text, "Text::fromUtf8 gives another text", s);
  });
}

// The time parser: the input is a format, a newline, then the text. Whatever the two hold,
// the parse returns; a reading leaves a suffix of the text; the whole-text entry point agrees
// with the reading that leaves nothing.
template <class T>
void parseTimeAs(std::string_view fmt, std::string_view text, bool ws) {
  // The same format, text and ws go to both entry points, so any difference between the two
  // results comes from the entry points themselves.
  const auto whole = base::parseTimeM<T>(ws, base::defaultTimeLocale(), fmt, text);
  const auto readings = base::readSTime<T>(ws, base::defaultTimeLocale(), fmt, text);
  check(readings.size() <= 1, "parse-time: more than one reading");
  bool complete = false;
  for (const auto& [value, rest] : readings) {
    // The size is compared first because a longer rest would make the subtraction wrap and substr
    // throw. For text "2024x" with rest "x", substr(4) is "x" and the check holds.
    check(rest.size() <= text.size() && text.substr(text.size() - rest.size()) == rest,
          "parse-time: the rest is not a suffix", rest);
    if (rest.empty()) {
      complete = true;
      check(whole.has_value() && *whole == value, "parse-time: whole parse disagrees");
    }
  }
  // Covers the case the loop cannot see: a whole parse that succeeded although no reading used up
  // the text, or there was no reading at all.
  check(complete == whole.has_value(), "parse-time: whole parse without a complete reading");
}

// Splits at the first newline and runs every time type with both values of ws. "%Y\n2024" gives
// the format "%Y" and the text "2024"; later newlines stay in the text, and without a newline the
// whole input is the format and the text is empty.
void parseTime(Bytes in) {
  const std::string_view all = qxfuzz::asText(in);
  const std::size_t nl = all.find('\n');
  const std::string_view fmt = nl == std::string_view::npos ? all : all.substr(0, nl);
  const std::string_view text = nl == std::string_view::npos ? "" : all.substr(nl + 1);
  for (bool ws : {false, true}) {
    parseTimeAs<base::Day>(fmt, text, ws);
    parseTimeAs<base::TimeOfDay>(fmt, text, ws);
    parseTimeAs<base::LocalTime>(fmt, text, ws);
    parseTimeAs<base::UTCTime>(fmt, text, ws);
    parseTimeAs<base::TimeZone>(fmt, text, ws);
  }
}

// The table: new targets go at the end (seed files begin with their target's index).
// readOrRaise against readMaybe: the same value, or a broken contract exactly when readMaybe
// gives nothing.
void readOrRaiseTarget(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  // Inputs with more open parentheses than the shared limit are dropped before either reader runs.
  // std::count returns a signed number, hence the cast.
  if (static_cast<std::size_t>(std::count(s.begin(), s.end(), '(')) > qxfuzz::maxOpenParens) return;
  // Computed outside the try block, so that a ContractError from readMaybe is not taken for one
  // raised by readOrRaise.
  const std::optional<Integer> expected = base::readMaybe<Integer>(s);
  try {
    const Integer got = base::readOrRaise<Integer>(s);
    // An empty optional never equals a value, so this also catches readOrRaise returning where
    // readMaybe gave nothing.
    check(expected == got, "readOrRaise disagrees with readMaybe", s);
  } catch (const base::ContractError& e) {
    check(!expected, "readOrRaise raised where readMaybe reads", s);
    // The failure text is part of the contract, so rewording it in the library needs the same
    // change here. Other exception types are not caught and leave the target.
    check(e.text() == "base::readOrRaise: no parse" ||
              e.text() == "base::readOrRaise: ambiguous parse",
          "readOrRaise raised another text", s);
  }
}

// Reading code points one after another reads exactly the well-formed UTF-8 prefix, as the
// decoder's own scan sees it.
void satisfyCodePointTarget(Bytes in) {
  const std::string_view s = qxfuzz::asText(in);
  std::size_t valid = 0;
  std::vector<char32_t> model;
  // Builds the model: valid counts the bytes of the well-formed prefix and model holds its
  // characters. For 61 C3 A9 FF the loop stops at FF with two characters and valid = 3.
  while (valid < in.size()) {
    const base::utf8::Scanned sc = base::utf8::scan(in.data() + valid, in.size() - valid);
    if (sc.kind != base::utf8::Sequence::Valid) break;
    model.push_back(sc.c);
    valid += sc.len;
  }
  const auto p = base::read::many(base::read::satisfyCodePoint([](char32_t) { return true; }));
  const auto all = base::read::toReadS(p, 0, s);
  // many yields a parse for every number of repetitions, including none: two characters give three
  // parses, of lengths 0, 1 and 2. The count being at least 1 is also what makes back() below
  // valid.
  check(all.size() == model.size() + 1, "one parse per number of characters expected", s);
  // Relies on toReadS listing the parses from shortest to longest.
  const auto& longest = all.back();
  check(longest.first == model, "the characters read differ from the decoder's", s);
  // The unread rest must begin at the first ill-formed byte: in the four-byte example above, 4 - 3
  // = 1 byte is left.
  check(longest.second.size() == s.size() - valid, "the longest parse stops elsewhere", s);
}

// Moving or removing an entry shifts the index of those after it, and existing seeds would then
// run another target. This is why later readers such as "read-seq" stand after "utf8" and not
// beside the other readers. The flag of a decoder entry follows its encoding: fixed-size values,
// and optionals and pairs of them, pass true, while anything with a length or an Integer inside
// passes false.
const qxfuzz::Target targets[] = {
    {"read-int", readTarget<int>},
    {"read-int64", readTarget<std::int64_t>},
    {"read-uint64", readTarget<std::uint64_t>},
    {"read-uint8", readTarget<std::uint8_t>},
    {"read-double", readTarget<double, false>},
    {"read-float", readTarget<float, false>},
    {"read-bool", readTarget<bool>},
    {"read-char", readTarget<char32_t>},
    {"read-string", readTarget<std::string>},
    {"read-u32string", readTarget<std::u32string>},
    {"read-unit", readTarget<base::Unit>},
    {"read-optional", readTarget<std::optional<int>>},
    {"read-pair", readTarget<std::pair<Integer, bool>>},
    {"read-tuple", readTarget<std::tuple<int, char32_t, std::string>>},
    {"read-vector-integer", readTarget<std::vector<Integer>>},
    {"read-vector-double", readTarget<std::vector<double>, false>},
    {"read-vector-char", readTarget<std::vector<char32_t>>},
    {"read-list", readTarget<base::List<int>>},
    {"read-nonempty", readTarget<base::NonEmpty<Integer>>},
    {"read-integer", readTarget<Integer>},
    {"read-rational", readTarget<Rational>},
    {"read-either", readTarget<base::Either<int, std::string>>},
    {"read-these", readTarget<base::These<bool, Integer>>},
    {"read-proxy", readTarget<base::Proxy<int>>},
    {"read-tagged", readTarget<base::Tagged<FuzzTag, Integer>>},
    {"read-solo", readTarget<base::Solo<std::optional<int>>>},
    {"read-compose", readTarget<base::Compose<Opt, Vec, int>>},
    {"read-product", readTarget<base::Product<Vec, Opt, int>>},
    {"read-sum", readTarget<base::Sum<Opt, Vec, int>>},
    {"read-void", readTarget<std::vector<base::Void>>},
    {"read-nested", readTarget<std::vector<std::pair<Integer, std::optional<Rational>>>>},
    {"read-nested-mixed",
     readTarget<std::vector<base::Either<Rational, base::These<base::Unit, double>>>, false>},
    {"read-list-of-lists", readTarget<base::List<base::NonEmpty<std::int8_t>>>},
    {"get-int8", decodeTarget<std::int8_t, true>},
    {"get-word16", decodeTarget<std::uint16_t, true>},
    {"get-int32", decodeTarget<std::int32_t, true>},
    {"get-word64", decodeTarget<std::uint64_t, true>},
    {"get-char", decodeTarget<char32_t, true>},
    {"get-bool", decodeTarget<bool, true>},
    {"get-bytestring", decodeTarget<base::ByteString, false>},
    {"get-lazy-bytestring", decodeTarget<base::LazyByteString, false>},
    {"get-short-bytestring", decodeTarget<base::ShortByteString, false>},
    {"get-string", decodeTarget<std::string, false>},
    {"get-text", decodeTarget<base::Text, false>},
    {"get-integer", decodeTarget<Integer, false>},
    {"get-vector-int32", decodeTarget<std::vector<std::int32_t>, false>},
    {"get-vector-integer", decodeTarget<std::vector<Integer>, false>},
    {"get-vector-string", decodeTarget<std::vector<std::string>, false>},
    {"get-pair", decodeTarget<std::pair<Integer, bool>, false>},
    {"get-optional-text", decodeTarget<std::optional<base::Text>, false>},
    {"get-vector-vector", decodeTarget<std::vector<std::vector<std::uint8_t>>, false>},
    {"get-vector-wide", decodeTarget<std::vector<std::pair<std::uint64_t, std::uint64_t>>, false>},
    {"get-optional-pair",
     decodeTarget<std::optional<std::pair<std::int16_t, std::optional<bool>>>, true>},
    {"integer-from-string", integerFromString},
    {"utf8", utf8Decoder},
    {"read-monoid-wrappers", readTarget<std::pair<base::First<Integer>, base::Any>>},
    {"read-identityt", readTarget<base::IdentityT<Vec, base::Additive<int>>>},
    {"read-arg", readTarget<base::Arg<Integer, std::vector<bool>>>},
    {"read-ziplist", readTarget<base::ZipList<base::ZipList<std::int8_t>>>},
    {"read-identity", readTarget<base::Identity<base::Either<Integer, std::string>>>},
    {"read-const", readTarget<base::Const<std::optional<Rational>, int>>},
    {"read-seq", readTarget<base::Seq<base::Seq<Integer>>>},
    {"read-map", readTarget<base::Map<Integer, std::optional<std::string>>>},
    {"read-intmap", readTarget<base::IntMap<base::Map<int, bool>>>},
    {"read-vector", readTarget<base::Vector<base::Vector<std::int8_t>>>},
    {"read-tree", readTarget<base::Tree<std::optional<int>>>},
    {"parse-time", parseTime},
    {"read-or-raise", readOrRaiseTarget},
    {"satisfy-code-point", satisfyCodePointTarget},
};

}  // namespace

// The table has internal linkage, so it must be handed over in this same source file, after its
// definition.
QX_FUZZ_TARGETS(targets)
